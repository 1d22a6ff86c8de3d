// Via models and via attempts inside the maze: a via's per-layer footprint,
// and the candidates of a via area tested against every layer of the span.
#include <gtest/gtest.h>

#include <vector>

#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "maze_route_fixture.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/via_attempts.h"
#include "route/maze/via_models.h"
#include "route/maze/via_services.h"
#include "rules/compiled_rules.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "support/design_builder.h"

namespace {

class via_attempt_test : public maze_route_test {
 protected:
  void TearDown() override {
    for (shape_typ* s : zoned) unzone_shape(s);
    zoned.clear();
    forget_via_models();
    current_wire_limits = wire_route_limits{};
    maze_route_test::TearDown();
  }
  term_typ* through_via() { return builder->via(net, 0, 0, builder->through_pad("T", 20)); }
  probe_typ* area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    probe_typ* a = make_probe(RECT, DIR_N, xlo, ylo, xhi, yhi);
    a->cost = 5;
    return a;
  }
  static int count(const probe_typ* chain) {
    int n = 0;
    for (; chain; chain = chain->nextProbe()) ++n;
    return n;
  }
  std::vector<shape_typ*> zoned;
};

TEST_F(via_attempt_test, AViaModelKeepsThePadsAndTheBuriedGap) {
  via_model* m = build_via_model(through_via());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->zlo, 1);
  EXPECT_EQ(m->zhi, kMazeLayers);
  EXPECT_EQ(m->bury_via_gap, -1);
  EXPECT_EQ(m->radius, 20);
  EXPECT_EQ(m->via_step, 20);
  EXPECT_EQ(m->max_via_step, 100);
  // Square pads: no pad radius, the boxes stand for them.
  for (int z = 1; z <= kMazeLayers; ++z) {
    EXPECT_EQ(m->layer(z)->radius, -1);
    EXPECT_TRUE(m->layer(z)->route);
    EXPECT_EQ(m->layer(z)->box.xhi, 20);
  }
  // A blind via takes the rule's buried-via gap plus its size.
  rule_typ* rule = rule_typ::allocate();
  rule->buried_via_gap = 50;
  rule_typ* saved = pcb_design_rule;
  pcb_design_rule = rule;
  term_typ* blind = builder->via(net, 0, 0, builder->padstack("B", 15, {{1, 2}}));
  via_model* b = build_via_model(blind);
  pcb_design_rule = saved;
  rule_typ::destroy(rule);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->zhi, 2);
  EXPECT_EQ(b->bury_via_gap, 80);
}

TEST_F(via_attempt_test, AViaTurnedAQuarterTurnHasItsPadBoxesTurned) {
  padstack_typ* wide = builder->through_pad("W", 10);
  for (shape_typ* s = wide->shapes; s; s = s->next) s->set(-30, -10, 30, 10);
  wide->xlo = -30, wide->ylo = -10, wide->xhi = 30, wide->yhi = 10;
  term_typ* v = builder->via(net, 0, 0, wide);
  v->setRotation(90);
  via_model* m = build_via_model(v);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->layer(1)->box.xlo, -10);
  EXPECT_EQ(m->layer(1)->box.xhi, 10);
  EXPECT_EQ(m->layer(1)->box.ylo, -30);
  EXPECT_EQ(m->layer(1)->box.yhi, 30);
  EXPECT_EQ(m->xlo, -10 - m->big_shade);
  EXPECT_EQ(m->yhi, 30 + m->big_shade);
}

