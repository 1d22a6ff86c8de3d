#include "gui/shell/app_modes.h"

#include <cstdio>
#include <string>

#include "database/design.h"
#include "database/reader_state.h"
#include "database/session/switches.h"
#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "gui/toolkit/menu.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

// The status each mode had when the other was entered, so that coming back
// to a mode gives its status back; empty until then.
std::string remembered_routing_status;
std::string remembered_placement_status;
bool trans_feature = true;
bool placement_allowed = true;

std::string variable_text(const char* name) {
  char* text = gui_get_variable_string(name, 1);
  std::string s = text ? text : "";
  free_string(text);
  return s;
}

void set_variable(const char* name, const std::string& value) { gui_set_variable(name, value.c_str(), nullptr, 2); }

bool is_routing_status(const std::string& s) { return s == "irouting" || s == "routing"; }
bool is_placement_status(const std::string& s) { return s == "iplacement" || s == "placement"; }

void enter_routing(const char* status) {
  const std::string prev = variable_text("status_mode");
  if (is_placement_status(prev)) remembered_placement_status = prev;
  set_mode_menu("iroute_menu");
  if (is_ic_mode()) set_variable("plc_meta_mode", "off");
  if (status) set_variable("status_mode", status);
  else if (!remembered_routing_status.empty()) set_variable("status_mode", remembered_routing_status);
  else set_variable("status_mode", is_routing_status(prev) ? prev : "irouting");
  set_variable("new_dpair_mode", "on");
}

void enter_placement(const char* status) {
  const std::string prev = variable_text("status_mode");
  if (is_routing_status(prev)) remembered_routing_status = prev;
  if (is_ic_mode()) set_variable("plc_meta_mode", plc_mode_allowed() ? "on" : "off");
  set_mode_menu("iplace_menu");
  if (status) set_variable("status_mode", status);
  else if (!remembered_placement_status.empty()) set_variable("status_mode", remembered_placement_status);
  else set_variable("status_mode", is_placement_status(prev) ? prev : "iplacement");
}

}  // namespace

void set_trans_feature(bool on) {
  if (!is_ic_mode()) return;
  trans_feature = on;
  const std::string mode = variable_text("meta_mode");
  set_variable("gui_trans_feature", on && (mode == "routing" || mode == "placement") ? "on" : "off");
  gui_update_listvar("rep_specify");
}

bool plc_mode_allowed() {
  if (!is_ic_mode()) return true;
  if (placement_allowed && host_cad_name && strings_equal(host_cad_name, "YARB", false)) placement_allowed = false;
  return placement_allowed;
}

namespace gui_display {
void set_meta_mode(const char* mode, const char* status) {
  const std::string name = mode ? mode : "";
  if (startup.dataprep) {
    set_variable("meta_mode", "vidadido");
    set_mode_menu("vidadido_menu");
    set_variable("status_mode", status ? status : "iplacement");
    set_trans_feature(trans_feature);
    return;
  }
  if (name == "routing" || name == "placement" || name == "polygon") set_variable("meta_mode", name);
  if (name == "routing") {
    enter_routing(status);
  } else if (name == "placement") {
    enter_placement(status);
  } else if (name == "polygon") {
    set_variable("status_mode", "polygon");
    set_mode_menu("polygon_menu");
  } else if (trace_output_on) {
    out_printf("## %s is not a valid application mode\n", name.c_str());
  }
  set_trans_feature(trans_feature);
}
}  // namespace gui_display

void setup_meta_mode() {
  int code = 0;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return;
  gui_display::set_meta_mode(name.c_str(), nullptr);
}

void reset_app_modes() {
  remembered_routing_status.clear();
  remembered_placement_status.clear();
}
