// Quarter arcs against other shapes.  An arc of width w is the set of points
// within w/2 of its quarter-circle centre curve; a shape conflicts with it
// when it comes closer than that plus the clearance to the curve.  The
// distance to the curve is the radial distance for points in the arc's
// quadrant and the distance to the nearer end otherwise.
#include <algorithm>
#include <cmath>

#include "geometry/clearance_tests.h"
#include "geometry/exact_geometry.h"
#include "geometry/path_outline_halves.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/trapezoid.h"

namespace {

using exact::ipt;
using exact::sq;
using exact::wide;

// Centre, radius, quadrant and the two end points of a centre curve. All of them must share one
// scale, either plain or doubled units, because the tests below mix them freely.
struct arc_curve {
  int64_t cx = 0, cy = 0, r = 0;
  int dir = 0;
  ipt e1, e2;
};

arc_curve curve_of(const shape_typ* arc) {
  arc_curve c;
  int32_t cx, cy;
  arc_centre(arc, cx, cy);
  c.cx = cx, c.cy = cy;
  // The centre shares its x with one of the ends, so one term is zero and the other is the radius.
  // Ends at x 10 and 4 with the centre at x 4 give 6 + 0 = 6.
  c.r = std::llabs(static_cast<int64_t>(arc->xpt) - cx) + std::llabs(static_cast<int64_t>(arc->xsize) - cx);
  c.dir = arc->dir();
  c.e1 = {arc->xpt, arc->ypt};
  c.e2 = {arc->xsize, arc->ysize};
  return c;
}

// Takes long double because callers also pass computed crossings and feet that are not whole
// numbers. The bounds are inclusive, so both ends of the curve count as inside.
bool in_quadrant(const arc_curve& c, long double x, long double y) {
  switch (c.dir) {
    case DIR_ARC_UR: return x >= c.cx && y >= c.cy;
    case DIR_ARC_LL: return x <= c.cx && y <= c.cy;
    case DIR_ARC_LR: return x >= c.cx && y <= c.cy;
    case DIR_ARC_UL: return x <= c.cx && y >= c.cy;
    default: return true;
  }
}

// The point comes closer than t to the curve.
bool point_curve_within(const arc_curve& c, const ipt& p, int64_t t) {
  if (in_quadrant(c, p.x, p.y)) {
    wide d2 = sq(p.x - c.cx) + sq(p.y - c.cy);
    // A reach of zero leaves only an exact hit, since the strict comparisons below could never
    // both hold.
    if (t <= 0) return d2 == sq(c.r);
    bool outer = d2 < sq(c.r + t);
    // With r = 10 and t = 3 the squared distance must lie strictly between 49 and 169. Once t
    // exceeds r the band has no hole, and squaring the negative difference would wrongly create
    // one.
    bool inner = c.r - t < 0 || d2 > sq(c.r - t);
    return outer && inner;
  }
  if (t <= 0) return false;
  return sq(p.x - c.e1.x) + sq(p.y - c.e1.y) < sq(t) || sq(p.x - c.e2.x) + sq(p.y - c.e2.y) < sq(t);
}

// The segment meets the curve.
bool segment_meets_curve(const arc_curve& c, const ipt& a, const ipt& b) {
  // Puts a + u(b - a) into the circle equation and solves the quadratic for u; the segment covers
  // u from 0 to 1. From the centre to (10, 0) with r = 5 the roots are -0.5 and 0.5, and only the
  // second lies on the segment.
  long double ax = a.x - c.cx, ay = a.y - c.cy, dx = b.x - a.x, dy = b.y - a.y;
  long double qa = dx * dx + dy * dy, qb = 2 * (ax * dx + ay * dy), qc = ax * ax + ay * ay - static_cast<long double>(c.r) * c.r;
  // A segment of no length would divide by zero below, so it is tested as a point.
  if (qa == 0) return qc == 0 && in_quadrant(c, a.x, a.y);
  long double disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return false;
  long double s = std::sqrt(disc);
  for (long double u : {(-qb - s) / (2 * qa), (-qb + s) / (2 * qa)}) {
    if (u < 0 || u > 1) continue;
    if (in_quadrant(c, a.x + u * dx, a.y + u * dy)) return true;
  }
  return false;
}

// The smallest distance occurs at a crossing, at an end of the segment, at an end of the curve, or
// at the foot of the perpendicular from the centre. Each case is tried in turn, and the first hit
// settles it.
bool segment_curve_within(const arc_curve& c, const ipt& a, const ipt& b, int64_t t) {
  if (segment_meets_curve(c, a, b)) return true;
  if (t <= 0) return false;
  if (point_curve_within(c, a, t) || point_curve_within(c, b, t)) return true;
  if (exact::point_segment_within(c.e1, a, b, t) || exact::point_segment_within(c.e2, a, b, t)) return true;
  // The point of the segment's line nearest the centre, when it lies inside
  // the segment and in the quadrant.
  int64_t dx = b.x - a.x, dy = b.y - a.y;
  wide len2 = sq(dx) + sq(dy);
  if (len2 == 0) return false;
  wide dot = static_cast<wide>(c.cx - a.x) * dx + static_cast<wide>(c.cy - a.y) * dy;
  // A foot at or beyond an end adds nothing, as the ends were tested above. This also keeps the
  // division below within the segment.
  if (dot <= 0 || dot >= len2) return false;
  long double fx = a.x + static_cast<long double>(dot) / static_cast<long double>(len2) * dx;
  long double fy = a.y + static_cast<long double>(dot) / static_cast<long double>(len2) * dy;
  if (!in_quadrant(c, fx, fy)) return false;
  // The cross product squared over the squared length is the squared distance from the centre to
  // the line, which is then held against the same band as a single point.
  wide cr = static_cast<wide>(c.cx - a.x) * dy - static_cast<wide>(c.cy - a.y) * dx;
  long double h2 = static_cast<long double>(cr) * static_cast<long double>(cr) / static_cast<long double>(len2);
  long double lo = static_cast<long double>(c.r - t), hi = static_cast<long double>(c.r + t);
  return h2 < hi * hi && (lo < 0 || h2 > lo * lo);
}

// Expects the corners of a convex shape in order round its edge, and may rewrite v while dropping
// repeated corners. A curve lying wholly inside the shape comes near no edge if the shape is
// large, so its ends are tested for containment first.
bool ring_curve_within(const arc_curve& c, ipt* v, int n, int64_t t) {
  n = exact::dedupe(v, n);
  if (exact::point_in_convex(v, n, c.e1) || exact::point_in_convex(v, n, c.e2)) return true;
  if (n == 1) return point_curve_within(c, v[0], t);
  for (int i = 0; i < n; ++i)
    if (segment_curve_within(c, v[i], v[(i + 1) % n], t)) return true;
  return false;
}

// Here t is the full distance between the two centre curves, with both half widths already
// included. End points go first; the later steps only need to find approaches between interior
// points.
bool curves_within(const arc_curve& a, const arc_curve& b, int64_t t) {
  if (point_curve_within(a, b.e1, t) || point_curve_within(a, b.e2, t) || point_curve_within(b, a.e1, t) ||
      point_curve_within(b, a.e2, t))
    return true;
  long double dx = b.cx - a.cx, dy = b.cy - a.cy;
  long double d = std::sqrt(dx * dx + dy * dy);
  // Concentric curves in the same quadrant keep a constant gap equal to the difference of radii.
  // In different quadrants the closest points are ends, which were tested above.
  if (d == 0) return a.dir == b.dir && std::llabs(a.r - b.r) < t;
  // Crossings of the two circles.
  long double ra = a.r, rb = b.r;
  // The circles meet only if they are neither too far apart nor one inside the other.
  if (d <= ra + rb && d >= std::fabs(ra - rb)) {
    // Distance from a's centre to the chord through both crossings, with h half that chord. Two
    // radii of 5 at d = 6 give along = 3 and h = 4. Where the circles just touch, rounding can
    // make h2 slightly negative, hence the clamp.
    long double along = (d * d + ra * ra - rb * rb) / (2 * d);
    long double h2 = ra * ra - along * along;
    long double h = h2 > 0 ? std::sqrt(h2) : 0;
    long double mx = a.cx + along * dx / d, my = a.cy + along * dy / d;
    for (int s : {-1, 1}) {
      long double px = mx - s * h * dy / d, py = my + s * h * dx / d;
      if (in_quadrant(a, px, py) && in_quadrant(b, px, py)) return true;
    }
  }
  if (t <= 0) return false;
  // Points facing each other along the line of the centres.
  long double ux = dx / d, uy = dy / d;
  // Both signs are needed on each circle, since with one circle inside the other the facing points
  // lie on the same side. Radii 10 and 3 with centres 2 apart face each other at 10 and 5, a gap
  // of 5.
  for (int s1 : {-1, 1})
    for (int s2 : {-1, 1}) {
      long double p1x = a.cx + s1 * ra * ux, p1y = a.cy + s1 * ra * uy;
      long double p2x = b.cx + s2 * rb * ux, p2y = b.cy + s2 * rb * uy;
      if (!in_quadrant(a, p1x, p1y) || !in_quadrant(b, p2x, p2y)) continue;
      long double gx = p2x - p1x, gy = p2y - p1y;
      if (gx * gx + gy * gy < static_cast<long double>(t) * t) return true;
    }
  return false;
}

// The arc tests measure in half units: the curve and the other shape are
// doubled, so that an arc, a path or a circle of odd width keeps its true
// half.  `clearance_halves` is twice the clearance plus the arc's width.
arc_curve doubled_curve_of(const shape_typ* arc) {
  arc_curve c = curve_of(arc);
  c.cx *= 2, c.cy *= 2, c.r *= 2;
  c.e1 = {2 * c.e1.x, 2 * c.e1.y}, c.e2 = {2 * c.e2.x, 2 * c.e2.y};
  return c;
}

// In half units a half width equals the full width, so width 5 and clearance 3 give 11, that is
// 5.5 units.
int64_t arc_reach_halves(const shape_typ* arc) {
  return static_cast<int64_t>(arc->diameter) + 2 * static_cast<int64_t>(check_clearance());
}

ipt doubled(int64_t x, int64_t y) { return {2 * x, 2 * y}; }

}  // namespace

