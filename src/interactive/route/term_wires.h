// Which wire of a terminal a route by clicks takes up, and which end of a
// connection a pick on it starts from.
#pragma once

#include <cstdint>

struct net_typ;
struct term_typ;
struct wire_typ;

// A wire no route by clicks may take up or take away: protected, or fixed.
bool irt_wire_kept(const wire_typ* wire);
// Of the wire's two terminals, the one nearer to (x, y) and the other; on
// a tie the from-terminal is the near one.
void irt_nearer_wire_end(const wire_typ* wire, int32_t x, int32_t y, term_typ** near_term, term_typ** far_term);
// The first connection still to route at the terminal (an attached wire
// without copper, neither protected nor fixed); with prefer (a component's
// terminal) one that carries a rule of its guide comes first.  Rebuilds the
// terminal's links when they are stale.
wire_typ* irt_first_usable_wire(term_typ* term, bool prefer);
// The wire a route from the terminal takes its width and rules from when
// no connection is left there: the first attached wire neither fixed nor
// protected, else the first attached wire at all, else null.
wire_typ* irt_first_free_wire(term_typ* term);
// A power net's pins often join through its plane and have no wire of their
// own: the net's first live wire serves as the template; null on any
// other net or a net without wires.
wire_typ* irt_power_net_template(const net_typ* net);
