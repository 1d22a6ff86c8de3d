// Net wiring statistics, order keys, net predicates, list-cell removal and
// the report of pins in two nets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_stats.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/reader_state.h"
#include "database/routing/pair_rules.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Checks the figures and order keys worked out for a net, the predicates on its kind, the removal
// of a list cell and the report of pins in two nets. Several of these read global state: the
// default rule, the special priority switch, the router state, the shielding flag and the pin
// count. The fixture copies the default rule before a test body runs, and its destructor puts the
// rule back and clears the rest, so tests may change them freely. It also owns the rules made by
// its helper.
struct net_stats : ::testing::Test {
  design_builder b{2};
  padstack_typ* via_pad = b.through_pad("via", 5);
  std::vector<rule_typ*> rules;
  rule_typ saved_default = design_default_rule();

  ~net_stats() override {
    design_default_rule() = saved_default;
    special_rule_priorities = false;
    router_special_state = 0;
    shielding_in_progress = false;
    pins_in_two_nets = 0;
    // This runs before the design in b is destroyed. The tests therefore take their rules off nets
    // and wires first, so that no net is left pointing at a destroyed rule.
    for (rule_typ* r : rules) destroy_rule(r);
  }
  // In these tests priority 0 and severity -1 stand for a value that is not set. The casts narrow
  // the arguments, so a priority must fit in 0 to 255.
  rule_typ* rule(int priority, int severity) {
    rule_typ* r = clone_rule(nullptr);
    r->priority = static_cast<uint8_t>(priority);
    r->timing_severity = static_cast<int8_t>(severity);
    rules.push_back(r);
    return r;
  }
  static term_typ* point(net_typ* n, int kind, int32_t x, int32_t y) { return design_builder::point(n, kind, x, y); }
};

TEST_F(net_stats, JoinedPinsCountOnceAndTPointsNeedThreeRoutedWires) {
  net_typ* n = b.net("N");
  term_typ* p1 = point(n, PIN, 0, 0);
  term_typ* p2 = point(n, SMD, 0, 10);
  term_typ* p3 = point(n, PIN, 0, 20);
  term_typ* p4 = point(n, PIN, 300, 0);
  term_typ* x = point(n, XYZ, 100, 0);
  term_typ* y = point(n, XYZ, 100, 100);
  term_typ* v = b.via(n, 200, 0, via_pad);
  // The two joins tie p1, p2 and p3 into one group, which counts as a single pin whether the join
  // is strong or weak. With p4 that makes 2 pins.
  b.connection(n, p1, p2)->setJoinType(JOIN_STRONG);
  b.connection(n, p2, p3)->setJoinType(JOIN_WEAK);
  b.wire(n, p1, x, 1, 4, {{0, 0}, {100, 0}});
  b.wire(n, x, v, 1, 4, {{100, 0}, {200, 0}});
  b.wire(n, x, y, 1, 4, {{100, 0}, {100, 100}});
  b.wire(n, v, p4, 2, 4, {{200, 0}, {300, 0}});
  b.connection(n, y, p4);

  // Terminal links that name a component-order guide must not be read as wires.
  guide_typ* order = add_guide(n, p1, x);
  order->flags |= guide_flags::kComponentOrder;
  term_link_check_all(n, true);
  order->flags &= ~guide_flags::kComponentOrder;

  int pins, vias, wires, t_points;
  double manhattan, routed;
  net_wiring_stats(n, &pins, &vias, &wires, &t_points, &manhattan, &routed);
  EXPECT_EQ(pins, 2);
  EXPECT_EQ(vias, 1);
  EXPECT_EQ(t_points, 1);  // x has three routed wires, y one
  // Only the four routed wires count. The two joins and the unrouted connection from y to p4 are
  // left out.
  EXPECT_EQ(wires, 4);
  EXPECT_DOUBLE_EQ(routed, 4 * to_user_units(100));
  EXPECT_GT(manhattan, 0.0);
  EXPECT_DOUBLE_EQ(manhattan, net_manhattan_user(n));
  EXPECT_DOUBLE_EQ(routed_plus_manhattan(n), manhattan + routed);
  EXPECT_DOUBLE_EQ(routed_minus_manhattan(n), routed - manhattan);
  EXPECT_DOUBLE_EQ(routed_over_manhattan(n), routed / manhattan);
  int32_t raw_manhattan;
  int64_t raw_routed;
  net_lengths_raw(n, &raw_manhattan, &raw_routed);
  // Four paths of 100 units each, in database units; the figure above is the same sum in user
  // units.
  EXPECT_EQ(raw_routed, 400);
  EXPECT_DOUBLE_EQ(to_user_units(raw_manhattan), manhattan);
  // The walk leaves no visit marks behind.
  for (term_typ* t = n->first_term; t; t = t->pterm) EXPECT_FALSE(t->kind_word & term_kind::kVisitClique);
}

