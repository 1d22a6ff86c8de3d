// The connections of a routing pass and their order: which connections the
// pass attempts, how much trouble each has, and the sort that leaves them in
// the routing work list (first_netless_wire, chained through list_link) for
// the pass loop to walk.  Also the Shell sort of doubles that reports and
// passes share.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Stand-in until the router control keeps its pass schedule and the per-net
// routing limits: the pass loop sets them here before it asks for the order.
struct pass_order_settings {
  int pass_number = 1;
  int pass_count = 1;
  // 0 to 7, or -1 for a random order (4 unless the pass kind is 2).
  int default_sort_mode = 0;
  // The via limit of the connection being routed (255: none) and the span
  // limit loaded with it (-1: none).
  int via_limit = 255;
  int32_t span_limit = -1;
};
extern pass_order_settings pass_order;

// Selects the connections of the next pass and orders them into the routing
// work list: heavier trouble first, then by the sort mode ("sorting" control
// when positive, else the pass default).  With by_conflicts the conflict
// count alone weighs, and more conflicts come later.
void sort_and_delay_wires(bool by_conflicts);
// The selection alone: the work list holds the admitted connections in the
// order of their end points; their number.
int collect_penalty_nets();
// The route floor's repair of a net whose virtual pins became tees, run by
// the selection for each net carrying the tee mark; unset, nothing runs.
void set_virtual_pin_tree_repair(void (*repair)(net_typ* net));
// Whether the pass attempts the connection.
bool wire_wants_routing(wire_typ* wire);
// The trouble count of a connection (at most 16), also added to the penalty
// counters of its loose via and XYZ ends (to both ends with mark_ends).
int wire_penalty(wire_typ* wire, bool mark_ends, bool with_layer_sets);
// The delay weight of a connection; a delay request is used up.
int delay_wire(wire_typ* wire, int mode);
// Strictly inside the signal bounds.
bool point_inside_signal_bounds(int32_t x, int32_t y);
bool term_inside_signal_bounds(const term_typ* term);
bool shape_inside_signal_bounds(const shape_typ* shape);
bool wire_inside_signal_bounds(const wire_typ* wire);
// Both ends are fixed terminals: not a connection to route or count.
bool fixed_at_both_ends(const wire_typ* wire);
// Forgets the per-run tables (a new design).
void reset_connection_order();

// Sorts keys[1..count] ascending with the parallel items[1..count] (Shell
// sort: gaps 1, 4, 13, 40 ... ; equal keys keep their order within a gap
// pass).  With descending the keys are negated first, so the order is
// descending and the keys come back negated.
void shell_sort_values(bool descending, int count, double* keys, void** items);
