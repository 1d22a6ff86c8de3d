// Stub wires: the unrouted connections that tie the ends of shield loops to
// their shield net, left for the router to complete.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// Ties every loop of the inner wire down: at its from-end, and at its
// to-end too when the loop is at least half a tie-down interval long.
void make_shield_stubs(wire_typ* inner, link_typ* reuse);
// One stub from a loop end: to the nearest pin of a signal shield net, or
// from the end alone for a power net (the router completes it to power).
wire_typ* make_shield_stub(term_typ* end, wire_typ* inner, wire_typ* loop, net_typ* shield_net);
// The pin of the net nearest to the loop's shapes (sum of the x and y gaps
// between the boxes), or none.
term_typ* nearest_shield_net_pin(const wire_typ* loop, net_typ* net);

// The quadrant (1 to 4, counter-clockwise from upper right) of a pin at
// (x, y) round its component's centre; a pin on an axis on the upper or
// right half counts as 1.
int pin_side(int32_t x, int32_t y, int32_t cx, int32_t cy);
// Coax over two shield nets: the nets of the pins of the component that
// flank the signal pin where the chain of wires ends on it, low side into
// shield_run.net_a and high side into net_b (with the pin and the axis);
// false, and the nets cleared, when either side has no pin of a shield net.
bool coax_end_nets(const wire_typ* first);
