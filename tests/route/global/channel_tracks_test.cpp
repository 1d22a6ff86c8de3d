// Channel-route records, the constraint graph and the fitting of crnets
// into tracks, on channels built by hand: a horizontal channel from y 0 to
// 1000 (and a vertical one where the turn matters), paths of one or a few
// nodes, no obstacles from the route index unless a test loads a board.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "database/routing/wire_grid.h"
#include "runtime/run_flags.h"
#include "route/global/channel_records.h"
#include "route/global/channel_tracks.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// A path's nodes, kept with the path for the life of a test.
struct path_maker {
  std::vector<std::unique_ptr<cr_node>> nodes;
  std::vector<std::unique_ptr<cr_path>> paths;
  cr_path* make(std::vector<cr_node> list, const net_typ* net = nullptr) {
    paths.push_back(std::make_unique<cr_path>());
    cr_path* p = paths.back().get();
    p->net = net;
    cr_node** tail = &p->first;
    for (cr_node& n : list) {
      nodes.push_back(std::make_unique<cr_node>(n));
      cr_node* made = nodes.back().get();
      made->own = cr_end_object{n.x - 5, n.y - 5, n.x + 5, n.y + 5, n.zlo, n.zhi, nullptr, false};
      *tail = made;
      tail = &made->next;
    }
    return p;
  }
};

cr_node node(int32_t x, int32_t y, int z, int32_t width = 10, int32_t clearance = 10, int zhi = 0) {
  cr_node n;
  n.x = x, n.y = y, n.zlo = z, n.zhi = zhi ? zhi : z, n.wire_width = width, n.clearance = clearance;
  return n;
}

// Distinct nets are told apart by pointer only.
const net_typ* net_no(int k) { return reinterpret_cast<const net_typ*>(static_cast<uintptr_t>(k) * 64); }

class channel_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(4);
    c.direction = 1;
    channel_init(&c, 4, 0, 0, 2000, 1000);
    f.obstacles = false;
  }
  void TearDown() override {
    channel_destroy(&c);
    reset_grids();
  }
  crnet* add(std::vector<cr_node> nodes, int net) { return channel_add_crnet(&c, paths.make(std::move(nodes), net_no(net))); }
  std::unique_ptr<design_builder> fresh;
  channel_typ c;
  path_maker paths;
  fitting_settings f;
};

// -- records ------------------------------------------------------------------------------

TEST(channel_records, AQuarterTurnAndBack) {
  int32_t x = 100, y = 300;
  rotate_quarter(&x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, -100);
  rotate_quarter_back(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 300);
}

TEST_F(channel_fixture, AVerticalChannelMeasuresItsSpanAlongTheTurnedAxis) {
  channel_typ v;
  v.direction = 2;
  channel_init(&v, 4, 400, 0, 600, 1000);
  crnet* n = channel_add_crnet(&v, paths.make({node(500, 100, 1), node(500, 300, 1)}));
  ASSERT_TRUE(n);
  EXPECT_EQ(n->span_lo, -300);
  EXPECT_EQ(n->span_hi, -100);
  channel_destroy(&v);
}

TEST_F(channel_fixture, ACrnetTakesItsMeasuresFromThePathNodes) {
  crnet* n = add({node(100, 500, 2, 10, 8), node(900, 500, 3, 30, 12), node(1500, 500, 2, 20, 6)}, 1);
  ASSERT_TRUE(n);
  EXPECT_EQ(n->half_width, 15);
  EXPECT_EQ(n->spacing, 12);
  EXPECT_EQ(n->zlo, 2);
  EXPECT_EQ(n->zhi, 3);
  EXPECT_EQ(n->span_lo, 100);
  EXPECT_EQ(n->span_hi, 1500);
  EXPECT_EQ(n->position, kNoPosition);
  EXPECT_EQ(c.crnets, n);
  EXPECT_EQ(c.start_pins, 1);
  EXPECT_EQ(c.end_pins, 1);
  EXPECT_EQ(channel_add_crnet(&c, paths.make({})), nullptr);
}

// The span stretches toward each end object's centre by one grid pitch
// at most, and never inward.
TEST_F(channel_fixture, ASpanStretchesTowardItsEndObjectsByOnePitchAtMost) {
  c.grid_pitch = 50;
  cr_end_object far_left{-10, 490, 10, 510, 1, 1, nullptr, false};    // centre 100 before the start
  cr_end_object near_right{1020, 490, 1040, 510, 1, 1, nullptr, false};  // centre 30 beyond the end
  cr_node a = node(100, 500, 1), b = node(1000, 500, 1);
  a.exit = &far_left;
  b.exit = &near_right;
  crnet* n = add({a, b}, 1);
  EXPECT_EQ(n->span_lo, 50);
  EXPECT_EQ(n->span_hi, 1030);
}

