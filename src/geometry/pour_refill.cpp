#include "geometry/pour_refill.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "geometry/boolean/sla.h"

namespace {

// Sides of the polygon standing for a round end; its sides touch the circle
// from outside, so the polygon holds the whole disc.
constexpr int kRoundSides = 16;

// The corners of a polygon of kRoundSides sides around a disc of radius r,
// each rounded away from the centre.
void round_corners(sla_point c, double r, std::vector<sla_point>& out) {
  const double pi = std::acos(-1.0);
  const double corner = r / std::cos(pi / kRoundSides) + 1.0;
  for (int i = 0; i < kRoundSides; ++i) {
    const double t = (2 * i + 1) * pi / kRoundSides;
    const double dx = corner * std::cos(t), dy = corner * std::sin(t);
    const double x = dx >= 0 ? std::ceil(c.x + dx) : std::floor(c.x + dx);
    const double y = dy >= 0 ? std::ceil(c.y + dy) : std::floor(c.y + dy);
    out.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
  }
}

int64_t cross(sla_point o, sla_point a, sla_point b) {
  return (static_cast<int64_t>(a.x) - o.x) * (static_cast<int64_t>(b.y) - o.y) -
         (static_cast<int64_t>(a.y) - o.y) * (static_cast<int64_t>(b.x) - o.x);
}

// The convex hull, counter-clockwise.
sla_ring convex_hull(std::vector<sla_point> pts) {
  std::sort(pts.begin(), pts.end(), [](sla_point p, sla_point q) { return p.x != q.x ? p.x < q.x : p.y < q.y; });
  pts.erase(std::unique(pts.begin(), pts.end(), [](sla_point p, sla_point q) { return p.x == q.x && p.y == q.y; }),
            pts.end());
  if (pts.size() < 3) return sla_ring(pts.begin(), pts.end());
  sla_ring hull(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  hull.resize(k - 1);
  return hull;
}

// A segment with round ends of radius r.
sla_ring round_segment(sla_point a, sla_point b, double r) {
  std::vector<sla_point> pts;
  round_corners(a, r, pts);
  if (a.x != b.x || a.y != b.y) round_corners(b, r, pts);
  return convex_hull(std::move(pts));
}

struct box {
  int32_t xlo, ylo, xhi, yhi;
};

box ring_box(const sla_ring& r) {
  box b{r[0].x, r[0].y, r[0].x, r[0].y};
  for (sla_point p : r) {
    b.xlo = std::min(b.xlo, p.x);
    b.ylo = std::min(b.ylo, p.y);
    b.xhi = std::max(b.xhi, p.x);
    b.yhi = std::max(b.yhi, p.y);
  }
  return b;
}

bool boxes_meet(const box& a, const box& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

int sign(int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

bool on_segment(sla_point p, sla_point q, sla_point r) {
  return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
         r.y <= std::max(p.y, q.y);
}

// Whether the closed segments pq and rs have a point in common.
bool segments_meet(sla_point p, sla_point q, sla_point r, sla_point s) {
  const int d1 = sign(cross(r, s, p)), d2 = sign(cross(r, s, q));
  const int d3 = sign(cross(p, q, r)), d4 = sign(cross(p, q, s));
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && on_segment(r, s, p)) || (d2 == 0 && on_segment(r, s, q)) ||
         (d3 == 0 && on_segment(p, q, r)) || (d4 == 0 && on_segment(p, q, s));
}

bool vertex_in(const sla_ring& a, const sla_ring& b) {
  if (b.size() < 3) return false;
  for (sla_point p : a)
    if (pointInPolygon(p, static_cast<int>(b.size()), b.data()) != 0) return true;
  return false;
}

int find_root(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

pour_copper pour_copper::polygon(sla_ring r, int32_t clearance) {
  pour_copper c;
  c.form = kind::polygon;
  c.ring = std::move(r);
  c.clearance = clearance;
  return c;
}

pour_copper pour_copper::segment(sla_point a, sla_point b, int32_t radius, int32_t clearance) {
  pour_copper c;
  c.form = kind::segment;
  c.a = a;
  c.b = b;
  c.radius = radius;
  c.clearance = clearance;
  return c;
}

pour_copper pour_copper::disc(sla_point c, int32_t radius, int32_t clearance) {
  return segment(c, c, radius, clearance);
}

void grown_copper_rings(const pour_copper& copper, int32_t grow, std::vector<sla_ring>& out) {
  if (copper.form == pour_copper::kind::segment) {
    const double r = static_cast<double>(copper.radius) + grow;
    if (r > 0) out.push_back(round_segment(copper.a, copper.b, r));
    else out.push_back({copper.a, copper.b});
    return;
  }
  const sla_ring& ring = copper.ring;
  if (ring.empty()) return;
  out.push_back(ring);
  if (grow <= 0) return;
  // What lies within `grow` of the polygon and outside it lies within
  // `grow` of one of its sides.
  for (size_t i = 0; i < ring.size(); ++i) out.push_back(round_segment(ring[i], ring[(i + 1) % ring.size()], grow));
}

bool rings_meet(const sla_ring& a, const sla_ring& b) {
  if (a.empty() || b.empty()) return false;
  if (!boxes_meet(ring_box(a), ring_box(b))) return false;
  if (vertex_in(a, b) || vertex_in(b, a)) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    const sla_point p = a[i], q = a[(i + 1) % a.size()];
    for (size_t j = 0; j < b.size(); ++j)
      if (segments_meet(p, q, b[j], b[(j + 1) % b.size()])) return true;
  }
  return false;
}

sla_ring convex_ring(std::vector<sla_point> points) { return convex_hull(std::move(points)); }

pour_refill_result refill_pour(const std::vector<sla_ring>& area, const std::vector<sla_ring>& windows,
                               const std::vector<pour_copper>& others, const std::vector<pour_copper>& anchors) {
  pour_refill_result result;
  result.anchor_group.assign(anchors.size(), -1);
  // The whole area in one operation, so that no ring is cut at a vertex limit
  // and each result is one piece of copper.
  SlaAndNotOp op(SLA_MAX_VERTICES);
  bool any = false;
  box reach{0, 0, 0, 0};
  for (const sla_ring& r : area) {
    if (r.size() < 3) continue;
    const box b = ring_box(r);
    if (!any) reach = b;
    reach = {std::min(reach.xlo, b.xlo), std::min(reach.ylo, b.ylo), std::max(reach.xhi, b.xhi),
             std::max(reach.yhi, b.yhi)};
    any = true;
    op.addRing(r, 0);
  }
  if (!any) {
    result.ok = true;
    return result;
  }
  for (const sla_ring& w : windows)
    if (w.size() >= 3) op.addRing(w, 1);
  std::vector<sla_ring> grown;
  for (const pour_copper& c : others) {
    grown.clear();
    grown_copper_rings(c, c.clearance, grown);
    for (const sla_ring& g : grown)
      if (g.size() >= 3 && boxes_meet(ring_box(g), reach)) op.addRing(g, 1);
  }
  if (!op.perform()) return result;
  std::vector<sla_ring> cut;
  for (const SlaPolygon* p : op.results()) cut.push_back(p->ring());

  // Pieces joined through own copper fall into one group; pieces that no own
  // copper reaches are dropped.
  std::vector<int> parent(cut.size());
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<bool> reached(cut.size(), false);
  std::vector<int> anchor_piece(anchors.size(), -1);
  std::vector<box> cut_boxes;
  for (const sla_ring& r : cut) cut_boxes.push_back(ring_box(r));
  for (size_t i = 0; i < anchors.size(); ++i) {
    grown.clear();
    grown_copper_rings(anchors[i], 0, grown);
    for (const sla_ring& g : grown) {
      if (g.empty()) continue;
      const box gb = ring_box(g);
      for (size_t k = 0; k < cut.size(); ++k) {
        if (!boxes_meet(gb, cut_boxes[k]) || !rings_meet(g, cut[k])) continue;
        reached[k] = true;
        if (anchor_piece[i] < 0) anchor_piece[i] = static_cast<int>(k);
        else parent[find_root(parent, static_cast<int>(k))] = find_root(parent, anchor_piece[i]);
      }
    }
  }
  std::vector<int> group_of_root(cut.size(), -1);
  int groups = 0;
  for (size_t k = 0; k < cut.size(); ++k) {
    if (!reached[k]) continue;
    const int root = find_root(parent, static_cast<int>(k));
    if (group_of_root[root] < 0) group_of_root[root] = groups++;
    result.pieces.push_back(std::move(cut[k]));
    result.piece_group.push_back(group_of_root[root]);
  }
  for (size_t i = 0; i < anchors.size(); ++i)
    if (anchor_piece[i] >= 0) result.anchor_group[i] = group_of_root[find_root(parent, anchor_piece[i])];
  result.ok = true;
  return result;
}
