// The target test and its boxes: which goals a probe may end on, where in
// them, and what the meeting of two wavefronts allows.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "checks/check_state.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "maze_route_fixture.h"
#include "route/control/length_limits.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_expansion.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/skyline.h"
#include "route/maze/probe_cost.h"
#include "route/maze/target_test.h"
#include "database/route_control.h"
#include "support/design_builder.h"

namespace {

class target_test : public maze_route_test {
 protected:
  void SetUp() override {
    maze_route_test::SetUp();
    from = pad_at(1000, 1000);
    to = pad_at(1000, 3000);
    maze.src_x = 1000, maze.src_y = 1000, maze.tgt_x = 1000, maze.tgt_y = 3000;
    rtrprb_init_maze(from, to);
    rtrsk_accept_probe(nullptr);
  }
  void TearDown() override {
    set_ctrl_value("exit_pad_side", -1);
    for (shape_typ* s : zoned) unzone_shape(s);
    maze_route_test::TearDown();
  }
  // A source probe growing north over the box, its parent the from pad.
  probe_typ* north(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer = 1) {
    probe_typ* p = make_probe(RECT, DIR_N, xlo, ylo, xhi, yhi);
    p->setLayer(layer);
    p->psource = from->shape;
    p->setXYpt((xlo + xhi) / 2, ylo);
    p->cost = 10;
    return p;
  }
  // The cost of a hit on the target by the probe as the only hit of the
  // search (-1 when rejected).
  int hit_cost(shape_typ* target, probe_typ* p) {
    route_costs.cost_limit = 2047;
    maze.target_probe = nullptr;
    maze.hit_count = 0;
    int cost = 0, hit = 0;
    return rtrta_target_hit(target, p, &cost, &hit) == 0 ? cost : -1;
  }
  void zone(wire_typ* w) {
    for (shape_typ* s = w->shape; s; s = s->next) {
      zone_add_shape(s);
      zoned.push_back(s);
    }
  }
  // A zoned straight wire of another net on layer 1 between two points.
  wire_typ* other_net_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
    net_typ* other = builder->net("N2");
    term_typ* a = design_builder::point(other, XYZ, x1, y1);
    term_typ* b = design_builder::point(other, XYZ, x2, y2);
    wire_typ* w = builder->wire(other, a, b, 1, width, {{x1, y1}, {x2, y2}});
    if (w) zone(w);
    return w;
  }
  // The target pad made an oval lead turned 45 degrees: a path 40 wide
  // from (960, 2960) to (1040, 3040) through the terminal's point.
  shape_typ* turn_target_pad() {
    shape_typ* pad = to->shape;
    unzone_shape(pad);
    pad->setShapeKind(PATH);
    pad->setBothPoints(960, 2960, 1040, 3040);
    pad->setDiameter(40);
    pad->setDirFromPoints();
    pad->updateBox();
    zone_add_shape(pad);
    return pad;
  }
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  std::vector<shape_typ*> zoned;
};

TEST_F(target_test, APadReachedStraightIsEnteredAtItsCentreAndBecomesTheBestTarget) {
  probe_typ* p = north(900, 1100, 1100, 5000);
  int cost = 0, hit = 0;
  ASSERT_EQ(rtrta_target_hit(to->shape, p, &cost, &hit), 0);
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(maze.hit_count, 1);
  EXPECT_EQ(route_costs.cost_limit, cost);
  ASSERT_NE(maze.target_probe, nullptr);
  EXPECT_EQ(std::make_pair(maze.target_x, maze.target_y), std::make_pair(1000, 3000));
  EXPECT_EQ(maze.target_shape, to->shape);
  // Cut to the pad along its direction and to the window across it.
  EXPECT_EQ(maze.target_probe->yhi, to->shape->yhi);
  EXPECT_GE(maze.target_probe->xlo, 970);
  EXPECT_LE(maze.target_probe->xhi, 1030);
  // A dearer hit later does not replace it.
  probe_typ* dear = north(900, 1100, 1100, 5000);
  dear->cost = static_cast<int16_t>(cost + 5);
  EXPECT_EQ(rtrta_target_hit(to->shape, dear, &cost, &hit), 0);
  EXPECT_EQ(maze.hit_count, 1);
}

