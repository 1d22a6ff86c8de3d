// The extended placement bounds of the placement model.
#pragma once

#include "geometry/box.h"

// The design box widened by its own width and height on each side, clamped
// to the 32-bit range; set by compute_place_bounds.
extern box_typ place_bounds;
void compute_place_bounds();
