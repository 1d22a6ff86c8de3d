#include <gtest/gtest.h>

#include "checks/antenna_hooks.h"
#include "checks/placement_check_hooks.h"

// The test programs install the floor hooks before any test, as the program
// does at start: the checker then asks the higher floors, not its unset
// defaults.
TEST(CheckHooks, PlacementAnswersTheChecker) {
  EXPECT_NE(placement_check_hook_table.pair_rule, nullptr);
  EXPECT_NE(placement_check_hook_table.pin_pair_rule, nullptr);
}

TEST(CheckHooks, TheIcToolsRunTheAntennaRules) {
  EXPECT_NE(antenna_check_hook_table.rule_check, nullptr);
  EXPECT_NE(antenna_check_hook_table.area_prepare, nullptr);
  EXPECT_NE(antenna_check_hook_table.area_check, nullptr);
}
