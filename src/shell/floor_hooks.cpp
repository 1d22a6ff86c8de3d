#include "shell/floor_hooks.h"

void install_undo_hooks();
void install_component_placement_hooks();
void install_wiring_mark_hooks();
void install_conflict_marker_hooks();

// Each floor that serves a lower one has one installer; the list below is
// the only place that knows them all.

void install_space_design_hooks();
void install_space_view_hooks();

void install_placement_model_hooks();
void install_antenna_check_hooks();
void install_placement_check_hooks();
void install_floor_hooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  install_undo_hooks();
  install_component_placement_hooks();
  install_wiring_mark_hooks();
  install_conflict_marker_hooks();
  install_space_design_hooks();
  install_space_view_hooks();
  install_placement_model_hooks();
  install_antenna_check_hooks();
  install_placement_check_hooks();
}
