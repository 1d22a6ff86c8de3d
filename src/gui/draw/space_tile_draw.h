// What the design view draws of free-space tiles for the space-tile debug
// view.  There is no design view to draw in yet: the calls keep their place
// so that the tiling's debug operations are complete, and the view's tile
// fields follow the highlighted tile.
#pragma once

struct SpaceTile;

// Draws a tile filled in the colour of its flavour (Used tiles only while
// the debug view's used-tiles flag is on).
void space_tile_fill(const SpaceTile* tile);
// Draws the tile's outline in the highlight colour; mode -1 also updates the
// debug view's tile fields.
void space_tile_highlight(const SpaceTile* tile, int mode);
// The size of one screen pixel of the current view in database units (1 when
// the scale is 0).
double view_units_per_pixel();
