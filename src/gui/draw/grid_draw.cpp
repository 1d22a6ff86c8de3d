/*
 * Draws the wire, via and manufacturing grids inside the signal boundary box, cut down to what the
 * view shows. The drawing functions fetch a pitch and offset, snap a starting coordinate onto the
 * grid, then step to the high corner. A pitch of 0 or less means no grid in that direction.
 * Density is judged against units_per_pixel(): a wire grid that is too dense is left out, while
 * the via and manufacturing grids are thinned by doubling their step. draw_wire_grid draws either
 * one view grid or the layers' own grids, and ends its layer loop on the result of
 * draw_layer_wire_grid.
 */
#include "gui/draw/grid_draw.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "database/design.h"
#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "route/fanout/grid_settings.h"
#include "rules/via_grid.h"

namespace {

// Not the opposite of shown(): a null record is neither hidden nor shown. A test on hidden()
// therefore still draws when the record is absent, and a test on shown() does not.
bool hidden(const layer_typ* l) { return l && !l->visible; }
bool shown(const layer_typ* l) { return l && l->visible; }

int32_t snap_down(int32_t v, int32_t step, int32_t offset) {
  return snap_to_grid(v, step, offset, 0, snap_mode::kDown, false, 0);
}

// Lines across the area at every step from the first coordinates; a step
// of 0 or less draws no line of that direction.
void grid_lines(int32_t first_x, int32_t first_y, int32_t last_x, int32_t last_y, int32_t step_x, int32_t step_y,
                int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  // The counters here are 64-bit so that the last step past a limit near INT32_MAX cannot
  // overflow; the casts back are in range because the loop condition has already held.
  if (step_x > 0)
    for (int64_t x = first_x; x <= last_x; x += step_x) {
      draw_world_line(static_cast<int32_t>(x), ylo, static_cast<int32_t>(x), yhi, 0);
      count_world_shape();
    }
  if (step_y > 0)
    for (int64_t y = first_y; y <= last_y; y += step_y) {
      draw_world_line(xlo, static_cast<int32_t>(y), xhi, static_cast<int32_t>(y), 0);
      count_world_shape();
    }
}

// Every grid point of the range, as one set of points.
void grid_points(int32_t first_x, int32_t first_y, int32_t last_x, int32_t last_y, int32_t step_x, int32_t step_y) {
  // Besides skipping empty ranges, this keeps the count below from dividing by zero or going
  // negative.
  if (step_x <= 0 || step_y <= 0 || first_x > last_x || first_y > last_y) return;
  std::vector<int32_t> xs, ys;
  // Both ends count: from 0 to 100 in steps of 25 gives 100 / 25 + 1 = 5 columns.
  const size_t n = static_cast<size_t>((static_cast<int64_t>(last_x) - first_x) / step_x + 1) *
                   static_cast<size_t>((static_cast<int64_t>(last_y) - first_y) / step_y + 1);
  xs.reserve(n), ys.reserve(n);
  for (int64_t x = first_x; x <= last_x; x += step_x)
    for (int64_t y = first_y; y <= last_y; y += step_y) xs.push_back(static_cast<int32_t>(x)), ys.push_back(static_cast<int32_t>(y));
  for (size_t i = 0; i < xs.size(); ++i) draw_world_pixel(xs[i], ys[i]);
  count_world_shape();
}

// A small X of five pixels across.
void x_mark(int32_t x, int32_t y, int32_t u) {
  draw_world_line(x - 2 * u, y - 2 * u, x + 2 * u, y + 2 * u, 0);
  draw_world_line(x - 2 * u, y + 2 * u, x + 2 * u, y - 2 * u, 0);
}

// A dot two pixels across.
void big_pixel(int32_t x, int32_t y, int32_t u) {
  draw_world_pixel(x, y);
  draw_world_pixel(x + u, y);
  draw_world_pixel(x, y + u);
  draw_world_pixel(x + u, y + u);
}

// A pitch that stays at -1 draws no lines in its direction.
struct layer_grid {
  int32_t px = -1, py = -1, ox = 0, oy = 0;
};
layer_grid grid_of(int layer) {
  layer_grid g;
  get_layer_wire_grid(layer, &g.px, &g.py, &g.ox, &g.oy);
  return g;
}

}  // namespace

void grid_range(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t pitch_x, int32_t pitch_y, int32_t offset_x,
                int32_t offset_y, int32_t* first_x, int32_t* first_y, int32_t* last_x, int32_t* last_y) {
  // The caller snapped down, so the start may lie one pitch outside the box. With xlo 5 and pitch
  // 10 it comes in as 0 and leaves this step as 10.
  if (*first_x < xlo && pitch_x > 0) *first_x += pitch_x;
  if (*first_y < ylo && pitch_y > 0) *first_y += pitch_y;
  *last_x = xhi, *last_y = yhi;
  const view_window_rec v = view_cull_box();
  // Skips the grid lines left of the view without leaving the grid: a start of 10 with the view
  // beginning at 37 becomes 30, at most one pitch outside the view. A direction without a pitch
  // keeps the start it came with.
  if (pitch_x > 0 && *first_x < v.xlo) *first_x = snap_down(v.xlo, pitch_x, offset_x);
  if (pitch_y > 0 && *first_y < v.ylo) *first_y = snap_down(v.ylo, pitch_y, offset_y);
  *last_x = std::min(*last_x, v.xhi);
  *last_y = std::min(*last_y, v.yhi);
}

