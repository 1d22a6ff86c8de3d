// The via grid of the design and the choice of a via between two layers.
#pragma once

#include <cstdint>

struct padstack_typ;
struct term_typ;

// The via grid (the design's for a null via): pitches and offsets; a pitch
// of 0 means no grid in that axis.
void get_via_grid(const term_typ* via, int32_t* pitch_x, int32_t* pitch_y, int32_t* offset_x, int32_t* offset_y);
void set_via_grid(int32_t pitch_x, int32_t pitch_y, int32_t offset_x, int32_t offset_y);
// The nearest grid coordinate (unchanged without a grid in that axis).
int32_t snap_x_to_via_grid(int32_t x, const term_typ* via);
int32_t snap_y_to_via_grid(int32_t y, const term_typ* via);
// The grid coordinate on one axis (0 x, 1 y) snapped up (direction 1), down
// (-1) or to the nearest line (0); unchanged without a grid in that axis.
int32_t snap_to_via_grid_axis(int32_t v, int axis, int direction);
// The centre distance two vias of the padstacks must keep: half of each
// via's size plus the via clearance; negative when there is no constraint
// (a missing padstack).  same_point is kept for the callers' rule choice.
int32_t via_to_via_spacing(const padstack_typ* a, const padstack_typ* b, int same_point);
// The via padstack to use between two layers, or none.
padstack_typ* select_via_for_layers(int low, int high);
