// Bend removal.
//
// A staircase of orthogonal segments (east, north, east, north ...) has a
// bend at every step.  Flipping one L of it, the segments A and B turned
// round the far corner of their rectangle, puts A's new leg in line with
// the segment before it and B's new leg in line with the one after, so the
// merge that follows takes two bends out.  A flip keeps both ends of the L,
// and so the wire's ends and its length.
#include "route/push/unbend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "rules/rule_record.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

// While the route passes run (phases 1 and 2) a wire's exits from its pads
// are the router's own to place: no flip moves them.
constexpr int kLastRoutingPhase = 2;

// Traces of a flip counter that ran out, at most this many in a run.
int deadlock_traces = 0;

bool orthogonal(const shape_typ* s) { return s && s->isPath() && s->dir() >= DIR_N && s->dir() <= DIR_W; }
bool horizontal(const shape_typ* s) { return s->dir() == DIR_E || s->dir() == DIR_W; }

// A segment that a flip may move: a path, not fixed, not a leg of a pair
// run (those keep to their partner).
bool movable(const shape_typ* s) { return s->isPath() && !s->fixed() && s->twoBitField() == 0; }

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

bool copper_meets(const shape_typ* a, const shape_typ* b) {
  return a->zlo <= b->zhi && b->zlo <= a->zhi && (shapes_within_clearance(a, b, 0) || shapes_touch(a, b, false));
}

// Whether the new legs would leave copper of the wire's own net that the
// old ones reached (a wire joining at the corner, a via on it): the
// connection would be lost with no conflict to show for it.  The net's own
// wiring is scanned, not the zone index, which outside the route passes may
// not hold every wire.
bool flip_parts_own_net(const wire_typ* w, const shape_typ* a, const shape_typ* b, const shape_typ* leg1,
                        const shape_typ* leg2) {
  net_typ* net = a->canHaveNet() ? a->getNet() : nullptr;
  if (!net) return false;
  const int32_t xlo = std::min(a->xlo, b->xlo), ylo = std::min(a->ylo, b->ylo);
  const int32_t xhi = std::max(a->xhi, b->xhi), yhi = std::max(a->yhi, b->yhi);
  const auto parted = [&](const shape_typ* k) {
    if (k->xhi < xlo || k->xlo > xhi || k->yhi < ylo || k->ylo > yhi) return false;
    if (!copper_meets(k, a) && !copper_meets(k, b)) return false;
    return !copper_meets(k, leg1) && !copper_meets(k, leg2);
  };
  for (const wire_typ* o = net->first_wire; o; o = o->next_in_net) {
    if (o == w || o->state() == WIRE_DELETED) continue;
    for (const shape_typ* k = o->shape; k; k = k->next)
      if (parted(k)) return true;
  }
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    for (const shape_typ* k = t->shape; k; k = k->next)
      if (parted(k)) return true;
  return false;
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
  const bool c_in_line = c && orthogonal(c) && c->dir() == a->dir();
  const bool p_in_line = p && orthogonal(p) && p->dir() == b->dir();
  if (!c_in_line && !p_in_line) return false;
  const bool at_first = !p, at_last = !c;
  if ((at_first || at_last) && route_attempt.phase >= 1 && route_attempt.phase <= kLastRoutingPhase) return false;
  const int32_t cx = horizontal(a) ? a->xpt : b->xsize;
  const int32_t cy = horizontal(a) ? b->ysize : a->ypt;
  if (find_bend_stop(cx, cy, a)) return false;
  shape_typ leg1, leg2;
  moved_copy(&leg1, b, a->xpt, a->ypt, cx, cy);
  moved_copy(&leg2, a, cx, cy, b->xsize, b->ysize);
  if (at_first && turn_too_close(w, w->from, &leg1, cx, cy)) return false;
  if (at_last && turn_too_close(w, w->to, &leg2, cx, cy)) return false;
  if (object_has_conflict(&leg1) || object_has_conflict(&leg2)) return false;
  if (flip_parts_own_net(w, a, b, &leg1, &leg2)) return false;
  *x = cx, *y = cy;
  return true;
}

}  // namespace

int unbend_wire(wire_typ* w, bool zone) {
  if (!w || !w->shape || !w->shape->next) return 0;
  const int before = count_segments(w);
  // Each flip makes the merge take segments out, so a wire can only be
  // flipped a bounded number of times; the counter guards against a pair
  // of flips that undo each other.
  int budget = before + 1;
  bool changed = false;
  for (bool flipped = true; flipped;) {
    flipped = false;
    shape_typ* p = nullptr;
    for (shape_typ* a = w->shape; a && a->next; p = a, a = a->next) {
      int32_t cx = 0, cy = 0;
      if (!flip_corner(w, p, a, &cx, &cy)) continue;
      // The tests ran with the wire in the zone index, where its own
      // segments, of its own net, conflict with nothing; it leaves the index
      // before its first change.
      if (!changed) {
        if (zone) irtu_unzone_shape_chain(w->shape);
        else
          for (shape_typ* s = w->shape; s; s = s->next)
            if (s->zoned()) irtu_UnzoneShape(s);
      }
      changed = true;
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
  // Stand-in until the diagonal bend moves are built (a middle segment moved
  // into line with a diagonal neighbour, four-segment jogs round a diagonal
  // replaced by one corner): only orthogonal L shapes are flipped.
  if (changed) {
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

int unbend_wires(int passes) {
  int total = 0;
  for (int pass = 1; pass <= passes; ++pass) {
    if (!net_typ::firstNet()) break;
    int removed = 0;
    int wires = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (n->flags & net_flags::kSkip) continue;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!w->shape || w->fixed() || w->state() == WIRE_DELETED) continue;
        set_rules_for_wire(w);
        removed += unbend_wire(w, true);
        if (++wires % 1001 == 0) process_pending_events();
      }
    }
    total += removed;
    if (removed == 0) break;
  }
  if (log_level < 2) out_printf("# %d bend points have been removed.\n", total);
  return total;
}
