// The placement grid: one raster of cells per board side over the placement
// extent, the coordinates of its row and column lines, the coarser usable
// lines of the user's placement grid, and the conversions between points,
// cells and component origins.  All of it lives in plc_engine.grid.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;

// Sizes the grid from the extent, engine_pitch, cols_real, rows_real and
// the line factor, and fills the coordinate tables.
void plc_build_grid();
// Allocates and zeroes both planes and the coordinate tables.
void plc_alloc_grid(int32_t rows, int32_t cols);
void plc_free_grid();

// The cell's value, CELL_OUTSIDE outside 1..rows, 1..cols.
int32_t plc_grid_cell(int32_t col, int32_t row, int plane);
// Writes a cell (no range check beyond the grid's own).
void plc_grid_set(int32_t col, int32_t row, int plane, int32_t value);

// The cell whose lines lie within half a pitch of the point; exact is 1 when
// both matched.  An unmatched coordinate before the first (beyond the last)
// line gives 1 (the last index); between lines the caller's value stays.
void plc_grid_cell_of_point(int32_t x, int32_t y, int32_t* col, int32_t* row, int* exact);
void plc_grid_cell_of_point_coarse(int32_t x, int32_t y, int32_t* col, int32_t* row, int* exact);
void plc_grid_offset_from_origin(int32_t row, int32_t col, int32_t* dy, int32_t* dx);

void plc_grid_fill_empty(int32_t value, int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane);
void plc_grid_count_value(int32_t value, int32_t col_lo, int32_t col_hi, int32_t row_lo, int32_t row_hi, int plane,
                          int* count);
void plc_grid_collect_occupants(int32_t row_lo, int32_t row_hi, int32_t col_lo, int32_t col_hi, int* status,
                                int plane, int32_t* value);
void plc_grid_count_free_block(int32_t row, int32_t col, int rotation, int32_t width, int32_t height, int plane,
                               int* count, int* status);
void plc_grid_clear_components(int32_t rows, int32_t cols);
void plc_grid_clear_reserved(int32_t rows, int32_t cols, int plane);
void plc_grid_clear_escape_marks();

// A placement keepout box with its layer range (first and last layer, 1-based).
struct plc_keepout_box {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int first_layer = 0, last_layer = 0;
};
// The placement keepout boxes the keepout marking and the position check read.
std::vector<plc_keepout_box>& plc_keepout_list();
// Fills the list from the board's keepouts.
void plc_build_keepout_boxes();
// Blocks the cells under the keepout boxes and counts what they covered.
void plc_mark_keepout_cells();

// -- cells and component origins --------------------------------------------------

// The origin that puts the lower-left corner of the component's footprint
// (on the side, turned by the rotation) on the cell's grid point.
void plc_cell_to_origin(place_typ* component, int32_t row, int32_t col, int rotation, int side, int32_t* x,
                        int32_t* y);
// The same by an IC flip code (0 none, 1 x, 2 y, 3 both) instead of the side
// mirror; extents as the image gives them.
void plc_cell_to_origin_flipped(int32_t row, int32_t col, int32_t* x, int32_t* y, int32_t xlo, int32_t ylo,
                                int32_t xhi, int32_t yhi, int side, int rotation);
void plc_snap_cell_to_usable_lines(place_typ* component, int32_t row, int32_t col, int32_t* row_out,
                                   int32_t* col_out);
// The footprint box of the component at the origin and the cell of its
// lower-left corner.
void plc_origin_to_cell(place_typ* component, int32_t* row, int32_t* col, int rotation, int side, int32_t x,
                        int32_t y, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// The offset from the origin of the lower-left corner of the image box
// turned by the rotation and mirrored by the flags (bit 0 in x, bit 1 in y)
// as the design places pins; false for a rotation off the quarter turns.
bool plc_corner_offset(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int rotation, int mirror, int32_t* dx,
                       int32_t* dy);
