/*
 * Checks how the cost table that steers routing is put together, and how per-pass schedules are
 * stored. The driver fills the global route_costs, set_route_costs() adjusts it for the phase and
 * the vias on the board, and the user's absolute values (user_costs) or percentages (user_taxes)
 * are applied on top. These tables, pseudo_inch and the routing phase are globals, so the tests
 * set a known state first and later cases depend on what earlier ones left. A separate fixture
 * covers parse_schedule() and user_schedule.
 */
#include "route/control/route_costs.h"

#include <gtest/gtest.h>

#include "runtime/controls.h"
#include "database/library.h"
#include "database/units.h"
#include "database/routing/router_state.h"
#include "route/control/routing_params.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// A negative argument means not given, which lets an absolute 0 count as a real value. Costs from
// 2048 up are forbidden and ignore both arguments. Integer percentages truncate: 51 at 50 percent
// is 25.5, stored as 25.
TEST(CostOverride, IntegerFieldsTakeTheAbsoluteValueElseThePercentageButNeverLeaveForbidden) {
  struct row {
    int32_t field, absolute, percent, expected;
  } rows[] = {
      {50, -1, -1, 50},      // nothing set
      {50, 0, -1, 0},        // an absolute 0 makes it free
      {50, 7, 200, 7},       // the absolute value wins over a percentage
      {50, -1, 50, 25},      // half
      {51, -1, 50, 25},      // truncated toward zero
      {50, -1, 0, 50},       // a zero percentage is no percentage
      {2047, 10, -1, 10},    // the last cost below forbidden
      {2048, 0, -1, 2048},   // forbidden stays forbidden
      {2048, -1, 50, 2048},
      {4000, 3, 10, 4000},
  };
  for (const row& r : rows) {
    int32_t f = r.field;
    apply_cost_override(f, r.absolute, r.percent);
    EXPECT_EQ(f, r.expected) << r.field << " " << r.absolute << " " << r.percent;
  }
}

// The division by pseudo_inch happens even with nothing set, 10 / 10 = 1, so a second call on the
// same field would divide again. The absolute 5 gives 5 / 10 and the 300 percent is ignored; 50
// percent gives 5 / 10 as well.
TEST(CostOverride, RealFieldsAreDividedByThePseudoInchInEveryCase) {
  const int32_t saved = pseudo_inch;
  pseudo_inch = 10;
  double f = 10.0;
  apply_real_cost_override(f, -1.0, -1.0);
  EXPECT_DOUBLE_EQ(f, 1.0);
  f = 10.0;
  apply_real_cost_override(f, 5.0, 300.0);
  EXPECT_DOUBLE_EQ(f, 0.5);
  f = 10.0;
  apply_real_cost_override(f, -1.0, 50.0);
  EXPECT_DOUBLE_EQ(f, 0.5);
  pseudo_inch = saved;
}

class SetRouteCosts : public ::testing::Test {
 protected:
  void SetUp() override {
    // The wrong-way and length expectations below are written as n / 1000 because of this value.
    pseudo_inch = 1000;
    clear_user_costs();
    route_attempt.phase = kPhaseInitial;
    route_params.groute_passes = 0;
    reset_route_costs(route_costs);
  }
  void TearDown() override {
    clear_user_costs();
    route_attempt.phase = kPhaseNone;
    set_ctrl_value("show_costing", -1);
  }
  // Makes a pad usable as a via and narrows it to layers lo..hi. On this four-layer board 1..4 is
  // a through via.
  void via(const char* name, int lo, int hi) {
    padstack_typ* p = board.through_pad(name, 10);
    p->usable_as_via = true;
    p->zlo = static_cast<uint8_t>(lo);
    p->zhi = static_cast<uint8_t>(hi);
  }
  design_builder board{4};
};

// The excess is 20 + max(20, 100) = 120, taken from the crossing cost after halving. With the
// user's 50 percent the result is 20, not 10, and an absolute 30 is not halved to 15.
TEST_F(SetRouteCosts, InitialPhaseHalvesCrossingOnceWhetherBuiltInOrByTax) {
  route_costs.crossing = 40;
  route_costs.wire_to_via_clearance = 15;
  set_route_costs();
  EXPECT_EQ(route_costs.crossing, 20);
  EXPECT_EQ(route_costs.wire_to_via_clearance, 7);
  EXPECT_EQ(route_costs.parallel, 20);
  EXPECT_EQ(route_costs.tandem, 20);
  EXPECT_EQ(route_costs.excess, 120) << "crossing + max(crossing, 100)";
  EXPECT_EQ(route_costs.shortage, 120);

  reset_route_costs(route_costs);
  route_costs.crossing = 40;
  user_taxes.crossing = 50;
  set_route_costs();
  EXPECT_EQ(route_costs.crossing, 20) << "the user's percentage replaces the built-in halving";

  reset_route_costs(route_costs);
  route_costs.crossing = 40;
  // Resetting route_costs leaves the user's records alone, so the percentage has to be unset by
  // hand.
  user_taxes.crossing = -1;
  user_costs.crossing = 30;
  set_route_costs();
  EXPECT_EQ(route_costs.crossing, 30);
}

TEST_F(SetRouteCosts, ConflictReductionOnFourLayersKeepsTheDriversCrossingCost) {
  route_attempt.phase = kPhaseConverge;
  route_costs.crossing = 145;
  set_route_costs();
  EXPECT_EQ(route_costs.crossing, 145);
}

TEST_F(SetRouteCosts, UserValuesNeverReleaseAForbiddenCost) {
  user_costs.via = 0;
  route_costs.via = kForbidCost;
  set_route_costs();
  EXPECT_EQ(route_costs.via, kForbidCost);
  // The user's 0 survives this reset and now applies, since the default via cost is not forbidden.
  reset_route_costs(route_costs);
  set_route_costs();
  EXPECT_EQ(route_costs.via, 0) << "a free via where the driver allows vias";
}

