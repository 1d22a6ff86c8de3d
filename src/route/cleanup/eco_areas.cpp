// The recording of eco areas.  Their shrink lives with the other wire-end
// shrinks (wire_end_shrink.cpp), whose counters it shares.
#include "route/cleanup/eco_areas.h"

#include <algorithm>

#include "geometry/shape.h"

namespace {

void add_area(eco_area_list& list, const box_typ& box, int low, int high) {
  if (box.xlo > box.xhi || box.ylo > box.yhi || low > high) return;
  for (const eco_area& a : list)
    if (a.low == low && a.high == high && a.box.xlo == box.xlo && a.box.ylo == box.ylo && a.box.xhi == box.xhi &&
        a.box.yhi == box.yhi)
      return;
  list.push_back({box, low, high});
}

}  // namespace

void record_eco_area(eco_area_list& areas, eco_area_list& trunk_areas, const box_typ& box, int low, int high,
                     const shape_typ* trunk) {
  add_area(areas, box, std::max(low, 1), high);
  if (!trunk) return;
  // Only where the corridor meets the trunk: the trunk's wiring further
  // along is none of the change's business.
  const box_typ meet(std::max(box.xlo, trunk->xlo), std::max(box.ylo, trunk->ylo), std::min(box.xhi, trunk->xhi),
                     std::min(box.yhi, trunk->yhi));
  add_area(trunk_areas, meet, trunk->zlo, trunk->zhi);
}
