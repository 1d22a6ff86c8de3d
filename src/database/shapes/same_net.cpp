/*
 * Decides whether two shapes of one net that touch or lie too close are in conflict, cuts long
 * detours out of wires, and walks the terminals and wires of a net or a list. A decision starts in
 * same_net_conflict, which fills one shared record with the net, the clearance and two flags. The
 * wire and terminal rules read that record, and the entry rule may raise its clearance, which goes
 * back to the caller at the end. The record holds one pair at a time, so decisions must not be
 * nested. Some rules, and the detour pass, turn a wire round to use a one-ended test on its other
 * end, and turn it back afterwards.
 */
#include "database/shapes/same_net.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/check_settings.h"
#include "database/shapes/shape_clearance.h"
#include "geometry/clearance_tests.h"
#include "database/design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/routing/via_arrays.h"
#include "database/ic/notch_rules.h"
#include "database/interactive/move_tool.h"
#include "database/zones/zone.h"
#include "database/rules.h"

namespace {

constexpr uint32_t kWireIgnoreSameNet = 1u << 26;  // of a wire's kind word

// The decision under way: its clearance (raised by the entry rule) and the
// two conditions that steer it.
struct decision {
  net_typ* net = nullptr;
  int32_t clearance = 0;
  // Taken from check_ignore_option, and also turned on when either of two wires carries
  // kWireIgnoreSameNet. It skips the IC branch of same_net_conflict, and it makes a terminal entry
  // a conflict once the earlier exits of wire_term_conflict are passed.
  bool ignore = false;
  // Set when the first shape is not zoned, the ignore option is off and no move is under way. It
  // depends on the first shape alone, so the order in which a pair is given can matter. It is
  // fixed before a wire's kind word may turn ignore on, so both flags can be true.
  bool plain = false;
};
decision d;

bool is_wire_shape(const shape_typ* s) { return s->objKind() == OBJ_WIRE; }
bool is_term_shape(const shape_typ* s) { return s->objKind() == OBJ_TERM; }
bool vertical(int dir) { return dir == DIR_N || dir == DIR_S; }
bool horizontal(int dir) { return dir == DIR_E || dir == DIR_W; }
bool within(const shape_typ* a, const shape_typ* b) { return shapes_within_clearance(a, b, d.clearance); }

// The shape's length as runs count it: along its box, less twice its width.
int64_t run_length(const shape_typ* s) {
  // Any direction but north and south is measured along x. A vertical shape with ylo 0, yhi 100
  // and diameter 10 counts 80; one only 15 high would give -5 and counts 0.
  const int64_t along = vertical(s->dir()) ? static_cast<int64_t>(s->yhi) - s->ylo : static_cast<int64_t>(s->xhi) - s->xlo;
  return std::max<int64_t>(0, along - 2 * static_cast<int64_t>(s->diameter));
}

bool point_in(const box_typ& b, int32_t x, int32_t y) { return b.xlo <= x && x <= b.xhi && b.ylo <= y && y <= b.yhi; }

// The box of a, grown by the margin, overlaps b's box.
bool grown_overlap(const shape_typ* a, int64_t margin, const shape_typ* b) {
  // The edges count: with xhi 10, a margin of 5 and the other box starting at 15, the two overlap
  // in x. The 64-bit margin keeps the sums from overflowing near the ends of the coordinate range.
  return a->xlo - margin <= b->xhi && b->xlo <= a->xhi + margin && a->ylo - margin <= b->yhi && b->ylo <= a->yhi + margin;
}

// The shape comes within the clearance of a shape of the terminal on a layer
// they share.
bool meets(const shape_typ* s, const term_typ* t) {
  // A missing terminal meets nothing, so callers pass a wire's from or to without testing it
  // first.
  if (!t) return false;
  for (const shape_typ* q = t->shape; q; q = q->next)
    if (q->zlo <= s->zhi && s->zlo <= q->zhi && within(s, q)) return true;
  return false;
}

bool terms_meet(const term_typ* a, const term_typ* b) {
  if (!a || !b) return false;
  for (const shape_typ* q = a->shape; q; q = q->next)
    if (meets(q, b)) return true;
  return false;
}

bool not_xyz(const term_typ* t) { return t && t->node() != XYZ; }

// Two terminals joined by a wire of the net: whether that joint is a conflict.
bool through_wire_conflict(term_typ* e, term_typ* f, const shape_typ* w_shape) {
  // No wire between the two, or one without shapes, is a conflict; a wire of a single shape is
  // not. A longer one is let off when its first shape runs as w_shape does (or the reverse, when
  // it starts at f). Otherwise its run decides: with clearance 8, runs of 5 and 3 make a conflict
  // and runs of 4 and 3 do not.
  wire_typ* x = find_wire_between(d.net, e, f);
  if (!x || !x->shape) return true;
  if (!x->shape->next) return false;
  const int dir = x->shape->dir();
  if (x->from == e && dir == w_shape->dir()) return false;
  if (x->from == f && dir == dir_reverse(w_shape->dir())) return false;
  int64_t length = 0;
  for (const shape_typ* s = x->shape; s; s = s->next) length += run_length(s);
  return length >= d.clearance;
}

// True when the terminal's shape lies wholly beyond one end of the wire's shape and covers its
// full width. It applies only while one of the two trim-by-pin checks is on, and
// wire_term_conflict then reports nothing.
bool points_straight(const shape_typ* W, const shape_typ* T) {
  if (!design_check_settings.checking_trim_by_pin && !check_type_on(check_bit::kTrimByAllPinShapes)) return false;
  const int dir = W->dir();
  if (!vertical(dir) && !horizontal(dir)) return false;
  if (vertical(dir) && (T->yhi < W->ymin() || T->ylo > W->ymax()) && T->xlo <= W->xlo && T->xhi >= W->xhi) return true;
  return (T->xhi < W->xmin() || T->xlo > W->xmax()) && T->ylo <= W->ylo && T->yhi >= W->yhi;
}

// The acute-angle rule: 1 a conflict, 0 none from this rule.
bool acute_angle_conflict(const shape_typ* W, const shape_typ* T) {
  if (T->shapeKind() != CIRCLE) return W->dir() > DIR_W && within(W, T);
  // Half the chord that the wire's edge distance cuts from the circle, on the axis across the
  // wire. With r 50 and h 30 the reach is 40: a centre 65 from the wire's centre line leaves 35
  // and conflicts, one at 75 leaves 45 and does not. The early return for r <= h keeps the square
  // root's argument positive.
  const int64_t r = (static_cast<int64_t>(T->xhi) - T->xlo) >> 1, h = W->diameter >> 1;
  if (r <= h) return false;
  const int64_t reach = static_cast<int64_t>(std::sqrt(static_cast<double>(r * r - h * h)));
  const int64_t cx = (static_cast<int64_t>(T->xlo) + T->xhi) / 2, cy = (static_cast<int64_t>(T->ylo) + T->yhi) / 2;
  const int dir = W->dir();
  if (vertical(dir) || dir == DIR_NONE) return (cx < W->xlo || cx > W->xhi) && reach >= std::llabs(cx - W->xpt) - h;
  if (horizontal(dir)) return (cy < W->ylo || cy > W->yhi) && reach >= std::llabs(cy - W->ypt) - h;
  return false;
}

// The entry rule of a wire seen from the terminal it enters.
bool entry_conflict(const shape_typ* W, const shape_typ* T, const wire_typ* w, const term_typ* t) {
  const int64_t manhattan = std::llabs(static_cast<int64_t>(W->dx())) + std::llabs(static_cast<int64_t>(W->dy()));
  // A shape no longer than half its own width is too short to judge, and so is one with no shape
  // after it.
  if ((W->diameter >> 1) >= manhattan) return false;
  const shape_typ* S = W->next;
  if (!S) return false;
  // If every shape from W to the chain's end stays within the clearance of T, the wire never
  // leaves the terminal's surroundings and there is nothing to report.
  bool all_within = true;
  for (const shape_typ* s = W; s && all_within; s = s->next) all_within = within(s, T);
  if (all_within) return false;
  const int node = t->node();
  const int32_t spacing = node == SMD ? wire_smd_spacing(w) : node == PIN || node == VIA ? wire_pin_spacing(w) : -1;
  // The spacing of the terminal's kind replaces a smaller clearance and is itself the conflict:
  // clearance 8 with pin spacing 12 returns true and hands 12 back to the caller. Other kinds of
  // node give -1, which does not exceed a clearance of zero or more.
  if (spacing > d.clearance) {
    d.clearance = spacing;
    return true;
  }
  if (W->dir() > DIR_W || T->shapeKind() == CIRCLE) return false;
  // The next shape turns off sideways. It conflicts when it has turned left of W's start and its
  // right edge falls short of T's right edge, so that it runs back along or over the terminal; the
  // second half is the mirror case.
  if (vertical(S->dir())) return (S->xhi < T->xhi && S->xpt < W->xpt) || (S->xlo > T->xlo && S->xpt > W->xpt);
  if (horizontal(S->dir())) return (S->yhi < T->yhi && S->ypt < W->ypt) || (S->ylo > T->ylo && S->ypt > W->ypt);
  return false;
}

// The order of the tests matters: deleted wires and the trim exemption come first, then the
// acute-angle rule, which can report even a wire's own end terminal, and only then the exemptions
// for the ends.
bool wire_term_conflict(shape_typ* W, shape_typ* T) {
  wire_typ* w = W->wire();
  term_typ* t = T->term();
  if (!w || w->state() == WIRE_DELETED || points_straight(W, T)) return false;
  if (acute_angle_rule && acute_angle_conflict(W, T)) return true;
  const shape_typ* first = w->shape;
  const shape_typ* last = w->lastShape();
  if (W == last && (t == w->from || t == w->to)) return false;
  // The first shape at the wire's start terminal is exempt, and so is the second when it still
  // meets that terminal; the next test does the same for the other end.
  if (t == w->from && (W == first || (first && W == first->next && meets(W, t)))) return false;
  if (t == w->to && (W == last || (W->next == last && meets(W, t)))) return false;
  if (t && ((W->xpt == t->x && W->ypt == t->y) || (W->xsize == t->x && W->ysize == t->y))) return false;
  // Outside IC mode a path that reaches past the terminal's shape on both sides, in x or in y,
  // runs across it and conflicts.
  if (!is_ic_mode() && W->isPath() &&
      ((T->xlo > W->xmin() && T->xhi < W->xmax()) || (T->ylo > W->ymin() && T->yhi < W->ymax())))
    return true;
  if (W == last) {
    if (!w->to) return true;
    // An XYZ end whose point lies inside T counts as joined to T, although it is a different
    // terminal.
    if (w->to == t || (w->to->node() == XYZ && point_in(*T, w->to->x, w->to->y))) return false;
  }
  if (W == first) {
    term_typ* s = w->from;
    if (!s) return true;
    // A real start terminal other than t is judged by the wire that joins the two terminals; the
    // tests below are not reached in that case.
    if (s->node() != XYZ) return s == t ? false : through_wire_conflict(s, t, W);
    if (point_in(*T, s->x, s->y)) return false;
  }
  if (t != w->from && t != w->to) return true;
  // Seen from t: the chain runs towards it.
  const bool turned = t == w->from;
  // entry_conflict follows next from W towards t, so a wire that starts at t is turned for the
  // call. It must be turned back before returning, since the callers still rely on the stored
  // order.
  if (turned) w->reverseShapes();
  const bool conflict = entry_conflict(W, T, w, t);
  if (turned) w->reverseShapes();
  return d.ignore || conflict;
}

// The lengths of the shapes after s, seen towards the shared terminal (the
// chain turned when that is the wire's start).
int64_t length_after(const shape_typ* s, const wire_typ* w, bool turned) {
  // The shape s itself is not counted. The chain is not really turned: seen from the other end,
  // the shapes after s are those from the head up to s.
  int64_t sum = 0;
  if (!turned) {
    for (const shape_typ* q = s->next; q; q = q->next) sum += run_length(q);
  } else {
    for (const shape_typ* q = w->shape; q && q != s; q = q->next) sum += run_length(q);
  }
  return sum;
}

// The end test from the end terminal of w: whether it clears the pair.
bool end_test_clears(shape_typ* W, shape_typ* V, wire_typ* w, wire_typ* v) {
  // Only the last shape of w is tested; for the start, wire_wire_conflict inverts the wire and
  // calls again.
  if (W != w->lastShape()) return false;
  term_typ* E = w->to;
  term_typ* F = v->to;
  term_typ* G = v->from;
  // Half the wire's width is added to the clearance: clearance 8 and width 10 give a margin of 13.
  const int64_t wmargin = d.clearance + (W->diameter >> 1), vmargin = d.clearance + (V->diameter >> 1);
  if (not_xyz(E) && E->shape && grown_overlap(E->shape, wmargin, V)) {
    // Each wire comes close to the other's end terminal, so the wire joining those two terminals
    // settles the matter at once, either way.
    if (V == v->lastShape() && not_xyz(F) && F->shape && grown_overlap(F->shape, vmargin, W))
      return !through_wire_conflict(E, F, W);
    if (not_xyz(G) && G->shape && grown_overlap(G->shape, vmargin, W)) return !through_wire_conflict(E, G, W);
  }
  // The looser tests below serve IC mode only, and not while a move is under way with ignore set.
  if (!is_ic_mode() || (move_in_progress && d.ignore)) return false;
  if (meets(V, E)) return true;
  if (V == v->lastShape() && (within(W, V) || meets(W, F) || terms_meet(E, F))) return true;
  if (V == v->shape && (within(W, V) || meets(W, G) || terms_meet(E, G))) return true;
  return false;
}

bool shield_target_same(const wire_typ* a, const wire_typ* b) {
  return a->shield_list && b->shield_list && a->shield_list->item == b->shield_list->item;
}

// A terminal of the net whose box overlaps both shapes (open intervals).
bool pin_box_holds_both(const shape_typ* W, const shape_typ* V) {
  for (const term_typ* t = d.net ? d.net->first_term : nullptr; t; t = t->pterm) {
    if (t->zlo == 0 || t->zlo > W->zhi || t->zhi < W->zlo) continue;
    // The box starts as the terminal's own point and grows over its shapes on all layers. The
    // strict comparisons mean that a shape which only touches the box's edge is not held by it.
    box_typ b(t->x, t->y, t->x, t->y);
    for (const shape_typ* s = t->shape; s; s = s->next)
      b.set(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
    auto open = [&b](const shape_typ* s) { return b.xlo < s->xhi && s->xlo < b.xhi && b.ylo < s->yhi && s->ylo < b.yhi; };
    if (open(W) && open(V)) return true;
  }
  return false;
}

// The run from one shape of a wire to another, as the same-wire rule counts it.
int64_t run_between(const shape_typ* from, const shape_typ* to) {
  // Direct neighbours, and shapes with a single one between them, give 0, which the caller takes
  // as no conflict.
  if (from->next == to || (from->next && from->next->next == to)) return 0;
  int64_t sum = 0;
  const shape_typ* s = from->next;
  for (; s && s != to; s = s->next) sum += run_length(s);
  if (s == to) return sum;
  // The walk ran off the end, so the target lies before the start. If nothing was counted,
  // clearance + 1 stands in: it is above the clearance, so the minimum in wire_wire_conflict is
  // left to the run in the other direction.
  return sum == 0 || !from->next ? d.clearance + 1 : sum;
}

bool wire_wire_conflict(shape_typ* W, shape_typ* V) {
  wire_typ* w = W->wire();
  wire_typ* v = V->wire();
  if ((d.plain && w == v) || (is_ic_mode() && !d.ignore && within(W, V))) return false;
  if (w != v) {
    if (!v || !w) return false;
    // In plain checking two wires are let off only where W meets the terminal at which V's wire
    // begins or ends, and V is the shape at that end.
    if (d.plain) {
      if (V == v->shape && meets(W, v->from)) return false;
      if (V == v->lastShape() && meets(W, v->to)) return false;
      return true;
    }
    // Wires that share an end: their runs towards it.
    struct pair {
      term_typ *a, *b;
      bool w_turned, v_turned;
    };
    // Each pair names one end of either wire and whether that end is the wire's start. One shared
    // end with a short way round is enough to clear: with clearance 8, lengths 3 and 4 towards the
    // shared terminal make 7 and no conflict. A shared end without such a short way is a conflict.
    const pair pairs[4] = {{w->to, v->to, false, false}, {w->to, v->from, false, true},
                           {w->from, v->to, true, false}, {w->from, v->from, true, true}};
    bool shared = false;
    for (const pair& p : pairs) {
      if (!p.a || p.a != p.b) continue;
      shared = true;
      if (length_after(W, w, p.w_turned) + length_after(V, v, p.v_turned) <= d.clearance) return false;
    }
    if (shared) return true;
    if (w->state() == WIRE_DELETED || v->state() == WIRE_DELETED) return false;
    if (end_test_clears(W, V, w, v)) return false;
    if (w->from) {
      // end_test_clears looks at the to end only, so the wire is inverted to bring its start
      // there. The second invert must run before any return.
      w->invert();
      const bool clears = end_test_clears(W, V, w, v);
      w->invert();
      if (clears) return false;
    }
    if (!within(W, V)) return true;
    // Without ignore, shield loops and stub wires do not conflict with one another. With ignore,
    // two shield loops conflict unless the first entries of their shield lists are the same item.
    const int sw = w->shieldKind(), sv = v->shieldKind();
    if (!d.ignore && (sw == ShieldLoop || sw == StubWire) && (sv == ShieldLoop || sv == StubWire)) return false;
    if (d.ignore && sw == ShieldLoop && sv == ShieldLoop) return !shield_target_same(w, v);
    return !pin_box_holds_both(W, V);
  }
  const int64_t run1 = run_between(W, V), run2 = run_between(V, W);
  if (run1 == 0 || run2 == 0) return false;
  if (w->shieldKind() == ShieldLoop && !is_ic_mode() && within(W, V)) return false;
  // Both ways between the two shapes must be longer than the clearance: with clearance 8, runs of
  // 20 and 9 conflict, runs of 20 and 8 do not.
  return d.clearance < std::min(run1, run2);
}

}  // namespace

// Uses the clearance left in the shared record, so it has a meaning only during or after a
// same_net_conflict call.
bool shapes_within_clearance_1(const shape_typ* a, const shape_typ* b) { return within(a, b); }

// A null clearance counts as 0. Otherwise the value in use at the end is written back even when
// there is no conflict, so callers must expect it to change.
bool same_net_conflict(net_typ* net, shape_typ* a, shape_typ* b, int32_t* clearance) {
  d.net = net;
  d.clearance = clearance ? *clearance : 0;
  d.ignore = check_ignore_option;
  d.plain = !a->zoned() && !check_ignore_option && !move_in_progress;
  bool result = false;
  bool decided = false;
  if (is_wire_shape(a) && is_wire_shape(b)) {
    // Neighbours in one chain touch by nature and are no conflict; any other two wire shapes that
    // touch are one, whatever the later rules say.
    if (a->wire() && a->wire() == b->wire() && (a->next == b || b->next == a)) {
      result = false, decided = true;
    } else if (shapes_touch(a, b, false)) {
      result = true, decided = true;
    } else if ((a->wire() && (a->wire()->kind & kWireIgnoreSameNet)) ||
               (b->wire() && (b->wire()->kind & kWireIgnoreSameNet))) {
      d.ignore = true;
    }
  }
  if (!decided && is_ic_mode() && !d.ignore) {
    const bool overlap_x = a->xlo <= b->xhi && b->xlo <= a->xhi;
    const bool overlap_y = a->ylo <= b->yhi && b->ylo <= a->yhi;
    // Boxes that overlap in neither axis but come within the clearance of each other go to the
    // corner rule; all others go to the notch rule. Boxes 0..10 and 15..25 in both axes are a
    // corner pair at clearance 8 and a notch pair at clearance 3.
    result = overlap_x || overlap_y || !grown_overlap(a, d.clearance, b) ? notch_conflict(a, b, d.clearance)
                                                                        : !corner_spacing_ok(net, a, b, a->zlo, d.clearance);
    decided = true;
  }
  if (!decided) {
    if (is_wire_shape(a)) {
      result = is_wire_shape(b) ? wire_wire_conflict(a, b) : is_term_shape(b) ? wire_term_conflict(a, b) : true;
    } else if (is_wire_shape(b)) {
      result = is_term_shape(a) && !d.plain ? wire_term_conflict(b, a) : true;
    } else {
      result = !(is_ic_mode() && !d.ignore && within(a, b));
    }
  }
  if (clearance) *clearance = d.clearance;
  return result;
}

bool same_net_contact_exempt(net_typ* net, shape_typ* a, shape_typ* b, int32_t* clearance) {
  if (check_single_object_mode) return false;
  if (same_net_checking()) return !same_net_conflict(net, a, b, clearance);
  if (!is_ic_mode()) return false;
  const int32_t c = clearance ? *clearance : 0;
  const bool apart_x = a->xhi < b->xlo || b->xhi < a->xlo;
  const bool apart_y = a->yhi < b->ylo || b->yhi < a->ylo;
  if (apart_x && apart_y && grown_overlap(a, c, b)) {
    // The lowest layer the two share, kept from passing the top of either: layers 1..3 and 2..5
    // give 2.
    int layer = std::max(a->zlo, b->zlo);
    layer = std::min<int>(layer, std::min(a->zhi, b->zhi));
    return corner_spacing_ok(net, a, b, layer, c);
  }
  if (!is_term_shape(a) || !is_term_shape(b) || !a->term() || !b->term()) return false;
  const term_typ* ta = a->term();
  const term_typ* tb = b->term();
  auto via_like = [](const term_typ* t) { return t->node() == VIA || t->node() == SMD || via_marked_term(t); };
  // At least one of the two must be a real via; two SMD terminals are not exempt.
  return (ta->node() == VIA && via_like(tb)) || (tb->node() == VIA && via_like(ta));
}

// -- detour removal ----------------------------------------------------------------------

namespace {

constexpr uint16_t kDetourStatusBits = wire_attr::kProtect | wire_attr::kRoute | wire_attr::kFix;

// The length along the wire from p to r, and the straight distance from p's
// start to r's centre line; false when r is no candidate.
bool detour(const shape_typ* p, const shape_typ* r, double* along, double* straight) {
  // The start of p must lie opposite r, at least half r's width inside the ends of its box, so
  // that a square step from p can land on r's centre line. The way along is the run from p up to r
  // plus the part of r from its start to that landing point.
  const int32_t h = r->diameter >> 1;
  int64_t offset = 0;
  if (vertical(r->dir())) {
    if (p->ypt < static_cast<int64_t>(r->ylo) + h || p->ypt > static_cast<int64_t>(r->yhi) - h) return false;
    *straight = std::llabs(static_cast<int64_t>(p->xpt) - r->xpt);
    offset = std::llabs(static_cast<int64_t>(p->ypt) - r->ypt);
  } else if (horizontal(r->dir())) {
    if (p->xpt < static_cast<int64_t>(r->xlo) + h || p->xpt > static_cast<int64_t>(r->xhi) - h) return false;
    *straight = std::llabs(static_cast<int64_t>(p->ypt) - r->ypt);
    offset = std::llabs(static_cast<int64_t>(p->xpt) - r->xpt);
  } else {
    return false;
  }
  int64_t sum = offset;
  for (const shape_typ* s = p; s && s != r; s = s->next) sum += run_length(s);
  *along = static_cast<double>(sum);
  return true;
}

bool any_wire_selected() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->isSelected()) return true;
  return false;
}

