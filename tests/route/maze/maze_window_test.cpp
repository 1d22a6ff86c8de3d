#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "checks/crosstalk.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "maze_fixture.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "database/routing/probe.h"
#include "route/maze/seeding.h"
#include "database/rule_record.h"
#include "database/route_control.h"
#include "support/design_builder.h"

namespace {

class maze_window : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    builder = new design_builder(kMazeLayers);
    net = builder->net("N1");
    route_attempt.default_margin = kMazeInch / 10;
  }
  void TearDown() override {
    maze_test::TearDown();
    delete builder;
  }
  // A terminal at the point on the layers (through when they differ).
  term_typ* end(int32_t x, int32_t y, int zlo = 1, int zhi = kMazeLayers, int kind = PIN) {
    term_typ* t = design_builder::point(net, kind, x, y);
    t->zlo = static_cast<uint8_t>(zlo);
    t->zhi = static_cast<uint8_t>(zhi);
    return t;
  }
  // Gives the terminal one square shape of the side around its point.
  static term_typ* squared(term_typ* t, int32_t side) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->set(t->x - side / 2, t->y - side / 2, t->x + side / 2, t->y + side / 2);
    s->setLayers(1, kMazeLayers);
    s->setOwner(t, OBJ_TERM);
    t->shape = s;
    return t;
  }
  static box_typ window() { return {maze.xmin, maze.ymin, maze.xmax, maze.ymax}; }
  // Runs the set-up with the caller's window preset to the two points.
  void set_up_between(term_typ* a, term_typ* b, int size_class) {
    set_window(std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y));
    set_maze_space(a, b, 0, size_class);
  }

  design_builder* builder = nullptr;
  net_typ* net = nullptr;
};

