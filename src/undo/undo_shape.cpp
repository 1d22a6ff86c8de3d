// Record types of shapes: creation, deletion, zoning, in-place changes, the
// first shapes of wires and terminals, chain links, owners and extensions.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "database/term.h"
#include "database/wire.h"
#include "database/conflict_marker.h"
#include "undo/conflict_marker_removal.h"
#include "geometry/shape.h"
#include "geometry/polygon_part.h"
#include "database/interactive/polygon.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "undo/igr_shapes.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Pairs changes to shapes with records that reverse them. Records name objects by undo id, because
// a deleted shape comes back as a new object: deletion retires the id into its record, and
// re-creation binds the same id to the new shape, so older records still find it. Undoing a
// creation runs a recorded deletion, and undoing the deletion of, say, a path runs a recorded
// creation, which is where redo gets its records. Records are undone newest first, so a function
// writes them in the reverse of the order undo needs. Chain links, owners and zoning have records
// apart from the shape's own, and a shape leaves its chain before it is deleted.
struct rec_create {
  uint32_t type;
  uint32_t shape;
  uint32_t zoning;
};
// A path before irtu_ModifyWireShape changes it. Here xsize and ysize are the second end point and
// not an extent: undo passes them back as x2 and y2.
struct rec_modify {
  uint32_t type;
  uint32_t shape;
  int32_t xpt, ypt, xsize, ysize;
  uint8_t dir;
};
// The upper layer is kept beside zlo because irtu_CreateShape takes a single layer; undo sets zhi
// afterwards. As in rec_modify, xsize and ysize are the second end point.
struct rec_del_path {
  uint32_t type;
  uint32_t id;
  int32_t xpt, ypt, xsize, ysize, diameter;
  uint32_t zoning;
  uint32_t obj_kind;
  uint8_t zlo, dir, zhi, pad;
  uint32_t flags;  // bit 0 polygonShape, 1 polygonStart, 2 polygon part, 3 lengthen
  uint32_t polygon;
};
// No box is kept, since irtu_create_shape_copy works it out from the centre and the diameter.
struct rec_del_circle {
  uint32_t type;
  uint32_t id;
  int32_t xpt, ypt, diameter;
  uint8_t zoning, zlo, zhi, pad;
};
// The size is not kept, as undo takes it from the box. Neither is the owner kind: putting the
// shape back on its wire or terminal chain sets that.
struct rec_del_rect {
  uint32_t type;
  uint32_t id;
  int32_t xlo, ylo, xhi, yhi, xpt, ypt;
  uint8_t zoning, zlo, zhi, pad;
  uint32_t flags;  // bit 0 polygonShape, 1 polygonStart, 2 polygon part
  uint32_t polygon;
};
struct rec_del_edit_gpath {
  uint32_t type;
  uint32_t id;
  int32_t xpt, ypt, xsize, ysize, diameter;
  uint32_t obj_kind;
  uint8_t zlo, dir, zoning, user_defined;
  int32_t net_count;
};
// Two of the padding bytes carry data: pad[0] is 1 for a conflict marker of a check, and pad[1]
// holds the upper layer. Changing the padding or its use breaks undo of marker deletions.
struct rec_del_penalty {
  uint32_t type;
  uint32_t id;
  uint32_t object1, object2;
  int32_t xlo, ylo, xhi, yhi, diameter;
  uint32_t kind, obj_kind;
  uint8_t zoning, pad[3];
  uint32_t dir, layer;
  uint32_t shape_flags;   // the shape's check-mark byte
  uint32_t marker_flags;  // the marker's connectivity marks
  // A conflict marker of a check is made again as one, with its rule flags
  // and details (the readers of the marker list take every marker for one).
  uint32_t rule_flags, details;
};
// Both the box and the points are kept because the call that makes the shape again takes both,
// together with the span and delta that only a gpath_typ has.
struct rec_del_gpath {
  uint32_t type;
  uint32_t id;
  int32_t xlo, ylo, xhi, yhi, xpt, ypt, xsize, ysize, diameter;
  int32_t zlo;
  uint32_t obj_kind, dir;
  int32_t span_lo, span_hi, delta;
  uint8_t user_defined, pad[3];
};
// Direction, box and zoning are left out: undo derives the first two from the points and makes the
// shape again unzoned.
struct rec_del_polygon {
  uint32_t type;
  uint32_t id;
  int32_t xpt, ypt, xsize, ysize, diameter;
  int32_t zlo, zhi;
  uint8_t first_border, pad[3];
  uint32_t obj_kind;
  uint32_t polygon;
};
// The flag bits stand in another order than in rec_del_path and rec_del_rect: the polygon part is
// bit 0 here and bit 2 there, so the masks cannot be shared.
struct rec_del_trapezoid {
  uint32_t type;
  uint32_t owner;
  uint32_t obj_kind;
  int32_t corners[8];  // e11, e12, e21, e22 as (x, y)
  uint8_t zlo, zhi, pad[2];
  uint32_t polygon;
  uint8_t zoning, pad2[3];
  uint32_t id;
  uint32_t flags;  // bit 0 polygon part, 1 polygonShape, 2 polygonStart
};

// The polygon a border piece or part belongs to, or none.
polygon_typ* polygon_of(const shape_typ* s) {
  // The cast is valid only for a shape made as a PolygonPart, so the test has to come first; a
  // plain shape yields null.
  return s->isPolygonPart() ? static_cast<const PolygonPart*>(s)->wholePolygon : nullptr;
}

void finish_created(shape_typ* s, bool zone, uint32_t id);

// Makes a re-created polygon part a piece of its polygon again, records its
// creation under the old id and zones it when asked.
shape_typ* finish_part(PolygonPart* p, polygon_typ* polygon, bool zone, uint32_t id) {
  // The polygon is set before the shape is recorded and zoned, so the part already names it when
  // it enters the index. A null polygon, as when its id leads nowhere, leaves the part without
  // one.
  if (polygon) p->setPolygon(polygon);
  finish_created(p, zone, id);
  return p;
}

// A shape's owner before a change (terminal owners keep the owner kind).
struct rec_owner {
  uint32_t type;
  uint32_t shape;
  uint32_t owner;
  uint32_t kind;
};

// Moves a shape to another owner, re-entering it in the zone index when the
// owner kind decides its index.
void move_owner(shape_typ* s, void* owner, int kind) {
  // The shape has to leave the index under its old kind and enter it under the new one, hence one
  // call on each side of setOwner. An unzoned shape, or one whose kind stays the same, only gets
  // the new owner. No record is written here; callers that need undo write their own.
  const bool rezone = s->zoned() && s->objKind() != kind;
  if (rezone) unzone_shape(s);
  s->setOwner(owner, kind);
  if (rezone) zone_add_shape(s);
}

void finish_created(shape_typ* s, bool zone, uint32_t id) {
  // One record covers both steps: its zoning flag tells undo to treat the shape as zoned when
  // deleting it. Recording comes first so that the id is bound to the shape before it is zoned and
  // drawn.
  record_create_shape(s, zone, id);
  if (zone) zone_and_draw_shape(s);
}

}  // namespace

void set_shape_owner(shape_typ* s, void* owner, int kind) {
  // Writes no record, so a caller whose change must be undoable has to record the old owner
  // itself.
  if (s) move_owner(s, owner, kind);
}

