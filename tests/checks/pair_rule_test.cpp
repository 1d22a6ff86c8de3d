// Pair rules: the parameters a text sets, which descriptor wins for a
// member wire of a pair on a layer, the pair-rule texts of the command
// language and the pair-rule entries of the design file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/pair_rule_table.h"
#include "checks/pair_rule_text.h"
#include "database/net.h"
#include "database/routing/pair_rule_values.h"
#include "database/routing/pair_rules.h"
#include "database/wire.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Layer numbers as the wire queries take them, counted from 1 in the board's order.
constexpr int TOP = 1, BOTTOM = 2;

// Three nets, the first two a pair and members of class diff; the design's
// wire clearance is 8 mil.  The extra text goes inside the third net's
// entry, after its pins (and may close it and add entries after it).  Lengths read in mil, 10 database units each.
std::string board(const std::string& structure_rules, const std::string& network_extra) {
  // The entry of SIG3 is left open where the extra text goes in, and the piece after it begins
  // with the closing parenthesis. Extra text must therefore be balanced, or close SIG3 itself and
  // leave exactly one later entry open.
  return two_layer_board_head({.name = "pairs.dsn", .directions = true, .parser = true}) + R"()" + structure_rules + R"(
  )
)" + small_board_parts("via30") + R"(
  (network
    (net SIG1 (pins R1-2 U1-2))
    (net SIG2 (pins R2-1 U1-3))
    (net SIG3 (pins U1-6 U1-7)
)" + network_extra + R"()
    (pair (nets SIG1 SIG2))
    (class diff SIG1 SIG2)
  )
)
)";
}