struct side_case {
  const char* name;
  int direction;
  int32_t ex, ey;  // end object centre; the node sits at (500, 500)
  int start_side, end_side;
};

TEST_F(channel_fixture, EndSidesCompareTheEndObjectWithTheNode) {
  const side_case cases[] = {
      {"above a horizontal channel", 1, 500, 600, 4, 4},
      {"below a horizontal channel", 1, 500, 400, 3, 3},
      {"level", 1, 600, 500, 1, 2},
      {"right of a vertical channel", 2, 600, 500, 4, 4},
      {"left of a vertical channel", 2, 400, 500, 3, 3},
  };
  for (const side_case& k : cases) {
    SCOPED_TRACE(k.name);
    channel_typ ch;
    ch.direction = k.direction;
    channel_init(&ch, 4, 0, 0, 1000, 1000);
    cr_end_object o{k.ex - 5, k.ey - 5, k.ex + 5, k.ey + 5, 1, 1, nullptr, false};
    cr_node a = node(500, 500, 1), b = node(500, 500, 1);
    a.exit = b.exit = &o;
    crnet* n = channel_add_crnet(&ch, paths.make({a, b}));
    EXPECT_EQ(n->side[0], k.start_side);
    EXPECT_EQ(n->side[1], k.end_side);
    EXPECT_EQ(both_ends_above(n), k.start_side == 4);
    channel_destroy(&ch);
  }
}

TEST_F(channel_fixture, AnEndFlagSaysTheLayersMeetInOneLayer) {
  cr_end_object via{95, 495, 105, 505, 1, 3, nullptr, true};
  cr_end_object pad{995, 495, 1005, 505, 1, 1, nullptr, false};
  cr_node a = node(100, 500, 3), b = node(1000, 500, 2);
  a.exit = &via;
  b.exit = &pad;
  crnet* n = add({a, b}, 1);
  EXPECT_EQ(n->end_flags, 1);  // layers 1-3 and 3 meet in 3; 1 and 2 do not meet
  EXPECT_EQ(n->end_layer[0], 1);
  EXPECT_TRUE(crnet_end_on_partition_pin(n, 0, true));
  EXPECT_FALSE(crnet_end_on_partition_pin(n, 1, false));
}

// The lost run is trace news: the line comes only with the trace switch on,
// and the run is taken on either way.
TEST_F(channel_fixture, ALostPartitionTrackIsReportedUnderTheTraceSwitch) {
  const bool saved = trace_output_on;
  for (const auto& [trace, expected] : {std::pair{true, "## lost track in net CLK\n"}, std::pair{false, ""}}) {
    cr_node lone = node(100, 500, 1);
    lone.partition = true;
    cr_path* p = paths.make({lone});
    p->net_name = "CLK";
    trace_output_on = trace;
    output_capture capture;
    EXPECT_TRUE(channel_add_crnet(&c, p)) << "trace " << trace;
    EXPECT_EQ(capture.out(), expected) << "trace " << trace;
  }
  trace_output_on = saved;
}

struct split_case {
  const char* name;
  std::vector<int> layers;  // of the nodes, 100 apart
  int made;
  int32_t rest_lo;  // the span start left to the original crnet
};

TEST_F(channel_fixture, SplittingAtLayerChanges) {
  const split_case cases[] = {
      {"two nodes on different layers: the piece would be the whole path", {1, 2}, 0, 100},
      {"a change after the second of three", {1, 1, 2}, 1, 300},
      {"no change", {2, 2, 2}, 0, 100},
      {"two changes", {1, 1, 2, 2, 3}, 2, 500},
  };
  for (const split_case& k : cases) {
    SCOPED_TRACE(k.name);
    channel_typ ch;
    channel_init(&ch, 4, 0, 0, 2000, 1000);
    std::vector<cr_node> nodes;
    for (size_t i = 0; i < k.layers.size(); ++i) nodes.push_back(node(100 + 100 * static_cast<int32_t>(i), 500, k.layers[i]));
    crnet* n = channel_add_crnet(&ch, paths.make(nodes));
    EXPECT_EQ(split_crnet_at_layer_changes(&ch, n), k.made);
    EXPECT_EQ(n->span_lo, k.rest_lo);
    int count = 0;
    for (crnet* m = ch.crnets; m; m = m->next) ++count;
    EXPECT_EQ(count, k.made + 1);
    channel_destroy(&ch);
  }
}

