// Bend removal: L-shaped corners of a routed wire flipped so that its
// segments fall in line with their neighbours and merge, and bends and jogs
// beside diagonal segments cut short, without moving the wire's ends.  The
// flips keep the wire's length; the diagonal moves shorten it.
#pragma once

struct wire_typ;

// The bends removed from the wire (0 when nothing changed); with zone set
// the wire's segments stay in the zone index.  With keep_lengths set (a
// design under length rules) only the moves that keep its length are made.
int unbend_wire(wire_typ* wire, bool zone, bool keep_lengths);
// The whole-design pass, repeated up to the number of passes until one
// removes nothing; the number of bend points removed.
int unbend_wires(int passes, bool keep_lengths);
// The same without the printed count, for the clean-up sequences.
int unbend_wires_quietly(int passes, bool keep_lengths);
