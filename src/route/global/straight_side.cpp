#include "route/global/straight_side.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/term.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"

namespace {

struct ring_point {
  int32_t x, y;
};

// The outline as a closed ring of corners; empty for a shape with no
// straight edges of its own (a circle, a round-ended path, a polygon part).
std::vector<ring_point> outline_ring(const shape_typ* s) {
  switch (s->shapeKind()) {
    case RECTANGLE:
      // Left, top, right, bottom: the order ties are settled in.
      return {{s->xlo, s->ylo}, {s->xlo, s->yhi}, {s->xhi, s->yhi}, {s->xhi, s->ylo}};
    case PATH: {
      if (!s->squareAperture()) return {};
      int32_t xs[4], ys[4];
      shape_outline_points(s, xs, ys);
      return {{xs[0], ys[0]}, {xs[1], ys[1]}, {xs[2], ys[2]}, {xs[3], ys[3]}};
    }
    case TRIANGLE:
    case TRAPEZOID: {
      corner_point p[4];
      triangle_vertices(s, p[0], p[1], p[2], p[3]);
      return {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}};
    }
    default:
      return {};
  }
}

// Twice the signed area: positive for a ring that turns counter-clockwise.
int64_t ring_turn(const std::vector<ring_point>& ring) {
  int64_t area = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const ring_point& a = ring[i];
    const ring_point& b = ring[(i + 1) % ring.size()];
    area += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
  }
  return area;
}

// The side an axis-parallel edge from a to b forms of a ring of the turn:
// going round counter-clockwise the inside is on the left, so an edge
// running east is the bottom.
int edge_side(const ring_point& a, const ring_point& b, bool counter_clockwise) {
  int side = 0;
  if (a.y == b.y) side = b.x > a.x ? 2 : 1;
  else side = b.y > a.y ? 3 : 4;
  if (counter_clockwise) return side;
  return side == 1 ? 2 : side == 2 ? 1 : side == 3 ? 4 : 3;
}

// The side of the first outline edge of the least gap; gap_of gives an
// edge's gap, or -1 to pass it over.  A slanting edge has no side.
template <class Gap>
int nearest_edge_side(const shape_typ* shape, Gap gap_of) {
  if (!shape) return 0;
  const std::vector<ring_point> ring = outline_ring(shape);
  const int64_t turn = ring_turn(ring);
  if (turn == 0) return 0;
  int side = 0;
  int64_t least = -1;
  for (size_t i = 0; i < ring.size(); ++i) {
    const ring_point& a = ring[i];
    const ring_point& b = ring[(i + 1) % ring.size()];
    if (a.x == b.x && a.y == b.y) continue;
    const int64_t gap = gap_of(a, b);
    if (gap < 0 || (least >= 0 && gap >= least)) continue;
    least = gap;
    side = a.x == b.x || a.y == b.y ? edge_side(a, b, turn > 0) : 0;
  }
  return side;
}

}  // namespace

int straight_side_axis(const box_typ& b) { return b.xhi - b.xlo > b.yhi - b.ylo ? 2 : 1; }

int nearest_straight_side(const shape_typ* shape, const box_typ& owner_box, int axis) {
  const int64_t cx = (int64_t{owner_box.xlo} + owner_box.xhi) / 2;
  const int64_t cy = (int64_t{owner_box.ylo} + owner_box.yhi) / 2;
  return nearest_edge_side(shape, [&](const ring_point& a, const ring_point& b) -> int64_t {
    if (axis == 2) return a.x == b.x ? std::abs(a.x - cx) : -1;
    return a.y == b.y ? std::abs(a.y - cy) : -1;
  });
}

int nearest_straight_side_to_point(const shape_typ* shape, int32_t x, int32_t y) {
  return nearest_edge_side(shape, [&](const ring_point& a, const ring_point& b) -> int64_t {
    return a.y == b.y ? std::abs(int64_t{y} - a.y) : std::abs(int64_t{x} - a.x);
  });
}

int nearest_straight_side(const term_typ* owner, int axis) {
  if (!owner || !owner->shape) return 0;
  box_typ box(owner->shape->xlo, owner->shape->ylo, owner->shape->xhi, owner->shape->yhi);
  for (const shape_typ* s = owner->shape->next; s; s = s->next) {
    box.xlo = std::min(box.xlo, s->xlo), box.ylo = std::min(box.ylo, s->ylo);
    box.xhi = std::max(box.xhi, s->xhi), box.yhi = std::max(box.yhi, s->yhi);
  }
  return nearest_straight_side(owner->shape, box, axis ? axis : straight_side_axis(box));
}
