/*
 * Keeps marker boxes in one file-wide list until it is cleared; a new box is drawn as it is added,
 * and a redraw walks the list through the same helper.
 */
#include "gui/draw/debug_markers.h"

#include "database/layers.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/world_draw.h"

namespace {
constexpr int kNoFill = 19;
std::vector<debug_marker_box> markers;

void draw_kept_marker(const debug_marker_box& m) {
  // A layer number outside the design has no record and so counts as shown.
  const layer_typ* rec = m.layer >= 1 && m.layer <= design_layer_count ? layer_record(m.layer) : nullptr;
  if (rec && !rec->visible) return;
  set_world_colour(slot_rgb(layer_range_slot(m.layer, m.layer)));
  // Outlined, so that the corner it marks stays in sight.
  set_world_fill(kNoFill);
  draw_world_box(m.xlo, m.ylo, m.xhi, m.yhi, true);
}
}  // namespace

void gui_display::add_debug_marker(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  markers.push_back({xlo, ylo, xhi, yhi, layer});
  // The helper changes the shared world fill and colour, so both are put back.
  const int fill = world_fill();
  const uint32_t colour = world_colour();
  draw_kept_marker(markers.back());
  set_world_fill(fill);
  set_world_colour(colour);
}

const std::vector<debug_marker_box>& debug_markers() { return markers; }

void clear_debug_markers() { markers.clear(); }

void draw_debug_markers() {
  for (const debug_marker_box& m : markers) draw_kept_marker(m);
}
