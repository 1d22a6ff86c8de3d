/*
 * Walks the zone index around a point and stops at the first marker shape passing the layer, mark
 * and optional pair tests.
 */
#include "checks/conflict_lookup.h"

#include <cstdlib>

#include "geometry/shape.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"

bool find_conflict_marker_at(int32_t x, int32_t y, int low, int high, shape_typ** found, const shape_typ* a,
                             const shape_typ* b) {
  *found = nullptr;
  ZoneSearch* z = zone_search_begin(x - 2, y - 2, x + 2, y + 2, low, high, 0, OBJ_PENALTY, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    if (s->zlo != low || s->zhi != high || (s->check_marks & 6) != 6) continue;
    if (a || b) {
      const auto* m = static_cast<const clearance_penalty*>(penalty_marker::of(s));
      if (!((m->object1 == a && m->object2 == b) || (m->object1 == b && m->object2 == a))) continue;
    }
    // Summed in 64 bits because two large coordinates could overflow 32.
    const int64_t cx = (static_cast<int64_t>(s->xlo) + s->xhi) / 2, cy = (static_cast<int64_t>(s->ylo) + s->yhi) / 2;
    if (std::llabs(cx - x) <= 2 && std::llabs(cy - y) <= 2) {
      *found = s;
      break;
    }
  }
  // Reached after a match as well as after an exhausted search, so the search is released either
  // way.
  z->release();
  return *found != nullptr;
}
