// One pass of the maze router over the routing work list: for each
// connection, rip up its wiring, set the attempt options, attempt it, keep
// the new wiring or restore the old; then the end of the pass.
#pragma once

#include "route/control/route_costs.h"
#include "route/control/wiring_outline.h"

struct net_typ;
struct route_pass_record;
struct wire_typ;

// The connections of the pass in order, taken from the routing work list
// that the connection ordering leaves and linked through
// wire_typ::next_attempt.
extern wire_typ* route_work_list;

// The state of the pass in progress.
struct pass_loop_state {
  wire_typ* next_connection = nullptr;
  wire_typ* current_connection = nullptr;
  net_typ* current_net = nullptr;
  bool unrouted_at_start = false;
  bool no_crossings = false;
  // Trace lines of connections that deadlock breaking passed by.
  int deadlock_skips = 0;
  int attempts = 0;
  int successes = 0;
  int failures = 0;
  int done = 0;
  // Unrouted connections counted for the pass but left without an attempt:
  // all of them, and those that no layer lets the pass route.
  int passed_over = 0;
  int without_layer = 0;
  int connections = 0;
  long start_time = 0;
  // Passes since a previously routed connection last failed to re-route,
  // and whether that happened in this pass.
  int reroute_guard = 1;
  bool reroute_failed_in_pass = false;
  bool last_pass = false;
  // The passes the driver runs after this one.
  int passes_left = 0;
  // The wiring a clean pass started from: after a pass that leaves it as
  // it was, the driver leaves the passes still to come out.
  const wiring_outline* clean_start = nullptr;
  // Whether the pass end found the command ending on this pass, so that
  // the driver leaves the rest out even where the closing steps moved
  // wiring.
  bool ends_command = false;
  // The searches with conflicts priced that the pass's take-overs may
  // still run to find the wires lying in a blocked way.
  int priced_searches_left = 0;
  int32_t margin_limit = 0;
  int ripup_threshold = 8;
  int update_interval = 100;
  int always_attempt = -1;
  int no_rejection = -1;
  int fence_keepout = -1;
  int sharing = -1, aside = -1, plow = -1;
  int critic_always = -1;
  // Positive: long straight connections are re-ordered into trunks.
  int trunk = -1;
  int uncross = 0;
  // Some layer routes diagonally: no inner fence is built.
  bool diagonal_layers = false;
  int inspect_pass = -1;
  // The cost entry of the inspected attempt ("inspect_cost"), and
  // "inspect_attempt": positive prints every connection before its attempt.
  int inspect_cost = -1;
  int inspect_attempt = -1;
  // The costs and the default maze margin in force at pass start; every
  // attempt starts from them.
  route_cost_table cost_snapshot;
  int32_t margin_snapshot = 0;
};
extern pass_loop_state pass_state;

// The passes to leave out after a route pass (with the passes left after
// it) that attempted no connection and left no conflict: every pass until
// the last ones, which try the passed-over connections again, would repeat
// it; and when no layer lets any of them be routed, every pass left would.
int idle_passes_after(int passes_left);
// The same for the pass end, before its record holds the counts: the
// conflicts the router's check left.
int idle_passes_after(int passes_left, int crossings, int clearances, int crosstalk, int length);

// One pass (share and aside levels, mode 0 clean, 1 route, 2 filter; the
// push-after and criticize-as-check flags; the passes left after this one).
// The pass driver sets the phase, pass number and stage, the cost table and
// the work list (sort_and_delay_wires) before.  Answers the pass statistics record.
route_pass_record* route_pass_loop(int share, int aside, int mode, bool push_after, bool criticize_as_check,
                                   int passes_left);

// The pass that follows the track router: every connection of the nets
// routed (the selected ones while a selection is active) that has no
// wiring yet is attempted once, without crossings and without rejecting
// clearance violations; wiring already there stays.  Ends like a routing
// pass and answers its pass statistics record.
route_pass_record* small_connection_pass(int share, int aside, int mode, bool push_after);

// Re-ordering the rest of the pass: the connection is attempted next.
void push_next_connection(wire_typ* connection);
// Whether the net is picked by the selection that restricts routing: the
// net itself or one of its wires is selected.
bool net_chosen_for_routing(const net_typ* net);
// Whether the routing passes work on the connection: every one while no
// net or wire is selected, else those of selected nets and selected ones.
bool connection_chosen_for_routing(const wire_typ* connection);
// Moves a connection that stands later in the list to be next.
void move_to_next_connection(wire_typ* connection);
