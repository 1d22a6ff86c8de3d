#include "geometry/area_points.h"

#include <new>

#include "runtime/pool.h"

namespace {
typed_pool& point_pool() {
  static typed_pool* p = new typed_pool("point_typ", sizeof(point_typ), 1024, true);
  return *p;
}
}  // namespace

point_typ* new_point() { return new (point_pool().alloc()) point_typ(); }

void free_point_chain(point_typ* first) {
  while (first) {
    point_typ* next = first->next;
    point_pool().free(first);
    first = next;
  }
}

void free_point_and_clear(point_typ** point) {
  if (!point || !*point) return;
  point_pool().free(*point);
  *point = nullptr;
}

// Stand-in until area digitising (the "area" command and the define modes):
// no outline is ever digitised.
const point_typ* digitized_area_points() { return nullptr; }
