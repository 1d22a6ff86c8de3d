#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "database/layers.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "maze_fixture.h"
#include "maze_route_fixture.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/seeding.h"
#include "route/maze/slant_geometry.h"
#include "route/maze/target_test.h"
#include "database/route_control.h"
#include "support/design_builder.h"

namespace {

// A pad of 100 units square at (20000, 20000), seeded with the probe costs
// reduced to the seed's own cost plus the strip's extra: no drag, no length
// cost, no wrong way.  "Each probe" (1) is charged twice: once in the seed
// cost and once more when the strip is launched.
class seeding_test : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    builder = new design_builder(kMazeLayers);
    for (int l = 1; l <= kMazeLayers; ++l) layer_record(l)->direction = l % 2 ? LAYER_VERTICAL : LAYER_HORIZONTAL;
    for (int l = 1; l <= kMazeLayers; ++l) layer_route(l).wire_width = 20, layer_route(l).half_width = 9;
    net = builder->net("N1");
    image = builder->image("ONE");
    builder->image_pin(image, "1", 0, 0, builder->through_pad("T", 50));
    smd_image = builder->image("SMD");
    builder->image_pin(smd_image, "1", 0, 0, builder->smd_pad("S", 50));
    use_plain_costs();
    maze.src_x = maze.tgt_x = 20000;
    maze.src_y = maze.tgt_y = 20000;
  }
  void TearDown() override {
    maze_test::TearDown();
    delete builder;
  }
  term_typ* pin(image_typ* img, int32_t x = 20000, int32_t y = 20000) {
    static int n = 0;
    const std::string name = "U" + std::to_string(++n);
    return builder->connect(net, builder->component(name.c_str(), img, x, y), "1");
  }
  // Every probe of the source side's queue.
  static std::vector<probe_typ*> queued() {
    std::vector<probe_typ*> all;
    for (int c = 0; c < kCostBuckets; ++c)
      for (probe_typ* p = maze.head(0, c); p; p = p->nextProbe()) all.push_back(p);
    return all;
  }

  design_builder* builder = nullptr;
  net_typ* net = nullptr;
  image_typ* image = nullptr;
  image_typ* smd_image = nullptr;
};

TEST_F(seeding_test, EachPadSideGetsOneStripAtItsExitCostInSimpleMode) {
  term_typ* t = pin(smd_image);
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  const std::vector<probe_typ*> seeds = queued();
  ASSERT_EQ(seeds.size(), 4u);
  std::set<int> dirs;
  for (const probe_typ* p : seeds) {
    dirs.insert(p->dir());
    EXPECT_EQ(p->cost, 10 + 2);
    EXPECT_EQ(p->zlo, 1);
    EXPECT_TRUE(p->isSource());
    // Each strip spans its side of the pad grown by the half width.
    const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
    EXPECT_EQ(vertical ? p->xlo : p->ylo, 19950 - 9);
    EXPECT_EQ(vertical ? p->xhi : p->yhi, 20050 + 9);
  }
  EXPECT_EQ(dirs, (std::set<int>{DIR_N, DIR_S, DIR_E, DIR_W}));
}

TEST_F(seeding_test, OffCentreBandsCostMoreTheFartherTheyLieFromTheCentre) {
  route_costs.off_center = 10;
  term_typ* t = pin(smd_image);
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  std::map<int, std::vector<std::pair<int32_t, int>>> by_dir;
  for (const probe_typ* p : queued()) by_dir[p->dir()].emplace_back(p->xlo, p->cost);
  ASSERT_EQ(by_dir[DIR_N].size(), 5u);
  std::sort(by_dir[DIR_N].begin(), by_dir[DIR_N].end());
  // Outer box 19941..20059, inner 19960..20040, centre line 20000.
  const std::vector<std::pair<int32_t, int>> expect = {
      {19941, 32}, {19960, 22}, {20000, 12}, {20001, 22}, {20041, 32}};
  EXPECT_EQ(by_dir[DIR_N], expect);
  EXPECT_EQ(by_dir[DIR_S].size(), 5u);
}

