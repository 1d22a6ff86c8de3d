// What the design view draws of free-space tiles for the space-tile debug
// view: the tiles of the plane in view filled by their flavour while
// "spacetile_graphics" is on, and a tile outlined in the highlight colour
// when it is picked or reported; the view's tile fields follow the
// highlighted tile.
#pragma once

struct SpaceTile;

// Draws a tile filled in the colour of its layer with the pattern of its
// flavour (Used tiles only while the debug view's used-tiles flag is on),
// outlined while the tile-boundaries flag is on.
void space_tile_fill(const SpaceTile* tile);
// Draws the tile's outline in the highlight colour; mode -1 also updates the
// debug view's tile fields.
void space_tile_highlight(const SpaceTile* tile, int mode);
// The free-space tiles of the plane in the space-tile holder over the view,
// while "spacetile_graphics" is on.  A redraw step.
void draw_free_space_tiles();
// The size of one screen pixel of the current view in database units (1 when
// the scale is 0).
double view_units_per_pixel();
