// Growing and shrinking: every boundary edge sweeps a piece of band on its
// outer side (grow) or its inner side (shrink); the pieces of two edges that
// meet at a corner where their offset lines part are closed by a common
// corner point (mitred, which is square at a right angle, or clipped at an
// acute angle), and the band is then united with the layer or cut from it
// in one Boolean pass.
#include <cmath>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "geometry/boolean/sla.h"
#include "verify/layer_algebra.h"

namespace verify {

namespace {

struct vec {
  double x, y;
  vec operator+(vec o) const { return {x + o.x, y + o.y}; }
  vec operator-(vec o) const { return {x - o.x, y - o.y}; }
  vec operator*(double k) const { return {x * k, y * k}; }
};
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y; }
double cross(vec a, vec b) { return a.x * b.y - a.y * b.x; }
vec unit(vec a) {
  double l = std::hypot(a.x, a.y);
  return {a.x / l, a.y / l};
}
vec at(sla_point p) { return {double(p.x), double(p.y)}; }

// How far along the bisector an acute corner is cut (about the square root
// of two times the amount, as a Manhattan corner reaches).
constexpr double kClipReach = 1.414216;

sla_point rounded(vec v) { return {int32_t(std::floor(v.x + 0.5)), int32_t(std::floor(v.y + 0.5))}; }

struct end_points {
  std::vector<sla_point> outer;  // from the corner point out to the edge's offset line
};

bool cross_properly(sla_point a, sla_point b, sla_point c, sla_point d) {
  auto orient = [](sla_point p, sla_point q, sla_point r) {
    __int128 v = __int128(q.x - p.x) * (r.y - p.y) - __int128(q.y - p.y) * (r.x - p.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  return o1 * o2 < 0 && o3 * o4 < 0;
}

}  // namespace

layer size(const layer& in, int32_t amount) {
  if (amount == 0 || in.empty()) return in;
  const bool grow = amount > 0;
  const double a = std::abs(double(amount));
  std::vector<edge> edges = boundary_edges(in);
  const size_t n = edges.size();
  std::vector<vec> dir(n), normal(n);
  for (size_t i = 0; i < n; ++i) {
    dir[i] = unit(at(edges[i].q) - at(edges[i].p));
    // The inside lies on the left: the outer normal points right.
    normal[i] = grow ? vec{dir[i].y, -dir[i].x} : vec{-dir[i].y, dir[i].x};
  }
  std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> starting;
  for (size_t i = 0; i < n; ++i) starting[{edges[i].p.x, edges[i].p.y}].push_back(i);

  std::vector<end_points> first(n), second(n);
  for (size_t i = 0; i < n; ++i) {
    sla_point v = edges[i].q;
    auto found = starting.find({v.x, v.y});
    if (found == starting.end()) continue;
    // At a point where figures meet, the boundary goes on along the first
    // edge clockwise from the way it came.
    vec back = dir[i] * -1.0;
    size_t next = found->second.front();
    double best = 10;
    for (size_t j : found->second) {
      double ccw = std::atan2(cross(back, dir[j]), dot(back, dir[j]));
      double cw = ccw >= 0 ? 2 * M_PI - ccw : -ccw;
      if (cw <= 0) cw = 2 * M_PI;
      if (cw < best) best = cw, next = j;
    }
    size_t j = next;
    vec V = at(v);
    double turn = cross(dir[i], dir[j]);
    bool parting = grow ? turn > 1e-12 : turn < -1e-12;
    if (!parting) continue;  // plain ends, filled in below
    vec nA = normal[i], nB = normal[j];
    if (dot(dir[i], dir[j]) >= -1e-12) {
      sla_point m = rounded(V + (nA + nB) * (a / (1 + dot(nA, nB))));
      second[i].outer = {m};
      first[j].outer = {m};
    } else {
      vec u = unit(nA + nB);
      vec q1 = V + u * (kClipReach * a);
      auto on_offset = [&](vec n, vec d) {
        double t = (kClipReach * a - a * dot(u, n)) / dot(u, d);
        return rounded(V + n * a + d * t);
      };
      sla_point c = rounded(q1);
      second[i].outer = {c, on_offset(nA, dir[i])};
      first[j].outer = {c, on_offset(nB, dir[j])};
    }
  }

  std::vector<sla_ring> pieces;
  for (size_t i = 0; i < n; ++i) {
    sla_point p = edges[i].p, q = edges[i].q;
    std::vector<sla_point> o1 = first[i].outer, o2 = second[i].outer;
    if (o1.empty()) o1 = {rounded(at(p) + normal[i] * a)};
    if (o2.empty()) o2 = {rounded(at(q) + normal[i] * a)};
    // A short edge between two mitres may lean so far that the sides of its
    // piece cross: the nearer of the two offset points then serves both.
    if (cross_properly(p, o1.front(), o2.front(), q) || cross_properly(p, o1.back(), o2.back(), q)) {
      auto d2 = [](sla_point x, sla_point y) { return double(x.x - y.x) * (x.x - y.x) + double(x.y - y.y) * (x.y - y.y); };
      sla_point keep = d2(o1.back(), p) <= d2(o2.back(), q) ? o1.back() : o2.back();
      o1 = {keep};
      o2 = {keep};
    }
    sla_ring ring{p};
    ring.insert(ring.end(), o1.begin(), o1.end());
    ring.insert(ring.end(), o2.rbegin(), o2.rend());
    ring.push_back(q);
    if (twice_area(ring) != 0) pieces.push_back(std::move(ring));
  }
  layer band;
  band.figures = std::move(pieces);
  return combine(in, band, grow ? combine_op::or_ : combine_op::and_not);
}

}  // namespace verify

namespace verify {

layer size_edges(const layer& in, int32_t amount) {
  if (amount == 0 || in.empty()) return {};
  const double a = std::abs(double(amount));
  // The inside lies on an edge's left: its outer side is on the right.
  const bool outward = amount > 0;
  std::vector<sla_ring> pieces;
  for (const edge& e : edges_of(in)) {
    const vec d = unit(at(e.q) - at(e.p));
    const vec n = outward ? vec{d.y, -d.x} : vec{-d.y, d.x};
    sla_ring ring{e.p, e.q, rounded(at(e.q) + n * a), rounded(at(e.p) + n * a)};
    if (twice_area(ring) != 0) pieces.push_back(std::move(ring));
  }
  return merge(pieces);
}

}  // namespace verify

// Sums with a convex pen: a layer grown by a pen covers every point of the
// pen placed at a point of the layer.  Outside the layer such a point lies
// within the pen of a boundary point, so the layer and the hulls that the
// pen sweeps along each boundary edge make up the whole; a shrink is the
// grow of what surrounds the layer, taken away from it.
namespace verify {

namespace {

__int128 turn(sla_point o, sla_point a, sla_point b) {
  return __int128(a.x - o.x) * (b.y - o.y) - __int128(a.y - o.y) * (b.x - o.x);
}

layer grown_by_pen(const layer& in, const std::vector<sla_point>& pen) {
  std::vector<sla_ring> pieces = in.figures;
  for (const edge& e : boundary_edges(in)) {
    std::vector<sla_point> pts;
    for (const sla_point& k : pen) {
      pts.push_back({e.p.x + k.x, e.p.y + k.y});
      pts.push_back({e.q.x + k.x, e.q.y + k.y});
    }
    sla_ring h = convex_hull(std::move(pts));
    if (h.size() >= 3) pieces.push_back(std::move(h));
  }
  return merge(pieces);
}

int32_t pen_reach(const std::vector<sla_point>& pen) {
  int32_t r = 0;
  for (const sla_point& k : pen) r = std::max({r, std::abs(k.x), std::abs(k.y)});
  return r;
}

}  // namespace

layer sized_by_pen(const layer& in, const std::vector<sla_point>& pen, bool grow) {
  if (in.empty() || pen.empty()) return in;
  if (grow) return grown_by_pen(in, pen);
  box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const sla_ring& f : in.figures) {
    const box fb = bounds(f);
    b = {std::min(b.x1, fb.x1), std::min(b.y1, fb.y1), std::max(b.x2, fb.x2), std::max(b.y2, fb.y2)};
  }
  // What surrounds the layer reaches past the pen, so that the layer's
  // outer boundary shrinks as its holes grow.
  const int32_t r = pen_reach(pen) + 1;
  const layer around = complement(in, {b.x1 - r, b.y1 - r, b.x2 + r, b.y2 + r});
  std::vector<sla_point> mirrored;
  for (const sla_point& k : pen) mirrored.push_back({-k.x, -k.y});
  return combine(in, grown_by_pen(around, mirrored), combine_op::and_not);
}

std::vector<sla_point> regular_pen(int32_t amount, int sides) {
  // Flat sides at the amount from the centre, one facing along x, so that
  // four sides make the square of a Manhattan grow.
  std::vector<sla_point> pen;
  const double radius = std::abs(double(amount)) / std::cos(M_PI / sides);
  for (int k = 0; k < sides; ++k) {
    const double angle = (2 * k + 1) * M_PI / sides;
    pen.push_back(rounded({radius * std::cos(angle), radius * std::sin(angle)}));
  }
  return pen;
}

layer stretch(const layer& in, int32_t amount) {
  if (amount == 0 || in.empty()) return in;
  const int32_t a = std::abs(amount);
  std::vector<sla_ring> out;
  for (const sla_ring& f : in.figures) {
    const box b = bounds(f);
    const bool along_x = int64_t(b.x2) - b.x1 >= int64_t(b.y2) - b.y1;
    const std::vector<sla_point> pen = along_x ? std::vector<sla_point>{{-a, 0}, {a, 0}}
                                               : std::vector<sla_point>{{0, -a}, {0, a}};
    const layer one = sized_by_pen(layer{{f}}, pen, amount > 0);
    out.insert(out.end(), one.figures.begin(), one.figures.end());
  }
  return merge(out);
}

layer size_within(const layer& in, const layer& tub, int32_t amount, int sides) {
  if (amount == 0 || in.empty()) return in;
  const layer sized = sized_by_pen(in, regular_pen(amount, std::max(sides, 3)), amount > 0);
  if (amount < 0) return sized;
  return combine(in, combine(sized, tub, combine_op::and_), combine_op::or_);
}

layer grown_toward(const layer& in, const layer& toward, int32_t amount) {
  if (amount <= 0 || in.empty() || toward.empty()) return in;
  const layer near_both = combine(size(in, amount), size(toward, amount), combine_op::and_);
  return combine(in, combine(near_both, toward, combine_op::and_not), combine_op::or_);
}

layer background(const box& cell, int32_t amount, bool halo) {
  if (cell.x1 >= cell.x2 || cell.y1 >= cell.y2) return {};
  const box out{cell.x1 - amount, cell.y1 - amount, cell.x2 + amount, cell.y2 + amount};
  const layer all{{{{out.x1, out.y1}, {out.x2, out.y1}, {out.x2, out.y2}, {out.x1, out.y2}}}};
  if (!halo) return all;
  return complement(layer{{{{cell.x1, cell.y1}, {cell.x2, cell.y1}, {cell.x2, cell.y2}, {cell.x1, cell.y2}}}}, out);
}

}  // namespace verify

