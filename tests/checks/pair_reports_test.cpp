// The bundle, pair and pair-rule reports and the violation lines of the
// pair checks, written into report files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "checks/pair_reports.h"
#include "database/guide.h"
#include "database/term.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pair_measure.h"
#include "database/units.h"
#include "checks/pair_groups.h"
#include "checks/pair_rule_table.h"
#include "database/routing/pair_rule_values.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"

namespace {

// The design's (pcb) pair-rule values, as "rule pcb" sets them.
inline void set_pcb_pair_value(int param, int32_t value) {
  // The pcb rule lives in one table shared by the whole program. Changing it directly does not go
  // through the command texts, so the table is marked dirty by hand to make the next query
  // rebuild.
  pair_rule_table::instance().pcb_rule().set(param, value);
  pair_rule_table::instance().mark_dirty();
}
// A default-constructed rule has every parameter at -1, which means unset.
inline void clear_pcb_pair_values() { pair_rule_table::instance().pcb_rule() = pair_rule(); }

struct PairReports : ::testing::Test {
  design_builder db{4};
  std::string dir;

  // Groups and pcb values outlive a single test, so both are cleared before the test as well as
  // after it; only the folder belongs to the test alone.
  void SetUp() override {
    dir = make_temp_folder("kvpairs").string();
    dp_reset_groups();
    clear_pcb_pair_values();
  }
  void TearDown() override {
    dp_reset_groups();
    clear_pcb_pair_values();
    std::filesystem::remove_all(dir);
  }
  // Runs a report writer on a file in the test's folder, expects it to return 0 and hands back the
  // whole text. The capture sits in its own block, so console output is restored before the file
  // is read.
  std::string written(int (*writer)(const char*, void*), const char* name) {
    const std::string path = dir + "/" + name;
    {
      output_capture quiet;
      EXPECT_EQ(writer(path.c_str(), nullptr), 0);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A net with two pins, the only kind a pair or bundle takes.
  net_typ* pinned_net(const char* name, int32_t y) {
    net_typ* n = db.net(name);
    design_builder::round_pin(n, 0, y, 200, 1);
    design_builder::round_pin(n, 20000, y, 200, 1);
    return n;
  }
  // Builds a gap table for four layers. The given flag is set along with the gap, since it is what
  // separates a layer with a gap from one left unspecified; an empty list therefore means no gap
  // anywhere.
  static pair_gap_table gaps(std::initializer_list<std::pair<int, int32_t>> given) {
    pair_gap_table t;
    t.reset(4);
    for (auto [layer, gap] : given) t.gaps[layer] = gap, t.given[layer] = true;
    return t;
  }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(PairReports, BundlesListTheirMembersAndGaps) {
  EXPECT_TRUE(has(written(report_bundles, "none.rpt"), "**  No Bundles Currently Defined  **"));

  std::vector<net_typ*> layered{pinned_net("A", 0), pinned_net("B", 1000)};
  std::vector<net_typ*> plain{pinned_net("C", 2000), pinned_net("D", 3000)};
  ASSERT_NE(dp_make_groups(layered, gaps({{2, 40}}), false, false, "LAYERED"), nullptr);
  ASSERT_NE(dp_make_groups(plain, gaps({}), false, false, "PLAIN"), nullptr);
  const std::string text = written(report_bundles, "bundles.rpt");
  // Finding the title at position 0 checks that the report starts with it, not just that it occurs
  // somewhere.
  EXPECT_EQ(text.rfind("== Bundles Report ====", 0), 0u) << text;
  EXPECT_TRUE(has(text, " Bundle LAYERED contains:\n      A\n      B\n\n   Gap: ")) << text;
  EXPECT_TRUE(has(text, ", on layer: L2\n\n\n Bundle PLAIN contains:\n      C\n      D\n\n   No Gap Specified\n"))
      << "a gap on one layer only prints no 'No Gap Specified' line:\n"
      << text;
  EXPECT_FALSE(has(text, "No Bundles"));
  EXPECT_TRUE(has(text, "\n===========================================================\n"));
}

TEST_F(PairReports, PairsWithinTheirRulesShowTheirMembersAndNoViolationHeads) {
  EXPECT_TRUE(has(written(report_pairs, "none.rpt"), "**  No Pairs Currently Defined  **"));
  std::vector<net_typ*> nets{pinned_net("P", 0), pinned_net("N", 1000)};
  ASSERT_NE(dp_make_groups(nets, gaps({}), false, false, nullptr), nullptr);
  const std::string text = written(report_pairs, "pairs.rpt");
  EXPECT_TRUE(has(text, " Paired Nets P N\n")) << text;
  // Violation heads are recognised by their run of four asterisks. The message for an empty report
  // has only two, so it could not be mistaken for one.
  EXPECT_FALSE(has(text, "****")) << text;
}

TEST_F(PairReports, PairRuleSwitchesPrintOnForZeroAndOffForOne) {
  struct row {
    int32_t phase_control;
    const char* expected;  // null: no line
  } rows[] = {{0, "On"}, {1, "Off"}, {-1, nullptr}};
  for (const row& r : rows) {
    clear_pcb_pair_values();
    // Parameter 10 is the phase control switch, stored inverted: 0 prints On and 1 prints Off.
    // Setting -1 is the same as leaving it unset, so the line is missing while the Pcb Rules head
    // still appears.
    set_pcb_pair_value(10, r.phase_control);
    const std::string text = written(report_pair_rules, "pair_rules.rpt");
    SCOPED_TRACE(text);
    EXPECT_TRUE(has(text, "\n*** Pcb Rules ****"));
    if (!r.expected) {
      EXPECT_FALSE(has(text, "Phase Control Mode"));
      continue;
    }
    char line[80];
    // The expected line is built with the report's own column widths: the name is padded to 24
    // characters and the value is right-aligned in 10.
    std::snprintf(line, sizeof line, "        %-24s: %10s\n", "Phase Control Mode", r.expected);
    EXPECT_TRUE(has(text, line));
  }
  // Net rules, and a net's layer rule under its own head.
  net_typ* net = db.net("SIG");
  // The key decides the section: the all-layers key files the rule under Net Rules, a layer key
  // under Net Layer Rules.
  dp_net_pair_rule_for(net->name, kPairKeyAllLayers)->set(pair_param::kMaxUncoupled, 500);
  // Layer key 2 prints as L3, so the key is one below the number in the layer's name. The gap
  // table of a bundle differs: its index 2 prints as L2.
  dp_net_pair_rule_for(net->name, 2)->set(pair_param::kGap, 20);
  const std::string text = written(report_pair_rules, "pair_rules.rpt");
  EXPECT_TRUE(has(text, "\n*** Net Rules ****")) << text;
  EXPECT_TRUE(has(text, "\n   === Net SIG\n        Max Uncoupled Length    : ")) << text;
  EXPECT_TRUE(has(text, "\n*** Net Layer Rules ****")) << text;
  EXPECT_TRUE(has(text, "\n       === Layer L3\n        Edge Primary Gap        : ")) << text;
}

TEST_F(PairReports, ViolationLinesShareOneHeadUntilItIsCleared) {
  char* buffer = nullptr;
  size_t size = 0;
  // The memory stream sets buffer and size reliably only once it is flushed or closed, so the text
  // is built after fclose. The buffer then belongs to the test, which must free it.
  FILE* f = open_memstream(&buffer, &size);
  net_typ* net = db.net("SIG");
  // Whether a head was already printed is remembered between calls, not per stream, so it is
  // cleared before the first line is written.
  clear_pair_report_heads();
  match_record at{}, partner{};
  print_phase_tolerance_violation(f, kLevelNet, at, partner, 10, 0, 0.0);  // nothing at 0
  print_net_uncoupled_violation(f, net, kLevelNet, 900, 500);
  print_net_uncoupled_violation(f, net, kLevelPcb, 700, 500);
  clear_pair_report_heads();
  // Clearing makes this line print the head again. Three violation lines thus come with two heads:
  // one shared by the net and pcb lines, one for level 99.
  print_net_uncoupled_violation(f, net, 99, 600, 500);
  std::fclose(f);
  const std::string text(buffer, size);
  std::free(buffer);
  EXPECT_FALSE(has(text, "Phase Tolerance")) << text;
  size_t heads = 0;
  for (size_t at_pos = text.find("Max Uncoupled Length Violations"); at_pos != std::string::npos;
       at_pos = text.find("Max Uncoupled Length Violations", at_pos + 1))
    ++heads;
  EXPECT_EQ(heads, 2u) << text;
  EXPECT_TRUE(has(text, "(Net     )")) << text;
  EXPECT_TRUE(has(text, "(Pcb     )")) << text;
  EXPECT_TRUE(has(text, "(???     )")) << "an unknown level:\n" << text;
  char name[16];
  // Level names are padded to eight characters in the report lines, but rule_level_name gives them
  // bare. Group_Set has nine characters, so it is longer than that column; 3 is a number with no
  // name.
  for (auto [level, expected] : {std::pair<int, const char*>{kLevelGroupSet, "Group_Set"}, {kLevelFromto, "Fromto"}, {3, "???"}}) {
    rule_level_name(level, name, sizeof name);
    EXPECT_STREQ(name, expected);
  }
}

// A group line names its member from-tos: the total line every one with its
// uncoupled length, the individual line only those over the maximum.
TEST_F(PairReports, GroupViolationsListTheMemberFromtos) {
  net_typ* a = pinned_net("A", 5000);
  net_typ* b = pinned_net("B", 6000);
  // Each member gets one from-to between two bare points, so the group has exactly two from-tos to
  // list.
  add_guide(a, design_builder::point(a, XYZ, 0, 0), design_builder::point(a, XYZ, 100, 0));
  add_guide(b, design_builder::point(b, XYZ, 0, 50), design_builder::point(b, XYZ, 100, 50));
  std::vector<net_typ*> nets{a, b};
  dp_group_typ* group = dp_make_groups(nets, gaps({}), false, false, "G");
  ASSERT_NE(group, nullptr);
  // The total line lists both members whatever their lengths. The individual line filters: neither
  // from-to is over 100, so none is listed, while a maximum of -1 is exceeded even by a length of
  // 0 and brings both back.
  struct row {
    void (*print)(FILE*, const uncoupled_limit_group&, int32_t, int32_t);
    int32_t maximum;
    size_t member_lines;
  } rows[] = {
      {print_group_total_uncoupled_violation, 100, 2},
      {print_group_individual_uncoupled_violation, 100, 0},
      {print_group_individual_uncoupled_violation, -1, 2},
  };
  for (const row& r : rows) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buffer, &size);
    // Each round writes to a stream of its own, and without this the second round could find its
    // head already marked as printed.
    clear_pair_report_heads();
    r.print(f, limit_group_of(group), 300, r.maximum);
    std::fclose(f);
    const std::string text(buffer, size);
    std::free(buffer);
    size_t lines = 0;
    // A member line is recognised by its indent, a newline and seven spaces before an opening
    // parenthesis, so the group's own line is not counted.
    for (size_t at = text.find("\n       ("); at != std::string::npos; at = text.find("\n       (", at + 1)) ++lines;
    EXPECT_EQ(lines, r.member_lines) << text;
    if (r.member_lines) {
      EXPECT_TRUE(has(text, " to ")) << "a member line names its from-to:\n" << text;
    }
  }
}

}  // namespace
