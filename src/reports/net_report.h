// The net report: one net completely, its summary, the rules in effect with
// the level each value comes from, its network of terminals, its
// connections, its routing and its pin attributes.  A net with a fixed
// order is listed in chain order.
#pragma once

#include <cstdio>
#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// The net of that name; unknownObjectType and 1 when there is none.  With
// per_layer the connections list their wired length per layer.
int report_net_by_name(const char* destination, const char* name, bool per_layer);
// The argument is the net_typ; 1 without writing when there is none.
int report_net(const char* destination, void* net);

// The net's terminals in the order of its fixed chain of connections, or
// none when the net has no fixed order or its connections form no chain.
std::vector<term_typ*> net_order_chain(const net_typ* net);
// The live routed wires between neighbouring terminals of the chain, each
// turned to run along the chain.
std::vector<wire_typ*> order_net_wires(const std::vector<term_typ*>& chain);
