// The single forms of the PCB rules and routing setup: the routing limits,
// the seed-via distance, the split views, the layers of the forced test
// points and the change-wire width.
#include <algorithm>
#include <cstdio>

#include "database/layers.h"
#include "database/rule_record.h"
#include "gui/shell/setup_form.h"
#include "interactive/edit/change_wire.h"
#include "route/control/seed_vias.h"
#include "runtime/controls.h"
#include "runtime/output.h"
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

}  // namespace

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