TEST_F(via_attempt_test, CandidatesStandOnlyWhereEveryLayerOfTheSpanIsClear) {
  term_typ* via = through_via();
  route_costs.crossing = 10;
  route_costs.via_to_wire_clearance = 10;
  route_costs.cost_limit = 2047;
  // A free point: one via probe at the point over the whole span.
  probe_typ* v = maze_via_attempt(area(5000, 5000, 5000, 5000), nullptr, 7, 0, 0, via->p_pads);
  ASSERT_EQ(count(v), 1);
  EXPECT_EQ(v->xlo, 5000);
  EXPECT_EQ(v->zlo, 1);
  EXPECT_EQ(v->zhi, kMazeLayers);
  EXPECT_EQ(v->dir(), DIR_NONE);
  EXPECT_EQ(v->cost, 7);
  EXPECT_EQ(v->aux_ref, via->p_pads);

  // A keepout on layer 2 over the point refuses it.
  zoned.push_back(keepout({4990, 4990, 5010, 5010}));
  unzone_shape(zoned.back());
  zoned.back()->zlo = zoned.back()->zhi = 2;
  zone_add_shape(zoned.back());
  EXPECT_EQ(maze_via_attempt(area(5000, 5000, 5000, 5000), nullptr, 7, 0, 0, via->p_pads), nullptr);

  // Another net's wire through the point along its axis is crossed at the
  // crossing cost while the crossing limit allows.
  net_typ* other = builder->net("N2");
  term_typ* p = design_builder::point(other, XYZ, 8000, 7000);
  term_typ* q = design_builder::point(other, XYZ, 8000, 9000);
  wire_typ* w = builder->wire(other, p, q, 3, 20, {{8000, 7000}, {8000, 9000}});
  for (shape_typ* s = w->shape; s; s = s->next) zone_add_shape(s), zoned.push_back(s);
  probe_typ* crossed = maze_via_attempt(area(8000, 8000, 8000, 8000), nullptr, 7, 0, 0, via->p_pads);
  ASSERT_EQ(count(crossed), 1);
  EXPECT_EQ(crossed->cost, 17);
  EXPECT_EQ(crossed->jumps, 1);
  current_wire_limits.limit_crossing = 0;
  EXPECT_EQ(maze_via_attempt(area(8000, 8000, 8000, 8000), nullptr, 7, 0, 0, via->p_pads), nullptr);
  // Off its axis the wire is crossed as well, at the clearance cost too.
  current_wire_limits.limit_crossing = -1;
  probe_typ* beside = maze_via_attempt(area(8010, 8000, 8010, 8000), nullptr, 7, 0, 0, via->p_pads);
  ASSERT_EQ(count(beside), 1);
  EXPECT_EQ(beside->cost, 27);
}

// Another net's wire that the design fixed never moves aside: a via may not
// stand on it, as it may on a wire the router can rip up and cross.  A wire
// the router hides while it rips up carries the same mark on its shapes and
// is off the board for the attempt.
TEST_F(via_attempt_test, AViaNeverStandsOnAnotherNetsFixedWire) {
  term_typ* via = through_via();
  route_costs.crossing = 10;
  route_costs.via_to_wire_clearance = 10;
  route_costs.cost_limit = 2047;
  net_typ* other = builder->net("N2");
  term_typ* p = design_builder::point(other, XYZ, 8000, 7000);
  term_typ* q = design_builder::point(other, XYZ, 8000, 9000);
  wire_typ* w = builder->wire(other, p, q, 3, 20, {{8000, 7000}, {8000, 9000}});
  for (shape_typ* s = w->shape; s; s = s->next) s->setFixed(true), zone_add_shape(s), zoned.push_back(s);
  probe_typ* hidden = maze_via_attempt(area(8000, 8000, 8000, 8000), nullptr, 7, 0, 0, via->p_pads);
  ASSERT_EQ(count(hidden), 1);
  EXPECT_EQ(hidden->cost, 7);
  w->setProtectedMark(true);
  EXPECT_EQ(maze_via_attempt(area(8000, 8000, 8000, 8000), nullptr, 7, 0, 0, via->p_pads), nullptr);
  EXPECT_EQ(maze_via_attempt(area(8010, 8000, 8010, 8000), nullptr, 7, 0, 0, via->p_pads), nullptr);
  w->setProtectedMark(false);
}

