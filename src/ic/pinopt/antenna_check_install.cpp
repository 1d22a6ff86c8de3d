#include "checks/antenna_hooks.h"
#include "ic/pinopt/antenna_check.h"

// The IC tools run the antenna rules for the checker.
void install_antenna_check_hooks() {
  antenna_check_hook_table.rule_check = antenna_rule_check;
  antenna_check_hook_table.area_prepare = antenna_area_prepare;
  antenna_check_hook_table.area_check = antenna_area_check;
  antenna_check_hook_table.penalty_rules = find_missing_antenna_rules;
  antenna_check_hook_table.framework_rules = antenna_write_framework_rules;
}
