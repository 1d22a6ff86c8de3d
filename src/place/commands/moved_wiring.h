// What follows a component that was placed somewhere else: the routed
// wires whose ends no longer meet its pins are pulled onto them, and the
// unrouted connections of its pins are bridged where a pin now overlaps a
// pin of the same net on another component, and un-bridged where it no
// longer does.  Every change goes through the undoable primitives, so the
// command that moved the component undoes it with the move.
#pragma once

#include <vector>

struct place_typ;

// Pulls the end of each routed wire at the component's pins and conductors
// that no longer meets its terminal onto where the terminal stands; each
// wire so changed is selected.  The number of wires changed.
int plc_reconnect_wire_ends(place_typ* component);

// The wiring update at the end of a move of the components: for each, a
// record that rebuilds its terminal links when undone, its wire ends
// pulled onto its pins and its connections brought up to date.
void plc_update_moved_wiring(const std::vector<place_typ*>& components);
