// Moving routed vias and wire segments onto the manufacturing grid (the
// layers' pitch) after routing.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;

// When a manufacturing grid is set: moves each via that stands off it onto
// the nearest grid point its wires can follow clear of other nets, then
// shifts each wire segment between two others sideways onto the grid where
// that stays clear.  Answers the number of vias and segments moved; in
// trace mode reports how many wires and vias are still off the grid.
int snap_all_to_manufacturing_grid();

// The shift (dx, dy) that puts the via onto the grid of every layer it
// spans: its centre on layers pitched by centre, its pad's low edges on
// layers pitched by edge.  False when the via is on the grid already or
// its layers' pitches have no common grid point.
bool via_grid_shift(const term_typ* via, int32_t* dx, int32_t* dy);

// The shift across an orthogonal segment that puts its centre line (layers
// pitched by centre) or its low edge (by edge) onto the nearest grid line;
// 0 when it is on the grid or the segment is not orthogonal.
int32_t segment_grid_shift(const shape_typ* segment);

// The wires (segments between two others) and vias still off the grid.
int count_off_manufacturing_grid();
