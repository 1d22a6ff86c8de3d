// Length rules of global routes: a route too long for its connection's
// maximum is reported for a second try; one too short for its minimum is
// lengthened in the global grid by U-shaped excursions over a neighbouring
// layer, each adding twice its depth.
#pragma once

#include <cstdint>
#include <vector>

struct gtile_typ;
struct gwire_shape_typ;
struct gwire_typ;
struct wire_typ;

// 0 within the limits (or lengthened to its minimum as far as the grid
// allows); 1 or 2 when the route is longer than its maximum, 2 when that
// maximum was measured with delay weights. With single set only the first
// gwire counts, else the gwires from it onwards along the list.
int length_rule_detours(gwire_typ* first, bool no_detour, bool skip_max, bool single);

// The per-layer delay weights of the connection's rules (index = layer;
// index 0 the smallest time length factor, -1 when none) and whether its
// maximum and minimum are measured without them.
void layer_delay_weights(wire_typ* wire, bool* plain_max, bool* plain_min);
const std::vector<double>& groute_delay_weights();

// The length of a gwire's planar segments in database units, each
// segment weighted by its layer's delay weight unless plain.
int64_t gwire_route_length(const gwire_typ* w, bool plain);

// The congestion price of one side of a cell for an extra usage; strict
// refuses a side whose opposite side has no room.
int32_t gcell_side_cost(int layer, const gtile_typ* cell, int32_t extra, int dir, bool strict);

// Drops segments that stay in one cell and via pairs that return to the
// layer they left.
void remove_degenerate_segments(gwire_typ* w);
