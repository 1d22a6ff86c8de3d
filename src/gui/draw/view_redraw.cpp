#include "gui/draw/view_redraw.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "database/design.h"
#include "database/display/colour_table.h"
#include "database/layers.h"
#include "geometry/area_points.h"
#include "gui/draw/crossing_histogram.h"
#include "gui/draw/debug_markers.h"
#include "gui/draw/draw_context.h"
#include "gui/draw/gcell_view_draw.h"
#include "gui/draw/ghosts.h"
#include "gui/draw/grid_draw.h"
#include "gui/draw/inspect_draw.h"
#include "gui/draw/motion_state.h"
#include "gui/draw/pair_display.h"
#include "gui/draw/view_motion.h"
#include "gui/draw/view_state.h"
#include "gui/draw/plane_draw.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/space_tile_draw.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "output/dummy_chip_file.h"
#include "platform/canvas.h"
#include "route/global/gpath_view.h"
#include "runtime/command_hooks.h"
#include "runtime/controls.h"
#include "runtime/shell_state.h"
#include "runtime/work_files.h"

namespace {
long long redraws = 0;
long long last_shapes = 0;
}  // namespace

long long last_redraw_shapes() { return last_shapes; }

long long view_redraw_count() { return redraws; }

namespace {
// The share of its brightness the design keeps in a dimmed first pass (-1
// not dimmed); the markers and overlays over it are never dimmed.
double first_pass_dim = -1.0;
// The flat shadow level asked for in place of the control's (0 none), and
// the level of the redraw under way: 4 dims the first pass, 1 to 3 draw it
// in one shadow colour each, 0 and below no shadow.
int asked_shadow_level = 0;
int shadow_level = 0;

void dim_design(bool on) {
  // A flat level draws the first pass, grids and guides included, in its
  // own shadow colour; the dimmed level keeps each colour, darkened.
  const bool flat = shadow_level >= 1 && shadow_level <= 3 && first_pass_dim >= 0.0;
  set_world_pending_colour(on && flat ? static_cast<int64_t>(slot_rgb(colour_category::kIrouteTarget + shadow_level)) : -1);
  set_world_dimming(on && !flat ? first_pass_dim : -1.0, slot_rgb(colour_category::kBackground));
}

// The pair checks' marks and the measured wire's displays, in the select
// colour over the layers.
void draw_pair_displays() {
  set_world_colour(slot_rgb(colour_category::kSelect));
  set_world_fill(0);
  draw_pair_connections();
  draw_measure_display();
}

}  // namespace

// Each area drawn for the dummy chip, rectangle by rectangle as it was cut,
// outlined so that the design beneath stays in sight: blocks in the front
// components' colour, keepouts in the keepouts', the conductor in the
// wiring polygons' and the ground plane in the first power layer's.
void draw_dummy_areas() {
  constexpr int kNoFill = 19;
  const int fill = world_fill();
  for (const dummy_area_rect& r : dummy_area_rects()) {
    int slot = colour_category::kKeepouts;
    if (r.kind == kDummyBlock) slot = colour_category::kComponentFront;
    else if (r.kind == kDummyConductorMetal2) slot = colour_category::kPolyWire;
    else if (r.kind == kDummyGroundMetal4) slot = colour_category::kPower1;
    set_world_colour(slot_rgb(slot));
    set_world_fill(kNoFill);
    draw_world_box(r.xlo, r.ylo, r.xhi, r.yhi, true);
  }
  set_world_fill(fill);
}