TEST_F(net_stats, ANetWithoutPinsReportsNoLengths) {
  net_typ* n = b.net("N");
  term_typ* v1 = b.via(n, 0, 0, via_pad);
  term_typ* v2 = b.via(n, 100, 0, via_pad);
  b.wire(n, v1, v2, 1, 4, {{0, 0}, {100, 0}});
  int pins, vias, wires, t_points;
  double manhattan, routed;
  net_wiring_stats(n, &pins, &vias, &wires, &t_points, &manhattan, &routed);
  EXPECT_EQ(pins, 0);
  EXPECT_EQ(vias, 2);
  // The net has a routed wire, but without pins the wire count and the lengths stay 0. The vias
  // are counted all the same.
  EXPECT_EQ(wires, 0);
  EXPECT_EQ(manhattan, 0.0);
  EXPECT_EQ(routed, 0.0);
  // Both lengths are 0 here, so the ratio has to be given as 0 and not worked out as 0 / 0.
  EXPECT_EQ(routed_over_manhattan(n), 0.0);
  EXPECT_EQ(routed_minus_manhattan(n), 0.0);
}

TEST_F(net_stats, PriorityPrecedenceAndTimingSeverity) {
  design_default_rule().priority = 10;
  design_default_rule().timing_severity = 0;
  net_typ* n = b.net("N");
  wire_typ* w = b.connection(n, point(n, PIN, 0, 0), point(n, PIN, 10, 0));
  struct {
    rule_typ* class_rule;
    rule_typ* net_rule;
    rule_typ* wire_rule;
    // The wire rule is asked first, then the net rule, then the class rule, and the first that
    // sets something decides; so a net priority of 30 beats a class severity of 3. A severity that
    // differs from the default gives 255 plus itself: 3 gives 258, 10 gives 265. Those values lie
    // above any plain priority, which ends at 255.
    int want;
    bool severity;
  } cases[] = {
      {nullptr, nullptr, nullptr, 10, false},
      {rule(20, -1), nullptr, nullptr, 20, false},
      {rule(20, 3), nullptr, nullptr, 258, true},  // the class severity beats its priority
      {rule(20, 0), nullptr, nullptr, 20, false},  // same severity as the default
      {rule(20, 3), rule(30, -1), nullptr, 30, false},
      {nullptr, rule(30, 5), nullptr, 260, true},
      {rule(0, 3), rule(0, -1), rule(40, -1), 40, false},
      {nullptr, rule(30, -1), rule(0, 10), 265, true},
      {rule(0, -1), rule(0, -1), rule(0, -1), 10, false},
  };
  for (const auto& c : cases) {
    n->class_rule = c.class_rule, n->own_rule = c.net_rule, w->own_rule = c.wire_rule;
    // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
    // fails.
    bool flag = !c.severity;
    EXPECT_EQ(connection_priority(w, &flag), c.want);
    EXPECT_EQ(flag, c.severity);
    EXPECT_EQ(wire_order_key(w, true, nullptr), c.want);  // weights off
  }
  n->class_rule = n->own_rule = nullptr;
  w->own_rule = nullptr;
}

