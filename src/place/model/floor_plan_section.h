// The (floor_plan ...) section of a design or session file: rooms and
// clusters of the placement model, read after the section's keyword.
#pragma once

// Empties the floor plan, then reads the entries and the file, unit and
// resolution statements until the section's ")" or the end of a nested
// file.  0 or 1.
int read_floor_plan_section();
