/*
 * Derives the enlarged placement box from the design bounds, to be recomputed whenever those
 * change.
 */
#include "database/placement/place_bounds.h"

#include <cstdint>

#include "database/design.h"

box_typ place_bounds;

namespace {
int32_t clamp32(long long v) {
  if (v < INT32_MIN) return INT32_MIN;
  if (v > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(v);
}
}  // namespace

void compute_place_bounds() {
  const design_box& b = design_bounds;
  // Computed in 64 bits to avoid overflow; x from 0 to 100 becomes -100 to 200.
  long long w = static_cast<long long>(b.xhi) - b.xlo;
  long long h = static_cast<long long>(b.yhi) - b.ylo;
  place_bounds.set(clamp32(b.xlo - w), clamp32(b.ylo - h), clamp32(b.xhi + w), clamp32(b.yhi + h));
}
