// Who frees what a net's own rule carries: the coupled-segment lists that
// the reader copies into the rule go with the net, once (LeakSanitizer sees
// a list left behind, AddressSanitizer one freed twice).
#include <gtest/gtest.h>

#include <string>

#include "../reader/reader_fixture.h"
#include "rules_board.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "route/optimize/testpoints.h"
#include "rules/compiled_rules.h"
#include "rules/layer_rules.h"

namespace {

struct NetRuleOwnership : ReaderTest {};

// The design's nets are freed with the design when the fixture ends.
TEST_F(NetRuleOwnership, CoupledSegmentListsOfNetRulesAreTheNetsOwn) {
  const std::string network =
      "(net FIRST (pins U1-1 U2-1) (rule (parallel_segment (gap 5) (limit 100)) (tandem_segment (gap 3) (limit 40)))"
      " (layer_rule L2 (rule (parallel_segment (gap 9) (limit 60)))))"
      "(net SECOND (pins U3-1 U4-1) (rule (parallel_segment (gap 5) (limit 100))))";
  std::string out;
  ASSERT_EQ(load(rules_board("(rule (width 10) (clearance 6))", network), &out), -1) << out;
  const net_typ* first = find_net("FIRST");
  const net_typ* second = find_net("SECOND");
  ASSERT_TRUE(first && second && first->own_rule && second->own_rule);
  ASSERT_NE(first->own_rule->parallel_segments, nullptr) << out;
  ASSERT_NE(first->own_rule->tandem_segments, nullptr) << out;
  ASSERT_NE(first->own_rule->layer_rules, nullptr) << out;
  EXPECT_NE(first->own_rule->parallel_segments, second->own_rule->parallel_segments)
      << "equal lists are still two lists";
}

// The PCB rule owns its test-point record.  A wire's rule lookup while the
// board has no working rule makes the PCB rule the board's working rule;
// building the layers' rules then must leave the PCB rule its record (they
// cleared it in place: the design lost its test-point rule, and
// LeakSanitizer saw the record left behind).
TEST_F(NetRuleOwnership, BuildingTheLayerRulesLeavesThePcbRuleItsTestpointRecord) {
  std::string out;
  ASSERT_EQ(load(rules_board("(rule (width 10) (clearance 6))", ""), &out), -1) << out;
  rule_typ& pcb = design_default_rule();
  activate_testpoint_insert(false);
  const void* record = pcb.testpoint_rule;
  ASSERT_NE(record, nullptr);
  // What a wire's rule lookup leaves when the board has no working rule
  // yet (after the layers' states were reset, before they are built).
  reset_layer_rule_states();
  pcb_layer_values().working_rule = &pcb;
  check_layer_width_rules();
  EXPECT_EQ(pcb.testpoint_rule, record);
  EXPECT_NE(pcb_layer_values().working_rule, &pcb);
  EXPECT_EQ(pcb_layer_values().working_rule->testpoint_rule, nullptr) << "the board's copy owns no record";
}

TEST(NetRuleRelease, AFreedNetTakesItsCoupledSegmentListsAlong) {
  net_typ* net = new_net();  // in no list, so that it is freed here only
  net->own_rule = clone_rule(nullptr);
  net->own_rule->parallel_segments = new_segment_rule_entry();
  net->own_rule->parallel_segments->next = new_segment_rule_entry();
  net->own_rule->tandem_segments = new_segment_rule_entry();
  EXPECT_TRUE(net->release(false, true));
}

}  // namespace
