// The parasitics file ("write dspf"): each net's extracted network.  An IC
// design gets a parasitic netlist in the standard detailed format (pins,
// nodes, grounded capacitors and resistors, then the instances); a board
// gets a small transient netlist per net instead.  A net that still has an
// open connection is modelled from the global router's estimates.
#pragma once

#include <cstdio>

struct net_typ;

// 1 when written, 0 when the file could not be opened.  An empty name takes
// "$/design.dspf".
int write_dspf(const char* name, bool selected_only, bool use_routed_wires_only);
// One net's section; the resistor and capacitor counters run on over the
// file in an IC design.
void dspf_write_net(FILE* f, net_typ* net, int* resistor_counter, int* capacitor_counter);
