/*
 * Holds the one state of the maze search and brings it to a known start before each search. The
 * attempt set-up reads control values into it. rtrprb_init_maze then rewinds the probe pool and
 * its side tables, empties the queue and the cost buckets and records the two ends. While the
 * search runs, rtrprb_set_goal points the shared goal and origin fields according to the side of
 * the probe about to be costed. A separate list remembers the shapes marked fixed, so that one
 * call can release them together.
 */
#include "route/maze/maze_state.h"

#include <cstdlib>
#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/units.h"
#include "database/zones/zone.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_search.h"
#include "database/routing/probe.h"
#include "route/maze/seeding.h"
#include "route/maze/skyline.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

maze_typ maze;
maze_attempt_settings maze_settings;

namespace {

std::vector<shape_typ*>& marked_shapes() {
  static std::vector<shape_typ*> list;
  return list;
}

}  // namespace

void rtrprb_read_flow_settings() {
  const int flow = get_ctrl_value("flow_around");
  // A negative setting leaves the choice to the mode: 0 in IC mode, 1 otherwise. Zero and above
  // are taken as given.
  maze.flow_around = flow < 0 ? (is_ic_mode() ? 0 : 1) : flow;
  maze.diagonal_pair = get_ctrl_value("diagonal_pair");
}

void read_turbo_settings() {
  const int size = get_ctrl_value("turbo_size");
  maze_settings.turbo_size = size > 0 ? size : 10000000;
  maze_settings.print_trim = get_ctrl_value("print_trim") > 0;
}

void rtrprb_read_attempt_settings() {
  maze.inspect_probe = get_ctrl_value("inspect_probe");
  const int depth = get_ctrl_value("depth_first");
  maze.depth_first = depth < 0 ? 0 : depth;
  const int spin = get_ctrl_value("wheelspin");
  maze_settings.wheelspin = spin < 0 ? 0 : spin;
  read_turbo_settings();
}

void forget_maze_ends() {
  maze.from = maze.to = nullptr;
  maze.target_shape = nullptr;
  maze.target_probe = nullptr;
  maze.wedge_partner = nullptr;
  maze.old_probe = nullptr;
  router_current_net = nullptr;
}

void rtrprb_init_maze(term_typ* from, term_typ* to) {
  // Read from the control only while no positive limit is held, so a limit once set outlasts later
  // searches.
  if (maze.probe_limit <= 0) {
    const int limit = get_ctrl_value("maze");
    maze.probe_limit = limit > 0 ? limit : 300000;
  }
  // The index must not keep records the rewound pool will hand out again.
  clear_probe_zone();
  rewind_probe_pool();
  release_links_and_traces();
  // Both tables are rewound whatever the switches say now: entries of an
  // earlier search made under other switches would otherwise stay used.
  rewind_noise_table();
  rtrprb_read_flow_settings();
  maze_queue_clear();
  rewind_polypt_table();
  // Has to follow rtrprb_read_flow_settings, which would overwrite this 0 with the control's
  // value.
  if (route_attempt.pair_routing && from && dp_net_group_named(from->net())) maze.flow_around = 0;
  maze.quarter_inch = pseudo_inch / 4;
  forget_turned_neighbours();
  maze.from = from;
  maze.to = to;
  maze.old_probe = nullptr;
  maze.hit_count = 0;
  maze.probe_count = 0;
  maze.source_probe_count = 0;
  maze.two_sided = 0;
  // One-sided until the window decides otherwise: target seeds left on from
  // an earlier two-sided search would give a one-sided search probes that it
  // never expands but still meets.
  seeding.target_seeds = false;
  maze.child_head = maze.child_tail = nullptr;
  route_costs.cost_limit = 2047;
  // Only the heads are cleared. The tails keep the last search's pointers, so an empty bucket is
  // told by its head alone.
  for (int side = 0; side < 2; ++side)
    for (int c = 0; c < kCostBuckets; ++c) maze.head(side, c) = nullptr;
  maze.repulse_on = 0;
  maze.length_check_on = 0;
  maze.check_mode = log_level >= 2 && !route_control.suppress_probe_check ? 1 : 0;
  // Inspecting a probe raises the check mode to 2 even where the log level or the suppress switch
  // left it at 0.
  if (maze.inspect_probe > 0) maze.check_mode = 2;
  // Without a source terminal the reset ends here, and the found probe, target shape and distance
  // keep their earlier values.
  if (!from) return;
  maze.target_probe = nullptr;
  maze.wedge_partner = nullptr;
  maze.target_shape = nullptr;
  // A side an earlier search met its target from would have the drawing of
  // this one end without its via.
  maze.target_dir = 0;
  maze.from_to_distance = to ? std::abs(from->x - to->x) + std::abs(from->y - to->y) : 0;
  if (route_attempt.design_length_rules) {
    maze.length_check_on = route_attempt.length_check_flag;
    maze.repulse_on = route_attempt.repulse_flag;
  }
  // Comes last so that the route control can force repulsion on whatever the length rules decided.
  if (route_control.repulse > 0) maze.repulse_on = 1;
}

int rtrprb_set_goal(probe_typ* probe) {
  const bool source = probe->isSource(), target = probe->isTarget();
  // Equal flags mean a probe of both sides or of neither. No goal can be chosen for it, so it is
  // killed and 0 tells the caller to drop it.
  if (source == target) {
    if (trace_output_on) {
      out_printf(source ? "## Trouble probe\n" : "## orphan probe\n");
      rtrprb_print_probe("", probe);
    }
    probe->kill();
    return 0;
  }
  if (source) {
    // The fields are shared by both sides, so the goal must be set again before a probe of the
    // other side is costed.
    maze.goal_x = maze.tgt_x, maze.goal_y = maze.tgt_y;
    maze.own_x = maze.src_x, maze.own_y = maze.src_y;
    maze.goal_side = kTargetSideCode;
  } else {
    maze.goal_x = maze.src_x, maze.goal_y = maze.src_y;
    maze.own_x = maze.tgt_x, maze.own_y = maze.tgt_y;
    maze.goal_side = kSourceSideCode;
  }
  return maze.goal_side;
}

void rtrrt_mark_shape(shape_typ* shape) {
  shape->setFixed(true);
  // The list holds bare pointers that the unmarking follows, so a marked shape must stay alive
  // until then.
  marked_shapes().push_back(shape);
}

void rtrrt_unmark_shapes() {
  // The earlier state is not remembered: each listed shape ends up not fixed, even one that was
  // fixed before it was marked.
  for (shape_typ* s : marked_shapes()) s->setFixed(false);
  marked_shapes().clear();
  route_attempt.hide_level[0] = route_attempt.hide_level[1] = 0;
}

int marked_shape_count() { return static_cast<int>(marked_shapes().size()); }
