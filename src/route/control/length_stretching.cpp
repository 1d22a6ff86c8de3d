#include "route/control/length_stretching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/routing/router_state.h"
#include "route/control/pass_loop.h"
#include "rules/via_grid.h"
#include "route/fanout/via_launch.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "route/maze/via_services.h"
#include "rules/compiled_rules.h"
#include "rules/elongation.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "database/routing/wire_grid.h"
#include "geometry/shape.h"
#include "route/virtual_pins/via_sites.h"
#include "rules/pin_electrical.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "database/links.h"

namespace {

int64_t manhattan(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return std::llabs(static_cast<int64_t>(ax) - bx) + std::llabs(static_cast<int64_t>(ay) - by);
}

// The smallest grid point at or above v (up) or at or below it.
int32_t snap_to_lattice(int32_t v, int32_t step, int32_t offset, bool up) {
  if (step < 1) return v;
  const int64_t d = static_cast<int64_t>(v) - offset;
  int64_t q = d / step;
  if (d % step != 0) {
    if (d < 0 && !up) --q;
    if (d > 0 && up) ++q;
  }
  return static_cast<int32_t>(q * step + offset);
}

void clamp_axis(int32_t* lo, int32_t* hi, int32_t blo, int32_t bhi, int32_t half_inch) {
  if (*lo >= bhi) *lo = bhi - half_inch;
  else if (*lo < blo) *lo = blo;
  if (*hi <= blo) *hi = blo + half_inch;
  else if (*hi > bhi) *hi = bhi;
}

// The refusal traces of the splice, at most ten a run.
int stretch_refusals = 0;

void refuse_stretch(const char* why) {
  if (trace_output_on && stretch_refusals < 10) {
    ++stretch_refusals;
    out_printf("%s", why);
  }
}

// The pitch of a detour's two legs: the wire's width and the larger of its
// accordion gap and its layer's clearance.
int32_t detour_pitch(const wire_typ* wire, const shape_typ* s) {
  const int32_t gap = std::max(wire_accordion_gap(wire), scaled(layer_rule_wire_clearance(s->zlo)));
  return s->diameter + gap;
}

// Splices a detour of two legs of the target length, a pitch apart, into
// the straight segment: out from it at its middle (or a quarter from
// either end when the middle is blocked), on the one side or the other,
// wherever the legs conflict with nothing.  The length gained, 0 when
// nothing fits.
int64_t stretch_segment(wire_typ* wire, shape_typ* s, int64_t target) {
  if (!s->isPath()) return 0;
  const int dir = s->dir();
  if (dir != DIR_N && dir != DIR_S && dir != DIR_E && dir != DIR_W) {
    refuse_stretch("## stretch going to cause all angle, skip!\n");
    return 0;
  }
  const bool horizontal = dir == DIR_E || dir == DIR_W;
  const int layer = s->zlo;
  const int32_t w = s->diameter;
  const int32_t pitch = horizontal ? snap_x_to_wire_grid(detour_pitch(wire, s), layer, 0, snap_mode::kUp, true)
                                   : snap_y_to_wire_grid(detour_pitch(wire, s), layer, 0, snap_mode::kUp, true);
  const int64_t leg = target;
  if (leg < pitch) {
    refuse_stretch("## stretch going to cause same net short, skip!\n");
    return 0;
  }
  const int32_t lo = horizontal ? std::min(s->xpt, s->xsize) : std::min(s->ypt, s->ysize);
  const int32_t hi = horizontal ? std::max(s->xpt, s->xsize) : std::max(s->ypt, s->ysize);
  // The legs keep a pitch from the segment's ends, where it turns or meets
  // a terminal.
  if (static_cast<int64_t>(hi) - lo < 3LL * pitch) return 0;
  const int32_t line = horizontal ? s->ypt : s->xpt;
  const int64_t span = static_cast<int64_t>(hi) - lo;
  const int64_t starts[3] = {lo + span / 2 - pitch / 2, lo + span / 4 - pitch / 2, lo + 3 * span / 4 - pitch / 2};
  for (const int side : {1, -1}) {
    int64_t far = static_cast<int64_t>(line) + side * leg;
    far = horizontal ? snap_y_to_wire_grid(static_cast<int32_t>(far), layer, w, side > 0 ? snap_mode::kUp : snap_mode::kDown)
                     : snap_x_to_wire_grid(static_cast<int32_t>(far), layer, w, side > 0 ? snap_mode::kUp : snap_mode::kDown);
    if (far < (horizontal ? design_bounds.ylo : design_bounds.xlo) ||
        far > (horizontal ? design_bounds.yhi : design_bounds.xhi))
      continue;
    for (const int64_t start : starts) {
      int32_t a = static_cast<int32_t>(start);
      a = horizontal ? snap_x_to_wire_grid(a, layer, w, snap_mode::kNearest) : snap_y_to_wire_grid(a, layer, w, snap_mode::kNearest);
      const int32_t b = a + pitch;
      if (a < lo + pitch || b > hi - pitch) continue;
      const auto at = [&](int32_t along, int64_t across) {
        return horizontal ? elong_point{along, static_cast<int32_t>(across)} : elong_point{static_cast<int32_t>(across), along};
      };
      std::vector<elong_point> path{at(a, line), at(a, far), at(b, far), at(b, line)};
      // The stretches of the segment on either side of the detour are its
      // own copper already; only the legs and their joint are new.
      if (pattern_path_conflicts(s, path)) continue;
      const int64_t before = wire_weighted_length(wire);
      splice_pattern_path(s, path);
      // The work mark belongs to the elongation's own cycles.
      for (shape_typ* t = wire->shape; t; t = t->next) t->setLengthMatchMark(false);
      return wire_weighted_length(wire) - before;
    }
  }
  return 0;
}

// Lengthens one wire by a detour of about the target on its longest
// straight segment that takes one; the length gained.
int64_t stretch_wire_by_detour(wire_typ* wire, int64_t target) {
  std::vector<shape_typ*> segments;
  for (shape_typ* s = wire->shape; s; s = s->next)
    if (s->isPath()) segments.push_back(s);
  // Longest first; ties keep chain order, so the choice repeats.
  std::stable_sort(segments.begin(), segments.end(), [](const shape_typ* a, const shape_typ* b) {
    return manhattan(a->xpt, a->ypt, a->xsize, a->ysize) > manhattan(b->xpt, b->ypt, b->xsize, b->ysize);
  });
  for (shape_typ* s : segments) {
    const int64_t gain = stretch_segment(wire, s, target);
    if (gain > 0) return gain;
  }
  return 0;
}

// Wires the stretch leaves alone: fixed or protected ones, and on boards of
// more than two layers the short escape from an SMD pad to its via.
bool stretch_skips(const wire_typ* w) {
  if (!w->shape || w->fixed() || (w->attributes & (wire_attr::kFix | wire_attr::kConnectionLock))) return true;
  if (design_layer_count <= 2) return false;
  const term_typ* a = w->termFrom();
  const term_typ* b = w->termTo();
  if (!a || !b) return false;
  const bool smd_to_via = (a->node() == SMD && b->isVia()) || (b->node() == SMD && a->isVia());
  return smd_to_via && manhattan(a->x, a->y, b->x, b->y) < pseudo_inch;
}

void print_terminal(const term_typ* t) {
  if (!t) return;
  out_printf("%s (%d %d)", terminal_label(t).c_str(), t->x, t->y);
}

}  // namespace

