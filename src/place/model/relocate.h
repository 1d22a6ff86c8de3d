// Moving a placed surface-mount component off the neighbours its footprint
// overlaps: for each neighbour in turn a short list of nearby origins built
// from the two components' spacing and pin boxes (line up with the
// neighbour, step past it, push out of its box, then its corners and
// sides); the first one the placement check (and, when asked, the grid)
// accepts is taken.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;

// A box at an origin: x range, then y range.
struct plc_box4 {
  int32_t xl = 0, xh = 0, yl = 0, yh = 0;
};

// The neighbours are the first n entries of the engine's occupant list.
// Status 3 gives a new cell in *new_row, *new_col (and the engine's
// overlap target its origin); 0 leaves both untouched.
void plc_relocate_from_overlaps(int n, place_typ* component, const image_typ* image, int32_t* new_row,
                                int32_t* new_col, int row_kind, int32_t row, int32_t col, int32_t x, int32_t y,
                                const plc_box4& pins, const plc_box4& spacing, int side, int rotation, int zero,
                                int* status);
