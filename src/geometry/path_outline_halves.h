// A path's outline in half units as exact points, for the overlap tests that
// measure in half units.
#pragma once

#include "geometry/exact_geometry.h"

struct shape_typ;

// The outline's corners doubled, repeats removed; the count.
int path_outline_halves(const shape_typ* path, exact::ipt v[4]);