// A via keeps from another net's wire what that net's rule asks of a via,
// not only the layer's clearance: a gap enough for the layer but short of
// the rule is met as a crossing.
TEST_F(via_attempt_test, AViaKeepsTheClearanceTheOtherNetsRuleAsks) {
  term_typ* via = through_via();
  route_costs.crossing = 10;
  route_costs.via_to_wire_clearance = 10;
  route_costs.cost_limit = 2047;
  rule_typ wide;
  wide.clearance[RULE_VIA][RULE_WIRE] = wide.clearance[RULE_WIRE][RULE_VIA] = 60;
  net_typ* other = builder->net("N2");
  other->own_rule = &wide;
  struct gap_case {
    int32_t wire_y;  // the wire's centre line; its near edge is 10 below
    int cost;
  };
  // The via's pad reaches y 5020: gaps of 50 and 70 against the rule's 60.
  for (const gap_case c : {gap_case{5080, 27}, gap_case{5100, 7}}) {
    term_typ* p = design_builder::point(other, XYZ, 4000, c.wire_y);
    term_typ* q = design_builder::point(other, XYZ, 6000, c.wire_y);
    wire_typ* w = builder->wire(other, p, q, 1, 20, {{4000, c.wire_y}, {6000, c.wire_y}});
    ASSERT_NE(w, nullptr);
    for (shape_typ* s = w->shape; s; s = s->next) zone_add_shape(s);
    probe_typ* v = maze_via_attempt(area(5000, 5000, 5000, 5000), nullptr, 7, 0, 0, via->p_pads);
    ASSERT_EQ(count(v), 1) << c.wire_y;
    EXPECT_EQ(v->cost, c.cost) << c.wire_y;
    for (shape_typ* s = w->shape; s; s = s->next) unzone_shape(s);
  }
  other->own_rule = nullptr;
}

TEST_F(via_attempt_test, AViaLandingOnAWireOfTheNetThatIsTheGoalEndsTheSearchInATee) {
  term_typ* via = through_via();
  route_costs.cost_limit = 2047;
  term_typ* p = design_builder::point(net, XYZ, 6000, 5000);
  term_typ* q = design_builder::point(net, XYZ, 6000, 7000);
  wire_typ* w = builder->wire(net, p, q, 3, 20, {{6000, 5000}, {6000, 7000}});
  for (shape_typ* s = w->shape; s; s = s->next) zone_add_shape(s), zoned.push_back(s);
  maze.from = pad_at(100, 100);
  // Not a goal of the area's side: the wire of the net is passed.
  ASSERT_EQ(count(maze_via_attempt(area(6000, 6000, 6000, 6000), nullptr, 7, 0, 0, via->p_pads)), 1);
  EXPECT_EQ(maze.hit_count, 0);
  // The goal: the via tees into it and the search has its end.
  w->shape->setMazeTargetMark(true);
  EXPECT_EQ(maze_via_attempt(area(6000, 6000, 6000, 6000), nullptr, 7, 0, 0, via->p_pads), nullptr);
  w->shape->setMazeTargetMark(false);
  EXPECT_EQ(maze.hit_count, 1);
  ASSERT_NE(maze.target_probe, nullptr);
  EXPECT_EQ(maze.target_probe->dir(), DIR_NONE);
  EXPECT_EQ(maze.target_probe->xlo, 6000);
  EXPECT_EQ(maze.target_shape, w->shape);
  EXPECT_EQ(maze.target_z, 3);
  EXPECT_EQ(route_costs.cost_limit, 7);
}

