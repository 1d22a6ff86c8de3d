#include "check_oracle.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <tuple>

namespace check_oracle {

namespace {

using i128 = __int128;

struct seg {
  sla_point p, q;
  int figure;
};

i128 cross(i128 ax, i128 ay, i128 bx, i128 by) { return ax * by - ay * bx; }

bool on_segment_inside(sla_point v, sla_point p, sla_point q) {
  if (cross(q.x - p.x, q.y - p.y, v.x - p.x, v.y - p.y) != 0) return false;
  i128 t = i128(v.x - p.x) * (q.x - p.x) + i128(v.y - p.y) * (q.y - p.y);
  i128 l = i128(q.x - p.x) * (q.x - p.x) + i128(q.y - p.y) * (q.y - p.y);
  return t > 0 && t < l;
}

// The boundary of one figure: its ring split at every vertex of the ring
// that lies on an edge, the pieces travelled both ways dropped, and the
// pieces that continue one another on a line joined again.
std::vector<seg> figure_boundary(const sla_ring& ring, int figure) {
  std::vector<std::pair<sla_point, sla_point>> pieces;
  for (size_t i = 0; i < ring.size(); ++i) {
    sla_point p = ring[i], q = ring[(i + 1) % ring.size()];
    if (p.x == q.x && p.y == q.y) continue;
    std::vector<sla_point> cuts{p, q};
    for (const sla_point& v : ring)
      if (on_segment_inside(v, p, q)) cuts.push_back(v);
    std::sort(cuts.begin(), cuts.end(), [&](sla_point a, sla_point b) {
      return i128(a.x - p.x) * (q.x - p.x) + i128(a.y - p.y) * (q.y - p.y) <
             i128(b.x - p.x) * (q.x - p.x) + i128(b.y - p.y) * (q.y - p.y);
    });
    for (size_t k = 0; k + 1 < cuts.size(); ++k)
      if (cuts[k].x != cuts[k + 1].x || cuts[k].y != cuts[k + 1].y) pieces.push_back({cuts[k], cuts[k + 1]});
  }
  auto key = [](sla_point a, sla_point b) { return std::make_tuple(a.x, a.y, b.x, b.y); };
  std::map<std::tuple<int, int, int, int>, int> count;
  for (auto& [a, b] : pieces) ++count[key(a, b)];
  std::vector<seg> left;
  for (auto& [a, b] : pieces) {
    auto back = count.find(key(b, a));
    if (back != count.end() && back->second > 0) {
      --back->second;
      --count[key(a, b)];
      continue;
    }
    if (count[key(a, b)] > 0) {
      --count[key(a, b)];
      left.push_back({a, b, figure});
    }
  }
  // Join: a piece that ends where a piece running the same way begins.
  bool joined = true;
  while (joined) {
    joined = false;
    for (size_t i = 0; i < left.size() && !joined; ++i)
      for (size_t j = 0; j < left.size() && !joined; ++j) {
        if (i == j || left[i].q.x != left[j].p.x || left[i].q.y != left[j].p.y) continue;
        sla_point a = left[i].p, b = left[i].q, c = left[j].q;
        if (cross(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y) != 0) continue;
        if (i128(b.x - a.x) * (c.x - b.x) + i128(b.y - a.y) * (c.y - b.y) <= 0) continue;
        left[i].q = c;
        left.erase(left.begin() + long(j));
        joined = true;
      }
  }
  return left;
}

std::vector<seg> boundary(const verify::layer& l) {
  std::vector<seg> all;
  for (size_t f = 0; f < l.figures.size(); ++f) {
    std::vector<seg> b = figure_boundary(l.figures[f], int(f));
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

i128 floor_div(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
i128 ceil_div(i128 a, i128 b) { return -floor_div(-a, b); }

bool holds(const verify::range& r, i128 num, i128 den) {
  // The bounds of these tests are whole numbers.
  auto cmp = [&](double bound) {
    i128 b = i128(bound);
    i128 rhs = b * b * den;
    return num < rhs ? -1 : num > rhs ? 1 : 0;
  };
  if (r.has_lower) {
    int c = cmp(r.lower);
    if (c < 0 || (c == 0 && !r.lower_inclusive)) return false;
  }
  if (r.has_upper) {
    int c = cmp(r.upper);
    if (c > 0 || (c == 0 && !r.upper_inclusive)) return false;
  }
  return true;
}

void measure(verify::check_kind kind, const verify::range& r, const seg& e, const seg& f, bool two_layers,
             std::vector<verify::marker>& out) {
  i128 dx = e.q.x - e.p.x, dy = e.q.y - e.p.y;
  i128 fx = f.q.x - f.p.x, fy = f.q.y - f.p.y;
  if (cross(dx, dy, fx, fy) != 0) return;
  bool opposite = dx * fx + dy * fy < 0;
  i128 side = cross(dx, dy, f.p.x - e.p.x, f.p.y - e.p.y);  // > 0: f on e's inner side
  switch (kind) {
    case verify::check_kind::width:
      if (!opposite || side <= 0 || e.figure != f.figure) return;
      break;
    case verify::check_kind::sep:
      if (!opposite || side >= 0 || (!two_layers && e.figure == f.figure)) return;
      break;
    case verify::check_kind::enc:
      if (opposite || side < 0) return;
      break;
    case verify::check_kind::notch:
      if (!opposite || side >= 0 || e.figure != f.figure) return;
      break;
    case verify::check_kind::ovlp:
      if (!opposite || side <= 0) return;
      break;
    case verify::check_kind::area:
      return;
  }
  i128 len2 = dx * dx + dy * dy;
  auto tau = [&](sla_point v) { return (v.x - e.p.x) * dx + (v.y - e.p.y) * dy; };
  i128 f1 = tau(f.p), f2 = tau(f.q);
  i128 lo = std::max<i128>(0, std::min(f1, f2)), hi = std::min<i128>(len2, std::max(f1, f2));
  if (hi <= lo) return;
  i128 num = side * side, den = len2;
  if (!holds(r, num, den)) return;
  // The strip's corners, with the denominator len2: on e at lo and hi, and
  // the same moved across to f's line (by side / len2 along the normal).
  i128 nx = -dy, ny = dx;
  i128 xs[4], ys[4];
  for (int k = 0; k < 2; ++k) {
    i128 t = k == 0 ? lo : hi;
    xs[k] = i128(e.p.x) * len2 + dx * t, ys[k] = i128(e.p.y) * len2 + dy * t;
    xs[k + 2] = xs[k] + nx * side, ys[k + 2] = ys[k] + ny * side;
  }
  verify::marker m;
  m.at = {int32_t(floor_div(*std::min_element(xs, xs + 4), len2)), int32_t(floor_div(*std::min_element(ys, ys + 4), len2)),
          int32_t(ceil_div(*std::max_element(xs, xs + 4), len2)), int32_t(ceil_div(*std::max_element(ys, ys + 4), len2))};
  m.figure_a = e.figure, m.figure_b = f.figure;
  // The facing parts: e's over the common extent as e runs, f's as f runs.
  auto point = [&](int k) { return sla_point{int32_t(floor_div(xs[k], len2)), int32_t(floor_div(ys[k], len2))}; };
  m.edge_a = {point(0), point(1), e.figure};
  m.edge_b = opposite ? verify::edge{point(3), point(2), f.figure} : verify::edge{point(2), point(3), f.figure};
  if (!two_layers && m.figure_b < m.figure_a) std::swap(m.figure_a, m.figure_b), std::swap(m.edge_a, m.edge_b);
  m.distance_num = num, m.distance_den = den;
  out.push_back(m);
}

// Every convex corner of the boundary: a piece arriving where a piece of
// the same figure leaves, turning left.
struct oracle_corner {
  sla_point v;
  i128 in_x, in_y, out_x, out_y;
  int figure;
};
std::vector<oracle_corner> corners(const std::vector<seg>& b) {
  std::vector<oracle_corner> out;
  for (const seg& e : b)
    for (const seg& f : b) {
      if (e.figure != f.figure || e.q.x != f.p.x || e.q.y != f.p.y) continue;
      i128 ix = e.q.x - e.p.x, iy = e.q.y - e.p.y, ox = f.q.x - f.p.x, oy = f.q.y - f.p.y;
      if (cross(ix, iy, ox, oy) > 0) out.push_back({e.q, ix, iy, ox, oy, e.figure});
    }
  return out;
}

// Two corners measured corner to corner: each lies beyond both edges of
// the other (neither edge's normal strip holds it).
void measure_corners(const verify::range& r, const oracle_corner& p, const oracle_corner& q, bool two_layers,
                     std::vector<verify::marker>& out) {
  if ((!two_layers && p.figure == q.figure) || (p.v.x == q.v.x && p.v.y == q.v.y)) return;
  i128 dx = i128(q.v.x) - p.v.x, dy = i128(q.v.y) - p.v.y;
  if (dx * p.in_x + dy * p.in_y < 0 || dx * p.out_x + dy * p.out_y > 0) return;
  if (-dx * q.in_x - dy * q.in_y < 0 || -dx * q.out_x - dy * q.out_y > 0) return;
  // Two parallel edges square to the gap, one at each corner, running off
  // the same way: their pair measures it.
  const i128 off_p[2][2] = {{-p.in_x, -p.in_y}, {p.out_x, p.out_y}}, off_q[2][2] = {{-q.in_x, -q.in_y}, {q.out_x, q.out_y}};
  for (const auto& a : off_p)
    for (const auto& b : off_q)
      if (a[0] * dx + a[1] * dy == 0 && b[0] * dx + b[1] * dy == 0 && a[0] * b[0] + a[1] * b[1] > 0) return;
  if (!holds(r, dx * dx + dy * dy, 1)) return;
  verify::marker m;
  m.at = {std::min(p.v.x, q.v.x), std::min(p.v.y, q.v.y), std::max(p.v.x, q.v.x), std::max(p.v.y, q.v.y)};
  m.figure_a = p.figure, m.figure_b = q.figure;
  m.edge_a = {p.v, p.v, p.figure}, m.edge_b = {q.v, q.v, q.figure};
  if (!two_layers && m.figure_b < m.figure_a) std::swap(m.figure_a, m.figure_b), std::swap(m.edge_a, m.edge_b);
  m.distance_num = dx * dx + dy * dy, m.distance_den = 1;
  out.push_back(m);
}

// A corner and an edge of another figure: the corner's distance to the
// edge's line, when its foot lies inside the edge and the way from the
// corner to the foot runs out between the corner's two edges (so that
// neither of them is parallel to the edge).
void measure_corner_edge(const verify::range& r, const oracle_corner& c, const seg& e, bool two_layers,
                         bool corner_first, std::vector<verify::marker>& out) {
  if (!two_layers && c.figure == e.figure) return;
  i128 dx = e.q.x - e.p.x, dy = e.q.y - e.p.y;
  i128 len2 = dx * dx + dy * dy;
  i128 side = cross(dx, dy, i128(c.v.x) - e.p.x, i128(c.v.y) - e.p.y);
  i128 t = (i128(c.v.x) - e.p.x) * dx + (i128(c.v.y) - e.p.y) * dy;
  if (side >= 0 || t <= 0 || t >= len2) return;
  if (-dy * c.in_x + dx * c.in_y <= 0 || -dy * c.out_x + dx * c.out_y >= 0) return;
  if (!holds(r, side * side, len2)) return;
  i128 fx = i128(e.p.x) * len2 + dx * t, fy = i128(e.p.y) * len2 + dy * t;
  verify::marker m;
  m.at = {int32_t(std::min<i128>(c.v.x, floor_div(fx, len2))), int32_t(std::min<i128>(c.v.y, floor_div(fy, len2))),
          int32_t(std::max<i128>(c.v.x, ceil_div(fx, len2))), int32_t(std::max<i128>(c.v.y, ceil_div(fy, len2)))};
  m.figure_a = corner_first ? c.figure : e.figure;
  m.figure_b = corner_first ? e.figure : c.figure;
  const verify::edge at_corner{c.v, c.v, c.figure};
  const sla_point foot{int32_t(floor_div(fx, len2)), int32_t(floor_div(fy, len2))};
  const verify::edge at_foot{foot, foot, e.figure};
  m.edge_a = corner_first ? at_corner : at_foot, m.edge_b = corner_first ? at_foot : at_corner;
  if (!two_layers && m.figure_b < m.figure_a) std::swap(m.figure_a, m.figure_b), std::swap(m.edge_a, m.edge_b);
  m.distance_num = side * side, m.distance_den = len2;
  out.push_back(m);
}

bool share_area(const sla_ring& a, const sla_ring& b) {
  verify::box x = verify::bounds(a), y = verify::bounds(b);
  if (!(x.x1 < y.x2 && y.x1 < x.x2 && x.y1 < y.y2 && y.y1 < x.y2)) return false;
  return polygon_rings_overlap(a, b);
}

// Whether the point (x / d, y / d) lies strictly inside the ring: an odd
// count of the ring's edges crossed by the ray towards +x, none through it.
bool strictly_inside(const sla_ring& ring, i128 x, i128 y, i128 d) {
  bool in = false;
  for (size_t i = 0; i < ring.size(); ++i) {
    const i128 ux = i128(ring[i].x) * d, uy = i128(ring[i].y) * d;
    const i128 vx = i128(ring[(i + 1) % ring.size()].x) * d, vy = i128(ring[(i + 1) % ring.size()].y) * d;
    const i128 side = cross(vx - ux, vy - uy, x - ux, y - uy);
    if (side == 0 && std::min(ux, vx) <= x && x <= std::max(ux, vx) && std::min(uy, vy) <= y && y <= std::max(uy, vy))
      return false;
    if ((uy > y) != (vy > y) && (side > 0) == (vy > uy)) in = !in;
  }
  return in;
}

// Whether some point of the open segment from x to y lies strictly inside
// the ring: the segment cut wherever it meets an edge, and the middle of
// each piece tried, in exact fractions of the segment.
bool segment_meets_inside(const sla_ring& ring, sla_point x, sla_point y) {
  const i128 dx = i128(y.x) - x.x, dy = i128(y.y) - x.y;
  std::vector<std::pair<i128, i128>> cuts{{0, 1}, {1, 1}};  // t = num / den, den > 0
  auto add = [&](i128 num, i128 den) {
    if (den < 0) num = -num, den = -den;
    if (num > 0 && num < den) cuts.push_back({num, den});
  };
  for (size_t i = 0; i < ring.size(); ++i) {
    const sla_point u = ring[i], v = ring[(i + 1) % ring.size()];
    const i128 ex = i128(v.x) - u.x, ey = i128(v.y) - u.y, wx = i128(u.x) - x.x, wy = i128(u.y) - x.y;
    const i128 den = cross(dx, dy, ex, ey);
    if (den != 0) {
      // x + t d = u + s e: t = (w x e) / (d x e), s = (w x d) / (d x e).
      const i128 t = cross(wx, wy, ex, ey), s = cross(wx, wy, dx, dy);
      const bool within = den > 0 ? s >= 0 && s <= den : s <= 0 && s >= den;
      if (within) add(t, den);
    } else if (cross(dx, dy, wx, wy) == 0) {
      const i128 len = dx * dx + dy * dy;
      add(wx * dx + wy * dy, len);
      add((i128(v.x) - x.x) * dx + (i128(v.y) - x.y) * dy, len);
    }
  }
  std::sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.first * b.second < b.first * a.second; });
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const auto [n1, d1] = cuts[i];
    const auto [n2, d2] = cuts[i + 1];
    if (n1 * d2 == n2 * d1) continue;
    const i128 d = 2 * d1 * d2, n = n1 * d2 + n2 * d1;  // the middle, n / d
    if (strictly_inside(ring, i128(x.x) * d + dx * n, i128(x.y) * d + dy * n, d)) return true;
  }
  return false;
}

// Whether a figure of the checked layers other than the pair's own two
// lies between them: shares area with the hull of the facing parts, or,
// where the hull is flat, has a point of the line between them inside it.
bool shielded(const verify::marker& m, const verify::layer& first, const verify::layer* second, bool two) {
  std::vector<sla_point> ends = {m.edge_a.p, m.edge_a.q, m.edge_b.p, m.edge_b.q};
  const sla_ring hull = verify::convex_hull(ends);
  auto order = [](sla_point a, sla_point b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); };
  const sla_point low = *std::min_element(ends.begin(), ends.end(), order);
  const sla_point high = *std::max_element(ends.begin(), ends.end(), order);
  const verify::box reach{low.x < high.x ? low.x : high.x, std::min({ends[0].y, ends[1].y, ends[2].y, ends[3].y}),
                          std::max(low.x, high.x), std::max({ends[0].y, ends[1].y, ends[2].y, ends[3].y})};
  auto between = [&](const sla_ring& f) {
    const verify::box b = verify::bounds(f);
    if (b.x2 < reach.x1 || reach.x2 < b.x1 || b.y2 < reach.y1 || reach.y2 < b.y1) return false;
    if (hull.size() >= 3) return !verify::combine(verify::merge({hull}), verify::merge({f}), verify::combine_op::and_).empty();
    return (low.x != high.x || low.y != high.y) && segment_meets_inside(f, low, high);
  };
  for (size_t f = 0; f < first.figures.size(); ++f)
    if (int(f) != m.figure_a && (two || int(f) != m.figure_b) && between(first.figures[f])) return true;
  if (two)
    for (size_t f = 0; f < second->figures.size(); ++f)
      if (int(f) != m.figure_b && between(second->figures[f])) return true;
  return false;
}

}  // namespace

