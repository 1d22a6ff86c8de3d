#pragma once
// Unrouted connections that end at a pin no wire can reach: keepouts cover
// its copper on every layer it has, so every pass fails it the same way.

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

// Tells the user how many unrouted connections end at such a pin, naming
// one, and then how many of the others end at such a via or wire end, naming
// one by its net and place; nothing when there are none. Returns the count.
int report_shut_in_connections();