void record_create_shape(shape_typ* s, bool zoning, uint32_t id) {
  // The id is bound even while recording is off, because this call comes before the reservation.
  // Passing the old id of a deleted shape ties that id to its replacement; callers without one
  // pass 0.
  const uint32_t bound = ptr_to_undo_id(s, id, nullptr);
  if (auto* r = undo_reserve<rec_create>(UT_UnCreateShape, 16)) r->shape = bound, r->zoning = zoning;
}

shape_typ* irtu_CreateShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, bool zone, int layer,
                            int dir, uint32_t id) {
  // Only a path of some length and with a width other than 1 becomes an edit path while the
  // interactive tools are active. From (5,5) to (5,5), for instance, a plain path is made in that
  // mode too.
  if (igr_is_active() && width != 1 && (x1 != x2 || y1 != y2))
    return create_edit_gpath_shape(x1, y1, x2, y2, width, zone, layer, dir, false, 1, id);
  shape_typ* s = create_path_shape(nullptr, OBJ_NONE, x1, y1, x2, y2, width, dir, layer);
  finish_created(s, zone, id);
  return s;
}

shape_typ* irtu_create_shape_copy(int32_t x, int32_t y, int32_t diameter, int zlo, int zhi, bool zone, uint32_t id) {
  shape_typ* s = new_shape();
  s->setShapeKind(CIRCLE);
  s->setDir(DIR_NONE);
  s->setXYpt(x, y);
  s->setDiameter(diameter);
  s->setLayers(zlo, zhi);
  // The box reaches equally far on all four sides of the centre. With a reach of 5, a circle at
  // (100,40) gets the box (95,35) to (105,45).
  const int32_t half = circle_box_reach(diameter);
  s->set(x - half, y - half, x + half, y + half);
  finish_created(s, zone, id);
  return s;
}

shape_typ* irtu_create_shape_copy_2(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t xpt, int32_t ypt,
                                    int32_t xsize, int32_t ysize, int zlo, int zhi, bool zone, uint32_t id) {
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  s->setDir(DIR_N);  // as every rectangle the database makes
  s->set(xlo, ylo, xhi, yhi);
  // Point and size are taken as given and not worked out from the box, so a recorded point comes
  // back unchanged.
  s->setXYpt(xpt, ypt);
  s->setXYsize(xsize, ysize);
  s->setLayers(zlo, zhi);
  finish_created(s, zone, id);
  return s;
}

void irtu_register_shape(shape_typ* s, bool draw, bool zone) {
  if (!s) return;
  record_create_shape(s, zone, 0);
  // The shape exists already and may be in the index; the test keeps it from being entered twice.
  // The record above notes the requested zoning either way.
  if (zone && !s->zoned()) zone_add_shape(s);
  if (draw) draw_shape_in_mode(s);
}

void record_undo_delete_shape(shape_typ* s, bool zoning, uint32_t id) {
  if (!s) return;
  // Without a record nothing can bring the shape back under this id, so the id is given up instead
  // of being retired into one.
  if (!ZORUndo_recording_active) {
    forget_undo_id(id);
    return;
  }
  polygon_typ* polygon = polygon_of(s);
  // These bits match the flags of the path and rectangle records. A part with polygonShape set
  // that does not start its polygon gives 1 | 4 = 5.
  const uint32_t part_flags = (s->polygonShape() ? 1u : 0u) | (s->polygonStart() ? 2u : 0u) | (polygon ? 4u : 0u);
  switch (s->shapeKind()) {
    case PATH: {
      if (s->leadExt() || s->trailExt()) {
        // Undone newest first: the shape comes back unzoned, gets its
        // extensions and only then enters the zone index at its full extent.
        if (zoning) {
          if (auto* r = undo_reserve<undo_rec_id>(UT_UnUnzoneShape, 8)) r->id = uid(s);
          // Zoning now belongs to the record just written. Left true, the deletion record would
          // zone the shape on undo before it has its extensions.
          zoning = false;
        }
        // The records go down as unzone, lead, trail, deletion. Undo meets them the other way
        // round: it makes the shape, sets the trailing extension, then the leading one, and zones
        // last. They use the shape's id, so they must be written before that id is retired by the
        // deletion record.
        if (s->leadExt()) record_shape_lead_ext(s, s->leadExt());
        if (s->trailExt()) record_shape_trail_ext(s, s->trailExt());
      }
      if (igr_is_active()) {
        if (auto* r = undo_reserve<rec_del_edit_gpath>(UT_UnDeleteEditGPathShape, 40)) {
          r->xpt = s->xpt, r->ypt = s->ypt, r->xsize = s->xsize, r->ysize = s->ysize, r->diameter = s->diameter;
          r->obj_kind = static_cast<uint32_t>(s->objKind());
          r->zlo = s->zlo, r->dir = static_cast<uint8_t>(s->dir()), r->zoning = zoning;
          r->user_defined = s->userDefinedGPath();
          r->net_count = igr_gpath_net_count(s);
          r->id = retire_undo_id(s, id);
        }
        // Called whether or not a record was reserved, and after the record has asked for the net
        // count of this shape.
        igr_forget_gpath_shape(s);
        return;
      }
      if (auto* r = undo_reserve<rec_del_path>(UT_UnDeletePathShape, 48)) {
        r->xpt = s->xpt, r->ypt = s->ypt, r->xsize = s->xsize, r->ysize = s->ysize, r->diameter = s->diameter;
        r->zoning = zoning;
        r->obj_kind = static_cast<uint32_t>(s->objKind());
        r->zlo = s->zlo, r->dir = static_cast<uint8_t>(s->dir()), r->zhi = s->zhi;
        r->flags = part_flags | (s->lengthen() ? 8u : 0u);
        r->polygon = polygon ? uid(polygon) : 0;
        // A path over several layers is only reported; its zhi is in the record all the same, and
        // undo sets it again.
        if (s->zlo != s->zhi && trace_output_on)
          out_printf("## PATH shape passed to record_undo_delete_shape has zhi!=zlo\n");
        r->id = retire_undo_id(s, id);
      }
      return;
    }
    case CIRCLE:
      if (auto* r = undo_reserve<rec_del_circle>(UT_UnDeleteCircleShape, 24)) {
        r->xpt = s->xpt, r->ypt = s->ypt, r->diameter = s->diameter;
        r->zoning = zoning, r->zlo = s->zlo, r->zhi = s->zhi;
        r->id = retire_undo_id(s, id);
      }
      return;
    case RECTANGLE:
      if (s->objKind() == OBJ_PENALTY) {
        if (auto* r = undo_reserve<rec_del_penalty>(UT_UnDeletePenaltyShape, 64)) {
          // Only clearance markers carry their shape's owner kind as 24 with
          // two plain references; both kinds keep them in the same place.
          auto* m = static_cast<clearance_penalty*>(penalty_marker::of(s));
          // The two object references are read only when the shape is embedded in a marker of type
          // 0. Otherwise both are recorded as 0, meaning no object.
          const bool embedded = s->stateBit(shape_state::kEmbedded);
          r->object1 = embedded && m->type() == 0 ? uid(m->object1) : 0;
          r->object2 = embedded && m->type() == 0 ? uid(m->object2) : 0;
          r->xlo = s->xlo, r->ylo = s->ylo, r->xhi = s->xhi, r->yhi = s->yhi, r->diameter = s->diameter;
          r->kind = static_cast<uint32_t>(s->shapeKind());
          r->obj_kind = static_cast<uint32_t>(s->objKind());
          r->zoning = zoning;
          r->dir = static_cast<uint32_t>(s->dir());
          r->layer = s->zlo;
          r->shape_flags = s->check_marks;
          // Just the two connectivity marks are kept out of the state word. The other bits, such
          // as the embedded one, belong to how the new marker is built and are not copied from the
          // old one.
          r->marker_flags = s->state & (shape_state::kConnectivityMark20 | shape_state::kConnectivityMark21);
          // The cast tells the two sorts of marker apart at run time; it is null for a plain
          // clearance marker, whose rule flags and details are then recorded as 0.
          const auto* conflict = embedded ? dynamic_cast<const conflict_marker*>(penalty_marker::of(s)) : nullptr;
          r->pad[0] = conflict ? 1 : 0;
          r->pad[1] = static_cast<uint8_t>(s->zhi);
          r->rule_flags = conflict ? conflict->rule_flags : 0;
          r->details = conflict ? conflict->details : 0;
          r->id = retire_undo_id(s, id);
        }
        return;
      }
      // A gpath has the rectangle kind too, so it must be caught before the plain rectangle record
      // below, which has no room for its span and delta.
      if (s->isGPath()) {
        if (auto* r = undo_reserve<rec_del_gpath>(UT_UnDeleteGPathShape, 72)) {
          auto* g = static_cast<gpath_typ*>(s);
          r->xlo = s->xlo, r->ylo = s->ylo, r->xhi = s->xhi, r->yhi = s->yhi;
          r->xpt = s->xpt, r->ypt = s->ypt, r->xsize = s->xsize, r->ysize = s->ysize, r->diameter = s->diameter;
          r->zlo = s->zlo;
          r->obj_kind = static_cast<uint32_t>(s->objKind());
          r->dir = static_cast<uint32_t>(s->dir());
          r->span_lo = g->gzLo(), r->span_hi = g->gzHi(), r->delta = g->delta();
          r->user_defined = s->userDefinedGPath();
          r->id = retire_undo_id(s, id);
        }
        return;
      }
      if (auto* r = undo_reserve<rec_del_rect>(UT_UnDeleteRectangleShape, 48)) {
        r->xlo = s->xlo, r->ylo = s->ylo, r->xhi = s->xhi, r->yhi = s->yhi, r->xpt = s->xpt, r->ypt = s->ypt;
        r->zoning = zoning, r->zlo = s->zlo, r->zhi = s->zhi;
        r->flags = part_flags;
        r->polygon = polygon ? uid(polygon) : 0;
        r->id = retire_undo_id(s, id);
      }
      return;
    case POLYGON:
      // No zoning goes into this record, since undo makes a shape of this kind again without
      // entering it in the index.
      if (auto* r = undo_reserve<rec_del_polygon>(UT_UnDeletePolygonShape, 48)) {
        r->xpt = s->xpt, r->ypt = s->ypt, r->xsize = s->xsize, r->ysize = s->ysize, r->diameter = s->diameter;
        r->zlo = s->zlo, r->zhi = s->zhi;
        r->first_border = s->polygonStart();
        r->obj_kind = static_cast<uint32_t>(s->objKind());
        r->polygon = polygon ? uid(polygon) : 0;
        r->id = retire_undo_id(s, id);
      }
      return;
    case TRIANGLE:
    case TRAPEZOID:
      if (auto* r = undo_reserve<rec_del_trapezoid>(UT_UnDeleteTrapezoidShape, 64)) {
        corner_point e[4];
        triangle_vertices(s, e[0], e[1], e[2], e[3]);
        // Corner i goes to places 2i and 2i + 1, so the last one, e22, lies at 6 and 7.
        // irtu_create_trapezoid_shape reads the array in the same order.
        for (int i = 0; i < 4; ++i) r->corners[2 * i] = e[i].x, r->corners[2 * i + 1] = e[i].y;
        // Unlike the path, circle and rectangle records, this one keeps the owner itself, because
        // the function that makes the shape again takes an owner.
        r->owner = uid(s->p_object);
        r->obj_kind = static_cast<uint32_t>(s->objKind());
        r->zlo = s->zlo, r->zhi = s->zhi;
        r->polygon = polygon ? uid(polygon) : 0;
        r->zoning = zoning;
        r->flags = (s->isPolygonPart() ? 1u : 0u) | (s->polygonShape() ? 2u : 0u) | (s->polygonStart() ? 4u : 0u);
        r->id = retire_undo_id(s, id);
      }
      return;
    default:
      if (trace_output_on)
        out_printf("## Can't yet record deletion of shape [%8lx] type %d\n",
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(s)), s->shapeKind());
      return;
  }
}

