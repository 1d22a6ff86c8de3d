/*
 * Narrows a pair's wires where they pass between pins and joins the narrowed stretches to the
 * rest. A shape's two-bit field carries the state: 0 is normal, 1 has the neck width, 2 keeps the
 * width but closes the gap to its tolerance. dp_neck_down_wires finds pins too close to a fat
 * wire, picks a state with dp_neck_fit and cuts the neck into the segment. dp_neck_transitions
 * takes a wire whose shapes already have their states, inserts the joining pieces and then splits
 * the wire at state 1. Both read dp_neck_connection, which has to be set before the call for
 * necking down.
 */
#include "route/pairs/pair_necks.h"

#include <algorithm>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "checks/pair_rule_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/shapes/shape_clearance.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/zones/zone.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "runtime/units.h"

namespace {

// The range tests and step tables below depend on these numbers, which have to agree with what a
// shape's dir() returns.
constexpr int N = 1, S = 2, E = 3, W = 4, NE = 5, SW = 6, SE = 7, NW = 8;

bool neck_orthogonal(int d) { return d >= N && d <= W; }
bool neck_diagonal(int d) { return d >= NE && d <= NW; }

// The unit steps of a direction.
void steps_of(int d, int* sx, int* sy) {
  static const int kX[] = {0, 0, 0, 1, -1, 1, -1, 1, -1};
  static const int kY[] = {0, 1, -1, 0, 0, 1, -1, -1, 1};
  *sx = d >= 0 && d <= 8 ? kX[d] : 0;
  *sy = d >= 0 && d <= 8 ? kY[d] : 0;
}

// The point w along the segment from one of its ends towards the other,
// each coordinate capped at the other end.
void move_along(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y, int32_t w, int32_t* x, int32_t* y) {
  // Worked in 64 bits so that adding w near the coordinate limits cannot wrap. With w 20, going
  // from 0 towards 100 gives 20 and towards 10 gives 10. On a diagonal both coordinates move by w.
  auto step = [w](int32_t a, int32_t b) {
    if (b > a) return std::min<int64_t>(static_cast<int64_t>(a) + w, b);
    if (b < a) return std::max<int64_t>(static_cast<int64_t>(a) - w, b);
    return static_cast<int64_t>(a);
  };
  *x = static_cast<int32_t>(step(from_x, to_x));
  *y = static_cast<int32_t>(step(from_y, to_y));
}

// A neck direction that may turn off the normal segment's direction.
bool turns_well(int s, int t) {
  // A diagonal accepts the two orthogonal directions 45 degrees off its own, so the path does not
  // double back. A plain reversal such as N to S is refused too.
  switch (s) {
    case N:
    case S: return t == E || t == W;
    case E:
    case W: return t == N || t == S;
    case NE: return t == N || t == E;
    case SW: return t == S || t == W;
    case SE: return t == S || t == E;
    case NW: return t == N || t == W;
    default: return false;
  }
}

bool share_an_end(const shape_typ* a, const shape_typ* b) {
  const bool x = a->xpt == b->xpt || a->xpt == b->xsize || a->xsize == b->xpt || a->xsize == b->xsize;
  const bool y = a->ypt == b->ypt || a->ypt == b->ysize || a->ysize == b->ypt || a->ysize == b->ysize;
  return x && y;
}

void rezone(shape_typ* s) {
  // The shape is taken out of the zone index before its extents are refreshed and put back after.
  // Callers change its ends or width first and then call this.
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  s->refresh();
  if (zoned) zone_add_shape(s);
}

}  // namespace

