// The solve of one direction.  The groups form a graph of difference
// constraints d(b) - d(a) >= separation - gap; since no separation exceeds
// its gap, leaving everything where it is always satisfies them, and the
// longest paths from either boundary give the furthest each group may go
// towards it.  Members of one group that lie on both sides of another
// (a block between two runs of one rigid wire) only bound its room.
#include <algorithm>
#include <limits>
#include <vector>

#include "route/compaction/compaction_graph.h"

namespace compaction {

namespace {

struct group_edge {
  int from, to;
  int64_t weight;  // the least d(to) - d(from)
  int64_t separation;  // the room the edge keeps between its faces
  int64_t gap;  // the room between its faces before the run
  int64_t spare;  // the spare tracks across the gap, or kSpareUnknown
};

struct group_graph {
  int count = 0;
  std::vector<int> of_node;  // group index of each node
  std::vector<bool> fixed;
  std::vector<int64_t> sort_key;  // where the group begins along the axis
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
  gg.sort_key.assign(gg.count, std::numeric_limits<int64_t>::max());
  for (int i = 0; i < n; ++i) {
    const cp_comp_typ& m = g.nodes[i];
    // A wire object is taken at its middle, a body where it begins.
    const int64_t key = m.kind == node_kind::segment || m.kind == node_kind::terminal
                            ? (int64_t{m.along_lo} + m.along_hi) / 2
                            : int64_t{m.along_lo};
    int64_t& k = gg.sort_key[gg.of_node[i]];
    k = std::min(k, key);
  }
  gg.fixed[gg.of_node[g.low]] = true;
  if (!variable_size) gg.fixed[gg.of_node[g.high]] = true;
  gg.out.assign(gg.count, {});
  gg.in.assign(gg.count, {});
  for (int i = 0; i < n; ++i)
    for (const cp_clist_typ& e : g.nodes[i].far) {
      const int a = gg.of_node[i], b = gg.of_node[e.target];
      if (a == b) continue;
      const int64_t gap = static_cast<int64_t>(e.target_face) - e.own_face;
      gg.edges.push_back({a, b, static_cast<int64_t>(e.separation) - std::max<int64_t>(gap, 0), e.separation,
                          std::max<int64_t>(gap, 0), e.spare == kSpareUnknown ? kSpareUnknown : int64_t{e.spare}});
      gg.out[a].push_back(static_cast<int>(gg.edges.size()) - 1);
      gg.in[b].push_back(static_cast<int>(gg.edges.size()) - 1);
    }
  return gg;
}

constexpr int64_t kNone = std::numeric_limits<int64_t>::min() / 4;

// Raises values along the edges until every edge holds (a longest-path
// relaxation from the pinned groups).  With no edge weight above 0 no
// cycle can raise a value for ever: a group enclosed by another is held
// between its walls, not fused with them.
// pred, when given, gets the edge that set each raised value: the
// critical predecessor.
void raise_along_edges(const group_graph& gg, const std::vector<bool>& pinned, std::vector<int64_t>& value,
                       std::vector<int>* pred = nullptr) {
  std::vector<int> queue;
  std::vector<bool> queued(gg.count, false);
  for (int v = 0; v < gg.count; ++v)
    if (value[v] != kNone) queue.push_back(v), queued[v] = true;
  for (size_t k = 0; k < queue.size(); ++k) {
    const int u = queue[k];
    queued[u] = false;
    for (int ei : gg.out[u]) {
      const group_edge& e = gg.edges[ei];
      if (pinned[e.to] || value[u] + e.weight <= value[e.to]) continue;
      value[e.to] = value[u] + e.weight;
      if (pred) (*pred)[static_cast<size_t>(e.to)] = ei;
      if (!queued[e.to]) queue.push_back(e.to), queued[e.to] = true;
    }
  }
}

// The same against the edges, lowering values from the far side.
// succ, when given, gets the edge that set each lowered value.
void lower_against_edges(const group_graph& gg, const std::vector<bool>& pinned, std::vector<int64_t>& value,
                         std::vector<int>* succ = nullptr) {
  std::vector<int> queue;
  std::vector<bool> queued(gg.count, false);
  for (int v = 0; v < gg.count; ++v)
    if (value[v] != -kNone) queue.push_back(v), queued[v] = true;
  for (size_t k = 0; k < queue.size(); ++k) {
    const int v = queue[k];
    queued[v] = false;
    for (int ei : gg.in[v]) {
      const group_edge& e = gg.edges[ei];
      if (pinned[e.from] || value[v] - e.weight >= value[e.from]) continue;
      value[e.from] = value[v] - e.weight;
      if (succ) (*succ)[static_cast<size_t>(e.from)] = ei;
      if (!queued[e.from]) queue.push_back(e.from), queued[e.from] = true;
    }
  }
}

// With the boundaries pinned where the new size puts them, every group
// lies on some chain of edges between two pinned groups, and the chain
// with the least spare length is the one that holds the others: its
// spare length is shared out over its gaps in proportion to the room each
// keeps, and its groups are pinned there.  The next tightest chain then
// runs between groups pinned so far, until no free group lies between
// pinned ones.  A group fused from an alignment takes the tightest of its
// members' chains, so the members line up where that one is placed.
void spread_critical_chains(const group_graph& gg, std::vector<bool>& pinned, std::vector<int64_t>& pinned_at) {
  for (;;) {
    std::vector<int64_t> from_low(gg.count, kNone), from_high(gg.count, -kNone);
    std::vector<int> pred(gg.count, -1), succ(gg.count, -1);
    for (int v = 0; v < gg.count; ++v)
      if (pinned[v]) from_low[v] = from_high[v] = pinned_at[v];
    raise_along_edges(gg, pinned, from_low, &pred);
    lower_against_edges(gg, pinned, from_high, &succ);
    int tightest = -1;
    int64_t least = 0;
    for (int v = 0; v < gg.count; ++v) {
      if (pinned[v] || from_low[v] == kNone || from_high[v] == -kNone) continue;
      const int64_t spare = from_high[v] - from_low[v];
      if (tightest < 0 || spare < least) tightest = v, least = spare;
    }
    if (tightest < 0) return;
    std::vector<int> chain;  // edge indexes, from the near end
    std::vector<bool> on_chain(gg.count, false);
    for (int v = tightest; !pinned[v] && !on_chain[v] && pred[v] >= 0; v = gg.edges[pred[v]].from) {
      on_chain[v] = true;
      chain.push_back(pred[v]);
    }
    std::reverse(chain.begin(), chain.end());
    on_chain[tightest] = false;
    for (int v = tightest; !pinned[v] && !on_chain[v] && succ[v] >= 0; v = gg.edges[succ[v]].to) {
      on_chain[v] = true;
      chain.push_back(succ[v]);
    }
    if (chain.empty() || !pinned[gg.edges[chain.front()].from] || !pinned[gg.edges[chain.back()].to]) {
      // Not a chain between pinned groups after all: the group stays
      // packed towards the near side.
      pinned[tightest] = true;
      pinned_at[tightest] = from_low[tightest];
      continue;
    }
    const int64_t spare = std::max<int64_t>(least, 0);
    int64_t room = 0;
    for (int ei : chain) room += std::max<int64_t>(gg.edges[ei].separation, 0);
    int64_t at = pinned_at[gg.edges[chain.front()].from];
    int64_t kept = 0;
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
      const group_edge& e = gg.edges[chain[k]];
      kept += std::max<int64_t>(e.separation, 0);
      at += e.weight;
      pinned[e.to] = true;
      pinned_at[e.to] = at + (room > 0 ? spare * kept / room : 0);
    }
  }
}

// The least sum of spare tracks over the gaps from group v towards the
// far side up to a group that stays where it is or is placed already, and
// the number of those gaps; false when no such path has every gap's
// estimate.
bool nearest_fixed_distance(const group_graph& gg, const std::vector<bool>& placed, int v, int64_t* sum,
                            int64_t* gaps) {
  std::vector<int64_t> best(gg.count, std::numeric_limits<int64_t>::max());
  std::vector<int64_t> count(gg.count, 0);
  std::vector<int> queue{v};
  std::vector<bool> queued(gg.count, false);
  best[v] = 0;
  queued[v] = true;
  bool found = false;
  // A label-correcting search: the sums never fall below 0, so each
  // group's best is settled after a bounded number of rounds.
  for (size_t k = 0; k < queue.size(); ++k) {
    const int u = queue[k];
    queued[u] = false;
    for (int ei : gg.out[u]) {
      const group_edge& e = gg.edges[ei];
      if (e.spare == kSpareUnknown || e.to == v) continue;
      const int64_t s = best[u] + std::max<int64_t>(e.spare, 0);
      const int64_t c = count[u] + 1;
      if (s > best[e.to] || (s == best[e.to] && c >= count[e.to])) continue;
      best[e.to] = s;
      count[e.to] = c;
      if (placed[e.to]) {
        if (!found || s < *sum || (s == *sum && c < *gaps)) *sum = s, *gaps = c;
        found = true;
        continue;
      }
      if (!queued[e.to]) queue.push_back(e.to), queued[e.to] = true;
    }
  }
  return found;
}

// A shift towards a side stops two tracks short of what lies there.
int64_t clamp_alignment_shift(int64_t shift, int64_t far_distance, int64_t near_distance, double track_width) {
  const auto two_tracks = static_cast<int64_t>(2.0 * track_width);
  if (shift > 0 && shift > far_distance - two_tracks) return far_distance > 0 ? std::max<int64_t>(far_distance - two_tracks, 0) : 0;
  if (shift < 0 && -shift > near_distance - two_tracks)
    return near_distance > 0 ? -std::max<int64_t>(near_distance - two_tracks, 0) : 0;
  return shift;
}

// The spare tracks the shift gives to the gaps on the group's near side
// and takes from those on its far side.
void shift_edges(group_graph& gg, int v, int64_t shift, double track_width) {
  const auto tracks = static_cast<int64_t>(static_cast<double>(shift) / track_width);
  if (tracks == 0) return;
  for (int ei : gg.in[v])
    if (gg.edges[ei].spare != kSpareUnknown) gg.edges[ei].spare += tracks;
  for (int ei : gg.out[v])
    if (gg.edges[ei].spare != kSpareUnknown) gg.edges[ei].spare -= tracks;
}

// Fixed size: the boundary stays, and each group, nearest the low side
// first, moves so that its near gap gets an even share of the spare
// tracks of the gaps between the group placed before it and the next one
// that stays: the room global routing finds unused is shared over the
// gaps alike.  A group whose gaps global routing gave no estimate for
// stays.  No move takes a gap below the room its edge keeps.
void distribute_fixed(group_graph& gg, double track_width, std::vector<int64_t>& position) {
  std::vector<bool> placed = gg.fixed;
  std::vector<int> order;
  for (int v = 0; v < gg.count; ++v)
    if (!placed[v]) order.push_back(v);
  std::stable_sort(order.begin(), order.end(), [&gg](int a, int b) { return gg.sort_key[a] < gg.sort_key[b]; });
  for (int v : order) {
    int64_t least_near = 0;
    bool near_known = false;
    for (int ei : gg.in[v]) {
      const group_edge& e = gg.edges[ei];
      if (e.spare == kSpareUnknown) continue;
      if (!near_known || e.spare < least_near) least_near = e.spare;
      near_known = true;
    }
    int64_t far_sum = 0, far_gaps = 0;
    if (near_known && track_width > 0 && nearest_fixed_distance(gg, placed, v, &far_sum, &far_gaps)) {
      const double share = static_cast<double>(least_near + far_sum) / static_cast<double>(far_gaps + 1);
      auto shift = static_cast<int64_t>((share - static_cast<double>(least_near)) * track_width);
      // How far the group stands from its neighbours now, and how far it
      // may go before an edge's room is taken.
      int64_t far_distance = std::numeric_limits<int64_t>::max(), near_distance = far_distance;
      int64_t far_room = far_distance, near_room = far_distance;
      for (int ei : gg.out[v]) {
        const group_edge& e = gg.edges[ei];
        const int64_t now = e.gap + position[e.to] - position[v];
        far_distance = std::min(far_distance, now);
        far_room = std::min(far_room, now - e.separation);
      }
      for (int ei : gg.in[v]) {
        const group_edge& e = gg.edges[ei];
        const int64_t now = e.gap + position[v] - position[e.from];
        near_distance = std::min(near_distance, now);
        near_room = std::min(near_room, now - e.separation);
      }
      shift = clamp_alignment_shift(shift, far_distance, near_distance, track_width);
      shift = std::min(shift, std::max<int64_t>(far_room, 0));
      shift = std::max(shift, -std::max<int64_t>(near_room, 0));
      position[v] += shift;
      shift_edges(gg, v, shift, track_width);
    }
    placed[v] = true;
  }
}

}  // namespace

