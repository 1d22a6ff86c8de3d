#include "verify/edge_checks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

#include "verify/antenna.h"

namespace verify {

namespace {

int compare_bound(__int128 num, __int128 den, double bound, bool squared) {
  // Compares num / den with bound (squared when asked); den > 0.
  if (bound < 0) return 1;
  if (std::floor(bound) == bound && std::fabs(bound) < 4e15) {
    __int128 b = static_cast<__int128>(bound);
    __int128 rhs = (squared ? b * b : b) * den;
    return num < rhs ? -1 : num > rhs ? 1 : 0;
  }
  long double v = static_cast<long double>(num) / static_cast<long double>(den);
  long double b = squared ? static_cast<long double>(bound) * bound : bound;
  return v < b ? -1 : v > b ? 1 : 0;
}

// An edge as its line with its figure.
struct line_edge : edge_line {
  int figure = 0;
};

// How far the line of f lies on e's inner side (negative: outer side), in
// units of c.  The inner normal of a horizontal edge running towards +x is
// +y, which grows c; of a vertical one running towards +y it is -x, which
// shrinks c; of the diagonals running towards growing t it grows c.
int64_t inner_offset(const line_edge& e, const line_edge& f) {
  int64_t d = f.c - e.c;
  return (e.kind == line_kind::vertical ? -d : d) * e.sign;
}

int64_t floor_half(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
int64_t ceil_half(int64_t v) { return -floor_half(-v); }

box strip_box(const line_edge& e, const line_edge& f, int64_t lo, int64_t hi) {
  int64_t xs[4], ys[4];
  doubled_point_on(e.kind, e.c, lo, xs[0], ys[0]);
  doubled_point_on(e.kind, e.c, hi, xs[1], ys[1]);
  doubled_point_on(f.kind, f.c, lo, xs[2], ys[2]);
  doubled_point_on(f.kind, f.c, hi, xs[3], ys[3]);
  return {int32_t(floor_half(*std::min_element(xs, xs + 4))), int32_t(floor_half(*std::min_element(ys, ys + 4))),
          int32_t(ceil_half(*std::max_element(xs, xs + 4))), int32_t(ceil_half(*std::max_element(ys, ys + 4)))};
}

sla_point halved(int64_t x2, int64_t y2) { return {int32_t(floor_half(x2)), int32_t(floor_half(y2))}; }

// The part of e over [lo, hi], running as e runs.
edge facing_part(const line_edge& e, int64_t lo, int64_t hi) {
  int64_t x0, y0, x1, y1;
  doubled_point_on(e.kind, e.c, lo, x0, y0);
  doubled_point_on(e.kind, e.c, hi, x1, y1);
  const sla_point a = halved(x0, y0), b = halved(x1, y1);
  return e.sign > 0 ? edge{a, b, e.figure} : edge{b, a, e.figure};
}

edge point_part(sla_point at, int figure) { return {at, at, figure}; }

struct checker {
  check_kind kind;
  const range& r;
  bool two_layers;
  std::vector<marker> out;

  void pair(const line_edge& e, const line_edge& f) {
    if (e.kind != f.kind || e.kind == line_kind::other) return;
    int64_t lo = std::max(e.lo, f.lo), hi = std::min(e.hi, f.hi);
    if (hi <= lo) return;
    bool opposite = e.sign != f.sign;
    int64_t off = inner_offset(e, f);
    switch (kind) {
      case check_kind::width:
        if (!opposite || off <= 0 || e.figure != f.figure) return;
        break;
      case check_kind::sep:
        if (!opposite || off >= 0 || (!two_layers && e.figure == f.figure)) return;
        break;
      case check_kind::enc:
        if (opposite || off < 0) return;
        break;
      case check_kind::notch:
        if (!opposite || off >= 0 || e.figure != f.figure) return;
        break;
      case check_kind::ovlp:
        if (!opposite || off <= 0) return;
        break;
      case check_kind::area:
        return;
    }
    __int128 num = __int128(off) * off, den = (e.kind == line_kind::diagonal || e.kind == line_kind::anti_diagonal) ? 2 : 1;
    if (!range_holds(r, num, den, true)) return;
    marker m;
    m.at = strip_box(e, f, lo, hi);
    m.figure_a = e.figure;
    m.figure_b = f.figure;
    m.edge_a = facing_part(e, lo, hi), m.edge_b = facing_part(f, lo, hi);
    if (!two_layers && m.figure_b < m.figure_a) std::swap(m.figure_a, m.figure_b), std::swap(m.edge_a, m.edge_b);
    m.distance_num = num, m.distance_den = den;
    out.push_back(m);
  }
};

std::vector<line_edge> lines_of(const std::vector<edge>& edges) {
  std::vector<line_edge> lines;
  lines.reserve(edges.size());
  for (const edge& e : edges) {
    line_edge le{line_of(e.p, e.q), e.figure};
    if (le.kind != line_kind::other) lines.push_back(le);
  }
  std::sort(lines.begin(), lines.end(),
            [](const line_edge& a, const line_edge& b) { return std::tie(a.kind, a.c, a.lo) < std::tie(b.kind, b.c, b.lo); });
  return lines;
}

// A convex corner of a figure: its point and the directions of the edge
// that arrives there and of the edge that leaves it (inside on the left).
struct corner {
  sla_point at;
  int64_t in_x, in_y, out_x, out_y;
  int figure;
};

// Clockwise turn from (ax, ay) to (bx, by) as an angle in [0, 2 pi).
double clockwise_turn(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  double a = std::atan2(double(ay), double(ax)) - std::atan2(double(by), double(bx));
  while (a < 0) a += 2 * M_PI;
  while (a >= 2 * M_PI) a -= 2 * M_PI;
  return a;
}

std::vector<corner> corners_of(const std::vector<edge>& edges) {
  std::map<std::tuple<int, int32_t, int32_t>, std::vector<size_t>> leaving;
  for (size_t i = 0; i < edges.size(); ++i) leaving[{edges[i].figure, edges[i].p.x, edges[i].p.y}].push_back(i);
  std::vector<corner> out;
  for (const edge& e : edges) {
    auto it = leaving.find({e.figure, e.q.x, e.q.y});
    if (it == leaving.end()) continue;
    const int64_t ix = int64_t(e.q.x) - e.p.x, iy = int64_t(e.q.y) - e.p.y;
    // Where a figure touches itself at a point, its boundary goes on along
    // the first edge clockwise from the way it came.
    const edge* next = nullptr;
    double best = 0;
    for (size_t k : it->second) {
      const edge& f = edges[k];
      double turn = clockwise_turn(-ix, -iy, int64_t(f.q.x) - f.p.x, int64_t(f.q.y) - f.p.y);
      if (turn > 0 && (!next || turn < best)) next = &f, best = turn;
    }
    if (!next) continue;
    const int64_t ox = int64_t(next->q.x) - next->p.x, oy = int64_t(next->q.y) - next->p.y;
    if (__int128(ix) * oy - __int128(iy) * ox <= 0) continue;  // not convex
    out.push_back({e.q, ix, iy, ox, oy, e.figure});
  }
  std::sort(out.begin(), out.end(), [](const corner& a, const corner& b) {
    return std::tie(a.at.x, a.at.y, a.figure) < std::tie(b.at.x, b.at.y, b.figure);
  });
  return out;
}

// Whether v lies in the closed outer wedge of the corner: the points for
// which the corner is the nearest point of its two edges.
bool in_wedge(const corner& c, sla_point v) {
  const __int128 dx = int64_t(v.x) - c.at.x, dy = int64_t(v.y) - c.at.y;
  return dx * c.in_x + dy * c.in_y >= 0 && dx * c.out_x + dy * c.out_y <= 0;
}

// Whether an edge of p and an edge of q, both square to the line between
// them, run off to the same side: then the two overlap and their pair
// measures the gap already.
bool edges_measure_it(const corner& p, const corner& q) {
  const __int128 dx = int64_t(q.at.x) - p.at.x, dy = int64_t(q.at.y) - p.at.y;
  const __int128 from_p[2][2] = {{-p.in_x, -p.in_y}, {p.out_x, p.out_y}};
  const __int128 from_q[2][2] = {{-q.in_x, -q.in_y}, {q.out_x, q.out_y}};
  for (const auto& a : from_p) {
    if (a[0] * dx + a[1] * dy != 0) continue;
    for (const auto& b : from_q)
      if (b[0] * dx + b[1] * dy == 0 && a[0] * b[1] - a[1] * b[0] == 0 && a[0] * b[0] + a[1] * b[1] > 0) return true;
  }
  return false;
}

// Sep between corners that face each other across the outside, where no
// two parallel edges overlap: measured corner to corner.
void corner_pairs(const range& r, const std::vector<edge>& first, const std::vector<edge>* second, int64_t window,
                  std::vector<marker>& out) {
  std::vector<corner> a = corners_of(first);
  std::vector<corner> b = second ? corners_of(*second) : std::vector<corner>{};
  const std::vector<corner>& other = second ? b : a;
  for (size_t i = 0; i < a.size(); ++i) {
    const corner& p = a[i];
    auto from = second ? std::lower_bound(other.begin(), other.end(), int64_t(p.at.x) - window,
                                          [](const corner& c, int64_t x) { return c.at.x < x; })
                       : other.begin() + long(i) + 1;
    for (auto it = from; it != other.end() && int64_t(it->at.x) - p.at.x <= window; ++it) {
      const corner& q = *it;
      if (!second && q.figure == p.figure) continue;
      if (p.at.x == q.at.x && p.at.y == q.at.y) continue;
      if (!in_wedge(p, q.at) || !in_wedge(q, p.at) || edges_measure_it(p, q)) continue;
      const __int128 dx = int64_t(q.at.x) - p.at.x, dy = int64_t(q.at.y) - p.at.y;
      const __int128 num = dx * dx + dy * dy;
      if (!range_holds(r, num, 1, true)) continue;
      marker m;
      m.at = {std::min(p.at.x, q.at.x), std::min(p.at.y, q.at.y), std::max(p.at.x, q.at.x), std::max(p.at.y, q.at.y)};
      m.figure_a = p.figure, m.figure_b = q.figure;
      m.edge_a = point_part(p.at, p.figure), m.edge_b = point_part(q.at, q.figure);
      if (!second && m.figure_b < m.figure_a) std::swap(m.figure_a, m.figure_b), std::swap(m.edge_a, m.edge_b);
      m.distance_num = num, m.distance_den = 1;
      out.push_back(m);
    }
  }
}

// Sep from a corner to an edge of another figure that runs square to
// neither of the corner's edges (a 45-degree edge and a square corner): the
// distance from the corner to its foot inside the edge, when the foot lies
// in the corner's outer wedge.
void corner_edge_pairs(const range& r, const std::vector<edge>& corners_layer, const std::vector<edge>& edges_layer,
                       bool two_layers, bool corners_first, int64_t window, std::vector<marker>& out) {
  std::vector<corner> cs = corners_of(corners_layer);
  for (const edge& e : edges_layer) {
    int64_t ux = int64_t(e.q.x) - e.p.x, uy = int64_t(e.q.y) - e.p.y;
    const int64_t g = std::gcd(ux < 0 ? -ux : ux, uy < 0 ? -uy : uy);
    if (g == 0) continue;
    ux /= g, uy /= g;
    if (ux < -1 || ux > 1 || uy < -1 || uy > 1) continue;  // the checks measure octilinear edges only
    const __int128 den = ux * ux + uy * uy, length = __int128(g) * den;  // t of e.q
    const int64_t xlo = std::min(e.p.x, e.q.x) - window, xhi = int64_t(std::max(e.p.x, e.q.x)) + window;
    auto from = std::lower_bound(cs.begin(), cs.end(), xlo, [](const corner& c, int64_t x) { return c.at.x < x; });
    for (auto it = from; it != cs.end() && it->at.x <= xhi; ++it) {
      const corner& c = *it;
      if (!two_layers && c.figure == e.figure) continue;
      const __int128 qx = int64_t(c.at.x) - e.p.x, qy = int64_t(c.at.y) - e.p.y;
      const __int128 side = __int128(ux) * qy - __int128(uy) * qx;  // < 0: outside e
      const __int128 t = qx * ux + qy * uy;
      if (side >= 0 || t <= 0 || t >= length) continue;
      // Towards the edge is its inner normal (-uy, ux); parallel edges at
      // the corner are measured edge to edge.
      const __int128 in_dot = -__int128(uy) * c.in_x + __int128(ux) * c.in_y;
      const __int128 out_dot = -__int128(uy) * c.out_x + __int128(ux) * c.out_y;
      if (in_dot <= 0 || out_dot >= 0) continue;
      if (!range_holds(r, side * side, den, true)) continue;
      // The foot, doubled (den is 1 or 2), rounded outwards with the corner.
      const __int128 fx2 = (__int128(e.p.x) * den + ux * t) * (2 / den), fy2 = (__int128(e.p.y) * den + uy * t) * (2 / den);
      marker m;
      m.at = {int32_t(std::min<int64_t>(c.at.x, floor_half(int64_t(fx2)))), int32_t(std::min<int64_t>(c.at.y, floor_half(int64_t(fy2)))),
              int32_t(std::max<int64_t>(c.at.x, ceil_half(int64_t(fx2)))), int32_t(std::max<int64_t>(c.at.y, ceil_half(int64_t(fy2))))};
      m.figure_a = corners_first ? c.figure : e.figure;
      m.figure_b = corners_first ? e.figure : c.figure;
      const edge at_corner = point_part(c.at, c.figure);
      const edge at_foot = point_part(halved(int64_t(fx2), int64_t(fy2)), e.figure);
      m.edge_a = corners_first ? at_corner : at_foot;
      m.edge_b = corners_first ? at_foot : at_corner;
      if (!two_layers && m.figure_b < m.figure_a) std::swap(m.figure_a, m.figure_b), std::swap(m.edge_a, m.edge_b);
      m.distance_num = side * side, m.distance_den = den;
      out.push_back(m);
    }
  }
}

__int128 orientation(sla_point a, sla_point b, sla_point c) {
  return (__int128(b.x) - a.x) * (__int128(c.y) - a.y) - (__int128(b.y) - a.y) * (__int128(c.x) - a.x);
}

// Whether the doubled point lies strictly inside the figure (not on its
// boundary), by the crossings of a ray towards +x.
bool strictly_inside_doubled(const sla_ring& f, int64_t x2, int64_t y2) {
  bool in = false;
  for (size_t i = 0; i < f.size(); ++i) {
    const sla_point &u = f[i], &v = f[(i + 1) % f.size()];
    const int64_t ux = 2 * int64_t(u.x), uy = 2 * int64_t(u.y), vx = 2 * int64_t(v.x), vy = 2 * int64_t(v.y);
    const __int128 side = __int128(vx - ux) * (y2 - uy) - __int128(vy - uy) * (x2 - ux);
    if (side == 0 && std::min(ux, vx) <= x2 && x2 <= std::max(ux, vx) && std::min(uy, vy) <= y2 &&
        y2 <= std::max(uy, vy))
      return false;
    if ((uy > y2) != (vy > y2) && (side > 0) == (vy > uy)) in = !in;
  }
  return in;
}

// Whether the open segment from x to y runs through the inside of the
// figure.  Where it crosses an edge at a point inside both, it does; else
// it meets the boundary only at the figure's vertices on it, and each
// piece between two such points lies wholly inside or outside.
bool segment_enters(const sla_ring& f, sla_point x, sla_point y) {
  std::vector<std::pair<__int128, sla_point>> stops{{0, x}};
  const __int128 dx = __int128(y.x) - x.x, dy = __int128(y.y) - x.y;
  for (size_t i = 0; i < f.size(); ++i) {
    const sla_point &u = f[i], &v = f[(i + 1) % f.size()];
    const __int128 su = orientation(x, y, u), sv = orientation(x, y, v), sx = orientation(u, v, x),
                   sy = orientation(u, v, y);
    if (((su < 0 && sv > 0) || (su > 0 && sv < 0)) && ((sx < 0 && sy > 0) || (sx > 0 && sy < 0))) return true;
    const __int128 t = (__int128(u.x) - x.x) * dx + (__int128(u.y) - x.y) * dy;
    if (su == 0 && t > 0 && t < dx * dx + dy * dy) stops.push_back({t, u});
  }
  stops.push_back({dx * dx + dy * dy, y});
  std::sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i + 1 < stops.size(); ++i)
    if (stops[i].first != stops[i + 1].first &&
        strictly_inside_doubled(f, int64_t(stops[i].second.x) + stops[i + 1].second.x,
                                int64_t(stops[i].second.y) + stops[i + 1].second.y))
      return true;
  return false;
}

// Whether a figure of the checked layers other than the pair's own lies
// between the pair: shares area with the region between the two facing
// parts, or, where that region is a line, runs through it.
bool shielded_pair(const marker& m, const layer& first, const layer* second, bool two_layers,
                   const figure_index& index_a, const figure_index* index_b) {
  std::vector<sla_point> ends = {m.edge_a.p, m.edge_a.q, m.edge_b.p, m.edge_b.q};
  const sla_ring region = convex_hull(ends);
  // A flat region runs between its least and greatest points; of one
  // point nothing lies between.
  auto order = [](sla_point a, sla_point b) { return std::tie(a.x, a.y) < std::tie(b.x, b.y); };
  const sla_point low = *std::min_element(ends.begin(), ends.end(), order);
  const sla_point high = *std::max_element(ends.begin(), ends.end(), order);
  const bool flat = region.size() < 3;
  if (flat && low.x == high.x && low.y == high.y) return false;
  auto between = [&](const sla_ring& f) { return flat ? segment_enters(f, low, high) : figures_overlap(region, f); };
  bool found = false;
  auto scan = [&](const layer& on, const figure_index& index, int own, int own_too) {
    index.near(m.at, false, [&](int f) {
      if (!found && f != own && f != own_too && between(on.figures[size_t(f)])) found = true;
    });
  };
  if (two_layers) {
    scan(first, index_a, m.figure_a, -1);
    if (second && index_b) scan(*second, *index_b, m.figure_b, -1);
  } else {
    scan(first, index_a, m.figure_a, m.figure_b);
  }
  return found;
}

}  // namespace

bool range_holds(const range& r, __int128 num, __int128 den, bool squared) {
  if (r.has_lower) {
    int c = compare_bound(num, den, r.lower, squared);
    if (c < 0 || (c == 0 && !r.lower_inclusive)) return false;
  }
  if (r.has_upper) {
    int c = compare_bound(num, den, r.upper, squared);
    if (c > 0 || (c == 0 && !r.upper_inclusive)) return false;
  }
  return true;
}

std::vector<marker> run_check(check_kind kind, const range& r, const layer& first, const layer* second,
                              const check_options& options) {
  if (kind == check_kind::area) {
    std::vector<marker> out;
    for (size_t f = 0; f < first.figures.size(); ++f) {
      __int128 twice = twice_area(first.figures[f]);
      if (!range_holds(r, twice, 2, false)) continue;
      marker m;
      m.at = bounds(first.figures[f]);
      m.figure_a = int(f);
      m.distance_num = twice, m.distance_den = 2;
      out.push_back(m);
    }
    return out;
  }
  checker ck{kind, r, second != nullptr && kind != check_kind::width && kind != check_kind::notch, {}};
  // Only lines this near can hold a pair in range: the squared distance of
  // diagonal lines is half the squared difference of their c.
  double reach = r.has_upper ? r.upper : 0;
  if (!r.has_upper) {
    // Without an upper bound every pair of facing edges is measured.
    reach = 1e18;
  }
  int64_t window = reach > 4e18 / 2 ? INT64_MAX / 4 : int64_t(std::ceil(reach * 1.4142135623730951)) + 1;
  // Figures as drawn may overlap and abut: each keeps its whole boundary.
  auto boundary = [&](const layer& l) {
    if (!options.as_drawn || l.edge_layer) return edges_of(l);
    std::vector<edge> all;
    for (size_t f = 0; f < l.figures.size(); ++f)
      for (edge e : boundary_edges(layer{{l.figures[f]}})) {
        e.figure = int(f);
        all.push_back(e);
      }
    return all;
  };
  const std::vector<edge> edges_a = boundary(first);
  const std::vector<edge> edges_b = ck.two_layers ? boundary(*second) : std::vector<edge>{};
  std::vector<line_edge> a = options.not_parallel ? std::vector<line_edge>{} : lines_of(edges_a);
  if (!ck.two_layers) {
    for (size_t i = 0; i < a.size(); ++i)
      for (size_t j = i + 1; j < a.size() && a[j].kind == a[i].kind && a[j].c - a[i].c <= window; ++j) ck.pair(a[i], a[j]);
  } else {
    std::vector<line_edge> b = options.not_parallel ? std::vector<line_edge>{} : lines_of(edges_b);
    for (const line_edge& e : a) {
      auto from = std::lower_bound(b.begin(), b.end(), e, [&](const line_edge& x, const line_edge& key) {
        return std::make_tuple(x.kind, x.c) < std::make_tuple(key.kind, key.c - window);
      });
      for (auto it = from; it != b.end() && it->kind == e.kind && it->c - e.c <= window; ++it) ck.pair(e, *it);
    }
  }
  std::vector<marker>& out = ck.out;
  if (kind == check_kind::sep && !options.parallel) {
    if (!options.opposite) corner_pairs(r, edges_a, ck.two_layers ? &edges_b : nullptr, window, out);
    const std::vector<edge>& other = ck.two_layers ? edges_b : edges_a;
    corner_edge_pairs(r, edges_a, other, ck.two_layers, true, window, out);
    if (ck.two_layers) corner_edge_pairs(r, other, edges_a, true, false, window, out);
  }
  if (options.nets != pair_nets::any) {
    const std::vector<int>& nets_b = ck.two_layers ? options.nets_b : options.nets_a;
    auto net = [](const std::vector<int>& nets, int f) { return f >= 0 && size_t(f) < nets.size() ? nets[size_t(f)] : -1; };
    std::erase_if(out, [&](const marker& m) {
      const int x = net(options.nets_a, m.figure_a), y = net(nets_b, m.figure_b);
      const bool known = x >= 0 && y >= 0;
      return options.nets == pair_nets::same ? !(known && x == y) : !(known && x != y);
    });
  }
  if (options.shielded && !out.empty()) {
    const figure_index index_a(first.figures);
    std::optional<figure_index> index_b;
    if (ck.two_layers) index_b.emplace(second->figures);
    std::erase_if(out, [&](const marker& m) {
      return shielded_pair(m, first, second, ck.two_layers, index_a, index_b ? &*index_b : nullptr);
    });
  }
  auto long_enough = [](const range& r, const edge& part) {
    const __int128 dx = int64_t(part.q.x) - part.p.x, dy = int64_t(part.q.y) - part.p.y;
    return range_holds(r, dx * dx + dy * dy, 1, true);
  };
  if (options.has_length_a || options.has_length_b)
    std::erase_if(out, [&](const marker& m) {
      return (options.has_length_a && !long_enough(options.length_a, m.edge_a)) ||
             (options.has_length_b && !long_enough(options.length_b, m.edge_b));
    });
  std::sort(out.begin(), out.end(), [](const marker& x, const marker& y) {
    return std::tie(x.at, x.figure_a, x.figure_b) < std::tie(y.at, y.figure_a, y.figure_b);
  });
  return out;
}

shaped_findings shape_markers(const std::vector<marker>& markers, const check_options& options, check_kind kind,
                              const layer& first, const layer* second) {
  shaped_findings out;
  const bool two_layers =
      second && kind != check_kind::width && kind != check_kind::notch && kind != check_kind::area;
  const marker_shape shape = options.shape;
  if (shape == marker_shape::strip || kind == check_kind::area) {
    for (const marker& m : markers) out.boxes.push_back(m.at);
    return out;
  }
  // Of a single layer both figures of a pair are the first layer's: figa
  // (and edgea) then mark both as fig (edge) does.
  const bool want_a = !two_layers || (shape != marker_shape::figb && shape != marker_shape::edgeb);
  const bool want_b = !two_layers || (shape != marker_shape::figa && shape != marker_shape::edgea);
  if (shape == marker_shape::fig || shape == marker_shape::figa || shape == marker_shape::figb) {
    std::vector<std::pair<int, int>> chosen;  // (0 first, 1 second; figure)
    for (const marker& m : markers) {
      if (want_a && m.figure_a >= 0) chosen.push_back({0, m.figure_a});
      if (want_b && m.figure_b >= 0) chosen.push_back({two_layers ? 1 : 0, m.figure_b});
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    std::vector<sla_ring> rings;
    for (const auto& [side, f] : chosen) {
      const layer& on = side == 0 ? first : *second;
      if (size_t(f) >= on.figures.size()) continue;
      rings.push_back(on.figures[size_t(f)]);
      out.boxes.push_back(bounds(rings.back()));
    }
    std::sort(out.boxes.begin(), out.boxes.end());
    out.made = merge(rings);
    return out;
  }
  // p, q and the figure (the second layer's numbered after the first's).
  std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t, int>> parts;
  const int after = two_layers ? int(first.figures.size()) : 0;
  for (const marker& m : markers) {
    if (want_a) parts.push_back({m.edge_a.p.x, m.edge_a.p.y, m.edge_a.q.x, m.edge_a.q.y, m.edge_a.figure});
    if (want_b) parts.push_back({m.edge_b.p.x, m.edge_b.p.y, m.edge_b.q.x, m.edge_b.q.y, m.edge_b.figure + after});
  }
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  out.made.edge_layer = true;
  for (const auto& [px, py, qx, qy, figure] : parts) {
    out.boxes.push_back({std::min(px, qx), std::min(py, qy), std::max(px, qx), std::max(py, qy)});
    if (px != qx || py != qy) out.made.edges.push_back({{px, py}, {qx, qy}, figure});
  }
  std::sort(out.boxes.begin(), out.boxes.end());
  return out;
}

}  // namespace verify