// A seeded via must stand wholly inside the boundary and meet no copper of
// another net: the via-site search prices conflicts but may still hand back
// the cheapest site of an area where every site conflicts.
bool router_accepts_far_via_site(const wire_typ* connection, const term_typ* via, int32_t x, int32_t y) {
  term_typ* owner = connection ? connection->termFrom() : nullptr;
  if (!owner || !via || !via->p_pads) return false;
  // Each pad by its outline about the via's point (a square or rectangular
  // pad has no diameter), and by its diameter where that reaches further.
  const design_box b = design_bounds;
  const auto within = [](int64_t at, int32_t lo, int32_t hi, int32_t blo, int32_t bhi) {
    return at + lo >= blo && at + hi <= bhi;
  };
  for (const shape_typ* s = via->p_pads->shapes; s; s = s->next) {
    const int32_t half = (s->diameter ? s->diameter : via->p_pads->default_diameter) / 2;
    if (!within(x, std::min(s->xlo, -half), std::max(s->xhi, half), b.xlo, b.xhi) ||
        !within(y, std::min(s->ylo, -half), std::max(s->yhi, half), b.ylo, b.yhi))
      return false;
  }
  padstack_typ* const saved = current_padstack();
  set_current_padstack(via->p_pads);
  const bool conflict = via_site_conflicts(x, y, owner, false);
  set_current_padstack(saved);
  return !conflict;
}

