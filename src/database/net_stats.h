// Small services over nets and connections: the wiring statistics of a net,
// the order keys with which the router sorts connections and placement sorts
// nets, the kind predicates of nets, unlinking a cell from a global list,
// and the report of pins that the design put in two nets.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct wire_typ;

// Pins (pins and SMD pads joined by STRONG or WEAK wires count once), vias,
// routed wires, T-points (XYZ points with more than two live routed wires),
// the Manhattan length and the routed length, lengths in user units.  A net
// without pins reports no lengths and no routed wires.
void net_wiring_stats(net_typ* net, int* pins, int* vias, int* routed_wires, int* t_points, double* manhattan,
                      double* routed);
// Routed - Manhattan, routed / Manhattan (each 0 when Manhattan is not
// positive) and Manhattan + routed, in user units.
double routed_minus_manhattan(net_typ* net);
double routed_over_manhattan(net_typ* net);
double routed_plus_manhattan(net_typ* net);
double net_manhattan_user(net_typ* net);
// The Manhattan length and the sum of the routed lengths of the net's wires,
// in database units.
void net_lengths_raw(net_typ* net, int32_t* manhattan, int64_t* routed);

// The priority of the wire's connection: the design default's, overridden by
// the class, net and wire rules in that order; a timing severity that differs
// from the default's gives 255 + the severity and sets *from_severity.
int connection_priority(const wire_typ* wire, bool* from_severity);
// The router's sort key of a connection.
int wire_order_key(const wire_typ* wire, bool include_guide_bits, bool* from_severity);
// The placement's sort key of a net.
int net_order_key(const net_typ* net);

bool is_power_net(const net_typ* net);
// Nets whose loops are kept: power nets and the nets of first-flag bits 23 and 24.
bool is_loop_kept_kind(const net_typ* net);
// Those, and non-daisy nets whose rules allow redundant wiring.
bool keeps_redundant_wiring(const net_typ* net);

using list_item_free_fn = void (*)(void* item);
// Unlinks *cell from the list with the head and tail; the current cell
// pointer (may be null) is cleared when it names the cell, the predecessor
// becomes the tail when the cell was the tail.  With free_item the item and
// the cell are freed and *cell is cleared.  False, and nothing changed, for
// a cell not in the list.
bool remove_list_cell(link_typ** head, link_typ** tail, link_typ** cell, list_item_free_fn free_item,
                      link_typ** current);

// Warns when the design reader met pins defined in more than one net.
void report_two_nets_total();
