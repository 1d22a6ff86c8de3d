/*
 * Lays a raster of lines over the placement extent, holds one integer per cell for each of two
 * planes, and turns points into cell indices. plc_build_grid drops the old grid, computes the line
 * coordinates, allocates the planes and only then fills the tables that the lookups scan. Rows and
 * columns count from 1, so 0 can stand for "no match" in the lookups. A cell of 0 is free, and the
 * fill, count and clear functions tell other contents apart by value. Keepouts take two steps:
 * plc_build_keepout_boxes collects the boxes, then plc_mark_keepout_cells stamps them on a built
 * grid. A rebuild zeroes the cells, so the marks must be stamped again after it.
 */
#include "place/engine/place_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_engine_state.h"
#include "reader/keepouts.h"
#include "runtime/units.h"

namespace {

plc_grid& G() { return plc_engine.grid; }

// The line coordinates from lo towards hi with pitch p, as the grid lays
// them: the first line on the pitch raster at or just above lo, the last one
// below hi.  With keep_first the raster line at or below lo starts.
std::vector<int32_t> grid_lines(int32_t lo, int32_t hi, int32_t p, bool keep_first, int32_t limit) {
  std::vector<int32_t> lines;
  if (p <= 0) return lines;
  // The remainder decides the first line. With p = 100, lo = 1030 leaves 30, under half a pitch,
  // and starts at 1100; lo = 1060 leaves 60 and starts at 1000. For a negative lo the remainder is
  // negative too, hence the abs.
  const int32_t r = lo - (lo / p) * p;
  // 64-bit, so that line + p in the loop test cannot overflow near the end of the int32 range.
  int64_t line = (keep_first || std::abs(r) >= p / 2) ? int64_t{lo} - r : int64_t{lo} - r + p;
  lines.push_back(static_cast<int32_t>(line));
  while (line + p < hi && static_cast<int32_t>(lines.size()) < limit) {
    line += p;
    lines.push_back(static_cast<int32_t>(line));
  }
  // The loop adds only lines below hi, so this can only catch a first line that already lies past
  // hi in a very narrow extent. The result then is that single line, at hi.
  if (lines.back() > hi) lines.back() = hi;
  return lines;
}

// The usable-line table over the fine lines: a fine line is usable when it
// is the first at or past the next expected multiple of the line pitch.
void usable_lines(const std::vector<int32_t>& fine, int32_t n, int32_t lo, int32_t line_pitch, int32_t cell_pitch,
                  std::vector<int32_t>& usable) {
  // Same indexing as the fine table, so an index found here is also a fine row or column index.
  usable.assign(static_cast<size_t>(n) + 2, NOT_USABLE);
  if (line_pitch <= 0) return;
  const int32_t r = lo - (lo / line_pitch) * line_pitch;
  int64_t k = 0;
  // Stops at n - 1 because fine[c + 1] is read and the entry after line n is only padding; line n
  // itself is therefore never marked usable.
  for (int32_t c = 1; c <= n - 1; ++c) {
    const int64_t expected = std::abs(r) >= line_pitch / 2 ? int64_t{lo} - r + k * line_pitch
                                                             : int64_t{lo} - r + (k + 1) * line_pitch;
    if (fine[c] <= expected + cell_pitch / 2 && expected < fine[c + 1]) {
      usable[c] = fine[c];
      ++k;
    }
  }
}

// The first index of lines[1..n] whose window of half around it holds v,
// starting the scan at start; 0 when none.
int32_t scan_lines(const std::vector<int32_t>& lines, int32_t n, int32_t start, int32_t v, int32_t half,
                   bool skip_unusable) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = pass == 0 ? start : 1; i <= n; ++i) {
      if (skip_unusable && lines[i] == NOT_USABLE) continue;
      // Neighbouring windows may overlap; the scan ascends, so the lower index wins. With lines at
      // 100 and 200 and half = 51, the value 150 fits both and gives the line at 100.
      if (lines[i] - half <= v && v < lines[i] + half) return i;
    }
  }
  return 0;
}

