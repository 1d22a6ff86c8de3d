#include "route/track/troute_pass.h"

#include <ctime>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/routing_status.h"
#include "database/net.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "database/wire.h"
#include "route/control/pass_drivers.h"
#include "route/control/routing_params.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "route/push/push_pass.h"
#include "route/track/troute_state.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "runtime/shell_commands.h"

namespace {

// The check mode the sweep changes, given back afterwards.
struct saved_check_mode {
  bool report = false;
  int32_t mode = 0;
  bool skip_fixed = false;
  bool placement = false;
};

saved_check_mode take_check_mode() {
  return {check_state.report, check_state.mode, check_state.skip_fixed_pairs, check_state.placement_check};
}

void give_back_check_mode(const saved_check_mode& m) {
  check_state.report = m.report;
  check_state.mode = m.mode;
  check_state.skip_fixed_pairs = m.skip_fixed;
  check_state.placement_check = m.placement;
}

void partition_wires() {
  if (trace_output_on) out_printf("## Start of Wire Partitioning\n");
  // Stand-in until wire partitioning cuts the connections where their
  // global paths cross the tile sides (by grid cells, or along the paths
  // inside the troute area): no wire is cut and no edge pin is made.
  if (trace_output_on) out_printf("## End of Wire Partitioning\n");
}

// Steps 2 to 10: the sweep.  False when it stopped after partitioning.
bool sweep() {
  troute_checkpoint(nullptr, 41);
  if (groute.tile_size <= 0) groute_choose_tile_size();
  time_level(1, nullptr, nullptr);
  const long start = static_cast<long>(std::time(nullptr));
  // Stand-in until the bundle router is built: the river stage of the bus
  // router has no bundles to route.
  if (troute_state.flags & troute_flag::kPartition) partition_wires();
  if (troute_state.flags & troute_flag::kPartitionOnly) {
    time_level(-1, nullptr, nullptr);
    return false;
  }
  troute_checkpoint(nullptr, 42);
  const int total = count_all_wires();

  const saved_check_mode check_mode = take_check_mode();
  set_check_mode(false, 0, true, false);
  check_deleted_wire_shapes("At the start of Troute");
  order_edge_pins();
  give_back_check_mode(check_mode);

  if (!troute_state.pin_optimisation) {
    const troute_area* a = troute_state.area ? &*troute_state.area : nullptr;
    if (a) check_area_conflicts(-1, a->xlo, a->ylo, a->xhi, a->yhi, -1);
    else check_all_conflicts(-1);
    if (conflict_cross_total + conflict_clear_total > 0) {
      route_attempt.default_margin = pseudo_inch / 20;
      start_push(1);
    }
  }
  time_level(-1, nullptr, nullptr);
  record_pass_counts(kKindTroute, start, total, troute_state.inserted, total - troute_state.inserted,
                     troute_state.vias_added);
  if (!(troute_state.flags & troute_flag::kMazeRouter)) write_status_file();
  return true;
}

// Step 11: the maze router completes what the sweep left, following its
// result.
void complete_with_maze_router() {
  const int32_t passes = route_params.route_passes;
  const int32_t clean = route_params.clean_passes;
  route_attempt.phase = kPhaseConverge;
  route_params.route_passes = 2;
  route_attempt.stop_request = kStopNone;
  troute_state.flags |= troute_flag::kCompleting;
  run_pass(kKindRoute);
  troute_state.flags &= ~troute_flag::kCompleting;
  route_params.route_passes = passes;
  route_params.clean_passes = clean;
}

}  // namespace

void troute_checkpoint(const net_typ*, int) {}

int count_all_wires() {
  int n = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) ++n;
  return n;
}

void order_edge_pins() {
  troute_checkpoint(nullptr, 31);
  // Stand-in until pad edges are gathered from the edge pins of wire
  // partitioning (and wires joined through their corner points): there is
  // no edge pin, so there is no pad edge and nothing to order.
}

uint32_t troute_pass() {
  const bool only_completion =
      troute_state.saved_mode == 1 && (troute_state.troute_mode == 2 || troute_state.troute_mode == 3);
  bool completes = true;
  if (!only_completion) {
    if (!sweep()) return troute_state.flags;
    completes = (troute_state.flags & troute_flag::kMazeRouter) != 0;
  }
  if (completes) complete_with_maze_router();
  const bool maze = (troute_state.flags & troute_flag::kMazeRouter) != 0;
  if (troute_state.saved_mode == 0) {
    if (!maze) troute_state.saved_mode = 1;
  } else if (maze) {
    troute_state.saved_mode = 0;
    return troute_flag::kMazeRouter;
  }
  return troute_state.flags;
}
