// Router state that the command step and the geometry kernel read.  Router
// control grows here.
#pragma once

#include <cstdint>

struct net_typ;

// The smart-route abort state: 2 or 3 while an abort is pending.
extern int smart_route_abort_state;
// Set while a wire attempt of the router's one-net mode runs.
extern bool router_one_net_mode;
extern net_typ* router_current_net;
// Pauses the router's debug trace.
void rtr_debug_pause();
// Set while the router's power clean-up runs: path searches then take no
// shortcut through the power planes.
extern bool power_cleanup_active;
// The router's current pass setting (0 outside routing passes).
extern int router_pass_setting;
// Non-zero while the router works in one of its special modes: 1 while a
// found maze path becomes wiring in the single-connection run, 2 while
// differential-pair wiring is built.
extern int router_special_state;
// The "special_rule_priorities" setting: connection order keys then weigh
// guide, pair and region counts.
extern bool special_rule_priorities;

// The record of one routing pass; the pass loop appends one per pass.
struct route_pass_record {
  route_pass_record* next = nullptr;
  int pass_number = 0;
  int current_wires = 0;
  double reduction = 0.0;
  int crossovers = 0;
  int clearances = 0;
  int crosstalk = 0;
  int length_violations = 0;
  int polygon_conflicts = 0;
  int reentrant = 0;
  int failed = 0;
  int unroutes = 0;
  int pass_kind = 0;
  double length_ratio = 0.0;
  int16_t conflict_reduction = 0;
  int total_vias = 0;
  long start_time = 0;  // seconds
  long end_time = 0;
};
// The pass records in pass order, the pass now running and the last one
// completed (none before routing).
extern route_pass_record* first_pass_record;
extern route_pass_record* current_pass_record;
extern route_pass_record* last_pass_record;
// How often connections were rerouted, and how often the router ran.
extern int router_reroute_count;
extern int router_run_count;

// The kind of the pass running (5 and 6 ask for strict same-net junctions).
extern int router_pass_kind;
// Set while the router is inside a pass.
extern bool router_in_pass;
