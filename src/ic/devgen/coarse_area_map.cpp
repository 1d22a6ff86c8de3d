#include "ic/devgen/coarse_area_map.h"

coarse_area_map_typ& coarse_area_map() {
  static auto* m = new coarse_area_map_typ;
  return *m;
}

// One coarse cell per zone until device generation settles its own grain.
int coarse_area_map_shift(int zone_shift) { return zone_shift; }