// An oval lead of a part turned 45 degrees is a diagonal path: no straight
// probe meets one of its sides squarely, yet it must stay reachable, on its
// copper, or every connection that ends on it searches until it gives up.
TEST_F(target_test, APathPadAt45DegreesIsEnteredAtItsPoint) {
  shape_typ* pad = turn_target_pad();
  ASSERT_EQ(pad->dir(), DIR_NE);
  probe_typ* p = north(900, 1100, 1100, 5000);
  EXPECT_GE(hit_cost(pad, p), 0);
  ASSERT_NE(maze.target_probe, nullptr);
  EXPECT_EQ(maze.target_shape, pad);
  EXPECT_EQ(std::make_pair(maze.target_x, maze.target_y), std::make_pair(1000, 3000));
}

// A lead turned 45 degrees, or one rectangle of a polygon pad, covers only
// part of its box; beside it lie the neighbouring leads.  A straight probe
// that reaches the box away from the terminal's point must end its wire on
// the copper, not at the point's height off to the side, and the wire's
// last leg through the box pays a crossing when it passes another object
// too close.
TEST_F(target_test, APadNotFillingItsBoxIsEnteredOnItsCopperAndItsLastLegIsChecked) {
  route_attempt.phase = 2;
  route_costs.crossing = 30;
  route_costs.off_center = 0;
  // As inside a search: the leg may lie on its own pad.
  check_state.override_mode = true;
  shape_typ* pad = turn_target_pad();
  struct leg_case {
    int32_t wire_x;  // another net's wire beside the leg, 0 for none
    int crossing;
  };
  for (const leg_case c : {leg_case{0, 0}, leg_case{1075, 0}, leg_case{1068, 30}}) {
    wire_typ* w = c.wire_x ? other_net_wire(c.wire_x, 2900, c.wire_x, 2950, 20) : nullptr;
    probe_typ* b = north(1040, 1100, 1100, 5000);
    const int before = b->cost;
    int hit = 0;
    ASSERT_EQ(rect_target_box(pad, b, &hit), 0) << c.wire_x;
    // On the centre line's end, not at (1040, 3000) off the copper.
    EXPECT_EQ(std::make_pair(b->xpt, b->ypt), std::make_pair(1040, 3040)) << c.wire_x;
    EXPECT_EQ(b->cost - before, c.crossing) << c.wire_x;
    if (w) {
      for (shape_typ* s = w->shape; s; s = s->next) unzone_shape(s);
      zoned.clear();
    }
  }
  // A probe beyond the end of the centre line cannot end on the lead.
  probe_typ* beyond = north(1045, 1100, 1100, 5000);
  int hit = 0;
  EXPECT_EQ(rect_target_box(pad, beyond, &hit), 1);

  // Two pieces of a turned polygon pad, a step of a staircase covering half
  // of the pad's box, the terminal's point on neither: the wire ends in the
  // piece it reaches, half a wire width inside its edge, at the point's
  // height.  The same piece alone fills its pad's box and leads to the
  // terminal's point as a plain pad does.
  unzone_shape(pad);
  pad->setShapeKind(RECT);
  pad->setBothPoints(1150, 3000, 1150, 3000);
  pad->setDiameter(0);
  pad->setDir(0);
  pad->xlo = 1100, pad->ylo = 2950, pad->xhi = 1200, pad->yhi = 3050;
  pad->setPolygonShape(true);
  zone_add_shape(pad);
  EXPECT_TRUE(pad_fills_box(pad));
  shape_typ step;
  step.setShapeKind(RECT);
  step.setOwner(to, OBJ_TERM);
  step.setLayer(pad->zlo);
  step.xlo = 1000, step.ylo = 3050, step.xhi = 1100, step.yhi = 3150;
  step.setPolygonShape(true);
  shape_typ* const rest = pad->next;
  step.next = rest;
  pad->next = &step;
  EXPECT_FALSE(pad_fills_box(pad));
  probe_typ* b = north(1050, 1100, 1300, 5000);
  ASSERT_EQ(rect_target_box(pad, b, &hit), 0);
  EXPECT_EQ(std::make_pair(b->xpt, b->ypt), std::make_pair(1109, 3000));
  pad->next = rest;
  pad->setPolygonShape(false);
  check_state.override_mode = false;
}

