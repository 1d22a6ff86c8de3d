// Making a connection long enough for its minimum length: before routing a
// via is seeded at a distance from two terminals that lie close together
// and the connection split at it; after routing the wires of a connection
// that is still too short are re-routed with detours.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// The ring of distances around the terminals' box in which a far via may
// stand: inner t and outer c (c <= 0 when there is no ring).
struct far_via_ring {
  int32_t inner = 0, outer = 0;
};
far_via_ring far_via_ring_for(int32_t minimum, int32_t maximum, int32_t manhattan, int32_t pseudo_inch);

// One candidate area outside the terminals' box, with the point of the box
// it starts from.
struct far_via_area {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t ref_x = 0, ref_y = 0;
  bool empty() const { return xlo > xhi || ylo > yhi; }
};
// The eight areas at distance inner to outer from the box: left at the
// bottom and top edge, above at the left and right edge, right at the top
// and bottom edge, below at the right and left edge.
std::vector<far_via_area> far_via_areas(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, far_via_ring ring);
// The area clamped into the boundary (ends that fall outside it move half a
// pseudo inch inside) and its ends snapped to the grid (step, offset) per
// axis, the low end up and the high end down; a step below 1 leaves the
// axis as it is.
far_via_area clamp_far_via_area(far_via_area a, int32_t bxlo, int32_t bylo, int32_t bxhi, int32_t byhi,
                                int32_t pseudo_inch, int32_t step_x, int32_t offset_x, int32_t step_y,
                                int32_t offset_y);
// Whether a site at distance d replaces the kept one at distance kept: the
// one closer to a quarter of the minimum length from the same side wins.
bool far_via_site_is_better(int32_t d, int32_t kept, int32_t minimum);

// Whether the router takes (x, y) as the site of a far via of the
// template's padstack for the connection: the via's pads stand wholly
// inside the design boundary and meet no copper of another net.
bool router_accepts_far_via_site(const wire_typ* connection, const term_typ* via, int32_t x, int32_t y);

// Places a via of the template's padstack at (x, y) in the connection's
// net and splits the connection there: it ends at the via, and a copy runs
// on from the via to its old end (given through rest).  The via placed, or
// none.
term_typ* split_connection_at_via(wire_typ* connection, term_typ* via, int32_t x, int32_t y,
                                  wire_typ** rest = nullptr);

// Seeds a far via for the connection before it is routed; 1 when a via was
// placed (it carries the far-via mark) and the connection split at it.
int seed_far_via(wire_typ* connection, int32_t maximum, int32_t minimum);

// After the attempt on a connection split at a far via: a marked via of
// the net whose two connections are both still unrouted joined nothing,
// so it goes and the two become the one connection they were (the rest
// leaves the pass's queue).  kept says the attempt's wiring was kept;
// attempted, when that wiring was not kept, is the connection attempted: a
// rip-up's replacement, which the net's wires do not hold, still ends at
// the via.
void unmark_far_via(net_typ* net, bool kept, wire_typ* attempted = nullptr);

// Lengthens a routed connection toward the required length by detours on
// its wires; the length gained.
int64_t stretch_run(wire_typ* connection, int64_t required);

// The path of a detour cut to the target length: orthogonal segments count
// their Manhattan length, diagonal ones 0.7071 of it; the path ends inside
// the orthogonal segment where the target is reached.  Points are (x, y)
// pairs; the result keeps the points up to the cut.
struct path_point {
  int32_t x = 0, y = 0;
  bool operator==(const path_point&) const = default;
};
std::vector<path_point> cut_detour(const std::vector<path_point>& path, int64_t target, int32_t grid);
