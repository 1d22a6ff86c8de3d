#include "gui/draw/space_tile_draw.h"

#include "geometry/tiling/space_tile_holder.h"
#include "gui/draw/view_transform.h"

// Stand-in until the design view draws tiles: nothing is filled.
void space_tile_fill(const SpaceTile*) {}

void space_tile_highlight(const SpaceTile* tile, int mode) {
  if (mode == -1) space_tile_flavor_fields(tile);
}

// Without a canvas there are no pixels: one unit each.
double view_units_per_pixel() {
  const double scale = view_scale();
  return scale > 0 ? 1.0 / scale : 1.0;
}
