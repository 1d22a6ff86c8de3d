// Escape vias of the fanout search: the longest escape counted between
// vias, the price of a via point outside the via box, and which of two
// equally priced via points the search keeps.
#include <gtest/gtest.h>

#include "geometry/direction.h"
#include "geometry/shape.h"
#include "maze_fixture.h"
#include "route/control/route_costs.h"
#include "route/fanout/breakout_vias.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"

namespace {

class breakout_test : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    pin = new_shape();
    pin->setXYpt(0, 0);
  }
  void TearDown() override {
    breakout = breakout_settings{};
    maze.target_probe = nullptr;
    delete_shape(pin);
    maze_test::TearDown();
  }
  // A chain leaving the pin at (0, 0): East to (60, 0), optionally a via
  // there, then North to (60, 60); the via probe at its end.
  probe_typ* escape(bool via_between) {
    probe_typ* east = make_probe(RECT, DIR_E, 0, 0, 60, 0);
    east->psource = pin;
    shape_typ* below = east;
    if (via_between) {
      probe_typ* via = make_probe(RECT, DIR_NONE, 60, 0, 60, 0);
      via->psource = east;
      below = via;
    }
    probe_typ* north = make_probe(RECT, DIR_N, 60, 0, 60, 60);
    north->psource = below;
    probe_typ* end = make_probe(RECT, DIR_NONE, 60, 60, 60, 60);
    end->psource = north;
    return end;
  }
  shape_typ* pin = nullptr;
};

TEST_F(breakout_test, TheLongestEscapeIsCountedBetweenVias) {
  set_fanout_via_limit(100);
  EXPECT_EQ(breakout_too_long(escape(false), 60, 60), 1) << "two legs of 60 with no via between";
  EXPECT_EQ(breakout_too_long(escape(true), 60, 60), 0) << "a via restarts the count";
  clear_fanout_via_limit();
  EXPECT_EQ(breakout_too_long(escape(false), 60, 60), 0) << "no limit";
}

TEST_F(breakout_test, AnEscapeTurningAgainstTheBestTargetIsTooLong) {
  set_fanout_via_limit(1000);
  probe_typ* best_west = make_probe(RECT, DIR_W, -60, 0, 0, 0);
  probe_typ* best = make_probe(RECT, DIR_NONE, -60, 0, -60, 0);
  best->psource = best_west;
  maze.target_probe = best;
  EXPECT_EQ(breakout_too_long(escape(false), 60, 60), 1) << "the escape leaves East, the best went West";
  best_west->setDir(DIR_S);
  EXPECT_EQ(breakout_too_long(escape(false), 60, 60), 0);
}

TEST_F(breakout_test, AViaOutsideTheViaBoxPaysPerSide) {
  breakout.via_box_active = true;
  breakout.box_xlo = 0, breakout.box_ylo = 0, breakout.box_xhi = 100, breakout.box_yhi = 100;
  breakout.per_unit_cost = 1.5;
  breakout.fixed_cost = 2;
  probe_typ* parent = make_probe(RECT, DIR_E, 0, 50, 110, 50);
  probe_typ* via = make_probe(RECT, DIR_NONE, 110, 50, 110, 50);
  via->psource = parent;
  via->setLayers(1, 2);
  via->zpt = 1;
  via->cost = 10;
  route_costs.cost_limit = 2047;
  const int point_cost = rtrprb_point_cost(via, 110, 50);
  breakout_via_probes(via, 0, nullptr);
  ASSERT_EQ(maze.target_probe, via);
  EXPECT_EQ(route_costs.cost_limit, point_cost + 17) << "10 beyond the right side: trunc(10 x 1.5 + 2)";
  EXPECT_EQ(via->cost, 0);
  EXPECT_EQ(maze.target_x, 110);
  // A dearer via point does not replace the best one.
  probe_typ* far = make_probe(RECT, DIR_NONE, 300, 50, 300, 50);
  far->psource = parent;
  far->setLayers(1, 2);
  far->cost = 10;
  breakout_via_probes(far, 0, nullptr);
  EXPECT_EQ(maze.target_probe, via);
}

TEST_F(breakout_test, OfTwoEquallyPricedViaPointsTheShorterEscapeWins) {
  // A at (60, 60) after East then North (120 of escape) lies nearer the
  // point the escape heads for than B at (0, 100) straight North (100 of
  // escape); the shorter escape is weighed before that distance.
  breakout.fanout_mode = true;
  breakout.target_x = 200, breakout.target_y = 60;
  route_costs.cost_limit = 2047;
  auto candidate = [&](bool detour) {
    probe_typ* via = make_probe(RECT, DIR_NONE, detour ? 60 : 0, detour ? 60 : 100, detour ? 60 : 0, detour ? 60 : 100);
    if (detour) {
      probe_typ* east = make_probe(RECT, DIR_E, 0, 0, 60, 0);
      east->psource = pin;
      probe_typ* north = make_probe(RECT, DIR_N, 60, 0, 60, 60);
      north->psource = east;
      via->psource = north;
    } else {
      probe_typ* north = make_probe(RECT, DIR_N, 0, 0, 0, 100);
      north->psource = pin;
      via->psource = north;
    }
    via->setLayers(1, 2);
    via->zpt = 1;
    via->cost = 10;
    return via;
  };
  for (bool detour_first : {true, false}) {
    SCOPED_TRACE(detour_first ? "detour first" : "straight first");
    maze.target_probe = nullptr;
    route_costs.cost_limit = 2047;
    probe_typ* detour = candidate(true);
    probe_typ* straight = candidate(false);
    ASSERT_EQ(rtrprb_point_cost(detour, 60, 60), rtrprb_point_cost(straight, 0, 100)) << "the two must tie on cost";
    breakout_via_probes(detour_first ? detour : straight, 0, nullptr);
    breakout_via_probes(detour_first ? straight : detour, 0, nullptr);
    EXPECT_EQ(maze.target_probe, straight);
    EXPECT_EQ(maze.target_x, 0);
    EXPECT_EQ(maze.target_y, 100);
  }
}

}  // namespace
