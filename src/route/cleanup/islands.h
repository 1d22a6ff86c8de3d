// Net islands: the groups of a net's terminals that its live wires join.
// Each terminal keeps its island number in its number field (`subnet`).
#pragma once

struct net_typ;
struct term_typ;

// Numbers the islands of the net 1, 2, ... in the order of its terminal
// list and returns their count (0 for a net without terminals).  Power nets
// are numbered through their planes.
int number_net_islands(net_typ* net);
// Gives every terminal reachable from t over live wires t's island number.
void flood_mark_island(term_typ* t);
