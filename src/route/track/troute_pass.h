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
// The edge-pin order driver alone, from a fresh troute state, on the edge
// pins that an earlier partitioning left: no partitioning, no checks, no
// statistics and no completion.
void show_pin_order();
// Every net's chains of wires through two-wire corner points become single
// wires, so that later passes see whole connections (of the selected nets
// when nets are selected).
void join_wires_through_corners();
void join_net_wires(net_typ* net, bool zoned);
// What the sweep and its completion leave is made sound net by net (the
// selected nets when nets are selected): vias no wire needs go, vias whose
// wires all run on one layer become junction points, and the connections
// are drawn again from the copper, so that an edge pin the wiring passes
// by is no open connection and no stub.  Power nets only lose the wiring
// between their sources.
void after_pass_repair();
// The pass that ends the troute pass's completion with the maze router
// is running: its last pass (or one a stop request ends) makes what the
// completion left sound before it takes the figures it prints, so that
// its vias and unrouted connections are the board's.
bool troute_completion_ends();
// What the completion left made sound: the stubs short of an edge pin go,
// open connections through bare points are joined, wires through corner
// points joined and every net repaired (after_pass_repair).  Once per
// completion.
void repair_after_completion();
// For a route pass that does not follow the track router's result: every
// edge pin a partitioning left becomes a plain junction point (the search
// neither starts nor ends on the fixed shape an edge pin keeps), and the
// pieces of a connection that meet at one of the track router's points and
// that no wire lays yet are one connection again, along both pieces'
// corridors.  Such a point only says where a wire would cross a tile side,
// chosen without the pads there, and may lie within one's clearance.  The
// points that went.
int rejoin_unwired_track_points();
// The number of wires over all nets.
int count_all_wires();
// A fixed point of the pass, for a debugger to stop at; it does nothing.
void troute_checkpoint(const net_typ* net, int step);
