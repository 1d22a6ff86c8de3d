#include "route/track/troute_pass.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/routing_status.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/routing/islands.h"
#include "database/routing/net_merge.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/bus_power/bus_pass.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/net_islands.h"
#include "route/cleanup/via_usage.h"
#include "route/control/length_limits.h"
#include "route/control/pass_drivers.h"
#include "route/control/routing_params.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "route/optimize/via_array_fit.h"
#include "route/push/push_pass.h"
#include "route/track/pin_order.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "rules/program_settings.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "runtime/shell_commands.h"
#include "selection/selection.h"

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
  if (troute_state.flags & troute_flag::kPartitionNew) {
    partition_in_area(troute_state.area ? &*troute_state.area : nullptr);
  } else {
    partition_by_grid(settings.gtile_partition_size > 0 ? settings.gtile_partition_size : 5);
  }
  if (trace_output_on) out_printf("## End of Wire Partitioning\n");
}

// Steps 2 to 10: the sweep.  False when it stopped after partitioning.
bool sweep() {
  troute_checkpoint(nullptr, 41);
  forget_laid_pad_exits();
  if (groute.tile_size <= 0) groute_choose_tile_size();
  time_level(1, nullptr, nullptr);
  const long start = static_cast<long>(std::time(nullptr));
  // Rows of near-straight connections go as bundles before anything is cut.
  river_route_pass();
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

// Set once the completion's wiring was made sound, by its last pass
// before that pass takes its figures or else after the passes.
bool completion_repaired = false;

// Step 11: the maze router completes what the sweep left, following its
// result.
void complete_with_maze_router() {
  const int32_t passes = route_params.route_passes;
  const int32_t clean = route_params.clean_passes;
  route_attempt.phase = kPhaseConverge;
  route_params.route_passes = 2;
  route_attempt.stop_request = kStopNone;
  troute_state.flags |= troute_flag::kCompleting;
  completion_repaired = false;
  run_pass(kKindRoute);
  if (!completion_repaired) repair_after_completion();
  troute_state.flags &= ~troute_flag::kCompleting;
  // Later passes route over the points as over any other.
  forget_laid_pad_exits();
  route_params.route_passes = passes;
  route_params.clean_passes = clean;
}

void remove_all_partition_loops() {
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) remove_partition_loops(net);
}

// The segments in ordering sweeps: each sweep orders what it can; a sweep
// that orders nothing borrows or forces the order of the first segment
// still pending.  The segments in the order they were completed.
std::vector<pa_segment*> order_segments(const std::vector<pa_segment*>& segments) {
  std::vector<pa_segment*> pending = segments;
  std::vector<pa_segment*> done;
  while (!pending.empty()) {
    const size_t at_start = pending.size();
    std::vector<pa_segment*> left;
    for (pa_segment* s : pending) {
      if (segment_is_ordered(s) || try_order_segment(s)) done.push_back(s);
      else left.push_back(s);
      order_branches(s);
    }
    if (left.size() == at_start) {
      for (auto it = left.begin(); it != left.end(); ++it)
        if (borrow_order(*it) || force_order(*it)) {
          done.push_back(*it);
          left.erase(it);
          break;
        }
    }
    if (left.size() == at_start) {
      if (trace_output_on) out_printf("## Order edge pins: failed to order %d segment(s)\n", static_cast<int>(at_start));
      break;
    }
    pending = left;
  }
  return done;
}

}  // namespace

void troute_checkpoint(const net_typ*, int) {}

void join_net_wires(net_typ* net, bool zoned) {
  // The wiring tidy joins the wires through every two-wire junction that
  // joins wires of one kind (a routed piece and an unrouted one stay
  // apart) and takes the spikes out of what it joined.
  merge_net_wiring(net, zoned);
}

void join_wires_through_corners() {
  const bool selected_only = any_net_selected();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    if (!selected_only || (net->flags & net_flags::kSelected)) join_net_wires(net, true);
}

namespace {
// The junction points the track router made: its edge pins, also once
// they are plain points, carry the dirty mark.
bool track_router_point(const term_typ* t) { return (t->flags2 & term_flags2::kDirty) != 0; }

bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_DELETED && w->state() != WIRE_HIDDEN; }