int32_t solve_graph(cp_graph& g, bool variable_size, int32_t target_size, std::vector<int>* failed,
                    const std::function<int64_t(int64_t)>& snap_size) {
  group_graph gg = make_groups(g, variable_size);
  const int high = gg.of_node[g.high];
  const int32_t low_side = g.nodes[g.low].along_lo;
  const int64_t extent = static_cast<int64_t>(g.nodes[g.high].along_lo) - low_side;

  // Packed towards the low boundary.
  std::vector<int64_t> lowest(gg.count, kNone);
  for (int v = 0; v < gg.count; ++v)
    if (gg.fixed[v]) lowest[v] = 0;
  raise_along_edges(gg, gg.fixed, lowest);
  for (int64_t& v : lowest)
    if (v == kNone) v = 0;

  std::vector<int64_t> chosen = lowest;
  if (!variable_size) {
    std::fill(chosen.begin(), chosen.end(), 0);
    distribute_fixed(gg, g.track_width, chosen);
  } else {
    // The size the user asked for holds even when the packed design does
    // not fit in it: what still lies beyond the new far side when packed
    // has no place and stays where it is; with room that short everything
    // else stays packed.  Without a size asked for, the packed size is
    // the new one.
    int64_t high_shift = target_size > 0 ? target_size - extent : lowest[high];
    if (target_size <= 0 && snap_size)
      high_shift = std::max(high_shift, snap_size(extent + high_shift) - extent);
    std::vector<bool> pinned = gg.fixed;
    pinned[high] = true;
    std::vector<bool> no_place(gg.count, false);
    if (high_shift < lowest[high]) {
      const int64_t far_side = static_cast<int64_t>(low_side) + target_size;
      for (size_t i = 0; i < g.nodes.size(); ++i) {
        const int v = gg.of_node[i];
        if (pinned[v] || g.nodes[i].along_hi + lowest[v] <= far_side) continue;
        no_place[v] = true;
      }
      for (int v = 0; v < gg.count; ++v)
        if (no_place[v]) pinned[v] = true;
    }
    const bool short_of_room = std::find(no_place.begin(), no_place.end(), true) != no_place.end();
    std::vector<int64_t> pinned_at(gg.count, 0);
    pinned_at[high] = high_shift;
    if (!short_of_room) spread_critical_chains(gg, pinned, pinned_at);
    std::vector<int64_t> highest(gg.count, -kNone);
    for (int v = 0; v < gg.count; ++v)
      if (pinned[v]) highest[v] = pinned_at[v];
    lower_against_edges(gg, pinned, highest);
    for (int v = 0; v < gg.count; ++v) {
      if (pinned[v]) chosen[v] = pinned_at[v];
      else if (short_of_room || highest[v] == -kNone || highest[v] < lowest[v]) chosen[v] = lowest[v];
      else chosen[v] = lowest[v] + (highest[v] - lowest[v]) / 2;
    }
    raise_along_edges(gg, pinned, chosen);
    if (failed)
      for (size_t i = 0; i < g.nodes.size(); ++i)
        if (no_place[gg.of_node[i]]) failed->push_back(static_cast<int>(i));
  }
  for (size_t i = 0; i < g.nodes.size(); ++i) g.nodes[i].displacement = static_cast<int32_t>(chosen[gg.of_node[i]]);
  return static_cast<int32_t>(extent + chosen[high]);
}

