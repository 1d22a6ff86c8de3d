/*
 * Delegates to the rule modules' own resets in turn, keeps no state itself and clears rule
 * templates last.
 */
#include "rules/rule_reset.h"

#include "database/rule_record.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "rules/noise_tables.h"
#include "rules/regions.h"

void reset_rules() {
  reset_class_pair_rules();
  reset_layer_rule_states();
  reset_layer_coupling_table();
  reset_regions();
  reset_noise_model();
  reset_rule_templates();
}
