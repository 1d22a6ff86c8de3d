#include "database/placement/angles.h"

#include <cmath>

// Counted in whole hundredths (truncated, with a nudge against binary
// fractions such as 0.29 * 100 = 28.999...) so that the remainder is exact.
double normalize_angle(double degrees, double period) {
  if (!(period > 0.0) || !std::isfinite(degrees) || std::fabs(degrees) > 9.0e15) return 0.0;
  const long long p = std::llround(period * 100.0);
  long long h = static_cast<long long>(degrees * 100.0 + (degrees >= 0 ? 1e-4 : -1e-4)) % p;
  if (h < 0) h += p;
  return static_cast<double>(h) / 100.0;
}
