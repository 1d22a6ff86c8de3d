// The shield relation of wires: an inner wire lists its shield loops, a loop
// lists its inner wire, and stub wires tie loops to their shield net.
#pragma once

struct net_typ;
struct wire_typ;

// True when the wire is an inner wire with a shield loop of that net.
bool inner_wire_shielded_by_net(const wire_typ* wire, const net_typ* net);
// The inner wire a stub serves: found through the loop at one of its ends,
// following further stubs through terminals joining exactly two wires.
wire_typ* inner_wire_of_stub(wire_typ* stub);
// The shield loop found that way, whose inner wire that is.
wire_typ* shield_loop_of_stub(wire_typ* stub);
// 1 with the shield net named by the wire's rules, 2 with one from a
// class-pair rule of its classes, else 0 (always 0 while no rule asks for
// shielding).
int find_shield_net(const wire_typ* wire, net_typ** net);

// A loop wire of the shield net on the layer of the inner wire's first
// shape, without shapes, between two new pseudo terminals at the inner
// wire's start, and listed as a shield of the inner wire.
wire_typ* make_shield_loop_wire(wire_typ* inner, net_typ* shield_net, int width);
// Drops the newest shield of the inner wire together with its loop wire.
void detach_first_shield(wire_typ* inner);
// Sets or clears the fixed mark of the shields (and their tie-downs) of the
// wires of a routing chain.
void set_shields_fixed(wire_typ* chain, net_typ* shield_net, bool fixed);
// Before a shielded connection is routed: room is reserved and the wire
// becomes an inner wire.
void prepare_inner_wire(wire_typ* wire, int code, net_typ* shield_net);
