// The router's and the checker's side of the elongation's hook: the length
// window of a wire, the length set-up, the conflict test of a segment not
// yet in the zone index, the clearance of a pair and the merging of a
// changed wire; and the queue of length reports asked for during a pause.
#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/crosstalk.h"
#include "checks/length_report.h"
#include "checks/wire_shapes.h"
#include "database/routing/conn_limits.h"
#include "database/routing/pair_rules.h"
#include "route/control/length_limits.h"
#include "route/fanout/pin_arrays.h"
#include "route/pairs/pair_pitch.h"
#include "rules/elongation.h"

void install_elongation_hooks() {
  elongation_hooks& h = elongation_hook_table();
  h.length_window = [](wire_typ* wire, int32_t* upper, int32_t* lower) {
    get_wire_length_window(wire, upper, lower, true);
  };
  h.long_minimum = [] { return connection_lengths.min_beyond_estimate; };
  h.setup_length_rules = setup_length_rules;
  // Virtual pins, placement and the checks read a from-to's length window.
  set_conn_length_rule_hook(fromto_length_rule_limits);
  h.shape_conflicts = [](shape_typ* s) { return object_has_conflict(s); };
  h.clearance = [](shape_typ* a, shape_typ* b, int layer) { return objects_conflict(a, b, layer); };
  h.merge_zoned_chain = unspike_zoned_wires;
  h.check_wire_corners = [](wire_typ* wire) {
    check_wire_segment_directions(wire);
    check_acute_angle(wire);
  };
  h.check_wire_directions = [](wire_typ* wire) { check_wire_segment_directions(wire); };
  h.exit_blocked = pin_exit_blocked;
  h.set_pair_grids_aside = [](const wire_typ* wire) {
    const bool kept = dp_snap_to_grid_on;
    dp_init_snap_to_grid(wire);
    const bool snaps = dp_snap_to_grid_on;
    dp_snap_to_grid_on = kept;
    if (snaps || dp_layer_grids_saved()) return false;
    dp_save_layer_grids();
    return true;
  };
  h.restore_layer_grids = dp_restore_layer_grids;
  h.prepare_fast_length_check = compute_crosstalk_limits;
  h.fast_length_check_active = [] {
    const crosstalk_limits& l = current_crosstalk_limits();
    return l.active() || l.noise_nets > 0;
  };
  h.fast_length_check = check_wire_crosstalk;
  // The length report asked for during a pause waits for the router's
  // next length set-up.
  length_report_hooks& reports = length_report_hook_table();
  reports.queue_report_length = queue_length_report;
  reports.queue_report_place_length = queue_place_length_report;
  reports.setup_length_rules = [] {
    if (length_setup_suspended()) return false;
    setup_length_rules();
    return true;
  };
}
