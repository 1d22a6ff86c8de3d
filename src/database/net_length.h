// The Manhattan length of nets: the wire length a net needs, kept in the
// net record.  In PCB mode the sum of its connections' distances; in IC mode
// first the length of a rectilinear Steiner tree over its pin shapes, built
// on the Hanan grid by edge deletion, with the connection sum as fall-back.
#pragma once

#include <cstdint>

struct net_typ;

// Recounts the connections and computes the length (or, with skip_flagged
// or a Euclidean output, the sum of the guide lengths); stores it in the net.
int32_t compute_net_length(net_typ* net, int32_t* out_length, bool skip_flagged, double* out_euclidean);
// The net's Manhattan length in database units.
int32_t net_manhattan_length(net_typ* net, bool refresh_super_wires);
// The length of the rectilinear Steiner tree, or -1 when the grid is too large.
int32_t RST_manhattan(net_typ* net);
// The RST limit: RST_LIMIT's integer value when set (even 0), else 500.
int rst_limit();
// Reads RST_LIMIT again (start-up; tests that change the environment).
void reread_rst_limit();
// The index of the value in the sorted vector by bisection.
int find_in_vector(const int32_t* vector, int count, int32_t value);
// Removes adjacent duplicates in place; the new count.
int unique_sorted(int32_t* vector, int count);
int count_net_connections(net_typ* net, bool skip_unrouted_only);
struct guide_typ;
// Whether the length totals leave the guide out: a missing guide and a guide
// of a power net are left out; the rules decide the others.
bool skip_length_totals(const guide_typ* guide);

// The breakup's "new_man" setting, held by the rebuild of all nets.
extern bool new_man_on;
// Reads the control "new_man" the way the rebuild of all nets holds it: in
// IC mode anything but 0 (so unset too) turns it on, in PCB mode only a
// positive value.
void hold_new_man_control();
// Set while a long operation dispatches pending paint and user messages:
// lengths are then taken from the super wires as they stand.
extern bool busy_repaint_active;
