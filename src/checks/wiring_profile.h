// Length services of commands and reports: the wiring length profile of the
// "profile" command and of the "worst" option of "select" and "unselect",
// the order of nets in the network report, and two length functions.
#pragma once

#include <vector>

struct guide_typ;
struct net_typ;
struct wire_typ;

// The length profile of all connections (Manhattan lengths between their
// ends).  With count below 1 the share of length per percent of the
// connections is printed; with count 1 or more, what deleting the count
// longest would gain, and by action (0 select, 1 unselect, 2 toggle, -1
// nothing) their selection changes.
void wiring_completion_summary(int count, int action);

// The net order of the network report.
enum network_sort_key {
  NET_SORT_BY_NAME = -1,
  NET_SORT_BY_LENGTH = 0,
  NET_SORT_BY_EXTRA = 1,
  NET_SORT_BY_RATIO = 2,
  NET_SORT_BY_PINS = 3,
  NET_SORT_BY_TOTAL = 4,
};
// Orders the nets (the selected ones when any is selected) from the
// largest key to the smallest (by name: in net-list order) into the list
// the network report prints; their number.
int sort_nets_for_network(int key_kind);
const std::vector<net_typ*>& network_net_order();

// The length of a chain of connection segments (guides linked through
// next, each from terminal to terminal): a 45-degree segment counts its
// diagonal truncated, any other slanted one its Euclidean length truncated.
long long guide_chain_length(const guide_typ* chain);
// The routed length of the wire in user units.
double wire_length_user(wire_typ* wire);
