#include "gui/draw/pencil_layer.h"

#include <string>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "gui/draw/ghosts.h"
#include "gui/draw/repaint.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/view_transform.h"
#include "runtime/display_hooks.h"
#include "runtime/variables.h"

namespace {

int changes = 0;

}  // namespace

void gui_display::set_pencil_layer_var(int layer) {
  const layer_typ* l = layer_record(layer);
  if (!l || !l->name) return;
  gui_set_variable((std::string(l->name) + "_active").c_str(), std::to_string(++changes).c_str(), nullptr, 2);
  gui_set_variable("pencil_layer", l->name, nullptr, 2);
}

void gui_display::redraw_current_layer(bool routing_only) {
  // A do file's held-back repaints end in one repaint, which draws the
  // layer on top by itself.
  if (repaints_deferred()) return gui_display::repaint_view(2);
  if (!view_canvas()) return;
  // The ghosts are drawn in exclusive-or: drawn over, they could no longer
  // be taken away.
  ::ghost_clear(0);
  layer_typ* current = layer_record(irt_globals().z1);
  if (current && !::layer_visible(current)) ::set_layer_view_toggle(current, true);
  draw_design_layers(true, routing_only);
}