// Tests load a board from text, enter rules and then query the first wire of a net. The rules sit
// in a shared table, not in the fixture, so a test that needs an empty table resets it after
// loading.
struct PairRules : ::testing::Test {
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
  void load(const std::string& structure_rules = "", const std::string& network_extra = "") {
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(board(structure_rules, network_extra), "kv_pair_rules");
  }
  void TearDown() override {
    // The folder stays empty if a test never loaded a board, and then there is nothing to remove.
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  static const wire_typ* wire_of(const char* net) {
    const net_typ* n = find_net(net);
    // Gives the net's first wire, or null for an unknown name. A query on a null wire answers -1,
    // which looks just like an unset parameter, so a misspelt net name would not show up as such.
    return n ? n->first_wire : nullptr;
  }
  // Source -1 lets the query weigh all levels and return the winner; a number from 0 up asks one
  // level alone.
  static int32_t query(const char* net, int layer, int param) { return dp_wire_query(wire_of(net), layer, param, -1); }
  static void run(const std::vector<const char*>& texts) {
    // A failed ASSERT leaves only this function, so the remaining texts are not entered but the
    // calling test goes on to its queries.
    output_capture quiet;
    for (const char* t : texts) ASSERT_EQ(dp_pair_rule_command(t), 0) << t;
  }
};

TEST_F(PairRules, KeywordTextsStoreTheirValues) {
  load();
  // Lengths are stored in database units, so 1.5 mil becomes 15. A negative length is stored as
  // -1, the same as unset, and a missing value as 0. Switches are inverted, with on as 0 and off
  // as 1, and a switch word in capitals is not recognised and leaves the parameter unset.
  struct row {
    const char* keyword;
    const char* value;
    int index;
    int32_t stored;
  } rows[] = {
      {"edge_primary_gap", "1.5", pair_param::kGap, 15},
      {"edge_primary_gap", "-2", pair_param::kGap, -1},
      {"diffpair_line_width", nullptr, pair_param::kLineWidth, 0},
      {"min_line_spacing", "3", pair_param::kMinSpacing, 30},
      {"max_uncoupled_length", "250", pair_param::kMaxUncoupled, 2500},
      {"ignore_gather_length", "on", pair_param::kIgnoreGather, 0},
      {"ignore_gather_length", "off", pair_param::kIgnoreGather, 1},
      {"phase_control", "ON", pair_param::kPhaseControl, -1},  // keywords and switches are exact
      {"diffpair_group_level", "total", pair_param::kGroupLevel, 1},
      {"diffpair_group_level", "individual", pair_param::kGroupLevel, 0},
      {"phase_tolerance_delay", "5", pair_param::kPhaseTolerance, 50},
      {"phase_tolerance_length", "2", pair_param::kPhaseTolerance, 20},
  };
  for (const row& r : rows) {
    // A new rule for each row keeps the other parameters at -1, so a value can only come from that
    // row's keyword.
    pair_rule rule;
    rule.set_keyword(r.keyword, r.value);
    EXPECT_EQ(rule.get(r.index), r.stored) << r.keyword << " " << (r.value ? r.value : "(none)");
  }
  // Both keywords write the same tolerance parameter. The kind stored beside it tells them apart,
  // 1 for a delay and 0 for a length, so the two must be read together.
  pair_rule delay, length;
  delay.set_keyword("phase_tolerance_delay", "5");
  length.set_keyword("phase_tolerance_length", "5");
  EXPECT_EQ(delay.get(pair_param::kPhaseKind), 1);
  EXPECT_EQ(length.get(pair_param::kPhaseKind), 0);

  // An unknown keyword changes nothing, yet the next query rebuilds.
  pair_rule_table::instance().rebuild();
  pair_rule unknown;
  unknown.set_keyword("edge_primary_gapx", "4");
  for (int i = 0; i < pair_param::kCount; ++i) EXPECT_EQ(unknown.get(i), -1);
  // The rebuild comes first so that a flag left by the earlier keywords is not what is read here.
  // The rule is a local one, yet setting a keyword on it marks the shared table.
  EXPECT_TRUE(pair_rule_table::instance().dirty());
}

// Which rule a member wire's query answers from, rules given as texts.
TEST_F(PairRules, PrecedenceOfTheSources) {
  // Together the rows show a from-to rule beating a net rule, and a net rule beating both class
  // layer and layer rules even on their own layer. Members of a pair read each other's rules, and
  // at equal levels the larger gap counts: 5 and 9 mil give 90 for both. With no gap rule at all,
  // the 8 mil wire clearance answers as 80; other parameters answer -1.
  struct row {
    const char* what;
    std::vector<const char*> texts;
    const char* net;
    int layer, param;
    int32_t expected;
  } rows[] = {
      {"pcb rule", {"rule pcb (edge_primary_gap 6)"}, "SIG1", TOP, pair_param::kGap, 60},
      {"no gap anywhere: the wire clearance", {}, "SIG1", TOP, pair_param::kGap, 80},
      {"no rule for other parameters", {}, "SIG1", TOP, pair_param::kNeckGap, -1},
      {"equal levels: the larger gap for both members",
       {"rule net SIG1 (edge_primary_gap 5)", "rule net SIG2 (edge_primary_gap 9)"}, "SIG1", BOTTOM,
       pair_param::kGap, 90},
      {"the partner's net rule", {"rule net SIG2 (edge_primary_gap 9)"}, "SIG1", TOP, pair_param::kGap, 90},
      {"an unpaired net does not read a partner",
       {"rule pcb (edge_primary_gap 6)", "rule net SIG2 (edge_primary_gap 9)"}, "SIG3", TOP, pair_param::kGap, 60},
      {"net rule over class layer rule on that layer",
       {"rule net SIG1 (edge_primary_gap 5)", "define (class diff (layer_rule BOTTOM (rule (edge_primary_gap 12))))"},
       "SIG1", BOTTOM, pair_param::kGap, 50},
      {"class layer rule where no higher level stands",
       {"define (class diff (layer_rule BOTTOM (rule (edge_primary_gap 12))))"}, "SIG2", BOTTOM, pair_param::kGap,
       120},
      {"class layer rule on its layer only",
       {"rule pcb (edge_primary_gap 6)", "define (class diff (layer_rule BOTTOM (rule (edge_primary_gap 12))))"},
       "SIG2", TOP, pair_param::kGap, 60},
      {"net layer entry unset: the net's all-layers value",
       {"define (net SIG1 (layer_rule BOTTOM (rule (neck_down_width 2))))", "rule net SIG1 (neck_down_gap 3)"},
       "SIG1", BOTTOM, pair_param::kNeckGap, 30},
      {"net layer value on its layer",
       {"define (net SIG1 (layer_rule BOTTOM (rule (neck_down_width 2))))", "rule net SIG1 (neck_down_gap 3)"},
       "SIG1", BOTTOM, pair_param::kNeckWidth, 20},
      {"net layer value not on other layers",
       {"define (net SIG1 (layer_rule BOTTOM (rule (neck_down_width 2))))"}, "SIG1", TOP, pair_param::kNeckWidth,
       -1},
      {"a layer name that names no layer: all layers",
       {"define (net SIG1 (layer_rule NOPE (rule (neck_down_gap 4))))"}, "SIG1", TOP, pair_param::kNeckGap, 40},
      {"the layer's rule", {"rule layer BOTTOM (diffpair_line_width 3)"}, "SIG3", BOTTOM, pair_param::kLineWidth, 30},
      {"the layer's rule not on other layers", {"rule layer BOTTOM (diffpair_line_width 3)"}, "SIG3", TOP,
       pair_param::kLineWidth, -1},
      {"net rule over layer rule",
       {"rule layer BOTTOM (diffpair_line_width 3)", "rule net SIG3 (diffpair_line_width 6)"}, "SIG3", BOTTOM,
       pair_param::kLineWidth, 60},
      {"from-to rule with its pins reversed",
       {"rule net SIG1 (edge_primary_gap 5)", "define (net SIG1 (fromto U1-2 R1-2 (rule (edge_primary_gap 11))))"},
       "SIG1", TOP, pair_param::kGap, 110},
      {"from-to rule of another connection",
       {"rule net SIG1 (edge_primary_gap 5)", "define (net SIG1 (fromto U1-2 R2-1 (rule (edge_primary_gap 11))))"},
       "SIG1", TOP, pair_param::kGap, 50},
      {"from-to layer rule", {"define (net SIG3 (fromto U1-6 U1-7 (layer_rule BOTTOM (rule (neck_down_gap 2)))))"},
       "SIG3", BOTTOM, pair_param::kNeckGap, 20},
      {"a later text updates the rule", {"rule net SIG3 (neck_down_gap 2)", "rule net SIG3 (neck_down_gap 7)"},
       "SIG3", TOP, pair_param::kNeckGap, 70},
      {"selected with no net selected", {"rule selected (neck_down_gap 3)"}, "SIG3", TOP, pair_param::kNeckGap, -1},
  };
  load();
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The board is loaded once for all rows, so the table is emptied each time; otherwise a net
    // rule from one row would outrank the pcb rule of a later one.
    pair_rule_table::instance().reset();
    run(r.texts);
    EXPECT_EQ(query(r.net, r.layer, r.param), r.expected);
  }
}

