// Bend removal.
//
// A staircase of orthogonal segments (east, north, east, north ...) has a
// bend at every step.  Flipping one L of it, the segments A and B turned
// round the far corner of their rectangle, puts A's new leg in line with
// the segment before it and B's new leg in line with the one after, so the
// merge that follows takes two bends out.  A flip keeps both ends of the L,
// and so the wire's ends and its length.
#include "route/push/unbend.h"
#include "route/push/notch_removal.h"
#include "route/push/own_net_copper.h"
#include "route/push/pair_jogs.h"
#include "route/push/pin_exits.h"
#include "reader/inter_layer_records.h"
#include "route/optimize/criticize.h"
#include "route/optimize/pour_guard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/octilinear.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/rule_record.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

// While the route passes run (phases 1 and 2) a wire's exits from its pads
// are the router's own to place: no flip moves them.
constexpr int kLastRoutingPhase = 2;

// Traces of a flip counter that ran out, at most this many in a run.
int deadlock_traces = 0;

// The segment's direction from its points (a code kept on a segment can
// be stale after the wire was turned round): 0 when it is none of the
// eight.
int heading(const shape_typ* s) {
  if (!s->isPath()) return 0;
  const int d = point_pair_direction(s->xpt, s->ypt, s->xsize, s->ysize);
  return d <= DIR_NW ? d : 0;
}

bool orthogonal(const shape_typ* s) { return s && s->isPath() && heading(s) >= DIR_N && heading(s) <= DIR_W; }
bool horizontal(const shape_typ* s) { return heading(s) == DIR_E || heading(s) == DIR_W; }

// A segment of a length pattern: its turns are there to make the wire
// longer, and a bend removed beside it would merge it into its neighbour.
bool pattern(const shape_typ* s) { return s && s->isPath() && s->lengthen(); }

// A segment that a flip may move: a path, not fixed, not a leg of a pair
// run (those keep to their partner), not part of a length pattern.
bool movable(const shape_typ* s) {
  return s->isPath() && !s->fixed() && s->twoBitField() == 0 && !s->lengthen() && !dp_segment_has_partner(s);
}

int count_segments(const wire_typ* w) {
  int n = 0;
  for (const shape_typ* s = w->shape; s; s = s->next) ++n;
  return n;
}

// A copy of the segment with other points, outside the chain and the zone
// index, for the tests a change must pass before it is made.
void moved_copy(shape_typ* copy, const shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  *copy = *s;
  copy->next = nullptr;
  copy->setZoned(false);
  copy->setPoints(x1, y1, x2, y2);
  copy->setDirFromPoints();
  copy->updateBox();
}