// A tee is a via like any other: whatever stands in its way on any layer of
// the span refuses it, also on the layers checked after the goal's, and a
// goal via that already reaches the search's layer is no place for a second
// via.
TEST_F(via_attempt_test, ATeeViaKeepsItsClearancesOnEveryLayer) {
  struct obstacle_case {
    const char* what;
    int keepout_layer;  // 0: none
    bool through_goal_via;
  };
  const obstacle_case cases[] = {
      {"a keepout on the layer after the goal wire's", 4, false},
      {"a keepout on the goal wire's own layer", 3, false},
      {"a through via of the net at the point", 0, true},
  };
  term_typ* via = through_via();
  maze.from = pad_at(100, 100);
  for (const obstacle_case& c : cases) {
    SCOPED_TRACE(c.what);
    route_costs.cost_limit = 2047;
    maze.hit_count = 0;
    maze.target_probe = nullptr;
    std::vector<shape_typ*> goal_shapes;
    if (c.through_goal_via) {
      term_typ* goal = builder->via(net, 6000, 6000, builder->through_pad("G", 20));
      for (shape_typ* s = goal->shape; s; s = s->next) goal_shapes.push_back(s);
    } else {
      term_typ* p = design_builder::point(net, XYZ, 6000, 5000);
      term_typ* q = design_builder::point(net, XYZ, 6000, 7000);
      wire_typ* w = builder->wire(net, p, q, 3, 20, {{6000, 5000}, {6000, 7000}});
      for (shape_typ* s = w->shape; s; s = s->next) goal_shapes.push_back(s);
    }
    for (shape_typ* s : goal_shapes) {
      zone_add_shape(s);
      s->setMazeTargetMark(true);
    }
    shape_typ* block = nullptr;
    if (c.keepout_layer) {
      block = keepout({5990, 5990, 6010, 6010});
      unzone_shape(block);
      block->zlo = block->zhi = static_cast<uint8_t>(c.keepout_layer);
      zone_add_shape(block);
    }
    EXPECT_EQ(maze_via_attempt(area(6000, 6000, 6000, 6000), nullptr, 7, 0, 0, via->p_pads), nullptr);
    EXPECT_EQ(maze.hit_count, 0);
    EXPECT_EQ(maze.target_probe, nullptr);
    for (shape_typ* s : goal_shapes) {
      s->setMazeTargetMark(false);
      unzone_shape(s);
    }
    if (block) unzone_shape(block);
  }
}

TEST_F(via_attempt_test, AViaOfTheNetThatIsTheGoalOnAnotherLayerIsReachedByATee) {
  term_typ* via = through_via();
  route_costs.cost_limit = 2047;
  maze.from = pad_at(100, 100);
  term_typ* goal = builder->via(net, 6000, 6000, builder->padstack("G34", 20, {{3, 4}}));
  for (shape_typ* s = goal->shape; s; s = s->next) {
    zone_add_shape(s);
    zoned.push_back(s);
    s->setMazeTargetMark(true);
  }
  EXPECT_EQ(maze_via_attempt(area(6000, 6000, 6000, 6000), nullptr, 7, 0, 0, via->p_pads), nullptr);
  for (shape_typ* s = goal->shape; s; s = s->next) s->setMazeTargetMark(false);
  EXPECT_EQ(maze.hit_count, 1);
  ASSERT_NE(maze.target_probe, nullptr);
  EXPECT_EQ(maze.target_probe->xlo, 6000);
  EXPECT_EQ(maze.target_probe->ylo, 6000);
  EXPECT_EQ(maze.target_shape, goal->shape);
}

