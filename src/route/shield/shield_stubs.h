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

// Coax over two shield nets, the two ends of a stub that ties a loop down
// beside the signal pin: a pin of the loop's net flanking the inner wire's
// guide end nearest to the loop (near) or the other guide end (far), and
// the loop end of that pairing.  False unless both are found.
bool coax_pin_stub_ends(wire_typ* loop, const wire_typ* inner, bool near, term_typ** pin, term_typ** loop_end);
// The two ends of a stub from the previous loop of a net to the next one:
// the pair of their ends that lie nearest.
bool coax_loop_stub_ends(wire_typ* loop, wire_typ* previous, term_typ** previous_end, term_typ** loop_end);
// A loop end is tied when it reaches a power plane or holds a live stub.
bool loop_end_tied(const term_typ* t);
// Coax over two nets, a wire too short for shields: the shields of the
// run of wires before it are tied down beside the signal pin where the run
// ends.
void tie_short_coax_wire(wire_typ* short_wire);