// Whether the new segments would leave copper of the wire's own net that the
// old ones reached (a wire joining at a corner, a via on it): the
// connection would be lost with no conflict to show for it.  The net's own
// wiring is scanned, not the zone index, which outside the route passes may
// not hold every wire.
bool change_parts_own_net(const wire_typ* w, std::initializer_list<const shape_typ*> old_shapes,
                          std::initializer_list<const shape_typ*> new_shapes) {
  const shape_typ* first = *old_shapes.begin();
  net_typ* net = first->canHaveNet() ? first->getNet() : nullptr;
  if (!net) return false;
  int32_t xlo = first->xlo, ylo = first->ylo, xhi = first->xhi, yhi = first->yhi;
  for (const shape_typ* s : old_shapes) {
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  const auto parted = [&](const shape_typ* k) {
    if (k->xhi < xlo || k->xlo > xhi || k->yhi < ylo || k->ylo > yhi) return false;
    bool met = false;
    for (const shape_typ* s : old_shapes) met = met || copper_meets(k, s);
    if (!met) return false;
    for (const shape_typ* s : new_shapes)
      if (copper_meets(k, s)) return false;
    return true;
  };
  return any_own_net_copper(net, w, parted);
}

// Whether a turn at (x, y) on the segment's layer lies too close to the
// terminal that the segment leaves: nearer to its pad than the turn gap the
// rules give for pins or SMD pads, or than the pad's clearance to the wire.
// A terminal with no shape on that layer counts as too close.  The pad is
// taken as its box, which can only make it nearer.
bool turn_too_close(const wire_typ* w, term_typ* t, const shape_typ* seg, int32_t x, int32_t y) {
  if (!t) return false;
  const shape_typ* pad = nullptr;
  for (const shape_typ* k = t->shape; k && !pad; k = k->next)
    if (k->zlo <= seg->zlo && k->zhi >= seg->zlo) pad = k;
  if (!pad) return true;
  const double dx = std::max({static_cast<double>(pad->xlo) - x, 0.0, static_cast<double>(x) - pad->xhi});
  const double dy = std::max({static_cast<double>(pad->ylo) - y, 0.0, static_cast<double>(y) - pad->yhi});
  const double room = std::hypot(dx, dy) - seg->diameter / 2.0;
  int32_t gap = 0;
  if (t->node() == SMD) gap = wire_smd_to_turn_gap(w);
  else if (t->node() == PIN) gap = wire_pin_to_turn_gap(w);
  const int32_t clearance = objects_conflict(const_cast<shape_typ*>(pad), const_cast<shape_typ*>(seg), seg->zlo);
  return room < std::max<double>({0.0, static_cast<double>(gap), static_cast<double>(clearance)});
}

// Whether the leg that would leave the terminal after a flip is too short:
// its far point, the new corner, lies nearer to the pad than the pad's
// clearance to the wire.  A terminal with no shape covering the segment's
// layers has no exit there to keep.  While the route passes run every exit
// is the router's own.
bool exit_too_short(term_typ* t, const shape_typ* seg, int32_t far_x, int32_t far_y) {
  if (route_attempt.phase >= 1 && route_attempt.phase <= kLastRoutingPhase) return true;
  if (!t) return false;
  const shape_typ* pad = nullptr;
  for (const shape_typ* k = t->shape; k && !pad; k = k->next)
    if (k->zlo <= seg->zlo && k->zhi >= seg->zhi) pad = k;
  if (!pad) return false;
  const double dx = std::max({static_cast<double>(pad->xlo) - far_x, 0.0, static_cast<double>(far_x) - pad->xhi});
  const double dy = std::max({static_cast<double>(pad->ylo) - far_y, 0.0, static_cast<double>(far_y) - pad->yhi});
  const int32_t clearance = objects_conflict(const_cast<shape_typ*>(pad), const_cast<shape_typ*>(seg), seg->zlo);
  return std::hypot(dx, dy) < static_cast<double>(clearance);
}

// Under a keep_notch rule the L of A and B after P keeps its shape when
// flipping it would make a notch of P and B (they run one way) or when A
// is long enough to stand as a leg of its own: longer than its width and
// the rule's length (the layer's wire clearance when the rule names none).
bool l_segment_long_enough(const shape_typ* p, const shape_typ* a, const shape_typ* b) {
  if (heading(p) == heading(b)) return true;
  int32_t gap = keep_notch_size();
  if (gap <= 0) gap = objects_conflict(const_cast<shape_typ*>(a), const_cast<shape_typ*>(a), a->zlo);
  const double length = std::hypot(static_cast<double>(a->xsize) - a->xpt, static_cast<double>(a->ysize) - a->ypt);
  return length > static_cast<double>(a->diameter) + gap;
}

// Where the L of A and its successor B may turn round to: true with the
// new corner when every test passes.  P is A's predecessor (none when A is
// the wire's first segment).
bool flip_corner(wire_typ* w, shape_typ* p, shape_typ* a, int32_t* x, int32_t* y) {
  shape_typ* b = a->next;
  if (!orthogonal(a) || !orthogonal(b) || !movable(a) || !movable(b)) return false;
  if (a->zlo != b->zlo || a->diameter != b->diameter || horizontal(a) == horizontal(b)) return false;
  const shape_typ* c = b->next;
  // Only a step of a staircase gains: after the flip a leg merges with its
  // neighbour.  An L between two segments that run on elsewhere would only
  // move its corner.
  const bool c_in_line = c && orthogonal(c) && heading(c) == heading(a);
  const bool p_in_line = p && orthogonal(p) && heading(p) == heading(b);
  if (!c_in_line && !p_in_line) return false;
  // The new legs merge with P and C: a pattern's turn there would go.
  if (pattern(p) || pattern(c)) return false;
  if (keep_notch_given && p && l_segment_long_enough(p, a, b)) return false;
  const bool at_first = !p, at_last = !c;
  const int32_t cx = horizontal(a) ? a->xpt : b->xsize;
  const int32_t cy = horizontal(a) ? b->ysize : a->ypt;
  // After the flip B leaves the first terminal, or A arrives at the second,
  // and either ends at the new corner.
  if (at_first && exit_too_short(w->from, b, cx, cy)) return false;
  if (at_last && exit_too_short(w->to, a, cx, cy)) return false;
  if (find_bend_stop(cx, cy, a)) return false;
  shape_typ leg1, leg2;
  moved_copy(&leg1, b, a->xpt, a->ypt, cx, cy);
  moved_copy(&leg2, a, cx, cy, b->xsize, b->ysize);
  if (at_first && turn_too_close(w, w->from, &leg1, cx, cy)) return false;
  if (at_last && turn_too_close(w, w->to, &leg2, cx, cy)) return false;
  if (object_has_conflict(&leg1) || object_has_conflict(&leg2)) return false;
  if (change_parts_own_net(w, {a, b}, {&leg1, &leg2})) return false;
  *x = cx, *y = cy;
  return true;
}

bool diagonal(const shape_typ* s) { return heading(s) >= DIR_NE && heading(s) <= DIR_NW; }
// Slope +1 (x - y constant) for north-east and south-west.
bool rising(const shape_typ* s) { return heading(s) == DIR_NE || heading(s) == DIR_SW; }
// A segment the diagonal moves work on: one of the eight directions.
bool octilinear_path(const shape_typ* s) { return s && s->isPath() && heading(s) >= DIR_N && heading(s) <= DIR_NW; }
double path_length(std::initializer_list<const shape_typ*> segments) {
  double sum = 0;
  for (const shape_typ* s : segments)
    sum += std::hypot(static_cast<double>(s->xsize) - s->xpt, static_cast<double>(s->ysize) - s->ypt);
  return sum;
}
bool between(int32_t v, int32_t a, int32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }
// The point of the diagonal segment's line at x, or at y.
int32_t diagonal_y_at(const shape_typ* d, int32_t x) {
  return rising(d) ? d->ypt + (x - d->xpt) : d->ypt - (x - d->xpt);
}
int32_t diagonal_x_at(const shape_typ* d, int32_t y) {
  return rising(d) ? d->xpt + (y - d->ypt) : d->xpt - (y - d->ypt);
}
// Where the lines of two diagonal segments of different slopes cross; false
// when they do not cross on a point of the grid.
bool diagonal_crossing(const shape_typ* a, const shape_typ* b, int32_t* x, int32_t* y) {
  if (rising(a) == rising(b)) return false;
  const shape_typ* up = rising(a) ? a : b;
  const shape_typ* down = rising(a) ? b : a;
  const int64_t k_up = static_cast<int64_t>(up->xpt) - up->ypt;      // x - y
  const int64_t k_down = static_cast<int64_t>(down->xpt) + down->ypt;  // x + y
  if ((k_up + k_down) % 2 != 0) return false;
  *x = static_cast<int32_t>((k_up + k_down) / 2);
  *y = static_cast<int32_t>((k_down - k_up) / 2);
  return true;
}

// One wire's edits: it leaves the zone index before its first change.
struct wire_edit {
  wire_typ* wire;
  bool zone;
  bool changed = false;
  void leave_index() {
    if (changed) return;
    changed = true;
    if (zone) irtu_unzone_shape_chain(wire->shape);
    else
      for (shape_typ* s = wire->shape; s; s = s->next)
        if (s->zoned()) irtu_UnzoneShape(s);
  }
};

// The end point of B that puts it in line with A (so that the merge takes
// it into A) and on C's line: false when the window A, B, C has none.
bool bend_target(const shape_typ* a, const shape_typ* c, int32_t* x, int32_t* y) {
  if (horizontal(a) && orthogonal(a)) {
    const int32_t ay = a->ypt;
    if (!between(ay, c->ypt, c->ysize) || (orthogonal(c) && horizontal(c))) return false;
    *y = ay;
    *x = orthogonal(c) ? c->xpt : diagonal_x_at(c, ay);
    return true;
  }
  if (orthogonal(a)) {
    const int32_t ax = a->xpt;
    if (!between(ax, c->xpt, c->xsize) || (orthogonal(c) && !horizontal(c))) return false;
    *x = ax;
    *y = orthogonal(c) ? c->ypt : diagonal_y_at(c, ax);
    return true;
  }
  if (orthogonal(c)) {
    if (horizontal(c)) {
      *y = c->ypt;
      *x = diagonal_x_at(a, c->ypt);
      return between(*x, c->xpt, c->xsize);
    }
    *x = c->xpt;
    *y = diagonal_y_at(a, c->xpt);
    return between(*y, c->ypt, c->ysize);
  }
  return diagonal_crossing(a, c, x, y) && between(*x, c->xpt, c->xsize) && between(*y, c->ypt, c->ysize);
}

// Windows A, B, C with a diagonal among them: B's end moved onto C's line
// in line with A, so that B merges into A.  The bends removed.
int reduce_diagonal_bends(wire_edit& e, int* budget) {
  int moves = 0;
  for (shape_typ* a = e.wire->shape; a && a->next && a->next->next && *budget > 0;) {
    shape_typ* b = a->next;
    shape_typ* c = b->next;
    int32_t nx = 0, ny = 0;
    const bool window = octilinear_path(a) && octilinear_path(b) && octilinear_path(c) &&
                        (diagonal(a) || diagonal(b) || diagonal(c)) && movable(a) && movable(b) && movable(c) &&
                        a->zlo == b->zlo && b->zlo == c->zlo;
    if (!window || !bend_target(a, c, &nx, &ny) || (nx == b->xsize && ny == b->ysize) ||
        !octilinear_segment(b->xpt, b->ypt, nx, ny)) {
      a = b;
      continue;
    }
    shape_typ new_b, new_c;
    moved_copy(&new_b, b, b->xpt, b->ypt, nx, ny);
    moved_copy(&new_c, c, nx, ny, c->xsize, c->ysize);
    const bool c_gone = nx == c->xsize && ny == c->ysize;
    // With C gone B meets C's successor, and may merge into it.
    if (c_gone && pattern(c->next)) {
      a = b;
      continue;
    }
    if (path_length({&new_b, &new_c}) >= path_length({b, c}) || object_has_conflict(&new_b) || change_parts_own_net(e.wire, {b, c}, {&new_b, c_gone ? &new_b : &new_c})) {
      a = b;
      continue;
    }
    e.leave_index();
    irtu_ModifyWireShape(b, b->xpt, b->ypt, nx, ny, 0);
    irtu_ModifyWireShape(c, nx, ny, c->xsize, c->ysize, 0);
    unspike_wire_chain(e.wire->shape);
    ++moves;
    --*budget;
    a = e.wire->shape;
  }
  return moves;
}

// Windows A, B, C, D with A or D diagonal: A and D extended to meet, the
// jog B, C between them taken out.  The jogs removed.
int remove_diagonal_jogs(wire_edit& e, int* budget) {
  int moves = 0;
  for (shape_typ* a = e.wire->shape; a && a->next && a->next->next && a->next->next->next && *budget > 0;) {
    shape_typ* b = a->next;
    shape_typ* c = b->next;
    shape_typ* d = c->next;
    const auto skip = [&]() { a = b; };
    if (!octilinear_path(a) || !octilinear_path(b) || !octilinear_path(c) || !octilinear_path(d) ||
        !(diagonal(a) || diagonal(d)) || !movable(a) || !movable(b) || !movable(c) || !movable(d) ||
        a->zlo != d->zlo || b->zlo != a->zlo || c->zlo != a->zlo ||
        (keep_notch_given && l_segment_long_enough(a, b, c))) {
      skip();
      continue;
    }
    int32_t px = 0, py = 0;
    if (!jog_corner(a, d, &px, &py)) {
      skip();
      continue;
    }
    shape_typ new_a, new_d;
    moved_copy(&new_a, a, a->xpt, a->ypt, px, py);
    moved_copy(&new_d, d, px, py, d->xsize, d->ysize);
    // Where D's line meets A's beyond the jog, the corner would swing out
    // past it: a longer way round, not a jog taken out.
    if (path_length({&new_a, &new_d}) >= path_length({a, b, c, d}) ||
        object_has_conflict(&new_a) || object_has_conflict(&new_d) ||
        change_parts_own_net(e.wire, {a, b, c, d}, {&new_a, &new_d})) {
      skip();
      continue;
    }
    e.leave_index();
    irtu_ModifyWireShape(a, a->xpt, a->ypt, px, py, 0);
    irtu_ModifyWireShape(d, px, py, d->xsize, d->ysize, 0);
    for (int i = 0; i < 2; ++i) irtu_DeleteGPathShape(irtu_remove_next_shape(a), false, 0);
    unspike_wire_chain(e.wire->shape);
    ++moves;
    --*budget;
    a = e.wire->shape;
  }
  return moves;
}

}  // namespace

