// The printout of "set" without an option: every setting the set command
// changes, by category, as lines that are themselves set commands.
#include <cstdio>
#include <string>
#include <strings.h>

#include "database/check_settings.h"
#include "checks/check_types.h"
#include "checks/checks.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/properties.h"
#include "database/units.h"
#include "database/reader_state.h"
#include "rules/extraction.h"
#include "rules/routing_controls.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "shell/design_routines.h"
#include "shell/set_command.h"
#include "rules/program_settings.h"
#include "runtime/shell_state.h"

namespace {

void line(const char* name, const char* value) { emit_message("setCmdSyntax", name, value); }
void unspecified(const char* name, const char* syntax) { emit_message("setCmdUnspec", name, syntax); }
void flag(const char* name, int value) { report_set_value(name, value); }
void number(const char* name, int value) { line(name, format_int(value)); }

// A named control: its number, or on/off; unspecified when never set.
void control(const char* name, bool as_number) {
  const ctrl_typ* found = nullptr;
  for (const ctrl_typ* c = first_ctrl(); c && !found; c = c->next)
    if (strcasecmp(c->name, name) == 0) found = c;
  if (!found) {
    unspecified(name, as_number ? "<value>" : "<on|off>");
    return;
  }
  if (as_number) number(name, found->value);
  else line(name, found->value > 0 ? "on" : "off");
}

void heading(const char* category) {
  emit_message("setCmdCategory", category);
  emit_message("blankLine");
}

void print_routing_settings() {
  const program_settings& s = settings;
  const check_settings& cs = design_check_settings;
  const bool ic = is_ic_mode();
  heading("Routing");
  if (ic) {
    flag("clean_follow_global", s.clean_follow_global);
    flag("critic_notches", s.critic_notches);
    flag("enforce_use_array_rule", s.enforce_use_array_rule);
  }
  if (s.crosstalk_report_max_shapes < 0) unspecified("crosstalk_report_max_shapes", "<value>");
  else number("crosstalk_report_max_shapes", s.crosstalk_report_max_shapes);
  static const char* const kApplications[] = {"global", "detail", "both"};
  if (s.bundle_application >= 0 && s.bundle_application <= 2)
    line("bundle_application", kApplications[s.bundle_application]);
  static const char* const kModels[] = {"zor1", "zor1a", "zor2", "zor3"};
  const int model = get_noise_mode();
  if (model == -1) unspecified("crosstalk_model", "<zor1|zor1a|zor2|zor3>");
  else if (model >= 0 && model <= 3) line("crosstalk_model", kModels[model]);
  if (s.crosstalk_report_layers.empty()) {
    unspecified("crosstalk_report_layers", "(layer signal|{<layer_id>})");
  } else {
    std::string clause = "(layer";
    for (int n : s.crosstalk_report_layers)
      if (const layer_typ* l = layer_record(n)) clause += std::string(" ") + l->name;
    clause += ")";
    line("crosstalk_report_layers", clause.c_str());
  }
  line("default_net_coupling", s.default_net_coupling == 1 ? "unfriendly" : "friendly");
  flag("dynamic_pinswap", get_ctrl_value("dynamic_pinswap"));
  flag("force_to_terminal_point", force_to_terminal_point_default);
  flag("gather_wires", s.gather_wires);
  if (s.gtile_size > 0) number("gtile_size", s.gtile_size);
  else unspecified("gtile_size", "<value>");
  flag("include_pins_in_crosstalk", cs.include_pins_in_crosstalk);
  if (!ic) {
    flag("limit_slant_diag_layer", s.limit_slant_diag_layer);
    flag("limit_slant_hv_layer", s.limit_slant_hv_layer);
  }
  if (ic) {
    char text[64];
    format_user_length(s.max_gate_tie_distance, text);
    line("max_gate_tie_distance", text);
  }
  line("noise_calculation", cs.noise_calculation ? "stairstep" : "linear_interpolation");
  flag("offset_via", s.offset_via);
  flag("parallel_crosstalk_shielding", cs.parallel_crosstalk_shielding);
  flag("no_cleanup_after_route", s.no_cleanup_after_route);
  if (ic) {
    number("pe_accuracy", get_pe_accuracy());
    char text[64];
    format_user_length(get_pe_coupling_gap(), text);
    line("pe_coupling_gap", text);
  }
  const rule_typ& pcb = design_default_rule();
  if (pcb.rule_flags & rule_flag_bits::kTaperGiven) {
    const bool up = pcb.rule_flags & rule_flag_bits::kTaperUp, down = pcb.rule_flags & rule_flag_bits::kTaperDown;
    line("pin_width_taper", up && down ? "up_down" : up ? "up" : down ? "down" : "off");
  } else {
    unspecified("pin_width_taper", "<up|down|up_down>");
  }
  const routing_controls& rc = route_controls;
  flag("reroute_order_viols", rc.reroute_order_viols);
  flag("restrictive_order_viols", rc.restrictive_order_viols);
  flag("rotate_via", rotate_via);
  flag("rotate_jumper_via", s.rotate_jumper_via);
  flag("roundoff_rotation", rc.roundoff_rotation);
  flag("bbv_ctr2ctr", cs.bbv_ctr2ctr);
  flag("microvia", microvia);
  flag("route_to_trunk", s.route_to_trunk);
  const int stub = get_ctrl_value("stub_viols_cost");
  if (stub == -1) line("stub_viols_cost", "on");
  else if (stub == 0) line("stub_viols_cost", "off");
  else number("stub_viols_cost", stub);
  if (!ic) flag("diagonal_mode", s.diagonal_mode);
  flag("route_to_fanout_only", rc.route_to_fanout_only);
  line("noise_accumulation", cs.noise_accumulation ? "RSS" : "linear");
  flag("search_tapering", search_tapering);
  if (ic) flag("shrink_wire_for_via", rc.shrink_wire_for_via);
  line("sort_crosstalk_report", s.sort_crosstalk_report ? "by_noisiest_shapes" : "off");
  if (s.tandem_depth < 0) unspecified("tandem_depth", "<value>");
  else number("tandem_depth", s.tandem_depth);
  if (ic) number("taper_via_array", s.taper_via_array);
  flag("dynamic_virtual_pin", s.dynamic_virtual_pin);
  emit_message("blankLine");
}

void print_interactive_settings() {
  const program_settings& s = settings;
  heading("Interactive");
  flag("auto_merge_polygon", s.auto_merge_polygon);
  flag("cut_mode_splits_wires", s.cut_mode_splits_wires);
  flag("edit_abort_uses_undo", s.edit_abort_uses_undo);
  flag("push_shape", s.push_shape);
  flag("select_fully_enclosed_only", s.select_fully_enclosed_only);
  emit_message("blankLine");
}

void print_checking_settings() {
  const program_settings& s = settings;
  heading("Checking");
  flag("same_net_checking", check_type_on(check_bit::kSameNet));
  if (is_ic_mode()) {
    flag("corner_corner_check", check_type_on(check_bit::kCornerCorner));
    flag("weak_connect_check", s.weak_connect_check);
    flag("boundary_inter_layer_check", s.boundary_inter_layer_check);
    flag("antenna_rule", check_type_on(check_bit::kAntennaRule));
  }
  emit_message("blankLine");
}

void print_other_settings() {
  const program_settings& s = settings;
  const bool ic = is_ic_mode();
  heading("Other");
  control("checking_trim_by_pin", false);
  flag("connect_before_check", s.connect_before_check);
  control("dloop", false);
  if (!ic) flag("flag_acute", s.flag_acute);
  flag("new_polygon_decomposition", new_polygon_decomposition);
  if (ic) flag("trim_extensions", route_controls.trim_extensions);
  flag("unknown_user_property_warning", s.unknown_user_property_warning);
  control("update_interval", true);
  if (ic) flag("cutting_to_comp_outline", s.cutting_to_comp_outline);
  emit_message("blankLine");
}

}  // namespace

void print_set_options() {
  emit_message("blankLine");
  print_routing_settings();
  // Stand-in until placement and the GUI print their own settings: their
  // categories are left out.
  print_interactive_settings();
  print_checking_settings();
  print_other_settings();
}
