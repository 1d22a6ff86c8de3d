// The antenna rules belong to the IC tools, a floor above the checker; the
// whole-design and area checks run them through this table.  Unset, there
// is nothing to check or announce.
#pragma once

#include <cstdint>
#include <cstdio>

struct antenna_penalty_rules;

struct antenna_check_hooks {
  void (*rule_check)(bool announce) = nullptr;
  void (*area_prepare)(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) = nullptr;
  void (*area_check)(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) = nullptr;
  // The report's view of the rules (the caller deletes it), null when the
  // design has none; and the results in the design framework's rule syntax.
  antenna_penalty_rules* (*penalty_rules)() = nullptr;
  void (*framework_rules)(FILE* f) = nullptr;
};
extern antenna_check_hooks antenna_check_hook_table;

// The checker's names for the calls; in a namespace of their own, since the
// IC tools define the functions themselves under the same names.
namespace antenna_hook {
inline void antenna_rule_check(bool announce) {
  if (antenna_check_hook_table.rule_check) antenna_check_hook_table.rule_check(announce);
}
inline void antenna_area_prepare(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (antenna_check_hook_table.area_prepare) antenna_check_hook_table.area_prepare(xlo, ylo, xhi, yhi);
}
inline void antenna_area_check(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (antenna_check_hook_table.area_check) antenna_check_hook_table.area_check(announce, xlo, ylo, xhi, yhi);
}
}  // namespace antenna_hook
