// The layer a route by clicks goes on: chosen by name, rotated through the
// layers enabled for interactive routing, or shifted one enabled layer up
// or down (dropping a via when the route's end does not reach it).
#pragma once

// "edit_active_layer", "edit_rotate_layer_up|down" and
// "edit_shift_layer_up|down" into the command table (called from the
// click-route command family).
void install_active_layer_commands();
