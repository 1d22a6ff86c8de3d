#include "database/ic/coarse_area_map.h"

coarse_area_map_typ& coarse_area_map() {
  static auto* m = new coarse_area_map_typ;
  return *m;
}

// Stand-in until device generation settles its own grain: one coarse cell
// per zone.
int coarse_area_map_shift(int zone_shift) { return zone_shift; }