layout generate(unsigned seed, int figures) {
  std::mt19937 rng(seed);
  layout out;
  // Roughly ten figures' room each way per figure, so that they meet often.
  int span = 2 * int(std::sqrt(double(figures))) * 12;
  auto even = [&](int n) { return 2 * int(rng() % unsigned(n / 2 + 1)); };
  auto shape = [&](int x, int y, int w, int h) -> sla_ring {
    switch (rng() % 5) {
      case 0: {  // corners cut at 45 degrees
        int k = 2 * (1 + int(rng() % unsigned(std::max(1, std::min(w, h) / 4))));
        if (2 * k >= std::min(w, h)) break;
        return {{x + k, y}, {x + w - k, y}, {x + w, y + k}, {x + w, y + h - k}, {x + w - k, y + h}, {x + k, y + h}, {x, y + h - k}, {x, y + k}};
      }
      case 1:  // a 45-degree parallelogram
        return {{x, y}, {x + w, y}, {x + w + h, y + h}, {x + h, y + h}};
      default: break;
    }
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  };
  for (int i = 0; i < figures; ++i) {
    int x = even(span), y = even(span);
    int w = 2 + even(24), h = 2 + even(24);
    switch (rng() % 6) {
      case 0: case 1: out.m1.push_back(shape(x, y, w, h)); break;
      case 2: out.m2.push_back(shape(x, y, w, h)); break;
      case 3: out.poly.push_back(shape(x, y, std::min(w, 6), h + 10)); break;
      case 4: out.diff.push_back(shape(x, y, w + 10, std::min(h, 12))); break;
      default: {
        // A cut near a corner of a metal figure, inside it or across its edge.
        const std::vector<sla_ring>& host = out.m1.empty() ? out.poly : out.m1;
        if (host.empty()) break;
        verify::box b = verify::bounds(host[rng() % host.size()]);
        int cx = b.x1 + even(8), cy = b.y1 + even(8);
        out.cut.push_back({{cx, cy}, {cx + 4, cy}, {cx + 4, cy + 4}, {cx, cy + 4}});
      }
    }
  }
  return out;
}

