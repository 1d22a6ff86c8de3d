#include "gui/draw/kind_draw.h"

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/view_colours.h"

bool plane_display_on = true;

namespace {
shape_kind_watcher watcher_fn = nullptr;
void* watcher_user = nullptr;
}  // namespace

// Plane metal and its spokes in the plane's power colour, anti-pads in
// their own; a watcher (a test) sees each shape first.
void draw_shape_kind(const shape_typ* shape, int layer, int kind) {
  if (watcher_fn) watcher_fn(shape, layer, kind, watcher_user);
  const int plane = layer > design_layer_count ? layer - design_layer_count : layer;
  const uint32_t rgb =
      kind == DRAW_ANTIPAD ? slot_rgb(colour_category::kAntipad) : slot_rgb(power_layer_category(plane));
  draw_shape_in(shape, rgb, 0);
}

void set_shape_kind_watcher(shape_kind_watcher watcher, void* user) {
  watcher_fn = watcher;
  watcher_user = user;
}

// Stand-in until the GUI shell polls device events during drawing: nothing
// interrupts.
bool drawing_interrupted() { return false; }
