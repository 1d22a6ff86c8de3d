// Cutting a routed wire loose from a terminal that moves without it (a
// component's pin, a via left behind by a moved group): the wire keeps its
// copper and ends on a pseudo terminal of its own, and a connection joins
// that point to the terminal again, so that nothing is lost of the net.
#pragma once

#include <cstdint>

struct term_typ;
struct wire_typ;

// Puts a new pseudo (XYZ) terminal where the wire ends at the terminal (or
// at the point when one is given), makes the wire end on it and joins it to
// the terminal by an unrouted connection.  The new terminal, or null when
// the wire does not end at the terminal.  Undoable.
term_typ* reconnect_wire_end(wire_typ* wire, term_typ* term, const int32_t* point = nullptr);
