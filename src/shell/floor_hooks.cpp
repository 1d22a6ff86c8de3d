/*
 * Calls the hook installers of the higher floors one after another, once per process. The
 * installers are declared here by hand, so the name and empty parameter list of each must match
 * its definition or the link fails. A new installer needs both a declaration and a call below;
 * with the declaration alone the program still builds, but its hooks stay unfilled.
 */
#include "shell/floor_hooks.h"

// Each floor that serves a lower one has one installer; the list below is
// the only place that knows them all.
void install_check_table_hooks();

void install_undo_hooks();
void install_component_placement_hooks();
void install_wiring_mark_hooks();
void install_conflict_marker_hooks();
void install_space_design_hooks();
void install_polygon_design_hooks();
void install_space_view_hooks();
void install_placement_model_hooks();
void install_antenna_check_hooks();
void install_placement_check_hooks();
void install_event_hooks();
void install_pending_read_hooks();
void install_runner_undo_hooks();
void install_command_history_hooks();
void install_rule_state_hooks();
void install_object_test_hooks();
void install_wire_grid_hooks();
void install_view_scale_hooks();
void install_output_window_hooks();
void install_display_hooks();
void install_elongation_hooks();
void install_pair_rule_hooks();
void install_swap_command_hooks();
void install_pair_pitch_hooks();
void install_shield_wait_hooks();
void install_compiled_rule_hooks();
void install_status_count_hooks();
void install_pour_gap_hook();
void install_length_rule_count_hook();
void install_wire_end_shrink_hook();
void install_troute_hooks();
void install_shape_owner_hooks();
void install_via_usage_hook();
void install_net_structure_hook();
void install_route_cost_hooks();
void install_visit_grid_hook();
void install_tjunction_hook();
void install_unspike_hook();

void install_floor_hooks() {
  // Later calls return at once. The flag is a plain bool without a lock, so the calls have to come
  // from one thread.
  static bool installed = false;
  if (installed) return;
  // Set before the installers run, so an installer that came back here would return instead of
  // starting the list again.
  installed = true;
  // The calls run in the order written here; the order of the declarations has no effect.
  // install_check_table_hooks, for example, is declared first but runs after
  // install_display_hooks.
  install_undo_hooks();
  install_component_placement_hooks();
  install_wiring_mark_hooks();
  install_conflict_marker_hooks();
  install_space_design_hooks();
  install_polygon_design_hooks();
  install_space_view_hooks();
  install_placement_model_hooks();
  install_antenna_check_hooks();
  install_placement_check_hooks();
  install_event_hooks();
  install_pending_read_hooks();
  install_runner_undo_hooks();
  install_command_history_hooks();
  install_rule_state_hooks();
  install_object_test_hooks();
  install_wire_grid_hooks();
  install_view_scale_hooks();
  install_output_window_hooks();
  install_display_hooks();
  install_check_table_hooks();
  install_pour_gap_hook();
  install_elongation_hooks();
  install_pair_rule_hooks();
  install_swap_command_hooks();
  install_pair_pitch_hooks();
  install_shield_wait_hooks();
  install_compiled_rule_hooks();
  install_status_count_hooks();
  install_length_rule_count_hook();
  install_wire_end_shrink_hook();
  install_troute_hooks();
  install_shape_owner_hooks();
  install_via_usage_hook();
  install_net_structure_hook();
  install_route_cost_hooks();
  install_visit_grid_hook();
  install_tjunction_hook();
  install_unspike_hook();
}
