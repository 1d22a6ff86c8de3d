#pragma once
// Unrouted connections that end at a pin no wire can reach: keepouts cover
// its copper on every layer it has, or other nets' copper walls it in, so
// every pass fails it the same way.

struct term_typ;

struct net_typ;

// The pin lies under keepouts on all of its layers: on each layer, the
// centre, the corners and the side middles of every pad shape lie within
// the reach of keepout or wire keepout shapes that are not fixed, the reach
// being half the net's wire width there and its wire clearance to an area.
bool pin_shut_in_by_keepouts(const term_typ* t, const net_typ* net);

// A fixed via or wire end (the design's own wiring, which the route may not
// move) whose copper, or point when it has no shape, keepouts cover on every
// layer it has, with the same reach.
bool fixed_end_shut_in_by_keepouts(const term_typ* t, const net_typ* net);

// How a pin stands when no wire of its net can leave it: on every layer it
// has, other nets' copper (and keepouts) lie so close round its pad that no
// gap out is as wide as the net's wire with its clearance, and no via fits
// beside the pad. Walled in by pads, the design's fixed wiring and keepouts
// alone, no route can reach it; walled in only once the routed wiring of
// other nets is counted, the passes failed to move that wiring away.
enum class walled_in { kNo, kByPads, kByWiring };
// The pin's state; with kByWiring, the net of routed wiring that closes one
// of its ways out goes to `wiring_net` when that is given and still empty.
walled_in pin_walled_in(const term_typ* t, const net_typ* net, const net_typ** wiring_net = nullptr);

// Tells the user how many unrouted connections end at such a pin, naming
// one, and then how many of the others end at such a via or wire end, naming
// one by its net and place; then how many of the rest end at a walled-in pin
// (those walled in by fixed copper and those by other nets' wiring apart),
// naming one; nothing when there are none. Returns the count.
int report_shut_in_connections();
