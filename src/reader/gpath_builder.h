// The corridor builder for connections that come after the global route:
// a net broken up into connections anew (its routed parts joined, a repair)
// has connections the global router never saw. Their corridor is taken from
// the rectangles the net's connections already carry, which together cover
// the net's global route: the fewest rectangles, each meeting the next, that
// lead from a rectangle at one end of the connection to one at the other.
#pragma once

#include <cstdint>
#include <vector>

struct gpath_typ;
struct net_typ;
struct wire_typ;

// Takes the rectangles of the net's gpath list (one of each box and layer
// range). Two rectangles follow each other when their boxes, grown by reach
// on every side, meet: a route between two pins that share a cell leaves a
// gap of up to a cell between the rectangles on either side, which a reach
// of half a cell closes. A terminal lies at a rectangle when its box, grown
// the same way, meets the rectangle's.
void gpath_builder_prepare(net_typ* net, int32_t reach);
// The same over the given rectangles of the net only.
void gpath_builder_prepare_pieces(net_typ* net, int32_t reach, const std::vector<const gpath_typ*>& pieces);
// The rectangles of the net from one end of the connection to the other, in
// that order; false (and nothing) when no run of them joins the two ends.
bool gpath_builder_build(const wire_typ* connection, std::vector<const gpath_typ*>* chain);
void gpath_builder_release();