// Relies on the four arc directions being consecutive values, from DIR_ARC_UR up to DIR_ARC_UL.
bool is_arc_dir(int dir) { return dir >= DIR_ARC_UR && dir <= DIR_ARC_UL; }

bool is_quarter_arc(const shape_typ* s) {
  return s->shapeKind() == ARC || (s->shapeKind() == PATH && is_arc_dir(s->dir()));
}

// The centre is the corner of the box round the two ends that lies opposite the bulge. An upper
// right arc from (10, 5) to (4, 11) has its centre at (4, 5).
void arc_centre(const shape_typ* arc, int32_t& cx, int32_t& cy) {
  int32_t xs = std::min(arc->xpt, arc->xsize), xl = std::max(arc->xpt, arc->xsize);
  int32_t ys = std::min(arc->ypt, arc->ysize), yl = std::max(arc->ypt, arc->ysize);
  switch (arc->dir()) {
    case DIR_ARC_UR: cx = xs, cy = ys; break;
    case DIR_ARC_LL: cx = xl, cy = yl; break;
    case DIR_ARC_LR: cx = xs, cy = yl; break;
    case DIR_ARC_UL: cx = xl, cy = ys; break;
    default: cx = xs, cy = ys; break;
  }
}

void arc_to_circle(const shape_typ* arc, shape_typ& circle) {
  circle = *arc;
  int32_t cx, cy;
  arc_centre(arc, cx, cy);
  int64_t r = std::llabs(static_cast<int64_t>(arc->xpt) - cx) + std::llabs(static_cast<int64_t>(arc->xsize) - cx);
  circle.setShapeKind(CIRCLE);
  circle.setXYpt(cx, cy);
  // The circle reaches the outer edge of the arc's stroke: width 2 and radius 6 give diameter 14.
  // The box below is derived from this value, so the diameter must be set first.
  circle.setDiameter(static_cast<int32_t>(arc->diameter + 2 * r));
  int32_t ro = circle_box_reach(circle.diameter);
  circle.set(cx - ro, cy - ro, cx + ro, cy + ro);
}

