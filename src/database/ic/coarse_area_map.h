// The coarse area map of IC device generation: one bit per coarse cell of
// the design area, allocated at the first use of the zone indexes.
#pragma once

#include <cstdint>
#include <vector>

struct coarse_area_map_typ {
  // log2 of a coarse cell's side in database units.
  int shift = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  std::vector<uint8_t> bytes;
};
coarse_area_map_typ& coarse_area_map();
// The shift the map uses for a design whose zones are 2^zone_shift wide.
int coarse_area_map_shift(int zone_shift);
