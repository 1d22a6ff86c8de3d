#include "route/fanout/area_queries.h"

#include <gtest/gtest.h>

#include <vector>

#include "../maze/maze_route_fixture.h"
#include "database/design.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/zones/zone.h"
#include "database/rule_answer_epoch.h"
#include "database/rule_record.h"
#include "rules/layer_rules.h"
#include "support/design_builder.h"

namespace {

class area_queries : public maze_route_test {
 protected:
  void TearDown() override {
    for (shape_typ* s : penalties) {
      unzone_shape(s);
      delete_shape(s);
    }
    current_pass_record = nullptr;
    maze_route_test::TearDown();
  }
  shape_typ* penalty(const box_typ& b, int layer, int32_t width) {
    shape_typ* s = new_shape();
    set_shape_fields(s, RECTANGLE, nullptr, OBJ_PENALTY, 0, b.xlo, b.ylo, b.xhi, b.yhi, width, b.xlo, b.ylo, b.xhi,
                     b.yhi, layer, layer);
    zone_add_shape(s);
    penalties.push_back(s);
    return s;
  }
  std::vector<shape_typ*> penalties;
};

TEST_F(area_queries, TheOwnerOfABox) {
  pad_at(20000, 20000);  // 19950..20050
  keepout({30000, 30000, 30100, 30100});
  const struct {
    const char* name;
    int with_clearance;
    box_typ box;
    int kind;
  } cases[] = {
      {"free", 1, {25000, 25000, 25100, 25100}, 0},
      {"on the pad", 0, {20000, 20000, 20010, 20010}, OBJ_TERM},
      {"beside the pad, bare", 0, {20060, 20000, 20070, 20010}, 0},
      {"beside the pad, with clearance", 1, {20060, 20000, 20070, 20010}, OBJ_TERM},
      {"on the keepout", 0, {30050, 30050, 30060, 30060}, OBJ_KEEPOUT},
      {"one unit past the boundary", 0, {19000, 19000, kMazeBoard + 1, 20010}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(area_owner_kind(c.with_clearance, c.box.xlo, c.box.ylo, c.box.xhi, c.box.yhi, 1), c.kind) << c.name;
}

TEST_F(area_queries, FreeRingsAroundATerminal) {
  term_typ* pad = pad_at(20000, 20000);
  // Rings are 20 wide (clearance 10, half width 9, plus 1) and a band is
  // searched 19 around: a keepout 80 above the pad blocks the fourth ring.
  EXPECT_EQ(free_rings_around_term(pad, 0), 2);
  EXPECT_EQ(free_rings_around_term(pad, 80), 50);
  keepout({19990, 20130, 20010, 20150});
  EXPECT_EQ(free_rings_around_term(pad, 5), 3);
}

// The rules' clearance between a wire and a pad, not the layer's wire
// clearance, sets how near a pad occupies a box and how wide the rings
// around a pad are.
TEST_F(area_queries, APadsOwnClearanceSetsWhatItOccupies) {
  term_typ* pad = pad_at(20000, 20000);  // 19950..20050
  keepout({19990, 20130, 20010, 20150});
  rule_typ& layer_rule = *layer_working_rule(1);
  const int32_t saved = layer_rule.clearance[RULE_WIRE][RULE_SMD];
  struct clearance_case {
    const char* name;
    int32_t pad_clearance;  // wire to pad
    bool near_box_occupied;  // 15 right of the pad
    int rings;
  } cases[] = {
      {"as between wires", 10, true, 3},
      // Rings 12 wide: the keepout lies beyond the fifth.
      {"a wire may pass 2 from a pad", 2, false, 5},
  };
  for (const clearance_case& c : cases) {
    SCOPED_TRACE(c.name);
    layer_rule.clearance[RULE_WIRE][RULE_SMD] = layer_rule.clearance[RULE_SMD][RULE_WIRE] = c.pad_clearance;
    // Written in place, which no command does: a rule changed through the
    // readers and commands raises the rule answer epoch, and so must this.
    ++rule_answer_epoch;
    EXPECT_EQ(area_owner_kind(1, 20065, 20000, 20075, 20010, 1), c.near_box_occupied ? OBJ_TERM : 0);
    EXPECT_EQ(free_rings_around_term(pad, 5), c.rings);
  }
  layer_rule.clearance[RULE_WIRE][RULE_SMD] = layer_rule.clearance[RULE_SMD][RULE_WIRE] = saved;
  ++rule_answer_epoch;
}

TEST_F(area_queries, PenaltyShapesNearAWire) {
  term_typ* a = pad_at(20000, 20000);
  term_typ* c = pad_at(22000, 20000);
  wire_typ* w = builder->wire(net, a, c, 2, 20, {{20000, 20000}, {22000, 20000}});
  route_pass_record pass;
  current_pass_record = &pass;
  pass.pass_number = 2;
  EXPECT_FALSE(inspect_penalty_box(w, 0));
  penalty({21000, 19990, 21100, 20010}, 3, 40);  // with a width, on the layer above only
  EXPECT_FALSE(inspect_penalty_box(w, 0));
  pass.pass_number = 1;
  EXPECT_FALSE(inspect_penalty_box(w, 0));
  penalty({21500, 19990, 21600, 20010}, 3, 0);  // a plain box above: counts once odd passes look there
  EXPECT_TRUE(inspect_penalty_box(w, 0));
  pass.pass_number = 2;
  EXPECT_FALSE(inspect_penalty_box(w, 0));
  EXPECT_EQ(count_penalty_shapes(3), 2);
  EXPECT_EQ(count_penalty_shapes(0), 2);
  EXPECT_EQ(count_penalty_shapes(2), 0);
}

TEST_F(area_queries, AMovedSegmentIsCrowdedOnlyAcrossItsRun) {
  term_typ* a = pad_at(20000, 20000);
  term_typ* c = pad_at(22000, 20000);
  wire_typ* w = builder->wire(net, a, c, 2, 20, {{20000, 30000}, {22000, 30000}});
  zone_shape_chain(w->shape);
  net_typ* other = builder->net("OTHER");
  term_typ* p = design_builder::point(other, XYZ, 20500, 30015);
  term_typ* q = design_builder::point(other, XYZ, 21500, 30015);
  wire_typ* beside = builder->wire(other, p, q, 2, 20, {{20500, 30015}, {21500, 30015}});
  zone_shape_chain(beside->shape);
  // The neighbour runs east-west: it counts for a move north or south only.
  EXPECT_TRUE(moved_segment_blocked(w->shape, DIR_N));
  EXPECT_FALSE(moved_segment_blocked(w->shape, DIR_E));
  unzone_shape_chain(w->shape);
  unzone_shape_chain(beside->shape);
}

}  // namespace