// S is the normal segment and T the neck; after says that T follows S. The joint is the new end of
// the first of the two (ex, ey) and the new start of the second (bx, by). Nothing is moved here;
// false means that no transition is needed or none can be made.
bool dp_find_neck_joint(const shape_typ* s, const shape_typ* t, bool after, dp_neck_joint* j) {
  if (!s || !t || !j) return false;
  const int sd = s->dir(), td = t->dir();
  const int32_t w = s->diameter;
  // The stretch of S of its width next to T becomes the transition.
  auto stretch = [&] {
    // S from (0, 0) to (100, 0) with width 20 gives a transition from (80, 0) to (100, 0) when T
    // follows, and from (0, 0) to (20, 0) when T comes first. An S shorter than its width is used
    // up whole.
    if (after) {
      move_along(s->xsize, s->ysize, s->xpt, s->ypt, w, &j->ex, &j->ey);
      j->bx = s->xsize, j->by = s->ysize;
    } else {
      j->ex = s->xpt, j->ey = s->ypt;
      move_along(s->xpt, s->ypt, s->xsize, s->ysize, w, &j->bx, &j->by);
    }
    return true;
  };
  if (neck_diagonal(td)) return neck_orthogonal(sd) && stretch();
  if (!neck_orthogonal(td)) return false;
  if (td != sd) return share_an_end(s, t) && turns_well(sd, td) && stretch();
  // Two segments of one direction that touch need no piece between them.
  if (share_an_end(s, t)) return false;
  // Parallel and offset: a 45-degree jog as long as the offset.
  const bool vertical = sd == N || sd == S;
  const int32_t lateral = vertical ? t->xpt : t->ypt;
  const int32_t d = vertical ? t->xpt - s->xpt : t->ypt - s->ypt;
  int sx = 0, sy = 0;
  steps_of(sd, &sx, &sy);
  const int32_t a = std::abs(d);
  // S keeps its end and T gives way. With S running east to (100, 0) and T on y = 6, the jog goes
  // from (100, 0) to (106, 6). With T first and S starting at (200, 0), it goes from (194, 6) to
  // (200, 0).
  if (after) {
    j->ex = s->xsize, j->ey = s->ysize;
    j->bx = vertical ? lateral : s->xsize + sx * a;
    j->by = vertical ? s->ysize + sy * a : lateral;
  } else {
    j->bx = s->xpt, j->by = s->ypt;
    j->ex = vertical ? lateral : s->xpt - sx * a;
    j->ey = vertical ? s->ypt - sy * a : lateral;
  }
  return true;
}

shape_typ* dp_new_segment(const shape_typ* tmpl, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int neck_state) {
  shape_typ* s = new_shape(tmpl);
  // The new segment is not in the zone index yet, whatever holds for the template; the code that
  // links it in has to add it.
  s->setZoned(false);
  s->setBothPoints(x1, y1, x2, y2);
  s->setDir(point_pair_direction(x1, y1, x2, y2));
  s->refresh();
  s->next = nullptr;
  s->setTwoBitField(neck_state);
  return s;
}

// s and t must be neighbours in the chain, in the order after tells, because first->next is
// overwritten. The transition is made from s but takes the state of t, so later steps treat it as
// part of the neck.
shape_typ* dp_insert_neck_transition(shape_typ* s, shape_typ* t, bool after) {
  dp_neck_joint j;
  if (!dp_find_neck_joint(s, t, after, &j)) return nullptr;
  shape_typ* first = after ? s : t;
  shape_typ* second = after ? t : s;
  first->xsize = j.ex, first->ysize = j.ey;
  second->xpt = j.bx, second->ypt = j.by;
  shape_typ* transition = dp_new_segment(s, j.ex, j.ey, j.bx, j.by, t->twoBitField());
  transition->next = second;
  first->next = transition;
  rezone(s);
  rezone(t);
  if (s->zoned()) zone_add_shape(transition);
  return transition;
}

void dp_spread_neck_over_short_runs(wire_typ* wire) {
  if (!wire) return;
  const int64_t limit = pseudo_inch / 5;
  for (shape_typ* p = wire->shape; p; p = p->next) {
    if (p->twoBitField() == 0) continue;
    int64_t total = 0;
    shape_typ* q = p->next;
    // Sums the normal shapes up to the next neck. A run that reaches the wire's end without one
    // stays normal, as does a run of the limit or longer: with a limit of 200, pieces of 120 and
    // 70 are narrowed, 120 and 80 are not.
    for (; q && q->twoBitField() == 0; q = q->next) total += shape_run_length(nullptr, q);
    if (!q || q == p->next || total >= limit) continue;
    // The run takes the width and state of the neck before it, not of the one after it.
    for (shape_typ* r = p->next; r != q; r = r->next) {
      r->diameter = p->diameter;
      r->setTwoBitField(p->twoBitField());
      rezone(r);
    }
  }
}

void dp_mark_neck_wires_of_net(net_typ* net) {
  if (!net) return;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!dp_conn_paired(w)) continue;
    const int32_t neck = dp_wire_query(w, w->layer, pair_param::kNeckWidth, -1);
    // A neck width has to be set and match exactly; wires of any other width keep the states they
    // have.
    if (neck <= 0 || w->width != neck) continue;
    for (shape_typ* s = w->shape; s; s = s->next) s->setTwoBitField(1);
  }
}