// The pieces of a polygon pad inside its box: a band across the middle and
// a cap above and below it as wide as the table says.  A nearly round pad
// covers about three quarters of its box with such pieces and is entered
// towards its terminal's point like any pad; one covering little more than
// half, as a turned lead does, is not.
TEST_F(target_test, APolygonPadFillsItsBoxWhenItsPiecesCoverMostOfIt) {
  shape_typ* pad = to->shape;
  unzone_shape(pad);
  pad->xlo = 950, pad->ylo = 2970, pad->xhi = 1050, pad->yhi = 3030;
  pad->setPolygonShape(true);
  shape_typ caps[2];
  for (shape_typ& cap : caps) {
    cap.setShapeKind(RECT);
    cap.setOwner(to, OBJ_TERM);
    cap.setLayer(pad->zlo);
    cap.setPolygonShape(true);
  }
  shape_typ* const rest = pad->next;
  pad->next = &caps[0], caps[0].next = &caps[1], caps[1].next = rest;
  struct cover_case {
    int32_t cap_width;  // of each cap; the band is 100 by 60 in a 100 by 100 box
    bool fills;
  };
  for (const cover_case c : {cover_case{30, true}, cover_case{80, true}, cover_case{10, false}}) {
    caps[0].xlo = caps[1].xlo = 1000 - c.cap_width / 2, caps[0].xhi = caps[1].xhi = 1000 + c.cap_width / 2;
    caps[0].ylo = 2950, caps[0].yhi = 2970, caps[1].ylo = 3030, caps[1].yhi = 3050;
    EXPECT_EQ(pad_fills_box(pad), c.fills) << c.cap_width;
    EXPECT_EQ(pad_fills_box(&caps[0]), c.fills) << c.cap_width;
  }
  pad->next = rest;
  pad->setPolygonShape(false);
}

// A slab of a lead turned 45 degrees, the target pad's copper: level at
// y = 2950 and 3050, its west edge y - x = 2050 leaning in over the bottom,
// its east edge y - x = 1950 leaning out.  A wire may end on it only where
// a probe meets its copper squarely, or, straight from the other end's pad,
// at the off-centre price; the target point always lies on the copper.
TEST_F(target_test, ASlantedPadIsEnteredSquarelyOrAtAPriceOnlyFromASeed) {
  shape_typ* pad = to->shape;
  unzone_shape(pad);
  pad->setShapeKind(TRAPEZOID);
  pad->setDir(DIR_E);
  encode_trapezoid(pad, {900, 2950}, {1000, 2950}, {1000, 3050}, {1100, 3050}, false);
  zone_add_shape(pad);
  struct entry {
    const char* what;
    int kind, dir;
    uint32_t bits;
    box_typ box;
    bool from_probe;
    bool accepted;
  };
  const entry entries[] = {
      {"straight under the level bottom", RECT, DIR_N, 0, {900, 1100, 1000, 5000}, true, true},
      {"straight under the outward east edge, from the pad", RECT, DIR_N, 0, {1040, 1100, 1100, 5000}, false, true},
      {"straight under the outward east edge, from a probe", RECT, DIR_N, 0, {1040, 1100, 1100, 5000}, true, false},
      {"straight down onto the level top, from a probe", RECT, DIR_S, 0, {1000, 1100, 1100, 5000}, true, true},
      {"straight east into the slanted west edge, from a probe", RECT, DIR_E, 0, {0, 2900, 2000, 3100}, true, false},
      {"straight west into the slanted east edge, from the pad", RECT, DIR_W, 0, {0, 2900, 2000, 3100}, false, true},
      {"a north-west slant square to the east edge", SLNT, DIR_N, probe_flags::SPN45Dir, {1000, 2900, 1200, 3000},
       true, true},
  };
  for (const entry& e : entries) {
    SCOPED_TRACE(e.what);
    probe_typ* p = make_probe(e.kind, e.dir, e.box.xlo, e.box.ylo, e.box.xhi, e.box.yhi, e.bits);
    p->setLayer(1);
    p->cost = 10;
    p->psource = from->shape;
    p->setXYpt(e.dir == DIR_W ? e.box.xhi : e.box.xlo, e.dir == DIR_S ? e.box.yhi : e.box.ylo);
    if (e.from_probe) p->psource = north(900, 1000, 1100, 1099);
    const int cost = hit_cost(pad, p);
    if (!e.accepted) {
      EXPECT_EQ(cost, -1);
      continue;
    }
    EXPECT_GE(cost, 0);
    if (cost < 0) continue;
    EXPECT_EQ(maze.target_shape, pad);
    const long long d = static_cast<long long>(maze.target_y) - maze.target_x;
    EXPECT_TRUE(d >= 1950 && d <= 2050 && maze.target_y >= 2950 && maze.target_y <= 3050)
        << maze.target_x << "," << maze.target_y;
  }
}