// Cuts the wire short from p over a copy of q to r; false when the short cut
// conflicts with something.
bool take_short_cut(wire_typ* w, shape_typ* before_p, shape_typ* p, shape_typ* q, shape_typ* r) {
  // The new corner is found from q's direction and r's centre line, so the two must not be
  // parallel.
  if ((horizontal(q->dir()) && horizontal(r->dir())) || (vertical(q->dir()) && vertical(r->dir()))) return false;
  int32_t ex = q->xsize, ey = q->ysize;
  // A horizontal q leaves p's start at its own y and stops at r's x; a vertical one is the same
  // with the axes exchanged.
  if (horizontal(q->dir())) ex = r->xpt, ey = p->ypt;
  else if (vertical(q->dir())) ex = p->xpt, ey = r->ypt;
  shape_typ* copy = new_shape(q);
  copy->next = nullptr;
  copy->setPoints(p->xpt, p->ypt, ex, ey);
  // The short cut is tried on a copy before the wire is touched, so a refusal leaves the wire as
  // it was.
  if (shape_conflicts(copy)) {
    delete_shape(copy);
    return false;
  }
  for (shape_typ* s = p; s != q;) {
    shape_typ* next = s->next;
    if (s->zoned()) unzone_shape(s);
    delete_shape(s);
    s = next;
  }
  // The points of both shapes are about to change, so they leave the zones under their old boxes
  // and go back in under the new ones.
  const bool q_zoned = q->zoned(), r_zoned = r->zoned();
  if (q_zoned) unzone_shape(q);
  if (r_zoned) unzone_shape(r);
  q->setPoints(copy->xpt, copy->ypt, copy->xsize, copy->ysize);
  if (q_zoned) zone_add_shape(q);
  // If r ends exactly where the short cut ends, nothing of it is left and it is freed; otherwise
  // it now starts there.
  if (r->xsize == q->xsize && r->ysize == q->ysize) {
    q->next = r->next;
    delete_shape(r);
  } else {
    r->setPoints(q->xsize, q->ysize, r->xsize, r->ysize);
    if (r_zoned) zone_add_shape(r);
  }
  // The shapes from p up to q are gone, so whatever pointed at p, the shape before it or the wire
  // itself, must now point at q.
  if (before_p) before_p->next = q;
  else w->shape = q;
  if (w->net()) w->net()->flags |= net_flags::kChanged;
  set_first_netless_wire(w);
  delete_shape(copy);
  return true;
}

}  // namespace

