// The local moves that tidy a placement on the grid: the alignment pass,
// which puts a component on the row (or column) its like neighbours share,
// or in its marking variant only marks the components already in line; and
// the slide after a commit, which moves a component up against its nearest
// neighbour.  Every position taken must pass the placement check.
#pragma once

#include <cstdint>

struct place_typ;

namespace align_variant {
constexpr int kFull = 0, kMarking = 2;
}

// Which lines a component of the row kind lines up along at the rotation:
// 0 rows scanned left to right, 1 rows right to left, 2 columns.
int plc_run_direction(int rotation, int row_kind);

// Class 0 the large components, 1 the small ones; with flag_marking 1 the
// marking variant keeps what it found in line for the interchange rounds.
void plc_align_pass(int component_class, int variant, int flag_marking);
// The cell the component lines up on, or its own; in the full variant the
// component's footprint must be out of the grid and a found line is
// committed.
void plc_align_component(place_typ* component, int32_t row, int32_t col, int rotation, int side, int32_t* new_row,
                         int32_t* new_col, int variant);

// Column code 0 left, 1 right, 2 both; row code 0 down, 1 up, 2 both, -1
// none.  The cell to commit, with the best offsets for it.
void plc_slide_to_neighbour(place_typ* component, int32_t row, int32_t col, int rotation, int side,
                            int32_t* new_row, int32_t* new_col, int col_code, int row_code, int32_t col_window,
                            int32_t row_window);

// Moves the component, its footprint out of the grid, onto the cell when
// its footprint, pins and outline find the cells free and the position
// passes the check, and commits it there; false leaves it moved but not
// committed.
bool plc_try_line(place_typ* component, int32_t row, int32_t col, int rotation, int side);
// The component's footprint, pins and outline into or out of the grid.
void plc_enter_footprint(place_typ* component, int32_t row, int32_t col, int rotation, int side);
void plc_remove_footprint(place_typ* component, int32_t row, int32_t col, int rotation, int side);