TEST_F(target_test, AWireOfAnotherNetIsNeverATargetAndLosesItsSourceMark) {
  net_typ* other = builder->net("N2");
  term_typ* a = design_builder::point(other, XYZ, 500, 2000);
  term_typ* b = design_builder::point(other, XYZ, 1500, 2000);
  wire_typ* w = builder->wire(other, a, b, 1, 20, {{500, 2000}, {1500, 2000}});
  ASSERT_NE(w, nullptr);
  w->shape->setMazeSourceMark(true);
  int cost = 0, hit = 0;
  EXPECT_EQ(rtrta_target_hit(w->shape, north(900, 1100, 1100, 5000), &cost, &hit), 1);
  EXPECT_FALSE(w->shape->mazeSourceMark());
  EXPECT_EQ(maze.hit_count, 0);
}

TEST_F(target_test, BusRoutingEndsOnlyAlongTheLayersDirection) {
  route_attempt.bus_mode = true;
  int cost = 0, hit = 0;
  // Layer 1 runs vertically: an east probe may not end on it, a north one may.
  probe_typ* east = make_probe(RECT, DIR_E, 500, 2900, 5000, 3100);
  east->psource = from->shape;
  EXPECT_EQ(rtrta_target_hit(to->shape, east, &cost, &hit), 1);
  EXPECT_EQ(rtrta_target_hit(to->shape, north(900, 1100, 1100, 5000), &cost, &hit), 0);
}

TEST_F(target_test, WithPadSideExitsBlockedTheWindowCollapsesToTheCentreLine) {
  set_ctrl_value("exit_pad_side", 0);
  probe_typ* b = north(900, 1100, 1100, 5000);
  int hit = 0;
  ASSERT_EQ(rect_target_box(to->shape, b, &hit), 0);
  EXPECT_EQ(std::make_pair(b->xlo, b->xhi), std::make_pair(1000, 1000));
  EXPECT_EQ(b->xpt, 1000);
}

TEST_F(target_test, APointMovedIntoTheWindowPaysOffCentreOnlyBeyondOneUnit) {
  route_costs.off_center = 7;
  struct move_case {
    int32_t x;
    int32_t want_x;
    int extra;
  };
  for (const move_case c : {move_case{150, 150, 0}, move_case{99, 100, 0}, move_case{98, 100, 7}, move_case{203, 200, 7}}) {
    probe_typ* b = north(0, 0, 300, 500);
    const int before = b->cost;
    ASSERT_EQ(rtrta_probe_target_box(b, c.x, 400, {100, 0, 200, 500}), 0);
    EXPECT_EQ(b->xpt, c.want_x) << c.x;
    EXPECT_EQ(b->cost - before, c.extra) << c.x;
    EXPECT_EQ(std::make_pair(b->xlo, b->xhi), std::make_pair(100, 200));
  }
}

TEST_F(target_test, MeetingProbesBridgeOnlyWithinTheViaAndBendLimits) {
  struct bridge_case {
    int limit_vias, limit_bends;
    bool bridges;
  };
  for (const bridge_case c : {bridge_case{-1, -1, true}, bridge_case{2, -1, true}, bridge_case{1, -1, false},
                              bridge_case{-1, 1, true}, bridge_case{-1, 0, false}}) {
    current_wire_limits.limit_vias = c.limit_vias;
    current_wire_limits.limit_bends = c.limit_bends;
    probe_typ* a = north(900, 1100, 1100, 2500);
    a->vias = 1;
    probe_typ* t = make_probe(RECT, DIR_E, 500, 2000, 2000, 2200);
    t->sflags = probe_side::kTarget;
    t->vias = 1;
    t->cost = 10;
    probe_typ* b = rtrprb_alloc_probe(a, 3);
    EXPECT_EQ(rtrta_bridge(t, t, b, a) == 0, c.bridges) << c.limit_vias << " " << c.limit_bends;
    if (c.bridges) {
      // The bridge is where the two overlap, at the sum of their costs and a bend.
      EXPECT_EQ(b->xlo, 900);
      EXPECT_EQ(b->ylo, 2000);
      EXPECT_EQ(b->cost, 20 + route_costs.bend);
    }
  }
}

