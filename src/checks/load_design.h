// The one routine that loads the design named at start: every design module
// is reset, the design reader builds the database, and the modules' set-up
// after loading runs in its fixed order.
#pragma once

#include <cstdint>

// Loads the design file; a file that cannot be opened ends the run with
// termination code 3, one that cannot be read with code 5.  With complete
// the design must reach its network section: a file cut short before it is
// a read failure, not an empty board.
void load_design(const char* path, bool complete = true);

// Up while a design is loaded.
extern bool design_loading;

// The words used for fanout in messages and reports ("Fanout", "Padstack",
// "No_Fanout", "via_at_smd"; their pin-escape forms in IC mode).
const char* fanout_word(int which);
void set_fanout_words();
// Checks the PCB rule's wire width and wire-to-wire clearance and keeps them
// as the design's defaults (2147483647 when the rule gives no usable value).
void check_default_rules();
extern int32_t default_wire_width;
extern int32_t default_clearance;
// "Total Conflicts" of the current pass statistics.
void report_load_conflicts();
