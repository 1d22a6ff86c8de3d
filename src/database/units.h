// The design-scale side of the units: the master unit set with its zone
// size, the feature sizes that scale the zones, and the bounds check.  The
// unit table and conversions are in runtime/units.h.
#pragma once

#include <cstdint>

#include "runtime/units.h"

void set_master_unit(const char* name, int32_t resolution);

extern int32_t zone_size;
extern int32_t zone_shift;
// Pseudo inches per zone (switch -z); negative means 10.
extern int32_t zone_divider;

struct feature_sizes {
  int32_t width = 0;
  int32_t clearance = 0;
  int32_t pin_size = 0;
  int32_t half_extent = 0;
};
void estimate_feature_sizes(feature_sizes& out);
void set_zone_size();

// 1 when the point lies inside the design bounds; reports the first hundred
// points outside while *report is set.
int check_in_bounds(int32_t x, int32_t y, bool* report);

// Back to the state at program start (tests and a new design).
void reset_units();