bool jog_corner(const shape_typ* a, const shape_typ* d, int32_t* x, int32_t* y) {
  if (!octilinear_path(a) || !octilinear_path(d)) return false;
  // Parallel but offset, A and D could only meet by a jog of their own.
  const bool parallel = heading(a) == heading(d) || heading(a) == dir_reverse(heading(d));
  if (parallel) {
    const bool in_line = orthogonal(a) ? (horizontal(a) ? a->ypt == d->ypt : a->xpt == d->xpt)
                                       : diagonal_y_at(a, d->xpt) == d->ypt;
    if (!in_line || diagonal(a)) return false;
  }
  int32_t px = 0, py = 0;
  if (orthogonal(a) && !horizontal(a)) {
    px = a->xpt;
    py = orthogonal(d) ? d->ypt : diagonal_y_at(d, px);
  } else if (orthogonal(a)) {
    py = a->ypt;
    px = orthogonal(d) ? d->xpt : diagonal_x_at(d, py);
  } else if (orthogonal(d)) {
    px = horizontal(d) ? a->xsize : d->xpt;
    py = horizontal(d) ? d->ypt : a->ysize;
  } else if (!diagonal_crossing(a, d, &px, &py)) {
    return false;
  }
  if (!octilinear_segment(a->xpt, a->ypt, px, py) || !octilinear_segment(px, py, d->xsize, d->ysize)) return false;
  // D must leave the corner onwards, not run back along A.
  if (point_pair_direction(px, py, d->xsize, d->ysize) == dir_reverse(point_pair_direction(a->xpt, a->ypt, px, py)))
    return false;
  *x = px, *y = py;
  return true;
}

