// Plowing: a wire of another net that a probe ran along (a jump-aside
// probe) is pushed out of the found path's way once the path's tracks are
// known, so that the new wire does not have to bend round it.
#pragma once

struct probe_typ;

// The direction (1 north, 2 south, 3 east, 4 west) in which the wire that
// a probe going in `direction` jumped aside is plowed, given the side (1
// or 2) of the probe that the wire goes to; 0 for any other pair.
int plow_push_direction(int direction, int aside_kind);

// Plows the wire that the probe (a straight RECT probe carrying a
// jump-aside kind and the wire it passed over) jumped aside out of the
// probe's track, as wide as the layer's wire.  True when nothing had to
// move or the push made the room.
bool plow_jumped_wire(probe_typ* probe, probe_typ* child);

// Raised while the found path's jumped wires are being plowed.
extern bool plow_in_progress;
