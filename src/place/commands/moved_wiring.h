// What follows a component that was placed somewhere else: the routed
// wires whose ends no longer meet its pins are pulled onto them, and the
// unrouted connections of its pins are bridged where a pin now overlaps a
// pin of the same net on another component, and un-bridged where it no
// longer does.  Every change goes through the undoable primitives, so the
// command that moved the component undoes it with the move.
#pragma once

#include <vector>

struct net_typ;
struct place_typ;

// Pulls the end of each routed wire at the component's pins and conductors
// that no longer meets its terminal onto where the terminal stands; each
// wire so changed is selected.  The number of wires changed.
int plc_reconnect_wire_ends(place_typ* component);

// Breaks the net into connections again after its pins moved (undoably
// inside a recorded command), around the routed wiring it keeps.  A power
// net, and on a chip a net of more than 50 pins, is left as it is; whether
// it was broken up.
bool plc_rebreak_net(net_typ* net);

// The wiring update at the end of a move of the components: for each, a
// record that rebuilds its terminal links when undone and its wire ends
// pulled onto its pins; the nets of their pins broken up again; then
// their connections bridged where pins now rest on others of their net.
void plc_update_moved_wiring(const std::vector<place_typ*>& components);