TEST_F(target_test, ATargetPinBesideTheProbeCostsASneakUnlessAnOwnWireLeadsToIt) {
  route_costs.crossing = 30;
  probe_typ* p = north(900, 1100, 1100, 2500);
  // The pad at 3000 lies ahead of the probe, across the gap 2501..2949.
  EXPECT_EQ(rtrsk_sneak_cost(p, to->shape), 50);
  route_costs.crossing = 80;
  EXPECT_EQ(rtrsk_sneak_cost(p, to->shape), 80);
  term_typ* end = design_builder::point(net, XYZ, 1000, 2400);
  wire_typ* w = builder->wire(net, to, end, 1, 20, {{1000, 3000}, {1000, 2400}});
  ASSERT_NE(w, nullptr);
  zone(w);
  EXPECT_EQ(rtrsk_sneak_cost(p, to->shape), 0);
  // A jump probe never sneaks.
  p->sflags |= probe_side::kJump;
  EXPECT_EQ(rtrsk_sneak_cost(p, to->shape), -1);
}

// The sweep stamps every shape it meets; a shape in the gap that the sweep
// has already met must still stop the sneak, or the drawn piece from the
// probe to the pin runs through it.
TEST_F(target_test, AShapeInTheGapStopsTheSneakAlsoWhenTheSweepHasMetIt) {
  route_costs.crossing = 30;
  probe_typ* p = north(900, 1100, 1100, 2500);
  wire_typ* w = other_net_wire(800, 2700, 1200, 2700, 20);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(rtrsk_sneak_cost(p, to->shape), -1);
  next_visit_stamp(1);
  for (shape_typ* s = w->shape; s; s = s->next) s->stamp = visit_stamp;
  EXPECT_EQ(rtrsk_sneak_cost(p, to->shape), -1);
}

TEST_F(target_test, APadSideIsBlockedOnlyWhereTheStubOfTheWireWouldMeetAnotherObject) {
  route_costs.crossing = 30;
  // The pad spans 950..1050 by 2950..3050; a wire of another net (x
  // 1060..1100, y 2880..2955 with its ends) lies beside its east side at the
  // low end.  The stub belongs to the pad's terminal: a keepout would block
  // it only with the pin check type on, a wire of another net always does.
  wire_typ* w = other_net_wire(1080, 2900, 1080, 2935, 40);
  ASSERT_NE(w, nullptr);
  struct side_case {
    int side, dir;
    int32_t coordinate;
    int blocked;
  };
  for (const side_case c : {side_case{3, DIR_N, 1060, 30},   // the stub meets the keepout
                            side_case{3, DIR_N, 1040, 0},    // the wire stays inside the pad
                            side_case{4, DIR_N, 940, 0},     // the west side is free
                            side_case{3, DIR_S, 1060, 0}}) {  // from the north the stub runs at the top
    EXPECT_EQ(pad_side_blocked(to->shape, c.side, c.dir, c.coordinate, 1), c.blocked)
        << c.side << " " << c.dir << " " << c.coordinate;
  }
}

TEST_F(target_test, AViaTargetPaysItsTeeItsDanglingLayerAndItsConflict) {
  route_costs.tjoint_via = 7;
  route_costs.via = 100;
  route_costs.crossing = 30;
  term_typ* v = builder->via(net, 2000, 3000, builder->through_pad("V", 30));
  for (shape_typ* s = v->shape; s; s = s->next) {
    zone_add_shape(s);
    zoned.push_back(s);
  }
  const int dangling = hit_cost(v->shape, north(1900, 1100, 2100, 5000));
  ASSERT_GE(dangling, 0);
  // A wire on the layer: the via no longer dangles there.
  term_typ* end = design_builder::point(net, XYZ, 2000, 4000);
  ASSERT_NE(builder->wire(net, v, end, 1, 20, {{2000, 3000}, {2000, 4000}}), nullptr);
  const int wired = hit_cost(v->shape, north(1900, 1100, 2100, 5000));
  EXPECT_EQ(dangling - wired, 100);
  route_costs.tjoint_via = 0;
  EXPECT_EQ(wired - hit_cost(v->shape, north(1900, 1100, 2100, 5000)), 7);
  route_costs.tjoint_via = 7;
  keepout({2010, 2990, 2040, 3010});
  EXPECT_EQ(hit_cost(v->shape, north(1900, 1100, 2100, 5000)) - wired, 30);
  // Reached only on the outer layers: not on layer 2.
  v->layer_flags |= term_layer_flags::kOuterLayers;
  EXPECT_EQ(hit_cost(v->shape, north(1900, 1100, 2100, 5000, 2)), -1);
  EXPECT_GE(hit_cost(v->shape, north(1900, 1100, 2100, 5000, 1)), 0);
}

