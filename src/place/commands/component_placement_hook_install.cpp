// The placement side of database/placement_hooks.h: the database tells
// placement of the pins and components it places, and has it place the
// components it makes.
#include "database/placement_hook_table.h"
#include "place/commands/pin_bridges.h"
#include "place/commands/pin_nets.h"
#include "place/commands/place_ops.h"
#include "place/model/fit_view.h"
#include "place/model/part_sections.h"
#include "place/model/place_checks.h"
#include "place/model/place_reports.h"
#include "place/model/place_rules.h"
#include "place/model/placement_grid.h"

// Points slots of the shared placement_hooks table at placement functions, so code that includes
// only the table can call them without the placement headers. Each assignment stands alone, so
// their order is free and a second run stores the same pointers; until the first run the slots
// keep their earlier values. The keepout slots are left untouched here, since
// install_keepout_removal_hooks fills those.
void install_component_placement_hooks() {
  placement_hooks.plc_pin_placed = &::plc_pin_placed;
  placement_hooks.plc_component_placed = &::plc_component_placed;
  placement_hooks.plc_wants_interactive_record = &::plc_wants_interactive_record;
  placement_hooks.plc_place = &::plc_place;
  placement_hooks.plc_add_pins_by_name = &::plc_add_pins_by_name;
  placement_hooks.plc_apply_session_pin_changes = &::plc_apply_session_pin_changes;
  placement_hooks.plc_read_pin_pair = &::plc_read_pin_pair;
  placement_hooks.plc_add_pin_pair = &::plc_add_pin_pair;
  placement_hooks.plc_snap_nearest = &::plc_snap_nearest;
  placement_hooks.plc_snap_coord = &::plc_snap_coord;
  // The one slot here named differently from its function: a call through plc_get_clear runs
  // plc_clear_of_shapes.
  placement_hooks.plc_get_clear = &::plc_clear_of_shapes;
  placement_hooks.plc_check = &::plc_check;
  placement_hooks.component_report_lines = &::component_report_lines;
  placement_hooks.join_component_conductors = &::join_component_conductors;
  placement_hooks.plc_fit_view = &::plc_fit_view;
}
