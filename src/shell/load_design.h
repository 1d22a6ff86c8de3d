// The one routine that loads the design named at start: every design module
// is reset, the design reader builds the database, and the modules' set-up
// after loading runs in its fixed order.
#pragma once

// Loads the design file; a file that cannot be opened ends the run with
// termination code 3, one that cannot be read with code 5.  With complete
// the design must reach its network section: a file cut short before it is
// a read failure, not an empty board.
void load_design(const char* path, bool complete = true);

// "Total Conflicts" of the current pass statistics; nothing while no check
// has counted them.
void report_load_conflicts();
