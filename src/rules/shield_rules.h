// Shielding: the separation an inner wire needs when its shield wires must
// fit beside it, the shield clearances of classes and nets, and the shield
// type of a wire.
#pragma once

#include <cstdint>

struct net_class_typ;
struct net_typ;
struct wire_typ;

// Set when a class-pair rule asks for tandem or coax shielding.
extern bool tandem_shield_rules_present;
// Set when any rule asks for shielding.
bool shielding_rules_present();
// The design rule defers shielding: shields are laid after routing, so the
// room for them is kept for the whole run.
bool deferred_shielding_on();

// The room a parallel shield wire needs between the nets of a class and
// another (twice the shield gap plus the shield width) on a layer (0 for
// every layer), and the tandem shield clearance (the shield gap).
int32_t class_parallel_shield_clearance(const net_class_typ* cls, int layer);
int32_t class_tandem_shield_clearance(const net_class_typ* cls, int layer);

// 1 unless the wire is an inner or plain wire of a net with a shield rule;
// else the net rule's shield type (2 parallel, 3 tandem, 4 coax), 1 when
// unset; power nets give 1.
int wire_shield_type(const wire_typ* wire);
// The PCB rule's wire-row clearance for the kind, overridden by the net's
// class rules and own rule where they give 0 or more.
int32_t net_clearance_for_kind(const net_typ* net, int layer, int kind);
// The clearance a shielded wire keeps on a layer (0 for the whole board):
// its shield gap plus shield width plus gap.
int32_t wire_shield_clearance(const wire_typ* wire, int layer);

// The router's shielding state that the separations consult.
struct shield_routing_state {
  bool active = false;
  int shield_type = 0;
  net_typ* net = nullptr;
  net_typ* shield_net = nullptr;
};
extern shield_routing_state shield_routing;
extern bool interactive_edit_in_progress;

int32_t inner_wire_separation(const wire_typ* a, const wire_typ* b, int layer);
int32_t separation_by_shield_nets(int32_t fallback, const wire_typ* a, const wire_typ* b, const net_typ* shield_a,
                                  const net_typ* shield_b, int layer);
int32_t shield_net_clearance(const net_typ* a, const net_typ* b, int layer);
int32_t deferred_shield_clearance(const wire_typ* inner, int kind, int layer, int32_t fallback);
// Objects are wires or terminals; elements their shapes (or none).
int32_t object_separation_with_shields(int32_t fallback, const void* a, const void* b, const void* element_a,
                                       const void* element_b, const net_typ* net_a, const net_typ* net_b, int kind_a,
                                       int kind_b, int layer);
