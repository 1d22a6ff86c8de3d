#include "gui/draw/space_tile_draw.h"

#include "geometry/tiling/space_tile_holder.h"

// Stand-in until the design view draws tiles: nothing is filled.
void space_tile_fill(const SpaceTile*) {}

void space_tile_highlight(const SpaceTile* tile, int mode) {
  if (mode == -1) space_tile_flavor_fields(tile);
}

// Stand-in until the design view knows the pixel size of its drawing area
// (its zoom box is kept, its window is not): one unit per pixel.
double view_units_per_pixel() { return 1.0; }