int32_t start_guess(int32_t v, int32_t first, int32_t pitch, int32_t n) {
  // Starts a few lines short of the computed position so that the ascending scan runs into the
  // match. With first = 1000, pitch = 100 and v = 2000 the guess is 7, while the line at 2000 has
  // index 11.
  int32_t guess = pitch > 0 ? (v - first) / pitch - 3 : 1;
  return guess >= 1 && guess <= n - 1 ? guess : 1;
}

// An unmatched coordinate at or before the first line takes index 1, at or
// past the last the last index.
void clamp_unmatched(const std::vector<int32_t>& lines, int32_t n, int32_t v, int32_t* out) {
  if (n < 1) return;
  if (v <= lines[1]) *out = 1;
  else if (v >= lines[n]) *out = n;
}

}  // namespace

void plc_alloc_grid(int32_t rows, int32_t cols) {
  plc_grid& g = G();
  g.grid_rows = rows;
  g.grid_cols = cols;
  // One extra row and column make room for the unused index 0; the coordinate tables get a further
  // entry so that reading one past the last line stays in bounds.
  for (auto& plane : g.cells) plane.assign(static_cast<size_t>(rows) + 1, std::vector<int32_t>(cols + 1, 0));
  g.row_y.assign(static_cast<size_t>(rows) + 2, 0);
  g.col_x.assign(static_cast<size_t>(cols) + 2, 0);
  g.usable_row_y.assign(static_cast<size_t>(rows) + 2, NOT_USABLE);
  g.usable_col_x.assign(static_cast<size_t>(cols) + 2, NOT_USABLE);
}

void plc_free_grid() {
  plc_grid& g = G();
  for (auto& plane : g.cells) plane.clear();
  g.row_y.clear();
  g.col_x.clear();
  g.usable_row_y.clear();
  g.usable_col_x.clear();
  g.grid_rows = g.grid_cols = 0;
  // Image sizes and pin cells follow the grid they were taken on.
  plc_engine.image_data.clear();
  // plc_build_grid passes through here, so each rebuild also drops the image data and the pin
  // cells.
  plc_forget_pin_cells();
}

void plc_build_grid() {
  plc_grid& g = G();
  const plc_extent_box& e = plc_engine.plc_extent;
  // These counts are estimates that only cap the line generation below; the real sizes come from
  // the lines actually laid.
  int32_t cols = static_cast<int32_t>(plc_engine.cols_real + 1.5);
  int32_t rows = static_cast<int32_t>(plc_engine.rows_real + 1.5);
  const double per_unit = current_resolution();
  // The small addend keeps a product a hair under a whole number, such as 99.9999999, from being
  // cut to 99.
  const int32_t pitch = static_cast<int32_t>(per_unit * plc_engine.engine_pitch + 1e-6);
  plc_free_grid();
  // A pitch of at least 1 keeps the divisions in grid_lines and the lookups valid, and ensures
  // that grid_lines returns at least one line.
  g.cell_pitch_x = g.cell_pitch_y = pitch > 0 ? pitch : 1;
  if (g.line_factor < 1) g.line_factor = 1;
  g.line_pitch_x = g.line_factor * g.cell_pitch_x;
  g.line_pitch_y = g.line_factor * g.cell_pitch_y;
  g.usable_line_mode[0] = g.line_factor > 1 ? 1 : 0;
  g.row_mode = 0;
  const std::vector<int32_t> ys = grid_lines(e.ylo, e.yhi, g.cell_pitch_y, g.row_mode == 1, rows + 22);
  const std::vector<int32_t> xs = grid_lines(e.xlo, e.xhi, g.cell_pitch_x, false, cols + 22);
  rows = static_cast<int32_t>(ys.size());
  cols = static_cast<int32_t>(xs.size());
  plc_alloc_grid(rows, cols);
  for (int32_t i = 0; i < rows; ++i) g.row_y[i + 1] = ys[i];
  for (int32_t i = 0; i < cols; ++i) g.col_x[i + 1] = xs[i];
  // Needs the coordinate tables filled first, since the usable lines are picked from them.
  usable_lines(g.col_x, cols, e.xlo, g.line_pitch_x, g.cell_pitch_x, g.usable_col_x);
  usable_lines(g.row_y, rows, e.ylo, g.line_pitch_y, g.cell_pitch_y, g.usable_row_y);
  // Counts both planes; the leading 2.0 makes the product a double, so rows times cols cannot
  // overflow an int.
  plc_engine.total_cells = 2.0 * rows * cols;
}

