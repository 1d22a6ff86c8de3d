// Daisy-chain order: a net whose rules ask for the daisy order is broken up
// into chains, every pin ending at most two connections.  Sources, loads and
// terminators are chained as three groups joined by two bridges; a balanced
// daisy spreads the loads over one branch per terminator and a mid-driven
// daisy puts the source between two terminators.  Crossing chain connections
// are then uncrossed.
#pragma once

#include <vector>

struct net_typ;
struct term_typ;

// A group of terminals of one daisy breakup; emptied cells stay as none.
using daisy_group = std::vector<term_typ*>;

// The pin role of a terminal for grouping: source (1) when its source bit is
// set, else terminator (4) when its terminator bit is, else load (2).
int pin_role(const term_typ* t);
// Both without any of the three role bits, or both with the same one.
bool same_role(const term_typ* a, const term_typ* b);

// The daisy breakup; true when it ran (false for power and fixed nets).
bool breakup_daisy_net(net_typ* net, int set_order, int daisy_type, bool keep_same_order);
// The steps, over the working state of the breakup that runs.
void group_pins(net_typ* net);
void daisy_chain_group(net_typ* net, daisy_group& group, int source_bridge, int terminator_bridge);
// The joined island, or -1 when no pair was found.
int bridge_daisy_groups(daisy_group& a, daisy_group& b);
bool balance_daisy_loads(net_typ* net);
void mid_driven_daisy(net_typ* net);
void improve_chain(net_typ* net, const daisy_group& group);
// Uncrosses the free connections along the net's whole chain, from one of
// its ends (the groups' own uncrossing leaves the connections between the
// groups alone).
void uncross_chain(net_typ* net);