bool remove_detours_of_wire(wire_typ* w) {
  bool changed = false;
  shape_typ* before_p = nullptr;
  shape_typ* p = w->shape;
  while (p && p->next) {
    bool cut = false;
    for (shape_typ* q = p->next; q && q->next && !cut; q = q->next) {
      shape_typ* r = q->next;
      double along = 0, straight = 0;
      if (!detour(p, r, &along, &straight)) continue;
      if (straight == 0 && along == 0) continue;
      // With p counting 390, q counting 10 and r starting 400 above p's start and 20 beside it,
      // the way along is 800 against 20 straight, a ratio of 40, and is cut. A straight distance
      // of 0 would divide by zero, so there any way along counts as long.
      const bool long_way = straight == 0 ? along > 0 : static_cast<float>(along / straight) > 10.0f;
      if (long_way && take_short_cut(w, before_p, p, q, r)) cut = true;
    }
    if (cut) {
      // The cut has freed p, so both pointers are set anew before they are used. Each cut frees at
      // least one shape, so the restarts come to an end.
      changed = true;
      // Again from the wire's second shape.
      before_p = w->shape;
      p = w->shape ? w->shape->next : nullptr;
      continue;
    }
    before_p = p;
    p = p->next;
  }
  return changed;
}

void remove_wire_detours() {
  // One selected wire in any net limits the whole pass to selected wires.
  const bool selected_only = any_wire_selected();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!w->shape) break;
      if ((w->attributes & kDetourStatusBits) || (selected_only && !w->isSelected())) continue;
      remove_detours_of_wire(w);
      // A detour is measured from the start of a shape only, so the turned wire can show others.
      // The last call restores the wire's direction.
      w->reverseShapes();
      remove_detours_of_wire(w);
      w->reverseShapes();
    }
  }
}

