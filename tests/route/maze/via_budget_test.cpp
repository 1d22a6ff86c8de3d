// The via budget of a connection under "max_total_vias": the net's vias and
// the vias its other open connections will need come off the limit.
#include <gtest/gtest.h>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "maze_fixture.h"
#include "rules/via_budget.h"
#include "rules/compiled_rules.h"
#include "database/route_control.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "support/design_builder.h"

namespace {

class via_budget_test : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    builder = new design_builder(kMazeLayers);
    net = builder->net("N1");
    via_pad = builder->through_pad("V", 20);
  }
  void TearDown() override {
    for (guide_typ* g : guides) {
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
        if (w->guide == g) w->guide = nullptr;
      free_guide(g);
    }
    delete builder;
    maze_test::TearDown();
  }
  // An open connection between two points of the net on the layer ranges,
  // part of a from-to group.
  wire_typ* open_connection(int32_t x1, int z1, int32_t x2, int z2) {
    term_typ* a = design_builder::point(net, XYZ, x1, 0);
    term_typ* b = design_builder::point(net, XYZ, x2, 0);
    a->zlo = a->zhi = static_cast<uint8_t>(z1);
    b->zlo = b->zhi = static_cast<uint8_t>(z2);
    wire_typ* w = builder->connection(net, a, b);
    guides.push_back(new_guide(nullptr));
    w->guide = guides.back();
    return w;
  }

  design_builder* builder = nullptr;
  net_typ* net = nullptr;
  padstack_typ* via_pad = nullptr;
  std::vector<guide_typ*> guides;
};

TEST_F(via_budget_test, TheLimitIsCappedAndNothingIsLeftAtZero) {
  wire_typ* c = open_connection(0, 1, 100, 1);
  EXPECT_EQ(via_budget(300, c), 255);
  EXPECT_EQ(via_budget(0, c), 0);
  EXPECT_EQ(via_budget(-1, c), 0);
  EXPECT_EQ(via_budget(7, c), 7);
  // A connection outside any from-to group keeps the whole limit.
  c->guide = nullptr;
  builder->via(net, 500, 500, via_pad);
  EXPECT_EQ(via_budget(7, c), 7);
}

TEST_F(via_budget_test, TheNetsViasAndTheNeedsOfItsOtherConnectionsComeOff) {
  wire_typ* c = open_connection(0, 1, 100, 1);
  builder->via(net, 500, 500, via_pad);
  builder->via(net, 700, 500, via_pad);
  EXPECT_EQ(via_budget(7, c), 5);
  // Another open connection whose ends share no layer and lie more than a
  // pseudo inch apart will need two vias.
  open_connection(0, 1, 3000, 2);
  EXPECT_EQ(via_budget(7, c), 3);
  EXPECT_EQ(via_budget(3, c), 0);
  // A connection whose own ends share no layer keeps at least one via.
  wire_typ* across = open_connection(0, 1, 50, 3);
  EXPECT_EQ(via_budget(3, across), 1);
}

TEST_F(via_budget_test, AGroupWithATotalViaLimitBoundsTheBudgetByWhatItsMembersUse) {
  wire_typ* c = open_connection(0, 1, 100, 1);
  // Another member of the group is routed through two vias.
  wire_typ* other = open_connection(0, 1, 100, 1);
  term_typ* v1 = builder->via(net, 500, 500, via_pad);
  term_typ* v2 = builder->via(net, 700, 500, via_pad);
  wire_typ* routed = builder->wire(net, v1, v2, 1, 20, {{500, 500}, {700, 500}});
  other->guide->path = new_link_to(routed);
  group_typ* g = make_group("G1");
  g->rule = rule_typ::allocate();
  g->rule->max_total_vias = 3;
  add_fromto_to_group(g, c->guide);
  add_fromto_to_group(g, other->guide);
  // The net's two vias leave 5 of 7; the group leaves 3 - 2.
  EXPECT_EQ(via_budget(7, c), 1);
  // An unset group limit bounds nothing.
  g->rule->max_total_vias = -1;
  EXPECT_EQ(via_budget(7, c), 5);
  free_links(other->guide->path);
  other->guide->path = nullptr;
  clear_group(g);
}

TEST_F(via_budget_test, TheCompiledRuleLimitsTheViasOfTheSearch) {
  wire_typ* c = open_connection(0, 1, 100, 1);
  builder->via(net, 500, 500, via_pad);
  rule_typ* r = rule_typ::allocate();
  r->max_total_vias = 4;
  r->limit_crossings = 2;
  set_limit_globals(r, c, false);
  EXPECT_EQ(current_wire_limits.limit_vias, 3);
  EXPECT_EQ(current_wire_limits.limit_crossing, 2);
  rule_typ::destroy(r);
  current_wire_limits = wire_route_limits{};
  current_rules = current_rule_state{};
}

}  // namespace