// A search with a profile of its own takes from a completed pass table
// just the fields the user gave, by value or by percentage; a field given
// by neither record keeps the profile's value.
TEST_F(SetRouteCosts, TakingTheUsersValuesLeavesEveryOtherFieldOfTheTableInForce) {
  user_costs.bend = 100;
  user_taxes.via = 200;
  user_costs.distance = 50.0;
  user_costs.way = 30.0;
  route_costs.bend = 5;
  route_costs.via = 10;
  route_costs.off_center = 50;
  route_costs.per_unit_length = 25.0;
  set_route_costs();
  // Copied before plain_route_costs() overwrites route_costs. The copy already holds finished
  // values: via is 10 at 200 percent = 20, and distance is 50 / 1000, so neither may be scaled
  // again.
  const route_cost_table pass = route_costs;
  plain_route_costs(0, 0);
  const route_cost_table profile = route_costs;
  take_user_given_costs(pass);
  EXPECT_EQ(route_costs.bend, 100);
  EXPECT_EQ(route_costs.via, 20) << "the tax on the pass's own via cost";
  EXPECT_DOUBLE_EQ(route_costs.per_unit_length, 50.0 / 1000);
  EXPECT_DOUBLE_EQ(route_costs.wrong_way, 30.0 / 1000);
  EXPECT_DOUBLE_EQ(route_costs.wrong_way2, 30.0 / 1000);
  EXPECT_EQ(route_costs.off_center, profile.off_center) << "the pass's own value is not the user's";
  EXPECT_DOUBLE_EQ(route_costs.extra_away, profile.extra_away);
  EXPECT_EQ(route_costs.crossing, kForbidCost);
}

TEST_F(SetRouteCosts, ViasSpanningPartOfTheStackCostLessAndWrongWayMore) {
  via("through_a", 1, 4);
  via("through_b", 1, 4);
  set_route_costs();
  EXPECT_EQ(route_costs.via, 50) << "through vias only: factor 1";
  EXPECT_DOUBLE_EQ(route_costs.wrong_way, 11.0 / 1000);
  EXPECT_DOUBLE_EQ(route_costs.wrong_way2, 11.0 / 1000);

  // Without the clear the through vias would still count. Each blind via spans two of the four
  // layers, which halves the via cost from 50 to 25.
  board.clear();
  via("blind_a", 1, 2);
  via("blind_b", 3, 4);
  reset_route_costs(route_costs);
  set_route_costs();
  EXPECT_EQ(route_costs.via, 25) << "factor 0.5";
  EXPECT_DOUBLE_EQ(route_costs.wrong_way, 12.0 / 1000);
}

TEST_F(SetRouteCosts, ShowCostingPrintsTheTableInItsOrder) {
  set_ctrl_value("show_costing", 1);
  output_capture capture;
  set_route_costs();
  const std::string out = capture.out();
  // Searching backwards from position 0 can match only at the very start. Being an assertion that
  // ends the test, it also keeps the substr() below from running on output that is too short.
  ASSERT_EQ(out.rfind("Current costs -------------------------------------\neach probe=1\nbend point=2\n", 0), 0u)
      << out;
  EXPECT_NE(out.find("\nper unit length=0\n"), std::string::npos);
  EXPECT_NE(out.find("\nextra away from the target=0.010000\n"), std::string::npos);
  EXPECT_NE(out.find("\ncost to push wire =0\n"), std::string::npos);
  EXPECT_NE(out.find("\ntjoint at a wire=0\ntjoint at a via=0\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 18), "tjoint at a via=0\n");
}

class Schedule : public ::testing::Test {
 protected:
  // The schedule is global, so entries would otherwise leak into the next test.
  void TearDown() override { clear_user_schedule(); }
};

TEST_F(Schedule, StoresEntriesAndPrintsUpToTheFirstUnsetOne) {
  EXPECT_EQ(parse_schedule("crossing", 1, 5), 0);
  EXPECT_EQ(parse_schedule("CROSSING", 2, 10), 0);
  EXPECT_EQ(parse_schedule("crossing", 3, 20), 0);
  EXPECT_TRUE(user_schedule.set);
  output_capture capture;
  // Index -1 prints the schedule instead of storing, and the value passed is ignored. Names match
  // in either case, and the closing -1 is the first unset entry.
  parse_schedule("crossing", -1, 20);
  parse_schedule("wrong_way", -1, 0);
  parse_schedule("a_very_long_schedule_name", -1, 0);
  EXPECT_EQ(capture.out(),
            "crossing      schedule:     5   10   20   -1\n"
            "wrong_way     schedule:    -1\n"
            "Unrecognized schedule argument: a_very_long_schedule_name.\n");
}

TEST_F(Schedule, AnUnsetValueClearsTheRestAndIndexesStopAtSixteen) {
  for (int i = 1; i <= 16; ++i) parse_schedule("via", i, i);
  // A return of 1 means refused, here for an index past 16 and below for an unknown name; 0 means
  // accepted.
  EXPECT_EQ(parse_schedule("via", 17, 1), 1);
  EXPECT_EQ(parse_schedule("via", 4, -1), 0);
  // Entries are indexed from 1, so via[3] is what the loop stored for i = 3, the last one before
  // the cleared range 4..16.
  EXPECT_EQ(user_schedule.via[3], 3);
  for (int i = 4; i <= 16; ++i) EXPECT_EQ(user_schedule.via[i], -1) << i;
  EXPECT_EQ(parse_schedule("bogus", 1, 3), 1);
}

}  // namespace