far_via_ring far_via_ring_for(int32_t minimum, int32_t maximum, int32_t manhattan_distance, int32_t inch) {
  far_via_ring r;
  r.inner = static_cast<int32_t>(0.45 * (static_cast<double>(minimum) - manhattan_distance));
  r.outer = maximum >= 1 ? static_cast<int32_t>(0.45 * (static_cast<double>(maximum) - manhattan_distance))
                         : r.inner + inch / 4;
  return r;
}

std::vector<far_via_area> far_via_areas(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, far_via_ring r) {
  const int32_t t = r.inner, c = r.outer;
  return {
      {xlo - c, ylo, xlo - t, ylo, xlo, ylo},  // left, bottom edge
      {xlo - c, yhi, xlo - t, yhi, xlo, yhi},  // left, top edge
      {xlo, yhi + t, xlo, yhi + c, xlo, yhi},  // above, left edge
      {xhi, yhi + t, xhi, yhi + c, xhi, yhi},  // above, right edge
      {xhi + t, yhi, xhi + c, yhi, xhi, yhi},  // right, top edge
      {xhi + t, ylo, xhi + c, ylo, xhi, ylo},  // right, bottom edge
      {xhi, ylo - c, xhi, ylo - t, xhi, ylo},  // below, right edge
      {xlo, ylo - c, xlo, ylo - t, xlo, ylo},  // below, left edge
  };
}

far_via_area clamp_far_via_area(far_via_area a, int32_t bxlo, int32_t bylo, int32_t bxhi, int32_t byhi, int32_t inch,
                                int32_t step_x, int32_t offset_x, int32_t step_y, int32_t offset_y) {
  clamp_axis(&a.xlo, &a.xhi, bxlo, bxhi, inch / 2);
  clamp_axis(&a.ylo, &a.yhi, bylo, byhi, inch / 2);
  a.xlo = snap_to_lattice(a.xlo, step_x, offset_x, true);
  a.xhi = snap_to_lattice(a.xhi, step_x, offset_x, false);
  a.ylo = snap_to_lattice(a.ylo, step_y, offset_y, true);
  a.yhi = snap_to_lattice(a.yhi, step_y, offset_y, false);
  return a;
}

bool far_via_site_is_better(int32_t d, int32_t kept, int32_t minimum) {
  const int32_t quarter = minimum / 4;
  return (d < kept && d > quarter) || (d > kept && d < quarter);
}

term_typ* split_connection_at_via(wire_typ* connection, term_typ* via, int32_t x, int32_t y, wire_typ** rest) {
  net_typ* net = connection ? connection->net() : nullptr;
  term_typ* to = connection ? connection->termTo() : nullptr;
  if (!net || !to || !via || !via->p_pads) return nullptr;
  net_typ* saved_net = router_current_net;
  router_current_net = net;
  term_typ* placed = draw_via(nullptr, via->p_pads, x, y, via->zlo, via->zhi);
  router_current_net = saved_net;
  if (!placed) return nullptr;
  // The connection now ends at the via; a copy runs on from it.
  irtu_WireSetTermto(connection, placed, true, true);
  wire_typ* copy = irtu_create_wire(placed, to, connection, true, 0);
  if (!copy) return nullptr;
  if (rest) *rest = copy;
  if (net->connection_count < kNetCountLimit) ++net->connection_count;
  // The connection on from the via is the pass's next attempt, so that
  // both halves are routed while the via is fresh.
  push_next_connection(copy);
  return placed;
}

