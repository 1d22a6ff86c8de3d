// The plane geometry of cutting keepouts open around pins: how far a pin's
// cutter reaches (grown, stretched in a direction, or run as a channel to the
// edge of the keepout group) and what is left of a keepout rectangle once a
// cutter has gone through it. Value types only, so that the design-walking
// code and the pin optimisation share one set of rules.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

// The direction a cut reaches out in; up and down cut through layers.
enum class cut_direction : int { none = 0, north = 1, south = 2, east = 3, west = 4, up = 16, down = 32 };

// A pin's allowed exits: four plane directions and the two layer directions.
namespace exit_mask {
constexpr int kTop = 1, kBottom = 2, kRight = 4, kLeft = 8, kUp = 16, kDown = 32;
constexpr int kPlane = kTop | kBottom | kRight | kLeft;
constexpr int kAll = 63;
}  // namespace exit_mask

// Whether the mask limits the exits in the plane (0 counts as unrestricted).
bool exit_mask_restricted(int mask);

struct cut_layer_range {
  int first = 0, last = 0;
};

// The layers a cutter on [first, last] reaches: a positive shift raises the
// last layer, a negative one lowers the first; the to-edge up and down layer
// numbers (0 when unused) widen it further. Kept within 1..layer_count.
cut_layer_range cutter_layers(int first, int last, int shift, int layer_count, int up_layer = 0,
                              int down_layer = 0);

// How far a directed cut reaches along (length) and across (clearance) its
// direction. Both only grow while one pin is cut layer after layer.
struct cut_reach {
  int32_t length = 0;
  int32_t clearance = 0;
};

// The cutter of a pin shape's box for growth value v. Without a direction the
// box grows by v all round; north, south, east and west grow by the reach's
// length on that side and its clearance on the other three; up and down grow
// by the clearance all round. The reach is raised to v first.
box_typ cutter_box(const box_typ& pin, int32_t v, cut_direction direction, cut_reach& reach);

// What remains of keepout rectangle `shape` when `cutter` is cut out of it:
// the keepout keeps clear of the cutter by one unit, so the opening is the
// cutter itself. Bands below and above span the whole width, the side pieces
// fill between them. A shape the cutter misses comes back whole.
std::vector<box_typ> rectangle_minus_cutter(const box_typ& shape, const box_typ& cutter);

// Channels from pins to the edge of a group of keepout pieces.
enum class cut_quadrant : int { none = 0, north_east = 1, north_west = 2, south_west = 3, south_east = 4 };

// The quadrant of a pin copy around the centre of the group's box k; none
// for a copy not strictly inside k.
cut_quadrant copy_quadrant(const box_typ& copy, const box_typ& k);

// The copy stretched to k's edge in the direction (north, south, east, west).
box_typ stretch_to_edge(const box_typ& copy, const box_typ& k, cut_direction direction);

// The two channel directions of a quadrant: the first choice by the gaps to
// k's edges, then the other one.
struct channel_choice {
  cut_direction first = cut_direction::none;
  cut_direction alternative = cut_direction::none;
};
channel_choice channel_directions(const box_typ& copy, const box_typ& k, cut_quadrant quadrant);

// The channel a copy takes: the first choice unless its channel is blocked
// and the alternative's is free. `blocked` tells whether the stretched copy
// would overlap a copy of another net in the same quadrant.
template <typename Blocked>
cut_direction choose_channel(const box_typ& copy, const box_typ& k, cut_quadrant quadrant, Blocked blocked) {
  const channel_choice c = channel_directions(copy, k, quadrant);
  if (!blocked(stretch_to_edge(copy, k, c.first))) return c.first;
  if (!blocked(stretch_to_edge(copy, k, c.alternative))) return c.alternative;
  return c.first;
}

// A channel running in the direction, widened symmetrically across it to at
// least `width` (half the shortfall, rounded up, on each side).
box_typ widen_channel(const box_typ& channel, cut_direction direction, int32_t width);

// The copies of a pin restricted in the plane: one per allowed plane exit,
// stretched to k's edge when the pin has a net, else one unstretched copy.
std::vector<box_typ> exit_copies(const box_typ& pin, int mask, bool has_net, const box_typ& k);