void dp_mark_neck_wires() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (dp_net_group(n)) dp_mark_neck_wires_of_net(n);
}

// -- neck-down between pins ------------------------------------------------------

const wire_typ* dp_neck_connection = nullptr;

dp_neck_values dp_neck_values_on(const wire_typ* c, int layer) {
  dp_neck_values v;
  if (!c) return v;
  int32_t width = -1, clearance = -1, gap = -1;
  dp_member_width_gap(c, &width, &clearance, &gap, layer);
  v.width = std::max<int32_t>(width, 0);
  v.clearance = std::max<int32_t>(clearance, 0);
  v.gap = std::max<int32_t>(gap, 0);
  const int32_t neck_gap = dp_wire_query(c, layer, pair_param::kNeckGap, -1);
  const int32_t neck_width = dp_wire_query(c, layer, pair_param::kNeckWidth, -1);
  const int32_t minus = dp_wire_query(c, layer, pair_param::kToleranceMinus, -1);
  // The tolerance gap is worked out where a minus tolerance is set, and does not go below the
  // minimum spacing or 0: gap 10, minus 3 and spacing 8 give 8, not 7.
  if (minus >= 0) {
    const int32_t spacing = dp_wire_query(c, layer, pair_param::kMinSpacing, -1);
    v.tolerance_gap = std::max<int32_t>({v.gap - minus, spacing, 0});
  }
  // The neck gap falls back on the tolerance gap and then on the normal gap, the neck width on the
  // normal width. neck_width_set tells a width from the rules from the fallback.
  v.neck_gap = neck_gap >= 0 ? neck_gap : v.tolerance_gap >= 0 ? v.tolerance_gap : v.gap;
  v.neck_width_set = neck_width > 0;
  v.neck_width = v.neck_width_set ? neck_width : v.width;
  return v;
}

namespace {

const shape_typ* term_shape_on(const term_typ* t, int layer) {
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return s;
  return nullptr;
}

int32_t half_extent(const shape_typ* s) { return std::max(s->xhi - s->xlo, s->yhi - s->ylo) / 2; }

// Pins of the pair's own members stand in for the members' fat terminals:
// the pair never narrows against them.
bool pair_member_net(const net_typ* net) {
  if (!net || !dp_neck_connection) return false;
  const net_typ* own = dp_neck_connection->net();
  // The connection's own net is compared first, so it counts even without a group.
  if (net == own) return true;
  const dp_group_typ* g = dp_net_group(own);
  for (int i = 0; g && i < g->member_count; ++i)
    if (g->members[i] == net) return true;
  return false;
}

// A shape of another net's pin, via or pad that is no fixed terminal shape.
const term_typ* other_net_pin(const shape_typ* s) {
  if (!s || s->objKind() != OBJ_TERM || !s->p_object || s->isDeleted() || s->isFixedTermShape()) return nullptr;
  const term_typ* t = s->term();
  const int node = t->node();
  if (node != PIN && node != VIA && node != SMD) return nullptr;
  if (is_dummy_pair_net(t->pnet) || pair_member_net(t->pnet)) return nullptr;
  return t;
}

// The pin lies beside the segment: across it within its span.
bool pin_beside_segment(const term_typ* t, const shape_typ* s) {
  // Diagonals pass without a look at their span and are left to the callers' other tests. On
  // orthogonal segments a pin level with an end still counts.
  const int d = s->dir();
  if (neck_diagonal(d)) return true;
  if (d == N || d == S) return std::min(s->ypt, s->ysize) <= t->y && t->y <= std::max(s->ypt, s->ysize);
  if (d == E || d == W) return std::min(s->xpt, s->xsize) <= t->x && t->x <= std::max(s->xpt, s->xsize);
  return false;
}

// The clearance the pin's shape and the segment must keep when they come
// closer than it; 0 when they keep it.
int32_t violated_clearance(const shape_typ* pin, const shape_typ* s, int layer) {
  const int32_t c = objects_conflict(const_cast<shape_typ*>(pin), const_cast<shape_typ*>(s), layer);
  return c > 0 && shapes_within_clearance(pin, s, c) ? c : 0;
}

template <class F>
void each_pin_shape(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, F f) {
  ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 0, OBJ_TERM, false, route_zone_index());
  if (!z) return;
  while (shape_typ* s = zone_search_next(z))
    if (const term_typ* t = other_net_pin(s)) f(s, t);
  z->release();
}

