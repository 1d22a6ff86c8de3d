#include "route/control/router_debug.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "checks/corner_geometry.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/pass_stats.h"
#include "database/routing/probe.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "route/control/routing_params.h"
#include "route/control/route_costs.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/maze_marking.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/path_drawing.h"
#include "database/design.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "database/routing/probe.h"
#include "runtime/units.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The history of the pass: its mask (0 off) and the two probe thresholds.
uint32_t history_mask = 1;
int high_probe_mark = 0, half_probe_mark = 0;

void print_end(const term_typ* t) {
  if (const place_typ* c = t->component()) out_printf("%s-", c->name());
  if (t->component()) out_printf("%s ", t->name());
  out_printf("(%d %d) z%d ", t->x, t->y, t->zlo == t->zhi ? t->zlo : 0);
}

}  // namespace

void rtr_debug_connection(term_typ* from, term_typ* to, const char* caption) {
  out_printf("%s\n", caption ? caption : "");
  if (from && from->net()) out_printf(" Net %s ", from->net()->name ? from->net()->name : "");
  out_printf(" Current pass=%d, attempt=%d\n", route_params.current_pass, route_attempt.attempt_number);
  if (from && to) {
    out_printf("## from ");
    print_end(from);
    out_printf(" to ");
    print_end(to);
    out_printf("\n");
    // Stand-in until the view can highlight a line between two points
    // (highlight_line): the connection is only printed.
  } else {
    out_printf("To or From are NULL!\n");
  }
  repaint_view(2);
  emit_message("hitContinue");
  // Stand-in until the GUI shell has a pause mode (enter_pause_mode): the
  // pending events run once and routing goes on.
  process_pending_events();
}

// The direction check of the wire tidy-up shows a wire whose codes it
// repaired as the router shows a connection it stops at.
void install_direction_error_display() { set_direction_error_display(rtr_debug_connection); }

uint32_t failure_classification(bool success, const failure_attempt_facts& facts) {
  int layers = 0;
  for (int i = 1; i <= design_layer_count; ++i)
    if (layer_route(i).routing) ++layers;
  uint32_t word = static_cast<uint32_t>(layers > 15 ? 15 : layers);
  if (facts.monster) word |= 0x10;
  if (route_attempt.pair_routing) word |= 0x20;
  if (route_attempt.shield_attempt) word |= 0x40;
  if (maze.two_sided) word |= 0x100;
  if (facts.inside_limit > 0) word |= 0x200;
  const int used = maze.probe_count;
  if (used == 0) word |= 0x10000;
  else if (used > high_probe_mark) word |= 0x20000;
  else if (used > half_probe_mark) word |= 0x40000;
  if (success) word |= kFailureSuccess;
  else if (probe_limit() > 0 && probe_live_count() >= probe_limit()) word |= kFailureUsedUp;
  return word;
}

void report_failure(int kind, const failure_attempt_facts& facts) {
  if (kind == kFailureReset) {
    const int setting = get_ctrl_value("report_failure");
    history_mask = setting < 0 ? 1u : static_cast<uint32_t>(setting);
    free_failure_history(route_status.failure_history);
    route_status.failure_history = nullptr;
    high_probe_mark = static_cast<int>(0.9 * probe_limit());
    half_probe_mark = static_cast<int>(0.5 * probe_limit());
    return;
  }
  if (kind == kFailureRecordFailure || kind == kFailureRecordSuccess) {
    if (!(history_mask & static_cast<uint32_t>(kind))) return;
    const uint32_t word = failure_classification(kind == kFailureRecordSuccess, facts);
    for (failure_history_entry* e = route_status.failure_history; e; e = e->next) {
      if (e->classification == word) {
        ++e->count;
        return;
      }
    }
    auto* e = new failure_history_entry;
    e->classification = word;
    e->count = 1;
    e->next = route_status.failure_history;
    route_status.failure_history = e;
    return;
  }
  if (kind == kFailurePrint && trace_output_on && route_status.failure_history) {
    out_printf("## Failure History Report\n");
    out_printf("##       Type       Count\n");
    for (const failure_history_entry* e = route_status.failure_history; e; e = e->next)
      out_printf("##  %8x  %8d \n", e->classification, e->count);
    out_printf("## monster = 0x10;  paring= 0x20; pshield = 0x40; min_len= 0x80;\n");
    out_printf("## double  = 0x100; ifence= 0x200; success = 0x100000\n");
    out_printf("## 0 probes 0x10000; >.9probe = 0x20000; >.5probe = 0x40000; usedup = 0x80000\n");
    std::fflush(stdout);
    std::fflush(stderr);
  }
}