TEST_F(target_test, APinOfAPowerNetCostsTheViasAndBendsOfASeparateConnectionUnlessItIsATeePoint) {
  route_costs.via = 100;
  route_costs.bend = 5;
  route_costs.tjoint_wire = 3;
  route_costs.tjoint_via = 7;
  const int plain = hit_cost(to->shape, north(900, 1100, 1100, 5000));
  ASSERT_GE(plain, 0);
  net->flags |= net_flags::kPowerNet;
  EXPECT_EQ(hit_cost(to->shape, north(900, 1100, 1100, 5000)) - plain, 2 * 100 + 2 * 5 + 3);
  to->layer_flags |= term_layer_flags::kTeePoint;
  EXPECT_EQ(hit_cost(to->shape, north(900, 1100, 1100, 5000)) - plain, 100 + 2 * 5 + 7);
  to->layer_flags = 0;
  net->flags &= ~net_flags::kPowerNet;
}

TEST_F(target_test, ATeeOntoANarrowWireNeedsRoomForTheLayersWidth) {
  route_costs.crossing = 30;
  term_typ* a = design_builder::point(net, XYZ, 500, 2000);
  term_typ* b = design_builder::point(net, XYZ, 1500, 2000);
  wire_typ* w = builder->wire(net, a, b, 1, 10, {{500, 2000}, {1500, 2000}});
  ASSERT_NE(w, nullptr);
  zone(w);
  const int free_tee = hit_cost(w->shape, north(900, 1100, 1100, 5000));
  ASSERT_GE(free_tee, 0);
  EXPECT_EQ(std::make_pair(maze.target_x, maze.target_y), std::make_pair(1000, 2000));
  keepout({1005, 1995, 1020, 2005});
  EXPECT_EQ(hit_cost(w->shape, north(900, 1100, 1100, 5000)) - free_tee, 30);
}

TEST_F(target_test, ANarrowPadPaysWhenTheWireEnteringItWouldEndBeyondTheBoundary) {
  layer_route(1).wire_width = 200;
  shape_typ pad;
  struct pad_case {
    box_typ box;
    int dir;
    bool narrow;
  };
  // The board ends at 100000.
  for (const pad_case c : {pad_case{{0, 99950, 100, 100050}, DIR_N, true},
                           pad_case{{0, 99950, 100, 100050}, DIR_S, false},
                           pad_case{{0, 99950, 300, 100050}, DIR_N, false},  // as wide as the wire
                           pad_case{{99950, 0, 100050, 100}, DIR_E, true},
                           pad_case{{0, 99950, 100, 100050}, DIR_NE, false}}) {
    pad.set(c.box.xlo, c.box.ylo, c.box.xhi, c.box.yhi);
    EXPECT_EQ(narrow_pad_at_boundary(&pad, c.dir, 1), c.narrow) << c.box.xlo << " " << c.dir;
  }
}

TEST_F(target_test, AStretchRunEndsAMeetingAtTheFarthestCornerAndPricesAShortPath) {
  for (const int32_t stretch : {0, 100000}) {
    route_control.stretch_length = stretch;
    probe_typ* a = north(900, 1100, 1100, 2500);
    a->setXYpt(1000, 1100);
    probe_typ* t = make_probe(RECT, DIR_E, 500, 2000, 2000, 2200);
    t->sflags = probe_side::kTarget;
    t->cost = 10;
    const int cost = hit_cost(t, a);
    ASSERT_GE(cost, 0) << stretch;
    if (stretch == 0) {
      // Joined where the two overlap, at about the sum of their costs.
      EXPECT_LT(cost, 100);
      continue;
    }
    // The corner farthest from the base point, and a trial length of 1600
    // (from that corner to the base point, and on to the pad's centre line)
    // against the stretch length.
    EXPECT_EQ(std::make_pair(maze.target_x, maze.target_y), std::make_pair(1100, 2500));
    EXPECT_EQ(maze.target_length, 1600);
    EXPECT_EQ(cost, 10 + stretch_cost(1600, stretch));
  }
  route_control.stretch_length = 0;
}

