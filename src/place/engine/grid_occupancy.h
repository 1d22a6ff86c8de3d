// Components in the placement grid: the footprint rectangle on the
// component's side, the pin cells (through-hole) and the outline (images
// that block both sides) on the other side; entering, testing and removing
// them; the pins' cells; the escape channels beside surface-mount pins; and
// the entering of the components that are placed when a run starts.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;
struct term_typ;

namespace grid_op {
constexpr int kRemove = 0, kTest = 1, kEnter = 2;
}
namespace block_op {
constexpr int kTest = 0, kEnter = 1;
}
namespace grid_parts {
constexpr int kFootprint = 0, kPinsAndOutline = 1, kAll = 2;
}

// The rows and columns the footprint spans at the cell: w by h cells, turned
// at 90 and 270.
void plc_footprint_rect(int32_t row, int32_t col, int rotation, int32_t w, int32_t h, int32_t* row_hi,
                        int32_t* col_hi);

void plc_grid_footprint(place_typ* component, int32_t key, int32_t row, int32_t col, int rotation, int32_t width,
                        int32_t height, int plane, int* status, int operation, int32_t x, int32_t y, int parts);
void plc_grid_pin_cells_op(place_typ* component, int32_t key, int plane, int* status, int operation, int rotation,
                           int32_t x, int32_t y);
void plc_grid_outline_op(place_typ* component, int32_t key, const image_typ* image, int32_t row, int32_t col,
                         int rotation, int32_t width, int32_t height, int plane, int operation, int* status,
                         int parts);
// The second family, for tests that count the engine's own marks as free.
void plc_grid_block_op(place_typ* component, int32_t key, const image_typ* image, int32_t row, int32_t col,
                       int rotation, int32_t width, int32_t height, int plane, int operation, int* status,
                       int parts);
void plc_grid_pins_op(place_typ* component, int32_t key, int plane, int operation, int* status);
void plc_grid_outline_enter(place_typ* component, int32_t key, const image_typ* image, int32_t row, int32_t col,
                            int rotation, int32_t width, int32_t height, int plane, int* status);

// The pins' grid cells.
void plc_snap_pins_to_grid(place_typ* component);
void plc_pin_cell(const term_typ* pin, int32_t* row, int32_t* col);
void plc_set_pin_cell(const term_typ* pin, int32_t row, int32_t col);
// Pin cells belong to one grid: forgotten when it goes.
void plc_forget_pin_cells();

// Escape channels (CELL_ESCAPE) beside the pins of placed surface-mount
// components, or of the one given; length in cells.
void plc_mark_pin_escapes(place_typ* component);
void plc_mark_pin_escapes_comp(place_typ* component, int32_t value, int32_t length);

// Tries the component on a free cell range; status 0 on success.
void plc_try_cell_range(int32_t row_lo, int32_t row_hi, int32_t col_lo, int32_t col_hi, int* status, int plane,
                        int32_t* value, place_typ* component, int rotation, int anchor_kind, int* attempts,
                        int32_t width, int32_t height);

// Enters every fixed or placed component at the start of a run; the last
// one handled comes back through last.
void plc_enter_fixed_components(place_typ** last);

// The component's rotation in whole degrees, 360 read as 0.
int plc_rotation_degrees(const place_typ* component);
// The image's footprint size in whole cells.
int32_t plc_cells_wide(const image_typ* image);
int32_t plc_cells_high(const image_typ* image);
// The footprint in whole cells of the component's image on a side at a
// rotation: columns, then rows.
void plc_rotated_cells(const place_typ* c, int side, int rotation, int32_t* w, int32_t* h);
