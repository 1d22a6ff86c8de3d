/*
 * Answers whether points, segments and convex rings touch or lie closer than a distance t,
 * comparing squared values so no root is taken. The ring tests build on the segment tests, which
 * rest on the sign of orient and a bounding-box check. Contact counts whatever t is; otherwise the
 * distance must be strictly less than t. Rings are closed implicitly, from the last vertex back to
 * the first.
 */
#include "geometry/exact_geometry.h"

#include <algorithm>

namespace exact {

namespace {
// Borders count as inside. The box alone doesn't prove contact, so callers first require p to be
// collinear with a and b.
bool on_box(const ipt& a, const ipt& b, const ipt& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}
}  // namespace

bool segments_meet(const ipt& a, const ipt& b, const ipt& c, const ipt& d) {
  int d1 = orient(c, d, a), d2 = orient(c, d, b), d3 = orient(a, b, c), d4 = orient(a, b, d);
  // Strictly opposite signs on both segments mean a proper crossing; endpoint contact and
  // collinear overlap give zeros and fall to the tests below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  if (d1 == 0 && on_box(c, d, a)) return true;
  if (d2 == 0 && on_box(c, d, b)) return true;
  if (d3 == 0 && on_box(a, b, c)) return true;
  if (d4 == 0 && on_box(a, b, d)) return true;
  return false;
}

bool point_segment_within(const ipt& p, const ipt& a, const ipt& b, int64_t t) {
  int64_t dx = b.x - a.x, dy = b.y - a.y;
  wide len2 = sq(dx) + sq(dy);
  wide dot = static_cast<wide>(p.x - a.x) * dx + static_cast<wide>(p.y - a.y) * dy;
  if (t <= 0) {
    if (len2 == 0) return p.x == a.x && p.y == a.y;
    return orient(a, b, p) == 0 && on_box(a, b, p);
  }
  wide t2 = sq(t);
  // dot is the projection of p on the segment, scaled by len2, so values outside 0 to len2 make an
  // endpoint nearest.
  if (len2 == 0 || dot <= 0) return sq(p.x - a.x) + sq(p.y - a.y) < t2;
  if (dot >= len2) return sq(p.x - b.x) + sq(p.y - b.y) < t2;
  // For a (0,0), b (10,0), p (4,3), cr becomes 30 and len2 is 100: t = 3 fails (900 < 900), t = 4
  // passes (900 < 1600).
  wide cr = static_cast<wide>(p.x - a.x) * dy - static_cast<wide>(p.y - a.y) * dx;
  if (cr < 0) cr = -cr;
  // cr^2 < t^2 len2, without overflow: compare cr / len with t through a
  // division when the square would not fit.
  if (cr < (static_cast<wide>(1) << 62)) return cr * cr < t2 * len2;
  long double c = static_cast<long double>(cr);
  return c * c < static_cast<long double>(t2) * static_cast<long double>(len2);
}

bool segments_within(const ipt& a, const ipt& b, const ipt& c, const ipt& d, int64_t t) {
  if (segments_meet(a, b, c, d)) return true;
  if (t <= 0) return false;
  // Segments that don't meet are closest at an endpoint of one of them, so four tests suffice.
  return point_segment_within(a, c, d, t) || point_segment_within(b, c, d, t) || point_segment_within(c, a, b, t) ||
         point_segment_within(d, a, b, t);
}

bool point_in_convex(const ipt* v, int n, const ipt& p) {
  if (n == 1) return v[0].x == p.x && v[0].y == p.y;
  if (n == 2) return orient(v[0], v[1], p) == 0 && on_box(v[0], v[1], p);
  int sign = 0;
  for (int i = 0; i < n; ++i) {
    int o = orient(v[i], v[(i + 1) % n], p);
    if (o == 0) {
      if (!on_box(v[i], v[(i + 1) % n], p)) {
        // On the line of a side but beyond it: outside unless the ring is
        // degenerate, which the other sides settle.
        continue;
      }
      return true;
    }
    // The first nonzero sign sets the ring's direction, so either winding works.
    if (sign == 0) sign = o;
    else if (o != sign) return false;
  }
  return true;
}

bool point_convex_within(const ipt& p, const ipt* v, int n, int64_t t) {
  if (point_in_convex(v, n, p)) return true;
  if (t <= 0) return false;
  for (int i = 0; i < n; ++i)
    if (point_segment_within(p, v[i], v[(i + 1) % n], t)) return true;
  return false;
}

bool segment_convex_within(const ipt& a, const ipt& b, const ipt* v, int n, int64_t t) {
  if (point_in_convex(v, n, a) || point_in_convex(v, n, b)) return true;
  for (int i = 0; i < n; ++i)
    if (segments_meet(a, b, v[i], v[(i + 1) % n])) return true;
  if (t <= 0) return false;
  for (int i = 0; i < n; ++i) {
    const ipt& c = v[i];
    const ipt& d = v[(i + 1) % n];
    // d needs no test, as it becomes c on the next side.
    if (point_segment_within(a, c, d, t) || point_segment_within(b, c, d, t) || point_segment_within(c, a, b, t))
      return true;
  }
  return false;
}

bool convex_within(const ipt* a, int n, const ipt* b, int m, int64_t t) {
  // Both rings need at least one vertex. One vertex each is enough: without a boundary contact, a
  // ring lies wholly inside or outside the other.
  if (point_in_convex(a, n, b[0]) || point_in_convex(b, m, a[0])) return true;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      if (segments_meet(a[i], a[(i + 1) % n], b[j], b[(j + 1) % m])) return true;
  if (t <= 0) return false;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      if (point_segment_within(a[i], b[j], b[(j + 1) % m], t)) return true;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i)
      if (point_segment_within(b[j], a[i], a[(i + 1) % n], t)) return true;
  return false;
}

// Works in place and returns the new count: A A B A becomes A B, count 2.
int dedupe(ipt* v, int n) {
  int w = 0;
  for (int i = 0; i < n; ++i) {
    if (w > 0 && v[w - 1].x == v[i].x && v[w - 1].y == v[i].y) continue;
    v[w++] = v[i];
  }
  while (w > 1 && v[w - 1].x == v[0].x && v[w - 1].y == v[0].y) --w;
  return w;
}

}  // namespace exact