// The pin across the segment from A, on its far side within ten widths.
const term_typ* partner_pin(const shape_typ* s, const term_typ* a, const shape_typ** partner_shape) {
  const int layer = s->zlo;
  const int32_t reach = 10 * s->diameter;
  int32_t xlo, ylo, xhi, yhi;
  if (neck_diagonal(s->dir())) {
    // For a diagonal the search window is a single point, A mirrored in the segment. With A at (0,
    // 0) and the nearest point of a rising segment at (10, -10), e is 10 and the point is (20,
    // -20). A pin on the line has no far side.
    double fx = 0, fy = 0;
    nearest_point_on_segment(a->x, a->y, s, fx, fy);
    const int32_t e = static_cast<int32_t>(std::abs(fx - a->x));
    if (e == 0) return nullptr;
    const bool right = fx > a->x;
    const bool rising = s->dir() == NE || s->dir() == SW;
    xlo = xhi = right ? a->x + 2 * e : a->x - 2 * e;
    ylo = yhi = rising ? (right ? a->y - 2 * e : a->y + 2 * e) : (right ? a->y + 2 * e : a->y - 2 * e);
  } else if (s->xpt != s->xsize) {
    // The window is a line through A on the far side of the segment. With the segment on y = 100,
    // width 10 and A at y = 60, it runs from y 100 to 200 at A's x.
    xlo = xhi = a->x;
    ylo = a->y < s->ypt ? s->ypt : s->ypt - reach;
    yhi = a->y < s->ypt ? s->ypt + reach : s->ypt;
  } else {
    ylo = yhi = a->y;
    xlo = a->x < s->xpt ? s->xpt : s->xpt - reach;
    xhi = a->x < s->xpt ? s->xpt + reach : s->xpt;
  }
  const term_typ* best = nullptr;
  int64_t best_d = 0;
  each_pin_shape(xlo, ylo, xhi, yhi, layer, [&](const shape_typ* p, const term_typ* t) {
    if (t == a || !pin_beside_segment(t, s)) return;
    // The smallest distance in x plus y wins, and a tie keeps the pin found first.
    const int64_t d = std::llabs(int64_t{t->x} - a->x) + std::llabs(int64_t{t->y} - a->y);
    if (!best || d < best_d) best = t, best_d = d, *partner_shape = p;
  });
  return best;
}

struct pin_gap {
  shape_typ* segment;
  const term_typ* a;
  const shape_typ* a_shape;
  const term_typ* b;
  const shape_typ* b_shape;
};

std::vector<pin_gap> find_pin_gaps(wire_typ* w) {
  std::vector<pin_gap> gaps;
  for (shape_typ* s = w->shape; s; s = s->next) {
    if (!s->isPath() || s->twoBitField() != 0) continue;
    // The search window is built from the extents, so they are brought up to date first.
    s->refresh();
    const int layer = s->zlo;
    const int32_t m = layer_route(layer).clearance + s->diameter;
    each_pin_shape(s->xlo - m, s->ylo - m, s->xhi + m, s->yhi + m, layer, [&](const shape_typ* p, const term_typ* t) {
      if (!pin_beside_segment(t, s)) return;
      if (violated_clearance(p, s, layer) <= 0) return;
      // The same gap can be found from either of its pins, so a pin already recorded for this
      // segment is passed over.
      for (const pin_gap& g : gaps)
        if (g.segment == s && (g.a == t || g.b == t)) return;
      const shape_typ* q = nullptr;
      // New gaps go to the front, so the caller works from the last found to the first. A pin
      // without a partner makes no gap.
      if (const term_typ* b = partner_pin(s, t, &q)) gaps.insert(gaps.begin(), {s, t, p, b, q});
    });
  }
  return gaps;
}

