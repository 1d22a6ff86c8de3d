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
void untj_all_nets();
void untj_net(net_typ* net);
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