void fit_wire_objects(cp_graph& g, int64_t high_shift) {
  group_graph gg = make_groups(g, true);
  std::vector<bool> pinned = gg.fixed;
  std::vector<int64_t> at(gg.count, 0);
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const cp_comp_typ& m = g.nodes[i];
    const int v = gg.of_node[i];
    at[v] = m.displacement;
    if (m.kind == node_kind::component) pinned[v] = true;
  }
  const int high = gg.of_node[g.high];
  pinned[high] = true;
  at[high] = high_shift;
  // The furthest each free group may go towards either side between the
  // pinned ones.
  std::vector<int64_t> lowest(gg.count, kNone), highest(gg.count, -kNone);
  for (int v = 0; v < gg.count; ++v)
    if (pinned[v]) lowest[v] = highest[v] = at[v];
  raise_along_edges(gg, pinned, lowest);
  lower_against_edges(gg, pinned, highest);
  std::vector<int64_t> chosen = at;
  for (int v = 0; v < gg.count; ++v) {
    if (pinned[v]) continue;
    if (highest[v] != -kNone) chosen[v] = std::min(chosen[v], highest[v]);
    if (lowest[v] != kNone) chosen[v] = std::max(chosen[v], lowest[v]);
  }
  // Within their bounds the least raise that holds every edge stays
  // within them too.
  raise_along_edges(gg, pinned, chosen);
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    const int v = gg.of_node[i];
    if (!pinned[v]) g.nodes[i].displacement = static_cast<int32_t>(chosen[v]);
  }
}

}  // namespace compaction