// -- net object iterators --------------------------------------------------------------------

net_iterator::net_iterator(const net_typ* net)
    : term_(net ? net->first_term : nullptr), wire_(net ? net->first_wire : nullptr) {}

// The position moves on before the terminal is handed out, so the caller may free that terminal,
// but not the one after it.
term_typ* net_iterator::nextTerm() {
  term_typ* t = term_;
  if (t) term_ = t->pterm;
  return t;
}

wire_typ* net_iterator::nextWire() {
  wire_typ* w = wire_;
  if (w) wire_ = w->next_in_net;
  return w;
}

// Shares its position with nextTerm and nextWire, so mixed calls neither repeat nor restart
// anything.
void* net_iterator::nextItem() {
  if (term_) return nextTerm();
  return nextWire();
}

void* list_iterator::nextItem() {
  if (!cell_) return nullptr;
  void* item = cell_->item;
  cell_ = cell_->next;
  return item;
}

// There is one position for all three calls: wires passed over here are used up and a later
// nextWire does not see them. The loop tests the cell and not the item, since a cell may hold a
// null item before the end of the list.
term_typ* list_iterator::nextTerm() {
  while (cell_) {
    const shape_typ* s = static_cast<const shape_typ*>(nextItem());
    if (s && s->objKind() == OBJ_TERM) return s->term();
  }
  return nullptr;
}

wire_typ* list_iterator::nextWire() {
  while (cell_) {
    const shape_typ* s = static_cast<const shape_typ*>(nextItem());
    if (s && s->objKind() == OBJ_WIRE) return s->wire();
  }
  return nullptr;
}

// Every call deletes the old iterator, so a pointer from an earlier set or get is dead afterwards.
// With neither list nor net the holder is left empty and null is returned.
net_object_iterator* net_object_holder::set(const net_typ* net, const link_typ* list) {
  delete iterator_;
  iterator_ = nullptr;
  if (list) iterator_ = new list_iterator(list);
  else if (net) iterator_ = new net_iterator(net);
  return iterator_;
}
