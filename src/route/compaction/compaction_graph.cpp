#include "route/compaction/compaction_graph.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace compaction {

int cp_graph::add_node(const cp_comp_typ& node) {
  nodes.push_back(node);
  parent.push_back(static_cast<int>(parent.size()));
  return static_cast<int>(nodes.size()) - 1;
}

int cp_graph::group_of(int node) {
  int root = node;
  while (parent[root] != root) root = parent[root];
  while (parent[node] != root) {
    const int next = parent[node];
    parent[node] = root;
    node = next;
  }
  return root;
}

void cp_graph::join(int a, int b) {
  const int ra = group_of(a), rb = group_of(b);
  if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
}

int32_t edge_separation(const cp_graph& g, int32_t gap, int32_t spare, bool wire_end) {
  if (gap <= 0) return gap;
  int32_t separation;
  if (spare == kSpareUnknown) {
    separation = gap > g.tile_size ? g.min_channel : gap;
  } else {
    const auto removable = static_cast<int64_t>(static_cast<double>(spare) * g.track_width);
    separation = static_cast<int32_t>(static_cast<double>(gap - removable) * g.enlargement);
    if (separation < g.min_channel) separation = gap > g.tile_size || wire_end ? g.min_channel : gap;
  }
  // Compaction only takes room away: a gap narrower than its need stays.
  return std::min(separation, gap);
}

namespace {

bool is_wire_object(const cp_comp_typ& n) { return n.kind == node_kind::segment || n.kind == node_kind::terminal; }
bool touchable(const cp_comp_typ& n) { return is_wire_object(n) && !n.fixed; }

void add_edge(cp_graph& g, int from, int to, int32_t across_lo, int32_t across_hi, const spare_tracks_fn& spare_tracks) {
  const cp_comp_typ& a = g.nodes[from];
  const cp_comp_typ& b = g.nodes[to];
  cp_clist_typ e;
  e.target = to;
  e.own_face = a.along_hi;
  e.target_face = b.along_lo;
  const int32_t gap = std::max(0, b.along_lo - a.along_hi);
  e.spare = gap > 0 ? spare_tracks(a.along_hi, b.along_lo, across_lo, across_hi) : kSpareUnknown;
  e.separation = a.side_running && b.side_running ? std::min(gap, g.min_channel)
                                                 : edge_separation(g, gap, e.spare, is_wire_object(a) || is_wire_object(b));
  if (g.spacing) e.separation = std::max(e.separation, std::min(gap, g.spacing(from, to)));
  g.nodes[from].far.push_back(e);
}

bool see_past_standard_cells(const cp_graph& g, const cp_comp_typ& n) {
  return g.ignore_standard_cells && !n.standard_cell;
}

struct piece {
  int32_t lo, hi;
};

// Takes the span out of the pieces; true when it met one of them.
bool cover(std::vector<piece>& pieces, int32_t lo, int32_t hi) {
  bool met = false;
  std::vector<piece> left;
  for (const piece& p : pieces) {
    if (hi < p.lo || lo > p.hi) {
      left.push_back(p);
      continue;
    }
    met = true;
    if (p.lo < lo) left.push_back({p.lo, lo - 1});
    if (hi < p.hi) left.push_back({hi + 1, p.hi});
  }
  pieces.swap(left);
  return met;
}

// Whether some of the node's span sees the low boundary past every node
// below it (nearest first, by their high edges).
bool open_towards_low(const cp_graph& g, const std::vector<int>& below, int a) {
  const cp_comp_typ& na = g.nodes[a];
  const bool sees_past = see_past_standard_cells(g, na);
  std::vector<piece> open{{na.across_lo, na.across_hi}};
  auto it = std::lower_bound(below.begin(), below.end(), na.along_lo,
                             [&](int b, int32_t at) { return g.nodes[b].along_hi < at; });
  while (it != below.begin() && !open.empty()) {
    const cp_comp_typ& nb = g.nodes[*--it];
    if (sees_past && nb.standard_cell) continue;
    cover(open, nb.across_lo, nb.across_hi);
  }
  return !open.empty();
}

}  // namespace

