// Net islands: the groups of a net's terminals that its live wires join.
// Each terminal keeps its island number in its number field (`subnet`).
#pragma once

struct net_typ;
struct term_typ;
struct wire_typ;

// Numbers the islands of the net 1, 2, ... in the order of its terminal
// list and returns their count (0 for a net without terminals).  Power nets
// are numbered through their planes.
int number_net_islands(net_typ* net);
// Gives every terminal reachable from t over live wires t's island number.
// A chain is followed in a loop; only branches recurse.
void flood_mark_island(term_typ* t);
// 1 when the two wires may not be joined into one run: a loop, an unrouted
// wire, different shield kinds, turret numbers, protection or selection; in
// mode 0 also a different layer, width, own rule or attribute word.
int wire_likeness_differs(const wire_typ* a, const wire_typ* b, int mode);
