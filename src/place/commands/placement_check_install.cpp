#include "checks/placement_check_hooks.h"
#include "place/commands/place_ops.h"

// Placement answers the checker's pair-rule questions.
void install_placement_check_hooks() {
  placement_check_hook_table.pair_rule = placement_pair_rule;
  placement_check_hook_table.pin_pair_rule = placement_pin_pair_rule;
}
