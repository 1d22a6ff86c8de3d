// Feedthroughs: a net whose straight connection runs across a soft block
// that allows them, and that the net does not connect to, gets a pin of its
// own in that block, which the side assignment spreads over the crossed
// sides so that the net can run through the block.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct PinAssignment;
struct net_typ;
struct place_typ;
struct term_typ;
struct wire_typ;

// The whole step of the pre-process; the number of feedthrough pins added.
int pinopt_insert_feedthroughs(PinAssignment& design);

// The corridor a connection runs in: between the closest boxes of its two
// ends (candidate spots of a pin being placed, else the shapes), their
// overlap in an axis where they overlap, else the span of both.  Empty
// (false) for a wire without two different ends or without boxes.
bool pinopt_wire_corridor(const wire_typ* w, box_typ& corridor);
bool pinopt_corridor_between(const std::vector<box_typ>& a, const std::vector<box_typ>& b, box_typ& corridor);

// The sides (mask top 1, bottom 2, right 4, left 8) a corridor crosses a
// block's box on, limited to the allowed feedthrough sides (with 0x10 top
// and bottom only both together, with 0x20 right and left); 0 when fewer
// than two sides are left.
uint32_t pinopt_corridor_crossing(const box_typ& corridor, const box_typ& block, uint32_t allowed);
