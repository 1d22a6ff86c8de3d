// The connection services that run after a net's connections are rebuilt:
// the relinking of a net's terminals for bus routing and the refresh of its
// unrouted connections against the wiring that already realises them.
#pragma once

struct net_typ;
struct term_typ;
struct wire_typ;

// Relinks the net's terminals: refreshes their wire links and retires every
// live unrouted connection that joins a point or via terminal to itself.
// (Moving pin connections onto pseudo pins comes with the bus router.)
void bus_link_net_terms(net_typ* net);
// Every live wire becomes FRESH; a guided unrouted connection whose two
// terminals are already joined by other wiring is retired and that wiring
// carries its guide.  Numbers the islands and returns their count; a power
// net is left alone (0).
int refresh_net_connections(net_typ* net);
// The first METAL, PIN, SMD or AREA terminal reached from t along the wire
// and on through the routed wiring of the vias and points it meets; none when
// the walk ends elsewhere.
term_typ* follow_wire_chain_to_pin(term_typ* t, wire_typ* wire);
// The connection between t and p: the first FRESH or ATTEMPTED wire among
// t's links (refreshed first when stale) that ends at p, routed or not;
// none when there is none.
wire_typ* find_conn_at_term(term_typ* t, const term_typ* p);
