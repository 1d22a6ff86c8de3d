/*
 * Builds keep-out octagons around boxes, circles and paths, and answers side, crossing and
 * distance questions about segments and boxes. Boxes and circles both go through
 * octagon_around_box, whereas a path starts from outline corners in a fixed order, to which edges
 * and chamfers are fitted by index. Those path chamfers are rounded separately from the edges, and
 * square_octagon_chamfers can bring them back to 45 degrees afterwards. The line tests share one
 * 64-bit cross product, whose sign gives the side.
 */
#include "geometry/octilinear.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/box.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

constexpr double kTan22 = 0.41421356237309515;
constexpr double kRoot2 = 1.4142135623730951;

// Rounds positive values up, except that a fraction below about 0.0001 is dropped. The cast
// truncates toward zero, so -2.5 gives -1.
int32_t trunc_up(double v) { return static_cast<int32_t>(v + 0.9999); }

// The outline corners clockwise from the one with the smallest x (the
// smallest y on a tie), repeated to four when fewer are distinct.
void outline_corners(const shape_typ* path, octo_point q[4], int* distinct) {
  int32_t xs[4], ys[4];
  shape_outline_points(path, xs, ys);
  octo_point p[4];
  int n = 0;
  for (int i = 0; i < 4; ++i) {
    bool seen = false;
    for (int j = 0; j < n; ++j) seen = seen || (p[j].x == xs[i] && p[j].y == ys[i]);
    if (!seen) p[n++] = {xs[i], ys[i]};
  }
  *distinct = n;
  // Rotating keeps the cyclic order and makes q[0] the west corner, which the edge formulas rely
  // on.
  int first = 0;
  for (int i = 1; i < n; ++i)
    if (p[i].x < p[first].x || (p[i].x == p[first].x && p[i].y < p[first].y)) first = i;
  octo_point r[4];
  for (int i = 0; i < n; ++i) r[i] = p[(first + i) % n];
  if (n == 4) {
    for (int i = 0; i < 4; ++i) q[i] = r[i];
  } else if (n == 1) {
    for (int i = 0; i < 4; ++i) q[i] = r[0];
  } else if (n == 2) {
    // A vertical pair becomes lower, upper, upper, lower; any other pair becomes west, west, east,
    // east. Either way q[0] and q[1] serve the west side, q[2] and q[3] the east.
    const bool vertical = r[0].x == r[1].x;
    q[0] = r[0];
    q[1] = vertical ? r[1] : r[0];
    q[2] = r[1];
    q[3] = vertical ? r[0] : r[1];
  } else {
    q[0] = r[0], q[1] = r[1], q[2] = r[2], q[3] = r[2];
  }
}

// Positive when p lies left of a to b with y pointing up. The operands are widened before
// subtracting, so the differences cannot overflow.
int64_t cross(octo_point a, octo_point b, octo_point p) {
  return (static_cast<int64_t>(b.x) - a.x) * (static_cast<int64_t>(p.y) - a.y) -
         (static_cast<int64_t>(b.y) - a.y) * (static_cast<int64_t>(p.x) - a.x);
}

bool on_segment(octo_point p, octo_point a, octo_point b) {
  return cross(a, b, p) == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
         p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

// Shared by all calls, so the message is printed at most ten times per run.
int diagonal_warnings = 0;

}  // namespace

int32_t octagon_chamfer(int32_t margin) { return trunc_up(margin * kTan22); }

// A box 0..100 with margin 10 has k = 5: the west edge ends at (-10, 105) and the north edge
// starts at (-5, 110). Both steps are a - k, so these chamfers are exactly 45 degrees.
void octagon_around_box(octagon_corners* o, const box_typ& b, int32_t a) {
  const int32_t k = octagon_chamfer(a);
  const int32_t xs[8] = {b.xlo - a, b.xlo - a, b.xlo - k, b.xhi + k, b.xhi + a, b.xhi + a, b.xhi + k, b.xlo - k};
  const int32_t ys[8] = {b.ylo - k, b.yhi + k, b.yhi + a, b.yhi + a, b.yhi + k, b.ylo - k, b.ylo - a, b.ylo - a};
  for (int i = 0; i < 8; ++i) o->x[i] = xs[i], o->y[i] = ys[i];
}