namespace {

bool has_diagonal(const wire_typ* w) {
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->isPath() && diagonal(s)) return true;
  return false;
}

}  // namespace

int unbend_wire(wire_typ* w, bool zone, bool keep_lengths) {
  if (!w || !w->shape || !w->shape->next) return 0;
  const int before = count_segments(w);
  wire_edit e{w, zone};
  // Each move makes the merge take segments out, so a wire can only be
  // changed a bounded number of times; the counter guards against a pair
  // of flips that undo each other.
  int budget = before + 1;
  for (bool flipped = true; flipped;) {
    flipped = false;
    shape_typ* p = nullptr;
    for (shape_typ* a = w->shape; a && a->next; p = a, a = a->next) {
      int32_t cx = 0, cy = 0;
      // The tests ran with the wire in the zone index, where its own
      // segments, of its own net, conflict with nothing.
      if (!flip_corner(w, p, a, &cx, &cy)) continue;
      e.leave_index();
      irtu_ModifyWireShape(a, a->xpt, a->ypt, cx, cy, 0);
      irtu_ModifyWireShape(a->next, cx, cy, a->next->xsize, a->next->ysize, 0);
      unspike_wire_chain(w->shape);
      flipped = true;
      if (--budget < 0) {
        if (trace_output_on && deadlock_traces < 10) {
          ++deadlock_traces;
          out_printf("## deadlock fired in remove_L\n");
        }
        flipped = false;
      }
      break;
    }
  }
  // The diagonal moves shorten the wire, which a length rule may forbid;
  // each walks the wire one way, so each runs both ways round.
  if (!keep_lengths && has_diagonal(w)) {
    int diagonal_budget = count_segments(w) + 1;
    reduce_diagonal_bends(e, &diagonal_budget);
    irtu_WireInvert(w);
    reduce_diagonal_bends(e, &diagonal_budget);
    remove_diagonal_jogs(e, &diagonal_budget);
    irtu_WireInvert(w);
    remove_diagonal_jogs(e, &diagonal_budget);
  }
  if (e.changed) {
    shape_typ* prev = nullptr;
    for (shape_typ* s = w->shape; s; prev = s, s = s->next) {
      s->extendTowards(prev, false, false);
      irtu_FixPathEnvelope(s);
      if (!s->zoned()) irtu_ZoneAddShape(s);
    }
    unspike_zoned_wires(w->shape);
  }
  return std::max(0, before - count_segments(w));
}