namespace {
// The outline being digitised, point to point, as plain lines in the
// colour of the layers chosen for it (of every layer until some are).
void draw_digitised_outline() {
  int zlo = 0, zhi = 0;
  area_outline_layers(&zlo, &zhi);
  if (zlo == 0 && zhi == 0) zlo = 1, zhi = design_layer_count;
  set_world_colour(slot_rgb(layer_range_slot(zlo, zhi)));
  for (const point_typ* p = digitized_area_points(); p && p->next; p = p->next)
    draw_world_styled_line(p->x, p->y, p->next->x, p->next->y, 0);
}

// The design in drawing order: the grids, planes, layers, the global router's
// analysis view, the free-space tiles being inspected, the areas drawn for
// the dummy chip and the placement's crossing histogram, then the markers
// (the debugging ones too), the outline being digitised, guides and
// shown global paths over them and, for inspection, the terminals' labels; or the sketch while the view is
// in motion.
void draw_view_content() {
  if (view_motion_state() != 0) {
    draw_motion_sketch();
  } else {
    dim_design(true);
    draw_view_grids();
    draw_power_planes();
    const bool layers = draw_design_layers();
    dim_design(false);
    if (layers) {
      draw_pair_displays();
      draw_point_terminals();
      // The markers and the guides are shown as their layers are.
      draw_groute_analysis();
      draw_free_space_tiles();
      draw_dummy_areas();
      draw_crossing_histogram();
      if (!color_layers.error || color_layers.error->visible) draw_violation_markers();
      draw_debug_markers();
      draw_digitised_outline();
      dim_design(true);
      if (!color_layers.unroute || color_layers.unroute->visible) draw_unrouted_connections();
      dim_design(false);
      draw_shown_gpaths();
      if (inspect_terms_display) draw_terminal_labels();
    }
  }
}
// Both passes of a redraw: the design without its selected objects, then,
// when the first left some out, those alone over it, with the guides on
// top again.  A moving view draws its sketch once.  In the shadow display
// ("shadow_mode" on) the first pass is drawn dimmed, and not at all when
// the shadow ratio leaves almost nothing of it, so that the selected
// objects stand out in their own colours.
void draw_view_passes() {
  if (view_motion_state() != 0) {
    draw_view_content();
    return;
  }
  shadow_level = redraw_shadow_mode(get_ctrl_value("shadow_mode"));
  const bool shadow = shadow_level > 0;
  double ratio = runner::shadow_ratio();
  // Until the user sets one the design is shown at half its brightness.
  if (ratio < 0) ratio = 0.5;
  const bool skip_first = shadow && ratio > 0.985;
  // Only the dimmed level shows the selected objects in their own colours;
  // over a flat shadow colour the select colour stands out.
  set_shadow_selection(shadow_level == 4);
  set_redraw_pass(redraw_pass::first);
  if (!skip_first) {
    first_pass_dim = shadow ? 1.0 - ratio : -1.0;
    draw_view_content();
    first_pass_dim = -1.0;
  }
  if (first_pass_skipped_selected() || skip_first) {
    set_redraw_pass(redraw_pass::second);
    const bool layers = draw_design_layers();
    // Without a first pass the pair displays come with the selected objects.
    if (layers && skip_first) draw_pair_displays();
    if (layers && (!color_layers.unroute || color_layers.unroute->visible)) draw_unrouted_connections();
  }
  set_redraw_pass(redraw_pass::single);
  set_shadow_selection(false);
  shadow_level = 0;
}
}  // namespace

int redraw_shadow_mode(int control) {
  if (control > 0) return 4;
  if (asked_shadow_level >= 1 && asked_shadow_level <= 3) return asked_shadow_level;
  return control;
}

void set_flat_shadow_level(int level) { asked_shadow_level = level >= 1 && level <= 3 ? level : 0; }

void clear_view_canvas() {
  cgc_dc* dc = current_dc();
  if (!dc) return;
  const uint32_t background = slot_rgb(colour_category::kBackground);
  dc->updateBackground(background);
  dc->canvas()->clear(background);
}

long long redraw_view() {
  if (!current_dc()) return 0;
  const ghost_paint_scope ghosts(true);
  clear_view_canvas();
  clear_world_shapes_drawn();
  draw_view_passes();
  ++redraws;
  last_shapes = world_shapes_drawn();
  return last_shapes;
}

void repaint_pixels(int x, int y, int w, int h) {
  cgc_dc* dc = current_dc();
  if (!dc || w < 1 || h < 1) return;
  const ghost_paint_scope ghosts(false);
  platform::canvas* canvas = dc->canvas();
  const uint32_t background = slot_rgb(colour_category::kBackground);
  dc->updateBackground(background);
  canvas->set_clip(x, y, w, h);
  platform::pen p;
  p.rgb = background;
  canvas->set_pen(p);
  canvas->rect(x, y, w, h, true);
  set_view_cull_pixels(x, y, w, h);
  draw_view_passes();
  clear_view_cull();
  canvas->clear_clip();
}

namespace {
// The strips the last scroll uncovered: the column's x range and the row's
// y range, in pixels (empty ranges until a scroll has uncovered one).
struct exposed_strips {
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
} exposed;

void fill_background(platform::canvas* canvas, int x, int y, int w, int h) {
  platform::pen p;
  p.rgb = slot_rgb(colour_category::kBackground);
  canvas->set_pen(p);
  canvas->rect(x, y, w, h, true);
}
}  // namespace

void scroll_view(int dx, int dy) {
  cgc_dc* dc = current_dc();
  if (!dc || (dx == 0 && dy == 0)) return;
  platform::canvas* canvas = dc->canvas();
  const int w = canvas->width(), h = canvas->height();
  // Split views each scroll their own way: they are painted anew.
  if (std::abs(dx) > w || std::abs(dy) > h || split_view_count() > 1) {
    redraw_view();
    return;
  }
  // The ghosts are not scrolled with the design: they are drawn again
  // where the moved view puts them.
  const ghost_paint_scope ghosts(false);
  canvas->scroll(-dx, -dy);
  const int sx = dx > 0 ? w - dx : 0, sw = std::abs(dx);
  const int sy = dy > 0 ? h - dy : 0, sh = std::abs(dy);
  exposed = {sx, sx + sw, sy, sy + sh};
  if (sh == 0) {
    repaint_pixels(sx, 0, sw, h);
    return;
  }
  if (sw == 0) {
    repaint_pixels(0, sy, w, sh);
    return;
  }
  // The column is cleared before the row is painted beside it, so that what
  // the scroll carried into the column never shows while the row is drawn;
  // the shared corner is painted once, with the column.
  dc->updateBackground(slot_rgb(colour_category::kBackground));
  fill_background(canvas, sx, 0, sw, h);
  repaint_pixels(dx > 0 ? 0 : sw, sy, w - sw, sh);
  repaint_pixels(sx, 0, sw, h);
}