// Where three or more open pieces meet at a point of the track router's,
// the point goes into the far end of the shortest piece: the others are
// re-ended there, each taking that piece's corridor before its own; a
// piece that would then join the far end to itself goes, and so does a
// loop at the point.  True when it went.
bool merge_open_point(term_typ* t) {
  if (t->isVirtualMember() || (t->ttype & (term_type::kProtect | term_type::kFix))) return false;
  std::vector<wire_typ*> wires;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next)
    if (auto* w = static_cast<wire_typ*>(l->item); live_wire(w) && std::find(wires.begin(), wires.end(), w) == wires.end())
      wires.push_back(w);
  if (wires.size() < 3) return false;
  wire_typ* shortest = nullptr;
  int64_t best = INT64_MAX;
  for (wire_typ* w : wires) {
    if (w->shape || w->fixed()) return false;
    const term_typ* o = w->otherEnd(t);
    if (!o || o == t) continue;
    const int64_t dx = static_cast<int64_t>(o->x) - t->x, dy = static_cast<int64_t>(o->y) - t->y;
    if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, shortest = w;
  }
  if (!shortest) return false;
  term_typ* target = shortest->otherEnd(t);
  std::vector<wire_typ*> gone{shortest};
  for (wire_typ* w : wires) {
    if (w == shortest) continue;
    if (w->from == w->to || w->otherEnd(t) == target) {
      gone.push_back(w);
      continue;
    }
    gpath_typ* own = w->gpaths;
    gpath_typ* via = own == shortest->gpaths ? nullptr : copy_gpath_chain(shortest->gpaths, w, true);
    if (w->from == t) {
      w->setTerms(target, w->to, true);
      join_gpath_chains(w, via, own);
    } else {
      w->setTerms(w->from, target, true);
      join_gpath_chains(w, own, via);
    }
  }
  // One chain, so that the point goes with the last of them.
  for (wire_typ* w : gone) {
    w->gpaths = nullptr;
    if (w == gone.front()) delete_chain_start(w);
    else delete_chain_append(w);
  }
  mark_term_for_deletion(t);
  delete_wire_list(gone.front(), nullptr);
  return true;
}

// The track router's points of the net where three or more open pieces
// meet, each merged into a neighbour (merge_open_point).
void merge_open_track_points(net_typ* net) {
  std::vector<term_typ*> points;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ && track_router_point(t)) points.push_back(t);
  for (term_typ* t : points) merge_open_point(t);
}

int track_router_points(const net_typ* net) {
  int n = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == XYZ && track_router_point(t)) ++n;
  return n;
}
}  // namespace

bool troute_completion_ends() {
  return (troute_state.flags & troute_flag::kCompleting) && route_params.route_passes <= 1 && !completion_repaired;
}

void repair_after_completion() {
  completion_repaired = true;
  // The completion reaches an edge pin's wiring wherever the search meets
  // it, often short of the edge pin the sweep's wire ends at: that wire's
  // end then holds one wire and leads nowhere.  Such stubs go; the open
  // connections that met at their ends are joined into one again (where
  // more than two meet, one fewer than they were), and the connections
  // are drawn again from what is left.
  const bool selected_only = any_net_selected();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    if (!net->isPower() && (!selected_only || (net->flags & net_flags::kSelected))) {
      remove_net_dangling_wires(net);
      collapse_two_wire_junctions(net, true);
      merge_open_track_points(net);
      purge_orphan_gpaths(net);
    }
  join_wires_through_corners();
  after_pass_repair();
  // The pass's bridges stood for the copper before the repair, which may
  // take away the only wire that reached a pad (a stub from a point that
  // holds one wire goes up to the pad it leads to, though its copper met
  // another pad on the way): left standing, such a bridge counts the pad
  // joined while no wire written reaches it.  They are made again from the
  // copper as it is, a net the repair split owes its connections again,
  // and those its copper covers are settled.
  settle_covered_connections(true);
  if (reopen_split_nets() > 0) settle_covered_connections(true);
}