// Pass 1 makes the crnets from the channel's paths, split at their layer
// changes; a later pass makes each again from its own path and adds none.
TEST_F(channel_fixture, RebuildingTheCrnetsOfAPass) {
  c.paths.push_back(paths.make({node(100, 300, 1), node(200, 300, 1), node(300, 300, 2), node(400, 300, 2)}, net_no(1)));
  c.paths.push_back(paths.make({node(100, 600, 2), node(900, 600, 2)}, net_no(2)));
  auto count = [&] {
    int k = 0;
    for (crnet* n = c.crnets; n; n = n->next) ++k;
    return k;
  };
  for (int pass : {1, 2, 1}) {
    SCOPED_TRACE(pass);
    channel_rebuild(&c, pass);
    EXPECT_EQ(count(), 3);
  }
  channel_rebuild(&c, 1, true);
  EXPECT_EQ(count(), 2);
}

TEST(channel_records, NeighbourChannelsInARow) {
  channel_typ a, b;
  std::vector<channel_typ*> row{&a, &b};
  a.row = b.row = &row;
  a.index = 0, b.index = 1;
  EXPECT_EQ(neighbour_channel(&a, channel_side::before), nullptr);
  EXPECT_EQ(neighbour_channel(&a, channel_side::after), &b);
  EXPECT_EQ(neighbour_channel(&b, channel_side::before), &a);
  EXPECT_EQ(neighbour_channel(&b, channel_side::after), nullptr);
}

TEST(channel_records, TheGridIndexOfAChannel) {
  channel_grid g;
  g.pitch = 100;
  channel_typ h;
  h.direction = 1, h.yhi = 750, h.xhi = 5000;
  g.has_origin = true, g.origin_y = 50;
  channel_grid_index(&h, g);
  EXPECT_EQ(h.index, 7);
  g.has_origin = false, g.design_ylo = -250, g.index_offset = 3;
  channel_grid_index(&h, g);
  EXPECT_EQ(h.index, 10 - 3 + 1);
  channel_typ v;
  v.direction = 2, v.xhi = 420, v.yhi = 9000;
  g.design_xlo = 20;
  channel_grid_index(&v, g);
  EXPECT_EQ(v.index, 4 - 3 + 1);
}

// -- the constraint graph ------------------------------------------------------------------

TEST(constraint_graph, EdgesAreListedAtTheHeadOfBothVertices) {
  crnet a, b, c;
  cr_vertex va, vb, vc;
  vertex_init_for(&va, &a);
  vertex_init_for(&vb, &b);
  vertex_init_for(&vc, &c);
  EXPECT_EQ(a.vertex, &va);
  cr_edge e1, e2;
  edge_init(&e1, &va, &vb, 1, 5);
  edge_init(&e2, &va, &vc, 2, 7);
  EXPECT_EQ(va.out_degree, 2);
  EXPECT_EQ(va.out, &e2);
  EXPECT_EQ(e2.next_out, &e1);
  EXPECT_EQ(vb.in_degree, 1);
  EXPECT_EQ(vb.in, &e1);
  EXPECT_EQ(e1.weight, 5);
  // Read from the other end a kind counts as its opposite.
  EXPECT_EQ(edge_relation(&e1, &va), 1);
  EXPECT_EQ(edge_relation(&e1, &vb), 2);
  EXPECT_EQ(edge_relation(&e2, &vc), 1);
}

// -- fitting -------------------------------------------------------------------------------