void octagon_around_shape(octagon_corners* o, const shape_typ* s, int32_t a) {
  // A null shape leaves the octagon as it was.
  if (!s) return;
  if (s->shapeKind() == CIRCLE) {
    octagon_around_box(o, box_typ(s->xpt, s->ypt, s->xpt, s->ypt), a + s->diameter / 2);
    return;
  }
  if (s->shapeKind() != PATH) {
    octagon_around_box(o, box_typ(s->xlo, s->ylo, s->xhi, s->yhi), a);
    return;
  }
  const int32_t h = s->diameter / 2;
  octo_point q[4];
  int distinct = 4;
  outline_corners(s, q, &distinct);
  // On a diagonal path the four corners are the west, north, east and south extremes, so each edge
  // is centred on one corner instead of spanning two.
  const bool diagonal = s->dir() > 4;
  int32_t* x = o->x;
  int32_t* y = o->y;
  if (is_ic_mode()) {
    // The margin alone, from the outline's corners.
    const int32_t k = octagon_chamfer(a);
    x[0] = x[1] = q[0].x - a;
    y[2] = y[3] = q[1].y + a;
    x[4] = x[5] = q[2].x + a;
    y[6] = y[7] = q[3].y - a;
    if (!diagonal) {
      y[0] = q[0].y - k, y[1] = q[1].y + k, x[2] = q[1].x - k, x[3] = q[2].x + k;
      y[4] = q[2].y + k, y[5] = q[3].y - k, x[6] = q[3].x + k, x[7] = q[0].x - k;
    } else {
      y[0] = q[0].y - k, y[1] = q[0].y + k, x[2] = q[1].x - k, x[3] = q[1].x + k;
      y[4] = q[2].y + k, y[5] = q[2].y - k, x[6] = q[3].x + k, x[7] = q[3].x - k;
    }
    return;
  }
  // Outside IC mode the edges come from the centre line's ends plus half the width; only the
  // chamfers use the outline corners.
  const int32_t exlo = std::min(s->xpt, s->xsize), exhi = std::max(s->xpt, s->xsize);
  const int32_t eylo = std::min(s->ypt, s->ysize), eyhi = std::max(s->ypt, s->ysize);
  x[0] = x[1] = exlo - h - a;
  y[2] = y[3] = eyhi + h + a;
  x[4] = x[5] = exhi + h + a;
  y[6] = y[7] = eylo - h - a;
  if (!diagonal) {
    // With a = 20 and h = 10 this is 8.28 - 5.86 = 2.43, rounded up to 3. A path wide for its
    // margin makes it negative, and the edges then end inside the outline's corners.
    const int32_t i = trunc_up(a * kTan22 - h * kTan22 * kRoot2);
    y[0] = q[0].y - i, y[1] = q[1].y + i, x[2] = q[1].x - i, x[3] = q[2].x + i;
    y[4] = q[2].y + i, y[5] = q[3].y - i, x[6] = q[3].x + i, x[7] = q[0].x - i;
  } else {
    if (distinct == 2 && trace_output_on && diagonal_warnings < 10) {
      ++diagonal_warnings;
      out_printf("### octagon based on non-orthogonal path may be wrong\n");
    }
    const int32_t j = trunc_up(a * kTan22 + h * kTan22);
    y[0] = q[0].y - j, y[1] = q[0].y + j, x[2] = q[1].x - j, x[3] = q[1].x + j;
    y[4] = q[2].y + j, y[5] = q[2].y - j, x[6] = q[3].x + j, x[7] = q[3].x - j;
  }
}

