// The palette's refreshes after the design defines colours: the view's
// answers to the display hooks of the same names (install_display_hooks).
#pragma once

#include "runtime/display_hooks.h"

namespace gui_display {
void apply_color_definitions();
void init_color_ramp();
void layer_panel_refresh();
}  // namespace gui_display