TEST_F(net_stats, OrderKeysWeighGuidePairRegionAndSpecialStates) {
  design_default_rule().priority = 10;
  net_typ* n = b.net("N");
  term_typ* a = point(n, PIN, 0, 0);
  term_typ* z = point(n, PIN, 10, 0);
  wire_typ* w = b.connection(n, a, z);
  guide_typ* g = add_guide(n, a, z);
  w->guide = g;
  g->flags |= (1u << 6) | (1u << 9) | (1u << 12) | (1u << 10);
  special_rule_priorities = true;
  EXPECT_EQ(wire_order_key(w, false, nullptr), 10);
  // The key is the priority plus 256 times a weight. The guide's flag bits give a weight of 3
  // here, and only when the second argument is true.
  EXPECT_EQ(wire_order_key(w, true, nullptr), 10 + 256 * 3);
  router_special_state = 2;
  // The special state adds 10 to the weight, and shielding below adds another 10: 3, 13, 23.
  EXPECT_EQ(wire_order_key(w, true, nullptr), 10 + 256 * 13);
  shielding_in_progress = true;
  EXPECT_EQ(wire_order_key(w, true, nullptr), 10 + 256 * 23);
  router_special_state = 0;
  guide_typ* other = add_guide(n, z, a);
  guide_typ* members[2] = {g, other};
  dp_make_pair(members, 2);
  // The state is back to 0 and the guide bits are off with false, so the weight of 20 comes from
  // the guide pair and shielding.
  EXPECT_EQ(wire_order_key(w, false, nullptr), 10 + 256 * 20);
  dp_destroy_guide_pair(g);
  shielding_in_progress = false;
  w->guide = nullptr;

  // Nets: class mark and region, net bits and region, special state.
  rule_region region;
  rule_typ* class_rule = rule(20, -1);
  rule_typ* net_rule = rule(0, -1);
  EXPECT_EQ(net_order_key(n), 10);
  n->class_rule = class_rule;
  EXPECT_EQ(net_order_key(n), 20);
  n->flags2 |= 1u << 22;
  EXPECT_EQ(net_order_key(n), 20 + 256 * 1);
  class_rule->region = &region;
  // The class region adds 10 to the 1 from the net's bit. Clearing that bit below leaves 10.
  EXPECT_EQ(net_order_key(n), 20 + 256 * 11);
  n->flags2 &= ~(1u << 22);
  EXPECT_EQ(net_order_key(n), 20 + 256 * 10);
  n->own_rule = net_rule;
  n->flags2 |= (1u << 19) | (1u << 20);
  net_rule->region = &region;
  // The net rule has no priority of its own, so 20 still comes from the class. Its region and the
  // two net bits add 12 to the class region's 10.
  EXPECT_EQ(net_order_key(n), 20 + 256 * 22);
  router_special_state = 1;
  EXPECT_EQ(net_order_key(n), 20 + 256 * 32);
  n->class_rule = n->own_rule = nullptr;
}

TEST_F(net_stats, NetKindPredicates) {
  net_typ* n = b.net("N");
  struct {
    uint32_t flags;
    bool power, loop_kept;
  } cases[] = {{0, false, false},
               {net_flags::kPowerNet, true, true},
               {1u << 23, false, true},
               {1u << 24, false, true},
               {1u << 22, false, false}};
  // A power net also keeps its loops, but bits 23 and 24 keep them without making the net a power
  // net.
  for (const auto& c : cases) {
    n->flags = c.flags;
    EXPECT_EQ(is_power_net(n), c.power);
    EXPECT_EQ(is_loop_kept_kind(n), c.loop_kept);
    EXPECT_EQ(keeps_redundant_wiring(n), c.loop_kept);
  }
  n->flags = 0;
  rule_typ* r = rule(0, -1);
  r->redundant_wiring = 2;
  n->own_rule = r;
  EXPECT_TRUE(keeps_redundant_wiring(n));
  // Daisy ordering overrides the rule's redundant wiring setting, which is still 2.
  r->reorder = REORDER_DAISY;
  EXPECT_FALSE(keeps_redundant_wiring(n));
  n->own_rule = nullptr;
  EXPECT_FALSE(is_power_net(nullptr));
  EXPECT_FALSE(keeps_redundant_wiring(nullptr));
}

