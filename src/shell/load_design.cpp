#include "shell/load_design.h"
#include "checks/design_defaults.h"
#include "gui/draw/debug_markers.h"
#include "gui/shell/layer_panel.h"

#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/elongation.h"
#include "rules/method_rules.h"
#include "database/figures/design_bounds.h"

#include <cstdio>

#include "database/check_settings.h"
#include "checks/check_types.h"
#include "checks/component_lookup.h"
#include "checks/connection_order.h"
#include "reader/design_setup.h"
#include "route/fanout/fanout_rule.h"
#include "database/electrical_units.h"
#include "database/markers.h"
#include "checks/report_columns.h"
#include "checks/routing_status.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/rebuild.h"
#include "database/summary.h"
#include "database/ic/device_rules.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rows.h"
#include "output/dummy_chip_file.h"
#include "place/commands/pin_nets.h"
#include "place/commands/same_name_join.h"
#include "place/engine/zone_density.h"
#include "place/model/analysis_views.h"
#include "place/model/place_model.h"
#include "place/model/place_properties.h"
#include "reader/colors_section.h"
#include "database/wire_data_index.h"
#include "reader/global_wiring.h"
#include "reader/session_file.h"
#include "rules/grid_tests.h"
#include "route/fanout/via_table.h"
#include "database/routing/wire_grid.h"
#include "reader/wiring_section.h"
#include "reader/design_reader.h"
#include "reader/inter_layer_records.h"
#include "database/keywords.h"
#include "reader/fromto_reader.h"
#include "reader/keepouts.h"
#include "reader/network_rules.h"
#include "reader/library_section.h"
#include "reader/net_rule_checks.h"
#include "reader/network_section.h"
#include "reader/parser_section.h"
#include "reader/placement_section.h"
#include "database/reader_state.h"
#include "database/design_rule_settings.h"
#include "reader/shape_descriptor.h"
#include "reader/structure_section.h"
#include "route/cleanup/component_conductors.h"
#include "route/cleanup/must_join.h"
#include "route/cleanup/refresh.h"
#include "route/compaction/alignment.h"
#include "route/control/route_costs.h"
#include "route/shield/shield_deferred.h"
#include "database/routing/router_state.h"
#include "rules/compiled_rules.h"
#include "database/rules.h"
#include "rules/rule_reset.h"
#include "runtime/messages.h"
#include "route/global/groute_model.h"
#include "route/global/layer_pair_division.h"
#include "route/global/smart_grids.h"
#include "route/fanout/grid_settings.h"
#include "route/bus_power/proute_pass.h"
#include "route/track/troute_state.h"
#include "route/maze/maze_state.h"
#include "route/maze/via_models.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/termination.h"
#include "selection/user_mode.h"
#include "database/session/switches.h"

namespace {

void syntax_error_exit_line() {
  out_printf("# Input design file had a syntax error.\n");
  std::fflush(stdout);
}

void reset_design_lists() {
  set_default_electrical_units();
  reset_connection_order();
  clear_layer_references();
  reset_reader_state();
  reset_parser_settings();
  reset_shape_reader();
  reset_keepout_reader();
  reset_structure_reader();
  // A new design starts without the grids and via table of the last one.
  reset_grids();
  // The smart grids were the last design's named grids.
  route_grids.smart_wire_on = route_grids.smart_via_on = false;
  reset_layer_pitches();
  reset_grid_conflict_reports();
  reset_outline_gap();
  reset_via_table();
  // The maze's via models are kept by via and padstack record: a new
  // design's via may take over a freed one's record and, with it, a model
  // of the last design's pad size and spacings.
  forget_via_models();
  reset_global_router();
  forget_troute_state();
  forget_maze_ends();
  // The power router keeps nets, wires and trunks across its commands.
  forget_power_route_state();
  // The must-join assignment runs once per design, with the new design's
  // own prefixes for the nets it makes.
  reset_must_join_nets(true);
  // The alignment groups name the last design's components.
  set_component_alignments({});
  reset_layer_pair_division();
  reset_design_rule_settings();
  reset_class_reader();
  reset_inter_layer_state();
  reset_device_rules();
  reset_dlp_comp_types();
  reset_dlp_rows();
  forget_density_analysis();
  // The crossing counts were the last design's.
  plc_eval_flag(1, false);
  reset_same_name_joins();
  reset_shield_pass();
  design_colors_read = false;
  // The panel keys its switches by layer records, which the last design
  // freed: a new design's layer could take over an old one's hidden mark.
  reset_layer_panel();
  // The debug markers stand on the last design's corners.
  clear_debug_markers();
  design_check_settings = check_settings();
  reset_parking();
  via_at_smd_given = false;
  reset_library_reader();
  reset_network_reader();
  reset_net_rule_checks();
  rule_marks = rule_use_marks();
  design_has_virtual_pins = false;
  components_added_by_definition().clear();
  reset_wiring_reader();
  // The areas drawn for the dummy chip lay over the last design: its
  // blocks would become the new design's chip.
  clear_dummy_areas();
  reset_global_wiring();
  reset_session_reader();
  reset_data_indexes();
  // The counts of the summary and the status file are the new design's.
  invalidate_connection_count();
}

}  // namespace