// A goal pad of the net on the top layer, met by a via area on a deeper
// layer over it: the search ends in a via at the pad's centre only when the
// net lets vias stand in its pads; otherwise the pad keeps vias away.  The
// pad, neither end of the connection, is priced as a trunk terminal when
// the attempt asks for that.
TEST_F(via_attempt_test, AGoalPadOnAnotherLayerIsReachedByAViaInThePadOnlyWhereTheNetAllowsIt) {
  struct pad_case {
    const char* what;
    bool via_in_pad;
    box_typ area;
    int trunk_mode;
    int hits, probes, cost;
  };
  const pad_case cases[] = {
      {"vias in pads allowed, area on the pad", true, {6000, 6000, 6000, 6000}, 0, 1, 0, 7},
      {"vias in pads allowed, area over the pad", true, {5980, 5980, 6020, 6020}, 0, 1, 0, 7},
      {"a trunk attempt pays for ending on another terminal", true, {6000, 6000, 6000, 6000}, 1, 1, 0, 27},
      {"vias in pads not allowed", false, {6000, 6000, 6000, 6000}, 0, 0, 0, 2047},
  };
  term_typ* via = through_via();
  term_typ* goal = pad_at(6000, 6000);
  maze.from = pad_at(100, 100);
  for (shape_typ* s = goal->shape; s; s = s->next) s->setMazeTargetMark(true);
  rule_typ in_pad;
  in_pad.via_at_smd = via_at_smd_bits::kOn;
  for (const pad_case& c : cases) {
    SCOPED_TRACE(c.what);
    net->own_rule = c.via_in_pad ? &in_pad : nullptr;
    route_attempt.trunk_mode = c.trunk_mode;
    route_costs.cost_limit = 2047;
    maze.hit_count = 0;
    maze.target_probe = nullptr;
    maze.target_shape = nullptr;
    probe_typ* a = area(c.area.xlo, c.area.ylo, c.area.xhi, c.area.yhi);
    a->setLayer(4);
    EXPECT_EQ(count(maze_via_attempt(a, nullptr, 7, 0, 0, via->p_pads)), c.probes);
    EXPECT_EQ(maze.hit_count, c.hits);
    EXPECT_EQ(route_costs.cost_limit, c.cost);
    if (c.hits) {
      ASSERT_NE(maze.target_probe, nullptr);
      EXPECT_EQ(maze.target_probe->xlo, 6000);
      EXPECT_EQ(maze.target_probe->ylo, 6000);
      EXPECT_EQ(maze.target_shape, goal->shape);
      EXPECT_EQ(maze.target_z, 1);
    }
  }
  net->own_rule = nullptr;
  route_attempt.trunk_mode = 0;
  for (shape_typ* s = goal->shape; s; s = s->next) s->setMazeTargetMark(false);
}

TEST_F(via_attempt_test, AStackedViaTooNearTheViaBelowPaysACrossing) {
  route_costs.crossing = 10;
  route_costs.cost_limit = 2047;
  term_typ* blind = builder->via(net, 0, 0, builder->padstack("B", 15, {{1, 2}}));
  // The via below spans layers 2 and 3, 20 away; the blind via's same-net
  // spacing is its size, 30.
  probe_typ* below = make_probe(RECT, DIR_NONE, 5020, 5000, 5020, 5000);
  below->zlo = 2, below->zhi = 3;
  probe_typ* a = area(5000, 5000, 5000, 5000);
  a->psource = below;
  a->vias = 2;
  probe_typ* v = maze_via_attempt(a, nullptr, 7, 0, 0, blind->p_pads);
  ASSERT_EQ(count(v), 1);
  EXPECT_EQ(v->cost, 17);
  // Far enough away it pays nothing.
  below->set(5100, 5000, 5100, 5000);
  below->setXYpt(5100, 5000);
  v = maze_via_attempt(a, nullptr, 7, 0, 0, blind->p_pads);
  ASSERT_EQ(count(v), 1);
  EXPECT_EQ(v->cost, 7);
  // Leaving a via terminal, a blind via may not stack on it while the
  // layers allow no stacking; a through via may.
  term_typ* under = builder->via(net, 5000, 5000, builder->through_pad("U", 20));
  a->psource = under->shape;
  EXPECT_EQ(maze_via_attempt(a, nullptr, 7, 0, 0, blind->p_pads), nullptr);
  EXPECT_EQ(count(maze_via_attempt(a, nullptr, 7, 0, 0, through_via()->p_pads)), 1);
}

