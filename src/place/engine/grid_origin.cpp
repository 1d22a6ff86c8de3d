// Cells and component origins: the engine searches cells, the design keeps
// a component by its origin.  The origin of a cell is the one that puts the
// footprint's lower-left corner on the cell's grid point.
#include <algorithm>
#include <cstdlib>

#include "database/component.h"
#include "database/rotate.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"

namespace {

plc_grid& G() { return plc_engine.grid; }

int32_t clip(int32_t v, int32_t n) { return v < 1 ? 1 : (v > n ? n : v); }

// The nearest usable line to v among lines[1..n]; ties keep the lower index;
// 1 when there is none.
int32_t nearest_usable(const std::vector<int32_t>& usable, int32_t n, int32_t v) {
  int32_t best = 0;
  int64_t best_distance = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (usable[i] == NOT_USABLE) continue;
    const int64_t d = std::llabs(int64_t{usable[i]} - v);
    if (!best || d < best_distance) best = i, best_distance = d;
  }
  return best ? best : 1;
}

// The nearest candidate of the pattern origin0 + k * pitch to v, walked up
// from two pitches below v's pattern row while not beyond hi.
int32_t snap_to_pattern(int32_t v, int32_t origin0, int32_t pitch, int32_t hi) {
  int64_t candidate = int64_t{origin0} + int64_t{pitch} * ((v - origin0) / pitch - 2);
  int64_t best = candidate, best_distance = std::llabs(candidate - v);
  for (candidate += pitch; candidate <= hi; candidate += pitch) {
    const int64_t d = std::llabs(candidate - v);
    if (d > best_distance) break;
    if (d < best_distance) best = candidate, best_distance = d;
  }
  return static_cast<int32_t>(best);
}

void snap_to_site_pattern(const plc_image_data& image, int32_t* x, int32_t* y) {
  if (image.site_pitch_x == 0 || image.site_pitch_y == 0) return;
  *y = snap_to_pattern(*y, image.site_y0, image.site_pitch_y, plc_engine.plc_extent.yhi);
  *x = snap_to_pattern(*x, image.site_x0, image.site_pitch_x, plc_engine.plc_extent.xhi);
}

// The mirror flags the design applies to the component on the side.
int side_mirror(const place_typ* c, int side) { return placed_mirror(c ? c->mirror : 0, side); }

bool usable_lines_in_force() { return G().usable_line_mode[0] == 1 && G().usable_line_mode[1] == 1; }

// Moves the cell index by the whole number of pitches between its line and
// the origin, and gives back the line's remaining distance from it.
int32_t settle_residual(const std::vector<int32_t>& lines, int32_t n, int32_t pitch, int32_t origin, int32_t* cell) {
  int32_t d = lines[*cell] - origin;
  if (pitch != 0 && std::abs(d) > std::abs(pitch)) {
    *cell = clip(*cell - d / pitch, n);
    d = lines[*cell] - origin;
  }
  return d;
}

}  // namespace

bool plc_corner_offset(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int rotation, int mirror, int32_t* dx,
                       int32_t* dy) {
  if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return false;
  // The corners go through the same turn and mirror as the component's own
  // pins, so that the footprint box is where the design puts the pins.
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  rotate_offset(0, 0, xlo, ylo, &x1, &y1, rotation, mirror);
  rotate_offset(0, 0, xhi, yhi, &x2, &y2, rotation, mirror);
  *dx = std::min(x1, x2);
  *dy = std::min(y1, y2);
  return true;
}

void plc_cell_to_origin_flipped(int32_t row, int32_t col, int32_t* x, int32_t* y, int32_t xlo, int32_t ylo,
                                int32_t xhi, int32_t yhi, int side, int rotation) {
  if (plc_engine.flip_code < 0 || plc_engine.flip_code > 3) plc_engine.flip_code = 0;
  // The back adds its own mirror in x to the flip code.
  const int mirror = plc_engine.flip_code ^ (side ? 1 : 0);
  int32_t dx = 0, dy = 0;
  if (!plc_corner_offset(xlo, ylo, xhi, yhi, rotation, mirror, &dx, &dy)) return;
  *x = G().col_x[col] - dx;
  *y = G().row_y[row] - dy;
}

