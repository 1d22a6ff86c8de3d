// The space-tile debug view draws its tiles through the design view's
// stand-ins for them.
#include "geometry/tiling/space_view_hooks.h"
#include "gui/draw/space_tile_draw.h"

void install_space_view_hooks() {
  space_view_hooks.fill = space_tile_fill;
  space_view_hooks.highlight = space_tile_highlight;
  space_view_hooks.units_per_pixel = view_units_per_pixel;
}