// Two through vias of one drawing, joined by a short wire on another layer,
// must keep the same-net spacing: the search puts each via on a point that
// nothing later moves apart.  The via below is where its box is; its base
// point is the one of the area it was placed in.
TEST_F(via_attempt_test, AThroughViaTooNearTheChainsViaBelowIsRefused) {
  term_typ* via = through_via();
  const int32_t spacing = build_via_model(via)->via_via_same;
  ASSERT_GT(spacing, 0);
  struct spacing_case {
    const char* what;
    int32_t apart, base_apart;
    bool stands;
  };
  const spacing_case cases[] = {
      {"nearer than the spacing", spacing - 10, spacing - 10, false},
      {"nearer, its base point far off", spacing - 10, 4000, false},
      {"the spacing apart", spacing, spacing, true},
      {"on the same point", 0, 0, true},
  };
  route_costs.crossing = 10;
  route_costs.cost_limit = 2047;
  for (const spacing_case& c : cases) {
    SCOPED_TRACE(c.what);
    probe_typ* below = make_probe(RECT, DIR_NONE, 5000 + c.apart, 5000, 5000 + c.apart, 5000);
    below->setXYpt(5000 + c.base_apart, 5000);
    below->zlo = 1, below->zhi = kMazeLayers;
    probe_typ* run = make_probe(RECT, DIR_W, 5000, 5000, 5000 + c.apart, 5000);
    run->psource = below;
    probe_typ* a = area(5000, 5000, 5000, 5000);
    a->psource = run;
    a->vias = 2;
    probe_typ* v = maze_via_attempt(a, nullptr, 7, 0, 0, via->p_pads);
    EXPECT_EQ(count(v), c.stands ? 1 : 0);
    if (v) EXPECT_EQ(v->cost, 7);
  }
}

TEST_F(via_attempt_test, TheViaBudgetStopsNewViasAtTheLimit) {
  term_typ* via = through_via();
  route_costs.cost_limit = 2047;
  rule_typ* r = rule_typ::allocate();
  r->max_total_vias = 2;
  wire_typ* c = builder->connection(net, pad_at(100, 100), pad_at(900, 100));
  set_limit_globals(r, c, false);
  rule_typ::destroy(r);
  // The area counts the via it would place: the second via may stand, a
  // third may not.
  probe_typ* a = area(5000, 5000, 5000, 5000);
  a->vias = 2;
  EXPECT_EQ(count(maze_via_attempt(a, nullptr, 7, 0, 0, via->p_pads)), 1);
  a->vias = 3;
  EXPECT_EQ(maze_via_attempt(a, nullptr, 7, 0, 0, via->p_pads), nullptr);
  current_rules = current_rule_state{};
}

TEST_F(via_attempt_test, ALineAreaIsSteppedOnlyWhenShort) {
  term_typ* via = through_via();
  route_costs.cost_limit = 2047;
  // Longer than five via steps: no stepped candidates, only the via-grid
  // point nearest the area's base point.
  probe_typ* longer = maze_via_attempt(area(5000, 5000, 5000, 6000), nullptr, 7, 0, 0, via->p_pads);
  ASSERT_EQ(count(longer), 1);
  EXPECT_EQ(longer->ylo, 5000);
  // 60 long: a candidate every via step (20) from the low end.
  probe_typ* chain = maze_via_attempt(area(5000, 5000, 5000, 5060), nullptr, 7, 0, 0, via->p_pads);
  EXPECT_EQ(count(chain), 4);
  for (probe_typ* v = chain; v; v = v->nextProbe()) {
    EXPECT_EQ(v->xlo, 5000);
    EXPECT_EQ((v->ylo - 5000) % 20, 0);
  }
}

TEST_F(via_attempt_test, GridCandidatesComeNearestFirst) {
  const std::vector<via_candidate> c = via_grid_candidates(0, 0, 100, 100, 50, 50, 10);
  ASSERT_EQ(c.size(), 100u);
  EXPECT_EQ(c.front().x, 50);
  EXPECT_EQ(c.front().y, 50);
  for (size_t i = 1; i < c.size(); ++i) EXPECT_LE(c[i - 1].distance, c[i].distance);
}

}  // namespace
