#include "route/control/wire_attempt.h"

#include <algorithm>

#include <utility>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/route_control.h"
#include "database/zones/zone.h"
#include "reader/fromto_reader.h"
#include "route/global/gpath_corridor.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/control/attack_levels.h"
#include "route/push/reform.h"
#include "route/control/length_routing.h"
#include "route/control/routing_params.h"
#include "route/control/pass_loop.h"
#include "route/control/route_costs.h"
#include "route/control/router_trace.h"
#include "route/control/trunks.h"
#include "route/control/virtual_corridor.h"
#include "route/cleanup/refresh.h"
#include "database/routing/router_state.h"
#include "database/shapes/shape_chains.h"
#include "route/fanout/connection_islands.h"
#include "route/fanout/maze_marking.h"
#include "route/fanout/shield_marking.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "route/maze/path_drawing.h"
#include "route/maze/via_services.h"
#include "rules/rule_lookups.h"
#include "rules/shield_cells.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

int err_trace_count = 0;
int attempt_reject_trace_count = 0;

bool point_inside_route_box(int32_t x, int32_t y) {
  const design_box b = signal_boundary_box();
  return b.xlo <= x && x <= b.xhi && b.ylo <= y && y <= b.yhi;
}

bool end_inside_route_box(const term_typ* t) {
  if (!t) return false;
  if (point_inside_route_box(t->x, t->y)) return true;
  if (!is_ic_mode()) return false;
  const design_box b = signal_boundary_box();
  for (const shape_typ* s = t->shape; s; s = s->next)
    if (b.xlo <= s->xhi && s->xlo <= b.xhi && b.ylo <= s->yhi && s->ylo <= b.yhi) return true;
  return false;
}

bool direction_agrees(int dir, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool reject_any_angle) {
  const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
  switch (dir) {
    case 1: return dx == 0 && dy >= 0;
    case 2: return dx == 0 && dy <= 0;
    case 3: return dy == 0 && dx >= 0;
    case 4: return dy == 0 && dx <= 0;
    case 5: return dx == dy && dx >= 0;
    case 6: return dx == dy && dx <= 0;
    case 7: return dx == -dy && dx >= 0;
    case 8: return dx == -dy && dx <= 0;
    case 13: return !reject_any_angle && dx != 0 && dy != 0 && (dx < 0 ? -dx : dx) != (dy < 0 ? -dy : dy);
    default: return false;
  }
}

void trace_segment_error(const shape_typ* s, const shape_typ* prev, const shape_typ* next, const wire_typ* first,
                         const wire_typ* last) {
  if (!trace_output_on || err_trace_count >= 25) return;
  ++err_trace_count;
  out_printf("## Error in wire shape: rtram_err_run_wire()\n");
  out_printf("##        spa: dir=%d (%d %d) (%d %d)\n", s->dir(), s->xpt, s->ypt, s->xsize, s->ysize);
  if (prev) {
    out_printf("##        prev_spa dir=%d (%d %d) (%d %d)\n", prev->dir(), prev->xpt, prev->ypt, prev->xsize, prev->ysize);
  } else if (const term_typ* f = first ? first->from : nullptr) {
    out_printf("##        run_wire->termFrom() (%d %d)\n", f->x, f->y);
  } else {
    out_printf("##        run_wire->termFrom() is NULL\n");
  }
  if (next) {
    out_printf("##        next_spa dir=%d (%d %d) (%d %d)\n", next->dir(), next->xpt, next->ypt, next->xsize, next->ysize);
  } else if (const term_typ* t = last ? last->to : nullptr) {
    out_printf("##        run_wire->termTo() (%d %d)\n", t->x, t->y);
  } else {
    out_printf("##        run_wire->termTo() is NULL\n");
  }
}

// The path segments of the chain in order, with their direction set.
std::vector<const shape_typ*> chain_segments(const wire_typ* chain) {
  std::vector<const shape_typ*> out;
  for (const wire_typ* w = chain; w; w = w->run_link)
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (s->isPath() && s->dir() != 0) out.push_back(s);
  return out;
}

