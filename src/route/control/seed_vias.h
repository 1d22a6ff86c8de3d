// The seed-via pass: long unrouted connections are split by a through via
// at a corner of their L shape (or at the two bends of a Z shape for very
// long ones), so that the route passes route two shorter connections.
#pragma once

#include <cstdint>

struct term_typ;
struct wire_typ;

struct seed_point {
  int32_t x = 0, y = 0;
  bool operator==(const seed_point&) const = default;
};

// The candidate points between source and target: 1 for an L pattern (the
// two points are alternatives, the one farther from the boundary's centre
// first), 2 for a Z pattern (both are used).  inch is the length unit of
// the settings; z_pattern (inches, 0 or less off) turns on Z patterns from
// that length and the random shift of L points; draw is the one random
// value in [0, 1) that a shift takes.
int seed_via_points(seed_point source, seed_point target, int32_t inch, int32_t z_pattern, seed_point centre,
                    double draw, seed_point* first, seed_point* second);
// Whether the straight box from (x, y) to the terminal at (tx, ty) leaves
// too few free routing layers past its keepouts: one on boards of fewer
// than three routing layers, two otherwise.
bool seed_path_blocked(int32_t x, int32_t y, int32_t tx, int32_t ty);
// The distance the seed-via pass keeps between seeds: the "seedvia"
// setting, or two inches of the settings' unit while it is not set.
int32_t seed_via_distance();
// Places a through via near (x, y) and splits the connection at it; 1 when
// done.
int place_seed_via(wire_typ* connection, int32_t x, int32_t y);

// Runs the pass over the nets that are neither fixed nor paired; on boards
// of two layers or fewer the vias keep off the box of each part's
// surface-mount pads unless forced.
void seedvia_pass(bool force);

// Gives the wiring that fanout laid back to rip-up and retry, and removes
// the dangling wires.
void unbreakout_command();