void pan_by_pixels(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  view_shift_pixels(dx, -dy);
  // A user who asked for no repaints sees the canvas stay as it was; the
  // view has moved all the same.
  if (get_ctrl_value("no_repaint") == 1 && do_file_depth == 0) return;
  scroll_view(dx, -dy);
}

void drag_pan(int dx, int dy, bool journal, bool suppress) {
  if (journal || suppress) return;
  pan_by_pixels(-dx, dy);
}

scroll_bar_span view_scroll_span(bool vertical) {
  const view_window_rec v = current_view_window();
  scroll_bar_span s;
  if (!vertical) {
    s.thumb_lo = v.xlo, s.thumb_hi = v.xhi;
    s.lo = std::min<int64_t>(design_bounds.xlo, v.xlo), s.hi = std::max<int64_t>(design_bounds.xhi, v.xhi);
    return s;
  }
  const int64_t flip = static_cast<int64_t>(design_bounds.yhi) + design_bounds.ylo;
  s.thumb_lo = flip - v.yhi, s.thumb_hi = flip - v.ylo;
  s.lo = flip - std::max<int64_t>(design_bounds.yhi, v.yhi), s.hi = flip - std::min<int64_t>(design_bounds.ylo, v.ylo);
  return s;
}

void scroll_offset(int32_t position, bool vertical, int* dx, int* dy) {
  const view_window_rec v = current_view_window();
  const double scale = view_scale();
  *dx = *dy = 0;
  if (!vertical)
    *dx = static_cast<int>(std::trunc((static_cast<double>(position) - v.xlo) * scale));
  else
    *dy = static_cast<int>(std::trunc(
        (static_cast<double>(design_bounds.yhi) + design_bounds.ylo - v.yhi - position) * scale));
}

void on_scroll_track(int32_t position, bool vertical) {
  int dx = 0, dy = 0;
  scroll_offset(position, vertical, &dx, &dy);
  // The base view stays as "zoom all" left it.
  if (dx != 0 || dy != 0) view_pan_level();
  pan_by_pixels(dx, dy);
}

void on_scroll_position(int32_t position, bool vertical) {
  int dx = 0, dy = 0;
  scroll_offset(position, vertical, &dx, &dy);
  zoom_center_offset(dx, -dy);
}

void zoom_center_at(int x, int y) {
  platform::canvas* canvas = view_canvas();
  if (!canvas) return;
  int dx = x - canvas->width() / 2, dy = y - canvas->height() / 2;
  if (std::abs(dx) < std::abs(dy) / 4) dx = 0;
  else if (std::abs(dy) < std::abs(dx) / 4) dy = 0;
  if (dx == 0 && dy == 0) return;
  view_pan_level();
  // Canvas rows run down while the view's y runs up: a point below the
  // centre takes the view down.
  pan_by_pixels(dx, -dy);
}

void zoom_center_offset(int dx, int dy) {
  platform::canvas* canvas = view_canvas();
  if (!canvas) return;
  int32_t xlo, ylo, xhi, yhi;
  pixel_to_world(dx, canvas->height() + dy, &xlo, &ylo);
  pixel_to_world(canvas->width() + dx, dy, &xhi, &yhi);
  run_command(zoom_coord_line(xlo, ylo, xhi, yhi, false).c_str());
}

void get_scroll_exposed_rect(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  int32_t ax, ay, bx, by;
  pixel_to_world(exposed.x0, exposed.y1, &ax, &ay);
  pixel_to_world(exposed.x1, exposed.y0, &bx, &by);
  *xlo = std::min(ax, bx), *xhi = std::max(ax, bx);
  *ylo = std::min(ay, by), *yhi = std::max(ay, by);
}

long long draw_view_at_zoom_all(platform::canvas* canvas) {
  attach_view_canvas(canvas);
  view_zoom_base(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi);
  return redraw_view();
}

long long write_view_png(const std::string& path, int width, int height, std::string* error) {
  const saved_view kept = save_view();
  std::unique_ptr<platform::canvas> picture = platform::make_image_canvas(width, height);
  const long long drawn = draw_view_at_zoom_all(picture.get());
  const bool written = platform::write_canvas_png(*picture, path, error);
  restore_view(kept);
  if (kept.canvas) redraw_view();
  return written ? drawn : -1;
}