TEST_F(PairRules, QueryLevelsAndSources) {
  load();
  pair_rule_table::instance().reset();
  // One rule is entered at each of three levels: pcb is level 0, net is 5 and from-to is 10. Phase
  // control is given to SIG2 only, so finding it from SIG1 has to go through the partner.
  run({"rule pcb (edge_primary_gap 6)", "rule net SIG1 (edge_primary_gap 5)", "rule net SIG2 (phase_control on)",
       "define (net SIG1 (fromto R1-2 U1-2 (rule (max_uncoupled_length 40))))"});
  const wire_typ* w = wire_of("SIG1");
  int level = 0;
  // Asking for level 0 returns the pcb gap of 60 although the net rule would win an open query.
  EXPECT_EQ(dp_wire_query(w, TOP, pair_param::kGap, 0), 60);
  EXPECT_EQ(dp_wire_query(w, TOP, pair_param::kGap, 5, &level), 50);
  EXPECT_EQ(level, 5);
  EXPECT_EQ(dp_wire_query(w, TOP, pair_param::kMaxUncoupled, 10, &level), 400);
  EXPECT_EQ(level, 10);
  // A level without a rule answers -1. It falls back neither to another level nor to the wire
  // clearance, unlike a query with source -1.
  for (int source : {2, 3, 7}) EXPECT_EQ(dp_wire_query(w, TOP, pair_param::kGap, source), -1) << source;
  EXPECT_EQ(dp_wire_query(nullptr, TOP, pair_param::kGap, -1), -1);
  // The checker's lookups over the all-layers entries.
  EXPECT_EQ(dp_net_rule_lookup(find_net("SIG1"), pair_param::kPhaseControl), 0) << "through the partner";
  EXPECT_EQ(dp_default_rule_lookup(pair_param::kGap), 60);
  // The from-to rule of 40 mil is found through the wire, whose ends are the two pins the rule
  // names.
  EXPECT_EQ(dp_wire_rule_lookup(w, pair_param::kMaxUncoupled), 400);
}

