/*
 * Edges of a layer are picked by length, angle, shared end points or how they lie against other
 * layers, and the picks are then packed as a layer. Lengths are summed in whole numbers where they
 * can be, so that an inclusive and an exclusive bound differ exactly at the bound. For relations
 * to other layers, each edge is cut wherever another boundary crosses, touches or follows it, each
 * stretch between cuts is classed once, and neighbouring accepted stretches are joined again. The
 * results carry the figure number of the edge they came from, so edge_selection must be given the
 * same layer the edges were chosen from. Nothing is kept between calls.
 */
#include "verify/edge_select.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <set>
#include <tuple>

#include "verify/relations.h"

namespace verify {

namespace {

// A length as whole units along the axes, whole steps along the diagonals
// (each the square root of 2) and the rest as a number.
struct length_sum {
  int64_t manhattan = 0, diagonal = 0;
  long double other = 0;
  // Set by the first oblique edge and never cleared: from then on compare_length works in floating
  // point for the whole sum.
  bool inexact = false;
  void add(const edge& e) {
    const int64_t dx = std::llabs(int64_t(e.q.x) - e.p.x), dy = std::llabs(int64_t(e.q.y) - e.p.y);
    if (dx == 0 || dy == 0) manhattan += dx + dy;
    else if (dx == dy) diagonal += dx;
    else other += std::hypot(static_cast<long double>(dx), static_cast<long double>(dy)), inexact = true;
  }
};

// The sign of the length less the bound.
int compare_length(const length_sum& s, double bound) {
  // Below 4e15 a double holds whole numbers exactly, so the cast loses nothing and the squares
  // below fit in 128 bits.
  if (!s.inexact && std::floor(bound) == bound && std::fabs(bound) < 4e15) {
    const __int128 x = static_cast<__int128>(bound) - s.manhattan;  // the diagonal part against x
    if (s.diagonal == 0) return x > 0 ? -1 : x < 0 ? 1 : 0;
    if (x <= 0) return 1;
    // Both sides are positive here, so comparing squares avoids the square root of 2. With
    // manhattan 10, diagonal 5 and bound 17, x is 7 and 2 * 25 = 50 exceeds 49: the length, about
    // 17.07, is above the bound.
    const __int128 twice_b2 = 2 * __int128(s.diagonal) * s.diagonal, x2 = x * x;
    return twice_b2 < x2 ? -1 : twice_b2 > x2 ? 1 : 0;
  }
  const long double v = s.manhattan + s.diagonal * std::sqrt(2.0L) + s.other;
  return v < bound ? -1 : v > bound ? 1 : 0;
}

// A bound that is not set excludes nothing, so an empty range accepts every length.
bool length_in_range(const range& r, const length_sum& s) {
  if (r.has_lower) {
    const int c = compare_length(s, r.lower);
    if (c < 0 || (c == 0 && !r.lower_inclusive)) return false;
  }
  if (r.has_upper) {
    const int c = compare_length(s, r.upper);
    if (c > 0 || (c == 0 && !r.upper_inclusive)) return false;
  }
  return true;
}

bool value_in_range(const range& r, double v) {
  if (r.has_lower && (v < r.lower || (v == r.lower && !r.lower_inclusive))) return false;
  if (r.has_upper && (v > r.upper || (v == r.upper && !r.upper_inclusive))) return false;
  return true;
}

// The y goes through uint32_t so that a negative value does not spread its sign bits over the half
// that holds x; distinct points therefore get distinct keys.
int64_t point_key(sla_point p) { return (int64_t(p.x) << 32) ^ int64_t(uint32_t(p.y)); }

// Union-find lookup: a root is its own parent, and each step hangs x on its grandparent, which
// shortens the path for later lookups.
int find_root(std::vector<int>& up, int x) {
  while (up[size_t(x)] != x) x = up[size_t(x)] = up[size_t(up[size_t(x)])];
  return x;
}

// A parameter along an edge, n / d with d > 0.
struct frac {
  __int128 n = 0, d = 1;
};
// Moves the sign into the numerator, since compare multiplies across by the denominators and a
// negative one would reverse the order. The caller must rule out d = 0.
frac make_frac(__int128 n, __int128 d) { return d < 0 ? frac{-n, -d} : frac{n, d}; }
int compare(const frac& a, const frac& b) {
  // Terms under 2^62 give products under 2^124, which fit in 128 bits, so the comparison is exact.
  // Larger terms are compared as long double quotients instead.
  constexpr __int128 limit = __int128(1) << 62;
  auto small = [&](__int128 v) { return v > -limit && v < limit; };
  if (small(a.n) && small(a.d) && small(b.n) && small(b.d)) {
    const __int128 l = a.n * b.d, r = b.n * a.d;
    return l < r ? -1 : l > r ? 1 : 0;
  }
  const long double x = static_cast<long double>(a.n) / static_cast<long double>(a.d);
  const long double y = static_cast<long double>(b.n) / static_cast<long double>(b.d);
  return x < y ? -1 : x > y ? 1 : 0;
}
long double value(const frac& f) { return static_cast<long double>(f.n) / static_cast<long double>(f.d); }

__int128 cross(__int128 ax, __int128 ay, __int128 bx, __int128 by) { return ax * by - ay * bx; }

// v / d rounded to the nearest whole number, halves away from zero (d > 0).
int32_t rounded_quotient(__int128 v, __int128 d) {
  // The magnitude is rounded and the sign put back afterwards, as integer division cuts towards
  // zero. For v = -5 and d = 2, (10 + 2) / 4 gives 3, so -2.5 becomes -3.
  const __int128 m = v < 0 ? -v : v;
  const __int128 q = (2 * m + d) / (2 * d);
  return int32_t(v < 0 ? -q : q);
}

struct box64 {
  int64_t x1, y1, x2, y2;
};
box64 edge_box(const edge& e) {
  return {std::min<int64_t>(e.p.x, e.q.x), std::min<int64_t>(e.p.y, e.q.y), std::max<int64_t>(e.p.x, e.q.x),
          std::max<int64_t>(e.p.y, e.q.y)};
}

// One relation layer prepared for many queries: its boundary edges and its
// figures' boxes, each sorted by their left side.
struct prepared_layer {
  // Not owned: the layer must outlive this object, because covers reads its figures through the
  // pointer.
  const layer* l = nullptr;
  std::vector<edge> edges;
  std::vector<box64> edge_boxes;
  // The widest x extent of any edge. An edge starting further left of a query than this cannot
  // reach it, which bounds the search in the sorted list.
  int64_t edge_reach = 0;
  figure_index figures;

