// The effective test-point rule of a net as its levels give it, read from
// design files, and the test-point report's own change of the PCB rule,
// which must not outlive the report.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/testpoint_reports.h"
#include "database/net.h"
#include "checks/optimize_queries.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Two pins of one net joined by a wire; the rules in the texts given.
std::string design(const std::string& pcb_rule, const std::string& class_rule, const std::string& net_rule) {
  // An empty argument leaves its whole rule clause out, and an empty class rule leaves out class K
  // itself, so a level can be truly absent rather than present and blank. Resolution is 10 units
  // per mil, so a distance of 100 in the text reads back as 1000.
  return "(pcb tp.dsn (resolution mil 10) (unit mil)\n"
         " (structure (layer TOP (type signal)) (layer BOTTOM (type signal))\n"
         "  (boundary (rect pcb 0 0 2000 1500)) (via v) (rule (width 10) (clearance 8))" +
         (pcb_rule.empty() ? "" : " (rule " + pcb_rule + ")") +
         ")\n"
         " (placement (component P (place U1 300 300 front 0) (place U2 900 300 front 0)))\n"
         " (library (image P (pin p 1 0 0))\n"
         "  (padstack p (shape (circle TOP 50)) (shape (circle BOTTOM 50)) (attach off))\n"
         "  (padstack v (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off)))\n"
         " (network (net N (pins U1-1 U2-1)" +
         (net_rule.empty() ? "" : " (rule " + net_rule + ")") + ")" +
         (class_rule.empty() ? "" : " (class K N (rule " + class_rule + "))") +
         ")\n"
         " (wiring (wire (path TOP 10 300 300 900 300) (net N))))\n";
}

class TestpointRules : public ::testing::Test {
 protected:
  // Covers a test that stops early on a failed ASSERT; a test that has already cleaned up may
  // leave the path empty.
  ~TestpointRules() override {
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  // Overwrites the remembered folder, so a test that loads twice must remove the earlier folder
  // first or it stays on disk.
  const net_typ* load(const std::string& text) {
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(text, "kv_tp");
    return find_net("N");
  }
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
};

TEST_F(TestpointRules, LevelsOverlayInPcbClassNetOrder) {
  // Insert reads 0 when not given, 1 for off and 2 for on; side reads 0 when not given, 1 front, 2
  // back and 3 both. An unset distance or pitch is -1, while an unset offset is 0.
  struct expectation {
    int insert, side;
    int32_t center_center, grid_x, grid_x_offset, grid_y;
  };
  // In the last case the net's pitch of 20 applies to x alone, giving 200, while y keeps the
  // class's 50 as 500. The class's offset of 5 does not survive beside the new x pitch: 0 is
  // expected, not 50.
  const struct {
    const char* name;
    const char* pcb;
    const char* cls;
    const char* net;
    expectation want;
  } cases[] = {
      {"a net rule's side over the PCB rule", "(testpoint (insert on) (side both) (center_center 100))", "",
       "(testpoint (side back))", {2, 2, 1000, -1, 0, -1}},
      {"a negative distance is unset and leaves the PCB value", "(testpoint (center_center 100))", "",
       "(testpoint (center_center -5))", {0, 0, 1000, -1, 0, -1}},
      {"the class alone", "", "(testpoint (insert off) (side front))", "", {1, 1, -1, -1, 0, -1}},
      {"the net over its class, a grid pitch with its offset", "",
       "(testpoint (side front) (grid 50 (offset 5)))", "(testpoint (side both) (grid 20 (direction x)))",
       {0, 3, -1, 200, 0, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const net_typ* net = load(design(c.pcb, c.cls, c.net));
    ASSERT_NE(net, nullptr);
    const testpoint_rule_typ* r = get_net_testpoint_rule(net);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->insert, c.want.insert);
    EXPECT_EQ(r->side, c.want.side);
    EXPECT_EQ(r->center_center, c.want.center_center);
    EXPECT_EQ(r->grid_x, c.want.grid_x);
    EXPECT_EQ(r->grid_x_offset, c.want.grid_x_offset);
    EXPECT_EQ(r->grid_y, c.want.grid_y);
    std::filesystem::remove_all(folder);
    // The emptied path tells the destructor that nothing is left to remove.
    folder.clear();
  }
}

// Rules exist at all three levels here but hold only widths, so the result must be null and not a
// rule with every field unset.
TEST_F(TestpointRules, NoLevelWithATestpointPartGivesNone) {
  const net_typ* net = load(design("(width 12)", "(width 11)", "(width 10)"));
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(get_net_testpoint_rule(net), nullptr);
}

TEST_F(TestpointRules, ReportJudgesWithInsertionOnAndLeavesThePcbRuleAsItWas) {
  scratch_output_directory out;
  // Without any test-point rule the report still judges the routed net.
  load(design("", "", ""));
  {
    output_capture quiet;
    ASSERT_EQ(report_tstpt(""), 0);
  }
  const std::string text = out.file("tstpt.rpt");
  EXPECT_NE(text.find(" 1 nets failed to have testpoints assigned\n"), std::string::npos) << text;
  // The level had no test-point rule before the report, so null must be back afterwards, not an
  // empty rule.
  EXPECT_EQ(design_default_rule().testpoint_rule, nullptr);
  std::filesystem::remove_all(folder);

  // A PCB rule that inserts none keeps saying so afterwards.
  load(design("(testpoint (insert off) (center_center 100))", "", ""));
  {
    output_capture quiet;
    ASSERT_EQ(report_tstpt(""), 0);
  }
  const auto* pcb = static_cast<const testpoint_rule_typ*>(design_default_rule().testpoint_rule);
  ASSERT_NE(pcb, nullptr);
  // Off is 1; a switch to insertion left behind by the report would read 2.
  EXPECT_EQ(pcb->insert, 1);
  EXPECT_EQ(pcb->center_center, 1000);
}

}  // namespace