TEST_F(PairRules, TextsTheParserRefusesOrIgnores) {
  load();
  // Result 1 marks a text that cannot be read: unbalanced parentheses, nesting that goes too deep
  // or a value that is too long. Result 0 with nothing stored marks a text that reads well but
  // names no usable target, such as a from-to with a single pin.
  struct row {
    const char* text;
    int result;
  } rows[] = {
      {"rule net SIG1 (edge_primary_gap 5", 1},
      {"rule net SIG1 edge_primary_gap 5)", 1},
      {"rule net SIG1 (edge_primary_gap 5))", 1},
      {"define (a (b (c (d (e (f (g (h (edge_primary_gap 1)))))))))", 1},
      {"rule net SIG1 (edge_primary_gap 5555555555555555555555555555555555555555555555555555555555555555)", 1},
      {"rule nets SIG1 (edge_primary_gap 5)", 0},
      {"rule net (edge_primary_gap 5)", 0},
      {"define (net SIG1 (layer BOTTOM (rule (edge_primary_gap 5))))", 0},
      {"define (net SIG1 (fromto R1-2 (rule (edge_primary_gap 5))))", 0},
      {"unknown SIG1 (edge_primary_gap 5)", 0},
  };
  for (const row& r : rows) {
    pair_rule_table::instance().reset();
    output_capture quiet;
    EXPECT_EQ(dp_pair_rule_command(r.text), r.result) << r.text;
    // All lists are checked, so a refused text must not leave even a partly filled rule behind at
    // any level.
    for (int list = 0; list < kPairRuleListCount; ++list)
      EXPECT_TRUE(pair_rule_table::instance().rules(static_cast<pair_rule_list>(list)).empty()) << r.text;
    // 80 is the board's 8 mil clearance, the answer when no gap rule stands.
    EXPECT_EQ(query("SIG1", TOP, pair_param::kGap), 80) << r.text;
  }
  // A text counts as a pair rule only if it starts as a rule and holds a pair keyword. The first
  // text has a prefix before its rule, and the last sets an ordinary clearance.
  EXPECT_FALSE(dp_is_pair_rule_text("qif (x) rule pcb (edge_primary_gap 5)"));
  EXPECT_TRUE(dp_is_pair_rule_text("rule pcb (min_line_spacing 5)"));
  EXPECT_FALSE(dp_is_pair_rule_text("rule pcb (clearance 5)"));
}

TEST_F(PairRules, ATypedLineSetsTheRule) {
  load();
  pair_rule_table::instance().reset();
  // Starts at -1 so that the 0 expected below must have been written by the command.
  int result = -1;
  run_command_line("rule net SIG3 (diffpair_line_width 4)", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(query("SIG3", TOP, pair_param::kLineWidth), 40);
  // The missing parenthesis has to reach the caller as a failure through the command line too, not
  // only from the parser itself.
  run_command_line("rule net SIG3 (diffpair_line_width 4", &result);
  EXPECT_NE(result, 0);
}

TEST_F(PairRules, DesignFileEntries) {
  // The first argument is a pcb rule in the structure section. The second continues the entry of
  // SIG3: its from-to line ends with one parenthesis more than it opened, which closes the net,
  // and class wide is left open for the board text to close.
  load("    (rule (edge_primary_gap 6))\n",
       "      (rule (neck_down_gap 2)) (layer_rule BOTTOM (rule (neck_down_width 3)))\n"
       "      (fromto U1-6 U1-7 (rule (diffpair_line_width 5)) (layer_rule TOP (rule (min_line_spacing 9)))))\n"
       "    (class wide SIG3 (rule (width 12)) (layer_rule TOP (rule (max_uncoupled_length 70)))\n");
  EXPECT_EQ(query("SIG1", TOP, pair_param::kGap), 60);
  EXPECT_EQ(query("SIG3", TOP, pair_param::kNeckGap), 20);
  EXPECT_EQ(query("SIG3", BOTTOM, pair_param::kNeckWidth), 30);
  // The from-to's plain rule holds on every layer, so its 5 mil width is found on BOTTOM as well.
  EXPECT_EQ(query("SIG3", BOTTOM, pair_param::kLineWidth), 50);
  EXPECT_EQ(query("SIG3", TOP, pair_param::kMinSpacing), 90);
  // The spacing stands in the from-to's layer rule for TOP, so it gives 90 there and nothing on
  // BOTTOM.
  EXPECT_EQ(query("SIG3", BOTTOM, pair_param::kMinSpacing), -1);
  // The class's layer entry meets the net rule's all-layers entry, which
  // stands at a higher level.
  EXPECT_EQ(query("SIG3", TOP, pair_param::kMaxUncoupled), -1);
  // The class's ordinary rule still reads as one.
  int32_t width = 0;
  dp_member_width(wire_of("SIG3"), &width, TOP);
  // The class asks for 12 mil, which would read as 120; the from-to's pair rule of 5 mil gives 50
  // instead.
  EXPECT_EQ(width, 50) << "the pair rule's line width wins over the class width";
  // SIG1 has no pair line width from any source, so the width read next has to come from the
  // ordinary wire rules, which give 100, or 10 mil.
  EXPECT_EQ(dp_wire_query(wire_of("SIG1"), TOP, pair_param::kLineWidth, -1), -1);
  int32_t plain = 0;
  dp_member_width(wire_of("SIG1"), &plain, TOP);
  EXPECT_EQ(plain, 100);
}

}  // namespace
