// A bundle of connections routed together as a river: every connection of
// a pin row runs straight along the bundle's axis and those that must
// shift sideways do so in one jog each, the jogs stacked as a staircase so
// that no wire of the bundle crosses another.
#pragma once

struct wire_typ;

// Routes the n connections as one bundle and gives how many were routed;
// each of those then has its shapes.  The connections come oriented along
// the run (the first terminal at the smaller coordinate), with the layer
// and the width set, spanning the same range along it and shifting
// sideways the same way.  A connection whose wire would meet something is
// left as it was.
int route_wire_bundle(wire_typ* const* connections, int n);
