/*
 * Changes a shape's kind, flags, layers, direction or position in place. All but the trapezoid
 * move hand the shape to a record call before writing, since the old value is gone afterwards. The
 * layer change and the move take a zoned shape out of the index before altering its extent, then
 * add it again.
 */
#include "database/shapes/shape_edit.h"

#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "database/undo_hooks.h"

void set_shape_kind_undoable(shape_typ* s, int kind) {
  if (!s) {
    report_expected_not_true("zor_shape", __LINE__, "pShape == NULL");
    return;
  }
  if (s->shapeKind() == kind) return;
  record_shape_kind(s);
  s->setShapeKind(kind);
}

void set_polygon_flags_undoable(shape_typ* s, int mask) {
  if (!s) return;
  const bool shape_flag = (mask & 1) != 0, start_flag = (mask & 2) != 0;
  if (s->polygonShape() != shape_flag) {
    record_polygon_shape(s);
    s->setPolygonShape(shape_flag);
  }
  if (s->polygonStart() != start_flag) {
    record_polygon_start(s);
    s->setPolygonStart(start_flag);
  }
}

void set_shape_layers_rezone(shape_typ* s, int zlo, int zhi) {
  if (!s) return;
  record_shape_zbounds(s);
  // Read before unzoning, so that a shape outside the index stays outside it.
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  s->setLayers(zlo, zhi);
  if (zoned) zone_add_shape(s);
}

void update_shape_direction(shape_typ* s) {
  if (!s) return;
  record_shape_direct(s);
  s->setDirFromPoints();
}

void move_trapezoid_shape(shape_typ* s, int32_t dx, int32_t dy) {
  bool was = s->zoned();
  if (was) unzone_shape(s);
  s->set(s->xlo + dx, s->ylo + dy, s->xhi + dx, s->yhi + dy);
  s->setXYpt(s->xpt + dx, s->ypt + dy);
  s->setXYsize(s->xsize + dx, s->ysize + dy);
  if (was) zone_add_shape(s);
}
