// Bend removal: L-shaped corners of a routed wire flipped so that its
// segments fall in line with their neighbours and merge, and bends and jogs
// beside diagonal segments cut short, without moving the wire's ends.  The
// flips keep the wire's length; the diagonal moves shorten it.
#pragma once

#include <cstdint>

struct shape_typ;
struct wire_typ;

// Where the segments A and D round a jog A, B, C, D meet once B and C are
// taken out: A's line and D's line crossed on a point from which both new
// segments run at one of the eight angles, D leaving onwards.  False when
// they do not meet so (parallel lines apart, two diagonals of one slope, a
// crossing off the grid).
bool jog_corner(const shape_typ* a, const shape_typ* d, int32_t* x, int32_t* y);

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
