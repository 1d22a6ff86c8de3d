// Wires moved off the via grid: a straight segment running exactly on a
// line of the via grid blocks every via site along it, so in the clean
// phase it is shifted sideways by its layer's clearance where its
// neighbours reach that far.
#pragma once

#include <cstdint>

struct shape_typ;
struct wire_typ;

// Over every wire that may move (only the selected wiring while anything
// is selected), in the clean phase and with a via grid: the number of
// segments shifted off the via grid.
int report_via_grid_offsets();
// The number of the wire's segments shifted.
int offset_wire_from_via_grid(wire_typ* wire);
// Shifts the segment by (dx, dy) with its neighbours following (or a new
// connecting segment at a wire end), unless other nets' copper or a
// keepout crowds the moved segment; true when it moved.
bool shift_wire_segment(wire_typ* wire, shape_typ* previous, shape_typ* segment, shape_typ* next, int32_t dx,
                        int32_t dy, int direction);
