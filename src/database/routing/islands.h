// Net islands: the groups of a net's terminals that its copper joins.
// Each terminal keeps its island number in its number field (`subnet`).
#pragma once

#include <vector>

struct net_typ;
struct term_typ;

// Numbers the islands of the net 1, 2, ... in the order of its terminal
// list and returns their count (0 for a net without terminals).  Terminals
// are joined where the net's copper (wires with shapes, pads, vias) touches
// or overlaps on a shared layer, and by the net's connections without
// shapes; power nets are numbered through their planes.
int number_net_islands(net_typ* net);
// Gives every terminal reachable from t over live wires t's island number.
void flood_mark_island(term_typ* t);
// Gives t's island (as last numbered) and everything its wires reach the
// number.
void renumber_island(net_typ* net, term_typ* t, int number);

// The net's terminals in list order and, for each, the index (into that
// list) of the first terminal of its group: terminals joined by the net's
// routed wires where the copper of wires and terminals touches or overlaps
// on a shared layer form one group (a wire takes a terminal at its own
// ends, the design's own wiring also a via it passes under); a live wire
// without shapes joins its two ends.  A wire's own end terminals count only where its copper reaches
// them, so a wire drawn away from its ends joins nothing there.  Two pads
// that touch without wiring stay apart (the breakup joins them with a
// stub).
struct copper_groups {
  std::vector<term_typ*> terms;
  std::vector<int> group;
};
// With copper_alone the groups are those of the copper alone: the net's open
// connections join nothing, and its planes and pours stand for nothing
// (their copper is what their refill leaves, which the caller joins).
copper_groups group_net_copper(net_typ* net, bool copper_alone = false);

// Nets whose copper and open connections leave their terminals in more than
// one piece are broken up again, so that each missing link becomes an open
// connection; a power net, when a terminal is neither on its planes' island
// nor anchored.  Returns the number of nets broken up again.
int reopen_split_nets();
