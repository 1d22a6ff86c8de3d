/*
 * Checks the prices the maze search puts on a move and on a whole probe, and the cut that limits a
 * probe's length. The pricing calls read their rates from globals such as route_costs,
 * layer_route(1) and maze, so a test sets the rates it needs before the call, and the expected
 * integers can be worked out by hand from them. Charges add up and stop at kDeadCost. For
 * rtrprb_probe_cost the parent is put in maze.old_probe before the child is allocated, and cleared
 * again at the end.
 */
#include <gtest/gtest.h>

#include "database/layers.h"
#include "database/term.h"
#include "maze_fixture.h"
#include "route/control/route_costs.h"
#include "route/global/groute_model.h"
#include "route/maze/skyline.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "database/route_control.h"

namespace {

using probe_cost = maze_test;

TEST_F(probe_cost, MoveCostExamples) {
  struct row {
    const char* what;
    int32_t x0, y0, x1, y1;
    int32_t goal_x, goal_y;
    // 1 charges travel in x, 2 travel in y, both at the full factor. With 0 an eighth of the
    // factor applies to the length: 80 units at 1.0 cost 10.
    uint8_t wrong_way_dir;
    double wrong_way;
    bool repulse;
    int expect;
  } rows[] = {
      // extra away 0.1 per unit, move away 2, repulse 10
      {"stays on the near side", 0, 0, 500, 300, 1000, 1000, 0, 0.0, false, 0},
      {"overshoots the goal in x", 0, 0, 1200, 0, 1000, 0, 0, 0.0, false, 20 + 2},
      {"starts beyond the goal", 1100, 0, 1300, 0, 1000, 0, 0, 0.0, false, 20 + 2},
      {"heads back from the goal", 500, 0, 300, 0, 1000, 0, 0, 0.0, false, 20 + 2},
      {"wrong way in x on a vertical layer", 0, 0, 100, 0, 5000, 0, 1, 1.0, false, 100},
      {"wrong way in y on a horizontal layer", 0, 0, 0, 50, 0, 5000, 2, 1.0, false, 50},
      {"along a vertical layer", 0, 0, 0, 100, 0, 5000, 1, 1.0, false, 0},
      {"an eighth of the length without a wrong way", 0, 0, 80, 0, 5000, 0, 0, 1.0, false, 10},
      {"behind the own origin", 500, 0, 300, 0, 1000, 0, 0, 0.0, true, 20 + 2 + 10 + 20},
      {"saturates at the dead cost", 0, 0, 50000, 0, 0, 0, 0, 0.0, false, kDeadCost},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    route_costs.extra_away = 0.1;
    route_costs.move_away = 2;
    route_costs.repulse = 10;
    layer_route(1).wrong_way_dir = r.wrong_way_dir;
    layer_route(1).wrong_way_factor = r.wrong_way;
    maze.repulse_on = r.repulse;
    maze.goal_x = r.goal_x, maze.goal_y = r.goal_y;
    // Read only by the repulse row: going from 500 to 300 lies 200 units behind this origin, which
    // adds 10 flat and 200 * 0.1 = 20 to the 22 for leaving the goal.
    maze.own_x = 500, maze.own_y = 0;
    probe_typ* p = make_probe(RECT, DIR_E, 0, 0, 100, 100);
    EXPECT_EQ(rtrprb_move_cost(r.x0, r.y0, 1, 1, r.x1, r.y1, p, true), r.expect);
  }
}

// A parent with a direction adds nothing. An undirected one costs 20 in style 1 whatever its
// layers, but in style 0 it costs 10 from one layer and nothing when it spans them all.
TEST_F(probe_cost, AnUndirectedParentGivesWayByTheDesignStyle) {
  struct row {
    const char* what;
    int application;  // the global router's design application style
    int parent_dir, parent_zlo, parent_zhi;
    int expect;
  } rows[] = {
      {"a chip assembly", 1, DIR_NONE, 1, 1, 20},
      {"a chip assembly through every layer", 1, DIR_NONE, 1, kMazeLayers, 20},
      {"no style, on the first layer", 0, DIR_NONE, 1, 1, 10},
      {"no style, through every layer", 0, DIR_NONE, 1, kMazeLayers, 0},
      {"a board, from an inner layer", 10, DIR_NONE, 2, 2, 10},
      {"a chip assembly, a parent with a direction", 1, DIR_E, 1, 1, 0},
  };
  const int saved = groute.application;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    groute.application = r.application;
    probe_typ* parent = make_probe(RECT, r.parent_dir, 0, 0, 100, 100);
    parent->setZlo(r.parent_zlo);
    parent->setZhi(r.parent_zhi);
    probe_typ* child = make_probe(RECT, DIR_E, 100, 0, 200, 100);
    child->psource = parent;
    EXPECT_EQ(overlap_bias(child), r.expect);
  }
  groute.application = saved;
}

