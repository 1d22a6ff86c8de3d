// Length-driven routing of one connection: before an attempt, what its
// length rules demand (route it normally, ignore its length this time,
// fence it in, make detours cheap so that a longer way comes out, or price
// every layer's length) and the windows that the maze search watches; after
// it, whether the new wiring is acceptable under those rules.
#pragma once

#include <cstdint>

struct wire_typ;

// Before the attempt: the connection's window as two slacks (see
// get_wire_length_window) and the targets and patterns of lengthening.
void prepare_length_window(wire_typ* connection, bool deadlock, int pass_mode, int32_t* max_slack,
                           int32_t* min_slack);
// Chooses the reaction to the window and sets the costs and layer weights
// of the attempt; had_conflicts: the old wiring had crossings or clearance
// violations.
void length_route_setup(wire_typ* connection, bool deadlock, int pass_mode, int attack_level, int32_t max_slack,
                        int32_t min_slack, bool had_conflicts);

// The per-attempt steps of the pass loop in their order: the window of the
// connection as it stands (before its rip-up; the new wiring is judged
// against it), the limits and window of the ripped-up connection (before
// the attempt's costs are set, so that one over its maximum keeps its
// conflict costs), the reaction just before the search, and the clearing
// after it.
struct length_attempt {
  int32_t max_slack = 0;
  int32_t min_slack = 0;
  // A far via was seeded and the connection split at it.
  bool far_via = false;
};
length_attempt begin_length_attempt(wire_typ* connection, bool deadlock, int pass_mode);
length_attempt limit_length_attempt(wire_typ* connection);
void set_up_length_attempt(wire_typ* connection, const length_attempt& window, bool deadlock, int pass_mode,
                           bool had_conflicts);
// The connection's limits and set-up made again, after another wire's
// search (a pair's fat wire) took the attempt's length state over.
void take_back_length_attempt(wire_typ* connection, const length_attempt& window, bool deadlock, int pass_mode,
                              bool had_conflicts);
void end_length_attempt();
// The connection is longer than its maximum (the window of the attempt).
bool connection_over_maximum();

// The window list of the attempt, one window per watched limit.
void build_length_windows(wire_typ* connection);
void free_length_windows();

void forget_length_minima();
void widen_length_maxima();
void relax_length_maxima(wire_typ* connection, double factor);
void refresh_layer_factors();
void count_net_bends_and_vias(wire_typ* connection);
void set_length_costs(bool had_conflicts, bool too_long, bool too_short);