TEST_F(channel_fixture, AGraphNeighbourOnATrackBoundsTheRange) {
  crnet* placed = add({node(100, 200, 1, 10, 20), node(900, 200, 1, 10, 20)}, 1);
  crnet* n = add({node(100, 300, 1, 10, 20), node(900, 300, 1, 10, 20)}, 2);
  ASSERT_TRUE(place_crnet(&c, placed, 200, 1000, 1, f));
  cr_vertex vp, vn;
  vertex_init_for(&vp, placed);
  vertex_init_for(&vn, n);
  cr_edge e;
  edge_init(&e, &vp, &vn, 1, 0);  // the placed crnet lies above: from n's side relation 2
  int32_t lo = 0, hi = 0;
  ASSERT_TRUE(graph_bounds(n, f, &lo, &hi));
  EXPECT_EQ(hi, 180);
  ASSERT_TRUE(crnet_allowed_range(n, &c, f, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 180);
  // From mode 1 on the graph no longer bounds it.
  f.mode = 1;
  ASSERT_TRUE(crnet_allowed_range(n, &c, f, &lo, &hi));
  EXPECT_EQ(hi, 1000);
  EXPECT_FALSE(e.visited);
}

// A crnet of half width 5 and spacing 10 beside a track at 100 holding a
// crnet of another net and half width 5: 5 + 10 + 5 = 20 away at least,
// then on the 25 grid.
TEST_F(channel_fixture, ACrnetLandsClearOfAConflictingTrackOnTheGrid) {
  crnet* other = add({node(100, 100, 1, 10, 10), node(900, 100, 1, 10, 10)}, 1);
  ASSERT_TRUE(place_crnet(&c, other, 100, 1000, 1, f));
  crnet* n = add({node(100, 300, 1, 10, 10), node(900, 300, 1, 10, 10)}, 2);
  EXPECT_TRUE(position_blocked(n, 110, f));
  EXPECT_FALSE(position_blocked(n, 120, f));
  set_layer_wire_grid(250, 0, grid_axis::kBoth, 0);
  int32_t p = 101;
  ASSERT_TRUE(search_among_tracks(n, 1, 0, 1000, f, true, &p));
  EXPECT_GE(p, 120);
  EXPECT_EQ(p % 250, 0);
}

TEST_F(channel_fixture, ACrnetJoinsATrackAtExactlyItsPosition) {
  crnet* a = add({node(100, 300, 1), node(400, 300, 1)}, 1);
  crnet* b = add({node(600, 300, 1), node(900, 300, 1)}, 2);
  crnet* d = add({node(600, 300, 1), node(900, 300, 1)}, 3);
  ASSERT_TRUE(place_crnet(&c, a, 300, 1000, 1, f));
  ASSERT_TRUE(place_crnet(&c, b, 300, 1000, 1, f));
  ASSERT_TRUE(place_crnet(&c, d, 500, 1000, 1, f));
  EXPECT_EQ(a->track, b->track);
  EXPECT_NE(d->track, a->track);
  ASSERT_EQ(a->track->crnets.size(), 2u);
  EXPECT_EQ(a->track->span_lo, 100);
  EXPECT_EQ(a->track->span_hi, 900);
  EXPECT_EQ(c.head[1], a->track);
  EXPECT_EQ(c.tail[1], d->track);
  EXPECT_EQ(d->track->prev, a->track);
  EXPECT_TRUE(a->path->placed);
  EXPECT_TRUE(remove_track(&c, d->track));
  EXPECT_EQ(c.tail[1], a->track);
  EXPECT_EQ(d->track, nullptr);
}

// Upward from the low edge unless both ends leave upward: then downward
// from the top of the range.
TEST_F(channel_fixture, TheScanRunsDownOnlyWhenBothEndsLeaveUpward) {
  cr_end_object up_a{95, 1095, 105, 1105, 1, 1, nullptr, false}, up_b{895, 1095, 905, 1105, 1, 1, nullptr, false};
  cr_node a = node(100, 500, 1), b = node(900, 500, 1);
  crnet* low = add({a, b}, 1);
  a.exit = &up_a;
  b.exit = &up_b;
  crnet* high = add({a, b}, 2);
  ASSERT_TRUE(both_ends_above(high));
  ASSERT_TRUE(assign_crnet_to_track(&c, low, f));
  ASSERT_TRUE(assign_crnet_to_track(&c, high, f));
  EXPECT_LT(low->track->position, 100);
  EXPECT_GT(high->track->position, 900);
}

TEST_F(channel_fixture, ACrnetWithNoRoomOnAnyLayerStaysUnplaced) {
  // A channel 40 high holds one crnet needing 5 + 10 on each side and the
  // route box 0 .. 40 leaves it one position; a second crnet of another net
  // finds none.
  channel_typ narrow;
  channel_init(&narrow, 2, 0, 0, 1000, 40);
  f.box_ylo = 0, f.box_yhi = 40;
  crnet* a = channel_add_crnet(&narrow, paths.make({node(100, 20, 1, 10, 10, 2), node(900, 20, 1, 10, 10, 2)}, net_no(1)));
  crnet* b = channel_add_crnet(&narrow, paths.make({node(100, 20, 1, 10, 10, 2), node(900, 20, 1, 10, 10, 2)}, net_no(2)));
  EXPECT_TRUE(assign_crnet_to_track(&narrow, a, f));
  EXPECT_FALSE(assign_crnet_to_track(&narrow, b, f));
  EXPECT_EQ(b->track, nullptr);
  EXPECT_EQ(b->position, kNoPosition);
  channel_destroy(&narrow);
}

struct conflict_case {
  const char* name;
  int za, zb;           // the two crnets' single layers
  int via_lo, via_hi;   // the layers of the end vias of both
  bool end_check;
  bool conflict;
};

TEST_F(channel_fixture, CrnetsConflictBySharedLayersAndOverlappingEndVias) {
  const conflict_case cases[] = {
      {"same layer", 1, 1, 1, 1, false, true},
      {"adjacent layers", 1, 2, 1, 1, true, false},
      {"layers 1 and 3, vias 1-3, end check on", 1, 3, 1, 3, true, true},
      {"layers 1 and 3, vias 1-3, end check off", 1, 3, 1, 3, false, false},
      {"layers 1 and 4, vias on their own layers", 1, 4, 0, 0, true, false},
  };
  for (const conflict_case& k : cases) {
    SCOPED_TRACE(k.name);
    cr_end_object va{95, 495, 105, 505, k.via_lo ? k.via_lo : k.za, k.via_hi ? k.via_hi : k.za, nullptr, false};
    cr_end_object vb{95, 515, 105, 525, k.via_lo ? k.via_lo : k.zb, k.via_hi ? k.via_hi : k.zb, nullptr, false};
    cr_node a1 = node(100, 500, k.za), a2 = node(900, 500, k.za);
    cr_node b1 = node(100, 520, k.zb), b2 = node(900, 520, k.zb);
    a1.exit = a2.exit = &va;
    b1.exit = b2.exit = &vb;
    crnet* a = add({a1, a2}, 1);
    crnet* b = add({b1, b2}, 2);
    EXPECT_EQ(crnets_conflict(a, b, k.end_check), k.conflict);
    EXPECT_EQ(crnets_conflict(b, a, k.end_check), k.conflict);
  }
}

TEST_F(channel_fixture, CrnetsApartAlongTheChannelNeverConflict) {
  crnet* a = add({node(100, 500, 1), node(400, 500, 1)}, 1);
  crnet* b = add({node(420, 500, 1), node(900, 500, 1)}, 2);
  crnet* d = add({node(405, 500, 1), node(900, 500, 1)}, 3);
  EXPECT_FALSE(crnets_conflict(a, b, true));  // 20 apart, spacing 10
  EXPECT_TRUE(crnets_conflict(a, d, true));   // 5 apart: within the spacing
}

TEST_F(channel_fixture, TheSpacingToATrackIsTheLargestOfItsOverlappingCrnets) {
  crnet* wide = add({node(100, 100, 1, 10, 30), node(500, 100, 1, 10, 30)}, 1);
  crnet* away = add({node(700, 100, 1, 10, 50), node(900, 100, 1, 10, 50)}, 2);
  ASSERT_TRUE(place_crnet(&c, wide, 100, 1000, 1, f));
  ASSERT_TRUE(place_crnet(&c, away, 100, 1000, 1, f));
  crnet* n = add({node(100, 300, 1, 10, 10), node(400, 300, 1, 10, 10)}, 3);
  EXPECT_EQ(spacing_to_track(n, wide->track, 0, f), 30);
  EXPECT_EQ(spacing_to_track(n, wide->track, 40, f), 40);
  EXPECT_EQ(max_half_width_on_track(wide->track), 5);
}

// Rows of (coupling, length, gap); the first row whose larger figure
// falls below the run's length gives the row before it.
TEST(crosstalk_table, TheGapForAParallelRun) {
  std::vector<std::unique_ptr<segment_rule_entry>> rows;
  auto table = [&](std::vector<std::tuple<double, int32_t, int32_t>> list) {
    segment_rule_entry* first = nullptr;
    segment_rule_entry** tail = &first;
    for (auto [w, l, g] : list) {
      rows.push_back(std::make_unique<segment_rule_entry>());
      rows.back()->weight = w, rows.back()->length = l, rows.back()->gap = g;
      *tail = rows.back().get();
      tail = &rows.back()->next;
    }
    return first;
  };
  const segment_rule_entry* t = table({{0, 1000, 30}, {0, 500, 20}, {0, 200, 10}});
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0}, {-5, 0}, {1000, 30}, {1200, 30}, {700, 30}, {500, 20}, {300, 20}, {100, 10},
  };
  for (auto [d, gap] : cases) EXPECT_EQ(crosstalk_table_gap(t, d), gap) << d;
  const segment_rule_entry* coupled = table({{0.5, 1000, 99}, {0, 500, 20}});
  EXPECT_EQ(crosstalk_table_gap(coupled, 700), 20);
  EXPECT_EQ(crosstalk_table_gap(nullptr, 700), 0);
}

}  // namespace
