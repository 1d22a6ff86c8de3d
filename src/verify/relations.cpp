#include "verify/relations.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "verify/antenna.h"

namespace verify {

namespace {

bool closed_boxes_meet(const box& a, const box& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

__int128 cross(sla_point o, sla_point p, sla_point q) {
  return static_cast<__int128>(int64_t(p.x) - o.x) * (int64_t(q.y) - o.y) -
         static_cast<__int128>(int64_t(p.y) - o.y) * (int64_t(q.x) - o.x);
}
bool on_segment(sla_point p, sla_point q, sla_point r) {
  return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
         r.y <= std::max(p.y, q.y);
}
int sign_of(__int128 v) { return (v > 0) - (v < 0); }
// Whether the closed segments pq and rs share a point.
bool segments_meet(sla_point p, sla_point q, sla_point r, sla_point s) {
  const int d1 = sign_of(cross(r, s, p)), d2 = sign_of(cross(r, s, q));
  const int d3 = sign_of(cross(p, q, r)), d4 = sign_of(cross(p, q, s));
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && on_segment(r, s, p)) || (d2 == 0 && on_segment(r, s, q)) ||
         (d3 == 0 && on_segment(p, q, r)) || (d4 == 0 && on_segment(p, q, s));
}

// The figures of the second layer that may bear on a figure of the first:
// those whose closed boxes meet its box, in their layer's order.
std::vector<int> around(const figure_index& index, const box& b) {
  std::vector<int> out;
  index.near(b, false, [&](int i) { out.push_back(i); });
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool figures_touch(const sla_ring& a, const sla_ring& b) {
  if (!closed_boxes_meet(bounds(a), bounds(b))) return false;
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j)
      if (segments_meet(a[i], a[(i + 1) % a.size()], b[j], b[(j + 1) % b.size()])) return true;
  // No boundaries meet: one lies inside the other or they are apart.
  return figures_overlap(a, b);
}

int shared_boundary(const sla_ring& a, const sla_ring& b) {
  if (!closed_boxes_meet(bounds(a), bounds(b))) return 0;
  const std::vector<edge> ea = boundary_edges(layer{{a}}), eb = boundary_edges(layer{{b}});
  int found = 0;
  for (const edge& x : ea) {
    const edge_line lx = line_of(x.p, x.q);
    if (lx.kind == line_kind::other) continue;
    for (const edge& y : eb) {
      const edge_line ly = line_of(y.p, y.q);
      if (ly.kind != lx.kind || ly.c != lx.c) continue;
      if (std::min(lx.hi, ly.hi) <= std::max(lx.lo, ly.lo)) continue;
      // Both boundaries keep their inside on the left: running the same way
      // they have it on the same side.
      found |= lx.sign == ly.sign ? 2 : 1;
      if (found == 3) return found;
    }
  }
  return found;
}

layer select_related(const layer& a, const layer& b, const relation_rule& rule) {
  const figure_index index(b.figures);
  layer out;
  for (size_t i = 0; i < a.figures.size(); ++i) {
    const sla_ring& f = a.figures[i];
    std::vector<int> candidates = around(index, bounds(f));
    if (rule.nets != net_condition::none) {
      const int net = i < rule.nets_a.size() ? rule.nets_a[i] : -1;
      std::erase_if(candidates, [&](int j) {
        const int other = size_t(j) < rule.nets_b.size() ? rule.nets_b[size_t(j)] : -1;
        const bool same = net >= 0 && other == net;
        return rule.nets == net_condition::same_net ? !same : same || net < 0 || other < 0;
      });
    }
    bool selected = false;
    int count = 0;
    auto overlapping = [&](int j) { return figures_overlap(f, b.figures[size_t(j)]); };
    switch (rule.rel) {
      case relation::inside: {
        layer near;
        for (int j : candidates) near.figures.push_back(b.figures[size_t(j)]);
        selected = combine(layer{{f}}, near, combine_op::and_not).empty();
        break;
      }
      case relation::outside:
        selected = std::none_of(candidates.begin(), candidates.end(), overlapping);
        break;
      case relation::avoiding:
        selected = std::none_of(candidates.begin(), candidates.end(),
                                [&](int j) { return figures_touch(f, b.figures[size_t(j)]); });
        break;
      case relation::straddle: {
        layer near;
        for (int j : candidates)
          if (overlapping(j)) ++count, near.figures.push_back(b.figures[size_t(j)]);
        selected = count > 0 && !combine(layer{{f}}, near, combine_op::and_not).empty();
        break;
      }
      default: {
        bool overlaps_any = false, butts_any = false;
        for (int j : candidates) {
          const sla_ring& g = b.figures[size_t(j)];
          const bool over = figures_overlap(f, g);
          const int shared = shared_boundary(f, g);
          overlaps_any |= over, butts_any |= (shared & 1) != 0;
          bool related = false;
          switch (rule.rel) {
            case relation::enclose:
              related = over && combine(layer{{g}}, layer{{f}}, combine_op::and_not).empty();
              break;
            case relation::butting:
            case relation::butt_only: related = (shared & 1) != 0; break;
            case relation::coincident:
            case relation::coin_only: related = (shared & 2) != 0; break;
            case relation::overlap: related = over; break;
            case relation::butt_or_coin: related = shared != 0; break;
            case relation::butt_or_over: related = over || (shared & 1) != 0; break;
            default: break;
          }
          count += related;
        }
        selected = count > 0;
        if (rule.rel == relation::butt_only) selected = selected && !overlaps_any;
        if (rule.rel == relation::coin_only) selected = selected && !butts_any;
        break;
      }
    }
    if (selected && rule.has_limit && rule.rel != relation::inside && rule.rel != relation::outside &&
        rule.rel != relation::avoiding)
      selected = range_holds(rule.limit, count, 1, false) == rule.keep;
    if (selected != rule.exclusive) out.figures.push_back(f);
  }
  return out;
}

layer select_by_vertex_count(const layer& in, const range& limit, bool keep) {
  // Each straight stretch of boundary is one edge, so a closed boundary has
  // as many vertices as edges.
  std::vector<int> count(in.figures.size(), 0);
  for (const edge& e : boundary_edges(in)) ++count[size_t(e.figure)];
  layer out;
  for (size_t i = 0; i < in.figures.size(); ++i)
    if (range_holds(limit, count[i], 1, false) == keep) out.figures.push_back(in.figures[i]);
  return out;
}

}  // namespace verify