namespace {

shape_typ* finish_penalty_copy(clearance_penalty* m, int kind, int obj_kind, uint8_t shape_flags,
                               uint32_t marker_flags, bool zone, uint32_t id);

}  // namespace

shape_typ* irtu_create_shape_copy_3(int kind, int obj_kind, int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                                    int layer, int32_t diameter, uint8_t shape_flags, void* object1, void* object2,
                                    uint32_t marker_flags, bool zone, uint32_t id) {
  // The same layer is passed for both ends, so a marker made here lies on one layer. The shape
  // handed back is a member of the marker, not an object allocated by itself.
  clearance_penalty* m = make_clearance_penalty(dir, diameter, layer, layer, xlo, ylo, xhi, yhi, object1, object2);
  return finish_penalty_copy(m, kind, obj_kind, shape_flags, marker_flags, zone, id);
}

namespace {

// A conflict marker of a check made again from its deletion record.
shape_typ* recreate_conflict_marker(const rec_del_penalty& x) {
  auto* m = new conflict_marker;
  // The recorded upper layer counts only when it is not below the lower one. Layer 3 with pad[1]
  // at 5 gives 3 to 5; layer 3 with pad[1] at 0 gives 3 to 3.
  const int zhi = x.pad[1] >= x.layer ? x.pad[1] : static_cast<int>(x.layer);
  m->shape.setDir(static_cast<int>(x.dir));
  m->shape.diameter = x.diameter;
  m->shape.setLayers(static_cast<int>(x.layer), zhi);
  m->shape.set(x.xlo, x.ylo, x.xhi, x.yhi);
  // The centre is not in the record, so it is derived here and has to follow the setting of the
  // box.
  m->shape.setCentreFromBox();
  m->shape.setObject(m);
  // Both ids must lead to living shapes by now. They do when a shape's deletion removed the
  // marker, since that removal is recorded first and the shape is therefore made again before its
  // marker.
  m->object1 = undo_id_to_ptr(x.object1);
  m->object2 = undo_id_to_ptr(x.object2);
  m->rule_flags = x.rule_flags;
  m->details = x.details;
  return finish_penalty_copy(m, static_cast<int>(x.kind), static_cast<int>(x.obj_kind),
                             static_cast<uint8_t>(x.shape_flags), x.marker_flags, x.zoning != 0, x.id);
}

shape_typ* finish_penalty_copy(clearance_penalty* m, int kind, int obj_kind, uint8_t shape_flags,
                               uint32_t marker_flags, bool zone, uint32_t id) {
  shape_typ* s = &m->shape;
  s->setShapeKind(kind);
  // The owner kind can decide which zone index holds a shape, so it is set before finish_created
  // zones it.
  s->setObjKind(obj_kind);
  s->check_marks = shape_flags;
  // Adds the marks to the state the new marker already has; assigning would wipe the bits set
  // while it was built. The mask lets no other bit in from the record.
  s->state |= marker_flags & (shape_state::kConnectivityMark20 | shape_state::kConnectivityMark21);
  finish_created(s, zone, id);
  return s;
}

}  // namespace