std::vector<verify::marker> brute_check(verify::check_kind kind, const verify::range& r, const verify::layer& first,
                                        const verify::layer* second, const verify::check_options& options) {
  std::vector<verify::marker> out;
  if (kind == verify::check_kind::area) {
    // Twice the area by the shoelace, over the figure's own ring.
    for (size_t f = 0; f < first.figures.size(); ++f) {
      const sla_ring& ring = first.figures[f];
      i128 twice = 0;
      for (size_t i = 0; i < ring.size(); ++i) {
        const sla_point &p = ring[i], &q = ring[(i + 1) % ring.size()];
        twice += (i128(p.x) + q.x) * (i128(q.y) - p.y);
      }
      bool in = (!r.has_lower || twice > 2 * i128(r.lower) || (r.lower_inclusive && twice == 2 * i128(r.lower))) &&
                (!r.has_upper || twice < 2 * i128(r.upper) || (r.upper_inclusive && twice == 2 * i128(r.upper)));
      if (!in) continue;
      verify::marker m;
      m.at = verify::bounds(ring);
      m.figure_a = int(f);
      m.distance_num = twice, m.distance_den = 2;
      out.push_back(m);
    }
    return out;
  }
  std::vector<seg> a = boundary(first);
  bool two = second != nullptr && kind != verify::check_kind::notch;
  std::vector<seg> b = two ? boundary(*second) : a;
  if (options.not_parallel) {
    // Only corners are measured.
  } else if (two) {
    for (const seg& e : a)
      for (const seg& f : b) measure(kind, r, e, f, true, out);
  } else {
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = i + 1; j < a.size(); ++j) {
        measure(kind, r, a[i], a[j], false, out);
      }
  }
  if (kind == verify::check_kind::sep && !options.parallel) {
    std::vector<oracle_corner> ca = corners(a), cb = two ? corners(b) : ca;
    // Opposite measures only square to an edge.
    for (size_t i = 0; i < ca.size() && !options.opposite; ++i)
      for (size_t j = two ? 0 : i + 1; j < cb.size(); ++j) measure_corners(r, ca[i], cb[j], two, out);
    for (const oracle_corner& c : ca)
      for (const seg& e : b) measure_corner_edge(r, c, e, two, true, out);
    if (two)
      for (const oracle_corner& c : cb)
        for (const seg& e : a) measure_corner_edge(r, c, e, true, false, out);
  }
  if (options.nets != verify::pair_nets::any) {
    // A pair on one net has a known net on both figures, and the same.
    std::vector<verify::marker> kept;
    for (const verify::marker& m : out) {
      const std::vector<int>& other = two ? options.nets_b : options.nets_a;
      const int x = m.figure_a < int(options.nets_a.size()) ? options.nets_a[size_t(m.figure_a)] : -1;
      const int y = m.figure_b < int(other.size()) ? other[size_t(m.figure_b)] : -1;
      if (x < 0 || y < 0) continue;
      if ((x == y) == (options.nets == verify::pair_nets::same)) kept.push_back(m);
    }
    out = kept;
  }
  auto length_holds = [](const verify::range& r, const verify::edge& part) {
    const i128 dx = i128(part.q.x) - part.p.x, dy = i128(part.q.y) - part.p.y;
    return holds(r, dx * dx + dy * dy, 1);
  };
  std::vector<verify::marker> kept;
  for (const verify::marker& m : out)
    if ((!options.has_length_a || length_holds(options.length_a, m.edge_a)) &&
        (!options.has_length_b || length_holds(options.length_b, m.edge_b)) &&
        (!options.shielded || !shielded(m, first, second, two)))
      kept.push_back(m);
  out = kept;
  std::sort(out.begin(), out.end(), [](const verify::marker& x, const verify::marker& y) {
    return std::tie(x.at, x.figure_a, x.figure_b) < std::tie(y.at, y.figure_a, y.figure_b);
  });
  return out;
}