int seed_far_via(wire_typ* connection, int32_t maximum, int32_t minimum) {
  if (!connection || !route_attempt.design_length_rules) return 0;
  if (get_ctrl_value("seed_far_via") == 0) return 0;
  term_typ* from = connection->termFrom();
  term_typ* to = connection->termTo();
  net_typ* net = connection->net();
  if (!from || !to || !net || from->isVirtualMember() || to->isVirtualMember()) return 0;
  const int64_t h = manhattan(from->x, from->y, to->x, to->y);
  const int32_t way = current_rules.way;
  if (way >= 0 && minimum < way) return 0;
  if (h > minimum / 16 || minimum < pseudo_inch) return 0;
  term_typ* via = select_via_for_layers(std::min(from->zlo, to->zlo), std::max(from->zhi, to->zhi));
  if (!via) via = select_via_for_layers(1, design_layer_count);
  if (!via || !via->p_pads) return 0;
  const far_via_ring ring = far_via_ring_for(minimum, maximum, static_cast<int32_t>(h), pseudo_inch);
  if (!(ring.outer > 0 && ring.outer >= ring.inner && ring.inner >= 0)) return 0;
  const int32_t xlo = std::min(from->x, to->x), xhi = std::max(from->x, to->x);
  const int32_t ylo = std::min(from->y, to->y), yhi = std::max(from->y, to->y);
  std::vector<far_via_area> areas = far_via_areas(xlo, ylo, xhi, yhi, ring);
  // A random order, repeatable with the router's seed.
  std::vector<std::pair<double, int>> order;
  for (int i = 0; i < static_cast<int>(areas.size()); ++i) order.emplace_back(router_randomizer().next(), i);
  std::sort(order.begin(), order.end());
  int32_t step_x = 0, step_y = 0, offset_x = 0, offset_y = 0;
  get_via_grid(via->p_pads, &step_x, &step_y, &offset_x, &offset_y);
  const design_box b = design_bounds;
  // The via-site search judges copper by the net of the maze's ends: left
  // from the last search they may name another net, or a terminal since
  // removed (a far via the pass end took away).
  maze.from = from;
  maze.to = to;
  bool found = false;
  int32_t kept = 0, site_x = 0, site_y = 0;
  for (const auto& [key, index] : order) {
    (void)key;
    const far_via_area a = clamp_far_via_area(areas[static_cast<size_t>(index)], b.xlo, b.ylo, b.xhi, b.yhi,
                                              pseudo_inch, step_x, offset_x, step_y, offset_y);
    if (a.empty()) continue;
    if (log_level > 2) {
      out_printf("## Case %d Net %s From ", index + 1, net->name ? net->name : "");
      print_terminal(from);
      out_printf(" to ");
      print_terminal(to);
      out_printf(" far via area is (%d %d) to (%d %d)\n", a.xlo, a.ylo, a.xhi, a.yhi);
    }
    int32_t x = 0, y = 0;
    if (!find_via_site(connection, a.xlo, a.ylo, a.xhi, a.yhi, a.ref_x, a.ref_y, &x, &y, via)) continue;
    if (!router_accepts_far_via_site(connection, via, x, y)) continue;
    const int64_t d = manhattan(x, y, a.ref_x, a.ref_y);
    if (d < h) continue;
    if (!found || far_via_site_is_better(static_cast<int32_t>(d), kept, minimum)) {
      found = true;
      kept = static_cast<int32_t>(d);
      site_x = x;
      site_y = y;
    }
  }
  if (!found) {
    if (log_level > 1) {
      out_printf("seed far via fails ");
      print_terminal(from);
      out_printf("to ");
      print_terminal(to);
      out_printf("\n");
    }
    return 0;
  }
  term_typ* placed = split_connection_at_via(connection, via, site_x, site_y);
  if (!placed) return 0;
  placed->flags2 |= term_flags2::kFarVia;
  if (log_level > 1 || !placed->isVia()) {
    out_printf("## Seed_far_via assignment %s\n", net->name ? net->name : "");
    print_terminal(from);
    out_printf(" To ");
    print_terminal(to);
    out_printf(" via (%d %d) Seed Far Via\n", placed->x, placed->y);
    out_printf("manhattan %lld min_len %d new_length %lld\n", static_cast<long long>(h), minimum,
               static_cast<long long>(manhattan(from->x, from->y, placed->x, placed->y) +
                                      manhattan(placed->x, placed->y, to->x, to->y)));
  }
  if (trace_output_on) out_printf("## seed_far_via for %s\n", net->name ? net->name : "");
  return 1;
}

namespace {

bool connection_queued(const wire_typ* w) {
  for (const wire_typ* q = pass_state.next_connection; q; q = q->next_attempt)
    if (q == w) return true;
  return false;
}

}  // namespace