TEST_F(target_test, TrialLengthsWeighTheLayersAndLeaveOutThePartsInsideTheEndsInIcMode) {
  probe_typ* p = north(900, 1100, 1100, 2500);
  p->setXYpt(1000, 1100);
  // Up the probe 1880 to (1000, 2980) inside the pad, and 100 on to the
  // source pad's centre line.
  EXPECT_EQ(trial_length(p, to->shape, 1000, 2980), 1980);
  layer_route(1).length_factor[2] = 2.0;
  EXPECT_EQ(trial_length_by_kind(p, to->shape, 1000, 2980, 2), 2 * 1980);
  EXPECT_EQ(trial_length_by_kind(p, to->shape, 1000, 2980, 3), 0);  // no layer measures kind 3
  // In IC mode the 30 inside the target pad and the run inside the source
  // pad do not count.
  ic_mode_flag = true;
  EXPECT_EQ(trial_length(p, to->shape, 1000, 2980), 1850);
  EXPECT_EQ(trial_length_by_kind(p, to->shape, 1000, 2980, 2), 2 * 1850);
  ic_mode_flag = false;
}

TEST_F(target_test, ATrialPathBeyondAMaximumOrShortOfAMinimumPaysTheLengthCosts) {
  route_costs.excess = 40;
  route_costs.shortage = 30;
  layer_route(1).length_factor[0] = 1.0;
  probe_typ* p = north(900, 1100, 1100, 2500);
  p->setXYpt(1000, 1100);
  struct window_case {
    int32_t maximum, minimum;
    int cost;
  };
  // The trial path is 1980 long.
  for (const window_case c : {window_case{1000, kLengthUnset, 40}, window_case{3000, kLengthUnset, 0},
                              window_case{kLengthUnset, 5000, 30}, window_case{kLengthUnset, 1000, 0},
                              window_case{1000, 5000, 40}}) {
    connection_lengths = connection_length_state{};
    connection_lengths.rule_count = 1;
    connection_lengths.rules[0].maximum = c.maximum;
    connection_lengths.rules[0].target = c.minimum;
    connection_lengths.has_max = c.maximum != kLengthUnset;
    connection_lengths.has_min = c.minimum != kLengthUnset;
    EXPECT_EQ(length_window_penalty(p, to->shape, 1000, 2980), c.cost) << c.maximum << " " << c.minimum;
  }
  connection_lengths = connection_length_state{};
  EXPECT_EQ(length_window_penalty(p, to->shape, 1000, 2980), 0);
}

// A seed starts each length rule's running length at the trial length from
// its pad to the rule's end on its side, measured with that rule's own
// per-layer factor.
TEST_F(target_test, ASeedsRuleLinksStartAtTheTrialLengthToTheRulesEnd) {
  layer_route(1).length_factor[0] = 2.0;
  layer_route(1).length_factor[1] = 1.0;
  connection_lengths = connection_length_state{};
  connection_lengths.rule_count = 3;
  for (int i = 0; i < 3; ++i) {
    connection_lengths.rules[i].end[0] = to->shape;
    connection_lengths.rules[i].end[1] = from->shape;
  }
  connection_lengths.rules[1].swap_ends = true;  // a source seed takes the second end: its own pad
  probe_typ* seed = make_probe(RECT, DIR_NONE, 1000, 1000, 1000, 1000);
  seed->psource = from->shape;
  rtrprb_probe_cost(seed);
  std::vector<int32_t> lengths;
  for (const acon_link_typ* l = seed->links; l; l = l->next) lengths.push_back(l->length);
  // 2000 to the far pad at factor 2; nothing to the own pad; nothing for a
  // kind that no layer measures.
  EXPECT_EQ(lengths, (std::vector<int32_t>{4000, 0, 0}));
  connection_lengths = connection_length_state{};
}