bool point_in_arc_quadrant(int32_t x, int32_t y, int32_t cx, int32_t cy, int dir) {
  switch (dir) {
    case DIR_ARC_UR: return x >= cx && y >= cy;
    case DIR_ARC_LL: return x <= cx && y <= cy;
    case DIR_ARC_LR: return x >= cx && y <= cy;
    case DIR_ARC_UL: return x <= cx && y >= cy;
    default: return true;
  }
}

int rect_arc_overlap(const shape_typ* rect, const shape_typ* arc) {
  int d = arc->dir();
  if (d < DIR_ARC_UR || d > DIR_ARC_UL) return 0;
  ipt v[4] = {doubled(rect->xlo, rect->ylo), doubled(rect->xhi, rect->ylo), doubled(rect->xhi, rect->yhi),
              doubled(rect->xlo, rect->yhi)};
  return ring_curve_within(doubled_curve_of(arc), v, 4, arc_reach_halves(arc)) ? 1 : 0;
}

// The circle is reduced to its centre and its radius moves into the reach; in half units that
// radius is the whole diameter.
int circle_arc_overlap(const shape_typ* circle, const shape_typ* arc) {
  return point_curve_within(doubled_curve_of(arc), doubled(circle->xpt, circle->ypt),
                            arc_reach_halves(arc) + circle->diameter)
             ? 1
             : 0;
}

