// The troute pass: it turns the global paths of the global router into
// wiring in one sweep (partitioning at the global tiles, ordering of the
// edge pins, track assignment and insertion of wire shapes), checks the
// result, lets the shove pass clear its conflicts and, unless told
// otherwise, completes the remaining connections with the maze router.
#pragma once

#include <cstdint>

struct net_typ;

// Pass kind 45 of the router's schedule.  The option word at the end
// (the maze-router bit alone when the completion took the kept result back).
uint32_t troute_pass();
// The edge-pin order driver: pad edges, segments, pin order, spreading,
// track assignment and insertion.
void order_edge_pins();
// Every net's chains of wires through two-wire corner points become single
// wires, so that later passes see whole connections (of the selected nets
// when nets are selected).
void join_wires_through_corners();
void join_net_wires(net_typ* net, bool zoned);
// The number of wires over all nets.
int count_all_wires();
// A fixed point of the pass, for a debugger to stop at; it does nothing.
void troute_checkpoint(const net_typ* net, int step);
