// The PCB rules and routing setup: "setup_form pcb_rules", which brings
// the PCB level and the design-wide settings of some thirty forms up to
// date at once, and the single forms: the routing limits, the seed-via
// distance, the split views, the layers of the forced test points and the
// change-wire width.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "database/check_settings.h"
#include "database/design_rule_settings.h"
#include "database/electrical_units.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/properties.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "geometry/check_kinds.h"
#include "geometry/clearance_tests.h"
#include "gui/shell/setup_form.h"
#include "interactive/edit/change_wire.h"
#include "interactive/edit/edit_options.h"
#include "route/control/seed_vias.h"
#include "rules/program_settings.h"
#include "rules/routing_controls.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/number_texts.h"
#include "runtime/output.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

namespace {

void pcb_form_set(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

void pcb_form_integer(const char* name, int value) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", value);
  pcb_form_set(name, text);
}

void pcb_form_length(const char* name, int32_t length) {
  char text[64];
  pcb_form_set(name, format_length_field(length, text));
}

void pcb_form_switch(const char* name, bool on) { pcb_form_set(name, on ? "on" : "off"); }

void pcb_form_offset(const char* name, int32_t offset) {
  char text[64];
  pcb_form_set(name, format_real_trimmed(offset, text, 4));
}

void write_via_grid() {
  int32_t xs, ys, xo, yo;
  const grid_info_typ* g = global_via_grid();
  read_axis_grids(g, g, &xs, &ys, &xo, &yo);
  pcb_form_length("pcb_via_grid_x", xs);
  pcb_form_length("pcb_via_grid_y", ys);
  pcb_form_offset("pcb_via_grid_x_off", xo);
  pcb_form_offset("pcb_via_grid_y_off", yo);
  pcb_form_switch("set_offset_via", settings.offset_via);
  pcb_form_switch("set_rotate_via", rotate_via);
}

void write_viakeepout_grid() {
  int32_t xs, ys, xo, yo;
  get_viakeepout_grid(&xs, &ys, &xo, &yo);
  pcb_form_length("pcb_viak_grid_x", xs);
  pcb_form_length("pcb_viak_grid_y", ys);
  pcb_form_length("pcb_viak_grid_x_off", xo);
  pcb_form_length("pcb_viak_grid_y_off", yo);
}

// The route setup form's diagonal choice: diagonals forbidden, allowed,
// or always tried; any other setting shows none of the three.
void write_dialog_route() {
  for (const char* name : {"dialog_route_on", "dialog_route_off", "dialog_route_always"}) pcb_form_switch(name, false);
  const bool forbidden = route_controls.diagonals_forbidden;
  const int mode = settings.diagonal_mode;
  if (forbidden && mode == 0) pcb_form_switch("dialog_route_off", true);
  else if (!forbidden && mode == 0) pcb_form_switch("dialog_route_on", true);
  else if (!forbidden && mode == 4) pcb_form_switch("dialog_route_always", true);
}

void write_emi_standards() {
  // In the order of the standard's codes 1 to 7.
  static const char* const kStandards[] = {"pcb_emi_fcc_a",   "pcb_emi_fcc_b",        "pcb_emi_cispr_a",
                                           "pcb_emi_cispr_b", "pcb_emi_user_def",     "pcb_emi_vcci_class_1",
                                           "pcb_emi_vcci_class_2"};
  for (int i = 0; i < 7; ++i) pcb_form_switch(kStandards[i], design_rules.emission_class == i + 1);
  char text[64];
  std::snprintf(text, sizeof text, "%0.4f", design_rules.emission_user_limit);
  pcb_form_set("pcb_emi_user_def_tf", text);
  std::snprintf(text, sizeof text, "%0.4f", design_rules.emission_design_margin);
  pcb_form_set("pcb_emi_dsg_margin_tf", text);
  pcb_form_switch("pcb_emi_dsg_margin", std::fabs(design_rules.emission_design_margin - 10.0) > 0.0001);
  pcb_form_length("pcb_emi_ground_return_horizontal", design_rules.ground_return_horizontal);
  pcb_form_length("pcb_emi_ground_return_vertical", design_rules.ground_return_vertical);
}

void write_defer_shield(const char* level, const rule_typ& rule) {
  const uint32_t code = (rule.rule_flags & rule_flag_bits::kDeferShieldMask) >> rule_flag_bits::kDeferShieldShift;
  pcb_form_switch((std::string(level) + "_defer_shield").c_str(), code == 2);
}

}  // namespace