std::vector<verify::antenna_marker> brute_antenna(const verify::antenna_rule& rule) {
  // Every conductor figure, numbered over the conductors in order.
  std::vector<std::pair<int, int>> fig;
  for (size_t c = 0; c < rule.conductors.size(); ++c)
    for (size_t f = 0; f < rule.conductors[c]->figures.size(); ++f) fig.push_back({int(c), int(f)});
  auto ring = [&](int id) -> const sla_ring& { return rule.conductors[size_t(fig[size_t(id)].first)]->figures[size_t(fig[size_t(id)].second)]; };
  std::vector<int> net(fig.size());
  std::iota(net.begin(), net.end(), 0);
  std::function<int(int)> find = [&](int x) { return net[size_t(x)] == x ? x : net[size_t(x)] = find(net[size_t(x)]); };
  for (const verify::antenna_rule::via& v : rule.vias)
    for (const sla_ring& cut : v.cut->figures) {
      int first = -1;
      for (size_t id = 0; id < fig.size(); ++id) {
        int c = fig[id].first;
        if ((c != v.lower && c != v.upper) || !share_area(cut, ring(int(id)))) continue;
        if (first < 0) first = int(id);
        else net[size_t(find(int(id)))] = find(first);
      }
    }
  std::map<int, std::vector<double>> gate, ant;
  std::map<int, verify::box> at;
  for (size_t g = 0; g < rule.gates.size(); ++g)
    for (const sla_ring& gr : rule.gates[g]->figures) {
      std::set<int> nets;
      for (size_t id = 0; id < fig.size(); ++id)
        if (fig[id].first == rule.reference && share_area(gr, ring(int(id)))) nets.insert(find(int(id)));
      for (int n : nets) {
        gate[n].resize(rule.gates.size(), 0.0);
        gate[n][g] += double(verify::twice_area(gr)) / 2;
        verify::box b = verify::bounds(gr);
        auto it = at.find(n);
        if (it == at.end()) at[n] = b;
        else it->second = {std::min(it->second.x1, b.x1), std::min(it->second.y1, b.y1), std::max(it->second.x2, b.x2), std::max(it->second.y2, b.y2)};
      }
    }
  for (size_t k = 0; k < rule.antennas.size(); ++k)
    for (size_t id = 0; id < fig.size(); ++id)
      if (fig[id].first == rule.antennas[k].conductor) {
        int n = find(int(id));
        if (!gate.count(n)) continue;
        ant[n].resize(rule.antennas.size(), 0.0);
        ant[n][k] += double(verify::twice_area(ring(int(id)))) / 2 * rule.antennas[k].factor;
      }
  auto fold = [](std::vector<double> v, verify::area_mode mode, size_t n) {
    v.resize(n, 0.0);
    double r = v.empty() ? 0 : v[0];
    for (size_t i = 1; i < v.size(); ++i)
      r = mode == verify::area_mode::sum ? r + v[i] : mode == verify::area_mode::min ? std::min(r, v[i]) : std::max(r, v[i]);
    return r;
  };
  std::vector<verify::antenna_marker> out;
  for (auto& [n, g] : gate) {
    double garea = fold(g, rule.gate_mode, rule.gates.size());
    if (garea <= 0) continue;
    double ratio = fold(ant[n], rule.antenna_mode, rule.antennas.size()) / garea;
    const verify::range& r = rule.limit;
    bool in = !rule.has_limit || ((!r.has_lower || ratio > r.lower || (r.lower_inclusive && ratio == r.lower)) &&
                                  (!r.has_upper || ratio < r.upper || (r.upper_inclusive && ratio == r.upper)));
    if (rule.has_limit && !rule.keep) in = !in;
    if (in) out.push_back({at[n], n, ratio});
  }
  std::sort(out.begin(), out.end(), [](const verify::antenna_marker& a, const verify::antenna_marker& b) {
    return std::tie(a.at, a.ratio) < std::tie(b.at, b.ratio);
  });
  return out;
}

}  // namespace check_oracle
