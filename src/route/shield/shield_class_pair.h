// Class-pair shields: a class-to-class rule asks for shield wires only
// along the stretches where a wire of one class faces a wire of the other,
// not along the whole wire.
#pragma once

#include <cstdint>

struct net_typ;
struct wire_typ;

// The wires of a routed chain (through run_link) get the shields their
// neighbours ask for, on the shield net the class-pair rule names.
void class_pair_shield_chain(wire_typ* chain, net_typ* shield_net);
// The shields of one wire: neighbours are looked for within the separation;
// pieces closer than the merge distance are joined, shorter ones than the
// minimum length dropped.
void class_pair_shields_for_wire(wire_typ* wire, net_typ* shield_net, int32_t separation, int32_t min_length,
                                 int32_t merge_distance);