shape_typ* irtu_create_trapezoid_shape(void* owner, int obj_kind, const int32_t corners[8], int zlo, int zhi,
                                       bool polygon_part, polygon_typ* polygon, bool zone, uint32_t id) {
  const corner_point p1{corners[0], corners[1]}, p2{corners[2], corners[3]}, p3{corners[4], corners[5]},
      p4{corners[6], corners[7]};
  shape_typ* s = make_trapezoid_shape(owner, obj_kind, p1, p2, p3, p4, zlo, zhi, polygon_part);
  // When no shape can be made from the corners, nothing is recorded or zoned, and the undo
  // operation stops on the null result.
  if (!s) return nullptr;
  // A polygon is set only on a real part, as the cast needs one; for a plain trapezoid the
  // argument is ignored.
  if (polygon && s->isPolygonPart()) static_cast<PolygonPart*>(s)->setPolygon(polygon);
  finish_created(s, zone, id);
  return s;
}

void irtu_DeleteGPathShape(shape_typ* s, bool unzone, uint32_t id) {
  if (!s) return;
  // No conflict marker may outlive a shape it names; its removal is
  // recorded first, so that undo makes it again after the shape.  The
  // shape's conflict marks do not tell: undo makes a wire's shapes again
  // without their marks, and then the markers that name them.
  if (s->objKind() != OBJ_PENALTY) remove_markers_of_shape(s);
  // A shape made unzoned may have been zoned since (a rezone after a rule
  // change zones every shape): it leaves the index before it is freed, and
  // comes back zoned.
  const bool zoned = s->zoned();
  // The polygon stops naming the shape before it goes, so that nothing
  // reaches it freed; undo names it again once it is made again.
  if (polygon_typ* polygon = polygon_of(s)) {
    if (polygon->_head == s) polygon->setHead(nullptr);
    if (polygon->_firstBorder == s) polygon->setFirstBorder(nullptr);
    if (polygon->_lastBorder == s) polygon->setLastBorder(nullptr);
  }
  // The record asks for zoning if either the caller or the shape says so. It has to be written
  // while the shape is whole, since it reads the geometry and retires the id before delete_shape.
  record_undo_delete_shape(s, unzone || zoned, id);
  s->next = nullptr;
  if (zoned) unzone_and_undraw_shape(s);
  delete_shape(s);
}

void irtu_delete_shape(shape_typ* s) {
  if (!s) return;
  if (s->objKind() != OBJ_PENALTY) remove_markers_of_shape(s);
  // This form records the deletion with zoning false, so undo makes the shape again without
  // entering it in the index. It also unzones without undrawing.
  record_undo_delete_shape(s, false, 0);
  s->next = nullptr;
  if (s->zoned()) unzone_shape(s);
  delete_shape(s);
}

void irtu_ZoneAddShape(shape_typ* s) {
  // Leaving on null lets the undo operation pass on whatever its id leads to. Leaving on a zoned
  // shape avoids a record whose undo would unzone a shape this call never zoned.
  if (!s || s->zoned()) return;
  zone_and_draw_shape(s);
  // The shape is asked again because zoning may not have taken effect; a record is written only
  // when there is something to reverse.
  if (s->zoned())
    if (auto* r = undo_reserve<undo_rec_id>(UT_UnZoneAddShape, 8)) r->id = uid(s);
}

void irtu_UnzoneShape(shape_typ* s) {
  if (!s || !s->zoned()) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnUnzoneShape, 8)) r->id = uid(s);
  unzone_and_undraw_shape(s);
}

void irtu_zone_shape_chain(shape_typ* first) {
  // Each shape gets a record of its own, and those already zoned get none, so undo takes out just
  // the shapes this call put in.
  for (shape_typ* s = first; s; s = s->next) irtu_ZoneAddShape(s);
}
void irtu_unzone_shape_chain(shape_typ* first) {
  for (shape_typ* s = first; s; s = s->next) irtu_UnzoneShape(s);
}

void irtu_ModifyWireShape(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int dir) {
  if (!s) return;
  if (auto* r = undo_reserve<rec_modify>(UT_UnModifyWireShape, 32)) {
    r->shape = uid(s);
    r->xpt = s->xpt, r->ypt = s->ypt, r->xsize = s->xsize, r->ysize = s->ysize;
    r->dir = static_cast<uint8_t>(s->dir());
  }
  s->setBothPoints(x1, y1, x2, y2);
  // A dir of 0 asks for the direction to be worked out from the new points. Undo passes the
  // recorded direction, so one that did not follow from the points is restored as it was.
  if (dir != 0) s->setDir(dir);
  else s->setDirFromPoints();
  // A zoned shape keeps the box under which the zone index holds it until
  // its caller takes it out; any other follows its points, so that undoing
  // an unzone-modify-rezone sequence zones the shape with its old box.
  if (!s->zoned()) s->updateBox();
}

void irtu_ModifyConnectBitInShape(shape_typ* s, bool bit) {
  // Setting the bit to its present value leaves no record.
  if (!s || s->connect() == bit) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnModifyConnectBitInShape, 16)) r->id = uid(s), r->value = s->connect();
  s->setConnect(bit);
}

// -- first shapes and links ---------------------------------------------------------------

void irtu_InsertShpAsFirstOfWire(wire_typ* w, shape_typ* s) {
  if (!w || !s) return;
  // A wire without shapes takes the shape's layer and width: its own are
  // recorded first, so that undo gives them back.
  if (!w->shape && (w->layer != s->zlo || w->width != s->diameter)) irtu_ChangeWireLayer(w, s->zlo, s->diameter);
  // Written after the layer change, so undo takes the shape off first and then restores layer and
  // width. A wire with layer 0 and width 10 that takes a shape on layer 2 with width 20 ends undo
  // at 0 and 10 again.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnInsertShpAsFirstOfWire, 8)) r->id = uid(w);
  if (!w->shape) {
    w->layer = s->zlo;
    w->width = s->diameter;
  }
  s->next = w->shape;
  // The move needs no record: undoing the insertion runs irtu_RemoveFirstShapeOfWire, which clears
  // the owner.
  move_owner(s, w, OBJ_WIRE);
  w->shape = s;
}

shape_typ* irtu_RemoveFirstShapeOfWire(wire_typ* w) {
  if (!w || !w->shape) return nullptr;
  shape_typ* s = w->shape;
  // The owner is cleared under its own record before the removal is recorded. Undo thus puts the
  // shape back on the wire first and sets the recorded owner after that.
  irtu_ResetWireObject(s, nullptr);
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnRemoveFirstShapeOfWire, 16)) r->id = uid(w), r->value = uid(s);
  w->shape = s->next;
  s->next = nullptr;
  // A wire that loses its last shape goes to layer 0 but keeps its width. Being the newest record,
  // this change is undone first, so when the shape is put back the wire's layer and width normally
  // match it again and no further change is recorded.
  if (!w->shape && w->layer != 0) irtu_ChangeWireLayer(w, 0, w->width);
  return s;
}

namespace {

// A terminal owns keepout and other shapes besides its own pads: a shape put
// back keeps the kind it had, and with it its own zone index.
void insert_shape_as_first_of_term(term_typ* t, shape_typ* s, int kind) {
  if (!t || !s) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnInsertShpAsFirstOfTerm, 8)) r->id = uid(t);
  s->next = t->shape;
  // The kind is passed in because the zone index may depend on it; with a fixed OBJ_TERM, a
  // keepout put back by undo would turn into a pad.
  move_owner(s, t, kind);
  t->shape = s;
}

}  // namespace

