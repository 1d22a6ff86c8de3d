// Cutting a routed wire loose from a terminal that moves without it (a
// component's pin, a via left behind by a moved group): the wire keeps its
// copper and ends on a pseudo terminal of its own, and a connection joins
// that point to the terminal again, so that nothing is lost of the net.
// Or the wire's end follows the terminal: moved onto where it now stands.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// Puts a new pseudo (XYZ) terminal where the wire ends at the terminal (or
// at the point when one is given), makes the wire end on it and joins it to
// the terminal by an unrouted connection.  The new terminal, or null when
// the wire does not end at the terminal.  Undoable.
term_typ* reconnect_wire_end(wire_typ* wire, term_typ* term, const int32_t* point = nullptr);

// A wire piece's two points set again, taken off its zone meanwhile.
// Undoable.
void irt_set_wire_piece(shape_typ* piece, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A new piece modelled on the wire's end piece, joined after its last
// piece (to end) or in front of its first (from end).  Undoable.
void irt_add_wire_end_piece(wire_typ* wire, bool from_end, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Moves the wire's copper end (its first point with from_end, else its
// last) onto the point where its terminal now stands: an end piece that
// runs through the point is lengthened or shortened to it, one that ends
// level with it in x or y gets one new piece, and any other an L of two
// pieces whose first leg goes on along the end piece.  The wire, or null
// when its end was there already or is no path.  Undoable.
wire_typ* irt_move_wire_end(wire_typ* wire, term_typ* term, int32_t x, int32_t y, bool from_end);
