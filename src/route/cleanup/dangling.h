// Removing the debris that routing, rip-up and editing leave: dangling
// wires with the string behind them, antennae (routed stubs whose far end
// carries only unrouted connections) and junction points doubled on
// another terminal of the same wire.
#pragma once

struct net_typ;
struct term_typ;

// Set while power and track routing run: the design-wide removal of
// dangling wires then does nothing.
extern bool power_route_active;

// Removes the net's dangling wires, each with the string of wires behind it
// through two-wire points and with its dangling via or junction point.
// Power nets go to clean_net_dangling_wiring.  The number of ends removed.
int remove_net_dangling_wires(net_typ* net);
// The same, but the dangling end terminals stay; then the junction points
// and vias that nothing needs go.
int clean_net_dangling_wiring(net_typ* net);
// Every signal net: dangling wires, vias whose wires all run on one layer,
// power-wire clean-up and the checks.
void remove_dangling_wires();
// Every power net: its dangling strings, as clean_net_dangling_wiring
// finds them.  The number of ends removed.
int remove_dangling_power_wiring();
// Antennae of one net, pass after pass until a pass asks for no other; of
// every net (the total removed).
int remove_net_antennae(net_typ* net);
int remove_antennae();
// Junction points that coincide with the other end of their wire are
// merged into it.  The number merged.
int merge_points_into_coincident_terms(net_typ* net);
void merge_points_all_nets();
// Moves every wire of old_term onto new_term and deletes old_term, as
// recorded edits.
void replace_term(term_typ* old_term, term_typ* new_term);
// Selects every live wire of a signal net with a dangling end.
void select_dangling_wires();
