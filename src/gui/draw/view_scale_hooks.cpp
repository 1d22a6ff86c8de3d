#include "gui/draw/space_tile_draw.h"
#include "runtime/command_hooks.h"

// The interactive commands tell a box from a click by the view's scale.
void install_view_scale_hooks() { command_hooks.view_units_per_pixel = view_units_per_pixel; }
