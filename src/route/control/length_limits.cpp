#include "route/control/length_limits.h"

#include "database/layers.h"

connection_length_state connection_lengths;
int length_conflict_count = 0;

namespace {
double layer_factor(int kind, bool largest) {
  double best = 0.0;
  bool any = false;
  for (int z = 1; z <= design_layer_count; ++z) {
    const double f = layer_route(z).length_factor[kind & 7];
    if (f <= 0.0) continue;
    if (!any || (largest ? f > best : f < best)) best = f;
    any = true;
  }
  return best;
}
}  // namespace

double layer_factor_min(int kind) { return layer_factor(kind, false); }
double layer_factor_max(int kind) { return layer_factor(kind, true); }
