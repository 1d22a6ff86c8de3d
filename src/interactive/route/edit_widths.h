// The width of the next segments of a route by clicks: the picked wire's,
// a width the user gives, the default, or the wide or narrow edge of the
// picked pin.  A new width starts a new wire at the next click.
#pragma once

#include <cstdint>

// The width a route on the layer takes when none was chosen: its
// connection's rule width, else the layer's default width.
int32_t irt_default_width(int layer);

// "edit_use_wire_width", "edit_use_width w", "edit_use_default_width",
// "edit_use_pin_wide", "edit_use_pin_narrow" into the command table (called
// from the click-route command family).
void install_edit_width_commands();
