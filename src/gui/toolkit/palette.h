// The palette's refreshes after the design defines colours: the view's
// answers to the display hooks of the same names (install_display_hooks;
// the layer panel recolours itself).
#pragma once

#include "runtime/display_hooks.h"

namespace gui_display {
void apply_color_definitions();
void init_color_ramp();
}  // namespace gui_display