// Stand-in until the pair rule section, the measure form and the other
// interactive routing option writers (best via, additive
// edits, edit cursor, bus spacing, automatic push, route mode and length
// chart, edit type and segment style, multi-pin connect) are built: the PCB
// forms show those as the forms left them.
void setup_pcb_rules() {
  const rule_typ& pcb = design_default_rule();
  write_wire_grid();
  write_via_grid();
  write_measure_grid();
  pcb_form_integer("tandem_depth", settings.tandem_depth >= 0 ? settings.tandem_depth : is_ic_mode() ? 2 : 1);
  write_viakeepout_grid();
  pcb_form_length("pcb_smd_escape", get_ctrl_value("escape_limit"));
  pcb_form_length("pcb_min_shield", get_ctrl_value("min_shield"));
  pcb_form_switch("same_net_checking", same_net_checking());
  pcb_form_switch("ave_pair_length", route_controls.average_pair_length);
  pcb_form_switch("measure_from_via_edge", design_check_settings.bbv_ctr2ctr);
  pcb_form_switch("pcb_force_term_pt", force_to_terminal_point_default);
  pcb_form_switch("xtalk_linear", design_check_settings.crosstalk_model == 0);
  pcb_form_switch("xtalk_stair", design_check_settings.crosstalk_model == 1);
  char text[64];
  std::snprintf(text, sizeof text, "%.4f",
                static_cast<double>(route_controls.default_via_resistance) / electrical_resolution(3));
  pcb_form_set("pcb_time_default_via_resistance", text);
  write_rule_sections("pcb", &pcb, nullptr);
  const int soft_fence = get_ctrl_value("soft_fence");
  const bool soft = soft_fence != -1 && soft_fence != 0;
  pcb_form_switch("soft_fence", soft);
  pcb_form_switch("hard_fence", !soft);
  pcb_form_switch("a_merge_poly", settings.auto_merge_polygon);
  write_testpoint_section("pcb", &pcb);
  write_testpoint_section("pr", &pcb);
  write_tie_section("ic", &pcb);
  write_dialog_route();
  write_strapping_section("ic", &pcb);
  write_emi_standards();
  write_defer_shield("pcb", pcb);
  setup_set_via_pattern();
  write_layer_width_flag("pcb", &pcb, nullptr);
  write_check_type_switches(configured_check_types, "s");
  char* mode = gui_get_variable_string("setup_iroute_option_mode", 0);
  if (!mode || !*mode) pcb_form_set("setup_iroute_option_mode", "general");
  free_string(mode);
  pcb_form_switch("iroute_pin_snap", irt_pin_snap());
  irt_set_viasearch(irt_via_search(), irt_via_site_mode());
  irt_set_allow_jog(irt_allow_jog());
}

// The variables carry no level name: the limits form shows the PCB rule's.
void setup_limits() {
  const rule_typ& pcb = design_default_rule();
  pcb_form_integer("limit_cross", pcb.limit_crossings);
  pcb_form_integer("limit_via", pcb.limit_vias);
  pcb_form_integer("limit_bend", pcb.limit_bends);
  pcb_form_length("limit_way", pcb.limit_way);
}

void setup_seedvia() { pcb_form_length("seedvia_min", seed_via_distance()); }

void setup_split_views() { pcb_form_integer("num_views", std::clamp(get_ctrl_value("graphing"), 1, 8)); }

// The room and keep-out forms run it for the names of the outer layers.
void setup_force_via() {
  const layer_typ* top = design_layer_count > 0 ? layer_record(1) : nullptr;
  const layer_typ* bottom = design_layer_count > 0 ? layer_record(design_layer_count) : nullptr;
  pcb_form_set("top_layer", top && top->name ? top->name : "");
  pcb_form_set("bottom_layer", bottom && bottom->name ? bottom->name : "");
  // The power router's forms show the PCB rule's test points again.
  write_testpoint_section("pcb", &design_default_rule());
  write_testpoint_section("pr", &design_default_rule());
}

void setup_changewire() { pcb_form_set("edit_width", format_dbu(change_wire_width())); }