namespace {

// Every cost 0 but the few that keep a single connection clean and short.
void simple_cost_profile(bool vias_allowed) { plain_route_costs(100, vias_allowed ? 100 : kForbidCost); }

// The window of the search: the two ends and their shapes, a quarter of the
// pseudo inch around, inside the routing boundary.
void set_maze_box(const term_typ* from, const term_typ* to) {
  int32_t xlo = std::min(from->x, to->x), ylo = std::min(from->y, to->y);
  int32_t xhi = std::max(from->x, to->x), yhi = std::max(from->y, to->y);
  for (const term_typ* t : {from, to})
    for (const shape_typ* s = t->shape; s; s = s->next) {
      xlo = std::min(xlo, s->xlo);
      ylo = std::min(ylo, s->ylo);
      xhi = std::max(xhi, s->xhi);
      yhi = std::max(yhi, s->yhi);
    }
  // Stand-in until the rules give the layers' proximity distances
  // (layer_proximity): the margin is always the quarter inch.
  const int32_t margin = pseudo_inch / 4;
  const design_box b = signal_boundary_box();
  maze.xmin = std::max(b.xlo, xlo - margin);
  maze.ymin = std::max(b.ylo, ylo - margin);
  maze.xmax = std::min(b.xhi, xhi + margin);
  maze.ymax = std::min(b.yhi, yhi + margin);
}

}  // namespace

bool mazerun_connect(term_typ* from, term_typ* to, bool vias_allowed, wire_typ* connection, shape_typ** shapes,
                     wire_typ** first_wire) {
  if (shapes) *shapes = nullptr;
  if (first_wire) *first_wire = nullptr;
  if (!from || !to || !connection) return false;
  for (term_typ* t : {from, to})
    if (t->node() == XYZ) update_xyz_term_shape(t);
  if (log_level > 2) out_printf("# connect (%d %d) to (%d %d)\n", from->x, from->y, to->x, to->y);
  net_typ* net = connection->net();
  router_current_net = net;
  connection->next_attempt = nullptr;
  const route_cost_table saved = route_costs;
  const int saved_share = route_attempt.share_level, saved_aside = route_attempt.aside_level;
  const int saved_plow = route_attempt.plow_level;
  const bool saved_pair = route_attempt.pair_routing;
  simple_cost_profile(vias_allowed);
  route_attempt.share_level = route_attempt.aside_level = route_attempt.plow_level = 0;
  route_attempt.pair_routing = false;
  bool made = false;
  if (vias_allowed || (from->zlo <= to->zhi && to->zlo <= from->zhi)) {
    route_attempt.phase = kPhaseClean;
    set_maze_space_default(from, to);
    if (!net || !net->isPower()) set_maze_box(from, to);
    // The search runs between the two ends themselves, not from the wiring
    // they already reach: a route drawn by hand continues at its point.
    // The islands are this search's; the net keeps its own numbers.
    std::vector<std::pair<term_typ*, int32_t>> kept_islands;
    if (net)
      for (term_typ* t = net->first_term; t; t = t->pterm) kept_islands.emplace_back(t, t->subnet);
    if (net) reset_islands(net, nullptr);
    from->subnet = kSourceIsland;
    to->subnet = kConnectedIsland;
    if (mark_maze(from, to, connection, net, nullptr)) maze_runner();
    clear_maze_marks(net, nullptr);
    for (const auto& [t, island] : kept_islands) t->subnet = island;
    if (maze.hit_count > 0 && maze.target_probe && maze.target_probe->cost <= 2046) {
      if (log_level > 2) out_printf("## mazerun succeeds\n");
      bool draw_failed = false;
      wire_typ* first = draw_maze_path(connection, false, false, false, false, &draw_failed);
      if (!draw_failed && first) {
        made = true;
        if (first_wire) *first_wire = first;
        if (shapes) *shapes = connection->shape;
      }
    } else if (log_level > 1) {
      out_printf("## mazerun fails\n");
    }
  }
  route_costs = saved;
  route_attempt.share_level = saved_share;
  route_attempt.aside_level = saved_aside;
  route_attempt.plow_level = saved_plow;
  route_attempt.pair_routing = saved_pair;
  clear_probe_zone();
  return made;
}
