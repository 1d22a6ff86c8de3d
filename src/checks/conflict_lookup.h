// The clean-up's look-up of a conflict marker at a point.
#pragma once

#include <cstdint>

struct shape_typ;

// A conflict marker with exactly that layer range, bits 1 and 2 of its
// conflict byte both set and its box centre within 2 units of the point;
// true with its shape in *found.  With shapes given, only a marker of those
// two shapes (either order) counts.
bool find_conflict_marker_at(int32_t x, int32_t y, int low, int high, shape_typ** found,
                             const shape_typ* a = nullptr, const shape_typ* b = nullptr);
