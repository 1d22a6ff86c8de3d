#include "gui/draw/gcell_view_draw.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "database/display/colour_table.h"
#include "gui/draw/draw_context.h"
#include "gui/draw/kind_draw.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_state.h"
#include "gui/draw/world_draw.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/zone_density.h"
#include "platform/canvas.h"
#include "route/global/conduits.h"
#include "route/global/congestion.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"

namespace {

constexpr int kLegendBox = 12, kLegendMargin = 8;

void fill_cell(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int, double ramp) {
  view_fill_ramp_box(xlo, ylo, xhi, yhi, ramp, 0);
}

// The box's edges alone: a filled box would hide the cell's colour and the
// design under it.
void outline_cell(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int) {
  constexpr int kNoFill = 19;
  set_world_colour(slot_rgb(colour_category::kHighlight));
  set_world_fill(kNoFill);
  draw_world_box(xlo, ylo, xhi, yhi, true);
  set_world_fill(0);
}

void label_cell(int32_t x, int32_t y, int, const char* text) { draw_point_label(x, y, text ? text : "", false); }

// A box of the legend in canvas pixels.
void legend_box(cgc_dc* dc, int x, int y, uint32_t rgb) {
  cgc gc;
  gc.rgb = rgb;
  dc->fillRect(gc, x, y, kLegendBox, kLegendBox);
}

}  // namespace

void view_fill_ramp_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, double fraction, int style) {
  set_world_colour(ramp_color(fraction));
  set_world_fill(style);
  draw_world_box(xlo, ylo, xhi, yhi, false);
  set_world_fill(0);
}

// The ramp's entries side by side at the canvas's foot, the low caption
// over the first and the high one over the last.
void view_ramp_legend(const char* low, const char* high) {
  cgc_dc* dc = current_dc();
  if (!dc) return;
  const int n = 10, y = dc->canvas()->height() - kLegendMargin - kLegendBox;
  for (int i = 0; i < n; ++i)
    legend_box(dc, kLegendMargin + i * kLegendBox, y, ramp_color((i + 0.5) / n));
  int w = 0, h = 0;
  dc->canvas()->text_size(high ? high : "", &w, &h);
  dc->drawText(kLegendMargin, y - h - 2, low ? low : "", 1, false);
  dc->drawText(kLegendMargin + n * kLegendBox - w, y - 2 * h - 4, high ? high : "", 1, false);
}

namespace {

// The three directions' colours, each with its caption beside it.
void direction_legend(const char* horizontal, const char* orthogonal, const char* vertical) {
  cgc_dc* dc = current_dc();
  if (!dc) return;
  const char* captions[3] = {horizontal, orthogonal, vertical};
  const double ramps[3] = {0.0, 0.5, 1.0};
  for (int i = 0; i < 3; ++i) {
    const int y = dc->canvas()->height() - kLegendMargin - (3 - i) * (kLegendBox + 4);
    legend_box(dc, kLegendMargin, y, ramp_color(ramps[i]));
    dc->drawText(kLegendMargin + kLegendBox + 4, y, captions[i] ? captions[i] : "", 1, false);
  }
}

bool suppressed() { return get_ctrl_value("no_repaint") > 0; }

// The release that calls this repaints once afterwards.
void cell_displays_off() {
  set_view_gcell_information(false, true);
  view_state().groute_blocked_pins = false;
}

// The congestion and conduit displays are their views alone, so leaving
// the view is what switches them off; the layer directions keep the view
// command's switch, which must not read on once the view is gone.
void view_left(const char* view) {
  if (std::strcmp(view, "view_groute_layer_direction") == 0) view_state().groute_layer_dir = false;
}

}  // namespace

void install_gcell_view_hooks() {
  gcell_draw.fill_box = fill_cell;
  gcell_draw.outline_box = outline_cell;
  gcell_draw.text = label_cell;
  gcell_draw.ramp_legend = view_ramp_legend;
  gcell_draw.direction_legend = direction_legend;
  gcell_draw.poll_interrupted = drawing_interrupted;
  gcell_draw.drawing_suppressed = suppressed;
  gcell_draw.cell_displays_off = cell_displays_off;
  gcell_draw.view_left = view_left;
}

void draw_groute_analysis() {
  // Switched on, the display labels every cell, whatever the debug level.
  if (view_state().gcell_information) draw_gcell_info(true);
  const char* view = current_analysis_view();
  // The views draw with the thresholds their commands stored.
  if (std::strcmp(view, "view_congestion_analysis") == 0) {
    congestion_analysis_command(0, 0, false);
  } else if (std::strcmp(view, "view_conduit_analysis") == 0) {
    conduit_analysis_command(0, 0, false);
  } else if (std::strcmp(view, "view_groute_layer_direction") == 0) {
    draw_gcell_directions();
  } else if (std::strcmp(view, "view_density") == 0 && layer_visible(analysis_display_layer())) {
    // The layer panel's toggle of the analysis display layer hides it too.
    draw_density_view(plc_engine.zone_rows, plc_engine.zone_cols);
  }
  set_world_fill(0);
}