int32_t plc_grid_cell(int32_t col, int32_t row, int plane) {
  const plc_grid& g = G();
  if (row < 1 || row > g.grid_rows || col < 1 || col > g.grid_cols) return CELL_OUTSIDE;
  return g.cells[plane ? 1 : 0][row][col];
}

// Accepts index 0, which the storage has but plc_grid_cell reports as outside. A write off the
// grid is dropped silently.
void plc_grid_set(int32_t col, int32_t row, int plane, int32_t value) {
  plc_grid& g = G();
  if (row < 0 || row > g.grid_rows || col < 0 || col > g.grid_cols) return;
  g.cells[plane ? 1 : 0][row][col] = value;
}

// A coordinate that finds no line and is not past either end leaves the caller's variable
// untouched, so callers should set col and row beforehand.
void plc_grid_cell_of_point(int32_t x, int32_t y, int32_t* col, int32_t* row, int* exact) {
  const plc_grid& g = G();
  // Both switches must be on: the first says that the grid has coarser lines, the second that the
  // current lookup wants them.
  if (g.usable_line_mode[0] == 1 && g.usable_line_mode[1] == 1) {
    plc_grid_cell_of_point_coarse(x, y, col, row, exact);
    return;
  }
  *exact = 0;
  if (!g.built()) return;
  // The extra 1 closes the gap an odd pitch would leave. With lines at 0 and 25, a half of 12
  // would cover up to 11 and again from 13, missing 12; a half of 13 covers it.
  const int32_t c = scan_lines(g.col_x, g.grid_cols, start_guess(x, g.col_x[1], g.cell_pitch_x, g.grid_cols), x,
                               g.cell_pitch_x / 2 + 1, false);
  int32_t r = 0;
  const int32_t r0 = start_guess(y, g.row_y[1], g.cell_pitch_y, g.grid_rows);
  // In this mode a row owns the band from its line up to one pitch above, not a window centred on
  // the line.
  if (plc_engine.ic_mode && g.row_mode == 1) {
    for (int pass = 0; pass < 2 && !r; ++pass)
      for (int32_t i = pass == 0 ? r0 : 1; i < g.grid_rows; ++i)
        if (g.row_y[i] <= y && y < g.row_y[i] + g.cell_pitch_y) {
          r = i;
          // Without row_keep_band the point moves on to the next line if that is nearer: with rows
          // at 100 and 200, y = 170 goes to 200. With it, the point stays in the band of 100.
          if (g.row_keep_band == 0 && std::abs(g.row_y[i + 1] - y) < std::abs(y - g.row_y[i])) r = i + 1;
          break;
        }
  } else {
    r = scan_lines(g.row_y, g.grid_rows, r0, y, g.cell_pitch_y / 2 + 1, false);
  }
  // Each axis is stored on its own, so one may be matched while exact stays 0 because of the
  // other.
  if (c) *col = c;
  if (r) *row = r;
  if (c && r) {
    *exact = 1;
    return;
  }
  if (!c) clamp_unmatched(g.col_x, g.grid_cols, x, col);
  if (!r) clamp_unmatched(g.row_y, g.grid_rows, y, row);
}

