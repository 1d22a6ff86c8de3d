// Bend removal: L-shaped corners of a routed wire flipped so that its
// segments fall in line with their neighbours and merge, without moving the
// wire's ends and without changing its length.
#pragma once

struct wire_typ;

// The bends removed from the wire (0 when nothing changed); with zone set
// the wire's segments stay in the zone index.
int unbend_wire(wire_typ* wire, bool zone);
// The whole-design pass, repeated up to the number of passes until one
// removes nothing; the number of bend points removed.
int unbend_wires(int passes);
