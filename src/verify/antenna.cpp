#include "verify/antenna.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <numeric>
#include <tuple>

namespace verify {

namespace {

bool is_box(const sla_ring& r) {
  if (r.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const sla_point &p = r[i], &q = r[(i + 1) % 4];
    if (p.x != q.x && p.y != q.y) return false;
  }
  return true;
}

bool boxes_share_area(const box& a, const box& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

struct union_find {
  std::vector<int> up;
  explicit union_find(size_t n) : up(n) { std::iota(up.begin(), up.end(), 0); }
  int find(int x) {
    while (up[x] != x) x = up[x] = up[up[x]];
    return x;
  }
  void join(int a, int b) {
    a = find(a), b = find(b);
    if (a != b) up[std::max(a, b)] = std::min(a, b);
  }
};


}  // namespace

namespace {

// a / b against c / d, both denominators positive.
int compare_fractions(int64_t a, int64_t b, int64_t c, int64_t d) {
  const __int128 l = __int128(a) * d, r = __int128(c) * b;
  return l < r ? -1 : l > r ? 1 : 0;
}

// Whether the segment from p to q has a point strictly inside the box.
bool segment_enters(sla_point p, sla_point q, const box& b) {
  // The open range of t in [0, 1] along the segment that lies inside the
  // box on each axis, as fractions with positive denominators.
  int64_t lo_n = 0, lo_d = 1, hi_n = 1, hi_d = 1;
  bool lo_open = false, hi_open = false;
  auto clip = [&](int64_t from, int64_t delta, int64_t low, int64_t high) {
    if (delta == 0) return low < from && from < high;
    int64_t n1 = low - from, n2 = high - from, d = delta;
    if (d < 0) n1 = -n1, n2 = -n2, d = -d, std::swap(n1, n2);
    if (compare_fractions(n1, d, lo_n, lo_d) >= 0) lo_n = n1, lo_d = d, lo_open = true;
    if (compare_fractions(n2, d, hi_n, hi_d) <= 0) hi_n = n2, hi_d = d, hi_open = true;
    return true;
  };
  if (!clip(p.x, int64_t(q.x) - p.x, b.x1, b.x2) || !clip(p.y, int64_t(q.y) - p.y, b.y1, b.y2)) return false;
  const int c = compare_fractions(lo_n, lo_d, hi_n, hi_d);
  return c < 0 || (c == 0 && !lo_open && !hi_open);
}

// Whether the ring winds around the point, given doubled (so that a box's
// centre is whole); the point lies on none of its edges.
bool winds_around(const sla_ring& ring, int64_t x2, int64_t y2) {
  int winding = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const sla_point& a = ring[i];
    const sla_point& c = ring[(i + 1) % ring.size()];
    const int64_t ax = 2 * int64_t(a.x), ay = 2 * int64_t(a.y), cx = 2 * int64_t(c.x), cy = 2 * int64_t(c.y);
    if ((ay <= y2) == (cy <= y2)) continue;
    // The side of the point from the edge: left of an upward edge counts.
    const __int128 side = __int128(cx - ax) * (y2 - ay) - __int128(cy - ay) * (x2 - ax);
    if (cy > ay && side > 0) ++winding;
    if (cy < ay && side < 0) --winding;
  }
  return winding != 0;
}

// A box and a figure share area when an edge of the figure enters the
// box's inside, or else when the whole inside lies in the figure: its
// centre does.  Exact, and without the Boolean engine's pass over a large
// merged figure for each cut or gate on it.
bool box_meets_figure(const box& b, const sla_ring& figure) {
  for (size_t i = 0; i < figure.size(); ++i)
    if (segment_enters(figure[i], figure[(i + 1) % figure.size()], b)) return true;
  return winds_around(figure, int64_t(b.x1) + b.x2, int64_t(b.y1) + b.y2);
}

// For figures whose boxes are known to share area: a large merged figure's
// box is not worked out again for every cut and gate near it.
bool overlap_within_boxes(const sla_ring& a, const sla_ring& b) {
  const bool a_box = is_box(a), b_box = is_box(b);
  if (a_box && b_box) return true;
  if (a_box) return box_meets_figure(bounds(a), b);
  if (b_box) return box_meets_figure(bounds(b), a);
  return polygon_rings_overlap(a, b);
}

}  // namespace

bool figures_overlap(const sla_ring& a, const sla_ring& b) {
  if (!boxes_share_area(bounds(a), bounds(b))) return false;
  return overlap_within_boxes(a, b);
}

double combine_areas(const std::vector<double>& values, area_mode mode) {
  if (values.empty()) return 0;
  switch (mode) {
    case area_mode::min: return *std::min_element(values.begin(), values.end());
    case area_mode::max: return *std::max_element(values.begin(), values.end());
    case area_mode::sum: break;
  }
  return std::accumulate(values.begin(), values.end(), 0.0);
}

std::vector<antenna_marker> run_antenna(const antenna_rule& rule) {
  std::vector<int> base;
  int total = 0;
  std::vector<figure_index> index;
  for (const layer* c : rule.conductors) {
    base.push_back(total);
    total += int(c->figures.size());
    index.emplace_back(c->figures);
  }
  union_find nets(static_cast<size_t>(total));
  for (const antenna_rule::via& v : rule.vias) {
    for (const sla_ring& cut : v.cut->figures) {
      box b = bounds(cut);
      int joined = -1;
      for (int side : {v.lower, v.upper}) {
        const layer& c = *rule.conductors[size_t(side)];
        index[size_t(side)].near(b, true, [&](int f) {
          if (!overlap_within_boxes(cut, c.figures[size_t(f)])) return;
          int id = base[size_t(side)] + f;
          if (joined >= 0) nets.join(joined, id);
          else joined = id;
        });
      }
    }
  }
  // Per net: area per gate layer, per antenna layer, and the gates' box.
  struct net_sums {
    std::vector<double> gate, antenna;
    box at{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    bool has_gate = false;
  };
  std::vector<net_sums> sums(static_cast<size_t>(total));
  const layer& ref = *rule.conductors[size_t(rule.reference)];
  for (size_t g = 0; g < rule.gates.size(); ++g)
    for (const sla_ring& gate : rule.gates[g]->figures) {
      double area = double(twice_area(gate)) / 2;
      box gb = bounds(gate);
      std::vector<int> on;
      index[size_t(rule.reference)].near(gb, true, [&](int f) {
        if (overlap_within_boxes(gate, ref.figures[size_t(f)])) on.push_back(nets.find(base[size_t(rule.reference)] + f));
      });
      std::sort(on.begin(), on.end());
      on.erase(std::unique(on.begin(), on.end()), on.end());
      for (int n : on) {
        net_sums& s = sums[size_t(n)];
        s.gate.resize(rule.gates.size(), 0.0);
        s.gate[g] += area;
        s.has_gate = true;
        s.at = {std::min(s.at.x1, gb.x1), std::min(s.at.y1, gb.y1), std::max(s.at.x2, gb.x2), std::max(s.at.y2, gb.y2)};
      }
    }
  for (size_t a = 0; a < rule.antennas.size(); ++a) {
    int c = rule.antennas[a].conductor;
    const layer& l = *rule.conductors[size_t(c)];
    for (size_t f = 0; f < l.figures.size(); ++f) {
      net_sums& s = sums[size_t(nets.find(base[size_t(c)] + int(f)))];
      if (!s.has_gate) continue;
      s.antenna.resize(rule.antennas.size(), 0.0);
      s.antenna[a] += double(twice_area(l.figures[f])) / 2 * rule.antennas[a].factor;
    }
  }
  std::vector<antenna_marker> out;
  for (size_t n = 0; n < sums.size(); ++n) {
    const net_sums& s = sums[n];
    if (!s.has_gate) continue;
    double gate = combine_areas(s.gate, rule.gate_mode);
    if (gate <= 0) continue;
    std::vector<double> ant = s.antenna;
    ant.resize(rule.antennas.size(), 0.0);
    double ratio = combine_areas(ant, rule.antenna_mode) / gate;
    bool in = true;
    if (rule.has_limit) {
      range r = rule.limit;
      // Ratios are compared as they are: not squared, not whole numbers.
      in = (!r.has_lower || ratio > r.lower || (r.lower_inclusive && ratio == r.lower)) &&
           (!r.has_upper || ratio < r.upper || (r.upper_inclusive && ratio == r.upper));
      if (!rule.keep) in = !in;
    }
    if (in) out.push_back({s.at, int(n), ratio});
  }
  std::sort(out.begin(), out.end(), [](const antenna_marker& a, const antenna_marker& b) {
    return std::tie(a.at, a.net) < std::tie(b.at, b.net);
  });
  return out;
}

}  // namespace verify
