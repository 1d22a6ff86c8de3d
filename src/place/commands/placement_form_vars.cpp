/*
 * Copies the placement grid into the GUI variables the forms display; nothing is read back from
 * them. The x and y axes are read once, and small setters turn each pitch or offset into text
 * before it is written. The mode decides which further variables are filled, so a call leaves
 * those of the other mode untouched.
 */
#include "place/commands/placement_form_vars.h"

#include <cstdio>

#include "place/model/placement_grid.h"
#include "route/fanout/grid_settings.h"
#include "runtime/layout_mode.h"
#include "runtime/number_texts.h"
#include "runtime/variables.h"

namespace {

void set_form_variable(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

void set_length(const char* name, int32_t length) {
  char text[64];
  set_form_variable(name, format_real_trimmed(length, text, 4));
}

// The pitch, or "unset" for none.
void set_pitch_or_unset(const char* name, int32_t pitch) {
  if (pitch > 0) set_length(name, pitch);
  else set_form_variable(name, "unset");
}

}  // namespace

void write_place_grid_variables() {
  const plc_place_grid_setting& g = plc_place_grid();
  const plc_grid_axis &smd_x = g.smd[0], &smd_y = g.smd[1], &pin_x = g.pin[0];
  // One grid for both mounting kinds shows in the single field; two show
  // nothing there.
  for (const char* name : {"pcb_place_grid", "setup_place_grid"}) {
    // Only the x pitches are compared: 100 and 100 show 100 whatever y holds, while 100 and 50
    // empty the field.
    if (smd_x.pitch == pin_x.pitch) set_length(name, smd_x.pitch);
    else set_form_variable(name, nullptr);
  }
  if (is_ic_mode()) {
    set_length("ic_place_grid_x", smd_x.pitch);
    set_length("ic_place_grid_y", smd_y.pitch);
    set_pitch_or_unset("plcGridY", smd_y.pitch);
    set_length("ic_plc_offset_x", smd_x.offset);
    set_length("ic_plc_offset_y", smd_y.offset);
    // Either axis is enough here: x 0 with y 50 gives "on" although plcGridX reads "unset".
    set_form_variable("enable_plc_major", smd_x.pitch > 0 || smd_y.pitch > 0 ? "on" : "off");
    set_pitch_or_unset("plcGridX", smd_x.pitch);
  } else {
    set_form_variable("enable_plc_major", smd_x.pitch > 0 ? "on" : "off");
  }
  char factor[32];
  std::snprintf(factor, sizeof factor, "%d", route_grids.place_major_factor);
  set_form_variable("plc_major_grid_factor", factor);
  if (!is_ic_mode()) {
    set_length("pcb_smd_grid", smd_x.pitch);
    set_length("pcb_pth_grid", pin_x.pitch);
  }
}
