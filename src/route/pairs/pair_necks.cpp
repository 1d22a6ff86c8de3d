#include "route/pairs/pair_necks.h"

#include <algorithm>
#include <cstdlib>

#include "checks/pair_rule_table.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/zones/zone.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "runtime/units.h"

namespace {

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
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  s->refresh();
  if (zoned) zone_add_shape(s);
}

}  // namespace

bool dp_find_neck_joint(const shape_typ* s, const shape_typ* t, bool after, dp_neck_joint* j) {
  if (!s || !t || !j) return false;
  const int sd = s->dir(), td = t->dir();
  const int32_t w = s->diameter;
  // The stretch of S of its width next to T becomes the transition.
  auto stretch = [&] {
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
  if (share_an_end(s, t)) return false;
  // Parallel and offset: a 45-degree jog as long as the offset.
  const bool vertical = sd == N || sd == S;
  const int32_t lateral = vertical ? t->xpt : t->ypt;
  const int32_t d = vertical ? t->xpt - s->xpt : t->ypt - s->ypt;
  int sx = 0, sy = 0;
  steps_of(sd, &sx, &sy);
  const int32_t a = std::abs(d);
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
  s->setZoned(false);
  s->setBothPoints(x1, y1, x2, y2);
  s->setDir(point_pair_direction(x1, y1, x2, y2));
  s->refresh();
  s->next = nullptr;
  s->setTwoBitField(neck_state);
  return s;
}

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
    for (; q && q->twoBitField() == 0; q = q->next) total += shape_run_length(nullptr, q);
    if (!q || q == p->next || total >= limit) continue;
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
    if (neck <= 0 || w->width != neck) continue;
    for (shape_typ* s = w->shape; s; s = s->next) s->setTwoBitField(1);
  }
}