void plc_grid_cell_of_point_coarse(int32_t x, int32_t y, int32_t* col, int32_t* row, int* exact) {
  const plc_grid& g = G();
  *exact = 0;
  if (!g.built()) return;
  // The guess uses the fine pitch since usable lines sit at fine indices, while the window grows
  // with line_factor: pitch 100 and factor 4 give 201 on either side.
  const int32_t c = scan_lines(g.usable_col_x, g.grid_cols, start_guess(x, g.col_x[1], g.cell_pitch_x, g.grid_cols),
                               x, g.line_factor * (g.cell_pitch_x / 2) + 1, true);
  const int32_t r = scan_lines(g.usable_row_y, g.grid_rows, start_guess(y, g.row_y[1], g.cell_pitch_y, g.grid_rows),
                               y, g.line_factor * (g.cell_pitch_y / 2) + 1, true);
  if (c) *col = c;
  if (r) *row = r;
  if (c && r) {
    *exact = 1;
    return;
  }
  // Unmatched: the first usable line among the first line_factor lines, or
  // the last one among the last line_factor lines.
  auto edge = [&](const std::vector<int32_t>& usable, int32_t n, int32_t v, int32_t* out) {
    const int32_t f = g.line_factor;
    // Bounded by the grid size as well, so that a grid with fewer lines than line_factor is not
    // read past its end.
    for (int32_t i = 1; i <= std::min(n, f); ++i)
      if (usable[i] != NOT_USABLE) {
        if (v <= usable[i]) *out = i;
        break;
      }
    for (int32_t i = n; i >= std::max(1, n - f + 1); --i)
      if (usable[i] != NOT_USABLE) {
        if (v >= usable[i]) *out = i;
        break;
      }
  };
  if (!c) edge(g.usable_col_x, g.grid_cols, x, col);
  if (!r) edge(g.usable_row_y, g.grid_rows, y, row);
}

// Row comes before column and dy before dx, unlike the cell accessors. The indices are not checked
// and must lie within the coordinate tables.
void plc_grid_offset_from_origin(int32_t row, int32_t col, int32_t* dy, int32_t* dx) {
  const plc_grid& g = G();
  *dy = std::abs(g.row_y[row] - g.row_y[1]);
  *dx = std::abs(g.col_x[col] - g.col_x[1]);
}

namespace {
// A range that leaves the grid is refused whole, not clipped. Columns given in reverse order pass,
// but the callers' loops then do nothing.
bool range_ok(int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi) {
  const plc_grid& g = G();
  return row_lo >= 1 && row_lo <= row_hi && row_hi <= g.grid_rows && col_lo >= 1 && col_hi <= g.grid_cols;
}
}  // namespace

// Writes only to free cells, so occupants and other marks in the range survive.
void plc_grid_fill_empty(int32_t value, int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane) {
  if (!range_ok(col_lo, col_hi, row_lo, row_hi)) return;
  auto& cells = G().cells[plane ? 1 : 0];
  for (int32_t r = row_lo; r <= row_hi; ++r)
    for (int32_t c = col_lo; c <= col_hi; ++c)
      if (cells[r][c] == 0) cells[r][c] = value;
}

void plc_grid_count_value(int32_t value, int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane,
                          int* count) {
  *count = 0;
  // A refused range also reports 0, so the count alone does not tell it from a range without the
  // value.
  if (!range_ok(col_lo, col_hi, row_lo, row_hi)) return;
  const auto& cells = G().cells[plane ? 1 : 0];
  for (int32_t r = row_lo; r <= row_hi; ++r)
    for (int32_t c = col_lo; c <= col_hi; ++c)
      if (cells[r][c] == value) ++*count;
}

