// Trimming a wire shape back to the edge of a pad it ends in.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "database/term.h"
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

void trim_by_chain(shape_typ* path, const shape_typ* chain) {
  if (!path || path->shapeKind() != PATH || path->isDeleted()) return;
  for (const shape_typ* pad = chain; pad; pad = pad->next) {
    if (pad->isDeleted() || pad->zlo > path->zlo || pad->zhi < path->zhi) continue;
    int64_t x1 = path->xpt, y1 = path->ypt, x2 = path->xsize, y2 = path->ysize;
    const bool in1 = point_in_pad(x1, y1, pad), in2 = point_in_pad(x2, y2, pad);
    if (!in1 && !in2) continue;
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
}

}  // namespace

void trim_path_at_pad(shape_typ* path, const term_typ* term) {
  if (term) trim_by_chain(path, term->shape);
}

void trim_path_by_pin_shapes(shape_typ* path, const term_typ* term) {
  if (term) trim_by_chain(path, term->shape);
}

// Stand-in until push and shove brings its IC push test: a shape conflicts
// with the terminal when their boxes meet on a shared layer.
bool ic_push_conflict(const shape_typ* s, const term_typ* term) {
  if (!s || !term) return false;
  for (const shape_typ* t = term->shape; t; t = t->next)
    if (t->zlo <= s->zhi && s->zlo <= t->zhi && t->meets(*s)) return true;
  return false;
}
