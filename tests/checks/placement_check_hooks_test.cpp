#include <gtest/gtest.h>

#include "checks/placement_check_hooks.h"

// The test programs install the floor hooks before any test, as the program
// does at start: the checker then asks placement, not its unset defaults.
TEST(PlacementCheckHooks, PlacementAnswersTheChecker) {
  EXPECT_NE(placement_check_hook_table.pair_rule, nullptr);
  EXPECT_NE(placement_check_hook_table.pin_pair_rule, nullptr);
}
