// Grid lines at offset + k * step, found from either side of a coordinate.
// A step of 1 or less is no grid: every coordinate lies on it.
#pragma once

#include <cstdint>

// The first grid line at or above v.
inline int64_t grid_line_at_or_above(int64_t v, int64_t step, int64_t offset) {
  if (step <= 1) return v;
  const int64_t k = v - offset;
  const int64_t q = k >= 0 ? (k + step - 1) / step : -((-k) / step);
  return offset + q * step;
}

// The last grid line at or below v.
inline int64_t grid_line_at_or_below(int64_t v, int64_t step, int64_t offset) {
  if (step <= 1) return v;
  const int64_t k = v - offset;
  const int64_t q = k >= 0 ? k / step : -((-k + step - 1) / step);
  return offset + q * step;
}