void irtu_InsertShpAsFirstOfTerm(term_typ* t, shape_typ* s) { insert_shape_as_first_of_term(t, s, OBJ_TERM); }

shape_typ* irtu_RemoveFirstShapeOfTerm(term_typ* t) {
  if (!t || !t->shape) return nullptr;
  shape_typ* s = t->shape;
  // The removed shape's owner kind rides in the record's last word.
  if (auto* r = undo_reserve<undo_rec_id3>(UT_UnRemoveFirstShapeOfTerm, 16)) {
    r->id = uid(t), r->a = uid(s);
    // A shape without an owner kind is recorded as OBJ_TERM, so that undo makes it the terminal's.
    r->b = static_cast<uint32_t>(s->objKind() == OBJ_NONE ? int{OBJ_TERM} : s->objKind());
  }
  t->shape = s->next;
  // The link is cut but the owner is left alone, unlike on a wire. irtu_remove_term_shape_run
  // relies on this when it reads the kind of the shapes it puts back.
  s->next = nullptr;
  return s;
}

void irtu_ResetWireObject(shape_typ* s, wire_typ* w) {
  if (!s) return;
  // An owner that is not a wire is recorded as 0. Undo then calls this function with a null wire,
  // which leaves the shape with OBJ_NONE.
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetWireObject, 16))
    r->id = uid(s), r->value = s->objKind() == OBJ_WIRE ? uid(s->p_object) : 0;
  move_owner(s, w, w ? OBJ_WIRE : OBJ_NONE);
}

void irtu_ResetTermObject(shape_typ* s) {
  // Only records, for a shape whose owner has been set already: undo will leave it with no owner.
  // The shape itself is not touched and must not be null when a record is reserved.
  if (auto* r = undo_reserve<rec_owner>(UT_UnResetTermObject, 16)) r->shape = uid(s), r->owner = 0, r->kind = 0;
}

void irtu_reset_term_object_of_shape(shape_typ* s, term_typ* t, int kind) {
  if (!s) return;
  if (auto* r = undo_reserve<rec_owner>(UT_UnResetTermObject, 16)) {
    r->shape = uid(s);
    r->owner = uid(s->p_object);
    r->kind = static_cast<uint32_t>(s->objKind());
  }
  // Without a terminal the kind passed in is ignored and the shape ends with OBJ_NONE, whatever
  // the caller gave.
  move_owner(s, t, t ? kind : OBJ_NONE);
}

void irtu_reset_object_of_shape(shape_typ* s) {
  if (!s) return;
  // Records the present owner and changes nothing. Wire, terminal and marker owners each need
  // their own record type; with another owner kind no record is written.
  switch (s->objKind()) {
    case OBJ_WIRE:
      if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetWireObject, 16)) r->id = uid(s), r->value = uid(s->p_object);
      break;
    case OBJ_TERM:
      if (auto* r = undo_reserve<rec_owner>(UT_UnResetTermObject, 16))
        r->shape = uid(s), r->owner = uid(s->p_object), r->kind = OBJ_TERM;
      break;
    case OBJ_MARKER:
      if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetMarkerObject, 16)) r->id = uid(s), r->value = uid(s->p_object);
      break;
    default: break;
  }
}

void irtu_set_next_shape(shape_typ* s, shape_typ* next, bool pass_owner, bool reset_old) {
  if (!s) return;
  if (next == s && trace_output_on) out_printf("## ptr set to point at itself!!!\n");
  // The owners of all shapes behind the old link are recorded before the link itself. Undo
  // therefore joins the old chain first and then gives its shapes their owners back.
  if (reset_old)
    for (shape_typ* f = s->next; f; f = f->next) irtu_reset_object_of_shape(f);
  if (pass_owner) {
    // The walk also ends at s itself, so a chain that leads back to it does not loop for ever.
    for (shape_typ* f = next; f && f != s; f = f->next) {
      // Shapes that already have the right owner and kind are passed over, which saves a record
      // for each of them.
      if (f->p_object == s->p_object && f->objKind() == s->objKind()) continue;
      if (s->objKind() == OBJ_WIRE) irtu_ResetWireObject(f, s->wire());
      else move_owner(f, s->p_object, s->objKind());
    }
  }
  // The record keeps reset_old so that undo calls this function with the same choice, and redo
  // after it as well.
  if (auto* r = undo_reserve<undo_rec_id3>(UT_UnResetShapePtr, 16)) r->id = uid(s), r->a = uid(s->next), r->b = reset_old;
  s->next = next;
}

void irtu_link_shapes(shape_typ* s, shape_typ* next) { irtu_set_next_shape(s, next, true, true); }

shape_typ* irtu_ResetShapePtr(shape_typ* first) {
  shape_typ* last = nullptr;
  for (shape_typ* s = first; s; s = s->next) {
    // Writes down each link of a chain that is already built as if it had been null before. Undo
    // then cuts the links one by one, from the last shape back to the first. The links themselves
    // stay as they are, and an empty chain returns null.
    if (auto* r = undo_reserve<undo_rec_id3>(UT_UnResetShapePtr, 16)) r->id = uid(s), r->a = 0, r->b = 1;
    last = s;
  }
  return last;
}

void irtu_set_wire_first_shape(wire_typ* w, shape_typ* s) {
  if (!w) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetWireShapePtr, 16)) r->id = uid(w), r->value = uid(w->shape);
  // Layer and width follow the chain only when the wire goes from empty to filled or back.
  // Exchanging one chain for another leaves both as they were.
  if (!w->shape && s) {
    w->layer = s->zlo;
    w->width = s->diameter;
  } else if (w->shape && !s) {
    w->layer = 0;
    w->width = 0;
  }
  w->shape = s;
  // Shapes the wire owns already are left out, so that repeated calls do not pile up owner
  // records.
  for (shape_typ* f = s; f; f = f->next)
    if (f->p_object != w || f->objKind() != OBJ_WIRE) irtu_ResetWireObject(f, w);
}

void irtu_ResetWireShapePtr(wire_typ* w) {
  // Records an empty chain as the old state and changes nothing, for a wire whose chain is already
  // in place. Undo sets the first shape to null, and with it layer and width to 0.
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetWireShapePtr, 16)) r->id = uid(w), r->value = 0;
}

void irtu_set_term_first_shape(term_typ* t, shape_typ* s) {
  if (!t) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetTermShapePtr, 16)) r->id = uid(t), r->value = uid(t->shape);
  // Only the pointer moves; the owners of the shapes are left to the caller, unlike in
  // irtu_set_wire_first_shape.
  t->shape = s;
}

void irtu_ResetTermShapePtr(term_typ* t) {
  if (!t) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetTermShapePtr, 16)) r->id = uid(t), r->value = 0;
  // The owner records come after the pointer's, so undo clears the owners first and detaches the
  // chain last. The terminal and its shapes are left as they stand.
  for (shape_typ* s = t->shape; s; s = s->next) irtu_ResetTermObject(s);
}

void irtu_remove_wire_shapes(wire_typ* w, shape_typ* keep) {
  if (!w) return;
  // Removal runs from the front up to keep, which stays. With a null keep, or one that is not in
  // the chain, the wire is emptied.
  while (w->shape && w->shape != keep) {
    // The shape comes off the chain before it is deleted, so the wire never names a freed shape,
    // and undo makes it again before linking it.
    shape_typ* s = irtu_RemoveFirstShapeOfWire(w);
    irtu_DeleteGPathShape(s, s->zoned(), 0);
  }
}