TEST_F(probe_cost, ASeedMoveOutOfATerminalIsFree) {
  route_costs.extra_away = 1.0;
  layer_route(1).wrong_way_dir = 1;
  layer_route(1).wrong_way_factor = 5.0;
  shape_typ pad;
  // The parent is a plain shape here, not a probe; its owner kind marks it as a terminal. Without
  // that exemption the 40000 units away from the goal at 1.0 each would reach the dead cost.
  pad.setOwner(nullptr, OBJ_TERM);
  probe_typ* p = make_probe(RECT, DIR_NONE, 0, 0, 100, 100);
  p->psource = &pad;
  maze.goal_x = maze.goal_y = 0;
  EXPECT_EQ(rtrprb_move_cost(0, 0, 1, 1, 40000, 30000, p, true), 0);
}

TEST_F(probe_cost, TheDragOfTheCleanPhaseIsChargedOncePerProbe) {
  route_attempt.phase = 3;
  // With no charge per unit, only the flat 7 for moving away is left to see.
  route_costs.extra_away = 0.0;
  route_costs.move_away = 7;
  maze.goal_x = 0, maze.goal_y = 0;
  probe_typ* p = make_probe(RECT, DIR_E, 0, 0, 100, 100);
  EXPECT_EQ(rtrprb_move_cost(0, 0, 1, 1, 10, 0, p, false), 7);
  // The order matters: the call before has used up this probe's one charge for phase 3. The same
  // probe pays again below once the phase is 1.
  EXPECT_EQ(rtrprb_move_cost(10, 0, 1, 1, 20, 0, p, true), 0);
  route_attempt.phase = 1;
  EXPECT_EQ(rtrprb_move_cost(10, 0, 1, 1, 20, 0, p, true), 7);
}

TEST_F(probe_cost, ProbeCostChargesNarrowAndOffGridProbes) {
  set_layer_wire_grid(100, 1, 0, 0);
  struct row {
    const char* what;
    int32_t xlo, xhi;
    bool forbidden;
    int start;
    int expect;
  } rows[] = {
      {"as wide as the minimum, on the grid", 90, 100, false, 20, 20},
      {"narrower than the minimum", 95, 100, false, 20, 20 + 7},
      {"between grid lines", 110, 150, false, 20, 20 + 8},
      {"narrow and off the grid", 110, 115, false, 20, 20 + 7 + 8},
      {"off the grid where it is forbidden", 110, 150, true, 20, kDeadCost},
      {"near the dead cost", 110, 115, false, 2040, kDeadCost},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    route_costs.narrow_probe = 7;
    route_costs.off_grid = 8;
    layer_route(1).min_width = 10;
    layer_route(1).off_grid_forbidden = r.forbidden;
    // The parent ends at y = 10, where the child and its base point begin, so no move is priced
    // and only the width and grid charges show. The last row adds up to 2040 + 7 + 8 = 2055 and is
    // held at the dead cost.
    probe_typ* parent = make_probe(RECT, DIR_N, r.xlo, 0, r.xhi, 10);
    maze.old_probe = parent;
    probe_typ* p = rtrprb_alloc_probe(parent, 0);
    p->set(r.xlo, 10, r.xhi, 500);
    p->setDir(DIR_N);
    p->setXYpt(r.xlo, 10);
    p->cost = static_cast<int16_t>(r.start);
    rtrprb_probe_cost(p);
    EXPECT_EQ(p->cost, r.expect);
  }
  maze.old_probe = nullptr;
  set_layer_wire_grid(-1, 1, 0, 0);
}

TEST_F(probe_cost, TheBasePointMovesIntoTheProbeAndPaysForTheMove) {
  route_costs.per_unit_length = 0.5;
  maze.goal_x = 5000, maze.goal_y = 5000;
  probe_typ* parent = make_probe(RECT, DIR_N, 0, 0, 100, 100);
  maze.old_probe = parent;
  probe_typ* p = rtrprb_alloc_probe(parent, 0);
  p->set(0, 300, 100, 600);
  p->setDir(DIR_N);
  // The base point lies on the parent's top edge, 200 units below the probe. It is pulled up to y
  // = 300, and 200 * 0.5 = 100 joins the cost of 10. The goal is far to the upper right, so
  // nothing is charged for moving away.
  p->setXYpt(50, 100);
  p->cost = 10;
  rtrprb_probe_cost(p);
  EXPECT_EQ(p->xpt, 50);
  EXPECT_EQ(p->ypt, 300);
  EXPECT_EQ(p->length, 200);
  EXPECT_EQ(p->cost, 10 + 100);
  // The point cost prices a further move without recording it.
  EXPECT_EQ(rtrprb_point_cost(p, 50, 500), 110 + 100);
  EXPECT_EQ(p->length, 200);
  maze.old_probe = nullptr;
}

// The side the probe starts from stays and the far side moves: north keeps ylo, giving 100 + 300 =
// 400, while west keeps xhi, giving 900 - 300 = 600.
TEST_F(probe_cost, CappingShortensAProbeAlongItsDirection) {
  probe_typ* n = make_probe(RECT, DIR_N, 0, 100, 50, 900);
  rtrprb_cap_length(n, 300);
  EXPECT_EQ(n->yhi, 400);
  probe_typ* w = make_probe(RECT, DIR_W, 0, 0, 900, 50);
  rtrprb_cap_length(w, 300);
  EXPECT_EQ(w->xlo, 600);
  rtrprb_cap_length(w, 5000);  // longer than the probe: unchanged
  EXPECT_EQ(w->xlo, 600);
}

}  // namespace
