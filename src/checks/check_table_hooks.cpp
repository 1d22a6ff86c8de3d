// The checker's side of the rule cache's hook: the layer-pair clearance and
// contact spacing tables and the test-point halo are rebuilt each time the
// rules are recompiled.

#include "checks/check_state.h"
#include "checks/optimize_queries.h"
#include "database/layer_pair_clearance.h"
#include "rules/rule_cache_hooks.h"

void install_check_table_hooks() {
  rule_cache_hook_table().rebuild_check_tables = [] {
    build_layer_pair_clearance_table();
    build_contact_spacing_table();
    compute_testpoint_halo();
  };
}
