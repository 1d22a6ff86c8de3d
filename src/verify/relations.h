// Selection by relation: the figures of one layer chosen by how they lie
// against the figures of a second layer.  Per pair of figures a (first
// layer) and b (second layer):
//   overlap     a and b share area;
//   enclose     b lies wholly within a;
//   butting     a stretch of boundary of length > 0 is shared with a and b
//               on opposite sides of it;
//   coincident  a stretch of boundary of length > 0 is shared with a and b
//               on the same side of it;
//   touching    a and b share at least one point.
// A figure a is selected by
//   inside      a lies within the second layer's figures taken together;
//   outside     no b overlaps a (touching is allowed);
//   avoiding    no b touches a;
//   straddle    some b overlaps a and a is not inside;
//   enclose, butting, coincident, overlap: some b so related to a;
//   butt_or_coin, butt_or_over: some b butting or coincident (overlapping);
//   butt_only   some b butts a and none overlaps it;
//   coin_only   some b is coincident with a and none butts it.
// A limit counts the figures b so related (for straddle: those overlapping
// a): keep selects a when the count lies in the range, ignore when it does
// not.  A connection condition counts only the b on the same net as a
// (same_net) or on another (diff_net).  Exclusive selects the figures of the
// first layer that the relation does not select.
#pragma once

#include <vector>

#include "verify/edge_checks.h"
#include "verify/layer_algebra.h"

namespace verify {

enum class relation {
  inside, outside, avoiding, straddle, enclose, butting, coincident, overlap,
  butt_or_coin, butt_or_over, butt_only, coin_only
};
enum class net_condition { none, same_net, diff_net };

struct relation_rule {
  relation rel = relation::overlap;
  bool exclusive = false;
  bool has_limit = false, keep = true;
  range limit;
  net_condition nets = net_condition::none;
  // With a connection condition: the net of each figure of the first and
  // of the second layer (-1 for none, which matches no net).
  std::vector<int> nets_a, nets_b;
};

layer select_related(const layer& a, const layer& b, const relation_rule& rule);

// Pair predicates, shared with the tests' own reasoning about figures.
bool figures_touch(const sla_ring& a, const sla_ring& b);
// Bit 1: a stretch of shared boundary with the figures on opposite sides
// (butting); bit 2: one with them on the same side (coincident).
int shared_boundary(const sla_ring& a, const sla_ring& b);

// The figures whose boundary (with its holes') has a count of vertices in
// the range (keep) or outside it (ignore): geomGetVertex.
layer select_by_vertex_count(const layer& in, const range& limit, bool keep);

}  // namespace verify
