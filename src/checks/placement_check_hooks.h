// The placement check's pair rules belong to placement, a floor above the
// checker; the checker asks them through this table while it tests a pair.
// Unset, no pair is tested under placement rules and no two pins conflict.
#pragma once

struct shape_typ;

struct placement_check_hooks {
  // Whether a placement check must test the pair: 0 no, 2 both ways, any
  // other value this order only.
  int (*pair_rule)(const shape_typ* a, const shape_typ* b) = nullptr;
  // Whether two pins conflict under the placement check.
  bool (*pin_pair_rule)(const shape_typ* a, const shape_typ* b) = nullptr;
};
extern placement_check_hooks placement_check_hook_table;

// The checker's names for the calls; in a namespace of their own, since
// placement defines the functions themselves under the same names.
namespace placement_check {
inline int placement_pair_rule(const shape_typ* a, const shape_typ* b) {
  return placement_check_hook_table.pair_rule ? placement_check_hook_table.pair_rule(a, b) : 0;
}
inline bool placement_pin_pair_rule(const shape_typ* a, const shape_typ* b) {
  return placement_check_hook_table.pin_pair_rule ? placement_check_hook_table.pin_pair_rule(a, b) : false;
}
}  // namespace placement_check