int rejoin_unwired_track_points() {
  int joined = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!net->first_wire || (net->flags & net_flags::kSkip)) continue;
    std::vector<term_typ*> pins;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (is_edge_pin(t)) pins.push_back(t);
    for (term_typ* t : pins) demote_edge_pin(t);
    const int before = track_router_points(net);
    if (before == 0) continue;
    collapse_two_wire_junctions(net, true, track_router_point);
    merge_open_track_points(net);
    const int after = track_router_points(net);
    if (after == before) continue;
    joined += before - after;
    purge_orphan_gpaths(net);
  }
  return joined;
}

void after_pass_repair() {
  const bool selected_only = any_net_selected();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (selected_only && !(net->flags & net_flags::kSelected)) continue;
    troute_checkpoint(net, 20);
    int open = 0;
    if (!net->isPower()) {
      remove_unneeded_pseudo_terms(net);
      check_net_via_usage(net, 0);
      clean_power_wires(net, &open);
      troute_checkpoint(net, 21);
      check_net_continuity(net);
      verify_net_continuity("after pass", net, 1);
    } else {
      clean_power_wires(net, &open);
    }
    troute_checkpoint(net, 22);
    check_net_continuity(net);
    verify_net_continuity("after pass", net, 1);
    troute_checkpoint(net, 23);
  }
}

int count_all_wires() {
  int n = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) ++n;
  return n;
}

void order_edge_pins() {
  pin_order_run run;
  troute_checkpoint(nullptr, 31);
  std::vector<pad_edge*> edges = build_pad_edges(run);
  if (!edges.empty()) {
    troute_checkpoint(nullptr, 32);
    std::vector<pa_segment*> segments = build_segments(run, edges);
    troute_checkpoint(nullptr, 33);
    const std::vector<pa_segment*> done = order_segments(segments);
    troute_checkpoint(nullptr, 34);
    for (pa_segment* s : done) {
      for (pad_edge* e : s->edges) {
        if (e->spread || edge_has_only_plain_terminals(e)) continue;
        spread_edge(e);
        ++e->spread;
      }
      segment_group_pass(run, s, false, true, true);
    }
    troute_checkpoint(nullptr, 1);
    remove_all_partition_loops();
    troute_checkpoint(nullptr, 2);
    // Stand-in until the pin rules of pin optimisation are read here: with
    // it on, the flagged pads at the segments' ends are not placed.
    if (!troute_state.pin_optimisation) {
      for (pa_segment* s : done) {
        link_segment_wires(s);
        align_segment_pins(s);
      }
    }
    troute_checkpoint(nullptr, 3);
    lay_pad_exit_wires();
    assign_segment_channels(done);
    troute_checkpoint(nullptr, 4);
    separate_edge_pins(edges);
    snap_edge_terminals(edges);
    insert_t_junctions(run, done);
    troute_checkpoint(nullptr, 5);
    if (troute_state.flags & troute_flag::kNano) {
      remove_all_partition_loops();
      const bool was = troute_state.no_conflict_check;
      troute_state.no_conflict_check = true;
      insert_t_junctions(run, done);
      troute_state.no_conflict_check = was;
    }
    troute_checkpoint(nullptr, 6);
    remove_all_partition_loops();
    if (troute_state.attempts % 1024 == 0) {
      set_route_wire_status(troute_state.attempts, troute_state.inserted, troute_state.failed,
                            troute_state.vias_added);
      write_status_file();
    }
    troute_checkpoint(nullptr, 7);
    if (troute_state.flags & troute_flag::kXyz) terminals_to_xyz(done);
    // An inserted L or T lays the via at its corner as the plain via asks:
    // where that via is an array, it is fitted to the wires that now meet
    // it, as after any route.
    adjust_all_wire_vias();
    troute_checkpoint(nullptr, 8);
    join_wires_through_corners();
    after_pass_repair();
    troute_checkpoint(nullptr, 9);
  }
  troute_checkpoint(nullptr, 10);
  clear_pad_edges();
  clear_pa_pins();
  troute_checkpoint(nullptr, 10);
  repaint_whole_view();
}

void show_pin_order() {
  troute_reset_state(0, 0);
  troute_state.pin_optimisation = settings.pin_optimization;
  order_edge_pins();
  clear_pad_edges();
  clear_pa_pins();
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
