// T-junctions slid along one of their branches, so that a junction point in
// the open either vanishes into the pad at the end of a short branch or
// moves by one pitch, out of the way of mitring.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Every treated net (only marked nets while any net is marked; never power
// or skipped nets): its junctions slid, then its power-source wiring cleaned.
// A junction is a meeting point of exactly three wires.  Each returns the
// number of junctions slid.
int untj_all_nets();
int untj_net(net_typ* net);
// Moves the junction shared by the branches a, b and c (each starting at
// it) along c's first segment: 1 when moved, 0 when a and b start the same
// way.
int slide_junction(wire_typ* a, wire_typ* b, wire_typ* c);
// A single-segment branch that starts within two pitches of the pad at its
// far end (a pad, not a junction point or a metal area).
bool junction_branch_short(const wire_typ* c);
// Whether the tested end of the segment lies within the distance of the
// terminal's pad along the segment's axis.  Type 0 tests the second point,
// types 1 and 3 the first, others the end nearer the terminal's centre.
bool end_near_pad_edge(const term_typ* terminal, const shape_typ* segment, int32_t distance, int type);

// -- parallel exits -----------------------------------------------------------------

// Two wires of a net that leave a terminal together along the same path are
// cut where they part; one piece up to the parting point remains.  Every
// treated net, each up to ten times until nothing merges; a net that merged
// is tidied afterwards.  The number of merges.
int merge_parallel_exits_all();
// The tidy the wiring reports run first: every net that is neither fixed
// nor a power net (the selected ones while any is selected; with
// ordered_only, only nets whose wiring follows an order or from-tos) gets
// the merges of merge_parallel_exits_all.  The number of merges.
int tidy_nets_wiring(bool ordered_only);
// Lets the reports of the checks floor reach the tidy and the refresh.
void install_report_wiring_hooks();
// The merges made at the net's terminals (one per terminal and call).
int merge_parallel_exits_net(net_typ* net);
// 1 when the two wires, both starting at one terminal, were merged up to
// where they part; 0 when they do not start at one point or part at once.
// With the T-junction rule in force and no stub length allowed (rule value
// 0) the caller only merges at junction points.
int merge_parallel_exits(wire_typ* w1, wire_typ* w2);
// The terminal where the last common segments r (of w1) and q (of w2)
// part: either wire's end terminal when it lies there, else a junction
// point of the net found or made there on r's layer (created says which).
// None when they part where they start.
term_typ* branch_point_terminal(wire_typ* w1, shape_typ* r, wire_typ* w2, shape_typ* q, bool* created);
