// The width of the next segments of a route by clicks: the picked wire's,
// a width the user gives, the default, or the wide or narrow edge of the
// picked pin.  A new width starts a new wire at the next click.
#pragma once

#include <cstdint>

// The width a route on the layer takes when none was chosen: its
// connection's rule width, else the layer's default width.
int32_t irt_default_width(int layer);

// The width of the current state's next segment on the layer (0 the
// state's own) towards (x, y): the width chosen on the state's own layer;
// with -2 the picked pad's extent across the way to (x, y); else the
// default width.
int32_t irt_edit_width(int layer, int32_t x, int32_t y);
// Whether d is below half of that width on the state's own layer.
bool irt_less_than_half_width(int32_t d);

// "edit_use_wire_width", "edit_use_width w", "edit_use_default_width",
// "edit_use_pin_wide", "edit_use_pin_narrow", "edit_use_pin_width" into the
// command table (called from the click-route command family).
void install_edit_width_commands();
