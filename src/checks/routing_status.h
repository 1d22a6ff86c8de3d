// Where routing stands: the status block (router state, host, design,
// times, counts, completion, the routing history and, at the end of a run,
// the overall time and the wiring statistics), written as the status
// report, as the status file the routers rewrite after every pass and as
// the routing summary; the end-of-run time message and the ECO report.
#pragma once

#include <cstdio>

// The elapsed time end - start in whole hours, minutes (0-59) and seconds.
void split_hms(long start_seconds, long end_seconds, int* hours, int* minutes, int* seconds);

// The host's speed estimate on the host line, printed while the flag is set.
extern double status_mips_estimate;
extern bool status_print_mips;
// The status file: status_file_name of the shell (the "-s" name, else
// "monitor.sts" in the output directory), "$/status.rpt" when empty.
const char* status_file_path();

// The head of a status block: the state and host lines, the design under
// "#<what> STATUS", the start and report times.
void print_status_head(FILE* stream, const char* what);
void print_status_block(FILE* stream, bool with_times);
// Rewrites the status file (without times) and refreshes the status
// display's counts; an unopenable file is reported and routing goes on.
void write_status_file();
// The same after a pass of the space-tile router, whose counts reach the
// status display instead of those of the pass records.
void write_status_file_tile();
// The status display's counts are published by the shell, a floor above,
// which sets these at start-up; unset, the file is all there is.
extern void (*status_counts_hook)();
extern void (*status_counts_tile_hook)();
// Refreshes the router's attack level from the wiring as it stands; the
// router control, a floor above, sets it at start-up.
extern void (*status_attack_level_hook)();
// Report kind "status": default "$/status.rpt", window "status.tmp".
int report_status(const char* destination, void* = nullptr);
// The file step of the "summary" command: the one-line routing summary
// (short without the system and user texts, the comment at its end)
// written to the path (default "$/status.rpt"), appended or replacing it.
// 0, or 1 when the file cannot be opened.
int open_summary_update(const char* path, bool append, bool short_form, const char* comment, const char* suffix);
// The end-of-run message with the routing history into the log.
void report_all_route_time();
// Runs the outside comparison program on two design files (IC mode only).
// 0, or 1 on failure.
int report_eco(const char* destination, const char* old_design, const char* new_design);
