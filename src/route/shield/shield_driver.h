// The shielding driver: after a shielded connection is routed its wires get
// their shields and the shields their tie-down stubs.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct wire_typ;

// The wires of a routed connection are chained through run_link.  Code 1:
// the shield net comes from the wires' rules; 2: from a class-pair rule.
void shield_routed_chain(wire_typ* chain, int code, net_typ* shield_net);
// Builds the shields of a chain afresh.
void fix_shielding(wire_typ* chain, int code, net_typ* shield_net);
// Builds the shields of one inner wire that has none.
void shield_wire_step(wire_typ* wire, net_typ* shield_net, link_typ* reuse);
// Rebuilds the shields of a wire whose shapes changed.
void reshield_wire(wire_typ* wire, net_typ* shield_net);
// The wire of the net that a shield wire read from a file runs beside at
// about the gap (or above or below, on a neighbouring signal layer); none
// when two wires fit it equally well.
wire_typ* find_inner_wire_of_shield(const wire_typ* shield, int32_t gap, const net_typ* net);
// Calls the function with every shield loop that still needs a tie-down.
void for_each_unrouted_shield_stub(void (*fn)(wire_typ* loop, void* user), void* user);

// The router's bracket around the routing of one connection: room is kept
// for the shields of a shielded connection, and the routed wires get their
// shields.  Without shield rules both do nothing.
struct shielded_route {
  int code = 0;
  net_typ* shield_net = nullptr;
};
shielded_route begin_shielded_route(wire_typ* connection);
// The chain is the new wiring, or none when the attempt was not kept.
void end_shielded_route(const shielded_route& route, wire_typ* chain);
