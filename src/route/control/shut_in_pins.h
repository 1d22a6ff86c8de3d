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

// Tells the user how many unrouted connections end at such a pin, naming
// one; nothing when there are none. Returns the count.
int report_shut_in_connections();
