// The option forms of the router and the interactive tools: costs and
// taxes on the form's scale, the bus spacing override, the move and copy
// defaults, the check types and a rule level's time rule mode.  The forms'
// own command templates send the edited values back as "cost", "tax",
// "edit_rotate_default", "setup_check" ... lines.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "checks/check_types.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "database/library.h"
#include "interactive/edit/change_via.h"
#include "gui/shell/setup_form.h"
#include "route/control/route_costs.h"
#include "runtime/strings.h"
#include "undo/irt_state_undo.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

void set_form_variable(const std::string& name, const char* value) {
  gui_set_variable(name.c_str(), value, nullptr, 2);
}

void set_switch(const std::string& name, bool on) { set_form_variable(name, on ? "on" : "off"); }

void set_number(const std::string& name, const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  set_form_variable(name, text);
}

// -- costs -------------------------------------------------------------------

struct cost_kind {
  const char* name;
  int32_t router_cost_record::*field;
};

// In the order the form's fields are written.
constexpr cost_kind kCostKinds[] = {
    {"cross", &router_cost_record::crossing},   {"via", &router_cost_record::via},
    {"off_grid", &router_cost_record::off_grid}, {"off_center", &router_cost_record::off_center},
    {"side_exit", &router_cost_record::side_exit}, {"squeeze", &router_cost_record::squeeze},
};

// Internal costs on the form's scale, whose top is 100: the inverse of the
// cost reader's scale (low 8, medium 25, high 100, forbidden 2048).
double cost_form_value(double cost) {
  if (cost <= 25) return cost;
  if (cost <= 100) return (cost - 25) / 3 + 25;
  if (cost < 2048) return (cost - 100) / 38 + 50;
  return 100;
}

// Integer costs divide as integers: 2000 to 2037 show as 100, 2038 to 2047
// as 101, 2048 and above (forbidden) as 100 again.
int32_t cost_form_value(int32_t cost) {
  if (cost <= 25) return cost;
  if (cost <= 100) return (cost - 25) / 3 + 25;
  if (cost < 2048) return (cost - 100) / 38 + 50;
  return 100;
}

// The tax as a factor: a negative (unset) tax shows as 1.
double tax_factor(double tax) { return tax < 0 ? 1.0 : tax * 0.01; }

}  // namespace

void setup_costs() {
  const double way = cost_form_value(user_costs.way);
  const double rounded = std::round(way);
  if (rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())
    set_number("cost_way", "%.0f", rounded);
  set_number("tax_way", "%g", tax_factor(user_taxes.way));
  for (const cost_kind& k : kCostKinds) {
    set_number(std::string("cost_") + k.name, "%.0f", cost_form_value(user_costs.*k.field));
    set_number(std::string("tax_") + k.name, "%g", tax_factor(user_taxes.*k.field));
  }
}

// -- move and copy defaults --------------------------------------------------

namespace {

const char* mirror_name(int32_t mirror) {
  switch (mirror) {
    case 3: return "xy";
    case 2: return "x";
    case 1: return "y";
    default: return "off";
  }
}

void set_mirror_switches(const char* prefix, int32_t mirror) {
  const char* chosen = mirror_name(mirror);
  for (const char* name : {"off", "x", "y", "xy"})
    set_switch(std::string(prefix) + name, std::strcmp(name, chosen) == 0);
}

}  // namespace

void setup_int_move_copy() {
  const ie_state_typ& ie = ie_state();
  set_number("mc_rotate", "%g", ie.rotate_default);
  const double step = ie.rotate_increment;
  set_switch("rotate_increment_90", step == 90.0);
  set_switch("rotate_increment_180", step == 180.0);
  set_switch("rotate_increment_270", step == 270.0);
  set_switch("rotate_increment_angle", step != 90.0 && step != 180.0 && step != 270.0);
  set_mirror_switches("mirror_", ie.mirror_default);
  set_mirror_switches("mirror_increment_", ie.mirror_increment);
  set_switch("copy_net_assignment", object_edit().copy_net_assignment);
  set_switch("gui_int_copy_mode", ie.mode != 1 && ie.mode != 2);
}

// -- check types ---------------------------------------------------------------

