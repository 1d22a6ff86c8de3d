// The solve of one direction.  The groups form a graph of difference
// constraints d(b) - d(a) >= separation - gap; since no separation exceeds
// its gap, leaving everything where it is always satisfies them, and the
// longest paths from either boundary give the furthest each group may go
// towards it.
#include <algorithm>
#include <limits>
#include <vector>

#include "route/optimize/compaction_graph.h"

namespace compaction {

namespace {

struct group_edge {
  int from, to;
  int64_t weight;  // the least d(to) - d(from)
};

struct group_graph {
  int count = 0;
  std::vector<int> of_node;  // group index of each node
  std::vector<bool> fixed;
  std::vector<group_edge> edges;
  std::vector<std::vector<int>> out, in;  // edge indexes
};

group_graph make_groups(cp_graph& g, bool variable_size) {
  group_graph gg;
  const int n = static_cast<int>(g.nodes.size());
  std::vector<int> index(n, -1);
  gg.of_node.assign(n, -1);
  for (int i = 0; i < n; ++i) {
    const int root = g.group_of(i);
    if (index[root] < 0) index[root] = gg.count++;
    gg.of_node[i] = index[root];
  }
  gg.fixed.assign(gg.count, false);
  for (int i = 0; i < n; ++i)
    if (g.nodes[i].fixed) gg.fixed[gg.of_node[i]] = true;
  gg.fixed[gg.of_node[g.low]] = true;
  if (!variable_size) gg.fixed[gg.of_node[g.high]] = true;
  gg.out.assign(gg.count, {});
  gg.in.assign(gg.count, {});
  for (int i = 0; i < n; ++i)
    for (const cp_edge& e : g.nodes[i].far) {
      const int a = gg.of_node[i], b = gg.of_node[e.target];
      if (a == b) continue;
      const int64_t gap = static_cast<int64_t>(e.target_face) - e.own_face;
      gg.edges.push_back({a, b, static_cast<int64_t>(e.separation) - std::max<int64_t>(gap, 0)});
      gg.out[a].push_back(static_cast<int>(gg.edges.size()) - 1);
      gg.in[b].push_back(static_cast<int>(gg.edges.size()) - 1);
    }
  return gg;
}

// Strongly connected groups (Tarjan, without recursion): the members of a
// cycle cannot be ordered along the axis and are joined.  True when some
// were joined.
bool join_cycles(cp_graph& g, const group_graph& gg) {
  const int n = gg.count;
  std::vector<int> index(n, -1), low(n, 0), stack;
  std::vector<bool> on_stack(n, false);
  std::vector<int> component(n, -1);
  int counter = 0, components = 0;
  struct frame {
    int group;
    size_t next_edge;
  };
  for (int start = 0; start < n; ++start) {
    if (index[start] >= 0) continue;
    std::vector<frame> calls{{start, 0}};
    index[start] = low[start] = counter++;
    stack.push_back(start);
    on_stack[start] = true;
    while (!calls.empty()) {
      frame& f = calls.back();
      if (f.next_edge < gg.out[f.group].size()) {
        const int w = gg.edges[gg.out[f.group][f.next_edge++]].to;
        if (index[w] < 0) {
          index[w] = low[w] = counter++;
          stack.push_back(w);
          on_stack[w] = true;
          calls.push_back({w, 0});
        } else if (on_stack[w]) {
          low[f.group] = std::min(low[f.group], index[w]);
        }
        continue;
      }
      const int v = f.group;
      calls.pop_back();
      if (!calls.empty()) low[calls.back().group] = std::min(low[calls.back().group], low[v]);
      if (low[v] != index[v]) continue;
      for (;;) {
        const int w = stack.back();
        stack.pop_back();
        on_stack[w] = false;
        component[w] = components;
        if (w == v) break;
      }
      ++components;
    }
  }
  if (components == n) return false;
  std::vector<int> first_node(components, -1);
  for (int i = 0; i < static_cast<int>(gg.of_node.size()); ++i) {
    const int c = component[gg.of_node[i]];
    if (first_node[c] < 0) first_node[c] = i;
    else g.join(first_node[c], i);
  }
  return true;
}

std::vector<int> topological_order(const group_graph& gg) {
  std::vector<int> pending(gg.count, 0), order;
  for (const group_edge& e : gg.edges) ++pending[e.to];
  for (int i = 0; i < gg.count; ++i)
    if (pending[i] == 0) order.push_back(i);
  for (size_t k = 0; k < order.size(); ++k)
    for (int ei : gg.out[order[k]])
      if (--pending[gg.edges[ei].to] == 0) order.push_back(gg.edges[ei].to);
  return order;
}

}  // namespace

int32_t solve_graph(cp_graph& g, bool variable_size, int32_t target_size) {
  group_graph gg = make_groups(g, variable_size);
  while (join_cycles(g, gg)) gg = make_groups(g, variable_size);
  const std::vector<int> order = topological_order(gg);
  const int high = gg.of_node[g.high];
  const int64_t extent = static_cast<int64_t>(g.nodes[g.high].along_lo) - g.nodes[g.low].along_lo;
  constexpr int64_t kNone = std::numeric_limits<int64_t>::min() / 4;

  // Packed towards the low boundary.
  std::vector<int64_t> lowest(gg.count, kNone);
  for (int v : order) {
    if (gg.fixed[v] || gg.in[v].empty()) {
      lowest[v] = 0;
      continue;
    }
    for (int ei : gg.in[v]) lowest[v] = std::max(lowest[v], lowest[gg.edges[ei].from] + gg.edges[ei].weight);
  }
  std::vector<int64_t> chosen = lowest;
  if (variable_size && target_size <= 0) {
    // Nothing to spread over: the packed places are the result.
  } else {
    const int64_t high_shift = variable_size ? std::max<int64_t>(target_size - extent, lowest[high]) : 0;
    std::vector<int64_t> highest(gg.count, -kNone);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      const int v = *it;
      if (v == high) {
        highest[v] = high_shift;
        continue;
      }
      if (gg.fixed[v] || gg.out[v].empty()) {
        highest[v] = gg.fixed[v] ? 0 : lowest[v];
        continue;
      }
      for (int ei : gg.out[v]) highest[v] = std::min(highest[v], highest[gg.edges[ei].to] - gg.edges[ei].weight);
    }
    // Midway, then raised where a group below already took more room.
    for (int v : order) {
      if (v == high) {
        chosen[v] = high_shift;
        continue;
      }
      if (gg.fixed[v]) {
        chosen[v] = 0;
        continue;
      }
      int64_t d = lowest[v] + (highest[v] - lowest[v]) / 2;
      for (int ei : gg.in[v]) d = std::max(d, chosen[gg.edges[ei].from] + gg.edges[ei].weight);
      chosen[v] = d;
    }
  }
  for (size_t i = 0; i < g.nodes.size(); ++i) g.nodes[i].displacement = static_cast<int32_t>(chosen[gg.of_node[i]]);
  return static_cast<int32_t>(extent + chosen[high]);
}

}  // namespace compaction
