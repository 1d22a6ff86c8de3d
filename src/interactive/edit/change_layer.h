// Moving wire runs to another layer with the mouse: the operations behind
// "edit_change_layer_params", "edit_change_layer" and
// "edit_change_layer_extend".  A moved run becomes a wire of its own
// between junctions, and a via joins it where it meets wiring that stays on
// another layer; each change is one undoable command.
#pragma once

#include <cstdint>

// Sets the target layer (0 leaves it unset) and the keepout layer range
// (0 for either leaves it unset); undo-neutral.
void set_change_layer_params(int layer, bool layer_given, int keepout_lo, int keepout_hi, bool keepout_given);
// The layer parameters as set: the target layer and the keepout layer
// range (0 when unset), and whether any was ever given.
int change_target_layer();
void change_keepout_range(int* lo, int* hi);
bool change_layer_params_given();
// What entering the change-layer mode says: the layers the clicks will
// use, or the setup form that asks for them when none is set yet.
void enter_change_layer_mode();
// Moves the segment under a point, or every segment the box touches (with
// `extend`, their whole wires), to the target layer.  0 always.
int edit_change_layer(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool extend);