TEST_F(net_stats, RemoveListCellKeepsHeadTailAndCurrentRight) {
  // Static, so that the lambda passed as the free function can count without a capture. It has to
  // be reset for each victim.
  static int freed = 0;
  int items[4] = {0, 1, 2, 3};
  auto build = [&](link_typ** head, link_typ** tail, link_typ* cells[4]) {
    *head = *tail = nullptr;
    // Cells are pushed in front from 3 down to 0, so cells[i] holds i in list order and the first
    // one pushed is the tail.
    for (int i = 3; i >= 0; --i) {
      cells[i] = push_link(head, &items[i]);
      if (i == 3) *tail = cells[i];
    }
  };
  for (int victim = 0; victim < 4; ++victim) {
    link_typ *head, *tail, *cells[4];
    build(&head, &tail, cells);
    link_typ* current = cells[victim];
    link_typ* cell = cells[victim];
    freed = 0;
    // With a free function the cell is gone after the call, so both cell and current, which
    // pointed at it, must come back null.
    ASSERT_TRUE(remove_list_cell(&head, &tail, &cell, [](void*) { ++freed; }, &current));
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(cell, nullptr);
    EXPECT_EQ(current, nullptr);
    std::vector<int> left;
    for (link_typ* l = head; l; l = l->next) left.push_back(*static_cast<int*>(l->item));
    ASSERT_EQ(left.size(), 3u);
    for (int v : left) EXPECT_NE(v, victim);
    // The tail moves only when the last cell is the victim: it steps back to 2, otherwise it stays
    // at 3.
    EXPECT_EQ(*static_cast<int*>(tail->item), victim == 3 ? 2 : 3);
    EXPECT_EQ(tail->next, nullptr);
    free_links(head);
  }
  // A cell of another list is left alone; without free the cell stays the caller's.
  link_typ *head, *tail, *cells[4];
  build(&head, &tail, cells);
  // Holds the same item as cells[0] but is a different cell, so the search has to go by cell and
  // not by item.
  link_typ* stranger = new_link_to(&items[0]);
  link_typ* current = cells[1];
  EXPECT_FALSE(remove_list_cell(&head, &tail, &stranger, nullptr, &current));
  EXPECT_EQ(current, cells[1]);
  EXPECT_EQ(count_links(head), 4);
  // This is the tail cell, removed without a free function: the pointer stays valid and the test
  // frees the cell itself.
  link_typ* only = cells[3];
  EXPECT_TRUE(remove_list_cell(&head, &tail, &only, nullptr, nullptr));
  EXPECT_EQ(only, cells[3]);
  EXPECT_EQ(tail, cells[2]);
  free_link(only);
  free_link(stranger);
  free_links(head);
}

TEST_F(net_stats, PinsInTwoNetsAreReported) {
  {
    output_capture cap;
    report_two_nets_total();
    EXPECT_EQ(cap.out() + cap.err(), "");
  }
  pins_in_two_nets = 3;
  output_capture cap;
  report_two_nets_total();
  // The two streams are joined, so the test does not depend on which of them carries the warning.
  const std::string all = cap.out() + cap.err();
  EXPECT_NE(all.find("WARNING:>> 3 pins were defined in more than one net.\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Please check the input data."), std::string::npos) << all;
}

}  // namespace