void plc_grid_collect_occupants(int32_t row_lo, int32_t row_hi, int32_t col_lo, int32_t col_hi, int* status,
                                int plane, int32_t* value) {
  // The caller must set status to 0 first, or nothing is scanned. The test here ends the rows
  // after a hit, as the break leaves only the column loop; the value reported is the first one in
  // row order.
  for (int32_t r = row_lo; r <= row_hi && *status == 0; ++r)
    for (int32_t c = col_lo; c <= col_hi; ++c) {
      const int32_t v = plc_grid_cell(c, r, plane);
      if (v != 0) {
        *status = GRID_BLOCKED;
        *value = v;
        break;
      }
    }
}

void plc_grid_count_free_block(int32_t row, int32_t col, int rotation, int32_t width, int32_t height, int plane,
                               int* count, int* status) {
  // Width counts columns and height rows before turning: a block 3 wide and 2 high takes 2 columns
  // and 3 rows at 90 degrees.
  if (rotation == 90 || rotation == 270) std::swap(width, height);
  *count = 0;
  *status = GRID_OK;
  const plc_grid& g = G();
  // A block that sticks out of the grid is blocked with a count of 0, even if some of its cells
  // are free.
  if (row < 1 || col < 1 || row + height - 1 > g.grid_rows || col + width - 1 > g.grid_cols) {
    *status = GRID_BLOCKED;
    return;
  }
  for (int32_t r = row; r < row + height; ++r)
    for (int32_t c = col; c < col + width; ++c) {
      // Counting goes on after a blocked cell, so count is the number of free cells in the whole
      // block.
      if (g.cells[plane ? 1 : 0][r][c] == 0) ++*count;
      else *status = GRID_BLOCKED;
    }
}

// Clears positive values only, in both planes; negative marks stay. The given size is cut to the
// grid's own.
void plc_grid_clear_components(int32_t rows, int32_t cols) {
  plc_grid& g = G();
  for (auto& plane : g.cells)
    for (int32_t r = 0; r <= rows && r <= g.grid_rows; ++r)
      for (int32_t c = 0; c <= cols && c <= g.grid_cols; ++c)
        if (plane[r][c] > 0) plane[r][c] = 0;
}

// Unlike the other two clearing functions, this one touches a single plane.
void plc_grid_clear_reserved(int32_t rows, int32_t cols, int plane) {
  plc_grid& g = G();
  auto& cells = g.cells[plane ? 1 : 0];
  for (int32_t r = 0; r <= rows && r <= g.grid_rows; ++r)
    for (int32_t c = 0; c <= cols && c <= g.grid_cols; ++c)
      if (cells[r][c] == CELL_RESERVED) cells[r][c] = 0;
}

void plc_grid_clear_escape_marks() {
  plc_grid& g = G();
  for (auto& plane : g.cells)
    for (int32_t r = 1; r <= g.grid_rows; ++r)
      for (int32_t c = 1; c <= g.grid_cols; ++c)
        if (plane[r][c] == CELL_ESCAPE) plane[r][c] = 0;
}

// The list lives outside the grid, so plc_free_grid leaves it alone and it can be stamped again
// after a rebuild.
std::vector<plc_keepout_box>& plc_keepout_list() {
  static std::vector<plc_keepout_box> boxes;
  return boxes;
}

