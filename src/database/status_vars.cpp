/*
 * Publishes the design's identity, the routing status and the ratsnest mode as named variables,
 * read afresh from global state at each call. Text, integer and real values go out through the
 * gui_set_variable family, and nothing is cached here. Loading a design runs the unit first and
 * then the design information; the routing status is a separate snapshot that has to be taken
 * again whenever the wiring or the pass records change. Two on/off variables tell readers whether
 * the conflict and pass counts still hold, and a fresh routing snapshot turns both on.
 */
#include "database/status_vars.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/units.h"
#include "runtime/display_hooks.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "runtime/home.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/event_hooks.h"
#include "runtime/product.h"
#include "database/session/switches.h"

namespace {
// Names declared at start-up. The table is not the full set written below: "complete_wire_str",
// for one, is set without being listed.
const char* const kStatusNames[] = {
    "selectedcomp",      "selectednet",     "placedcomp",       "unplaced_comp",     "unplaced_large",
    "unplaced_small",    "locked_comp",     "totalcomp",        "violatedcomp",      "current_wire",
    "reroute_wire",      "connections",     "complete_wire",    "unconnect_wire",    "conflict_wire",
    "conflict_clearance", "conflict_crossing", "conflict_length", "conflict_xtalk",   "new_dpair_mode",
    "units",             "signal_layers",   "power_layers",     "sel_comps_list",    "sel_nets_list",
    "sel_signal_layers", "top_layer_sel",   "bottom_layer_sel", "partial_selection", "zor_dir_path",
    "sh_status",         "smd_pins",        "thru_pins",        "total_pins",        "nofanout_pins",
    "user_home_dir",     "route_pass",      "total_pass",       "total_vias",        "reduction_ratio",
};
// The count 40 is repeated as a literal in declare_status_variables, so adding or removing a name
// means changing both places; this check stops the build when the table alone changes.
static_assert(sizeof kStatusNames / sizeof kStatusNames[0] == 40);

void set_text(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }
void set_on_off(const char* name, bool on) { set_text(name, on ? "on" : "off"); }

// The name with its last extension cut off (the whole name when it has none).
std::string without_extension(const std::string& name) {
  // Only the last dot counts: "amp.v2.dsn" gives "amp.v2", and a name whose only dot comes first,
  // such as ".dsn", gives an empty string.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// Compares addresses and never dereferences the argument, so it can be asked about a pointer whose
// net may be gone. Null gives false; the cost is one walk of the net list.
bool net_in_list(const net_typ* net) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n == net) return true;
  return false;
}
}  // namespace

void declare_status_variables() {
  gui_declare_known_names(kStatusNames, 40);
  set_text("irt_bus_direction", "");
}

void reset_status_vars() { forget_published_unit(); }

void publish_design_info() {
  set_unit_var(current_unit_name());
  set_design_info_vars();
}

void set_design_info_vars() {
  set_text("dd", "/");
  set_text("tool_panel", "on");
  set_text("vidadido", "off");
  set_text("api_build", "off");
  set_text("build_name", version_line());
  set_text("company_name", maker_name());
  const std::string& dir = startup.design_dir;
  const std::string& file = startup.design_name;
  set_text("designDirectory", dir.c_str());
  set_text("designFile", file.c_str());
  // The design's name is the file name without its extension; a dot in the
  // directory ("./boards") must not cut it.
  std::string base = file;
  // For "./boards/amp" the base becomes "amp", which has no dot and stays whole. Cutting the full
  // path instead would find the dot at position 0 and leave an empty name.
  size_t slash = base.rfind('/');
  if (slash != std::string::npos) base = base.substr(slash + 1);
  std::string id = without_extension(base);
  set_text("designID", id.c_str());
  std::string stem = without_extension(file);
  set_text("design_file", stem.c_str());
  set_text("design_file_basename", stem.c_str());
  set_on_off("view_dofile_repaint", do_file_repaint);
  // The fallback covers a null pointer only; an empty word would be published as it is.
  set_text("technology_name", design_kind_word ? design_kind_word : "PCB");
  set_text("product_name", product_title());
  set_text("short_product_name", product_title());
  set_text("start_time", run_start_time_text());
  set_text("version_name", product_version());
}

