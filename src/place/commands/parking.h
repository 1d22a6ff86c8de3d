// The parking area left of the placement area, where the unplace command
// and a component added without a location put components.
#pragma once

#include <cstdint>

#include "database/design.h"

struct place_typ;

// The kinds of an unplace run, which decide what is parked and how finely.
constexpr int kParkListed = 0;
constexpr int kParkCapacitors = 5;
constexpr int kParkDiscretes = 6;
constexpr int kParkSmall = 7;
constexpr int kParkResistors = 9;

// The columns follow the placement extents: the right edge px a
// thirty-second of the way from the extents' left edge toward the work
// area's (the board widened by its size on each side), the bottom and top a
// quarter of the way out, a column step of a thirty-second of the rest of
// the width and a row step of a sixteenth of the height.
struct parking_area {
  design_box extents, work;
  int32_t px = 0, pylo = 0, pyhi = 0, sx = 0, sy = 0;
};
parking_area plc_parking_steps();

// Parks the component, unturned on the front, at the first free spot of the
// columns after the last one parked (at the first column's foot when
// restart is set or nothing was parked yet), and marks it unplaced.  A
// member of a super cluster takes the cluster along, each member where the
// cluster's relative placement puts it, the cluster stepping by whole
// columns and rows.  A fixed component, a member of a super cluster with a
// fixed member and, for the capacitor, discrete, resistor and small kinds,
// a component that is not small stay where they are: false.
bool plc_park_component(place_typ* component, bool restart, int kind);
// Forgets the last parking point (a new design).
void plc_reset_parking();
