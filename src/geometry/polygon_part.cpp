#include "geometry/polygon_part.h"

#include <new>

#include "runtime/pool.h"

namespace {
typed_pool& polygon_part_pool() {
  static typed_pool* p = new typed_pool("PolygonPart", sizeof(PolygonPart), 1024, true);
  return *p;
}
}  // namespace

PolygonPart::PolygonPart() { state |= shape_state::kPolygonPart; }

void PolygonPart::assign(const shape_typ& source) { shape_typ::operator=(source); }

void PolygonPart::clear() { clearToEmpty(); }

PolygonPart* new_polygon_part(const shape_typ* tmpl) {
  void* mem = polygon_part_pool().alloc();
  PolygonPart* p = nullptr;
  try {
    p = new (mem) PolygonPart();
    if (tmpl) p->assign(*tmpl);
  } catch (...) {
    if (p) p->~PolygonPart();
    polygon_part_pool().free(mem);
    throw;
  }
  return p;
}

void free_polygon_part(PolygonPart* part) {
  part->~PolygonPart();
  polygon_part_pool().free(part);
}

shape_typ* delete_polygon_of_part(PolygonPart* part) {
  shape_typ* after = part->next;
  part->destroy();
  return after;
}
