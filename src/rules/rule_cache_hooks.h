// The checker keeps tables derived from the compiled rules (layer-pair
// clearances, contact spacings).  The rule cache sits below the checker, so
// it asks for their rebuild through this hook, which the checks floor fills
// in; unset (nothing above installed), a recompilation rebuilds nothing else.
#pragma once

struct rule_cache_hooks {
  // Rebuilds the checker's tables that follow the rules; called whenever the
  // rules are recompiled.
  void (*rebuild_check_tables)() = nullptr;
};

inline rule_cache_hooks& rule_cache_hook_table() {
  static rule_cache_hooks hooks;
  return hooks;
}

inline void rebuild_rule_check_tables() {
  if (rule_cache_hook_table().rebuild_check_tables) rule_cache_hook_table().rebuild_check_tables();
}