void unmark_far_via(net_typ* net, bool kept, wire_typ* attempted) {
  if (!net) return;
  for (term_typ* t = net->first_term; t;) {
    term_typ* const next = t->pterm;
    if (!(t->flags2 & term_flags2::kFarVia)) {
      t = next;
      continue;
    }
    // The links are made again from the net's wires: the attempt's search
    // and drawing rebuild them while a ripped string's replacement is not
    // yet one of those, and kept wiring is one of them now.
    t->setLinksStale(true, true);
    t->rebuildLinks();
    std::vector<wire_typ*> live;
    int with_shapes = 0;
    for (const link_typ* l = t->wireLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED) continue;
      live.push_back(w);
      if (w->shape) ++with_shapes;
    }
    // A replacement not kept never joined the net's wires.
    if (attempted && attempted->state() != WIRE_DELETED && (attempted->from == t || attempted->to == t) &&
        std::find(live.begin(), live.end(), attempted) == live.end()) {
      live.push_back(attempted);
      if (attempted->shape) ++with_shapes;
    }
    if (live.size() == 2 && with_shapes == 0) {
      // The half queued from the via goes; the one just attempted is the
      // connection again, whichever the via's links name first.
      const bool swap = live[0] != attempted && (live[1] == attempted || connection_queued(live[0]));
      wire_typ* first = swap ? live[1] : live[0];
      wire_typ* second = swap ? live[0] : live[1];
      term_typ* far = second->from == t ? second->to : second->from;
      if (first->from == t) irtu_WireSetTermfrom(first, far, true, true);
      else irtu_WireSetTermto(first, far, true, true);
      // The rest was queued as the pass's next attempt.
      for (wire_typ** q = &pass_state.next_connection; *q; q = &(*q)->next_attempt)
        if (*q == second) {
          *q = second->next_attempt;
          break;
        }
      irtu_delete_wire(second, nullptr, true, true, 0);
      irtu_delete_terminal(t, 0);
      if (net->connection_count > 0) --net->connection_count;
    } else if (trace_output_on && (!kept || live.size() != 2 || with_shapes == 0)) {
      out_printf("## unmark_far_via found strange situation %d %d\n", static_cast<int>(live.size()), with_shapes);
    }
    t = next;
  }
}

int64_t stretch_run(wire_typ* connection, int64_t required) {
  if (!connection || !route_attempt.design_length_rules || get_ctrl_value("stretch_run") <= 0) return 0;
  int64_t shortage = required - wire_weighted_length(connection);
  if (trace_output_on && router_trace_level > 0) out_printf("## stretch_run shortage = %lld\n", static_cast<long long>(shortage));
  if (shortage <= 0) return 0;
  int64_t gained = 0;
  // The connection's wires in chain order, each taking half of what is
  // still short, until the shortage is made up.
  for (wire_typ* w = connection; w && shortage > 0; w = w->run_link) {
    if (stretch_skips(w)) continue;
    const int64_t gain = stretch_wire_by_detour(w, (shortage + 1) / 2);
    if (gain > 0) {
      gained += gain;
      shortage -= gain;
      if (log_level > 2) out_printf("stretch success\n");
    } else if (log_level > 2 || get_ctrl_value("inspect_fail") > 0) {
      out_printf("stretch failure\n");
    }
  }
  return gained;
}

std::vector<path_point> cut_detour(const std::vector<path_point>& path, int64_t target, int32_t grid) {
  std::vector<path_point> out;
  if (path.empty()) return out;
  out.push_back(path.front());
  double run = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const path_point a = path[i - 1], b = path[i];
    const int64_t m = manhattan(a.x, a.y, b.x, b.y);
    const bool orthogonal = a.x == b.x || a.y == b.y;
    const double length = orthogonal ? static_cast<double>(m) : m * 0.7071067811865476;
    if (orthogonal && run + length >= static_cast<double>(target)) {
      int64_t rest = static_cast<int64_t>(std::ceil(static_cast<double>(target) - run));
      if (grid > 1) rest = (rest + grid - 1) / grid * grid;
      rest = std::min<int64_t>(rest, m);
      path_point end = a;
      if (a.x == b.x) end.y = static_cast<int32_t>(a.y + (b.y > a.y ? rest : -rest));
      else end.x = static_cast<int32_t>(a.x + (b.x > a.x ? rest : -rest));
      if (!(end == a)) out.push_back(end);
      return out;
    }
    run += length;
    out.push_back(b);
  }
  return out;
}
