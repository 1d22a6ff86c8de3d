// The layer a route by clicks goes on: chosen by name, rotated through the
// layers enabled for interactive routing, or shifted one enabled layer up
// or down (dropping a via when the route's end does not reach it).
#pragma once

struct term_typ;

// "edit_active_layer", "edit_rotate_layer_up|down" and
// "edit_shift_layer_up|down" into the command table (called from the
// click-route command family).
void install_active_layer_commands();

// The number of the signal layer of that name that routes take, else 0.
int irt_routing_layer_named(const char* name);

// The guide wire of the current edit state runs from its current terminal
// on: when it ends there, but does not start there, it is turned round
// (undoable).  The routing step moves the guide's start onto each new
// point; a connection that only ended at the current terminal would
// otherwise lose its far terminal instead.
void irt_orient_state_wires();

// The guide wire of the current edit state gives up the route drawn so
// far: each of its ends at the current terminal goes back to `back_to`
// (the pick terminal when null), its start first (undoable).  A guide
// whose ends then meet on one terminal has its wires there counted again.
// Which ends moved.
enum { kGuideStartMoved = 1, kGuideEndMoved = 2 };
int irt_reattach_guide_wire(term_typ* back_to = nullptr);
