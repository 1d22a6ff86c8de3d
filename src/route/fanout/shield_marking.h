// Marking of shield connections and of power-net connections.
#pragma once

struct link_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// The shield state of the connection being attempted: its mode (0 none;
// for a stub, 2 when the shield loop it ties down has shapes and a shield
// gap of at least 1 on its layer, else 1), set by the attempt, and the flag
// set by the marking when the centre wire has a shield rule.
struct shield_marking_state {
  int mode = 0;
  bool shield_flag = false;
};
extern shield_marking_state shield_marking;

// Sources: the existing shield wires (or the connection's own terminals
// under a shield rule); targets: the pins the shield may reach.
void mark_shield_connection(wire_typ* connection, term_typ* from, link_typ* wires);
// Targets: what island 1 (the power structure) holds; sources: the island
// being connected.
void mark_power_connection(net_typ* net, term_typ* from, term_typ* to, int tjunction, link_typ* wires);