namespace {

int unbend_all(int passes, bool keep_lengths) {
  int total = 0;
  // A selection of wires narrows the pass to them.
  const bool only_selected = any_wire_selected();
  for (int pass = 1; pass <= passes; ++pass) {
    if (!net_typ::firstNet()) break;
    // A pour is poured round other nets' copper: a corner moved next to it
    // can cut one of its pads off from the rest of it, which no conflict
    // would show.  The guard takes such a change back.
    pour_guard guard;
    int removed = 0;
    int wires = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (n->flags & net_flags::kSkip) continue;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!w->shape || w->fixed() || w->state() == WIRE_DELETED || (only_selected && !w->isSelected())) continue;
        // A shield follows its wire at the rule's gap and closes round its
        // ends: neither is straightened behind the other's back.
        if (w->shieldKind() != NoShield) continue;
        set_rules_for_wire(w);
        removed += guard.guarded(w, [&] { return unbend_wire(w, true, keep_lengths); });
        if (++wires % 1001 == 0) process_pending_events();
      }
    }
    total += removed;
    if (removed == 0) break;
  }
  return total;
}

}  // namespace

int unbend_wires_quietly(int passes, bool keep_lengths) { return unbend_all(passes, keep_lengths); }

int unbend_wires(int passes, bool keep_lengths) {
  const int total = unbend_all(passes, keep_lengths);
  if (log_level < 2) out_printf("# %d bend points have been removed.\n", total);
  return total;
}

