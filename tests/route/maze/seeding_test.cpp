#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "maze_fixture.h"
#include "route/control/route_costs.h"
#include "route/control/router_state.h"
#include "route/maze/maze_search.h"
#include "route/maze/maze_state.h"
#include "route/maze/probe.h"
#include "route/maze/seeding.h"
#include "rules/route_control.h"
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

}  // namespace
