/*
 * Gives the router's shared globals their idle starting values and hands out one random generator.
 */
#include "database/routing/router_state.h"

#include "runtime/ptrset.h"

int smart_route_abort_state = 0;
net_typ* router_current_net = nullptr;
bool power_cleanup_active = false;
int router_pass_setting = 0;

// Stand-in until router control brings the pass trace it pauses.
void rtr_debug_pause() {}

int router_special_state = 0;
bool special_rule_priorities = false;
int router_trace_level = 0;
int router_inspect_values[2] = {0, 0};
const char* router_status_text = "initializing";
int router_current_wire = 0;
int router_reroute_count = 0;
int router_run_count = 0;

int router_pass_kind = 0;
bool router_in_pass = false;
bool connection_routing_mode = false;

route_attempt_state route_attempt;

randomizer& router_randomizer() {
  // Built on the first call and kept, so all callers draw from one sequence and each draw shifts
  // what the next caller gets.
  static randomizer generator;
  return generator;
}
