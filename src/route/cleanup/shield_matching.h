// A shield wire read from a design or wires file names only the net it
// shields.  The refresh finds the centre wire of that net it runs beside
// (or over), so that the pair is one again: the centre wire is marked
// shielded and lists its shields, as the shielding that laid them left it.
#pragma once

#include <cstdint>

struct net_typ;
struct wire_typ;

// Every shield loop that names a net and has no centre wire yet is tried
// within one, two and three times the shield distance of its layer; a loop
// still alone after the third try is a plain wire of its net from then on.
// The number left unmatched.
int match_shield_loops();
// One try: a wire of the centre net within distance of the loop becomes its
// centre wire.  True when one was found.
bool attach_shield_wire(wire_typ* loop, net_typ* centre_net, int32_t distance, bool last_attempt);
// The distance from a wire's centre line to the centre line of a shield
// beside it on the layer: the shield gap and half of each width.
int32_t shield_distance(const wire_typ* wire, int layer);