// An orthogonal segment of the wire that crosses between the two pins.
shape_typ* segment_between_pins(wire_typ* w, const term_typ* a, const term_typ* b) {
  // The pins must share x or y exactly. They have to lie strictly inside the segment's span, while
  // the segment may run level with one of them.
  for (shape_typ* s = w->shape; s; s = s->next) {
    const int d = s->dir();
    const int32_t x0 = std::min(s->xpt, s->xsize), x1 = std::max(s->xpt, s->xsize);
    const int32_t y0 = std::min(s->ypt, s->ysize), y1 = std::max(s->ypt, s->ysize);
    if ((d == E || d == W) && a->x == b->x && x0 < a->x && a->x < x1 && std::min(a->y, b->y) <= s->ypt &&
        s->ypt <= std::max(a->y, b->y))
      return s;
    if ((d == N || d == S) && a->y == b->y && y0 < a->y && a->y < y1 && std::min(a->x, b->x) <= s->xpt &&
        s->xpt <= std::max(a->x, b->x))
      return s;
  }
  return nullptr;
}

// Cuts the segment at the neck's ends: the segment up to the neck, the
// neck, and a copy of the segment from the neck on.
void insert_segment(shape_typ* s, shape_typ* n) {
  // The neck has to run the same way as s, or the chain would double back. If its far end is the
  // nearer one to the start of s, its ends are swapped.
  const int64_t ds = std::llabs(int64_t{n->xpt} - s->xpt) + std::llabs(int64_t{n->ypt} - s->ypt);
  const int64_t de = std::llabs(int64_t{n->xsize} - s->xpt) + std::llabs(int64_t{n->ysize} - s->ypt);
  if (de < ds) {
    n->setBothPoints(n->xsize, n->ysize, n->xpt, n->ypt);
    n->setDir(s->dir());
    n->refresh();
  }
  // The tail needs the old end of s, so it is built before s is shortened. S from 0 to 100 with a
  // neck from 40 to 60 becomes 0 to 40, the neck, and 60 to 100.
  shape_typ* tail = dp_new_segment(s, n->xsize, n->ysize, s->xsize, s->ysize, s->twoBitField());
  tail->next = s->next;
  n->next = tail;
  s->next = n;
  s->xsize = n->xpt, s->ysize = n->ypt;
  rezone(s);
  if (s->zoned()) {
    zone_add_shape(n);
    zone_add_shape(tail);
  }
}

// Centres on a 45-degree line are their x distance times the root of 2 apart. Off that go a
// circle's radius or a rectangle's half diagonal, taken from its width as for a square; other
// shapes take nothing off. With x 100 apart and two circles of 40, 141.4 - 20 - 20 is cut to 101.
int32_t diagonal_pin_room(const term_typ* p, const shape_typ* ps, const term_typ* q, const shape_typ* qs) {
  auto half_diagonal = [](const shape_typ* s) -> double {
    if (s->shapeKind() == CIRCLE) return s->diameter / 2.0;
    if (s->shapeKind() == RECTANGLE) return (s->xhi - s->xlo) / 2.0 * 1.4142135623730951;
    return 0.0;
  };
  return static_cast<int32_t>(std::abs(double(p->x) - q->x) * 1.4142135623730951 - half_diagonal(ps) -
                              half_diagonal(qs));
}

}  // namespace

// Tries the mildest change first, with clearance k on both sides. For width 10, gap 8 and k 6 the
// normal pair needs 40; a tolerance gap of 5 needs 37, a neck of gap 5 and width 7 needs 31. Pins
// 35 apart give state 1 and a total of 19. The result 0 means either that no neck is needed or
// that none fits, and total is then not written.
int dp_neck_fit(const dp_neck_values& v, int32_t k, const shape_typ* a, const shape_typ* b, int32_t* total) {
  auto keep = [&](int32_t d) { return !shapes_within_clearance(a, b, d); };
  if (keep(v.gap + 2 * (v.width + k))) return 0;
  if (v.tolerance_gap >= 0 && keep(v.tolerance_gap + 2 * k + 2 * v.width)) {
    *total = v.tolerance_gap + 2 * v.width;
    return 2;
  }
  if (keep(v.neck_gap + 2 * k + 2 * v.neck_width)) {
    *total = v.neck_gap + 2 * v.neck_width;
    return 1;
  }
  return 0;
}

int dp_pin_neck_sides(const term_typ* t, int32_t a, int layer) {
  if (!dp_neck_connection) return 0;
  return dp_pin_neck_sides(t, a, layer, dp_neck_values_on(dp_neck_connection, layer));
}

