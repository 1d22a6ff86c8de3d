// Making room for a component that found no place: the placed components
// are pushed together band by band across the grid, and the component is
// tried again after each band.  The compaction of one component along an
// axis, against its neighbour, towards one side or to the middle between
// its neighbours, is the move every band makes.
#pragma once

#include <cstdint>
#include <vector>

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

// Directions a window's packing moves an occupant: +1 up (right), -1 down
// (left), 0 undecided.
struct plc_pack_dirs {
  int rows = 0, cols = 0;
};
// The window, rows r0 .. r1 and columns c0 .. c1, and the picked zone's
// first row and column and those of the zone row and column after it.
struct plc_window {
  int32_t r0 = 0, r1 = 0, c0 = 0, c1 = 0;
  int32_t zone_r0 = 0, zone_r1 = 0, zone_c0 = 0, zone_c1 = 0;
};
// Towards the nearer window edge, and away from the picked zone for an
// occupant beyond its boundary; runs as plc_measure_free_runs gives them.
plc_pack_dirs plc_pack_target(const int32_t runs[4], int32_t row, int32_t col, int32_t height, int32_t width,
                              const plc_window& window);
// The found occupants of the last grid scan in packing order: the movable ones
// nearest the window's edges and farthest from its middle first, then the
// others in scan order.
std::vector<place_typ*> plc_order_window_occupants(const plc_window& window, int found);
// Packs the window's occupants towards its edges and places the component
// on the side, then on the other where a surface-mount part may take both
// sides or at the first retry; placed is 1 when it got placed, else it
// stands where it stood.  The window and zone are grid lines.
void plc_place_in_window(place_typ* component, int rotation, int side, int* placed, int32_t col_hi, int32_t col_lo,
                         int32_t row_hi, int32_t row_lo, int32_t zone_col, int32_t zone_row);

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
