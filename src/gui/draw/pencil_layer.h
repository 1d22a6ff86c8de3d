// The layer new wiring goes on, as the GUI shows it: the name in
// "pencil_layer", and a change mark in the layer's own "<name>_active".
#pragma once

namespace gui_display {

// Sets the layer's "<name>_active" to the next running number (from 1, one
// program-wide count), so that a field watching it sees each change even
// back to the same layer, then "pencil_layer" to the layer's name.  A
// number that names no layer changes nothing.
void set_pencil_layer_var(int layer);

}  // namespace gui_display