void plc_snap_cell_to_usable_lines(place_typ*, int32_t row, int32_t col, int32_t* row_out, int32_t* col_out) {
  const plc_grid& g = G();
  row = clip(row, g.grid_rows);
  col = clip(col, g.grid_cols);
  *row_out = clip(nearest_usable(g.usable_row_y, g.grid_rows, g.row_y[row]), g.grid_rows);
  *col_out = clip(nearest_usable(g.usable_col_x, g.grid_cols, g.col_x[col]), g.grid_cols);
}

void plc_cell_to_origin(place_typ* c, int32_t row, int32_t col, int rotation, int side, int32_t* x, int32_t* y) {
  const plc_grid& g = G();
  if (!g.built()) return;
  const plc_image_data& image = plc_image(plc_side_image(c, side));
  // Stand-in until image site lists exist: site-list mode never applies to
  // an image, so the usable lines and residual offsets always may.
  if (usable_lines_in_force()) plc_snap_cell_to_usable_lines(c, row, col, &row, &col);
  col = clip(col, g.grid_cols);
  row = clip(row, g.grid_rows);
  int32_t ox = *x, oy = *y;
  if (plc_engine.ic_mode) {
    plc_cell_to_origin_flipped(row, col, &ox, &oy, image.xlo, image.ylo, image.xhi, image.yhi, side, rotation);
  } else {
    int32_t dx = 0, dy = 0;
    if (!plc_corner_offset(image.xlo, image.ylo, image.xhi, image.yhi, rotation, side_mirror(c, side), &dx, &dy))
      return;
    ox = g.col_x[col] - dx;
    oy = g.row_y[row] - dy;
  }
  place_pcb_auto_typ* record = plc_auto(c);
  if (record && !plc_engine.ic_mode && !usable_lines_in_force()) {
    // The component keeps its sub-cell offset from the footprint's rule.
    // The origin is not moved onto a grid line: that would take the
    // footprint off its cell (by up to two cells at the grid's edge).
    if (std::abs(record->offset_x) < std::abs(g.cell_pitch_x)) ox += record->offset_x;
    if (std::abs(record->offset_y) < std::abs(g.cell_pitch_y)) oy += record->offset_y;
  } else if (record && usable_lines_in_force()) {
    int32_t px = ox, py = oy;
    if (std::abs(record->offset_x) < std::abs(g.line_pitch_x)) px += record->offset_x;
    if (std::abs(record->offset_y) < std::abs(g.line_pitch_y)) py += record->offset_y;
    int32_t C = col, R = row;
    int exact = 0;
    plc_grid_cell_of_point(px, py, &C, &R, &exact);
    plc_snap_cell_to_usable_lines(c, R, C, &R, &C);
    const int32_t dx = settle_residual(g.col_x, g.grid_cols, g.line_pitch_x, ox, &C);
    const int32_t dy = settle_residual(g.row_y, g.grid_rows, g.line_pitch_y, oy, &R);
    plc_snap_cell_to_usable_lines(c, R, C, &R, &C);
    ox = g.col_x[C];
    oy = g.row_y[R];
    record->offset_x = dx;
    record->offset_y = dy;
  }
  if (plc_engine.zone_phase) snap_to_site_pattern(image, &ox, &oy);
  *x = ox;
  *y = oy;
}

void plc_origin_to_cell(place_typ* c, int32_t* row, int32_t* col, int rotation, int side, int32_t x, int32_t y,
                        int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  const plc_image_data& image = plc_image(plc_side_image(c, side));
  const int32_t w = std::abs(image.xhi - image.xlo), h = std::abs(image.yhi - image.ylo);
  const bool turned = rotation == 90 || rotation == 270;
  const int mirror = plc_engine.ic_mode ? (plc_engine.flip_code & 3) ^ (side ? 1 : 0) : side_mirror(c, side);
  int32_t dx = 0, dy = 0;
  if (!plc_corner_offset(image.xlo, image.ylo, image.xhi, image.yhi, rotation, mirror, &dx, &dy)) return;
  *xlo = x + dx;
  *ylo = y + dy;
  *xhi = *xlo + (turned ? h : w);
  *yhi = *ylo + (turned ? w : h);
  int exact = 0;
  plc_grid_cell_of_point(*xlo, *ylo, col, row, &exact);
}
