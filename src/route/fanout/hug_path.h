// Hug paths: a short octilinear wire from a start shape to a target shape
// that runs straight where it can and, where an obstacle blocks it, slides
// along the obstacle's octagon at the required clearance until it can head
// for the target again.  Wiring that must leave a pad beside others (the
// members of a pair or bundle joining their pins) is laid this way.
#pragma once

#include <cstdint>

#include "geometry/octilinear.h"

struct box_typ;
struct net_typ;
struct shape_typ;
struct wire_typ;

// Bits of a hug request.
namespace hug_flag {
constexpr int kSide2First = 1;     // side 2 only, side 1 when side 2 fails
constexpr int kSide1First = 2;     // the same with the sides exchanged
constexpr int kOwnNetFree = 4;     // own-net wires are no obstacles; octagons may stay off the grid
constexpr int kPairClass = 8;      // (with 4) obstacles of the same pair class count
constexpr int kStopVertical = 16;  // start vertically towards the target, stop on its centre line
constexpr int kStopHorizontal = 32;
constexpr int kStopBoth = 64;  // both stops, and a pad other than a via gets two wire pitches more room
}  // namespace hug_flag

// The clearance a hug keeps: the largest wire clearance of the wire's
// layer rule (scaled while the seed shrink factor is set), at least the
// layer's default clearance.
int32_t hug_clearance(const wire_typ* wire);

// A chain of PATHs of the wire's width on its layer from the start point
// (the second end of a PATH start, else the start shape's centre) to the
// target's centre, owned by the caller; none when every branch inside the
// window is refused.  box, when given, is the window to begin with;
// guard_net's obstacles are passed on one side only.
shape_typ* hug_route(wire_typ* wire, const shape_typ* start, const shape_typ* target, const box_typ* box, int flags,
                     const net_typ* guard_net);

// One or two PATHs: a dog-leg from the start point to the centre of the
// target's box.
shape_typ* hug_fallback_path(wire_typ* wire, const shape_typ* start, const shape_typ* target);

// Makes the shared edge coordinates equal, snaps every coordinate away
// from the shape onto the layer's wire grid for the width when snap is set,
// and makes the chamfers 45 degrees again.
void snap_octagon_to_grid(octagon_corners* o, int layer, int32_t width, bool snap, bool plain);