namespace {

// A polygon object is owned by the terminal whose chain holds its parts:
// once none of its parts is left it goes too, its windows first, each step
// recorded, so that undo makes it again under its id before the parts come
// back and name it.
void release_emptied_polygon(polygon_typ* polygon) {
  // irtu_DeleteGPathShape clears each of these pointers when it deletes the shape named there, so
  // one still set means that a shape remains and the polygon must stay.
  if (polygon->_head || polygon->_firstBorder || polygon->_lastBorder) return;
  while (polygon->_windows) polygon->uRemoveDBPointArray(polygon->_windows->_vertices);
  polygon_typ::destructKeepUnzonedBorders(polygon);
}

}  // namespace

void irtu_remove_term_shapes(term_typ* t, shape_typ* keep) {
  if (!t) return;
  // Collected before the loop below, since deleted shapes can no longer be asked for their
  // polygon. Each polygon is listed once; releasing it a second time would touch an object already
  // destroyed.
  std::vector<polygon_typ*> polygons;
  for (const shape_typ* s = t->shape; s && s != keep; s = s->next)
    if (polygon_typ* p = polygon_of(s); p && std::find(polygons.begin(), polygons.end(), p) == polygons.end())
      polygons.push_back(p);
  while (t->shape && t->shape != keep) {
    shape_typ* s = irtu_RemoveFirstShapeOfTerm(t);
    irtu_DeleteGPathShape(s, s->zoned(), 0);
  }
  // Comes after all the deletions, because only then do the polygon's pointers tell whether a part
  // is left. It also puts the polygon's records last, so undo brings it back before its parts.
  for (polygon_typ* p : polygons) release_emptied_polygon(p);
}

void irtu_remove_term_shape_run(term_typ* t, shape_typ* first, shape_typ* last) {
  if (!t || !first || !last) return;
  // The shapes ahead of the run come off and go back in their order, each
  // with its owner kind, so that undo and the written wiring see the
  // terminal's other polygons where they were.
  std::vector<shape_typ*> ahead;
  while (t->shape && t->shape != first) ahead.push_back(irtu_RemoveFirstShapeOfTerm(t));
  // If first is not in the chain, the loop above has taken off every shape, the test fails, and
  // all of them go back below. last->next is read before the call deletes last. For the chain A B
  // C D with the run B to C, A is set aside, B and C go, and A returns in front of D.
  if (t->shape == first) irtu_remove_term_shapes(t, last->next);
  for (auto s = ahead.rbegin(); s != ahead.rend(); ++s) {
    // Taken from the shape itself, which still has the kind it had on the chain; a shape without
    // one becomes the terminal's own.
    const int kind = (*s)->objKind();
    insert_shape_as_first_of_term(t, *s, kind == OBJ_NONE ? int{OBJ_TERM} : kind);
  }
}

void irtu_register_term_shapes(term_typ* t, bool zone) {
  if (!t || !t->shape) return;
  // Recorded as if each shape were made and put first, the last one first:
  // undo takes the first shape off before deleting it, so that the chain
  // never names a deleted shape, and redo builds the chain again in order.
  std::vector<shape_typ*> chain;
  for (shape_typ* s = t->shape; s; s = s->next) chain.push_back(s);
  // For a chain A B the records are: create B, insert, create A, insert. Undo removes and deletes
  // A, then does the same with B.
  for (auto s = chain.rbegin(); s != chain.rend(); ++s) {
    record_create_shape(*s, zone, 0);
    record_id(UT_UnInsertShpAsFirstOfTerm, t);
  }
  // Zoning needs no record of its own, as the creation records above carry the flag. Shapes that
  // are in the index already are skipped.
  if (zone)
    for (shape_typ* s : chain)
      if (!s->zoned()) zone_add_shape(s);
}

void record_shape_lead_ext(shape_typ* s, int old_index) {
  // The value is the index of an old extension and not its length; undo turns it into a length.
  // Only a record is written, so setting the new extension is left to the caller.
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetShapeLeadExt, 16)) r->id = uid(s), r->value = static_cast<uint32_t>(old_index);
}
void record_shape_trail_ext(shape_typ* s, int old_index) {
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetShapeTrailExt, 16)) r->id = uid(s), r->value = static_cast<uint32_t>(old_index);
}

