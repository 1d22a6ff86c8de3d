// The grid fields of the forms: the PCB wire grid and the measure grid in
// user units, and the display switches of the wire and placement grids
// ("setup_form major_grid").
#include <cstdio>

#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "gui/draw/view_state.h"
#include "gui/shell/setup_form.h"
#include "place/commands/placement_form_vars.h"
#include "route/fanout/grid_settings.h"
#include "rules/program_settings.h"
#include "runtime/number_texts.h"
#include "runtime/variables.h"

namespace {

// The form variables set directly in this file pass through here, so they share the same last two
// arguments.
void grid_form_set(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }
void grid_form_switch(const char* name, bool on) { grid_form_set(name, on ? "on" : "off"); }

// The text is formatted into a local buffer, which has to last until the variable has been set.
void grid_form_length(const char* name, int32_t length) {
  char text[64];
  grid_form_set(name, format_length_field(length, text));
}

void grid_form_offset(const char* name, int32_t offset) {
  char text[64];
  grid_form_set(name, format_real_trimmed(offset, text, 4));
}

// A display layer of the view: there and shown.
bool display_layer_shown(const char* name) {
  // A layer that does not exist counts as not shown, so its switch stays off.
  const layer_typ* l = find_builtin_layer(name);
  return l && l->visible;
}

}  // namespace

// Each pitch goes to two fields that treat zero differently: pcb_wire_grid_x gets the formatted
// number, wireGridX the word "unset". With xs 0 and ys 500, wireGridX is "unset", wireGridY has
// the length, and enable_route_major is still on because one axis with a pitch is enough.
void write_wire_grid() {
  int32_t xs, ys, xo, yo;
  const grid_info_typ* g = global_wire_grid();
  read_axis_grids(g, g, &xs, &ys, &xo, &yo);
  grid_form_length("pcb_wire_grid_x", xs);
  grid_form_length("pcb_wire_grid_y", ys);
  if (xs > 0) grid_form_length("wireGridX", xs);
  else grid_form_set("wireGridX", "unset");
  if (ys > 0) grid_form_length("wireGridY", ys);
  else grid_form_set("wireGridY", "unset");
  grid_form_offset("pcb_wire_grid_x_off", xo);
  grid_form_offset("pcb_wire_grid_y_off", yo);
  // Room for any 32-bit int: at most 11 characters with the sign, and the closing zero.
  char factor[32];
  std::snprintf(factor, sizeof factor, "%d", route_grids.route_major_factor);
  grid_form_set("pcb_major_grid_factor", factor);
  grid_form_switch("enable_route_major", xs > 0 || ys > 0);
}

void write_measure_grid() {
  int32_t xs, ys, xo, yo;
  get_measure_grid(&xs, &ys, &xo, &yo);
  grid_form_length("measure_grid_x", xs);
  grid_form_length("measure_grid_y", ys);
  grid_form_offset("measure_grid_x_off", xo);
  grid_form_offset("measure_grid_y_off", yo);
  // The measure grid is the snap grid: its cursor is the snap-grid cursor
  // that "set show_snap_grid_cursor" switches.
  grid_form_switch("measure_cursor", settings.show_snap_grid_cursor);
}

// Each display switch is first set off and then on if its layer is shown, so a missing or hidden
// layer leaves a definite "off" and not the value of an earlier call.
void setup_major_grid() {
  write_wire_grid();
  grid_form_switch("wire_grid_display", false);
  grid_form_switch("wire_mgrid_display", false);
  // Style 1 is drawn as lines; any other value is reported as dots.
  grid_form_set("optionDisplayWireGrid", view_state().route_grid_style == 1 ? "lines" : "dots");
  if (display_layer_shown("Grid")) grid_form_switch("wire_grid_display", true);
  if (display_layer_shown("Route_Major_Grid")) grid_form_switch("wire_mgrid_display", true);
  write_place_grid_variables();
  grid_form_switch("plc_grid_display", false);
  grid_form_switch("plc_mgrid_display", false);
  grid_form_set("optionDisplayPlcGrid", view_state().place_grid_style == 1 ? "lines" : "dots");
  if (display_layer_shown("Place_grid")) grid_form_switch("plc_grid_display", true);
  if (display_layer_shown("Place_Major_Grid")) grid_form_switch("plc_mgrid_display", true);
  write_measure_grid();
}