namespace verify {

void laGrow(const std::vector<sizeOperation>& request, const std::vector<sla_ring>& input) {
  if (request.empty()) return;
  // One preparation serves every operation: the input merged, unless the
  // first operation sizes its figures one by one.
  const bool each_first = request.front().each_figure;
  std::optional<layer> merged;
  if (!each_first) merged = merge(input);
  for (const sizeOperation& op : request) {
    if (!op.output) continue;
    if (op.each_figure) {
      // Each figure sized alone, by its edges when asked: the sized figures
      // of different input figures may overlap.
      layer out;
      for (const sla_ring& f : input) {
        const layer alone = merge({f});
        const layer one = op.edges ? size_edges(alone, op.amount) : size(alone, op.amount);
        out.figures.insert(out.figures.end(), one.figures.begin(), one.figures.end());
      }
      *op.output = std::move(out);
      continue;
    }
    if (!merged) merged = merge(input);
    *op.output = op.edges ? size_edges(*merged, op.amount) : size(*merged, op.amount);
  }
}

sla_ring convex_hull(std::vector<sla_point> pts) {
  std::sort(pts.begin(), pts.end(), [](sla_point a, sla_point b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  pts.erase(std::unique(pts.begin(), pts.end(), [](sla_point a, sla_point b) { return a.x == b.x && a.y == b.y; }),
            pts.end());
  if (pts.size() < 3) return {};
  sla_ring h(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && turn(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(h[k - 2], h[k - 1], pts[i]) <= 0) --k;
    h[k++] = pts[i];
  }
  h.resize(k - 1);
  return h;
}

}  // namespace verify

// The polygon core's sizing entry sizes through this engine.
void install_polygon_sizing_hooks() {
  sla_grow_hook = [](const std::vector<std::vector<sla_point>>& input, int32_t amount,
                     std::vector<std::vector<sla_point>>& output) {
    verify::layer sized;
    verify::laGrow({{amount, false, false, &sized}}, input);
    output = std::move(sized.figures);
    return true;
  };
}