TEST_F(maze_window, TheWindowIsThePointsBoxGrownByTheFenceMargin) {
  struct row {
    const char* what;
    int32_t x1, y1, x2, y2;
    bool single_layer_pad;
    box_typ expect;
  } rows[] = {
      {"through-hole ends", 10000, 10000, 11000, 11000, false, {9900, 9900, 11100, 11100}},
      {"a single-layer pad", 10000, 10000, 11000, 11000, true, {9800, 9800, 11200, 11200}},
      {"clamped to the signal boundary", 50, 30, 1050, 1030, false, {0, 0, 1150, 1130}},
      // 100 wide and 1,000 high: x grows by min(500, 1000 / 8) on both sides.
      {"a thin window", 10000, 10000, 10100, 11000, false, {9775, 9900, 10325, 11100}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    route_attempt.phase = 0;
    term_typ* a = end(r.x1, r.y1, 1, r.single_layer_pad ? 1 : kMazeLayers);
    term_typ* b = end(r.x2, r.y2);
    set_maze_space(a, b, 0, 1);
    EXPECT_TRUE(window().sameBox(r.expect))
        << maze.xmin << " " << maze.ymin << " " << maze.xmax << " " << maze.ymax;
    EXPECT_TRUE(maze_fences.saved_window.sameBox(r.expect));
    EXPECT_EQ(maze.src_x, r.x1);
    EXPECT_EQ(maze.tgt_y, r.y2);
    EXPECT_EQ(route_costs.cost_limit, 2047);
  }
}

TEST_F(maze_window, WithNoiseCheckingOnEachAttemptStartsFromTheNetsWholeNoiseBudget) {
  // The budget was worked out when the net could take 20 of noise; now it
  // may take 50 and has no wiring yet, so a fresh budget is all of it.
  const double saved_max = design_default_rule().max_noise;
  term_typ* a = end(1000, 1000);
  term_typ* b = end(5000, 3000);
  struct row {
    const char* what;
    bool checking, pair;
    double budget;
  };
  const row rows[] = {
      {"noise checking off", false, false, 20.0},
      {"a pair attempt", true, true, 20.0},
      {"noise checking on", true, false, 50.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    design_default_rule().max_noise = 20.0;
    net_noise_budget(net);
    ASSERT_DOUBLE_EQ(remaining_noise_budget(net), 20.0);
    design_default_rule().max_noise = 50.0;
    route_control.noise_checking = r.checking;
    route_attempt.pair_routing = r.pair;
    set_up_between(a, b, 1);
    EXPECT_DOUBLE_EQ(remaining_noise_budget(net), r.budget);
  }
  route_control.noise_checking = false;
  route_attempt.pair_routing = false;
  design_default_rule().max_noise = saved_max;
}

// An anchor (a power terminal wired to itself) heads for the terminal its
// breakup linked it to.  A net without a plane has nothing to escape to
// near the anchor, so the window takes that terminal in from the first
// attempt; a net with a plane reaches out to it only once troubled.
TEST_F(maze_window, AnAnchorHeadsForTheTerminalItIsLinkedTo) {
  net->flags |= net_flags::kPowerNet;
  term_typ* anchor = squared(end(10000, 10000), 200);
  term_typ* standing = squared(end(30000, 12000), 200);
  struct row {
    const char* what;
    term_typ* linked;
    int32_t tgt_x, tgt_y;
    box_typ expect;
  } rows[] = {
      // The anchor's box and the linked pad's: 20,200 wide and 2,200 high,
      // so y grows by 500 on both sides as a thin window does; then the
      // margin of 100.
      {"linked to the copper standing for the plane", standing, 30000, 12000, {9800, 9300, 30200, 12700}},
      {"linked to nothing", nullptr, 10000, 10000, {9800, 9800, 10200, 10200}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    route_attempt.phase = 1;
    *anchor->nearSlot(true) = r.linked;
    set_window(anchor->x - 100, anchor->y - 100, anchor->x + 100, anchor->y + 100);
    set_maze_space(anchor, anchor, 0, 1);
    EXPECT_EQ(std::make_pair(maze.tgt_x, maze.tgt_y), std::make_pair(r.tgt_x, r.tgt_y));
    EXPECT_TRUE(window().sameBox(r.expect)) << maze.xmin << " " << maze.ymin << " " << maze.xmax << " " << maze.ymax;
  }
  // A troubled anchor's window reaches past the linked terminal by the
  // margin, on the sides where it lies outside.
  *anchor->nearSlot(true) = standing;
  set_window(9900, 9900, 10100, 10100);
  wire_typ loop;
  loop.setTerms(anchor, anchor, false);
  extend_window_to_linked_terminal(&loop);
  EXPECT_TRUE(window().sameBox({9900, 9900, 30100, 12100})) << maze.xmin << " " << maze.ymin << " " << maze.xmax << " "
                                                              << maze.ymax;
  loop.setTerms(nullptr, nullptr, false);
  *anchor->nearSlot(true) = nullptr;
  route_attempt.phase = 0;
}

TEST_F(maze_window, TwoSidedSearchFollowsTheGridCellsBetweenTheEnds) {
  for (int z = 1; z <= kMazeLayers; ++z) layer_route(z).pitch = 10;
  struct row {
    const char* what;
    int32_t distance;
    int phase, attack, size_class, crossing;
    bool same_end;
    int expect;
  } rows[] = {
      {"40,000 cells over 12,500", 1000, 1, 0, 1, kForbidCost, false, 1},
      {"1,600 cells", 200, 1, 0, 1, kForbidCost, false, 0},
      {"size class 0", 1000, 1, 0, 0, kForbidCost, false, 0},
      {"a terminal to itself", 1000, 1, 0, 1, kForbidCost, true, 0},
      {"attack 95 with crossings allowed", 1000, 2, 95, 1, 1000, false, 0},
      {"attack 95 with everything forbidden", 1000, 2, 95, 1, kForbidCost, false, 1},
      {"attack 50 in conflict reduction", 1000, 2, 50, 1, 1000, false, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    route_attempt.phase = r.phase;
    route_attempt.attack_level = r.attack;
    route_costs.crossing = r.crossing;
    term_typ* a = end(20000, 20000);
    term_typ* b = r.same_end ? a : end(20000 + r.distance, 20000 + r.distance);
    set_up_between(a, b, r.size_class);
    EXPECT_EQ(maze.two_sided, r.expect);
    // The marking seeds the target side exactly when the search grows from
    // it too; a one-sided search after a two-sided one gets no target seeds.
    EXPECT_EQ(seeding.target_seeds, r.expect != 0);
  }
}

// A target whose box is large against the source's (half perimeters more
// than ten to one) is searched from the source alone.
TEST_F(maze_window, ALargeTargetAgainstItsSourceIsSearchedFromOneSide) {
  for (int z = 1; z <= kMazeLayers; ++z) layer_route(z).pitch = 10;
  route_attempt.phase = 1;
  route_costs.crossing = kForbidCost;
  struct row {
    int32_t target_side;
    int expect;
  } rows[] = {{200, 1}, {210, 0}, {400, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.target_side);
    // Half perimeters 40 and 2 x the target's side: 10, 10.5 and 20 to one.
    term_typ* a = squared(end(20000, 20000), 20);
    term_typ* b = squared(end(21000, 21000), r.target_side);
    set_up_between(a, b, 1);
    EXPECT_EQ(maze.two_sided, r.expect);
  }
}

TEST_F(maze_window, TheInnerFenceIsAHollowFrameBetweenTheEnds) {
  set_window(10000, 10000, 11000, 11000);
  maze.src_x = maze.src_y = 10000;
  maze.tgt_x = maze.tgt_y = 11000;
  create_inner_fence(600);  // more than half the gap: no fence
  EXPECT_NE(maze_fences.inner_state, 1);
  create_inner_fence(200);
  ASSERT_EQ(maze_fences.inner_state, 1);
  const box_typ walls[4] = {{10200, 10600, 10800, 10800},
                            {10200, 10200, 10800, 10400},
                            {10600, 10200, 10800, 10800},
                            {10200, 10200, 10400, 10800}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const shape_typ* s = maze_fences.inner[i];
    EXPECT_TRUE(static_cast<const box_typ&>(*s).sameBox(walls[i]));
    EXPECT_EQ(s->objKind(), OBJ_TERM_OWNED);
    EXPECT_EQ(s->zlo, 1);
    EXPECT_EQ(s->zhi, kMazeLayers);
  }
  // The walls stop the route index's searches inside the gap.
  ZoneSearch* z = zone_search_begin(10500, 10700, 10500, 10700, 1, 1, 2, 0, false, route_zone_index());
  bool found = false;
  while (shape_typ* s = z->next()) found = found || s == maze_fences.inner[0];
  z->release();
  EXPECT_TRUE(found);
  remove_fences();
  EXPECT_EQ(maze_fences.inner_state, 0);
}

TEST_F(maze_window, TheBarrierStandsAcrossTheLongerSide) {
  struct row {
    int32_t x2, y2;
    box_typ wall;
  } rows[] = {
      {11000, 11000, {10000, 10500, 11000, 10500}},  // square: horizontal
      {11000, 10400, {10500, 10000, 10500, 10400}},  // wider than high: vertical
      {10400, 11000, {10000, 10500, 10400, 10500}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x2 << " " << r.y2);
    maze.src_x = maze.src_y = 10000;
    maze.tgt_x = r.x2, maze.tgt_y = r.y2;
    set_window(10000, 10000, r.x2, r.y2);
    create_barrier(100);
    ASSERT_EQ(maze_fences.barrier_state, 1);
    EXPECT_TRUE(static_cast<const box_typ&>(*maze_fences.barrier).sameBox(r.wall));
    remove_fences();
    EXPECT_EQ(maze_fences.barrier_state, 0);
  }
}

TEST_F(maze_window, EscapeWindowsOpenOnlyFromLayersWithoutRouting) {
  term_typ* smd = end(5000, 5000, 1, 1, SMD);
  EXPECT_FALSE(create_escape_window(smd));

  layer_route(1).routing = false;
  layer_route(1).escape_width = 50;
  ASSERT_TRUE(create_escape_window(smd));
  EXPECT_TRUE(maze_fences.escape_layers.test(1));
  EXPECT_FALSE(maze_fences.escape_layers.test(2));
  build_escape_windows(smd, kSourceSideCode, 0);
  const shape_typ* w = maze_fences.source_windows;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->next, nullptr);
  EXPECT_TRUE(static_cast<const box_typ&>(*w).sameBox({4950, 4950, 5050, 5050}));
  EXPECT_EQ(w->zlo, 1);
  EXPECT_EQ(maze_fences.target_windows, nullptr);

  // A seed of the source side is cut to the window; the target side's is not.
  probe_typ* seed = make_probe(RECT, DIR_NONE, 4000, 4000, 6000, 6000);
  EXPECT_EQ(clip_seed_to_escape_window(seed, 1), 1);
  EXPECT_TRUE(static_cast<const box_typ&>(*seed).sameBox({4950, 4950, 5050, 5050}));
  seed->sflags = probe_side::kTarget;
  EXPECT_EQ(clip_seed_to_escape_window(seed, 1), 0);
  remove_fences();
  EXPECT_EQ(maze_fences.source_windows, nullptr);
}

TEST_F(maze_window, LayersReachEachOtherAlongChainsOfViasThatAvoidCutLayers) {
  struct row {
    const char* what;
    std::vector<std::pair<int, int>> vias;
    int cut_layer;  // 0: none
    bool reaches;   // layer 1 reaches layer 4
  };
  const row rows[] = {
      {"no vias", {}, 0, false},
      {"a via for every step", {{1, 2}, {2, 3}, {3, 4}}, 0, true},
      {"a gap between 2 and 3", {{1, 2}, {3, 4}}, 0, false},
      {"one step over two layers", {{1, 2}, {2, 4}}, 0, true},
      {"the step lands on a cut layer", {{1, 2}, {2, 4}}, 2, false},
      {"a via that spans the first steps", {{1, 3}, {3, 4}}, 0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    delete builder;
    builder = new design_builder(kMazeLayers);
    reset_via_table();
    int n = 0;
    for (auto [lo, hi] : r.vias) {
      const std::string name = "V" + std::to_string(++n);
      padstack_typ* p = builder->padstack(name.c_str(), 10, {{lo, hi}});
      p->zlo = static_cast<uint8_t>(lo), p->zhi = static_cast<uint8_t>(hi);
      p->usable_as_via = true;
      term_typ* v = get_via(name.c_str());
      v->zlo = p->zlo, v->zhi = p->zhi;
    }
    const uint8_t was = r.cut_layer ? layer_record(r.cut_layer)->function : 0;
    if (r.cut_layer) layer_record(r.cut_layer)->function = LAYER_FN_CUT;
    EXPECT_EQ(layer_reaches(1, 4), r.reaches);
    EXPECT_EQ(layer_reaches(4, 1), r.reaches);
    if (r.cut_layer) layer_record(r.cut_layer)->function = was;
  }
  // Far apart and nothing joins them: the answer comes without trying every
  // way to split the range.
  EXPECT_FALSE(layer_reaches(1, 200));
  reset_via_table();
}

TEST_F(maze_window, ResultFenceWallsAreTrimmedWhereBoxesOverlap) {
  std::vector<fence_box> boxes = {{{0, 0, 100, 100}, 1, 1}, {{50, 50, 200, 80}, 1, 1}};
  shape_typ* fence = nullptr;
  build_result_fence(boxes, &fence, nullptr);
  std::vector<box_typ> walls;
  for (shape_typ* s = fence; s; s = s->next) walls.push_back(*s);
  auto has = [&](box_typ b) {
    for (const box_typ& w : walls)
      if (w.sameBox(b)) return true;
    return false;
  };
  EXPECT_EQ(walls.size(), 8u);
  EXPECT_TRUE(has({100, 0, 100, 50}));    // the first box's east wall, split
  EXPECT_TRUE(has({100, 80, 100, 100}));
  EXPECT_TRUE(has({100, 80, 200, 80}));   // the second's north wall, shortened
  EXPECT_TRUE(has({100, 50, 200, 50}));
  EXPECT_FALSE(has({50, 50, 50, 80}));    // its west wall lay inside: dropped
  build_result_fence({}, &fence, nullptr);
  EXPECT_EQ(fence, nullptr);
}

TEST_F(maze_window, KeepoutWallsBetweenTheEndsWidenTheWindow) {
  shape_typ* keepout = new_shape();
  keepout->setShapeKind(RECTANGLE);
  keepout->set(10900, 5000, 11100, 15000);
  keepout->setLayer(1);
  keepout->setObjKind(OBJ_KEEPOUT);
  zone_add_shape(keepout);
  maze.src_x = 10000, maze.src_y = 10000;
  maze.tgt_x = 12000, maze.tgt_y = 10000;
  set_window(9900, 9900, 12100, 10100);
  fit_window_to_keepout_walls();
  EXPECT_TRUE(window().sameBox({9900, 4000, 12100, 16000}))
      << maze.xmin << " " << maze.ymin << " " << maze.xmax << " " << maze.ymax;
  unzone_shape(keepout);
  delete_shape(keepout);
}

// A keepout line at an angle walls the window off only where it runs
// through it: one that passes the window by, though its box covers it, is
// no wall; one that crosses between the ends still sends the window round
// its ends.
TEST_F(maze_window, ASlantedKeepoutLineIsAWallOnlyWhereItRuns) {
  struct line_case {
    const char* what;
    int32_t x1, y1, x2, y2;
    bool widened;
  };
  const line_case cases[] = {
      {"passes beside the window, its box over it", 0, 24000, 13000, 0, false},
      {"crosses between the ends", 10900, 5000, 11100, 15000, true},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.what);
    shape_typ* line = new_shape();
    line->setShapeKind(PATH);
    line->xpt = c.x1, line->ypt = c.y1, line->xsize = c.x2, line->ysize = c.y2;
    line->setDiameter(0);
    line->setDirFromPoints();
    line->updateBox();
    line->setLayer(1);
    line->setObjKind(OBJ_KEEPOUT);
    ASSERT_EQ(line->dir(), DIR_ALL_ANGLE);
    zone_add_shape(line);
    maze.src_x = 10000, maze.src_y = 10000;
    maze.tgt_x = 12000, maze.tgt_y = 10000;
    set_window(9900, 9900, 12100, 10100);
    fit_window_to_keepout_walls();
    const box_typ w = window();
    if (c.widened) {
      EXPECT_TRUE(w.ylo < std::min(c.y1, c.y2) && w.yhi > std::max(c.y1, c.y2))
          << w.xlo << " " << w.ylo << " " << w.xhi << " " << w.yhi;
    } else {
      EXPECT_TRUE(w.sameBox({9900, 9900, 12100, 10100})) << w.xlo << " " << w.ylo << " " << w.xhi << " " << w.yhi;
    }
    unzone_shape(line);
    delete_shape(line);
  }
}

}  // namespace