  explicit prepared_layer(const layer& in) : l(&in), edges(edges_of(in)), figures(in.figures) {
    std::sort(edges.begin(), edges.end(), [](const edge& a, const edge& b) {
      return std::min(a.p.x, a.q.x) < std::min(b.p.x, b.q.x);
    });
    // Runs after the sort, since edge_boxes[i] must describe edges[i].
    for (const edge& e : edges) {
      edge_boxes.push_back(edge_box(e));
      edge_reach = std::max(edge_reach, edge_boxes.back().x2 - edge_boxes.back().x1);
    }
  }

  // Whether the point lies inside one of the figures (off their boundary,
  // which the caller has ruled out).
  bool covers(long double x, long double y) const {
    const box at{int32_t(std::floor(x)), int32_t(std::floor(y)), int32_t(std::ceil(x)), int32_t(std::ceil(y))};
    bool found = false;
    figures.near(at, false, [&](int i) {
      if (found) return;
      const sla_ring& r = l->figures[size_t(i)];
      bool in = false;
      for (size_t k = 0, j = r.size() - 1; k < r.size(); j = k++) {
        const long double ax = r[j].x, ay = r[j].y, bx = r[k].x, by = r[k].y;
        // Even-odd count of the boundary edges to the right of the point. Testing one end strictly
        // and the other not counts a corner at the point's height once and leaves out level edges,
        // so by - ay is never zero in the division.
        if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
      }
      found = in;
    });
    return found;
  }
};

// The part of a main edge that a collinear edge of the other layer covers, as parameters from 0 at
// p to 1 at q, with lo below hi.
struct overlap_span {
  frac lo, hi;
  bool same = false;  // the layer's edge runs the same way: its inside on the same side
};

enum class stretch_class { inside, outside, coincident, butting };

bool accepts(edge_relation r, stretch_class c) {
  switch (r) {
    case edge_relation::inside: return c == stretch_class::inside;
    case edge_relation::outside: return c == stretch_class::outside;
    case edge_relation::over: return c == stretch_class::inside || c == stretch_class::coincident;
    case edge_relation::not_over: return c == stretch_class::outside || c == stretch_class::butting;
    case edge_relation::butting: return c == stretch_class::butting;
    case edge_relation::coincident: return c == stretch_class::coincident;
    // Enclosing is settled for the whole edge before it is cut, so it refuses no single stretch.
    case edge_relation::enclosing: return true;
  }
  return false;
}

}  // namespace

std::vector<edge> edges_by_length(const layer& in, const range& r, bool contiguous) {
  const std::vector<edge> edges = edges_of(in);
  std::vector<edge> out;
  if (!contiguous) {
    for (const edge& e : edges) {
      length_sum s;
      s.add(e);
      if (length_in_range(r, s)) out.push_back(e);
    }
    return out;
  }
  // Runs: edges of one figure where one ends and the next begins.
  std::map<std::pair<int, int64_t>, std::vector<int>> starting;
  // The figure is part of the key, so edges of two figures that touch at a point do not join into
  // one run.
  for (size_t i = 0; i < edges.size(); ++i) starting[{edges[i].figure, point_key(edges[i].p)}].push_back(int(i));
  std::vector<int> up(edges.size());
  std::iota(up.begin(), up.end(), 0);
  for (size_t i = 0; i < edges.size(); ++i) {
    auto it = starting.find({edges[i].figure, point_key(edges[i].q)});
    if (it == starting.end()) continue;
    for (int j : it->second) {
      const int a = find_root(up, int(i)), b = find_root(up, j);
      if (a != b) up[size_t(std::max(a, b))] = std::min(a, b);
    }
  }
  // Each sum gathers in the slot of its run's root, and every edge is then judged by that sum. For
  // a square of side 10 each edge is measured as 40, so an upper bound of 20 drops all four, where
  // measured singly all four would pass.
  std::vector<length_sum> runs(edges.size());
  for (size_t i = 0; i < edges.size(); ++i) runs[size_t(find_root(up, int(i)))].add(edges[i]);
  for (size_t i = 0; i < edges.size(); ++i)
    if (length_in_range(r, runs[size_t(find_root(up, int(i)))])) out.push_back(edges[i]);
  return out;
}

double edge_angle(const edge& e, int mode) {
  int64_t dx = int64_t(e.q.x) - e.p.x, dy = int64_t(e.q.y) - e.p.y;
  // Turns the edge to point right, or straight up, so that both directions of one line give one
  // angle. From (10, 0) to (0, 10) becomes (10, -10), which is -45, and 45 in mode 1.
  if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
  // The line's angle in (-90, 90], exact where it is whole.
  const double theta = dy == 0 ? 0 : dx == 0 ? 90 : dx == dy ? 45 : dx == -dy ? -45 : std::atan2(double(dy), double(dx)) * 180 / M_PI;
  switch (mode) {
    case 2: return theta;
    case 3: {
      const double phi = 90 - theta;
      return phi > 90 ? phi - 180 : phi;
    }
    case 4: return 90 - std::fabs(theta);
    default: return std::fabs(theta);
  }
}

std::vector<edge> edges_by_angle(const layer& in, const range& degrees, int mode) {
  std::vector<edge> out;
  for (const edge& e : edges_of(in))
    if (value_in_range(degrees, edge_angle(e, mode))) out.push_back(e);
  return out;
}

std::vector<edge> edges_off_angle(const layer& in, bool ninety) {
  std::vector<edge> out;
  for (const edge& e : edges_of(in)) {
    const int64_t dx = std::llabs(int64_t(e.q.x) - e.p.x), dy = std::llabs(int64_t(e.q.y) - e.p.y);
    // Level and upright edges never pass, nor do zero-length ones. The absolute values make rising
    // and falling diagonals alike satisfy dx == dy.
    if (dx != 0 && dy != 0 && (ninety || dx != dy)) out.push_back(e);
  }
  return out;
}

std::vector<edge> edges_adjacent(const layer& a, const layer& b) {
  std::set<int64_t> ends;
  std::set<std::pair<int64_t, int64_t>> own;
  for (const edge& e : edges_of(b)) {
    ends.insert(point_key(e.p)), ends.insert(point_key(e.q));
    // Stored both ways round because an abutting figure runs along the shared edge in the opposite
    // direction. Only an edge with the same two end points counts as b's own; one that covers part
    // of it does not.
    own.insert({point_key(e.p), point_key(e.q)}), own.insert({point_key(e.q), point_key(e.p)});
  }
  std::vector<edge> out;
  for (const edge& e : edges_of(a))
    if ((ends.count(point_key(e.p)) || ends.count(point_key(e.q))) && !own.count({point_key(e.p), point_key(e.q)}))
      out.push_back(e);
  return out;
}

std::vector<edge> edges_related(const layer& main, const std::vector<std::pair<edge_relation, const layer*>>& rules) {
  const std::vector<edge> edges = edges_of(main);
  if (rules.empty()) return edges;
  std::vector<prepared_layer> layers;
  layers.reserve(rules.size());
  for (const auto& [rel, l] : rules) layers.emplace_back(*l);
  // Which of the main layer's figures enclose a figure of each layer.
  std::vector<std::vector<bool>> encloses(rules.size());
  for (size_t k = 0; k < rules.size(); ++k) {
    if (rules[k].first != edge_relation::enclosing) continue;
    relation_rule rule;
    rule.rel = relation::enclose;
    // Each figure is tested as a layer of its own, so that encloses[k] can be indexed by an edge's
    // figure number. Edges of an edge layer have no figure to enclose with and fail this rule.
    for (const sla_ring& f : main.figures)
      encloses[k].push_back(!main.edge_layer && !select_related(layer{{f}}, *rules[k].second, rule).empty());
  }
  std::vector<edge> out;
  for (const edge& e : edges) {
    const __int128 dx = int64_t(e.q.x) - e.p.x, dy = int64_t(e.q.y) - e.p.y, len2 = dx * dx + dy * dy;
    // A zero-length edge has no direction, and len2 serves as a denominator below.
    if (len2 == 0) continue;
    bool whole = true;
    for (size_t k = 0; k < rules.size() && whole; ++k)
      if (rules[k].first == edge_relation::enclosing)
        whole = !main.edge_layer && size_t(e.figure) < encloses[k].size() && encloses[k][size_t(e.figure)];
    if (!whole) continue;
    std::vector<frac> cuts{{0, 1}, {1, 1}};
    std::vector<std::vector<overlap_span>> spans(rules.size());
    const box64 eb = edge_box(e);
    for (size_t k = 0; k < rules.size(); ++k) {
      const prepared_layer& pl = layers[k];
      auto it = std::lower_bound(pl.edges.begin(), pl.edges.end(), eb.x1 - pl.edge_reach,
                                 [](const edge& f, int64_t v) { return std::min(f.p.x, f.q.x) < v; });
      for (; it != pl.edges.end() && std::min(it->p.x, it->q.x) <= eb.x2; ++it) {
        const box64& fb = pl.edge_boxes[size_t(it - pl.edges.begin())];
        if (fb.x2 < eb.x1 || fb.y2 < eb.y1 || fb.y1 > eb.y2) continue;
        const __int128 vx = int64_t(it->q.x) - it->p.x, vy = int64_t(it->q.y) - it->p.y;
        const __int128 ax = int64_t(it->p.x) - e.p.x, ay = int64_t(it->p.y) - e.p.y;
        const __int128 den = cross(dx, dy, vx, vy);
        if (den == 0) {
          if (cross(dx, dy, ax, ay) != 0) continue;  // parallel, apart
          const __int128 bx = int64_t(it->q.x) - e.p.x, by = int64_t(it->q.y) - e.p.y;
          // Projections on the edge, scaled by len2. For an edge from (0, 0) to (10, 0) and
          // another from (15, 0) to (4, 0) they are 150 and 40; swapped and clipped they give
          // 40/100 to 100/100, or x from 4 to 10, and the opposite direction makes the stretch
          // butting.
          __int128 lo = ax * dx + ay * dy, hi = bx * dx + by * dy;
          if (lo > hi) std::swap(lo, hi);
          lo = std::max<__int128>(lo, 0), hi = std::min(hi, len2);
          if (hi <= lo) continue;
          spans[k].push_back({{lo, len2}, {hi, len2}, vx * dx + vy * dy > 0});
          cuts.push_back({lo, len2}), cuts.push_back({hi, len2});
          continue;
        }
        const frac t = make_frac(cross(ax, ay, vx, vy), den), u = make_frac(cross(ax, ay, dx, dy), den);
        // The edge's own ends are cuts already, so t must lie strictly between them. The other
        // edge's ends do count, as a boundary may turn at a corner that lies on this edge.
        if (t.n <= 0 || t.n >= t.d || u.n < 0 || u.n > u.d) continue;
        cuts.push_back(t);
      }
    }
    std::sort(cuts.begin(), cuts.end(), [](const frac& a, const frac& b) { return compare(a, b) < 0; });
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [](const frac& a, const frac& b) { return compare(a, b) == 0; }),
               cuts.end());
    auto point_at = [&](const frac& t) {
      return sla_point{int32_t(e.p.x + rounded_quotient(t.n * dx, t.d)), int32_t(e.p.y + rounded_quotient(t.n * dy, t.d))};
    };
    int run_from = -1;
    // Goes one step past the last stretch, where ok stays false, so that a run reaching the end of
    // the edge is closed and written too.
    for (size_t i = 0; i + 1 <= cuts.size(); ++i) {
      bool ok = false;
      if (i + 1 < cuts.size()) {
        ok = true;
        // No boundary crosses between two neighbouring cuts, so the midpoint speaks for the whole
        // stretch. Spans along a boundary are looked for first, because covers expects a point off
        // the boundary.
        const long double mid = (value(cuts[i]) + value(cuts[i + 1])) / 2;
        for (size_t k = 0; k < rules.size() && ok; ++k) {
          if (rules[k].first == edge_relation::enclosing) continue;
          stretch_class c = stretch_class::outside;
          bool along = false;
          for (const overlap_span& s : spans[k])
            if (compare(s.lo, cuts[i]) <= 0 && compare(cuts[i + 1], s.hi) <= 0) {
              c = s.same ? stretch_class::coincident : stretch_class::butting;
              along = true;
              break;
            }
          if (!along)
            c = layers[k].covers(e.p.x + mid * static_cast<long double>(dx), e.p.y + mid * static_cast<long double>(dy))
                    ? stretch_class::inside
                    : stretch_class::outside;
          ok = accepts(rules[k].first, c);
        }
      }
      if (ok && run_from < 0) run_from = int(i);
      if (!ok && run_from >= 0) {
        const sla_point p = point_at(cuts[size_t(run_from)]), q = point_at(cuts[i]);
        // Cuts less than a unit apart can round to one point; such a piece is dropped rather than
        // written with no length.
        if (p.x != q.x || p.y != q.y) out.push_back({p, q, e.figure});
        run_from = -1;
      }
    }
  }
  return out;
}

layer edge_selection(const layer& in, std::vector<edge> chosen, bool fig) {
  layer out;
  if (!fig) {
    out.edge_layer = true;
    out.edges = std::move(chosen);
    return out;
  }
  // An edge layer has no figures to hand back, so the result is empty.
  if (in.edge_layer) return out;
  // One flag per figure gives each figure once and in the input's order, however many of its edges
  // were chosen.
  std::vector<bool> holds(in.figures.size(), false);
  for (const edge& e : chosen)
    if (e.figure >= 0 && size_t(e.figure) < holds.size()) holds[size_t(e.figure)] = true;
  for (size_t i = 0; i < in.figures.size(); ++i)
    if (holds[i]) out.figures.push_back(in.figures[i]);
  return out;
}

}  // namespace verify
