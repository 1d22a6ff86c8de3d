// Jog and notch removal on the two wires of a differential pair.
//
// A jog A, B, C, D of one member has its partner's jog A', B', C', D'
// beside it.  The pair's centre line runs between them; its own jog comes
// out where the centre lines of A and D meet.  Each member is the centre
// line's offset, and the offset of where two lines meet is where their
// offsets meet: so each member's new corner is where its own A and D meet,
// and the corners are taken only when their middle is the centre line's
// corner, both members keep the directions of their segments and neither
// meets anything.
#include "route/push/pair_jogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/pair_access.h"
#include "database/pair_hugging.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "route/pairs/pair_pitch.h"
#include "route/push/notch_removal.h"
#include "route/push/pin_exit_steps.h"
#include "route/push/unbend.h"
#include "rules/elongation.h"
#include "undo/undo.h"

namespace {

int heading(const shape_typ* s) {
  if (!s || !s->isPath()) return 0;
  const int d = point_pair_direction(s->xpt, s->ypt, s->xsize, s->ysize);
  return d <= DIR_NW ? d : 0;
}
bool diagonal(const shape_typ* s) { return heading(s) >= DIR_NE; }

// A copy of the segment with other points, outside the chain and the zone
// index.
void copy_with_points(shape_typ* copy, const shape_typ* s, const pair_centre_points& p) {
  *copy = *s;
  copy->next = nullptr;
  copy->setZoned(false);
  copy->setPoints(p.x1, p.y1, p.x2, p.y2);
  copy->setDirFromPoints();
  copy->updateBox();
}

double length_of(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  return std::hypot(static_cast<double>(x2 - x1), static_cast<double>(y2 - y1));
}
double chain_length(const shape_typ* from, const shape_typ* to) {
  double sum = 0;
  for (const shape_typ* s = from;; s = s->next) {
    sum += length_of(s->xpt, s->ypt, s->xsize, s->ysize);
    if (s == to) break;
  }
  return sum;
}

// A window segment that the removal may change: a path at one of the eight
// angles on the window's layer, neither fixed nor a turn of a length
// pattern.
bool changeable(const shape_typ* s, int layer) {
  return s && s->isPath() && heading(s) != 0 && s->zlo == layer && !s->fixed() && !s->lengthen();
}

// One member's new corner for its window A..D: A's and D's own lines met,
// both keeping their directions, and shorter than the jog was.
bool member_corner(const shape_typ* a, const shape_typ* d, int32_t* x, int32_t* y) {
  if (!jog_corner(a, d, x, y)) return false;
  if (point_pair_direction(a->xpt, a->ypt, *x, *y) != heading(a) ||
      point_pair_direction(*x, *y, d->xsize, d->ysize) != heading(d))
    return false;
  return length_of(a->xpt, a->ypt, *x, *y) + length_of(*x, *y, d->xsize, d->ysize) < chain_length(a, d);
}

bool member_meets_anything(const shape_typ* a, const shape_typ* d, int32_t x, int32_t y) {
  return pin_exit_steps::trial_conflicts(a, a->xpt, a->ypt, x, y, nullptr) ||
         pin_exit_steps::trial_conflicts(d, x, y, d->xsize, d->ysize, nullptr);
}

void take_jog_out(shape_typ* a, shape_typ* d, int32_t x, int32_t y) {
  irtu_ModifyWireShape(a, a->xpt, a->ypt, x, y, 0);
  irtu_ModifyWireShape(d, x, y, d->xsize, d->ysize, 0);
  for (int i = 0; i < 2; ++i) irtu_DeleteGPathShape(irtu_remove_next_shape(a), false, 0);
}

// The walk over the wire's windows, its partner running the same way
// round; twice the number of jogs removed.
int remove_pair_jogs_one_side(pin_exit_steps::wire_edit& own, pin_exit_steps::wire_edit& other) {
  int removed = 0;
  wire_typ* w = own.wire;
  wire_typ* p = other.wire;
  for (shape_typ* a = w->shape; a && a->next && a->next->next && a->next->next->next;) {
    shape_typ* b = a->next;
    shape_typ* c = b->next;
    shape_typ* d = c->next;
    const int layer = a->zlo;
    if (!changeable(a, layer) || !changeable(b, layer) || !changeable(c, layer) || !changeable(d, layer) ||
        !(diagonal(a) || diagonal(d))) {
      a = b;
      continue;
    }
    // The partner's jog beside it, in its own order.
    shape_typ* pa = partner_segment_alongside(a, p);
    shape_typ* pb = partner_segment_alongside(b, p);
    shape_typ* pc = partner_segment_alongside(c, p);
    shape_typ* pd = partner_segment_alongside(d, p);
    if (!pa || !pb || !pc || !pd || pa->next != pb || pb->next != pc || pc->next != pd ||
        !changeable(pa, layer) || !changeable(pb, layer) || !changeable(pc, layer) || !changeable(pd, layer)) {
      a = b;
      continue;
    }
    // The centre line's corner, its first segment keeping A's direction.
    shape_typ ca, cd;
    copy_with_points(&ca, a, pair_centre_of(a, pa));
    copy_with_points(&cd, d, pair_centre_of(d, pd));
    int32_t cx = 0, cy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const bool centre = jog_corner(&ca, &cd, &cx, &cy) && point_pair_direction(ca.xpt, ca.ypt, cx, cy) == heading(&ca);
    if (!centre || !member_corner(a, d, &x1, &y1) || !member_corner(pa, pd, &x2, &y2) ||
        std::llabs(int64_t{x1} + x2 - 2 * int64_t{cx}) > 2 || std::llabs(int64_t{y1} + y2 - 2 * int64_t{cy}) > 2) {
      a = b;
      continue;
    }
    // Both members are out of the zone index for the tests, so that neither
    // meets the other's jog, which goes with its own.
    own.touch();
    other.touch();
    if (member_meets_anything(a, d, x1, y1) || member_meets_anything(pa, pd, x2, y2)) {
      a = b;
      continue;
    }
    take_jog_out(a, d, x1, y1);
    take_jog_out(pa, pd, x2, y2);
    removed += 2;
    a = w->shape;
  }
  return removed;
}

// Whether the partner runs against the wire: its first end lies beside the
// wire's last.
bool runs_against(const wire_typ* w, const wire_typ* p) {
  if (!w->from || !w->to || !p->from || !p->to) return false;
  const auto d = [](const term_typ* s, const term_typ* t) {
    return std::llabs(int64_t{s->x} - t->x) + std::llabs(int64_t{s->y} - t->y);
  };
  return d(w->from, p->to) + d(w->to, p->from) < d(w->from, p->from) + d(w->to, p->to);
}

// A segment a pair's notch cut may move: a straight path on the notch's layer, neither
// fixed nor a turn of a length pattern.
bool pair_notch_movable(const shape_typ* s, int layer) {
  return s && s->isPath() && pin_exit_steps::orthogonal(s) && s->zlo == layer && !s->fixed() && !s->lengthen();
}

// A copy of the partner's segment running the way of the member's segment
// beside it, outside the chain and the zone index.
void pair_turned_like(shape_typ* copy, const shape_typ* s, const shape_typ* like) {
  *copy = *s;
  copy->next = nullptr;
  copy->setZoned(false);
  if (heading(s) != heading(like)) copy->setPoints(s->xsize, s->ysize, s->xpt, s->ypt);
  copy->setDirFromPoints();
  copy->updateBox();
}

shape_typ* pair_segment_before(wire_typ* w, const shape_typ* s) {
  for (shape_typ* p = w->shape; p; p = p->next)
    if (p->next == s) return p;
  return nullptr;
}

int64_t pair_notch_gap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return std::llabs(int64_t{x2} - x1) + std::llabs(int64_t{y2} - y1);
}

