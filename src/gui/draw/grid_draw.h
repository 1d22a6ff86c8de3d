// The grids under the design: the view grid or the layers' wire grids, the
// via grid and the manufacturing grid, each drawn only where it is no
// denser than two pixels, as lines or dots.
#pragma once

#include <cstdint>

// The first pass of a full drawing: the three grids in turn.
void draw_view_grids();
void draw_wire_grid();
// One layer's wire grid (and its major grid); true when it drew a grid the
// other layers share, so that they need not draw it again.
bool draw_layer_wire_grid(int layer, int32_t same_grid, int32_t min_spacing);
void draw_via_grid();
void draw_manufacturing_grid();
// The range of grid coordinates over the box: *first_x and *first_y come in
// at or below the box's low corner and go out at or above it, kept within
// what the view shows; *last_x and *last_y go out as the box's high corner,
// kept within the view likewise.
void grid_range(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t pitch_x, int32_t pitch_y, int32_t offset_x,
                int32_t offset_y, int32_t* first_x, int32_t* first_y, int32_t* last_x, int32_t* last_y);
