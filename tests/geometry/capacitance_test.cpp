// The capacitance callbacks: values of unrouted connections and pin pairs
// from the parasitic model, limits turned into lengths, the sums and the
// per-layer factor.
#include <gtest/gtest.h>

#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/capacitance.h"
#include "database/parasitics.h"
#include "rules/rule_lookups.h"
#include "support/design_builder.h"

namespace {

// A model whose two values per layer are set by the test, per design unit
// of length.
double per_unit[3][2];
bool layer_known[3];

bool fake_values(int32_t length, int32_t, int layer, double* v1, double* v2) {
  if (layer < 1 || layer > 2 || !layer_known[layer]) return false;
  *v1 = per_unit[layer][0] * length;
  *v2 = per_unit[layer][1] * length;
  return true;
}

struct Capacitance : ::testing::Test {
  design_builder db{2};
  int32_t saved_inch = pseudo_inch;
  void SetUp() override {
    reset_units();
    set_master_unit("MIL", 1);
    set_unit("MIL");
    pseudo_inch = 1000;
    current_parasitic_model().value_for_length = fake_values;
    layer_known[1] = layer_known[2] = true;
    capacitance_failure_clear();
  }
  void TearDown() override {
    current_parasitic_model() = parasitic_model();
    pseudo_inch = saved_inch;
    reset_units();
  }
  static void values(int layer, double first, double second) {
    per_unit[layer][0] = first;
    per_unit[layer][1] = second;
  }
};

TEST_F(Capacitance, LimitsNeedBothBoundsAndTakeTheSmallestAndLargestFactors) {
  values(1, 2, 2);
  values(2, 5, 5);
  int32_t low = 0, high = 0;
  ASSERT_TRUE(capacitance_limits_to_lengths(RULE_OWNER_NET, nullptr, 4000, 10000, &low, &high));
  EXPECT_FALSE(capacitance_failure());
  // u: the pseudo inch in mils is 1000.
  EXPECT_EQ(low, 4000 / 2 / 1000);
  EXPECT_EQ(high, 10000 / 5 / 1000);
  struct one_limit {
    int32_t low, high;
  };
  for (const one_limit& c : {one_limit{kNoCapacitance, 10000}, one_limit{4000, kNoCapacitanceLimit}}) {
    capacitance_failure_clear();
    EXPECT_FALSE(capacitance_limits_to_lengths(RULE_OWNER_NET, nullptr, c.low, c.high, &low, &high));
    EXPECT_EQ(low, kNoCapacitance);
    EXPECT_EQ(high, kNoCapacitance);
    EXPECT_TRUE(capacitance_failure());
  }
}

TEST_F(Capacitance, AnUnroutedConnectionTakesTheSmallestPositiveLayerValue) {
  net_typ* n = db.net("N");
  term_typ* a = design_builder::point(n, PIN, 0, 0);
  term_typ* b = design_builder::point(n, PIN, 300, 100);
  wire_typ* c = db.connection(n, a, b);
  values(1, 3, 0);
  values(2, 0.5, 0);
  EXPECT_DOUBLE_EQ(capacitance_of_connection(c), 0.5 * 400);
  EXPECT_FALSE(capacitance_failure());
  // A layer the model knows nothing of is a failure; the other still counts.
  layer_known[2] = false;
  EXPECT_DOUBLE_EQ(capacitance_of_connection(c), 3 * 400);
  EXPECT_TRUE(capacitance_failure());
  // No positive value at all: 0.
  values(1, 0, 0);
  EXPECT_DOUBLE_EQ(capacitance_of_connection(c), 0);
  // A routed connection asks the model for its own value.
  capacitance_failure_clear();
  wire_typ* routed = db.wire(n, a, b, 1, 10, {{0, 0}, {300, 0}, {300, 100}});
  EXPECT_DOUBLE_EQ(capacitance_of_connection(routed), 0);
  EXPECT_TRUE(capacitance_failure()) << "no model value for routed wires";
}

TEST_F(Capacitance, SumOfPinPairsStopsAtANodeWithoutOneAndSaturates) {
  net_typ* n = db.net("N");
  term_typ* a = design_builder::point(n, PIN, 0, 0);
  term_typ* b = design_builder::point(n, PIN, 1000, 0);
  guide_typ* pair = add_guide(n, a, b);
  values(1, 1, 0);
  values(2, 1, 0);
  link_typ* nodes = nullptr;
  // Pushed in front: pair, none, pair.
  push_link(&nodes, pair);
  push_link(&nodes, nullptr);
  push_link(&nodes, pair);
  EXPECT_EQ(capacitance_sum_pairs(nodes), 1000) << "the walk stops at the node without a pair";
  EXPECT_DOUBLE_EQ(capacitance_sum_list(nodes->next->next), 1000);
  values(1, 3000000, 0);
  values(2, 3000000, 0);
  EXPECT_EQ(capacitance_sum_pairs(nodes), 2147483646);
  free_links(nodes);
}

TEST_F(Capacitance, LayerFactorFromTheLayersCoefficientsElseOne) {
  EXPECT_DOUBLE_EQ(capacitance_layer_factor(1), 1.0);
  layer_typ* l = layer_record(1);
  prop_value v;
  v.real_value = 0.25;
  set_user_property(&l->properties, "side_wall_capacitance_coeff", v, prop_kind::kReal);
  EXPECT_DOUBLE_EQ(capacitance_layer_factor(1), 1.0) << "both coefficients are needed";
  v.int_value = 3;
  set_user_property(&l->properties, "area_capacitance_coeff", v, prop_kind::kInteger);
  v.int_value = 8;
  set_user_property(&l->properties, "thickness", v, prop_kind::kInteger);
  parasitic_scale = 2;
  // (t p + 2 q) n d with t = 8 mil, p = 0.25, q = 3, n = 2, d = 1 mil.
  EXPECT_DOUBLE_EQ(capacitance_layer_factor(1), (8 * 0.25 + 2 * 3) * 2 * 1.0);
  parasitic_scale = 1;
}

}  // namespace
