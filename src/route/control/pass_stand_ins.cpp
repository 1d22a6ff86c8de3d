#include "route/control/pass_stand_ins.h"

#include "database/summary.h"
#include "route/control/pass_stats.h"
#include "route/control/router_state.h"
#include "route/control/routing_params.h"

// Stand-in until the per-pass loop is merged: nothing is listed, and a
// pass makes no attempt.
wire_typ* route_work_list = nullptr;

int sort_and_delay_wires(bool) {
  route_work_list = nullptr;
  return 0;
}

route_pass_record* route_pass_loop(int, int, int mode, bool, bool, int) {
  route_status.pass_number = route_params.current_pass;
  route_status.stage = route_params.pass_stage;
  route_status.attack_level = route_attempt.attack_level;
  const int kind = route_attempt.phase == kPhaseClean ? kKindClean
                   : mode == 2                         ? kKindFilter
                   : route_params.area_routing         ? kKindAreaRoute
                                                       : kKindRoute;
  return make_pass_stats(kind, 0, 0);
}

// Stand-in until the attack levels are merged: the share of routed
// connections.
int attack_level_setup() {
  const int connections = count_connections();
  const int unrouted = count_unrouted();
  route_params.unrouted_count = unrouted;
  route_attempt.attack_level = connections <= 0 ? 100 : (connections - unrouted) * 100 / connections;
  return route_attempt.attack_level;
}

void read_attempt_settings() {}

// Stand-in until the whole-design conflict check is merged: no conflict is
// counted.
int conflict_cross_total = 0;
int conflict_clear_total = 0;
void check_all_conflicts(int) {}

void clear_attempt_options() {}
void write_status_file() {}
void set_push_request(int) {}
