// The constraint graph of one compaction direction and its solve, on boxes
// alone: which objects face each other, which keep their offset, and where
// each group goes in a fixed-size and a variable-size run.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "route/compaction/compaction_graph.h"

namespace {

using compaction::cp_clist_typ;
using compaction::cp_graph;
using compaction::cp_comp_typ;
using compaction::kSpareUnknown;
using compaction::node_kind;

cp_comp_typ box(int32_t along_lo, int32_t along_hi, int32_t across_lo, int32_t across_hi,
            node_kind kind = node_kind::component, bool fixed = false) {
  cp_comp_typ n;
  n.kind = kind;
  n.along_lo = along_lo, n.along_hi = along_hi;
  n.across_lo = across_lo, n.across_hi = across_hi;
  n.fixed = fixed;
  return n;
}

cp_graph graph(double track_width = 20.0) {
  cp_graph g;
  g.track_width = track_width;
  g.min_channel = static_cast<int32_t>(2 * track_width);
  g.tile_size = 0;
  g.enlargement = 1.05;
  return g;
}

// No spare track anywhere: every gap keeps what it has, but the floor.
int32_t no_spare(int32_t, int32_t, int32_t, int32_t) { return 0; }
// Every gap is empty of demand: it may shrink to the floor.
int32_t all_spare(int32_t lo, int32_t hi, int32_t, int32_t) { return (hi - lo) / 20; }

const cp_clist_typ* edge_to(const cp_graph& g, int from, int to) {
  for (const cp_clist_typ& e : g.nodes[from].far)
    if (e.target == to) return &e;
  return nullptr;
}

TEST(compaction_separation, GapLessSpareTracksEnlargedWithFloors) {
  struct row {
    int32_t gap, spare, tile;
    bool wire_end;
    int32_t separation;
  };
  const row rows[] = {
      // (1000 - 10 x 20) x 1.05
      {1000, 10, 100, false, 840},
      // Everything removable: the floor of two tracks.
      {1000, 50, 100, false, 40},
      // A gap within one global cell keeps its size; with a wire at an end
      // the floor holds all the same.
      {60, 3, 100, false, 60},
      {60, 3, 100, true, 40},
      // Without an estimate a gap within a global cell stays, a larger one
      // shrinks to two tracks.
      {80, kSpareUnknown, 100, false, 80},
      {500, kSpareUnknown, 100, false, 40},
      // A gap narrower than the floor is never widened.
      {30, 0, 0, true, 30},
      {0, kSpareUnknown, 0, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "gap " << r.gap << " spare " << r.spare);
    cp_graph g = graph();
    g.tile_size = r.tile;
    EXPECT_EQ(compaction::edge_separation(g, r.gap, r.spare, r.wire_end), r.separation);
  }
}

// Three blocks in a column: the middle one gets one edge each way, the
// outer ones reach the boundaries, and neither the far block nor a
// boundary is linked past the middle one.
TEST(compaction_graph, ColumnLinksNeighboursOnly) {
  cp_graph g = graph();
  const int a = g.add_node(box(100, 200, 0, 100));
  const int b = g.add_node(box(400, 500, 0, 100));
  const int c = g.add_node(box(800, 900, 0, 100));
  compaction::link_neighbours(g, 0, 1000, 40, no_spare);
  ASSERT_NE(edge_to(g, a, b), nullptr);
  ASSERT_NE(edge_to(g, b, c), nullptr);
  EXPECT_EQ(edge_to(g, a, c), nullptr);
  const cp_clist_typ* ab = edge_to(g, a, b);
  EXPECT_EQ(ab->own_face, 200);
  EXPECT_EQ(ab->target_face, 400);
  EXPECT_EQ(ab->separation, 200);  // no spare track: the gap stays
  EXPECT_NE(edge_to(g, c, g.high), nullptr);
  EXPECT_NE(edge_to(g, g.low, a), nullptr);
  // The middle block sees neither boundary: its neighbours bound it.
  EXPECT_EQ(edge_to(g, g.low, b), nullptr);
  EXPECT_EQ(edge_to(g, b, g.high), nullptr);
}

// Facing across the axis: a box beside another within the reach is linked
// past it; one beyond the reach is not; a nearer box hides a farther one
// only over the span it covers.
TEST(compaction_graph, FacingWithinReachAndPartlyHidden) {
  cp_graph g = graph();
  const int low_box = g.add_node(box(100, 200, 0, 100));
  const int mid = g.add_node(box(300, 400, 0, 100));
  const int above = g.add_node(box(600, 700, 0, 100));
  const int beside = g.add_node(box(600, 700, 120, 200));
  const int away = g.add_node(box(600, 700, 200, 300));
  compaction::link_neighbours(g, 0, 1000, 40, no_spare);
  EXPECT_NE(edge_to(g, low_box, mid), nullptr);
  EXPECT_EQ(edge_to(g, low_box, above), nullptr) << "hidden behind the middle box";
  EXPECT_NE(edge_to(g, low_box, beside), nullptr) << "within the reach, beside the middle box";
  EXPECT_EQ(edge_to(g, low_box, away), nullptr) << "farther across than the reach";
}

// With the conduit switch on, a row of standard cells hides nothing from
// the other objects: a block faces the cells and what lies past them, and
// sees the boundary past them; the cells still see each other as before.
TEST(compaction_graph, StandardCellsHideNothingInAConduit) {
  for (const bool conduit : {false, true}) {
    SCOPED_TRACE(conduit ? "conduit switch on" : "conduit switch off");
    cp_graph g = graph();
    g.ignore_standard_cells = conduit;
    const int a = g.add_node(box(100, 200, 0, 100));
    cp_comp_typ cell = box(300, 400, -100, 300);
    cell.standard_cell = true;
    const int s1 = g.add_node(cell);
    cell.along_lo = 450, cell.along_hi = 500;
    const int s2 = g.add_node(cell);
    const int b = g.add_node(box(600, 700, 0, 200));
    compaction::link_neighbours(g, 0, 1000, 40, no_spare);
    // Whatever the switch, each object keeps clear of what it faces next.
    EXPECT_NE(edge_to(g, a, s1), nullptr);
    EXPECT_NE(edge_to(g, s1, s2), nullptr);
    EXPECT_NE(edge_to(g, s2, b), nullptr);
    // The blocks look past the cells only in a conduit.
    EXPECT_EQ(edge_to(g, a, b) != nullptr, conduit);
    EXPECT_EQ(edge_to(g, g.low, b) != nullptr, conduit) << "past the cells, beside the lower block";
    // A cell is hidden by another cell either way.
    EXPECT_EQ(edge_to(g, s1, b), nullptr);
    EXPECT_EQ(edge_to(g, g.low, s2), nullptr);
  }
}

// Boxes that touch or overlap keep their offset; boxes side by side along
// the axis are neither linked nor joined.
TEST(compaction_graph, TouchingBoxesJoinSideBySideStayApart) {
  cp_graph g = graph();
  const int a = g.add_node(box(100, 200, 0, 100));
  const int touching = g.add_node(box(200, 300, 50, 150));
  const int overlapping = g.add_node(box(150, 250, -50, 10));
  const int beside = g.add_node(box(120, 180, 110, 130));
  compaction::link_neighbours(g, 0, 1000, 40, no_spare);
  EXPECT_EQ(g.group_of(a), g.group_of(touching));
  EXPECT_EQ(g.group_of(a), g.group_of(overlapping));
  EXPECT_NE(g.group_of(a), g.group_of(beside));
  EXPECT_EQ(edge_to(g, a, beside), nullptr);
  EXPECT_EQ(edge_to(g, beside, a), nullptr);
}

// A movable wire object facing a node within that node's touching
// distance keeps its spacing to it (the two are joined); a fixed wire, a
// component, or a wire farther away, or beside the node rather than in
// front of it, is linked by an edge as usual.
TEST(compaction_graph, WireWithinTouchingDistanceKeepsItsSpacing) {
  struct row {
    const char* what;
    int32_t lower_touch, upper_touch;
    node_kind upper_kind;
    bool upper_fixed;
    int32_t upper_across_lo;
    bool joined;
  };
  // The lower node spans 100-200 along and 0-100 across, the upper one
  // starts 150 above it.
  const row rows[] = {
      {"wire within the block's distance", 150, 0, node_kind::segment, false, 0, true},
      {"wire just beyond it", 149, 0, node_kind::segment, false, 0, false},
      {"terminal within it", 200, 0, node_kind::terminal, false, 50, true},
      {"fixed wire", 200, 0, node_kind::segment, true, 0, false},
      {"block above a block", 200, 0, node_kind::component, false, 0, false},
      {"wire beside, not in front", 200, 0, node_kind::segment, false, 110, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    cp_graph g = graph();
    cp_comp_typ lower = box(100, 200, 0, 100);
    lower.touch = r.lower_touch;
    cp_comp_typ upper = box(350, 360, r.upper_across_lo, r.upper_across_lo + 300, r.upper_kind, r.upper_fixed);
    upper.touch = r.upper_touch;
    const int a = g.add_node(lower);
    const int b = g.add_node(upper);
    compaction::link_neighbours(g, 0, 1000, 40, all_spare);
    EXPECT_EQ(g.group_of(a) == g.group_of(b), r.joined);
    EXPECT_EQ(edge_to(g, a, b) == nullptr, r.joined);
  }
  // Looking down, a wire's own distance reaches a wire below it, but not a
  // block: a block keeps its wires only within its own distance.
  for (node_kind below : {node_kind::segment, node_kind::component}) {
    cp_graph g = graph();
    const int lower = g.add_node(box(100, 200, 0, 100, below));
    cp_comp_typ wire = box(350, 360, 0, 300, node_kind::segment);
    wire.touch = 150;
    const int w = g.add_node(wire);
    compaction::link_neighbours(g, 0, 1000, 40, all_spare);
    EXPECT_EQ(g.group_of(lower) == g.group_of(w), below == node_kind::segment);
  }
}

// The rules' spacing between two objects is a floor of their separation
// however much room global routing leaves, but never widens a gap that is
// narrower already; the boundaries take no spacing.
TEST(compaction_graph, SpacingFloorsTheSeparation) {
  struct row {
    int32_t gap, spacing, separation;
  };
  const row rows[] = {{1000, 300, 300}, {1000, 10, 40}, {200, 300, 200}, {1000, 0, 40}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "gap " << r.gap << " spacing " << r.spacing);
    cp_graph g = graph();
    const int a = g.add_node(box(100, 200, 0, 100));
    const int b = g.add_node(box(200 + r.gap, 300 + r.gap, 0, 100));
    g.spacing = [&](int x, int y) { return x == a && y == b ? r.spacing : 0; };
    compaction::link_neighbours(g, 0, 5000, 40, all_spare);
    ASSERT_NE(edge_to(g, a, b), nullptr);
    EXPECT_EQ(edge_to(g, a, b)->separation, r.separation);
    EXPECT_EQ(edge_to(g, b, g.high)->separation, 40);
  }
}

// Fixed size: a lone block whose gaps have spare tracks by their size
// moves to the middle of its room (its two gaps get the same spare); a
// fixed one stays.
TEST(compaction_solve, FixedSizeCentresWithinTheRoom) {
  struct row {
    const char* what;
    int32_t lo, hi;
    bool fixed;
    int32_t displacement;
  };
  const row rows[] = {
      // 5 spare tracks below, 40 above: 22.5 each, 17.5 tracks up.
      {"low block", 100, 200, false, 350},
      {"centred block", 450, 550, false, 0},
      {"fixed block", 100, 200, true, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    cp_graph g = graph();
    const int a = g.add_node(box(r.lo, r.hi, 0, 100, node_kind::component, r.fixed));
    compaction::link_neighbours(g, 0, 1000, 40, all_spare);
    EXPECT_EQ(compaction::solve_graph(g, false, 0), 1000);
    EXPECT_EQ(g.nodes[a].displacement, r.displacement);
  }
}

// Fixed size with global routing's estimates: each block, lowest first,
// moves so that its near gap gets an even share of the spare tracks
// between the last placed block (or the boundary) and the boundary on the
// far side; a share that would bring it within two tracks of its
// neighbour is cut there, and the tracks a block's move gives its near
// gap are taken from its far one before the next block shares them.
TEST(compaction_solve, FixedSizeSharesTheSpareTracks) {
  struct row {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> blocks;  // along_lo, along_hi
    std::vector<int32_t> spare;  // per gap from the low side, in tracks
    std::vector<int32_t> displacement;
  };
  const row rows[] = {
      // Congested below (0 spare), 40 spare above: 20 tracks each.
      {"towards the crowded gap", {{100, 200}}, {0, 40}, {400}},
      // 40 spare above a gap of 100: the move stops 2 tracks (40) short.
      {"two tracks short of the boundary", {{800, 900}}, {0, 40}, {60}},
      // No spare to share: nothing moves.
      {"no spare", {{300, 400}}, {0, 0}, {0}},
      // A: (0 + 20 + 20) / 3 each, 13.33 tracks up (266); its near gap gains
      // 13 and its far gap keeps 7, so B takes (7 + 20) / 2 = 13.5 and moves
      // 6.5 tracks up (130).  Without the tracks moved B would stay.
      {"the next block shares what is left", {{100, 200}, {600, 700}}, {0, 20, 20}, {266, 130}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    cp_graph g = graph();
    std::vector<int> nodes;
    for (const auto& b : r.blocks) nodes.push_back(g.add_node(box(b.first, b.second, 0, 100)));
    // The gaps are told apart by where they begin.
    std::vector<int32_t> starts{0};
    for (const auto& b : r.blocks) starts.push_back(b.second);
    const auto spare = [&](int32_t lo, int32_t, int32_t, int32_t) -> int32_t {
      for (size_t k = 0; k < starts.size(); ++k)
        if (starts[k] == lo) return r.spare[k];
      return kSpareUnknown;
    };
    compaction::link_neighbours(g, 0, 1000, 40, spare);
    EXPECT_EQ(compaction::solve_graph(g, false, 0), 1000);
    for (size_t k = 0; k < nodes.size(); ++k) EXPECT_EQ(g.nodes[nodes[k]].displacement, r.displacement[k]) << k;
  }
}

// Variable size: the column packs down to the floor between every pair
// and the extent shrinks by what was taken; a target extent spreads the
// column over it instead.
TEST(compaction_solve, VariableSizePacksTowardsTheLowSide) {
  cp_graph g = graph();
  const int a = g.add_node(box(100, 200, 0, 100));
  const int b = g.add_node(box(400, 500, 0, 100));
  compaction::link_neighbours(g, 0, 1000, 40, all_spare);
  const int32_t extent = compaction::solve_graph(g, true, 0);
  EXPECT_EQ(g.nodes[a].displacement, -60);
  EXPECT_EQ(g.nodes[b].displacement, -60 - 160);
  EXPECT_EQ(extent, 40 + 100 + 40 + 100 + 40);

  cp_graph t = graph();
  const int ta = t.add_node(box(100, 200, 0, 100));
  t.add_node(box(400, 500, 0, 100));
  compaction::link_neighbours(t, 0, 1000, 40, all_spare);
  EXPECT_EQ(compaction::solve_graph(t, true, 600), 600);
  // Packed the column takes 320: the 280 gained are shared by its three
  // gaps of 40 alike, so a sits at 40 + 93 from the floor.
  EXPECT_EQ(t.nodes[ta].displacement, -60 + 93);
}

// What the tightest chain leaves room for is spread chain by chain: a
// block beside the column that sets the size shares its spare length
// between its own two gaps alike, from the floor or from a block already
// placed on the first chain.
TEST(compaction_solve, FurtherChainsShareTheirSpareLength) {
  cp_graph g = graph();
  g.add_node(box(100, 200, 0, 100));
  g.add_node(box(400, 500, 0, 100));
  const int beside = g.add_node(box(100, 200, 500, 600));
  compaction::link_neighbours(g, 0, 1000, 40, all_spare);
  EXPECT_EQ(compaction::solve_graph(g, true, 0), 320);
  // 320 less its 40 + 100 + 40: 70 more in each gap, so from 110 up.
  EXPECT_EQ(g.nodes[beside].displacement, 110 - 100);

  cp_graph h = graph();
  const int wide = h.add_node(box(100, 200, 0, 600));
  h.add_node(box(400, 500, 0, 100));
  h.add_node(box(600, 700, 0, 100));
  const int above = h.add_node(box(400, 500, 500, 600));
  compaction::link_neighbours(h, 0, 1000, 40, all_spare);
  EXPECT_EQ(compaction::solve_graph(h, true, 0), 460);
  EXPECT_EQ(h.nodes[wide].displacement, -60);
  // From the wide block's top at 140 to 460: 70 more in each gap.
  EXPECT_EQ(h.nodes[above].displacement, 140 + 40 + 70 - 400);
}

// Without a target the packed size is snapped: a size out to the next
// grid line is taken and the column spreads over it; one that would cut
// into the packed column is not.
TEST(compaction_solve, PackedSizeSnapsOutward) {
  struct row {
    const char* what;
    std::function<int64_t(int64_t)> snap;
    int32_t extent, first_displacement;
  };
  const row rows[] = {
      // 80 more over the three gaps of 40: 26 below a.
      {"up to 400", [](int64_t) { return int64_t{400}; }, 400, -60 + 26},
      {"down to 300", [](int64_t) { return int64_t{300}; }, 320, -60},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    cp_graph g = graph();
    const int a = g.add_node(box(100, 200, 0, 100));
    g.add_node(box(400, 500, 0, 100));
    compaction::link_neighbours(g, 0, 1000, 40, all_spare);
    EXPECT_EQ(compaction::solve_graph(g, true, 0, nullptr, r.snap), r.extent);
    EXPECT_EQ(g.nodes[a].displacement, r.first_displacement);
  }
}

// A target smaller than the packed column: what fits packs down, the node
// still beyond the new far side when packed has no place and stays.
TEST(compaction_solve, TargetShortOfRoomLeavesWhatDoesNotFit) {
  cp_graph g = graph();
  const int a = g.add_node(box(100, 200, 0, 100));
  const int b = g.add_node(box(400, 500, 0, 100));
  compaction::link_neighbours(g, 0, 1000, 40, all_spare);
  std::vector<int> failed;
  // Packed, b would span 180..280.
  EXPECT_EQ(compaction::solve_graph(g, true, 250, &failed), 250);
  EXPECT_EQ(g.nodes[a].displacement, -60);
  EXPECT_EQ(g.nodes[b].displacement, 0);
  EXPECT_EQ(failed, std::vector<int>{b});

  cp_graph room = graph();
  room.add_node(box(100, 200, 0, 100));
  room.add_node(box(400, 500, 0, 100));
  compaction::link_neighbours(room, 0, 1000, 40, all_spare);
  failed.clear();
  compaction::solve_graph(room, true, 320, &failed);
  EXPECT_TRUE(failed.empty());
}

// Members of one group move alike, and a fixed member holds its group.
TEST(compaction_solve, GroupsMoveAsOne) {
  cp_graph g = graph();
  const int a = g.add_node(box(100, 200, 0, 100));
  const int b = g.add_node(box(100, 200, 500, 600));
  const int c = g.add_node(box(700, 800, 500, 600));
  g.join(a, b);
  compaction::link_neighbours(g, 0, 1000, 40, all_spare);
  compaction::solve_graph(g, true, 0);
  EXPECT_EQ(g.nodes[a].displacement, g.nodes[b].displacement);
  EXPECT_EQ(g.nodes[c].displacement, -60 - 460);

  cp_graph h = graph();
  const int ha = h.add_node(box(100, 200, 0, 100));
  const int hb = h.add_node(box(100, 200, 500, 600, node_kind::component, true));
  h.join(ha, hb);
  compaction::link_neighbours(h, 0, 1000, 40, all_spare);
  compaction::solve_graph(h, true, 0);
  EXPECT_EQ(h.nodes[ha].displacement, 0);
}

// Two groups that each lie beyond the other (one member of each above a
// member of the other) keep both orders; a block held between two runs of
// one fixed group still moves within the room they leave it.
TEST(compaction_solve, InterleavedGroupsBoundEachOther) {
  cp_graph g = graph();
  const int a1 = g.add_node(box(100, 200, 0, 100));
  const int a2 = g.add_node(box(600, 700, 500, 600));
  const int b1 = g.add_node(box(400, 500, 0, 100));
  const int b2 = g.add_node(box(300, 400, 500, 600));
  g.join(a1, a2);
  g.join(b1, b2);
  compaction::link_neighbours(g, 0, 1000, 40, all_spare);
  compaction::solve_graph(g, true, 0);
  EXPECT_EQ(g.nodes[a1].displacement, g.nodes[a2].displacement);
  EXPECT_EQ(g.nodes[b1].displacement, g.nodes[b2].displacement);
  EXPECT_EQ(g.nodes[a1].displacement, -60);
  // b lies on a chain from a back to a: between 40 above a1 (-220) and
  // 40 below a2 (+100), its two gaps alike.
  EXPECT_EQ(g.nodes[b1].displacement, -60);

  cp_graph h = graph();
  const int bottom = h.add_node(box(100, 150, 0, 1000, node_kind::segment, true));
  const int top = h.add_node(box(800, 850, 0, 1000, node_kind::segment, true));
  const int block = h.add_node(box(300, 400, 400, 600));
  h.join(bottom, top);
  compaction::link_neighbours(h, 0, 1000, 40, all_spare);
  compaction::solve_graph(h, false, 0);
  // 7 spare tracks below it, 20 above: 13.5 each, 6.5 tracks up.
  EXPECT_EQ(h.nodes[block].displacement, 130);
  EXPECT_EQ(h.nodes[top].displacement, 0);
}

// Whatever the mode, no edge ends up closer than its separation.
TEST(compaction_solve, EveryEdgeKeepsItsSeparation) {
  for (bool variable : {false, true}) {
    SCOPED_TRACE(variable ? "variable" : "fixed");
    cp_graph g = graph();
    for (int i = 0; i < 6; ++i)
      g.add_node(box(100 + 130 * i, 150 + 130 * i, (i % 3) * 70, (i % 3) * 70 + 90,
                     i % 2 ? node_kind::segment : node_kind::component));
    compaction::link_neighbours(g, 0, 1000, 40, all_spare);
    compaction::solve_graph(g, variable, 0);
    for (size_t i = 0; i < g.nodes.size(); ++i)
      for (const cp_clist_typ& e : g.nodes[i].far) {
        const int64_t gap =
            (static_cast<int64_t>(e.target_face) + g.nodes[e.target].displacement) - (e.own_face + g.nodes[i].displacement);
        EXPECT_GE(gap, e.separation) << i << " -> " << e.target;
      }
  }
}

// Components that landed on their grid nearer a wire run than the
// channel the solve kept push it on; the run goes no further than that,
// and stays where the solve put it when the landing left it room.
TEST(compaction_solve, WireRunsKeepTheirChannelToLandedComponents) {
  struct row {
    const char* what;
    int32_t below, run, above;  // displacements after the landing
    int32_t fitted;             // the run's afterwards
  };
  const row rows[] = {
      {"the block below came up 30 into its channel", 70, 0, 0, 10},
      {"the block above came down 30 into it", 0, 0, -180, -30},
      {"room left on both sides", 20, 0, -100, 0},
      {"the solve's place kept within the new room", 50, 40, 0, 40},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    cp_graph g = graph();
    const int below = g.add_node(box(100, 200, 0, 100));
    const int run = g.add_node(box(300, 310, 0, 100, node_kind::segment));
    const int above = g.add_node(box(500, 600, 0, 100));
    compaction::link_neighbours(g, 0, 1000, 40, all_spare);
    g.nodes[below].displacement = r.below;
    g.nodes[run].displacement = r.run;
    g.nodes[above].displacement = r.above;
    compaction::fit_wire_objects(g, 0);
    EXPECT_EQ(g.nodes[run].displacement, r.fitted);
    EXPECT_EQ(g.nodes[below].displacement, r.below);
    EXPECT_EQ(g.nodes[above].displacement, r.above);
    for (size_t i = 0; i < g.nodes.size(); ++i)
      for (const cp_clist_typ& e : g.nodes[i].far) {
        const int64_t gap =
            (static_cast<int64_t>(e.target_face) + g.nodes[e.target].displacement) - (e.own_face + g.nodes[i].displacement);
        EXPECT_GE(gap, e.separation) << i << " -> " << e.target;
      }
  }
}

}  // namespace