void draw_wire_grid() {
  const layer_typ* grid = color_layers.grid;
  const layer_typ* major = color_layers.route_major_grid;
  if (grid && major && hidden(grid) && hidden(major)) return;
  const int32_t u = units_per_pixel();
  const design_box sb = signal_boundary_box();
  const int32_t view_pitch = route_grids.view_grid;
  // A view grid wider than two pixels replaces the layers' grids altogether; a denser one is
  // ignored and the layers' grids are tried instead.
  if (view_pitch > 2 * u) {
    set_world_colour(slot_rgb(colour_category::kGridWiring));
    set_world_fill(0);
    int32_t fx = snap_down(sb.xlo, view_pitch, 0), fy = snap_down(sb.ylo, view_pitch, 0), lx, ly;
    grid_range(sb.xlo, sb.ylo, sb.xhi, sb.yhi, view_pitch, view_pitch, 0, 0, &fx, &fy, &lx, &ly);
    grid_lines(fx, fy, lx, ly, view_pitch, view_pitch, sb.xlo, sb.ylo, sb.xhi, sb.yhi);
    return;
  }
  // Layer 1 is the reference: the grid is shared only if every other layer has the same pitch and
  // offset in both directions.
  const layer_grid first = grid_of(1);
  bool x_agree = true, y_agree = true;
  for (int layer = 2; layer <= design_layer_count; ++layer) {
    const layer_grid g = grid_of(layer);
    x_agree = x_agree && g.px == first.px && g.ox == first.ox;
    y_agree = y_agree && g.py == first.py;
  }
  // When all layers share a grid this dense, draw_layer_wire_grid would refuse it for each of
  // them.
  if (x_agree && y_agree && std::max(first.px, first.py) <= 2 * u) return;
  // Only the sign matters to draw_layer_wire_grid. Two agreeing pitches of 100 give 101; an
  // agreeing pitch of -1 gives 0, which still counts as shared; a mismatch in either direction
  // gives -2.
  const int32_t same = std::min(x_agree ? first.px + 1 : -2, y_agree ? first.py + 1 : -2);
  // Layers that route nothing first, then the routing ones: the first that
  // draws a shared grid ends the search.  (No layer is the current routing
  // layer outside interactive routing, which draws last in the order.)
  for (const bool routing : {false, true})
    for (int layer = design_layer_count; layer >= 1; --layer) {
      const layer_typ* l = layer_record(layer);
      if (!l || l->route.routing != routing) continue;
      if (draw_layer_wire_grid(layer, same, 2 * u)) return;
    }
}

bool draw_layer_wire_grid(int layer, int32_t same_grid, int32_t min_spacing) {
  if (layer <= 0 || layer > design_layer_count) return false;
  const layer_grid g = grid_of(layer);
  const int32_t factor = route_grids.route_major_factor;
  const int32_t q = std::max(g.px, g.py);
  const layer_typ* rec = layer_record(layer);
  // The coarser pitch decides. At 10 units per pixel min_spacing is 20, so a pitch of 20 is
  // refused and 21 is drawn.
  if (q <= 1 || !rec || !rec->visible || min_spacing >= q) return false;
  // A grid of the layer's own takes the layer's colour, a shared one the common wiring grid
  // colour.
  set_world_colour(slot_rgb(same_grid < 0 ? layer_range_slot(layer, layer) : colour_category::kGridWiring));
  set_world_fill(0);
  // The layer's split view has to be loaded before the cull box is read below, and both later
  // exits go back to view 0.
  if (split_view_count() > 1) load_split_view(layer_split_view(layer));
  const design_box sb = signal_boundary_box();
  const view_window_rec v = view_cull_box();
  const int32_t xlo = std::max(sb.xlo, v.xlo), ylo = std::max(sb.ylo, v.ylo);
  const int32_t xhi = std::min(sb.xhi, v.xhi), yhi = std::min(sb.yhi, v.yhi);
  if (xlo > xhi || ylo > yhi) {
    if (split_view_count() > 1) load_split_view(0);
    // With one view, a shared grid would miss the visible area on the other layers too, so the
    // search can stop. With split views each layer has to be tried.
    return same_grid >= 0 && split_view_count() <= 1;
  }
  // Snapping up from the clipped corner puts the first line inside the visible area, so grid_range
  // isn't needed here.
  const int32_t fx = g.px > 0 ? snap_to_grid(xlo, g.px, g.ox, 0, snap_mode::kUp, false, layer) : xlo;
  const int32_t fy = g.py > 0 ? snap_to_grid(ylo, g.py, g.oy, 0, snap_mode::kUp, false, layer) : ylo;
  const bool major = factor > 0 && shown(color_layers.route_major_grid);
  // The product is formed in 64 bits and capped: a pitch of 1000000 with a factor of 5000 gives
  // INT32_MAX instead of wrapping.
  const auto times = [factor](int32_t pitch) {
    return static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(pitch) * factor, INT32_MAX));
  };
  const int32_t mx = times(g.px), my = times(g.py);
  auto major_first = [](int32_t v, int32_t pitch) { return pitch > 0 ? snap_down(v, pitch, 0) : v; };
  // Dots need a pitch in both directions; a grid with only one is drawn as lines whatever the
  // style.
  if (view_state().route_grid_style == 2 && g.px > 0 && g.py > 0) {
    if (shown(color_layers.grid)) grid_points(fx, fy, xhi, yhi, g.px, g.py);
    if (major && mx > 0 && my > 0) {
      set_world_colour(slot_rgb(colour_category::kGridMajorRoute));
      grid_points(major_first(fx, mx), major_first(fy, my), xhi, yhi, mx, my);
    }
  } else {
    if (shown(color_layers.grid)) grid_lines(fx, fy, xhi, yhi, g.px, g.py, xlo, ylo, xhi, yhi);
    // The major grid comes second so that it paints over the minor one, which still uses the
    // colour set earlier.
    if (major) {
      set_world_colour(slot_rgb(colour_category::kGridMajorRoute));
      grid_lines(major_first(fx, mx), major_first(fy, my), xhi, yhi, mx, my, xlo, ylo, xhi, yhi);
    }
  }
  if (split_view_count() > 1) load_split_view(0);
  return same_grid >= 0 && split_view_count() <= 1;
}