const wire_typ* last_wire(const wire_typ* chain) {
  const wire_typ* last = chain;
  while (last && last->run_link) last = last->run_link;
  return last;
}

}  // namespace

void discard_new_wiring(wire_typ* connection, wire_typ* chain, term_typ* from, term_typ* to) {
  // The connection heads the chain that is taken back, so that it is the
  // one wire kept whatever order the drawing left the wires in.
  std::vector<wire_typ*> wires{connection};
  for (wire_typ* w = chain; w; w = w->run_link)
    if (w != connection) wires.push_back(w);
  for (size_t i = 0; i < wires.size(); ++i) wires[i]->run_link = i + 1 < wires.size() ? wires[i + 1] : nullptr;
  wire_typ* w = connection;
  clean_run_wire(&w, false);
  connection->setTerms(from, to, true);
  connection->run_link = nullptr;
}

int rtram_err_run_wire(const wire_typ* chain, bool strict, bool reject_any_angle) {
  if (!chain) return 0;
  const wire_typ* last = last_wire(chain);
  const std::vector<const shape_typ*> segs = chain_segments(chain);
  int errors = 0;
  for (size_t i = 0; i < segs.size(); ++i) {
    const shape_typ* s = segs[i];
    const shape_typ* prev = i > 0 ? segs[i - 1] : nullptr;
    const shape_typ* next = i + 1 < segs.size() ? segs[i + 1] : nullptr;
    int here = 0;
    const bool outside = !point_inside_route_box(s->xpt, s->ypt) || !point_inside_route_box(s->xsize, s->ysize);
    if (outside && !(i == 0 && end_inside_route_box(chain->from)) &&
        !(i + 1 == segs.size() && end_inside_route_box(last->to))) {
      ++here;
      if (trace_output_on && err_trace_count < 25) out_printf("## spa outside route box: rtram_err_run_wire()\n");
    }
    if (strict && s->xpt == s->xsize && s->ypt == s->ysize) {
      ++errors;
      if (trace_output_on && err_trace_count < 25) out_printf("## Zero length shape: rtram_err_run_wire()\n");
      continue;
    }
    if (!direction_agrees(s->dir(), s->xpt, s->ypt, s->xsize, s->ysize, reject_any_angle)) {
      ++here;
      if (trace_output_on && err_trace_count < 25) out_printf("## Error dir=%d: rtram_err_run_wire()\n", s->dir());
    }
    if (prev && (prev->xsize != s->xpt || prev->ysize != s->ypt)) ++here;
    if (next && (next->xpt != s->xsize || next->ypt != s->ysize)) ++here;
    if (strict && !prev && chain->from && (chain->from->x != s->xpt || chain->from->y != s->ypt)) ++here;
    if (strict && !next && last->to && (last->to->x != s->xsize || last->to->y != s->ysize)) ++here;
    if (here) trace_segment_error(s, prev, next, chain, last);
    errors += here;
  }
  return errors;
}

