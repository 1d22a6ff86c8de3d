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

// The clean-up that ends every route pass, so that the next pass starts from
// short, straight wiring: twice over every wire that is not under a length
// rule, its notches cut; from the second routing phase on its bends removed
// too, in that phase its pin exits redirected, and its Vs cut.  The counts
// of what it removed.
struct unbend_notch_counts {
  int bends = 0;
  int notches = 0;
};
unbend_notch_counts unbend_and_remove_notches();
