// The rules of a small board as the reader loads them: which level wins for
// the width and the clearances of a wire (PCB, layer, class, net, group,
// from-to), class-pair clearances in both directions, the widest width of a
// net in two classes, and the report of a layer without a width.
#include <gtest/gtest.h>

#include <string>

#include "../reader/reader_fixture.h"
#include "rules_board.h"
#include "checks/check_state.h"
#include "checks/checks.h"
#include "database/layer_pair_clearance.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "rules/layer_rules.h"
#include "rules/pin_electrical.h"
#include "database/rule_record.h"
#include "database/rules.h"

namespace {

// Builds small boards as text, loads them through the reader and compares the resulting rule
// values with fixed numbers. Each test joins a PCB rule and a network string into one board, then
// asks the lookups about a wire, a net, a layer or a pair of classes. The class-pair tests go
// through load_compiled, which runs cache_rule_info after a good load; the others read right after
// load. The board gives L2 a width of 12 and a clearance of 7 of its own, so L1 shows the PCB rule
// and L2 the layer's. set_rules_for_wire changes state held by the layer records, so a result
// belongs to the wire set last.
struct LoadedRules : ReaderTest {
  // Loads the board and compiles its rules; the reader's output on failure.
  ::testing::AssertionResult load_compiled(const std::string& pcb_rule, const std::string& network) {
    std::string out;
    // -1 is the result of a good load; with any other value the rules are not compiled and the
    // reader's text becomes the failure message.
    if (load(board(pcb_rule, network), &out) != -1) return ::testing::AssertionFailure() << out;
    output_capture quiet;
    cache_rule_info();
    return ::testing::AssertionSuccess();
  }
  static std::string board(const std::string& pcb_rule, const std::string& network);
};

std::string LoadedRules::board(const std::string& pcb_rule, const std::string& network) {
  return rules_board(pcb_rule, network);
}

TEST_F(LoadedRules, TheWidthAndClearanceOfAWireComeFromTheHighestLevelThatSetsThem) {
  // OWN and GROUPED are also members of class C, so their rows show a lower level being overruled.
  // The from-to of GROUPED sets only a width: 19 comes from it, while the clearance falls back to
  // the 11 of the class.
  const std::string network =
      "(net PLAIN (pins U1-1 U2-1))"
      "(net INCLASS (pins U1-2 U2-2))"
      "(net OWN (pins U3-1 U4-1) (rule (width 16) (clearance 13)))"
      "(net GROUPED (pins U3-2 U4-2) (fromto U3-2 U4-2 (rule (width 19))))"
      "(class C INCLASS OWN GROUPED (rule (width 15) (clearance 11)))";
  std::string out;
  ASSERT_EQ(load(board("(rule (width 10) (clearance 6))", network), &out), -1) << out;
  const struct {
    const char* net;
    int layer;
    int32_t width, clearance;
    const char* why;
  } cases[] = {
      {"PLAIN", 1, 10, 6, "the PCB rule"},
      {"PLAIN", 2, 12, 7, "the layer's own rule over the PCB's"},
      {"INCLASS", 1, 15, 11, "the class over the PCB"},
      {"INCLASS", 2, 15, 11, "the class over the layer"},
      {"OWN", 1, 16, 13, "the net over its class"},
      {"GROUPED", 1, 19, 11, "the from-to's width, the class's clearance"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.net) + " on L" + std::to_string(c.layer) + ": " + c.why);
    wire_typ* w = connection_of(c.net);
    ASSERT_NE(w, nullptr);
    {
      // The inner block ends the capture before the checks below run.
      output_capture quiet;
      set_rules_for_wire(w);
    }
    // The rule is read from the layer, not from the wire, so it must be fetched again after each
    // set_rules_for_wire.
    const rule_typ* r = layer_current_rule(layer_record(c.layer));
    EXPECT_EQ(r->width, c.width);
    EXPECT_EQ(r->clearance[RULE_WIRE][RULE_WIRE], c.clearance);
    // The layer record keeps the width a second time beside its current rule, and the two must
    // agree.
    EXPECT_EQ(layer_record(c.layer)->current_width, c.width);
  }
  // Back to the PCB's values for no wire.
  set_rules_for_wire(nullptr);
  // The last case left 19 on L1 for GROUPED, so a 10 here can only come from the reset.
  EXPECT_EQ(layer_current_rule(layer_record(1))->width, 10);
}

