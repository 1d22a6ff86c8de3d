// Test points chosen by the nets' rules: grid, side, spacing and the
// allowed pins, read back from the terminals and from the report.
#include <gtest/gtest.h>

#include <string>

#include "checks/testpoint_reports.h"
#include "database/net.h"
#include "database/term.h"
#include "route/cleanup/cleanup_fixture.h"
#include "route/optimize/testpoints.h"
#include "rules/compiled_rules.h"
#include "rules/rule_record.h"
#include "rules/testpoint_rules.h"
#include "support/capture.h"

namespace {

struct testpoints_test : cleanup_test {
  testpoint_rule_typ* rule = nullptr;

  void SetUp() override {
    cleanup_test::SetUp();
    rule = new_testpoint_rule(nullptr);
    rule->insert = 2;
    rule->side = 1;  // front only
    rule->grid_x = rule->grid_y = 100;
    rule->center_center = 150;
    design_default_rule().testpoint_rule = rule;
    set_design_testpoints(true);
  }
  void TearDown() override {
    set_design_testpoints(false);
    design_default_rule().testpoint_rule = nullptr;
    free_testpoint_rule(rule);
    reset_compiled_rules();
    cleanup_test::TearDown();
  }
};

TEST_F(testpoints_test, EveryNetGetsOneTestPointThatKeepsTheRules) {
  net_typ* a = b.net("A");
  net_typ* c = b.net("C");
  net_typ* off = b.net("OFF");
  // A: the off-grid via is passed over for the one on the grid.
  term_typ* a_off = via_at(a, 105, 0);
  term_typ* a_on = via_at(a, 200, 0);
  // C: its first via lies on the grid but too close to A's test point.
  term_typ* c_near = via_at(c, 300, 0);
  term_typ* c_far = via_at(c, 300, 500);
  // OFF: nothing on the grid, and pins are not allowed.
  term_typ* off_via = via_at(off, 1050, 1050);
  term_typ* off_pin = pin_at(off, 1100, 1100);
  output_capture capture;
  testpoint_pass(false);
  struct row {
    const char* name;
    term_typ* t;
    bool marked;
  } rows[] = {{"A off grid", a_off, false},   {"A on grid", a_on, true},   {"C too close", c_near, false},
              {"C far", c_far, true},         {"OFF via", off_via, false}, {"OFF pin", off_pin, false}};
  for (const row& r : rows) EXPECT_EQ(is_testpoint(r.t), r.marked) << r.name;

  // Allowing pins gives the last net its pin; the others keep theirs.
  rule->pin_allow = 2;
  testpoint_pass(false);
  EXPECT_TRUE(is_testpoint(off_pin));
  EXPECT_TRUE(is_testpoint(a_on));
  EXPECT_TRUE(is_testpoint(c_far));
}

TEST_F(testpoints_test, BackSideRuleRefusesFrontTerminals) {
  rule->side = 2;
  net_typ* a = b.net("A");
  term_typ* v = via_at(a, 200, 0);
  output_capture capture;
  testpoint_pass(false);
  EXPECT_FALSE(is_testpoint(v));
}

TEST_F(testpoints_test, ReportListsTheTestPoints) {
  net_typ* a = b.net("A");
  via_at(a, 200, 0);
  scratch_output_directory dir;
  output_capture capture;
  testpoint_pass(false);
  report_tstpt((dir.path() + "/tp.rpt").c_str());
  const std::string report = dir.file("tp.rpt");
  EXPECT_NE(report.find("All nets have testpoints assigned"), std::string::npos) << report;
  EXPECT_NE(report.find("Testpoints assigned on the front side =   1"), std::string::npos) << report;
}

TEST_F(testpoints_test, ActivationAnnouncesOnlyASwitch) {
  rule->insert = 1;
  output_capture capture;
  EXPECT_EQ(activate_testpoint_insert(true), 1);
  EXPECT_EQ(activate_testpoint_insert(true), 2);
  const std::string out = capture.out();
  EXPECT_EQ(out, "# testpoint insertion automatically activated:\n#     rule pcb (testpoint (insert on))\n");
  EXPECT_EQ(set_testpoint_insert(1), 2);
  EXPECT_EQ(rule->insert, 1);
}

}  // namespace