// Also registers the types of the interactive shape tools and of shape editing, so a single call
// at start-up covers all three groups.
void register_shape_undo_types() {
  register_igr_shape_undo_types();
  register_shape_edit_undo_types();
  KV_UNDO_REGISTER(UT_UnCreateShape, 16, rec_create,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_create*>(r);
                     out_fprintf(f, "pshape_id=%d, zoning=%d\n", x->shape, x->zoning);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_create*>(r);
                     shape_typ* s = undo_object<shape_typ>(x->shape);
                     // The id is passed on so that the deletion record written now carries it, and
                     // redo makes the shape again under the same id.
                     if (s) irtu_DeleteGPathShape(s, x->zoning != 0, x->shape);
                     else forget_undo_id(x->shape);
                   });
  KV_UNDO_REGISTER(UT_UnZoneAddShape, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_UnzoneShape(undo_object<shape_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnUnzoneShape, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_ZoneAddShape(undo_object<shape_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnModifyWireShape, 32, rec_modify,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_modify*>(r);
                     out_fprintf(f, "oldshape_id=%d, xpt=%d, ypt=%d, xsize=%d, ysize=%d, dir= %d\n", x->shape, x->xpt,
                                 x->ypt, x->xsize, x->ysize, x->dir);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_modify*>(r);
                     // Runs the recorded change backwards through the same function. If a path was
                     // stretched from x = 10 to x = 20, this step records 20 while it restores 10,
                     // and redo restores 20.
                     irtu_ModifyWireShape(undo_object<shape_typ>(x->shape), x->xpt, x->ypt, x->xsize, x->ysize, x->dir);
                   });
  KV_UNDO_REGISTER(UT_UnModifyConnectBitInShape, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pshape_id=%d, connect=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     shape_typ* s = undo_object<shape_typ>(x->id);
                     if (!s) return;
                     // Recorded here directly, and even when the bit already has the old value,
                     // where irtu_ModifyConnectBitInShape would leave no record for redo.
                     if (auto* n = undo_reserve<undo_rec_id2>(UT_UnModifyConnectBitInShape, 16))
                       n->id = x->id, n->value = s->connect();
                     s->setConnect(x->value != 0);
                   });
  KV_UNDO_REGISTER(UT_UnDeletePathShape, 48, rec_del_path,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_path*>(r);
                     out_fprintf(f,
                                 "oldshape_id=%d, xpt=%d, ypt=%d, xsize=%d, ysize=%d, diameter=%d, z=%d, dir=%d, zoning=%d, "
                                 "zhi=%d, polygonShape=%d, polygonStart=%d, obj=%d, lengthen=%d\n",
                                 x->id, x->xpt, x->ypt, x->xsize, x->ysize, x->diameter, x->zlo, x->dir, x->zoning, x->zhi,
                                 x->flags & 1u, (x->flags >> 1) & 1u, x->obj_kind, (x->flags >> 3) & 1u);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_path*>(r);
                     // A polygon's piece must come back as a PolygonPart, because a plain shape
                     // from irtu_CreateShape has no place to name its polygon.
                     if (x->flags & 4u) {
                       PolygonPart* p = polygon_part_make(PATH, static_cast<int>(x->obj_kind), x->dir, x->xpt, x->ypt,
                                                          x->xsize, x->ysize, x->diameter, x->xpt, x->ypt, x->xsize,
                                                          x->ysize, nullptr, x->zlo, x->zhi);
                       // The box, flags and lengthen mark are set before finish_part, which may
                       // zone and draw the part and must find it complete.
                       p->updateBox();
                       p->setPolygonShape((x->flags & 1u) != 0);
                       p->setPolygonStart((x->flags & 2u) != 0);
                       p->setLengthen((x->flags & 8u) != 0);
                       finish_part(p, undo_object<polygon_typ>(x->polygon), x->zoning != 0, x->id);
                       return;
                     }
                     shape_typ* s = irtu_CreateShape(x->xpt, x->ypt, x->xsize, x->ysize, x->diameter, x->zoning != 0,
                                                     x->zlo, x->dir, x->id);
                     s->setZhi(x->zhi);
                     s->setLengthen((x->flags & 8u) != 0);
                     s->setPolygonShape((x->flags & 1u) != 0);
                     s->setPolygonStart((x->flags & 2u) != 0);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteCircleShape, 24, rec_del_circle,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_circle*>(r);
                     out_fprintf(f, "oldshape_id=%d, xpt=%d, ypt=%d, diameter=%d, zlo=%d, zhi=%d, zoning=%d\n", x->id, x->xpt,
                                 x->ypt, x->diameter, x->zlo, x->zhi, x->zoning);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_circle*>(r);
                     irtu_create_shape_copy(x->xpt, x->ypt, x->diameter, x->zlo, x->zhi, x->zoning != 0, x->id);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteRectangleShape, 48, rec_del_rect,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_rect*>(r);
                     out_fprintf(f, "oldshape_id=%d, xlo=%d, ylo=%d, xhi=%d, yhi=%d, xpt=%d, ypt=%d, zlo=%d, zhi=%d, zoning=%d\n",
                                 x->id, x->xlo, x->ylo, x->xhi, x->yhi, x->xpt, x->ypt, x->zlo, x->zhi, x->zoning);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_rect*>(r);
                     if (x->flags & 4u) {
                       // The part starts without an owner or owner kind; the record of its removal
                       // from a terminal's chain, undone later, supplies both.
                       PolygonPart* p = polygon_part_rect(nullptr, OBJ_NONE, x->xlo, x->ylo, x->xhi, x->yhi, x->zlo, x->zhi);
                       p->setXYpt(x->xpt, x->ypt);
                       p->setPolygonShape((x->flags & 1u) != 0);
                       p->setPolygonStart((x->flags & 2u) != 0);
                       finish_part(p, undo_object<polygon_typ>(x->polygon), x->zoning != 0, x->id);
                       return;
                     }
                     // The size comes from the box, so xlo = 10 and xhi = 50 give an xsize of 40.
                     shape_typ* s = irtu_create_shape_copy_2(x->xlo, x->ylo, x->xhi, x->yhi, x->xpt, x->ypt, x->xhi - x->xlo,
                                                             x->yhi - x->ylo, x->zlo, x->zhi, x->zoning != 0, x->id);
                     if (x->flags & 1u) s->setPolygonShape(true);
                     if (x->flags & 2u) s->setPolygonStart(true);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteEditGPathShape, 40, rec_del_edit_gpath,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_edit_gpath*>(r);
                     out_fprintf(f,
                                 "oldshape_id=%d, xpt=%d, ypt=%d, xsize=%d, ysize=%d, diameter=%d, z=%d, dir=%d, zoning=%d, "
                                 "obj=%d, userDefinedGPath=%d, numNets=%d\n",
                                 x->id, x->xpt, x->ypt, x->xsize, x->ysize, x->diameter, x->zlo, x->dir, x->zoning,
                                 x->obj_kind, x->user_defined, x->net_count);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_edit_gpath*>(r);
                     create_edit_gpath_shape(x->xpt, x->ypt, x->xsize, x->ysize, x->diameter, x->zoning != 0, x->zlo,
                                             x->dir, x->user_defined != 0, x->net_count, x->id);
                   });
  KV_UNDO_REGISTER(UT_UnDeletePenaltyShape, 64, rec_del_penalty,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_penalty*>(r);
                     out_fprintf(f,
                                 "oldshape_id=%d, shape=%d, object=%d, xlo=%d, ylo=%d, xhi=%d, yhi=%d, diameter=%d,dir=%d,"
                                 "zoning=%d\n",
                                 x->id, x->object1, x->object2, x->xlo, x->ylo, x->xhi, x->yhi, x->diameter, x->dir,
                                 x->zoning);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_penalty*>(r);
                     // pad[0] was set to 1 for a conflict marker of a check. Such a marker must be
                     // made by recreate_conflict_marker, since the call below makes a plain
                     // clearance marker without rule flags and details.
                     if (x->pad[0] == 1) {
                       recreate_conflict_marker(*x);
                       return;
                     }
                     irtu_create_shape_copy_3(static_cast<int>(x->kind), static_cast<int>(x->obj_kind),
                                              static_cast<int>(x->dir), x->xlo, x->ylo, x->xhi, x->yhi,
                                              static_cast<int>(x->layer), x->diameter,
                                              static_cast<uint8_t>(x->shape_flags), undo_id_to_ptr(x->object1),
                                              undo_id_to_ptr(x->object2), x->marker_flags, x->zoning != 0, x->id);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteGPathShape, 72, rec_del_gpath,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_gpath*>(r);
                     out_fprintf(f,
                                 "oldshape_id=%d, xlo=%d, ylo=%d, xhi=%d, yhi=%d, xpt=%d, ypt=%d, xsize=%d, ysize=%d, z=%d, "
                                 "diam=%d, dir=%d, obj=%d, zLo=%d, zHi=%d, delta=%d, userDefinedGPath=%d\n",
                                 x->id, x->xlo, x->ylo, x->xhi, x->yhi, x->xpt, x->ypt, x->xsize, x->ysize, x->zlo,
                                 x->diameter, x->dir, x->obj_kind, x->span_lo, x->span_hi, x->delta, x->user_defined);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_gpath*>(r);
                     create_gpath_rect_shape(x->xlo, x->ylo, x->xhi, x->yhi, x->xpt, x->ypt, x->xsize, x->ysize, x->zlo,
                                             static_cast<int>(x->dir), x->diameter, x->user_defined != 0, x->span_lo,
                                             x->span_hi, x->delta, x->id);
                   });
  KV_UNDO_REGISTER(UT_UnDeletePolygonShape, 48, rec_del_polygon,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_polygon*>(r);
                     out_fprintf(f,
                                 "oldshape_id=%d, xpt=%d, ypt=%d, xsz=%d, ysz=%d, diameter=%d, zlo=%d, zhi=%d, b1stBorder=%d, "
                                 "obj=%d\n",
                                 x->id, x->xpt, x->ypt, x->xsize, x->ysize, x->diameter, x->zlo, x->zhi, x->first_border,
                                 x->obj_kind);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_polygon*>(r);
                     PolygonPart* p = polygon_part_make(POLYGON, static_cast<int>(x->obj_kind), DIR_NONE, x->xpt, x->ypt,
                                                        x->xsize, x->ysize, x->diameter, x->xpt, x->ypt, x->xsize,
                                                        x->ysize, nullptr, x->zlo, x->zhi);
                     // The part was made with DIR_NONE because the record has no direction. It is
                     // derived from the two points here, and the box is brought up to date before
                     // the part is finished.
                     p->setDirFromPoints();
                     p->updateBox();
                     p->setPolygonShape(true);
                     p->setPolygonStart(x->first_border != 0);
                     // The false keeps the shape out of the zone index, in line with its record,
                     // which holds no zoning.
                     finish_part(p, undo_object<polygon_typ>(x->polygon), false, x->id);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteTrapezoidShape, 64, rec_del_trapezoid,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_del_trapezoid*>(r);
                     const int32_t* c = x->corners;
                     out_fprintf(f,
                                 "obj_id=%d,objKind=%d,e11.x=%d,e11.y=%d,e12.x=%d,e12.y=%d,e21.x=%d,e21.y=%d,e22.x=%d,e22.y=%d,"
                                 "zlo=%d,zhi=%d,poly_id=%d,zoning=%d,old_id=%d,polyPart=%d,polyShape=%d,polyStart=%d\n",
                                 x->owner, x->obj_kind, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], x->zlo, x->zhi,
                                 x->polygon, x->zoning, x->id, x->flags & 1u, (x->flags >> 1) & 1u, (x->flags >> 2) & 1u);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_del_trapezoid*>(r);
                     shape_typ* s = irtu_create_trapezoid_shape(undo_id_to_ptr(x->owner), static_cast<int>(x->obj_kind),
                                                                x->corners, x->zlo, x->zhi, (x->flags & 1u) != 0,
                                                                undo_object<polygon_typ>(x->polygon), x->zoning != 0, x->id);
                     if (!s) return;
                     // Bits 1 and 2 are the masks of the trapezoid record; for a path or rectangle
                     // the same two flags are bits 0 and 1.
                     s->setPolygonShape((x->flags & 2u) != 0);
                     s->setPolygonStart((x->flags & 4u) != 0);
                   });
  auto print_wire_shape = [](FILE* f, const void* r) {
    auto* x = static_cast<const undo_rec_id2*>(r);
    out_fprintf(f, "pwire_id=%d, pshape_id=%d\n", x->id, x->value);
  };
  auto print_term_shape = [](FILE* f, const void* r) {
    // Also prints UT_UnRemoveFirstShapeOfTerm, whose record is an undo_rec_id3. That works because
    // id and a lie where id and value lie in undo_rec_id2; the fourth word, the owner kind, is not
    // printed.
    auto* x = static_cast<const undo_rec_id2*>(r);
    out_fprintf(f, "pterm_id=%d, pshape_id=%d\n", x->id, x->value);
  };
  register_undo_record_type(UT_UnInsertShpAsFirstOfWire, [](undo_record_type* t) {
    define_undo_record_type(
        t, 8, [](FILE* f, const void* r) { out_fprintf(f, "pwire_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
        [](void* r) { irtu_RemoveFirstShapeOfWire(undo_object<wire_typ>(static_cast<undo_rec_id*>(r)->id)); });
  });
  // The registering lambdas below capture nothing, so they cannot use the local printer variables.
  // A static can be named without a capture, which is why the printers are copied into statics
  // first.
  static undo_print_fn wire_shape_printer = print_wire_shape;
  static undo_print_fn term_shape_printer = print_term_shape;
  register_undo_record_type(UT_UnRemoveFirstShapeOfWire, [](undo_record_type* t) {
    define_undo_record_type(t, 16, wire_shape_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id2*>(r);
      irtu_InsertShpAsFirstOfWire(undo_object<wire_typ>(x->id), undo_object<shape_typ>(x->value));
    });
  });
  register_undo_record_type(UT_UnResetWireShapePtr, [](undo_record_type* t) {
    define_undo_record_type(t, 16, wire_shape_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id2*>(r);
      // Going through the recording function keeps the wire consistent: going back to an empty
      // chain also sets layer and width to 0, and the shapes put back get the wire as their owner.
      irtu_set_wire_first_shape(undo_object<wire_typ>(x->id), undo_object<shape_typ>(x->value));
    });
  });
  register_undo_record_type(UT_UnInsertShpAsFirstOfTerm, [](undo_record_type* t) {
    define_undo_record_type(
        t, 8, [](FILE* f, const void* r) { out_fprintf(f, "pterm_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
        [](void* r) { irtu_RemoveFirstShapeOfTerm(undo_object<term_typ>(static_cast<undo_rec_id*>(r)->id)); });
  });
  register_undo_record_type(UT_UnRemoveFirstShapeOfTerm, [](undo_record_type* t) {
    define_undo_record_type(t, 16, term_shape_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id3*>(r);
      // Calls the form that takes a kind; the public function would turn every shape put back into
      // OBJ_TERM.
      insert_shape_as_first_of_term(undo_object<term_typ>(x->id), undo_object<shape_typ>(x->a), static_cast<int>(x->b));
    });
  });
  register_undo_record_type(UT_UnResetTermShapePtr, [](undo_record_type* t) {
    define_undo_record_type(t, 16, term_shape_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id2*>(r);
      irtu_set_term_first_shape(undo_object<term_typ>(x->id), undo_object<shape_typ>(x->value));
    });
  });
  KV_UNDO_REGISTER(UT_UnResetShapePtr, 16, undo_rec_id3,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id3*>(r);
                     out_fprintf(f, "prevshape_id=%d, oldnextshape_id=%d, record=%d\n", x->id, x->a, x->b);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id3*>(r);
                     // Owners are not passed along the link here, because the owner records
                     // written beside this one bring them back.
                     irtu_set_next_shape(undo_object<shape_typ>(x->id), undo_object<shape_typ>(x->a), false, x->b != 0);
                   });
  KV_UNDO_REGISTER(UT_UnResetWireObject, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "pshape_id=%d pwire_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     irtu_ResetWireObject(undo_object<shape_typ>(x->id), undo_object<wire_typ>(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnResetTermObject, 16, rec_owner,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_owner*>(r);
                     out_fprintf(f, "pshape_id=%d pterm_id=%d object=%d\n", x->shape, x->owner, x->kind);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_owner*>(r);
                     // The recorded owner is looked up as a terminal. When the id is 0 there is
                     // none, and the shape ends without an owner.
                     irtu_reset_term_object_of_shape(undo_object<shape_typ>(x->shape), undo_object<term_typ>(x->owner),
                                                     static_cast<int>(x->kind));
                   });
  auto print_ext = [](FILE* f, const void* r) {
    auto* x = static_cast<const undo_rec_id2*>(r);
    out_fprintf(f, "pshape_id=%d extension_index=%d extension=%d\n", x->id, x->value,
                extension_length(static_cast<int>(x->value)));
  };
  static undo_print_fn ext_printer = print_ext;
  register_undo_record_type(UT_UnSetShapeLeadExt, [](undo_record_type* t) {
    define_undo_record_type(t, 16, ext_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id2*>(r);
      // The record holds an extension index while the setter takes a length, hence the conversion.
      // A shape that cannot be found is skipped.
      if (shape_typ* s = undo_object<shape_typ>(x->id)) s->setStartExtension(extension_length(static_cast<int>(x->value)), true);
    });
  });
  register_undo_record_type(UT_UnSetShapeTrailExt, [](undo_record_type* t) {
    define_undo_record_type(t, 16, ext_printer, [](void* r) {
      auto* x = static_cast<undo_rec_id2*>(r);
      if (shape_typ* s = undo_object<shape_typ>(x->id)) s->setEndExtension(extension_length(static_cast<int>(x->value)), true);
    });
  });
}
