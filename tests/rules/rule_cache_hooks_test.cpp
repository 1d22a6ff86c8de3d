// The rule cache reaches the checker's tables through a hook: the programs
// install it before anything else runs, so a recompilation rebuilds them.
#include <gtest/gtest.h>

#include "rules/rule_cache_hooks.h"

TEST(RuleCacheHooks, CheckTablesRebuildIsInstalled) {
  EXPECT_NE(rule_cache_hook_table().rebuild_check_tables, nullptr);
}
