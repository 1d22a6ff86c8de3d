// Committing a component to a cell: every engine move ends here.  The cell
// becomes an origin, the component is placed in the design and checked (a
// failed check tries the ring of neighbouring cells), the cell is recorded,
// the side areas are summed and the footprint enters the grid.
#pragma once

#include <cstdint>

struct place_typ;

namespace commit_kind {
constexpr int kOrdinary = 0, kSiteMark = 1, kNoCheck = 2;
}

// rotation in whole degrees; placed is set to 1.
void plc_commit_to_cell(place_typ* component, int32_t row, int32_t col, int side, int rotation, int32_t width,
                        int32_t height, int* placed, int kind);
// The first of the 25 cells around (row, col) where the check passes; the
// outputs stay as they were when none does.
void plc_commit_retry_ring(place_typ* component, int32_t* row, int32_t* col, int32_t* x, int32_t* y, int rotation,
                           int side);
// The placement check at the position, 0 when skipped; callers count only
// the low 12 bits as a failure.
void plc_check_position(place_typ* component, int32_t x, int32_t y, int rotation, int side, int skip, int* result);
// Raises the weights of large unplaced components when a side is crowded.
void plc_raise_large_weights();
// The engine's rule for a rotation in degrees, in hundredths in [0, 36000).
int plc_rotation_hundredths(double degrees);
