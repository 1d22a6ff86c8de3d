// The design below keeps the rule records and asks the rules floor for what
// only the rule compiler knows; this fills in the design's hook tables.

#include "database/rule_compiler_hooks.h"
#include "database/rule_part_hooks.h"
#include "database/rule_record.h"
#include "rules/class_pair_rules.h"
#include "rules/grid_tests.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "rules/regions.h"
#include "rules/rule_lookups.h"
#include "rules/shield_room.h"
#include "rules/via_grid.h"

void install_rule_floor_hooks() {
  // The record's high-speed property and method lists.
  rule_part_hooks& parts = rule_part_hook_table();
  parts.copy_prop_list = hs_prop_copy_list;
  parts.copy_method_list = hs_rule_copy_list;
  parts.clear_method_list = hs_rule_clear;
  parts.clear_prop_list = hs_prop_clear;
  parts.overlay_prop_list = [](rule_typ* target, const rule_typ* source) {
    hs_prop_overlay(target, source);
    hs_prop_prune(target);
  };
  parts.overlay_method_list = [](rule_typ* target, const rule_typ* source) {
    hs_rule_overlay(target, source);
    hs_rule_prune(target);
  };
  parts.prop_list_hash = hs_prop_list_hash;
  parts.method_list_hash = hs_rule_list_hash;
  parts.same_prop_lists = hs_prop_lists_equal;
  parts.same_method_lists = hs_rule_lists_equal;
  // The compiled answers; the current rule of a wire and the refresh of
  // stale rules are installed with the compiled rules themselves.
  rule_compiler_hooks& hooks = rule_compiler_hook_table();
  hooks.region_rule_at = combined_region_rule_at;
  hooks.new_auto_region = new_auto_region;
  hooks.pair_rule_capacity = pair_rule_capacity;
  hooks.read_pair_rule = read_pair_rule;
  hooks.class_pair_rule_value = class_pair_rule_value;
  hooks.wire_length_factor = wire_length_factor;
  hooks.guide_length_factor = guide_length_factor;
  hooks.net_length_factor = net_length_factor;
  hooks.check_wire_grid_against_pitch = check_wire_grid_against_pitch;
  hooks.check_pitch_widths = check_pitch_widths;
  hooks.recheck_all_grids_against_pitch = recheck_all_grids_against_pitch;
  hooks.path_end_off_wire_grid = path_end_off_wire_grid;
  hooks.pin_off_grid = pin_off_grid;
  hooks.via_off_grid = via_off_grid;
  hooks.get_via_grid = get_via_grid;
  hooks.shield_layer_rule = [](rule_typ& working, const wire_typ* wire, int layer) {
    inner_wire_rule_clearances(wire, layer, &working, nullptr);
  };
}