void report_load_conflicts() {
  // Before any check has counted them there are no totals to report: a
  // line of zeros would say the design is clean.
  const route_pass_record* p = current_pass_record;
  if (!p) return;
  const int total =
      p->reported_crossovers + p->reported_clearances + p->crosstalk + p->length_violations + p->polygon_conflicts;
  emit_message("miscInfoAgain", format_int(total), format_int(p->reported_crossovers), format_int(p->reported_clearances),
               format_int(p->crosstalk), format_int(p->length_violations), format_int(p->polygon_conflicts));
}

void load_design(const char* path, bool complete) {
  design_loading = true;
  error_log_mode = true;
  set_fanout_words();
  reset_constraint_model();
  reset_design_lists();
  reset_routing_controls();
  clear_user_costs();
  reset_rules();
  reset_no_value_rule();
  reset_compiled_rules();
  reset_method_rule_marks();
  // The method table follows the mode the design is read in.
  register_methods();
  reset_placement_model();
  // Stand-in until the high-speed rules keep state of their own to reset
  // (the class-pair rules go with reset_rules, the check types follow):
  // only the pin lookup counts start again.
  reset_pin_lookup_counts();
  // The check types start from the defaults of the program's mode; the
  // design's control options then adjust them.
  init_check_options();
  set_pending_markers_file(startup.has_markers ? startup.marker_file.c_str() : nullptr);
  make_design_record(path);
  if (design_record_typ* r = current_design_record())
    r->base_name = string_arena_add(make_path(output_directory(), "design"));
  int result;
  try {
    result = read_design_or_session(path, startup.turbo_lexer, true, complete);
  } catch (const ZORTerminationReason& end) {
    design_loading = false;
    error_log_mode = false;
    if (end.code == 5) syntax_error_exit_line();
    throw;
  }
  if (result != 0) {
    design_loading = false;
    error_log_mode = false;
    syntax_error_exit_line();
    throw ZORTerminationReason(5);
  }
  design_kind_word = string_arena_add(design_technology());
  // The report tables size their name columns by the names just read.
  note_design_name_widths();
  print_area_info(nullptr, word_is(design_technology(), "MCM") || word_is(design_technology(), "substrate"));
  // Stand-in until the structure reader keeps its boundary records for the
  // bounds computation, which also reports the limits: the signal bounds
  // that the routing passes test connections against are the reader's
  // signal boundary.
  signal_bounds = signal_boundary_box();
  // The via keep-out grid read with the structure needs the signal
  // bounds for its lines.
  if (!startup.image_sampler) build_via_keepout_grid();
  // The routing view of what was read: netless wiring claimed, wire ends
  // tied to the terminals they reach, nets joined where copper joins them,
  // then broken into connections (the reader has cut the IC cells'
  // keepouts open round their pins by then).  Stand-in until the router's
  // set-up exists: nothing else of the load's routing preparation runs here.
  if (!startup.image_sampler) refresh_read_wiring();
  // The unconnected pins join the unused-pins net the file brought, so
  // that its escapes reach their pads.
  if (!startup.image_sampler) attach_all_unused_pins();
  plc_add_waiting_pin_pairs();
  // The supplies are known now: the parts that only join them are capacitors.
  plc_check_image_origins();
  design_modified_flag = false;
  router_current_net = net_typ::firstNet();
  // Stand-in until the view-only check runs after a load (checking here
  // changes how a wires file read afterwards is cut at its junctions): the
  // rules are marked for rebuilding as it would do first, and no conflict
  // total is reported, since none has been counted.
  if (!startup.no_check && !startup.image_sampler && !startup.pin_opt) invalidate_rule_cache();
  tabulate_routing(nullptr);
  // The status file shows the loaded design before any pass rewrites it.
  write_status_file();
  report_load_conflicts();
  check_default_rules();
  start_select_mode(kUserModeMeasure);
  error_log_mode = false;
  design_loading = false;
}
