// What the rest of the program reads of the space-tile router before it runs:
// the router's current default record, which terminals without a record of
// their own stand for.
#pragma once

// The current default record; none until the space-tile router sets one.
void* space_tile_default_record();
void set_space_tile_default_record(void* record);
