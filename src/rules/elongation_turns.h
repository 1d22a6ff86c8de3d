// The turn moves of the single-wire fine adjustment, lent to the paired
// adjustment so that both wires of a pair move by the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct shape_typ;
struct wire_typ;

namespace elong_turns {
// The wire's length window after its constraints are refreshed.
void window(wire_typ* wire, int32_t* upper, int32_t* lower);
// Merges the wire's collinear segments.
void merge(wire_typ* wire);
// Among square turns (their first legs), the one to move next.
size_t pick(const std::vector<shape_typ*>& firsts, bool grow);
// Moves the crossing after the first leg by the distance (snapped to the
// wire grid) unless that conflicts; the distance moved, 0 for none.
int32_t move_square(shape_typ* first, int32_t distance, bool exact);
// Whether the segment starts a movable mitred U-turn.
bool mitred_start(const shape_typ* first);
// Moves the middle of the mitred turn by m along its first leg.
bool move_mitred(shape_typ* first, int32_t m);
}  // namespace elong_turns
