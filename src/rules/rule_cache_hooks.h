// The checker keeps tables derived from the compiled rules (layer-pair
// clearances, contact spacings).  The rule cache sits below the checker, so
// it asks for their rebuild through this hook, which the checks floor fills
// in; unset (nothing above installed), a recompilation rebuilds nothing else.
#pragma once

struct wire_typ;

struct rule_cache_hooks {
  // Rebuilds the checker's tables that follow the rules; called whenever the
  // rules are recompiled.
  void (*rebuild_check_tables)() = nullptr;
  // Fits the router's via table to the vias the wire's rule allows, once its
  // rule is current (the table lives with the router, above the rules).
  void (*prepare_wire_vias)(const wire_typ* wire) = nullptr;
};

inline rule_cache_hooks& rule_cache_hook_table() {
  static rule_cache_hooks hooks;
  return hooks;
}

inline void rebuild_rule_check_tables() {
  if (rule_cache_hook_table().rebuild_check_tables) rule_cache_hook_table().rebuild_check_tables();
}

inline void prepare_vias_for_wire(const wire_typ* wire) {
  if (rule_cache_hook_table().prepare_wire_vias) rule_cache_hook_table().prepare_wire_vias(wire);
}
