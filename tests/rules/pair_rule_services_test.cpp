// The pair services of the rules: how far apart two wires' ends lie, the
// partner wire a paired wire hugs, the net of a net's guide partners and the
// length window a pair wire is given.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "database/guide.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/pair_rules.h"
#include "database/units.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/method_rules.h"
#include "database/pair_hugging.h"
#include "rules/pair_rule_services.h"
#include "support/design_builder.h"

namespace {

// Nets p and q make a pair group; r stands apart.
struct PairServices : ::testing::Test {
  using points = std::vector<std::pair<int32_t, int32_t>>;
  std::vector<guide_typ*> guides;
  design_builder b{2};
  net_typ* p = b.net("p");
  net_typ* r = b.net("r");
  net_typ* q = b.net("q");
  net_typ* members[2] = {p, q};
  dp_group_typ group{nullptr, nullptr, 0, 2, members};

  PairServices() { dp_register_group(&group); }
  ~PairServices() override {
    for (guide_typ* g : guides) dp_destroy_guide_pair(g);
    dp_unregister_group(&group);
  }
  // A wire of the net between two fresh terminals of the kinds, with its
  // guide; routed along the two points unless unrouted.
  wire_typ* wire(net_typ* net, int from_kind, int to_kind, points at, bool routed = true) {
    term_typ* from = design_builder::point(net, from_kind, at.front().first, at.front().second);
    term_typ* to = design_builder::point(net, to_kind, at.back().first, at.back().second);
    wire_typ* w = routed ? b.wire(net, from, to, 1, 4, at) : b.connection(net, from, to);
    w->guide = add_guide(net, from, to);
    guides.push_back(w->guide);
    return w;
  }
  void pair(wire_typ* a, wire_typ* b2) {
    guide_typ* g[2] = {a->guide, b2->guide};
    dp_make_pair(g, 2);
  }
};

TEST_F(PairServices, HugDistanceCountsOnlyPairingsOfLikeTerminals) {
  wire_typ* a = wire(p, PIN, VIA, {{0, 0}, {1000, 0}});
  struct distance_case {
    const char* what;
    int from_kind, to_kind;
    PairServices::points at;
    int32_t distance;
  } cases[] = {
      {"straight pairing", PIN, VIA, {{0, 10}, {1000, 10}}, 20},
      {"only the crossed pairing has like terminals", VIA, PIN, {{1000, 10}, {0, 10}}, 20},
      {"the crossed pairing counts even when far", VIA, PIN, {{0, 10}, {1000, 10}}, 2020},
      {"no pairing of like terminals", PIN, PIN, {{0, 10}, {1000, 10}}, INT32_MAX},
  };
  for (const distance_case& c : cases) {
    SCOPED_TRACE(c.what);
    wire_typ* w = wire(q, c.from_kind, c.to_kind, c.at);
    EXPECT_EQ(hug_distance(a, w), c.distance);
  }
  // Both pairings count: the least wins.
  wire_typ* x1 = wire(q, XYZ, XYZ, {{0, 0}, {1000, 0}});
  wire_typ* x2 = wire(r, XYZ, XYZ, {{1000, 10}, {0, 10}});
  EXPECT_EQ(hug_distance(x1, x2), 20);
}

TEST_F(PairServices, TheHugPartnerIsTheNearestLikeRoutedWireOfThePartnerGuide) {
  wire_typ* a = wire(p, XYZ, XYZ, {{0, 0}, {1000, 0}});
  wire_typ* partner = wire(q, XYZ, XYZ, {{0, 20}, {1000, 20}});
  // No pair yet: no partner.
  EXPECT_EQ(find_hug_pair_wire(a), nullptr);
  pair(a, partner);
  EXPECT_EQ(find_hug_pair_wire(a), partner);
  EXPECT_EQ(find_hug_pair_wire(partner), a);
  // Excluded from hugging: none left.
  partner->marks |= wire_marks::kNoHug;
  EXPECT_EQ(find_hug_pair_wire(a), nullptr);
  partner->marks &= static_cast<uint8_t>(~wire_marks::kNoHug);
  // A wire without a guide has none.
  wire_typ* loose = b.wire(p, design_builder::point(p, XYZ, 0, 50), design_builder::point(p, XYZ, 9, 50), 1, 4,
                           {{0, 50}, {9, 50}});
  EXPECT_EQ(find_hug_pair_wire(loose), nullptr);
  EXPECT_EQ(find_hug_pair_wire(nullptr), nullptr);
}

TEST_F(PairServices, AnUnroutedWireHugsOnlyAnUnroutedPartner) {
  wire_typ* a = wire(p, XYZ, XYZ, {{0, 0}, {1000, 0}}, false);
  wire_typ* partner = wire(q, XYZ, XYZ, {{0, 20}, {1000, 20}});
  pair(a, partner);
  EXPECT_EQ(find_hug_pair_wire(a), nullptr);
}

TEST_F(PairServices, TheNetOfTheGuidePartners) {
  wire_typ* a = wire(p, XYZ, XYZ, {{0, 0}, {1000, 0}});
  EXPECT_EQ(net_of_partner_guides(p), nullptr);  // no guide has a partner
  wire_typ* partner = wire(q, XYZ, XYZ, {{0, 20}, {1000, 20}});
  pair(a, partner);
  EXPECT_EQ(net_of_partner_guides(p), q);
  EXPECT_EQ(net_of_partner_guides(q), p);
  // A second guide of p paired into another net: the partners disagree.
  wire_typ* a2 = wire(p, XYZ, XYZ, {{0, 100}, {1000, 100}});
  wire_typ* other = wire(r, XYZ, XYZ, {{0, 120}, {1000, 120}});
  r->topology = p->topology;
  pair(a2, other);
  EXPECT_EQ(net_of_partner_guides(p), nullptr);
  r->topology = nullptr;
}

TEST_F(PairServices, TheRoutersWindowMovesOntoTheNetRuleAndConstraintsCanBeDropped) {
  register_methods();
  const int32_t saved_inch = pseudo_inch;
  pseudo_inch = 10000;
  pair_length_limits limits;
  limits.net_max[METHOD_LENGTH] = 1200;
  limits.net_min[METHOD_LENGTH] = 1000;
  // The window 1000..1200 narrows by 50; the rule then holds it moved by
  // the net's total less the wire's own length of 1000.
  net_typ* s = b.net("s");
  struct transfer_case {
    net_typ* net;
    int32_t max, min;
    bool routed;
  } cases[] = {
      {r, 1150, 1050, true},  // a lone wire is the whole total
      {p, 650, 550, true},    // a paired wire counts half in its net's total
      // Unrouted, the wire counts by its estimate in the total as in its
      // own value (counted in one and not the other, the window moved down
      // by the wire's whole length, below the wire itself).
      {s, 1150, 1050, false},
  };
  for (const transfer_case& c : cases) {
    SCOPED_TRACE(c.net->name);
    wire_typ* w = wire(c.net, XYZ, XYZ, {{0, 0}, {1000, 0}}, c.routed);
    transfer_pair_length_limits(w, limits);
    method_limits on_net;
    ASSERT_TRUE(c.net->own_rule);
    ASSERT_TRUE(hs_rule_find(c.net->own_rule, METHOD_LENGTH, SLOT_NET, &on_net));
    EXPECT_EQ(on_net.max, c.max);
    EXPECT_EQ(on_net.min, c.min);
    EXPECT_NE(constraint_chain_of(c.net), nullptr);
    // No limits any more: the rule goes; then the constraints are dropped.
    transfer_pair_length_limits(w, pair_length_limits());
    EXPECT_FALSE(hs_rule_find(c.net->own_rule, METHOD_LENGTH, SLOT_NET, &on_net));
    drop_net_constraints(c.net);
    EXPECT_EQ(constraint_chain_of(c.net), nullptr);
  }
  pseudo_inch = saved_inch;
  reset_constraint_model();
}

TEST(pair_length_window, NarrowedByATenthOfAnInchOrAQuarterOfTheSpan) {
  struct window_case {
    int32_t max, min, length, inch;
    int32_t want_max, want_min;
  } cases[] = {
      {1200, 1000, 0, 10000, 1150, 1050},         // span 200 <= 5000: step 50
      {20000, 1000, 0, 10000, 19000, 2000},       // span above half an inch: step 1000
      {1200, 1000, 1160, 10000, 1200, 1050},      // the maximum stays above the wire's length
      {1000, 1000, 0, 10000, 1000, 1000},         // no window
      {INT32_MAX, 1000, 0, 10000, INT32_MAX, 1000},  // one limit unset
  };
  for (const window_case& c : cases) {
    int32_t max = c.max, min = c.min;
    narrow_pair_length_window(&max, &min, c.length, c.inch);
    EXPECT_EQ(max, c.want_max) << c.max << ".." << c.min;
    EXPECT_EQ(min, c.want_min) << c.max << ".." << c.min;
  }
}

}  // namespace