int dp_pin_neck_sides(const term_typ* t, int32_t a, int layer, const dp_neck_values& v) {
  const shape_typ* ts = term_shape_on(t, layer);
  if (!ts || !v.narrows()) return 0;
  // a is the clearance on either side: neck gap 5, neck width 7 and a 6 need 5 + 14 + 12 = 31
  // between the pins.
  const int32_t d = v.neck_gap + 2 * v.neck_width + 2 * a;
  const int32_t r = half_extent(ts) + d + 1;
  // The bits are 1 for higher y, 2 for lower y, 4 for higher x and 8 for lower x. Pins exactly
  // level with t in x or y count. One pin too close rules its side out, even if another there
  // leaves room.
  int fitting = 0, blocked = 0;
  each_pin_shape(ts->xlo - r, ts->ylo - r, ts->xhi + r, ts->yhi + r, layer, [&](const shape_typ* p, const term_typ* q) {
    if (q == t) return;
    int bit = 0;
    if (q->x == t->x && q->y != t->y) bit = q->y > t->y ? 1 : 2;
    else if (q->y == t->y && q->x != t->x) bit = q->x > t->x ? 4 : 8;
    if (!bit) return;
    (shapes_within_clearance(ts, p, d) ? blocked : fitting) |= bit;
  });
  return fitting & ~blocked;
}

std::vector<dp_neck_centre> dp_neck_down_wires(wire_typ* chain) {
  std::vector<dp_neck_centre> centres;
  // Without the connection there are no rules to neck by, so the wires stay untouched.
  if (!dp_neck_connection) return centres;
  for (wire_typ* w = chain; w; w = w->run_link) {
    const dp_neck_values v = dp_neck_values_on(dp_neck_connection, w->layer);
    if (!v.narrows() && v.tolerance_gap < 0) continue;
    for (const pin_gap& g : find_pin_gaps(w)) {
      // An earlier cut may have moved this crossing onto a tail or a neck, so the segment is
      // looked up afresh. The recorded one serves where no orthogonal segment crosses between the
      // pins, as on a diagonal.
      shape_typ* s = segment_between_pins(w, g.a, g.b);
      if (!s) s = g.segment;
      if (s->twoBitField() != 0) continue;
      const int layer = s->zlo;
      const int32_t k = std::max<int32_t>(objects_conflict(const_cast<shape_typ*>(g.a_shape), s, layer), 0);
      int32_t total = 0;
      const int state = dp_neck_fit(v, k, g.a_shape, g.b_shape, &total);
      if (state == 0) continue;
      // A diagonal is not cut: the whole segment takes the room between the pins less the
      // clearances, and no centre is returned for it.
      if (neck_diagonal(s->dir())) {
        s->diameter = diagonal_pin_room(g.a, g.a_shape, g.b, g.b_shape) - 2 * k;
        s->setTwoBitField(state);
        rezone(s);
        continue;
      }
      const bool horizontal = s->ypt == s->ysize;
      const bool share_x = g.a->x == g.b->x;
      const int32_t centre =
          static_cast<int32_t>(share_x ? (int64_t{g.a->y} + g.b->y) / 2 : (int64_t{g.a->x} + g.b->x) / 2);
      // The members leave their lines for the neck's in 45-degree jogs
      // ahead of the pins: the neck reaches out by as much as they move
      // across, the fat wire's way off the pins' middle included.
      const int32_t member = state == 1 ? v.neck_width : v.width;
      // In a fat wire of 28 a member of 10 runs 9 off the middle; in a neck of 19 a member of 7
      // runs 6 off it. That is a move of 3, and a segment 4 off the pins' middle makes it 7.
      const int32_t across = std::abs((horizontal ? s->ypt : s->xpt) - centre) +
                             std::max<int32_t>(0, (s->diameter - v.width) / 2 - (total - member) / 2);
      // With width 10, k 6, a pin's half extent 20 and across 7, h is 43: a pin at x 500 gives a
      // neck from 457 to 543 before it is clamped.
      const int32_t h = std::max(dp_neck_connection->width, v.width) + k + half_extent(g.a_shape) + across;
      int32_t lo = (horizontal ? g.a->x : g.a->y) - h, hi = (horizontal ? g.a->x : g.a->y) + h;
      // The neck stays inside the segment it is cut from.
      const int32_t s0 = horizontal ? std::min(s->xpt, s->xsize) : std::min(s->ypt, s->ysize);
      const int32_t s1 = horizontal ? std::max(s->xpt, s->xsize) : std::max(s->ypt, s->ysize);
      lo = std::max(lo, s0), hi = std::min(hi, s1);
      if (hi <= lo) continue;
      // The neck keeps the segment's direction of travel, so lo becomes its end where the segment
      // runs downwards.
      const bool rising = horizontal ? s->xsize > s->xpt : s->ysize > s->ypt;
      const int32_t from = rising ? lo : hi, to = rising ? hi : lo;
      shape_typ* n = horizontal ? dp_new_segment(s, from, s->ypt, to, s->ypt, state)
                                : dp_new_segment(s, s->xpt, from, s->xpt, to, state);
      // The neck's width covers both members and their gap. It stays on the segment's own line;
      // the centre it should be entered by goes back to the caller beside it.
      n->diameter = total;
      n->refresh();
      insert_segment(s, n);
      centres.push_back({n, centre});
    }
    // Runs after the wire's gaps are done, as it needs the necks on both sides of a run in place.
    dp_spread_neck_over_short_runs(w);
  }
  return centres;
}

