// Making room for a component that found no place: the placed components
// are pushed together band by band across the grid, and the component is
// tried again after each band.  The compaction of one component along an
// axis, against its neighbour, towards one side or to the middle between
// its neighbours, is the move every band makes.
#pragma once

#include <cstdint>

struct place_typ;

namespace compact_axis {
constexpr int kColumns = 1, kRows = 2;
}

// The free lines next to the footprint at the cell: left, right, down, up.
// Column code 0 left, 1 right, 2 both; row code 0 down, 1 up, 2 both, -1
// none.  All four are 0 when the footprint leaves the grid.
void plc_measure_free_runs(place_typ* component, int32_t row, int32_t col, int rotation, int side, int col_code,
                           int row_code, int32_t col_limit, int32_t row_limit, int32_t runs[4]);

// Moves the component along the axis: kind 0 towards the nearer neighbour,
// 1 and 4 towards lower lines, 2 and 3 towards higher lines, 5 to the
// middle.  With marking set it only marks a component hemmed in on both
// sides as settled; caller set uses the runs in full.
void plc_compact_component(place_typ* component, int axis, int kind, int marking, int caller);

// Compacts the grid band by band and tries the component after the bands;
// placed is 1 when it got placed.
void plc_make_room(place_typ* component, int rotation, int side, int32_t col, int32_t row, int* placed);

// Places the component and, when it was deferred for want of room, makes
// room and tries again, a few times for each component.
void plc_place_with_retries(place_typ* component);

// The entries through which the constructive passes place one component:
// the retry count starts anew for each, and the refinement switches are
// given back as they were.  The initial placement order uses the first,
// the placement by image the second.
void plc_place_component(place_typ* component);
void plc_place_component_plain(place_typ* component);
