// Loading the design chosen at start.
#pragma once

// Loads the design file; a file that cannot be opened ends the run with
// termination code 3, one that cannot be read with code 5.
void load_design(const char* path);
