#include <cmath>
#include <vector>

#include "database/wire.h"
#include "geometry/shape.h"
#include "checks/wire_shapes.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

// Two any-angle segments lie on one line when the cross product of their
// direction vectors is at most this large.
constexpr double kAnyAngleCollinear = 0.5;

bool any_angle_collinear(const shape_typ* q, const shape_typ* r) {
  const double cross = (static_cast<double>(r->xsize) - r->xpt) * (static_cast<double>(q->ysize) - q->ypt) -
                       (static_cast<double>(r->ysize) - r->ypt) * (static_cast<double>(q->xsize) - q->xpt);
  return std::fabs(cross) <= kAnyAngleCollinear;
}

bool joinable(const shape_typ* q, const shape_typ* r) {
  if (q->zlo != r->zlo || dir_class(q->dir()) != dir_class(r->dir())) return false;
  // Only a shared end point joins two segments: parallel segments that are
  // apart would otherwise become one segment across the gap.
  if (q->xsize != r->xpt || q->ysize != r->ypt) return false;
  if (q->dir() == DIR_ALL_ANGLE && r->dir() == DIR_ALL_ANGLE && !any_angle_collinear(q, r)) return false;
  int32_t x, y;
  return segment_intersection(q, r, x, y) != 2;
}

void unzone_if(shape_typ* s, bool zoned) {
  if (zoned) irtu_UnzoneShape(s);
}
void rezone_if(shape_typ* s, bool zoned) {
  if (zoned) irtu_ZoneAddShape(s);
}

// An ordinary joint: the meeting point is an end of both segments, read by
// the line class of the first.
bool ordinary_joint(const shape_typ* q, const shape_typ* s, int32_t x, int32_t y) {
  switch (dir_class(q->dir())) {
    case 1:
    case 5: return (y == q->ypt || y == q->ysize) && (x == s->xpt || x == s->xsize);
    case 2:
    case 6: return (x == q->xpt || x == q->xsize) && (y == s->ypt || y == s->ysize);
    default: return false;
  }
}

// Cuts the loop between q and s, which cross at (x, y); false when they are
// neighbours, which ends the pass.
bool cut_loop(shape_typ* q, shape_typ* s, int32_t x, int32_t y) {
  std::vector<std::pair<shape_typ*, bool>> between;
  for (shape_typ* b = q->next; b && b != s; b = b->next) between.push_back({b, b->zoned()});
  for (auto& [b, zoned] : between) unzone_if(b, zoned);
  const bool q_zoned = q->zoned(), s_zoned = s->zoned();
  unzone_if(q, q_zoned);
  unzone_if(s, s_zoned);
  if (between.empty()) {
    rezone_if(q, q_zoned);
    rezone_if(s, s_zoned);
    return false;
  }
  for (size_t i = 0; i < between.size(); ++i) irtu_DeleteGPathShape(irtu_remove_next_shape(q), false, 0);
  irtu_ModifyWireShape(q, q->xpt, q->ypt, x, y, 0);
  irtu_ModifyWireShape(s, x, y, s->xsize, s->ysize, 0);
  if (s->xpt == s->xsize && s->ypt == s->ysize) {
    irtu_DeleteGPathShape(irtu_remove_next_shape(q), false, 0);
    rezone_if(q, q_zoned);
  } else {
    rezone_if(q, q_zoned);
    rezone_if(s, s_zoned);
  }
  return true;
}

}  // namespace

bool shapes_connect(const shape_typ* a, const shape_typ* b, int32_t& x, int32_t& y) {
  return segment_intersection(a, b, x, y) == 1;
}

shape_typ* clean_redundant_shapes(wire_typ* wire) {
  if (!wire) return nullptr;
  if (view_engr) irtu_PrintMessage("clean redundant shapes");
  shape_typ* q = wire->shape;
  while (q && q->next) {
    shape_typ* r = q->next;
    if (!joinable(q, r)) {
      q = r;
      continue;
    }
    const bool zoned = q->zoned();
    unzone_if(q, zoned);
    irtu_ModifyWireShape(q, q->xpt, q->ypt, r->xsize, r->ysize, 0);
    irtu_remove_next_shape(q);
    irtu_DeleteGPathShape(r, true, 0);
    rezone_if(q, zoned);
    // The joined segment is not compared with its new successor in this call.
    q = q->next;
  }
  return wire->shape;
}

void remove_wire_loops(shape_typ* first) {
  if (view_engr) irtu_PrintMessage("remove loops");
  for (shape_typ* q = first; q; q = q->next) {
    shape_typ* s = q->next;
    while (s) {
      int32_t x, y;
      if (s->zlo != q->zlo || !shapes_connect(q, s, x, y) || ordinary_joint(q, s, x, y) ||
          s->p_object != q->p_object) {
        s = s->next;
        continue;
      }
      if (!cut_loop(q, s, x, y)) return;
      s = q->next;
    }
  }
}