TEST_F(LoadedRules, ClassPairClearancesAndTheWiderOfTwoClassWidths) {
  // NAB is in both A and B, which makes it the net with two class widths, 14 and 18. The pair A
  // and C is given once in each direction, with 8 and 12, so both directions must answer 12.
  const std::string network =
      "(net NA (pins U1-1 U2-1)) (net NB (pins U1-2 U2-2)) (net NC (pins U3-1 U4-1)) (net NAB (pins U3-2 U4-2))"
      "(class A NA NAB (rule (width 14)))"
      "(class B NB NAB (rule (width 18)))"
      "(class C NC)"
      "(class_class (classes A B) (rule (clearance 25)))"
      "(class_class (classes A C) (rule (clearance 8)) (directional))"
      "(class_class (classes C A) (rule (clearance 12)) (directional))";
  ASSERT_TRUE(load_compiled("(rule (width 10) (clearance 6))", network));
  net_typ* a = find_net("NA");
  net_typ* b = find_net("NB");
  net_typ* c = find_net("NC");
  ASSERT_TRUE(a && b && c);
  const struct {
    net_typ *from, *to;
    int32_t clearance;
    const char* why;
  } cases[] = {
      {a, b, 25, "a class pair given once holds both ways"},
      {b, a, 25, "the same record the other way"},
      {a, c, 12, "directional rules compile to the larger"},
      {c, a, 12, "in both directions"},
      {b, c, -1, "no rule between B and C"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.why);
    // For B and C the answer is -1, not the PCB clearance of 6: this lookup speaks for class pairs
    // only and leaves the fallback to its caller.
    EXPECT_EQ(class_pair_rule_value(k.from, k.to, RULE_WIRE, RULE_WIRE, 1, 1, nullptr, nullptr), k.clearance);
  }
  EXPECT_EQ(net_width_on_layer(find_net("NAB"), 1), 18) << "the wider of its two classes' widths";
  // NA is in class A alone, so the 18 that NAB gets from B must not reach it.
  EXPECT_EQ(net_width_on_layer(a, 1), 14);
  EXPECT_EQ(net_width_on_layer(nullptr, 2), 12) << "without a net: the layer's width over the PCB's";
}

TEST_F(LoadedRules, ALayerWithoutAWidthIsReportedAndRoutedWithWidthOne) {
  std::string out;
  // A missing width does not fail the load; it is reported in the output and the load still gives
  // -1.
  ASSERT_EQ(load(board("(rule (clearance 6))", "(net N (pins U1-1 U2-1))"), &out), -1) << out;
  EXPECT_NE(out.find("No width and/or clearance rule defined for layer: L1, set rules before continue"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("defined for layer: L2"), std::string::npos) << "L2 has a width of its own";
  // The width of 1 is filled in for L1 only; L2 keeps its 12.
  EXPECT_EQ(layer_working_rule(1)->width, 1);
  EXPECT_EQ(layer_working_rule(2)->width, 12);
}

TEST_F(LoadedRules, InterLayerClearancesOfThePcbRule) {
  std::string out;
  ASSERT_EQ(load(board("(rule (width 10) (clearance 6) (inter_layer_clearance 30 (layer_pair L1 L2)))",
                       "(net N (pins U1-1 U2-1))"),
                 &out),
            -1)
      << out;
  EXPECT_EQ(clearance_table_lookup(RULE_WIRE, RULE_VIA, 1, 2), 30);
  EXPECT_EQ(clearance_table_lookup(RULE_VIA, RULE_WIRE, 2, 1), 30) << "the pair in either order";
  // The plain clearance of 6 is not given here, since this table answers for pairs of different
  // layers.
  EXPECT_EQ(clearance_table_lookup(RULE_WIRE, RULE_WIRE, 1, 1), -1) << "no record for one layer";
  EXPECT_EQ(clearance_table_lookup(9, RULE_WIRE, 1, 2), -1) << "no such object kind";
}

TEST_F(LoadedRules, InterLayerClearancesOfAClassPair) {
  const std::string network =
      "(net NA (pins U1-1 U2-1)) (net NB (pins U1-2 U2-2)) (net NC (pins U3-1 U4-1))"
      "(class A NA) (class B NB) (class C NC)"
      "(class_class (classes A B) (rule (inter_layer_clearance 40 (layer_pair L1 L2))))";
  ASSERT_TRUE(load_compiled("(rule (width 10) (clearance 6))", network));
  net_typ* a = find_net("NA");
  net_typ* b = find_net("NB");
  net_typ* c = find_net("NC");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(class_pair_layer_clearance(a, b, RULE_WIRE, RULE_VIA, 1, 2, nullptr, nullptr), 40);
  // Nets, object kinds and layers are swapped together, so this is the same physical pair seen
  // from the other side.
  EXPECT_EQ(class_pair_layer_clearance(b, a, RULE_VIA, RULE_WIRE, 2, 1, nullptr, nullptr), 40) << "either way";
  EXPECT_EQ(class_pair_layer_clearance(a, c, RULE_WIRE, RULE_VIA, 1, 2, nullptr, nullptr), -1) << "no class pair";
  EXPECT_EQ(class_pair_layer_clearance(a, b, RULE_WIRE, RULE_VIA, 1, 1, nullptr, nullptr), -1) << "one layer";
}

}  // namespace