namespace {

struct check_type_field {
  const char* name;
  uint32_t bit;
};

// In the order the form's fields are written.
constexpr check_type_field kCheckTypeFields[] = {
    {"chk_antenna_rule", check_bit::kAntennaRule},
    {"chk_conflict", check_bit::kClearance},
    {"chk_corner_corner", check_bit::kCornerCorner},
    {"chk_xtalk", check_bit::kCrosstalk},
    {"chk_diffpair", check_bit::kDiffpair},
    {"chk_end_cap", check_bit::kEndCap},
    {"chk_length", check_bit::kLength},
    {"chk_limit_way", check_bit::kLimitWay},
    {"chk_max_via", check_bit::kMaxVia},
    {"chk_min_process_width", check_bit::kMinWidthWire},
    {"chk_min_edge_length", check_bit::kMinMaskEdgeLength},
    {"chk_miter", check_bit::kMiter},
    {"chk_order", check_bit::kOrder},
    {"chk_pin", check_bit::kPin},
    {"chk_polygon_wire", check_bit::kPolygonWire},
    {"chk_protected", check_bit::kProtected},
    {"chk_reentrant", check_bit::kReentrantPath},
    {"chk_same_net", check_bit::kSameNet},
    {"chk_stagger", check_bit::kStagger},
    {"chk_stub", check_bit::kStub},
    {"chk_use_layer", check_bit::kUseLayer},
    {"chk_use_via", check_bit::kUseVia},
    {"chk_use_layerset", check_bit::kUseLayerset},
};

}  // namespace

void write_check_type_switches(const check_type_set& set, const char* prefix) {
  for (const check_type_field& f : kCheckTypeFields)
    set_switch(std::string(prefix) + "_" + f.name, (set.route & f.bit) != 0);
}

void setup_check_rules_type() {
  int code = 0;
  std::string word;
  if (read_token_text(&code, word, 0) != 0) return;
  if (word == "setup") write_check_type_switches(configured_check_types, "s");
  else if (word == "check") write_check_type_switches(check_types, "c");
  else if (word == "default_setup") write_check_type_switches(default_check_options(), "s");
}

// -- time rule mode ------------------------------------------------------------

void setup_time_rule_mode() {
  int code = 0;
  std::string level;
  if (read_token_text(&code, level, 0) != 0) return;
  bool known = false;
  for (const char* name : {"class", "group", "grpset", "net", "selected", "fromto"})
    known = known || level == name;
  if (!known) return;
  std::string value;
  if (read_token_text(&code, value, TOKEN_STRIP_QUOTES) != 0) return;
  set_form_variable(level + "_time_rule_mode", value.c_str());
}

// The form's empty initialize row: nothing to fill.
void setup_interactive_groute() {}

void setup_form_bus_override() {
  const irt_global_state& irt = irt_globals();
  set_switch("bus_ignore_override", irt.bus_override == 1);
  set_switch("bus_use_override", irt.bus_override == 2);
  set_switch("bus_use_override_on_next", irt.bus_override == 3);
  char text[64];
  set_form_variable("override_bus_value", format_length_field(irt.override_clr, text));
}


// -- change via ----------------------------------------------------------------

namespace {

// The via of the design's via list by name, else the first of the list.
const padstack_typ* via_list_padstack(const std::string& name) {
  const padstack_typ* first = nullptr;
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!p->usable_as_via) continue;
    if (!first) first = p;
    if (p->name && name == p->name) return p;
  }
  return first;
}

// The via-array template a via is or was made from.
const padstack_typ* via_array_of(const padstack_typ* p) {
  if (!p) return nullptr;
  if (p->array & 1) return p;
  return p->array_base && (p->array_base->array & 1) ? p->array_base : nullptr;
}

// The array fields apply to a via array whose cut spans layers; any other
// via (or none) shows them off.
void show_via_array_fields(const std::string& name) {
  set_form_variable("is_via_array", "");
  const padstack_typ* array = name.empty() ? nullptr : via_array_of(via_list_padstack(name));
  const layer_typ* low = array ? layer_record(array->zlo) : nullptr;
  const layer_typ* high = array ? layer_record(array->zhi) : nullptr;
  if (array && low && high && array->zlo < array->zhi) {
    set_switch("is_via_array", true);
    set_form_variable("chgvia_lowlyr", low->name ? low->name : "");
    set_form_variable("chgvia_upperlyr", high->name ? high->name : "");
    return;
  }
  set_switch("is_via_array", false);
  set_form_variable("chgvia_lowlyr", "");
  set_form_variable("chgvia_upperlyr", "");
  for (const char* field : {"change_via_array_width", "change_via_array_height", "ch_via_route_overhang"})
    set_switch(field, false);
}

}  // namespace

void setup_changevia() {
  int code = 0;
  std::string word;
  if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    write_change_via_vars();
    char* chosen = gui_get_variable_string("change_via_on", 1);
    const std::string name = chosen ? chosen : "";
    free_string(chosen);
    show_via_array_fields(name);
    return;
  }
  std::string name;
  if (word != "via" || read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return;
  show_via_array_fields(name);
}

// -- via pattern ---------------------------------------------------------------

void setup_set_via_pattern() {
  set_form_variable("irt_via_pattern", irt_via_pattern_name(irt_globals().via_pattern));
  // Stand-in until bus routing names the direction it routes in: a bus
  // shows "east" as no bus does.
  set_form_variable("irt_bus_direction", "east");
  irt_refresh(IRT_REFRESH_VIA_PATTERN);
}
