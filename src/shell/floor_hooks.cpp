#include "shell/floor_hooks.h"

// Each floor that serves a lower one has one installer; the list below is
// the only place that knows them all.

void install_event_hooks();
void install_pending_read_hooks();
void install_runner_undo_hooks();
void install_command_history_hooks();
void install_rule_state_hooks();
void install_object_test_hooks();
void install_wire_grid_hooks();
void install_view_scale_hooks();
void install_output_window_hooks();

void install_floor_hooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  install_event_hooks();
  install_pending_read_hooks();
  install_runner_undo_hooks();
  install_command_history_hooks();
  install_rule_state_hooks();
  install_object_test_hooks();
  install_wire_grid_hooks();
  install_view_scale_hooks();
  install_output_window_hooks();
}