// The board's keepouts that bar components: place keepouts, and keepouts
// of every object (a component's own keepouts travel with it and are left
// out).  A keepout's area is held as the edges of its outline: its box is
// the box of them all, where each edge alone would block only a line of
// cells round the area and leave its inside free.
void plc_build_keepout_boxes() {
  std::vector<plc_keepout_box>& boxes = plc_keepout_list();
  boxes.clear();
  for (const design_keepout& k : design_keepouts()) {
    if (!k.net) continue;
    // Makes at most one box per term, so separate areas of one net stay separate boxes.
    for (const term_typ* t = k.net->first_term; t; t = t->pterm) {
      if (t->component()) continue;
      bool any = false;
      plc_keepout_box box{};
      for (const shape_typ* s = t->shape; s; s = s->next) {
        if (s->isDeleted() || (s->objKind() != OBJ_KEEPOUT && s->objKind() != OBJ_PLACE_KEEPOUT)) continue;
        // The first edge sets the box instead of being merged into it: taking the minimum with the
        // zeroed box would pull an area at 500 to 900 down to 0.
        if (!any) {
          box = {s->xlo, s->ylo, s->xhi, s->yhi, s->zlo, s->zhi};
          any = true;
          continue;
        }
        box.xlo = std::min(box.xlo, s->xlo), box.ylo = std::min(box.ylo, s->ylo);
        box.xhi = std::max(box.xhi, s->xhi), box.yhi = std::max(box.yhi, s->yhi);
        box.first_layer = std::min(box.first_layer, static_cast<int>(s->zlo));
        box.last_layer = std::max(box.last_layer, static_cast<int>(s->zhi));
      }
      if (any) boxes.push_back(box);
    }
  }
}

void plc_mark_keepout_cells() {
  plc_grid& g = G();
  const int32_t saved_mode = g.usable_line_mode[1];
  // Corners are looked up on the fine lines, whatever the current lookup mode, so that the blocked
  // area follows the box and not the coarser placement lines. The mode is put back at the end.
  g.usable_line_mode[1] = 0;
  plc_engine.keepout_box_count = 0;
  plc_engine.keepout_cells_front = plc_engine.keepout_cells_back = plc_engine.keepout_occupied_cells = 0.0;
  g.row_keep_band = 1;
  double back_occupied = 0.0;
  int last_layer = design_layer_count;
  // Found over all boxes before any is marked, because the side choice below compares each box
  // with the highest layer.
  for (const plc_keepout_box& b : plc_keepout_list()) last_layer = std::max(last_layer, b.last_layer);
  for (const plc_keepout_box& b : plc_keepout_list()) {
    bool planes[2] = {true, true};
    // With 4 layers, a box on 1 to 3 blocks only the front plane and one on 2 to 4 only the back.
    // Layers 1 to 4, inner layers such as 2 to 3, or a 0 at either end block both.
    if (b.first_layer != 0 && b.last_layer != 0) {
      if (b.first_layer == 1 && b.last_layer < last_layer) planes[1] = false;
      else if (b.first_layer > 1 && b.last_layer == last_layer) planes[0] = false;
    }
    // Starting from 0 makes a corner that the lookup cannot resolve read as outside, so its box is
    // skipped. Corners past the grid are pulled to its edge lines.
    int32_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    int exact = 0;
    plc_grid_cell_of_point(b.xlo, b.ylo, &c1, &r1, &exact);
    plc_grid_cell_of_point(b.xhi, b.yhi, &c2, &r2, &exact);
    if (plc_grid_cell(c1, r1, 0) == CELL_OUTSIDE || plc_grid_cell(c2, r2, 0) == CELL_OUTSIDE) continue;
    ++plc_engine.keepout_box_count;
    for (int plane = 0; plane < 2; ++plane) {
      if (!planes[plane]) continue;
      for (int32_t r = std::min(r1, r2); r <= std::max(r1, r2); ++r)
        for (int32_t c = std::min(c1, c2); c <= std::max(c1, c2); ++c) {
          int32_t& cell = g.cells[plane][r][c];
          // The old content is counted before it is overwritten; a cell under two boxes counts as
          // free only for the first.
          if (cell == 0) (plane ? plc_engine.keepout_cells_back : plc_engine.keepout_cells_front) += 1.0;
          else if (cell > 0) (plane ? back_occupied : plc_engine.keepout_occupied_cells) += 1.0;
          cell = CELL_BLOCKED;
        }
    }
  }
  g.row_keep_band = 0;
  g.usable_line_mode[1] = saved_mode;
  // Occupied back cells enter the total only when two sides are in use, though the back plane is
  // marked either way.
  if (plc_engine.side_count == 2) plc_engine.keepout_occupied_cells += back_occupied;
}