unbend_notch_counts unbend_and_remove_notches() {
  unbend_notch_counts counts;
  if (!net_typ::firstNet()) return counts;
  const int phase = route_attempt.phase;
  const bool only_selected = any_wire_selected();
  for (int round = 0; round < 2; ++round) {
    pour_guard guard;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (n->flags & net_flags::kSkip) continue;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!w->shape || w->fixed() || w->state() == WIRE_DELETED || (only_selected && !w->isSelected())) continue;
        // A shield follows its wire at the rule's gap and closes round its
        // ends: neither is straightened behind the other's back.
        if (w->shieldKind() != NoShield) continue;
        // Every step here shortens or straightens: a wire whose length the
        // rules hold keeps the way it was routed.
        if (wire_under_length_rule(w)) continue;
        set_rules_for_wire(w);
        guard.guarded(w, [&] {
          const int before = count_segments(w);
          counts.notches += remove_notches_of_wire(w, true);
          // The first phase lays wiring that the next passes still tear up
          // and reroute; bends are worth removing once it holds.
          if (phase >= kLastRoutingPhase) counts.bends += unbend_wire(w, true, false);
          if (phase == kLastRoutingPhase) redirect_wire_exits(w);
          unspike_zoned_wires(w->shape);
          remove_wire_v_notches(w, true, 1);
          return before - count_segments(w);
        });
      }
    }
  }
  set_rules_for_wire(nullptr);
  if (log_level >= 2) out_printf("# %d bend points and %d notches have been removed.\n", counts.bends, counts.notches);
  return counts;
}
