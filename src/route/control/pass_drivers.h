// The pass drivers: they turn the pass counts of a command into a sequence
// of passes, each with its costs from the schedule, and run the per-pass
// loop for each.
#pragma once

#include <cstdint>

struct route_pass_record;

// Initial route; adds the passes it ran to *passes_done.
void route_passes(int* passes_done, int kind);
// Conflict reduction, numbering its passes after the initial ones.
void route_passes_phase2(int passes_done);
// One clean-like pass that follows the track router's paths.
void route_after_troute(int follow_level);
// Clean passes (kind 42: pp route passes).
void clean_passes(int kind);
void filter_passes();
// The fanout passes of the command kind: one fanout pass each, the last
// told so, until the count is done, a pass found nothing to attempt or a
// smart route judged the fanout failed; each pass leaves a pass record of
// the kind (but for the quiet fanout of a route, kind 0).
void fanout_passes(int count, int kind);
// The pass record of the kind from start (seconds) to now, with these
// counts and the length completion in the route status.
route_pass_record* record_pass_counts(int kind, long start, int attempts, int successes, int failures, int vias);

// Writes the bestsave file when the current pass is no worse than the best.
void save_best_wires();
// Autosave and bestsave after a pass, as their flags ask.
void save_after_pass();
// Whether conflict reduction should remove the wiring of failing
// connections ("auto_remove").
bool auto_remove_decision();
// More than 80 percent of the attempted connections follow a global path.
bool groute_majority();
void remove_partial_end_vias();
// Builds the super wires of every routed net and refreshes the length rules.
void prepare_nets_for_pass();

// The lowest bestsave score of the run.
extern int32_t best_save_score;
// The "groute_convergence" setting (60 unset).
extern int32_t groute_convergence;
