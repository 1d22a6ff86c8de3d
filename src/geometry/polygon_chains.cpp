/*
 * Tells whether points and segments touch, cross or lie inside one another, for rings and boxes.
 * cross_sign gives the side of a line a point falls on, and segments_meet multiplies such signs;
 * point_inside_ring and segment_crosses_box are built on these two. segment_runs_through_box
 * stands apart and clips the segment by its parameter instead. No state is kept between calls.
 */
#include "geometry/polygon_chains.h"

#include <algorithm>
#include <cstdlib>

#include "geometry/area_points.h"
#include "geometry/box.h"
#include "geometry/shape.h"

bool is_keepout_owner_kind(int k) {
  return (k >= OBJ_KEEPOUT && k <= OBJ_WIRE_KEEPOUT) || k == OBJ_H_KEEPOUT || k == OBJ_V_KEEPOUT ||
         k == OBJ_PLACE_KEEPOUT || k == OBJ_ELONGATE_KEEPOUT_2;
}

int cross_sign(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f) {
  double h = (static_cast<double>(f) - b) * (static_cast<double>(c) - a) -
             (static_cast<double>(e) - a) * (static_cast<double>(d) - b);
  if (h > 0) return 1;
  if (h < 0) return -1;
  // The point is on the line, so its place along the segment decides. For (0, 0) to (10, 0), x =
  // 15 gives 1, x = -1 gives -1 and x = 4 gives 0.
  double ex = static_cast<double>(e) - a, fy = static_cast<double>(f) - b;
  double cx = static_cast<double>(c) - a, dy = static_cast<double>(d) - b;
  if ((cx > 0 && ex < 0) || (cx < 0 && ex > 0) || (dy > 0 && fy < 0) || (dy < 0 && fy > 0)) return -1;
  if (std::abs(ex) + std::abs(fy) > std::abs(cx) + std::abs(dy)) return 1;
  return 0;
}

bool segments_meet(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                   int32_t by2) {
  // Ends on opposite sides give -1, an end on the segment gives 0. Collinear segments lying apart
  // fail: for (0, 0)-(10, 0) and (12, 0)-(20, 0) both ends of the second lie beyond the first, so
  // the product is 1.
  return cross_sign(ax1, ay1, ax2, ay2, bx1, by1) * cross_sign(ax1, ay1, ax2, ay2, bx2, by2) <= 0 &&
         cross_sign(bx1, by1, bx2, by2, ax1, ay1) * cross_sign(bx1, by1, bx2, by2, ax2, ay2) <= 0;
}

bool segments_meet(const point_typ& a1, const point_typ& a2, const point_typ& b1, const point_typ& b2) {
  return segments_meet(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y);
}

bool point_inside_ring(int32_t x, int32_t y, const int32_t* xs, const int32_t* ys, int n) {
  if (n < 3) return false;
  for (int i = 0; i < n; ++i) {
    int j = (i + 1) % n;
    if (cross_sign(xs[i], ys[i], xs[j], ys[j], x, y) == 0) return true;
  }
  // A horizontal ray to the right; vertices on the ray are joined across.
  const int32_t far = 2147483647;
  // The walk must begin off the ray, or a run of vertices lying on it could be split between the
  // first and the last step.
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (!(ys[i] == y && xs[i] >= x)) {
      start = i;
      break;
    }
  if (start < 0) return false;
  int crossings = 0;
  int i = start;
  do {
    // From vertex i (off the ray) to the next vertex off the ray.
    int j = (i + 1) % n;
    bool touched = false;
    while (ys[j] == y && xs[j] >= x) j = (j + 1) % n, touched = true;
    if (touched) {
      // The run touched the ray: a crossing when it arrives from one side
      // and leaves to the other.
      if ((ys[i] < y) != (ys[j] < y)) ++crossings;
    } else if (segments_meet(xs[i], ys[i], xs[j], ys[j], x, y, far, y)) {
      ++crossings;
    }
    i = j;
  } while (i != start);
  return (crossings & 1) != 0;
}

bool segment_runs_through_box(double x1, double y1, double x2, double y2, const box_typ& b) {
  // The segment clipped against the box's four sides in turn.
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  auto clip = [&](double p, double q) {
    // A segment parallel to this side sets no limit on t; it is in or out as a whole.
    if (p == 0) return q >= 0;
    const double r = q / p;
    if (p < 0) t0 = std::max(t0, r);
    else t1 = std::min(t1, r);
    return t0 <= t1;
  };
  return clip(-dx, x1 - b.xlo) && clip(dx, b.xhi - x1) && clip(-dy, y1 - b.ylo) && clip(dy, b.yhi - y1);
}

bool segment_crosses_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const box_typ& b) {
  if ((b.xlo == b.xhi && b.ylo == b.yhi) || (x1 == x2 && y1 == y2)) return false;
  int32_t cx[4] = {b.xlo, b.xhi, b.xhi, b.xlo};
  int32_t cy[4] = {b.ylo, b.ylo, b.yhi, b.yhi};
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) & 3;
    if (segments_meet(x1, y1, x2, y2, cx[i], cy[i], cx[j], cy[j])) return true;
  }
  return false;
}