int vias_of_chain(const wire_typ* chain, const wire_typ* stop) {
  std::vector<const term_typ*> seen;
  for (const wire_typ* w = chain; w && w != stop; w = w->run_link)
    for (const term_typ* t : {w->from, w->to})
      if (t && t->isVia() && std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
  return static_cast<int>(seen.size());
}

bool remove_fanout_attr(wire_typ* chain, const term_typ* from, const term_typ* to) {
  // The connection keeps the attributes of the wiring it was ripped from.
  // A path that found the net somewhere else than at the old ends is no
  // longer an escape: left marked, it would be passed over by the count of
  // open connections once unrouted and taken for an escape by the next
  // fanout.  The setting's unset value (-1) lets the mark go too.
  if (!chain || get_ctrl_value("remove_fanout_attr") == 0) return false;
  const term_typ* first = chain->from;
  const term_typ* last = last_wire(chain)->to;
  const bool same_ends = (first == from && last == to) || (first == to && last == from);
  if (same_ends) return false;
  // Only the connection itself carries the mark into the drawing, and the
  // ordering of the drawn pieces need not leave it first.
  for (wire_typ* w = chain; w; w = w->run_link) w->attributes &= static_cast<uint16_t>(~wire_attr::kFanout);
  return true;
}

bool new_wiring_clean(wire_typ* chain) {
  for (wire_typ* w = chain; w; w = w->run_link) {
    if (owner_has_conflict(w)) return false;
    for (term_typ* t : {w->from, w->to})
      if (t && t->shape && owner_has_conflict(t)) return false;
  }
  return true;
}

namespace {

int blocked_trace_count = 0;

// The first search missed its target with conflicts allowed: an end whose
// side grew no probe at all is walled in by other wiring. The second search
// may hide the shapes that block it (hide levels) in a doubled window.
// Answers whether a second search is worth running; sets the hide levels
// and the push cost for it.
bool prepare_blocked_end_search(int conflict_level) {
  if (route_attempt.attempt_mode != 1 || (route_attempt.phase != 1 && route_attempt.phase != 2)) return false;
  if (conflict_level <= 0 || maze.hit_count > 0) return false;
  if (route_costs.crossing >= kForbidCost || route_attempt.crossings_forbidden) return false;
  const wire_typ* c = pass_state.current_connection;
  if (c && (c->attempt_history & wire_attempt_bits::kRerouteFailed)) return false;
  route_attempt.attempt_mode = 2;
  const bool unrouted = pass_state.unrouted_at_start;
  if (!is_ic_mode() && !unrouted) return false;
  if (route_attempt.global_path) route_attempt.default_margin *= 2;
  const int few = is_ic_mode() ? 50 : 0;
  int hide_source = 0, hide_target = 0;
  if (maze.source_probe_count <= few) {
    if (trace_output_on && blocked_trace_count++ < 10) out_printf("## source blocked; hide blocking shapes\n");
    hide_source = 4;
  }
  if (maze.two_sided && maze.probe_count - maze.source_probe_count <= few) {
    if (trace_output_on && blocked_trace_count++ < 10) out_printf("## target blocked; hide blocking shapes\n");
    hide_target = 4;
  }
  if (!route_attempt.global_path && hide_source == 0 && hide_target == 0) return false;
  if (unrouted) {
    ++hide_source;
    ++hide_target;
    route_costs.push = 4;
  }
  // The shapes the first search hid are ordinary obstacles again before the
  // second one decides what to hide.
  rtrrt_unmark_shapes();
  route_attempt.hide_level[0] = hide_source;
  route_attempt.hide_level[1] = hide_target;
  return true;
}

// A link that joins a terminal to itself is no connection: it leaves the
// rest of the pass before it goes.
void drop_looped_link(wire_typ* w) {
  for (wire_typ** p = &route_work_list; *p; p = &(*p)->next_attempt)
    if (*p == w) {
      *p = w->next_attempt;
      break;
    }
  for (wire_typ** p = &pass_state.next_connection; *p; p = &(*p)->next_attempt)
    if (*p == w) {
      *p = w->next_attempt;
      break;
    }
  irtu_delete_wire(w, nullptr, true, true, 0);
}

// A stub tying a shield loop down seeds from the middle of the copper it
// leaves.  It may leave the loop end itself (on a power net, the stub from
// the end to itself) only where the loop has copper and a gap to keep
// around it; else the end's own shapes or the loop's island seed it.
class stub_attempt_scope {
 public:
  explicit stub_attempt_scope(wire_typ* connection)
      : seeding_(route_control.stub_seeding), mode_(shield_marking.mode) {
    if (connection->shieldKind() != StubWire) return;
    route_control.stub_seeding = true;
    const wire_typ* loop = shield_loop_of_stub(connection);
    shield_marking.mode = loop && loop->shape && shield_gap_for_wire(loop, loop->layer) >= 1 ? 2 : 1;
  }
  ~stub_attempt_scope() {
    route_control.stub_seeding = seeding_;
    shield_marking.mode = mode_;
  }
  stub_attempt_scope(const stub_attempt_scope&) = delete;
  stub_attempt_scope& operator=(const stub_attempt_scope&) = delete;

 private:
  bool seeding_;
  int mode_;
};

}  // namespace

bool wire_attempt(wire_typ* connection, term_typ* from, term_typ* to, bool old_had_conflicts, int conflict_level,
                  bool no_rejection, bool last_pass, attempt_outcome* outcome) {
  attempt_outcome local;
  attempt_outcome& out = outcome ? *outcome : local;
  out = attempt_outcome{};
  if (!connection || !from || !to) return false;
  // The search hides movable shapes near the ends for this attempt only: a
  // shape left marked fixed would be passed over by the conflict checker and
  // met at zero clearance by every later search.
  struct hidden_shapes_release {
    ~hidden_shapes_release() { rtrrt_unmark_shapes(); }
  } release_hidden;
  // A link whose unplaced point a wired via or pin can take over needs no
  // wiring: the point is gone, and with it the attempt's end.  Only a
  // connection without wiring at the start, so that nothing ripped waits to
  // be put back between those ends.
  std::vector<wire_typ*> looped;
  if (design_has_virtual_pins && pass_state.unrouted_at_start && virtual_pin_step(connection, from, to, &looped)) {
    for (wire_typ* w : looped) drop_looped_link(w);
    return true;
  }
  // Stand-in until the attempt can hand a connection to the space-tile
  // router (its window, the reshaping of the wire ends at the pins and the
  // checks of the wiring it returns): every attempt runs the maze search,
  // a virtual link of a rebuilt chain within its corridor.
  // Initial routing makes connections, not lengths: the minima wait for
  // the later phases.  (Pair attempts, not told apart here yet, keep them.)
  if (route_attempt.phase == kPhaseInitial) forget_length_minima();
  connection->shape = nullptr;
  stub_attempt_scope stub(connection);
  // A virtual link's corridor through its chain, made the connection's
  // gpath corridor for this attempt; else its own, when it has one.
  virtual_corridor_scope virtual_corridor(connection, from, to);
  gpath_attempt_scope gpath_corridor(connection);
  build_length_windows(connection);
  const int size_class =
      route_attempt.attempt_mode == 3 || (route_attempt.trunk_mode & (2 | 4)) || virtual_corridor.active() ? 2 : 1;
  set_maze_space(from, to, 1, size_class);
  // Heading for routed wiring of the net: the search starts from the
  // connection's end and may join that wiring anywhere in its box.
  if (route_attempt.trunk_mode & 4) {
    maze.sourceBBox = trunk_routed_box;
    maze.xmin = std::min(maze.xmin, trunk_routed_box.xlo), maze.ymin = std::min(maze.ymin, trunk_routed_box.ylo);
    maze.xmax = std::max(maze.xmax, trunk_routed_box.xhi), maze.ymax = std::max(maze.ymax, trunk_routed_box.yhi);
  }
  // In IC mode the keep-out fence serves chip assemblies only: the style
  // set, or none set on a design the global router would take.
  if (route_attempt.keepout_fence &&
      (!is_ic_mode() || groute.application == 1 || (groute.application == 0 && ok_to_groute(false))))
    fit_window_to_keepout_walls();
  // A junction point teed into protected wiring has a circle not yet
  // sized, and the wiring's shapes are no targets: the end could not be
  // reached at all.  Sized from its widest wire, the circle is an end the
  // search can land on.  (Sizing every junction end changed routing on the
  // corpus boards: unrouted 312 -> 317, conflicts 184 -> 199.)
  const auto refresh_xyz_ends = [&] {
    for (term_typ* t : {from, to})
      if (junction_on_protected_wiring(t)) update_xyz_term_shape(t);
  };
  refresh_xyz_ends();

  // The island numbers of the bridging live for this attempt only: the
  // terminals' subnet numbers are the net's own before and after it.
  std::vector<std::pair<term_typ*, int32_t>> kept_subnets;
  if (net_typ* net = connection->net())
    for (term_typ* t = net->first_term; t; t = t->pterm) kept_subnets.emplace_back(t, t->subnet);
  auto search = [&] {
    out.result_code = bridge_power_pins(connection, nullptr);
    // Bridging may turn the connection round; the marks follow its ends.
    if (from == connection->termTo() && to == connection->termFrom()) std::swap(from, to);
    bool ran = false;
    if (out.result_code == 0 && mark_maze(from, to, connection, connection->net(), nullptr)) {
      trace_selected_nets("wire_attempt(): nets after mark_maze()...");
      trace_cost_buckets("wire_attempt(): seeded probes...");
      maze_runner();
      trace_target_backtrace("wire_attempt(): probe chain after maze_runner()...");
      ran = true;
    }
    clear_maze_marks(connection->net(), nullptr);
    for (const auto& [t, subnet] : kept_subnets) t->subnet = subnet;
    set_check_override(false);
    return ran;
  };
  out.search_ran = search();
  if (out.search_ran && !route_attempt.stop_request && prepare_blocked_end_search(conflict_level)) {
    clear_probe_zone();
    set_maze_space(from, to, 1, 2);
    refresh_xyz_ends();
    if (search()) out.search_ran = true;
  }
  route_attempt.hide_level[0] = route_attempt.hide_level[1] = 0;
  virtual_corridor.lift_keep_outs();

  bool success = false;
  wire_typ* chain = nullptr;
  if (out.search_ran && maze.hit_count > 0 && maze.target_probe && !route_attempt.stop_request) {
    connection->attempt_history &= static_cast<uint8_t>(~wire_attempt_bits::kRerouteFailed);
    // A ripped-up string is re-routed as one replacement between the far
    // ends of the string; the wire the pass picked keeps the ends the wiring
    // had, which is what an escape is judged by.
    const wire_typ* picked = pass_state.current_connection;
    const bool ripped = picked && picked != connection && picked->net() == connection->net();
    const term_typ* old_from = ripped ? picked->from : from;
    const term_typ* old_to = ripped ? picked->to : to;
    chain = draw_maze_path(connection, false, true, true, false, &out.draw_failed);
    out.ends_changed = !out.draw_failed && remove_fanout_attr(chain, old_from, old_to);
    success = !out.draw_failed && chain;
    for (wire_typ* w = chain; success && w; w = w->run_link)
      if (!w->shape) {
        if (trace_output_on) out_printf("## wire_attempt: unroutes in newly created wires\n");
        success = false;
      }
    if (success && !qualify_min_max(chain, old_had_conflicts, last_pass)) success = false;
    const bool conflicts_forbidden = route_conflicts_forbidden();
    if (success && conflicts_forbidden && !no_rejection && !new_wiring_clean(chain)) {
      if (trace_output_on && attempt_reject_trace_count++ < 50) out_printf("## clean created violations\n");
      success = false;
    }
    if (success && rtram_err_run_wire(chain, false, true) != 0) {
      if (trace_output_on && attempt_reject_trace_count++ < 50) out_printf("## remove all_angle or bad path\n");
      success = false;
    }
    if (!success && !out.draw_failed) discard_new_wiring(connection, chain, from, to);
  }
  if (success) {
    gpath_corridor.succeeded();
    out.new_wiring = chain;
    if (attempt_config.reform_maze > 0 && route_attempt.phase == kPhaseInitial) reform_connection(chain, 0);
    if (log_level > 2)
      out_printf("## attempt=%d success probes=%d vias=%d (%d %d) (%d %d)\n", route_attempt.attempt_number,
                 maze.probe_count, vias_of_chain(chain, nullptr), from->x, from->y, to->x, to->y);
    return true;
  }
  if (log_level > 1 || attempt_config.inspect_fail > 0)
    out_printf("## attempt=%d failure probes=%d (%d %d z%d) (%d %d z%d) window (%d %d) (%d %d)\n",
               route_attempt.attempt_number, maze.probe_count, from->x, from->y, from->zlo, to->x, to->y, to->zlo,
               maze.xmin, maze.ymin, maze.xmax, maze.ymax);
  if (connection->shape) {
    if (trace_output_on) out_printf("failed wire has shapes.\n");
    discard_new_wiring(connection, nullptr, from, to);
  }
  // A link of a virtual chain that found no way may have been left out of
  // the chain's order by the wiring around it: it is re-linked in order.  A
  // ripped connection keeps its ends, for its old wiring is put back.
  if (pass_state.unrouted_at_start && from->isVirtualMember() && to->isVirtualMember())
    relink_virtual_chain(connection, from, to);
  return false;
}
