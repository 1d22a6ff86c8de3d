// Trimming a wire shape back to the edge of a pad it ends in.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "database/net.h"
#include "database/pour_copper.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/clearance_tests.h"
#include "geometry/exact_geometry.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "database/routing/push_state.h"

bool push_in_progress[2] = {false, false};

namespace {

bool point_in_pad(int64_t x, int64_t y, const shape_typ* pad) {
  switch (pad->shapeKind()) {
    case CIRCLE: {
      const int64_t r = pad->diameter >> 1, dx = x - pad->xpt, dy = y - pad->ypt;
      return dx * dx + dy * dy <= r * r;
    }
    case PATH: {
      const int64_t h = pad->diameter >> 1;
      if (pad->squareMode()) return pad->contains(static_cast<int32_t>(x), static_cast<int32_t>(y));
      if (h == 0) return false;
      return exact::point_segment_within({x, y}, {pad->xpt, pad->ypt}, {pad->xsize, pad->ysize}, h + 1);
    }
    case TRIANGLE:
    case TRAPEZOID:
      return disc_trapezoid_overlap(pad, static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 1);
    default:
      return x >= pad->xlo && x <= pad->xhi && y >= pad->ylo && y <= pad->yhi;
  }
}

// The last point inside the pad on the way from (x0, y0), which is inside,
// to (x1, y1), which is not: a bisection over the integer steps of the
// longer axis.
void exit_point(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const shape_typ* pad, int64_t& ex, int64_t& ey) {
  const int64_t n = std::max(std::llabs(x1 - x0), std::llabs(y1 - y0));
  int64_t lo = 0, hi = n;  // lo inside, hi outside
  auto at = [&](int64_t k, int64_t& px, int64_t& py) {
    px = x0 + static_cast<int64_t>(std::llround(static_cast<double>(x1 - x0) * k / static_cast<double>(n)));
    py = y0 + static_cast<int64_t>(std::llround(static_cast<double>(y1 - y0) * k / static_cast<double>(n)));
  };
  while (hi - lo > 1) {
    const int64_t mid = lo + (hi - lo) / 2;
    int64_t px, py;
    at(mid, px, py);
    if (point_in_pad(px, py, pad)) lo = mid;
    else hi = mid;
  }
  at(lo, ex, ey);
}

// The exact cut of a wire path at one pad: each end that lies in the pad
// moves along the path to where the path leaves the pad's outline.
void clip_path_at_pad_outline(shape_typ* path, const shape_typ* pad) {
  int64_t x1 = path->xpt, y1 = path->ypt, x2 = path->xsize, y2 = path->ysize;
  const bool in1 = point_in_pad(x1, y1, pad), in2 = point_in_pad(x2, y2, pad);
  if (!in1 && !in2) return;
  if (in1 && in2) {
    path->setShapeKind(DELETED_SHAPE);
    return;
  }
  if (in1) exit_point(x1, y1, x2, y2, pad, x1, y1);
  else exit_point(x2, y2, x1, y1, pad, x2, y2);
  path->setBothPoints(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                      static_cast<int32_t>(y2));
  path->updateBox();
}

// The box that stands for a pad when a wire rectangle is cut at it: a
// rectangle's or an orthogonal path's own box, the square inscribed in a
// circle.  False for pads that no box stands for.
bool pad_clip_box(const shape_typ* pad, box_typ* out) {
  switch (pad->shapeKind()) {
    case RECTANGLE:
      *out = *pad;
      return true;
    case PATH:
      if (pad->dir() > DIR_W) return false;
      *out = *pad;
      return true;
    case CIRCLE: {
      // Rounded up, so that the square never reaches out of the circle.
      const auto shrink = static_cast<int32_t>(std::ceil(0.14644665 * pad->diameter));
      *out = *pad;
      out->xlo += shrink, out->ylo += shrink, out->xhi -= shrink, out->yhi -= shrink;
      return out->xlo <= out->xhi && out->ylo <= out->yhi;
    }
    default:
      return false;
  }
}

// Cuts the span [lo, hi] of a wire rectangle at a pad's span [plo, phi]
// along one axis: an edge inside the pad moves to the pad's far edge.
// False when nothing is left.
bool cut_span_at_pad(int32_t& lo, int32_t& hi, int32_t plo, int32_t phi) {
  int32_t l = lo, h = hi;
  if (l >= plo && l <= phi) l = phi;
  if (h >= plo && h <= phi) h = plo;
  if (l >= h && (l != lo || h != hi)) return false;
  lo = l, hi = h;
  return true;
}

// A wire rectangle (a square-ended path as the checker sees it) cut at the
// pad's box: across the axis in which it lies within the box.
void clip_rectangle_at_box(shape_typ* w, const box_typ& b) {
  if (w->xlo >= b.xlo && w->xhi <= b.xhi && !cut_span_at_pad(w->ylo, w->yhi, b.ylo, b.yhi)) {
    w->setShapeKind(DELETED_SHAPE);
    return;
  }
  if (w->ylo >= b.ylo && w->yhi <= b.yhi && !cut_span_at_pad(w->xlo, w->xhi, b.xlo, b.xhi)) {
    w->setShapeKind(DELETED_SHAPE);
    return;
  }
  w->setCentreFromBox();
}

bool pad_clip_layers_meet(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

}  // namespace

void clip_wire_by_shape(shape_typ* w, const shape_typ* pad) {
  if (!w || !pad || w->isDeleted() || pad->isDeleted() || !boxes_overlap_margin(w, pad, 0)) return;
  if (w->shapeKind() == PATH) {
    clip_path_at_pad_outline(w, pad);
    return;
  }
  box_typ b;
  if (w->shapeKind() == RECTANGLE && pad_clip_box(pad, &b)) clip_rectangle_at_box(w, b);
}

int clip_wire_at_terminal(shape_typ* w, const term_typ* t) {
  if (!w || !t || w->isDeleted()) return 0;
  // A junction point's copper stands for the wire ends it joins as a pad
  // does: measured whole there, the ends of wires that meet at a shielded
  // junction report conflicts that the junction itself does not have.
  if (t->flags2 & term_flags2::kDirty) return 0;
  if (t->node() == METAL && route_attempt.phase == kCriticRoutingPhase) return 0;
  for (const shape_typ* pad = t->shape; pad && !w->isDeleted(); pad = pad->next)
    if (pad_clip_layers_meet(pad, w)) clip_wire_by_shape(w, pad);
  return 0;
}

int clip_wire_at_own_pads(shape_typ* w, const wire_typ* wire, own_pad_clip_observer observe, void* context) {
  if (!w || !wire || w->isDeleted()) return 0;
  const net_typ* net = wire->termFrom() ? wire->termFrom()->net() : nullptr;
  for (int layer = std::max<int>(w->zlo, 1); layer <= w->zhi && !w->isDeleted(); ++layer) {
    ZoneSearch* z = zone_search_box(w->xlo, w->ylo, w->xhi, w->yhi, layer, 0, OBJ_TERM);
    while (shape_typ* t = zone_search_next(z)) {
      if (t->isFixedTermShape() || t->isDeleted() || !t->p_object) continue;
      const term_typ* term = t->term();
      // A pour is poured again around the other nets' copper, so it does
      // not stand for the wire copper it covers as a pad does.
      if (term->node() == XYZ || term->net() != net || is_pour(term)) continue;
      if (observe) observe(w, term, context);
      else clip_wire_at_terminal(w, term);
      if (w->isDeleted()) break;
    }
    z->release();
  }
  return 0;
}

void trim_path_at_pad(shape_typ* path, const term_typ* term) { clip_wire_at_terminal(path, term); }

void trim_path_by_pin_shapes(shape_typ* path, const term_typ* term) { clip_wire_at_terminal(path, term); }

// Stand-in until push and shove brings its IC push test: a shape conflicts
// with the terminal when their boxes meet on a shared layer.
bool ic_push_conflict(const shape_typ* s, const term_typ* term) {
  if (!s || !term) return false;
  for (const shape_typ* t = term->shape; t; t = t->next)
    if (t->zlo <= s->zhi && s->zlo <= t->zhi && t->meets(*s)) return true;
  return false;
}