void draw_via_grid() {
  int32_t px = -1, py = -1, ox = 0, oy = 0;
  get_via_grid(nullptr, &px, &py, &ox, &oy);
  if ((px < 0 && py < 0) || hidden(color_layers.via_grid)) return;
  set_world_colour(slot_rgb(colour_category::kGridVia));
  set_world_fill(0);
  const design_box sb = signal_boundary_box();
  int32_t fx = px > 0 ? snap_down(sb.xlo, px, ox) : sb.xlo, fy = py > 0 ? snap_down(sb.ylo, py, oy) : sb.ylo;
  int32_t lx, ly;
  grid_range(sb.xlo, sb.ylo, sb.xhi, sb.yhi, px, py, ox, oy, &fx, &fy, &lx, &ly);
  const int32_t u = units_per_pixel();
  // With a pitch in one direction only there are no crossings to mark, so plain lines are drawn.
  if (px <= 0) {
    grid_lines(fx, fy, lx, ly, 0, py, sb.xlo, sb.ylo, sb.xhi, sb.yhi);
    return;
  }
  if (py <= 0) {
    grid_lines(fx, fy, lx, ly, px, 0, sb.xlo, sb.ylo, sb.xhi, sb.yhi);
    return;
  }
  const int32_t m = std::max(px, py);
  int32_t sx = px, sy = py;
  // Doubling keeps the remaining marks on true grid points. At 10 units per pixel a pitch of 6
  // grows to 12, then 24, leaving every fourth point in each direction.
  if (m < 2 * u) {
    while (sx < 2 * u) sx *= 2;
    while (sy < 2 * u) sy *= 2;
  }
  for (int64_t x = fx; x <= lx; x += sx)
    for (int64_t y = fy; y <= ly; y += sy) {
      // The X is five pixels across, so it is used only from a pitch of five pixels up; below that
      // neighbouring marks would run together.
      if (m >= 5 * u)
        x_mark(static_cast<int32_t>(x), static_cast<int32_t>(y), u);
      else
        big_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), u);
    }
  count_world_shape();
}

void draw_manufacturing_grid() {
  int32_t pitch = -1;
  int by_centre = 0;
  get_layer_pitch(&pitch, &by_centre, 0);
  // Stand-in until the colour layers hold the manufacturing grid's own
  // pseudo-layer: the grid shows and hides with "Grid".
  if (pitch <= 0 || hidden(color_layers.grid)) return;
  // A grid given by centres is shifted by half a pitch: a pitch of 10 puts points at 5, 15, 25. An
  // odd pitch rounds down, so 5 gives 2.
  const int32_t offset = by_centre ? pitch / 2 : 0;
  set_world_colour(slot_rgb(colour_category::kGridManuf));
  set_world_fill(0);
  const int32_t u = units_per_pixel();
  // Same thinning as for the via grid: a pitch of 5 at 10 units per pixel becomes 20.
  int32_t step = pitch;
  while (step < 2 * u) step *= 2;
  const design_box sb = signal_boundary_box();
  int32_t fx = snap_down(sb.xlo, pitch, offset), fy = snap_down(sb.ylo, pitch, offset), lx, ly;
  grid_range(sb.xlo, sb.ylo, sb.xhi, sb.yhi, step, step, offset, offset, &fx, &fy, &lx, &ly);
  for (int64_t x = fx; x <= lx; x += step)
    for (int64_t y = fy; y <= ly; y += step) draw_world_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
  count_world_shape();
}

// The order sets what lies on top: via marks are painted after the wire grid, and manufacturing
// dots after both.
void draw_view_grids() {
  draw_wire_grid();
  draw_via_grid();
  draw_manufacturing_grid();
}