TEST_F(seeding_test, ASeedCostAtTheLimitLaunchesNothing) {
  route_costs.probe = 100;
  term_typ* t = pin(image);
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 2000);
  EXPECT_EQ(maze.probe_count, 0);
}

TEST_F(seeding_test, AThroughPinOfTheOuterLayersSeedsOnTheFirstAndLastLayerOnly) {
  term_typ* t = pin(image);
  std::set<int> plain, outer;
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  for (const probe_typ* p : queued()) plain.insert(p->zlo);
  rtrprb_init_maze(nullptr, nullptr);
  t->layer_flags |= term_layer_flags::kOuterLayers;
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  for (const probe_typ* p : queued()) outer.insert(p->zlo);
  EXPECT_EQ(plain, (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(outer, (std::set<int>{1, 4}));
}

TEST_F(seeding_test, ABasePointOnThePadEdgeMovesToTheCentre) {
  term_typ* t = pin(smd_image);
  t->x = 19950;  // on the pad's left edge
  t->y = 20050;
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  const std::vector<probe_typ*> seeds = queued();
  ASSERT_FALSE(seeds.empty());
  for (const probe_typ* p : seeds) {
    const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
    EXPECT_EQ(vertical ? p->xpt : p->ypt, 20000);
  }
}

TEST_F(seeding_test, StripsAreClippedToTheWindowAndRefusedBeyondIt) {
  term_typ* t = pin(smd_image);
  set_window(19000, 19000, 21000, 20500);
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  for (const probe_typ* p : queued()) {
    EXPECT_TRUE(p->xlo >= 19000 && p->ylo >= 19000 && p->xhi <= 21000 && p->yhi <= 20500)
        << p->xlo << " " << p->ylo << " " << p->xhi << " " << p->yhi;
  }
  const int before = maze.probe_count;
  EXPECT_EQ(rtrrt_seed_strip(DIR_N, 0, 30000, 30000, 31000, 31000, 1), 0);
  EXPECT_EQ(maze.probe_count, before);
}

TEST_F(seeding_test, NoWrongWayLeavesOnlyTheLayersOwnDirections) {
  for (int l = 1; l <= kMazeLayers; ++l) layer_route(l).limit_way = 0;
  term_typ* t = pin(image);
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  for (const probe_typ* p : queued()) {
    SCOPED_TRACE(p->zlo);
    const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
    EXPECT_EQ(vertical, p->zlo % 2 == 1);
  }
  // A layer without the limit keeps all four.
  layer_route(2).limit_way = -1;
  rtrprb_init_maze(nullptr, nullptr);
  rtrrt_seed_probes(t->shape, 2, kSourceSideCode, 10);
  std::set<int> dirs;
  for (const probe_typ* p : queued()) dirs.insert(p->dir());
  EXPECT_EQ(dirs, (std::set<int>{DIR_N, DIR_S, DIR_E, DIR_W}));
}

TEST_F(seeding_test, AWireEndIsSeededAcrossItAsAStub) {
  term_typ* a = pin(smd_image, 20000, 20000);
  term_typ* b = pin(smd_image, 24000, 20000);
  wire_typ* w = builder->wire(net, a, b, 1, 20, {{20000, 20000}, {24000, 20000}});
  ASSERT_NE(w->shape, nullptr);
  route_control.stub_seeding = true;
  route_costs.tjoint_wire = 5;
  rtrrt_seed_probes(w->shape, 0, kTargetSideCode, 10);
  std::set<int> dirs;
  for (int c = 0; c < kCostBuckets; ++c)
    for (probe_typ* p = maze.head(1, c); p; p = p->nextProbe()) {
      dirs.insert(p->dir());
      EXPECT_EQ(p->cost, 10 + 2 + 5);
      EXPECT_TRUE(p->pflags & probe_flags::kStubChain);
      // Trimmed clear of both end pads.
      EXPECT_GT(p->xlo, 20050);
      EXPECT_LT(p->xhi, 23950);
    }
  EXPECT_EQ(dirs, (std::set<int>{DIR_N, DIR_S}));
}

// A lead of a part turned 45 degrees is cut into slabs with slanted ends:
// the slab of 100 units between its slope +1 edges y - x = 50 (west) and
// y - x = -50 (east), level at y = 19950 and 20050.
void make_slab(shape_typ* s) {
  s->setShapeKind(TRAPEZOID);
  s->setDir(DIR_E);
  encode_trapezoid(s, {19900, 19950}, {20000, 19950}, {20000, 20050}, {20100, 20050}, false);
}

TEST_F(seeding_test, InDiagonalRoutingASlabLeavesItsSlantedEdgesBySlantsThatStayOffItsCopper) {
  struct run {
    int mode;
    bool slants;
  };
  const int saved = route_control.route_diagonal;
  for (const run r : {run{0, false}, run{4, true}}) {
    SCOPED_TRACE(r.mode);
    route_control.route_diagonal = r.mode;
    rtrprb_init_maze(nullptr, nullptr);
    term_typ* t = pin(smd_image);
    make_slab(t->shape);
    rtrrt_seed_probes(t->shape, 1, kSourceSideCode, 10);
    int slants = 0;
    std::set<int> straight;
    for (const probe_typ* p : queued()) {
      if (p->kind() != SLNT) {
        straight.insert(p->dir());
        if (!r.slants) continue;
        // Straight strips leave only the level sides, over their length.
        ASSERT_TRUE(p->dir() == DIR_N || p->dir() == DIR_S) << p->dir();
        EXPECT_GE(p->xlo, p->dir() == DIR_N ? 20000 : 19900);
        EXPECT_LE(p->xhi, p->dir() == DIR_N ? 20100 : 20000);
        continue;
      }
      ++slants;
      probe_point c[4];
      probe_corners(p, c);
      // Out of the west edge to the north-west, or of the east edge to the
      // south-east, square to the edge (sides at slope -1) and wholly
      // beyond it.
      EXPECT_EQ(p->pflags & probe_flags::kSlantBits, probe_flags::SPN45Dir);
      const bool west = p->dir() == DIR_N || p->dir() == DIR_W;
      for (const probe_point& k : c) {
        if (west) EXPECT_GT(k.y - k.x, 50) << k.x << "," << k.y;
        else EXPECT_LT(k.y - k.x, -50) << k.x << "," << k.y;
      }
    }
    EXPECT_EQ(slants > 0, r.slants);
    if (!r.slants) EXPECT_EQ(straight, (std::set<int>{DIR_N, DIR_S, DIR_E, DIR_W}));
    else EXPECT_EQ(straight, (std::set<int>{DIR_N, DIR_S}));
  }
  route_control.route_diagonal = saved;
}

// The outline squared to 45 degrees: corners moved into the pad, never out
// of it, and the slanted sides named by side and lean.
TEST(SlantedOutline, SidesAreSquaredInwardAndNamedBySideAndLean) {
  struct corners {
    corner_point p1, p2, p3, p4;
  };
  struct row {
    const char* what;
    int kind, dir;
    corners in;
    int flags;
    std::vector<int32_t> xs, ys;  // lower-left, lower-right, upper-right, upper-left
  };
  const std::vector<row> rows = {
      {"slab of an east trapezoid", TRAPEZOID, DIR_E, {{0, 0}, {100, 0}, {100, 100}, {200, 100}}, 0x50,
       {0, 100, 200, 100}, {0, 0, 100, 100}},
      {"a unit off 45 degrees moves the corner in", TRAPEZOID, DIR_E, {{0, 0}, {100, 0}, {101, 100}, {200, 100}},
       0x50, {1, 100, 200, 101}, {0, 0, 100, 100}},
      {"north trapezoid, lead falling", TRAPEZOID, DIR_N, {{0, 0}, {0, 300}, {100, 0}, {100, 200}}, 0x02,
       {0, 100, 100, 0}, {0, 0, 200, 300}},
      {"south side rising and falling top", TRAPEZOID, DIR_N, {{0, 0}, {0, 300}, {100, 100}, {100, 200}}, 0x06,
       {0, 100, 100, 0}, {0, 100, 200, 300}},
      {"30 degrees is no diagonal", TRAPEZOID, DIR_E, {{0, 0}, {100, 0}, {173, 100}, {273, 100}}, 0, {}, {}},
      {"a rectangle has no slanted side", TRAPEZOID, DIR_E, {{0, 0}, {100, 0}, {0, 100}, {100, 100}}, 0, {}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shape_typ s;
    s.setShapeKind(r.kind);
    s.setDir(r.dir);
    encode_trapezoid(&s, r.in.p1, r.in.p2, r.in.p3, r.in.p4, r.dir == DIR_N || r.dir == DIR_S);
    slanted_outline o;
    EXPECT_EQ(rtrrt_tz_shrink_bdy(&s, o), r.flags);
    if (r.flags == 0) continue;
    EXPECT_EQ(std::vector<int32_t>(o.xs, o.xs + 4), r.xs);
    EXPECT_EQ(std::vector<int32_t>(o.ys, o.ys + 4), r.ys);
  }
}

// Seeding beside objects of another net, with the clearances the checker
// judges a wire leaving a pad by.
class seeding_beside_test : public maze_route_test {
 protected:
  void other_net_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    maze_route_test::other_net_wire("N2", x1, y1, x2, y2);
  }
};

TEST_F(seeding_beside_test, APadSideAWireCannotLeaveIsSeededFromThePadsEdge) {
  // A short wire of another net stands just above the middle of the pad
  // (950..1050 square, the wire 990..1010 by 1065..1110): the north side is
  // blocked, the others are free and clear of it.
  other_net_wire(1000, 1075, 1000, 1100);
  term_typ* t = pad_at(1000, 1000);
  maze.src_x = maze.tgt_x = 1000;
  maze.src_y = maze.tgt_y = 1000;
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  std::map<int, std::vector<box_typ>> by_dir;
  for (int c = 0; c < kCostBuckets; ++c)
    for (const probe_typ* p = maze.head(0, c); p; p = p->nextProbe()) {
      if (p->zlo == 1) by_dir[p->dir()].push_back(*p);
    }
  // The blocked side's strips start at the pad's edge, not half a wire out
  // beside the wire, and no strip runs into the wire.
  ASSERT_FALSE(by_dir[DIR_N].empty());
  for (const box_typ& b : by_dir[DIR_N]) {
    EXPECT_EQ(b.ylo, 1051);
    EXPECT_TRUE(b.xhi < 990 || b.xlo > 1010) << b.xlo << ".." << b.xhi;
  }
  // The free sides keep one strip each; along the blocked side those stop
  // at the pad's edge instead of half a wire beyond it.
  for (int dir : {DIR_S, DIR_E, DIR_W}) ASSERT_EQ(by_dir[dir].size(), 1u) << dir;
  EXPECT_EQ(std::make_pair(by_dir[DIR_S][0].xlo, by_dir[DIR_S][0].xhi), std::make_pair(941, 1059));
  EXPECT_EQ(by_dir[DIR_S][0].yhi, 940);
  for (int dir : {DIR_E, DIR_W}) {
    SCOPED_TRACE(dir);
    EXPECT_EQ(std::make_pair(by_dir[dir][0].ylo, by_dir[dir][0].yhi), std::make_pair(941, 1050));
  }
}

TEST_F(seeding_test, WithPadSideExitsOffEverySideIsSeededFromThePadsEdge) {
  set_ctrl_value("exit_pad_side", 0);
  term_typ* t = pin(smd_image);
  rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
  set_ctrl_value("exit_pad_side", -1);
  const std::vector<probe_typ*> seeds = queued();
  ASSERT_FALSE(seeds.empty());
  for (const probe_typ* p : seeds) {
    const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
    EXPECT_EQ(std::make_pair(vertical ? p->xlo : p->ylo, vertical ? p->xhi : p->yhi), std::make_pair(19950, 20050));
  }
}

// A pad's exit rule prices the sides it closes, where the search leaves the
// pad (the seed strips) and where it enters one (the target's entry cost):
// a side the designer closed by "exit_direction" costs the pin exit cost; a
// side the pad's place in its row closes costs the long-side cost, and only
// while fanout escapes the pads.
TEST_F(seeding_test, ASideThePadsExitRuleClosesCostsItsExitCost) {
  image_typ* row = builder->image("ROW3");
  for (int i = 0; i < 3; ++i)
    builder->image_pin(row, std::to_string(i + 1).c_str(), 100 * i, 0, builder->smd_pad("S", 50));
  route_costs.pin_exit = 100;
  route_costs.long_side = 10;
  struct exit_case {
    const char* property;  // null: none
    bool in_row;
    bool fanout;
    int n, s, e, w;  // the extra cost of leaving (and entering) by that side
  } cases[] = {
      {"top", false, false, 0, 100, 100, 100},
      {"left right", false, false, 100, 100, 0, 0},
      {"up", false, false, 100, 100, 100, 100},
      {nullptr, false, false, 0, 0, 0, 0},
      {nullptr, true, false, 0, 0, 0, 0},
      {nullptr, true, true, 0, 0, 10, 10},
      {"right", true, true, 100, 100, 0, 100},
  };
  int32_t at = 20000;
  for (const exit_case& c : cases) {
    SCOPED_TRACE(std::string(c.property ? c.property : "(none)") + (c.in_row ? " in a row" : "") +
                 (c.fanout ? " under fanout" : ""));
    // Each pad on a diagonal of its own, so that no strip of one crosses
    // another.
    at += 1000;
    term_typ* t = pin(c.in_row ? row : smd_image, at, at);
    const shape_typ* pad = t->shape;
    maze.src_x = maze.tgt_x = maze.src_y = maze.tgt_y = at;
    if (c.property) {
      prop_value v;
      v.text = c.property;
      ASSERT_NE(set_object_property_value(t, PROP_COMPONENT_PIN, "exit_direction", v, prop_kind::kText, true), nullptr);
    }
    route_attempt.fanout_run = c.fanout;
    rtrrt_seed_probes(t->shape, 0, kSourceSideCode, 10);
    std::map<int, int> cheapest;
    for (const probe_typ* p : queued()) {
      const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
      if (vertical ? p->xhi < pad->xlo || p->xlo > pad->xhi : p->yhi < pad->ylo || p->ylo > pad->yhi) continue;
      cheapest[p->dir()] = cheapest.count(p->dir()) ? std::min<int>(cheapest[p->dir()], p->cost) : p->cost;
    }
    const std::map<int, int> extra = {{DIR_N, c.n}, {DIR_S, c.s}, {DIR_E, c.e}, {DIR_W, c.w}};
    for (const auto& [dir, cost] : extra) {
      EXPECT_EQ(cheapest[dir], 10 + 2 + cost) << "leaving towards " << dir;
      // A probe heading the other way enters the pad through that side.
      probe_typ* in = make_probe(RECT, dir_reverse(dir), 0, 0, 1, 1);
      EXPECT_EQ(pin_exit_cost(t->shape, in, 0, true), cost) << "entering from " << dir;
    }
    route_attempt.fanout_run = false;
  }
}

}  // namespace
