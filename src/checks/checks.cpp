#include "checks/checks.h"

#include "database/links.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "geometry/zone.h"

bool box_intersects(const box_typ& b, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return b.xlo <= xhi && xlo <= b.xhi && b.ylo <= yhi && ylo <= b.yhi;
}

bool box_overlaps_corners(const box_typ& b, int32_t lox, int32_t loy, int32_t hix, int32_t hiy) {
  return box_intersects(b, lox, loy, hix, hiy);
}

int32_t clearance_table_lookup(int type_a, int type_b, int layer_a, int layer_b) { return -1; }

int find_conflicts(link_typ** out, shape_typ* shape, int flags, int mode) {
  int found = 0;
  int lo = shape->zlo ? shape->zlo : 1;
  int hi = shape->zlo ? shape->zhi : zone_index_for_kind(OBJ_WIRE)->layerCount();
  ZoneSearch* z = zone_search_begin(shape->xlo, shape->ylo, shape->xhi, shape->yhi, lo, hi, 0, 0, false,
                                    zone_index_for_kind(OBJ_WIRE));
  while (shape_typ* s = zone_search_next(z)) {
    if (s == shape) continue;
    push_link(out, s);
    ++found;
  }
  z->release();
  return found;
}

bool shapes_within_clearance(const shape_typ* a, const shape_typ* b, int32_t c) {
  return a->xlo - c < b->xhi && b->xlo < a->xhi + c && a->ylo - c < b->yhi && b->ylo < a->yhi + c;
}

bool region_exempt(const void* owner) { return false; }
