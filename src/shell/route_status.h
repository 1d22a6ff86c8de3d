// The router's progress as the status display and the forms see it:
// command-language variables refreshed after every routing pass, every do
// file and every command that changes the wiring.
#pragma once

struct route_pass_record;

// Sets the pass, wire and completion variables, and each conflict count
// that differs from the one published last.
void publish_route_status(int pass, int current_wire, int reduction_ratio, int crossings, int clearances,
                          int length_conflicts, int xtalk_conflicts);
// The same from the router's current state.
void update_status_counts();
// The same from the space-tile router's run: its pass, the connections it
// has routed and the conflicts of the check after its pass.
void update_status_counts_tile();
// The same from the counts kept in a pass record.
void publish_pass_status(const route_pass_record* pass);
// Counts the unconnected wires afresh, then update_status_counts.
void recount_unconnected();
void update_current_wire_var(int index);
// "partial_selection": 1 when some but not all wires are selected.
void note_partial_selection();
// The completion as the status display writes it: "%1.1f", with 100.0 kept
// for a complete design.
void format_completion(double percent, char* text, int size);
// Forgets the published conflict counts (a new design, tests).
void reset_route_status();