void set_route_status_vars() {
  gui_set_variable_int("selectednet", 0);
  gui_set_variable_int("selectedcomp", 0);
  gui_set_variable_int("total_pass", 0);
  gui_set_variable_int("partial_selection", 0);
  // Null while there is no current pass; every count taken from it below then falls back to 0, so
  // values of an earlier pass do not linger.
  const route_pass_record* pass = current_pass_record;
  gui_set_variable_int("route_pass", pass ? pass->pass_number : 0);
  gui_set_variable_int("current_wire", pass ? pass->current_wires : 0);
  gui_set_variable_int("reroute_wire", router_reroute_count);
  int connections = count_connections();
  gui_set_variable_int("connections", connections);
  // Taken from the last pass record, not the current one used above, so it has its own null check.
  gui_set_variable_real("reduction_ratio", last_pass_record ? last_pass_record->reduction : 0.0);
  int unrouted = count_unrouted();
  // Rounds to two decimals: 98.7654 becomes 9876.54, then 9877, then 98.77. The text form below is
  // made from this rounded value and shows 98.8.
  double complete = std::round(percent_connected(unrouted, connections) * 100.0) / 100.0;
  gui_set_variable_real("complete_wire", complete);
  char text[64];
  std::snprintf(text, sizeof text, "%0.1f", complete);
  set_text("complete_wire_str", text);
  gui_set_variable_int("unconnect_wire", unrouted);
  gui_set_variable_int("nofanout_pins", nofanout_pin_count);
  // The total is summed from the same four numbers that are published one by one, so the parts add
  // up to it. A new kind of conflict has to join the sum as well as get its own variable.
  int crossing = pass ? pass->crossovers : 0, clearance = pass ? pass->clearances : 0;
  int xtalk = pass ? pass->crosstalk : 0, length = pass ? pass->length_violations : 0;
  gui_set_variable_int("conflict_wire", crossing + clearance + xtalk + length);
  gui_set_variable_int("conflict_length", length);
  gui_set_variable_int("conflict_crossing", crossing);
  gui_set_variable_int("conflict_clearance", clearance);
  gui_set_variable_int("conflict_xtalk", xtalk);
  set_text("new_dpair_mode", "on");
  gui_set_variable_int("signal_layers", design_layer_count);
  gui_set_variable_int("sel_signal_layers", design_layer_count);
  set_text("gui_signal_layers", format_int(design_layer_count));
  gui_set_variable_int("power_layers", plane_layer_count);
  constexpr uint32_t kRouteSelected = 1u << 5;
  // Layer numbers start at 1, so the bottom layer's number equals the layer count. When a record
  // is missing, its variable is left as it was.
  if (layer_typ* top = layer_record(1)) gui_set_variable_int("top_layer_sel", (top->flags & kRouteSelected) ? 1 : 0);
  if (layer_typ* bottom = layer_record(design_layer_count))
    gui_set_variable_int("bottom_layer_sel", (bottom->flags & kRouteSelected) ? 1 : 0);
  net_typ* active = current_net();
  // The membership test must come before the name is read, since the current net may no longer be
  // in the list. The first net stands in for it; with no nets at all, "active_net" keeps its
  // former value.
  if (!active || !net_in_list(active)) active = net_typ::firstNet();
  if (active && active->name) set_text("active_net", active->name);
  if (place_typ* c = place_typ::firstPlace(); c && c->name()) set_text("active_comp", c->name());
  if (current_layer && current_layer->name) set_text("active_layer", current_layer->name);
  // Comes after the counts above, so that the flags turn on only once fresh numbers are out.
  set_text("conflict_count_valid", "on");
  set_text("pass_valid", "on");
  set_text("dg_contain_std_cell", "on");
  set_text("other_clranaly", "on");
  set_text("interactive_popupmenus_mode", "Interactive Route Editing");
  set_text("user_home_dir", user_home_dir_value().c_str());
  set_interactive_popup_vars();
}

// Maps the mode to one variable name and turns that one on. Disabled ratsnests, unlisted modes
// such as 7, and mode 11 without allow_all all end at "show_rats_off".
void set_show_rats_vars(bool allow_all) {
  const char* name = "show_rats_off";
  if (ratsnest_enabled) {
    switch (ratsnest_mode) {
      case 1: name = "show_rats_last"; break;
      case 2: name = "show_rats_placed"; break;
      case 3: name = "show_rats_front"; break;
      case 4: name = "show_rats_back"; break;
      case 5: name = "show_rats_between"; break;
      case 6: name = "show_rats_power"; break;
      case 10: name = "show_rats_selected"; break;
      case 11:
        if (allow_all) name = "show_rats_all";
        break;
      case 12: name = "show_rats_highlighted"; break;
      default: break;
    }
  }
  set_text(name, "on");
}

// These are plain flags, not counters: one validate call cancels any number of earlier invalidate
// calls.
void validate_conflict_count() { set_text("conflict_count_valid", "on"); }
void invalidate_conflict_count() { set_text("conflict_count_valid", "off"); }
void validate_pass_count() { set_text("pass_valid", "on"); }
void invalidate_pass_count() { set_text("pass_valid", "off"); }