TEST_F(target_test, AWedgeIsCutToItsRectangularPartAndFindsTheWedgeBesideIt) {
  struct wedge_case {
    int dir;
    uint32_t bit;
    box_typ box, rect;
    box_typ beside;  // a WEDGE touching the cut wedge on the side it faces
  };
  const wedge_case cases[] = {
      {DIR_E, 1, {0, 0, 100, 300}, {0, 0, 100, 200}, {101, 50, 200, 150}},
      {DIR_E, 2, {0, 0, 100, 300}, {0, 100, 100, 300}, {101, 250, 200, 400}},
      {DIR_N, 2, {0, 0, 300, 100}, {100, 0, 300, 100}, {150, 101, 250, 200}},
      {DIR_W, 1, {0, 0, 100, 300}, {0, 100, 100, 300}, {-100, 120, -1, 130}},
  };
  for (const wedge_case& c : cases) {
    probe_typ* w = make_probe(WEDGE, c.dir, c.box.xlo, c.box.ylo, c.box.xhi, c.box.yhi, c.bit);
    probe_typ* rect = make_probe(RECT, c.dir, c.beside.xlo, c.beside.ylo, c.beside.xhi, c.beside.yhi);
    probe_typ* wedge = make_probe(WEDGE, c.dir, c.beside.xlo, c.beside.ylo, c.beside.xhi, c.beside.yhi, 1);
    probe_typ* apart = make_probe(WEDGE, c.dir, c.beside.xlo + 500, c.beside.ylo + 500, c.beside.xhi + 500,
                                  c.beside.yhi + 500, 1);
    apart->next = rect;
    rect->next = wedge;
    EXPECT_EQ(wedge_partner(w, apart), wedge) << c.dir << " " << c.bit;
    EXPECT_EQ(w->kind(), RECT);
    EXPECT_EQ((w->pflags & probe_flags::kSlantBits), 0u);
    EXPECT_EQ(std::make_tuple(w->xlo, w->ylo, w->xhi, w->yhi), std::make_tuple(c.rect.xlo, c.rect.ylo, c.rect.xhi, c.rect.yhi))
        << c.dir << " " << c.bit;
    wedge->next = nullptr;
    EXPECT_EQ(wedge_partner(w, rect), wedge);
    rect->next = nullptr;
    EXPECT_EQ(wedge_partner(w, apart), nullptr);
  }
}

TEST_F(target_test, ATeeOntoADiagonalOwnWireLandsOnItsCentreLineOnTheWireGrid) {
  term_typ* a = design_builder::point(net, XYZ, 1000, 2000);
  term_typ* b = design_builder::point(net, XYZ, 2000, 3000);
  wire_typ* w = builder->wire(net, a, b, 1, 20, {{1000, 2000}, {2000, 3000}});
  ASSERT_NE(w, nullptr);
  // The probe's parent sits where the nearest point of the diagonal is
  // (1815, 2815).
  probe_typ* parent = north(1700, 1100, 1900, 1999);
  parent->setXYpt(2630, 2000);
  struct grid_case {
    int32_t pitch;
    int32_t x;
  };
  for (const grid_case c : {grid_case{-1, 1815}, grid_case{50, 1800}, grid_case{40, 1800}, grid_case{70, 1820}}) {
    set_layer_wire_grid(c.pitch, 1, 0, 0);
    probe_typ* p = north(1700, 1100, 1900, 5000);
    p->psource = parent;
    ASSERT_GE(hit_cost(w->shape, p), 0) << c.pitch;
    EXPECT_EQ(std::make_pair(maze.target_x, maze.target_y), std::make_pair(c.x, c.x + 1000)) << c.pitch;
  }
  set_layer_wire_grid(-1, 1, 0, 0);
}

TEST_F(target_test, InIcModeAPadIsEnteredWhereAWireLeavingItBackAlongTheProbeFits) {
  ic_mode_flag = true;
  struct ic_case {
    int32_t xlo, xhi;
    int off_center;
    int32_t x;  // the target point's x, or -1 when the pad cannot be entered
  };
  // The pad spans 950..1050; held half a wire width (9) inside its ends.
  const ic_case cases[] = {
      {900, 1100, 0, 1000},  // the probe's own x
      {900, 955, 0, 955},    // only beside the window: the probe's nearer end
      {800, 900, 0, -1},     // beyond the pad grown by half a wire width
  };
  for (const ic_case& c : cases) {
    route_costs.off_center = c.off_center;
    const int cost = hit_cost(to->shape, north(c.xlo, 1100, c.xhi, 5000));
    if (c.x < 0) {
      EXPECT_EQ(cost, -1) << c.xlo;
      continue;
    }
    ASSERT_GE(cost, 0) << c.xlo;
    EXPECT_EQ(std::make_pair(maze.target_x, maze.target_y), std::make_pair(c.x, 2950)) << c.xlo;
  }
  // Entering beside the window costs off-centre.
  route_costs.off_center = 0;
  const int centred = hit_cost(to->shape, north(900, 1100, 955, 5000));
  route_costs.off_center = 7;
  EXPECT_EQ(hit_cost(to->shape, north(900, 1100, 955, 5000)) - centred, 7);
  ic_mode_flag = false;
}

}  // namespace