// The first corner of each edge decides the shared coordinate, and this must happen before the
// chamfers are measured.
void square_octagon_chamfers(octagon_corners* o) {
  int32_t* x = o->x;
  int32_t* y = o->y;
  x[1] = x[0], y[3] = y[2], x[5] = x[4], y[7] = y[6];
  // Each chamfer: its corner on the west or east edge (index w) and on the
  // north or south edge (index n).
  const int chamfers[4][2] = {{1, 2}, {4, 3}, {5, 6}, {0, 7}};
  for (const auto& c : chamfers) {
    const int w = c[0], n = c[1];
    const int32_t dx = std::abs(x[n] - x[w]), dy = std::abs(y[n] - y[w]);
    if (dx < dy) {
      // The corner on the side edge moves along it, away from its middle.
      const int32_t mid = (w == 0 || w == 1) ? (y[0] + y[1]) / 2 : (y[4] + y[5]) / 2;
      // For (-10, 100) to (-5, 110), dx is 5 and dy 10, so y rises by 5 to 105 and the steps
      // match. The middle is taken afresh for each chamfer because earlier ones may have moved the
      // edge's other end.
      y[w] += y[w] >= mid ? dy - dx : dx - dy;
    } else if (dx > dy) {
      const int32_t mid = (n == 2 || n == 3) ? (x[2] + x[3]) / 2 : (x[6] + x[7]) / 2;
      x[n] += x[n] >= mid ? dx - dy : dy - dx;
    }
  }
}

bool octilinear_crossing(octo_point* out, octo_point a1, octo_point a2, octo_point b1, octo_point b2) {
  // Each pair tells on which side of one segment the other's ends lie. out is written only when
  // the result is true.
  const int64_t d1 = cross(b1, b2, a1), d2 = cross(b1, b2, a2);
  const int64_t d3 = cross(a1, a2, b1), d4 = cross(a1, a2, b2);
  if (d1 == 0 && d2 == 0) {
    if (on_segment(a1, b1, b2)) return *out = a1, true;
    if (on_segment(a2, b1, b2)) return *out = a2, true;
    return false;
  }
  // Only strictly equal sides rule out a meeting, so touching ends pass. Past this test d1 and d2
  // differ, which keeps the division below from being by zero.
  if (((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)) || ((d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0))) return false;
  // The lines are octilinear, so the meeting point lies on whole numbers
  // or halves; the parameter along a1-a2 gives it.
  const double t = static_cast<double>(d1) / static_cast<double>(d1 - d2);
  // A half is rounded away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  out->x = static_cast<int32_t>(std::lround(a1.x + t * (static_cast<double>(a2.x) - a1.x)));
  out->y = static_cast<int32_t>(std::lround(a1.y + t * (static_cast<double>(a2.y) - a1.y)));
  return true;
}

bool octilinear_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = std::llabs(static_cast<int64_t>(x2) - x1), dy = std::llabs(static_cast<int64_t>(y2) - y1);
  return (dx != 0 || dy != 0) && (dx == 0 || dy == 0 || dx == dy);
}

// A point on the line is neither left nor right, and neither is any point when a equals b.
bool point_left_of_line(octo_point p, octo_point a, octo_point b) { return cross(a, b, p) > 0; }
bool point_right_of_line(octo_point p, octo_point a, octo_point b) { return cross(a, b, p) < 0; }

int32_t box_separation(const box_typ& a, const box_typ& b) {
  const int64_t gx = std::max<int64_t>({0, static_cast<int64_t>(b.xlo) - a.xhi, static_cast<int64_t>(a.xlo) - b.xhi});
  const int64_t gy = std::max<int64_t>({0, static_cast<int64_t>(b.ylo) - a.yhi, static_cast<int64_t>(a.ylo) - b.yhi});
  if (gx == 0) return static_cast<int32_t>(gy);
  if (gy == 0) return static_cast<int32_t>(gx);
  // Gaps of 5 and 5 give 7.07, returned as 7.
  return static_cast<int32_t>(std::sqrt(static_cast<double>(gx * gx + gy * gy)));
}
