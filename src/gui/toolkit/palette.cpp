#include "gui/toolkit/palette.h"

// The display draws in batch mode with nothing to refresh: the colour table
// is what the view reads when it is shown.
void gui_display::apply_color_definitions() {}
void gui_display::init_color_ramp() {}