namespace {

// Gives each neck segment (state 1) a wire of its own between two pseudo
// terminals, so that it carries the neck width.
void split_wire_at_necks(wire_typ* w, int32_t neck_width, std::vector<wire_typ*>* out) {
  net_typ* const net = w->net();
  const int layer = w->layer;
  // A new wire from a pseudo terminal at the point to the wire's far end,
  // taking the shapes from `first` on.
  auto cut_before = [&](wire_typ* from_wire, shape_typ* last_kept, shape_typ* first) -> wire_typ* {
    term_typ* p = create_pseudo_term(first->xpt, first->ypt, layer, net, false);
    if (!p) return nullptr;
    // The new wire takes over the old far end, so this has to come before setTerms puts the pseudo
    // terminal there.
    wire_typ* rest = add_wire(p, from_wire->to, from_wire->width, layer, net, nullptr, nullptr, true);
    from_wire->setTerms(from_wire->from, p, true);
    last_kept->next = nullptr;
    rest->shape = first;
    // The moved shapes still name the old wire as their owner until this is done.
    for (shape_typ* s = first; s; s = s->next) s->setOwner(rest, OBJ_WIRE);
    out->push_back(rest);
    return rest;
  };
  // Neighbouring state 1 shapes come apart into a wire apiece, while state 2 shapes stay where
  // they are. Normal, neck, normal becomes three wires with two pseudo terminals between them.
  while (w) {
    shape_typ* before = nullptr;
    shape_typ* n = w->shape;
    while (n && n->twoBitField() != 1) before = n, n = n->next;
    if (!n) return;
    // A wire that starts with the neck needs no cut here. If the pseudo terminal cannot be made,
    // splitting stops and the remaining shapes stay in this wire.
    if (before && !(w = cut_before(w, before, n))) return;
    wire_typ* after = n->next ? cut_before(w, n, n->next) : nullptr;
    w->width = neck_width;
    n->diameter = neck_width;
    rezone(n);
    w = after;
  }
}

}  // namespace

std::vector<wire_typ*> dp_neck_transitions(wire_typ* wire) {
  // The given wire comes first in the list, even when it is null.
  std::vector<wire_typ*> wires{wire};
  if (!wire) return wires;
  for (shape_typ* a = wire->shape; a && a->next; a = a->next) {
    shape_typ* b = a->next;
    const int sa = a->twoBitField(), sb = b->twoBitField();
    if ((sa == 0) == (sb == 0)) continue;
    // The normal shape goes in as s on either side of the neck. The loop then steps past the
    // transition: it has the neck's state, and comparing it with a normal shape behind it would
    // insert another one.
    shape_typ* t = sa == 0 ? dp_insert_neck_transition(a, b, true) : dp_insert_neck_transition(b, a, false);
    if (t) a = t;
  }
  const int32_t neck = dp_neck_connection ? dp_wire_query(dp_neck_connection, wire->layer, pair_param::kNeckWidth, -1)
                                          : dp_wire_query(wire, wire->layer, pair_param::kNeckWidth, -1);
  // Splitting comes last because it cuts the chain, and neighbours in different wires could no
  // longer be joined. Transitions at state 1 necks share that state and get wires of their own
  // too.
  if (neck > 0) split_wire_at_necks(wire, neck, &wires);
  return wires;
}
