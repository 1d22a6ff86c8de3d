// The fanout rule: the sharing limit derived from the options, the pin
// kinds it defaults to, and how many pins may meet at one escape.
#include <gtest/gtest.h>

#include "database/net.h"
#include "database/term.h"
#include "route/fanout/fanout_rule.h"
#include "support/design_builder.h"

namespace {

// The tests work on one shared fanout_rule, filled by pin_escape_direction_rule, so what one test
// sets is still there when the next one starts.
class fanout_rule_test : public testing::Test {
 protected:
  // Setting the rule again from default options keeps the last table row of a test from reaching
  // later tests in the same process.
  void TearDown() override { pin_escape_direction_rule(fanout_options{}, false); }
};

// Two positive maxima give the smaller one: 2 and 5 give 2 in either order. A zero drops out of
// the comparison, so 0 and 3 give 3, not 0. Two zeros with both sharings on leave the limit at 0,
// which therefore stands for no maximum, while with both sharings off the limit is 2.
TEST_F(fanout_rule_test, TheSharingLimitIsTheSmallerMaximumAZeroMaximumCountingAsNone) {
  const struct {
    bool smd;
    int smd_max;
    bool via;
    int via_max;
    int limit;
  } rows[] = {
      {false, 0, false, 0, 2}, {true, 0, true, 3, 3}, {true, 0, true, 0, 0}, {true, 4, false, 0, 4},
      {false, 0, true, 5, 5},  {true, 2, true, 5, 2}, {true, 5, true, 2, 2}, {true, 3, true, 0, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.smd << "/" << r.smd_max << " " << r.via << "/" << r.via_max);
    fanout_options o;
    o.smd_share = r.smd, o.smd_share_max = r.smd_max, o.via_share = r.via, o.via_share_max = r.via_max;
    pin_escape_direction_rule(o, false);
    EXPECT_EQ(fanout_rule.share_limit, r.limit);
    // This flag follows the two switches and not the maxima: it is still true in the row where
    // both maxima are zero.
    EXPECT_EQ(fanout_rule.any_share, r.smd || r.via);
  }
}

TEST_F(fanout_rule_test, NoPinKindsMeansSignalAndPowerPins) {
  fanout_options o;
  // Zero is an empty set of kinds and is replaced by the default pair, so the stored value differs
  // from the option passed in.
  o.pin_types = 0;
  pin_escape_direction_rule(o, false);
  EXPECT_EQ(fanout_rule.pin_types, fanout_pins::kSignal | fanout_pins::kPower);
  // A set that is not empty is taken as given. The second call must also overwrite the kinds left
  // by the first one.
  o.pin_types = fanout_pins::kPower;
  pin_escape_direction_rule(o, false);
  EXPECT_EQ(fanout_rule.pin_types, fanout_pins::kPower);
}

// The same count can pass at one target and fail at another: with default options one is allowed
// at a pad or a new via but refused at a through pin, which needs pin sharing first. A null target
// stands for a via that does not exist yet.
TEST_F(fanout_rule_test, SharedEscapesAreLimitedByTheTargetsKind) {
  design_builder board(2);
  net_typ* net = board.net("N");
  term_typ* pin = design_builder::point(net, PIN, 0, 0);
  term_typ* smd = design_builder::point(net, SMD, 10, 0);
  term_typ* via = design_builder::point(net, VIA, 20, 0);
  const struct {
    const char* what;
    fanout_options options;
    const term_typ* target;
    int count;
    bool allowed;
  } rows[] = {
      {"nothing meets", {}, pin, 0, true},
      {"a through pin without pin sharing", {}, pin, 1, false},
      {"a through pin with sharing up to 2", [] { fanout_options o; o.pin_share = true, o.pin_share_max = 2; return o; }(), pin, 2, true},
      {"a through pin with sharing up to 2, three pins", [] { fanout_options o; o.pin_share = true, o.pin_share_max = 2; return o; }(), pin, 3, false},
      {"one pad at a pad", {}, smd, 1, true},
      {"two pads at a pad without sharing", {}, smd, 2, false},
      {"two pads at a pad with pad sharing", [] { fanout_options o; o.smd_share = true; return o; }(), smd, 2, true},
      {"two pins at a via without sharing", {}, via, 2, false},
      {"one pin at a new via", {}, nullptr, 1, true},
      {"three pins at a via shared up to 3", [] { fanout_options o; o.via_share = true, o.via_share_max = 3; return o; }(), via, 3, true},
      {"four pins at a via shared up to 3", [] { fanout_options o; o.via_share = true, o.via_share_max = 3; return o; }(), via, 4, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rule must be set before the query, because share_count_allowed gets no options and
    // answers from the shared rule.
    pin_escape_direction_rule(r.options, false);
    EXPECT_EQ(share_count_allowed(r.target, r.count), r.allowed);
  }
}

// Both lists decide. The pin has metal on layer 1, so from {1} to {3, 4} selects it, but from {1}
// to {1} does not, as it already reaches the target layer.
TEST_F(fanout_rule_test, FromAndToLayersChooseThePinsByTheLayersTheirMetalReaches) {
  design_builder board(4);
  net_typ* net = board.net("N");
  const term_typ* top = design_builder::round_pin(net, 0, 0, 10, 1);
  const struct {
    const char* what;
    std::vector<int> from, to;
    bool candidate;
  } rows[] = {
      {"no layer lists", {}, {}, true},
      {"from the pin's layer", {1}, {}, true},
      {"from the pin's layer to a deeper one", {1}, {3, 4}, true},
      {"from another layer", {2, 3}, {}, false},
      {"to the pin's own layer", {1}, {1}, false},
      {"to layers without from layers", {}, {4}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fanout_options o;
    o.from_layers = r.from, o.to_layers = r.to;
    pin_escape_direction_rule(o, false);
    EXPECT_EQ(pin_on_from_layers(top), r.candidate);
  }
}

// A pin's own target layers (the local-direction test gives them) change
// nothing else of the rule the word set: not its sharing, depth or lengths.
TEST_F(fanout_rule_test, NewTargetLayersKeepEveryOtherOptionOfTheRule) {
  fanout_options o;
  o.direction = 1, o.location = 2, o.pin_types = fanout_pins::kPower, o.max_len = 300;
  o.smd_share = true, o.smd_share_max = 4, o.via_share = true, o.via_share_max = 3, o.pin_share = true;
  o.depth = fanout_depth::kDown | 2, o.share_len = 120, o.radial_wires = true, o.to_layers = {4};
  pin_escape_direction_rule(o, false);
  // The new list replaces the old one instead of being intersected with it: {4} and {2, 3} have no
  // layer in common, yet {2, 3} is the result.
  restrict_fanout_target_layers({2, 3});
  EXPECT_EQ(fanout_rule.to_layers, (std::vector<int>{2, 3}));
  EXPECT_EQ(fanout_rule.direction, 1);
  EXPECT_EQ(fanout_rule.location, 2);
  EXPECT_EQ(fanout_rule.pin_types, fanout_pins::kPower);
  EXPECT_EQ(fanout_rule.max_len, 300);
  EXPECT_TRUE(fanout_rule.pin_share && fanout_rule.any_share);
  // The smaller of the maxima 4 and 3, still as derived by the first call.
  EXPECT_EQ(fanout_rule.share_limit, 3);
  EXPECT_EQ(fanout_rule.depth, fanout_depth::kDown | 2);
  EXPECT_EQ(fanout_rule.share_len, 120);
  EXPECT_TRUE(fanout_rule.radial_wires);
  // An empty list is stored as empty and does not bring back the earlier {4} or {2, 3}.
  restrict_fanout_target_layers({});
  EXPECT_TRUE(fanout_rule.to_layers.empty());
  EXPECT_EQ(fanout_rule.share_limit, 3);
}

}  // namespace