void link_neighbours(cp_graph& g, int32_t boundary_lo, int32_t boundary_hi, int32_t reach,
                     const spare_tracks_fn& spare_tracks) {
  const int real = static_cast<int>(g.nodes.size());
  constexpr int32_t kFar = std::numeric_limits<int32_t>::max() / 4;
  cp_comp_typ low;
  low.along_lo = low.along_hi = boundary_lo;
  low.across_lo = -kFar, low.across_hi = kFar;
  low.fixed = true;
  g.low = g.add_node(low);
  cp_comp_typ high = low;
  high.along_lo = high.along_hi = boundary_hi;
  // The high side follows the solve in a variable-size run.
  high.fixed = false;
  g.high = g.add_node(high);

  std::vector<int> order(real);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return g.nodes[a].along_lo < g.nodes[b].along_lo; });

  // The same nodes by their high edges, for the look towards the low side.
  std::vector<int> below(real);
  std::iota(below.begin(), below.end(), 0);
  std::stable_sort(below.begin(), below.end(),
                   [&](int a, int b) { return g.nodes[a].along_hi < g.nodes[b].along_hi; });

  for (int i = 0; i < real; ++i) {
    const int a = order[i];
    const cp_comp_typ na = g.nodes[a];
    const bool sees_past = see_past_standard_cells(g, na);
    if (na.along_lo <= boundary_lo) g.join(a, g.low);
    if (na.along_hi >= boundary_hi) g.join(a, g.high);
    std::vector<piece> open{{na.across_lo - reach, na.across_hi + reach}};
    // The node's own span, as far as the high boundary still sees it.
    std::vector<piece> seen{{na.across_lo, na.across_hi}};
    for (int j = i + 1; j < real && !open.empty(); ++j) {
      const int b = order[j];
      const cp_comp_typ& nb = g.nodes[b];
      const bool across_overlap = nb.across_lo <= na.across_hi && na.across_lo <= nb.across_hi;
      if (nb.along_lo <= na.along_hi) {
        // Boxes that touch or overlap keep their offset; side by side
        // they keep their distance across the axis whatever moves.
        if (across_overlap) g.join(a, b);
        continue;
      }
      if (nb.across_lo > na.across_hi + reach || nb.across_hi < na.across_lo - reach) continue;
      // Nearest first: an object hidden behind nearer ones over the whole
      // span is reached through them.
      std::vector<piece> probe = open;
      if (!cover(probe, nb.across_lo, nb.across_hi)) continue;
      // A wire run close beside an object keeps its spacing to it rather
      // than being packed against it.
      const int32_t gap = nb.along_lo - na.along_hi;
      if (across_overlap && ((touchable(nb) && gap <= na.touch) || (touchable(na) && gap <= nb.touch))) {
        g.join(a, b);
        cover(open, nb.across_lo, nb.across_hi);
        cover(seen, nb.across_lo, nb.across_hi);
        continue;
      }
      const int32_t lo = across_overlap ? std::max(na.across_lo, nb.across_lo) : std::min(na.across_hi, nb.across_hi);
      const int32_t hi = across_overlap ? std::min(na.across_hi, nb.across_hi) : std::max(na.across_lo, nb.across_lo);
      add_edge(g, a, b, lo, hi, spare_tracks);
      if (sees_past && nb.standard_cell) continue;
      cover(open, nb.across_lo, nb.across_hi);
      cover(seen, nb.across_lo, nb.across_hi);
    }
    // A boundary faces a node only where nothing lies in between: the
    // room of the whole column would hold back a node that its nearer
    // neighbours already bound.
    if (na.along_lo > boundary_lo && open_towards_low(g, below, a)) {
      cp_clist_typ e;
      e.target = a;
      e.own_face = boundary_lo;
      e.target_face = na.along_lo;
      const int32_t gap = na.along_lo - boundary_lo;
      e.spare = spare_tracks(boundary_lo, na.along_lo, na.across_lo, na.across_hi);
      e.separation = edge_separation(g, gap, e.spare, is_wire_object(na));
      g.nodes[g.low].far.push_back(e);
    }
    if (na.along_hi < boundary_hi && !seen.empty()) add_edge(g, a, g.high, na.across_lo, na.across_hi, spare_tracks);
  }
}

}  // namespace compaction