int path_arc_overlap(const shape_typ* path, const shape_typ* arc) {
  const arc_curve c = doubled_curve_of(arc);
  const int64_t t = arc_reach_halves(arc);
  // A square-ended path is tested by its outline, which already contains its width, so t stays as
  // it is. Otherwise the centre line is tested and the path's width is added to t.
  if (path->squareMode() && path->diameter > 0) {
    ipt v[4];
    const int n = path_outline_halves(path, v);
    return ring_curve_within(c, v, n, t) ? 1 : 0;
  }
  return segment_curve_within(c, doubled(path->xpt, path->ypt), doubled(path->xsize, path->ysize),
                              t + path->diameter)
             ? 1
             : 0;
}

int arc_arc_overlap(const shape_typ* a, const shape_typ* b) {
  // The clearance comes in through the first arc's reach alone; adding the second arc's reach as
  // well would count it twice.
  return curves_within(doubled_curve_of(a), doubled_curve_of(b), arc_reach_halves(a) + b->diameter) ? 1 : 0;
}

int trapezoid_arc_overlap(const shape_typ* trapezoid, const shape_typ* arc) {
  corner_point p[4];
  triangle_vertices(trapezoid, p[0], p[1], p[2], p[3]);
  // Corners 3 and 2 are swapped so that the ring runs round the shape instead of crossing itself.
  ipt v[4] = {doubled(p[0].x, p[0].y), doubled(p[1].x, p[1].y), doubled(p[3].x, p[3].y), doubled(p[2].x, p[2].y)};
  return ring_curve_within(doubled_curve_of(arc), v, 4, arc_reach_halves(arc)) ? 1 : 0;
}