int pair_notch_sign(int64_t v) { return (v > 0) - (v < 0); }

// Moves B by (dx, dy), its neighbours before and after following its ends.
void pair_shift_middle(shape_typ* before, shape_typ* b, shape_typ* after, int32_t dx, int32_t dy) {
  const int32_t x1 = b->xpt + dx, y1 = b->ypt + dy, x2 = b->xsize + dx, y2 = b->ysize + dy;
  irtu_ModifyWireShape(before, before->xpt, before->ypt, x1, y1, 0);
  irtu_ModifyWireShape(b, x1, y1, x2, y2, 0);
  irtu_ModifyWireShape(after, x2, y2, after->xsize, after->ysize, 0);
}

bool pair_corners_stopped(const shape_typ* before, const shape_typ* b, const shape_typ* after, int32_t dx, int32_t dy) {
  return pin_exit_steps::bend_stopped(b->xpt + dx, b->ypt + dy, before) ||
         pin_exit_steps::bend_stopped(b->xsize + dx, b->ysize + dy, after);
}

bool pair_middle_meets_anything(const shape_typ* b, int32_t dx, int32_t dy) {
  return pin_exit_steps::trial_conflicts(b, b->xpt + dx, b->ypt + dy, b->xsize + dx, b->ysize + dy, nullptr);
}

}  // namespace

shape_typ* partner_segment_alongside(const shape_typ* segment, const wire_typ* partner) {
  if (!segment || !partner || !heading(segment)) return nullptr;
  // Of the partner's segments beside it, the one nearest across.
  const double vx = static_cast<double>(segment->xsize) - segment->xpt;
  const double vy = static_cast<double>(segment->ysize) - segment->ypt;
  shape_typ* best = nullptr;
  double best_distance = 0;
  for (shape_typ* s : dp_pair_segments(segment, const_cast<wire_typ*>(partner))) {
    const double across = std::abs((static_cast<double>(s->xpt) - segment->xpt) * vy -
                                   (static_cast<double>(s->ypt) - segment->ypt) * vx);
    if (!best || across < best_distance) best = s, best_distance = across;
  }
  return best;
}

