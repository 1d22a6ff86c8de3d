#include "database/routing/wire_grid.h"
#include "runtime/command_hooks.h"

// The interactive commands snap the points they are given to the layer pitch.
void install_wire_grid_hooks() { command_hooks.snap_point_to_layer_pitch = snap_point_to_layer_pitch; }
