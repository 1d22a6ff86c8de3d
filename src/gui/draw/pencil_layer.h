// The layer new wiring goes on, as the GUI shows it: the name in
// "pencil_layer", and a change mark in the layer's own "<name>_active";
// and the view's answer to a change of it, the layer drawn on top.
#pragma once

namespace gui_display {

// Sets the layer's "<name>_active" to the next running number (from 1, one
// program-wide count), so that a field watching it sees each change even
// back to the same layer, then "pencil_layer" to the layer's name.  A
// number that names no layer changes nothing.
void set_pencil_layer_var(int layer);

// After the routing layer changed: the ghosts go, the layer is shown if it
// was hidden, and its shapes (with routing_only those of every layer
// enabled for routing, the current one last) are drawn over what the view
// shows, so that the layer the user now works on lies on top without a
// whole repaint.  While repaints are held back it is one more repaint
// request.
void redraw_current_layer(bool routing_only);

}  // namespace gui_display
