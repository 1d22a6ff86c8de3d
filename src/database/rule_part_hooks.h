// A rule record may carry high-speed properties and method limits, whose
// lists the rules floor keeps.  The record is copied, cleared and overlaid
// here, below the rules, so it reaches those lists through this table, which
// the rules floor fills in; unset (no rules floor installed) no record holds
// such a list, and each entry does nothing.
#pragma once

#include <cstdint>

struct rule_typ;

struct rule_part_hooks {
  // Appends copies of the source's property and method lists to the target's.
  void (*copy_prop_list)(rule_typ* target, const rule_typ* source) = nullptr;
  void (*copy_method_list)(rule_typ* target, const rule_typ* source) = nullptr;
  // Lets the list go: freed when the rule owns it.
  void (*clear_method_list)(rule_typ* rule) = nullptr;
  void (*clear_prop_list)(rule_typ* rule) = nullptr;
  // Overlays the source's entries onto the target's list, then drops the
  // entries left without a value.
  void (*overlay_prop_list)(rule_typ* target, const rule_typ* source) = nullptr;
  void (*overlay_method_list)(rule_typ* target, const rule_typ* source) = nullptr;
  // A list's content, entry by entry in list order: a merged rule holds a
  // copy of each list it takes, so two records with equal lists share one
  // shared rule only when the lists are compared and hashed by what they hold.
  uint32_t (*prop_list_hash)(const rule_typ* rule) = nullptr;
  uint32_t (*method_list_hash)(const rule_typ* rule) = nullptr;
  bool (*same_prop_lists)(const rule_typ* a, const rule_typ* b) = nullptr;
  bool (*same_method_lists)(const rule_typ* a, const rule_typ* b) = nullptr;
};

inline rule_part_hooks& rule_part_hook_table() {
  static rule_part_hooks hooks;
  return hooks;
}
