// Stub wires: the unrouted connections that tie the ends of shield loops to
// their shield net, left for the router to complete.
#pragma once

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