pair_centre_points pair_centre_of(const shape_typ* s, const shape_typ* p) {
  const bool same_way = heading(s) == heading(p);
  const int64_t px1 = same_way ? p->xpt : p->xsize, py1 = same_way ? p->ypt : p->ysize;
  const int64_t px2 = same_way ? p->xsize : p->xpt, py2 = same_way ? p->ysize : p->ypt;
  const auto mean = [](int64_t a, int64_t b) { return static_cast<int32_t>(std::llround(static_cast<double>(a + b) / 2)); };
  return {mean(s->xpt, px1), mean(s->ypt, py1), mean(s->xsize, px2), mean(s->ysize, py2)};
}

bool dp_segment_has_partner(const shape_typ* segment) {
  if (!segment || !segment->isPath() || segment->objKind() != OBJ_WIRE) return false;
  const wire_typ* w = segment->wire();
  if (!dp_conn_paired(w)) return false;
  const wire_typ* partner = find_hug_pair_wire(w);
  return partner && partner_segment_alongside(segment, partner) != nullptr;
}

int remove_pair_diagonal_jogs(wire_typ* wire) {
  if (!dp_conn_paired(wire) || !wire->shape) return 0;
  dp_init_snap_to_grid(wire);
  wire_typ* partner = find_hug_pair_wire(wire);
  if (!partner || !partner->shape || partner == wire || partner->fixed()) return 0;
  const bool turned = runs_against(wire, partner);
  if (turned) irtu_WireInvert(partner);
  pin_exit_steps::wire_edit own(wire), other(partner);
  int removed = remove_pair_jogs_one_side(own, other);
  irtu_WireInvert(wire);
  irtu_WireInvert(partner);
  removed += remove_pair_jogs_one_side(own, other);
  irtu_WireInvert(wire);
  irtu_WireInvert(partner);
  if (turned) irtu_WireInvert(partner);
  own.finish();
  other.finish();
  return removed;
}

int64_t dp_remove_pair_notch(shape_typ* a, shape_typ* b, shape_typ* c, int32_t budget) {
  if (!a || !b || !c || a->next != b || b->next != c || a->objKind() != OBJ_WIRE) return 0;
  const int layer = a->zlo;
  if (!pair_notch_movable(a, layer) || !pair_notch_movable(b, layer) || !pair_notch_movable(c, layer)) return 0;
  wire_typ* w = a->wire();
  if (!dp_conn_paired(w)) return 0;
  wire_typ* partner = find_hug_pair_wire(w);
  if (!partner || partner == w || pin_exit_steps::exit_wire_held(partner)) return 0;
  shape_typ* pa = partner_segment_alongside(a, partner);
  shape_typ* pb = partner_segment_alongside(b, partner);
  shape_typ* pc = partner_segment_alongside(c, partner);
  if (!pair_notch_movable(pa, layer) || !pair_notch_movable(pb, layer) || !pair_notch_movable(pc, layer)) return 0;
  // The partner's notch, whichever way round the partner runs.
  shape_typ* before = pair_segment_before(partner, pb);
  shape_typ* after = pb->next;
  if (!((before == pa && after == pc) || (before == pc && after == pa))) return 0;
  shape_typ qa, qc;
  pair_turned_like(&qa, pa, a);
  pair_turned_like(&qc, pc, c);
  int32_t x1, y1, x2, y2, u1, v1, u2, v2;
  if (!notch_cut_line(a, c, &x1, &y1, &x2, &y2) || !notch_cut_line(&qa, &qc, &u1, &v1, &u2, &v2)) return 0;
  // Both members move by the shallower of their mouths' depths.
  int64_t depth = std::min(pair_notch_gap(a->xsize, a->ysize, x1, y1), pair_notch_gap(qa.xsize, qa.ysize, u1, v1));
  if (budget != kNoLengthLimit) depth = std::min<int64_t>(depth, budget / 2);
  if (depth <= 0) return 0;
  const int32_t dx = static_cast<int32_t>(pair_notch_sign(int64_t{x1} - a->xsize) * depth);
  const int32_t dy = static_cast<int32_t>(pair_notch_sign(int64_t{y1} - a->ysize) * depth);
  if (pair_corners_stopped(a, b, c, dx, dy) || pair_corners_stopped(before, pb, after, dx, dy)) return 0;
  // Both members are out of the zone index for the tests, so that neither
  // meets the other's old middle, which moves with its own.
  pin_exit_steps::wire_edit other(partner);
  other.touch();
  if (pair_middle_meets_anything(b, dx, dy) || pair_middle_meets_anything(pb, dx, dy)) {
    other.finish();
    return 0;
  }
  pair_shift_middle(a, b, c, dx, dy);
  pair_shift_middle(before, pb, after, dx, dy);
  drop_point(partner, after);
  drop_point(partner, before);
  other.finish();
  return 2 * depth;
}
