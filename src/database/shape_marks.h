// The shape mark (the select mark) over whole objects: every shape of a
// terminal, of a wire or of a net at once; and the dangling chains of a
// net, the runs of single wires that hang from a terminal and end without
// reaching a pin.
#pragma once

struct net_typ;
struct term_typ;
struct wire_typ;

void mark_term_shapes(term_typ* term);
void clear_term_shapes(term_typ* term);
void mark_wire_shapes(wire_typ* wire);
void clear_wire_shapes(wire_typ* wire);
// Every wire and every terminal of the net.
void mark_net_shapes(net_typ* net);
void clear_net_shapes(net_typ* net);
// From a via, point or area terminal along the one wire it has besides
// the arriving one (none at the chain's start), marking each terminal and
// wire, until a pin or metal terminal, a branch, a dead end or a terminal
// visited before in the caller's terminal generation.  True when it marked.
bool mark_antenna_chain(term_typ* term, wire_typ* arriving);
