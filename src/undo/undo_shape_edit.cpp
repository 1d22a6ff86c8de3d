// Record types of shape chains, owners, attributes, positions and markers:
// splits and reversals of chains, marker owners and list heads, the setters
// of the polygon edit tool, rectangle and trapezoid moves, path and circle
// positions, the creation and deletion of markers, the envelope refresh and
// the move tool's shapes.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "database/markers.h"
#include "geometry/shape.h"
#include "geometry/shape_turn.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_edit.h"
#include "database/shapes/shape_queries.h"
#include "geometry/trapezoid.h"
#include "database/interactive/move_tool.h"
#include "database/zones/zone.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Saves the address of the list head itself, not an undo id, because the variable is not an object
// that ids can name. The marker it pointed to is saved as the id of the shape embedded in that
// marker.
struct rec_global_ptr {
  uint32_t type;
  uint32_t shape;
  penalty_marker** variable;  // a list head that lives for the whole run
};
// Saves the arguments of the move, not the old coordinates, so undo has to work out the inverse
// move from them. The rectangle and trapezoid moves share this layout.
struct rec_move {
  uint32_t type;
  uint32_t shape;
  int32_t dx, dy;
  double rotation;
  uint32_t mirror;
  uint8_t rotate_first, pad[3];
  int32_t x, y;
};
// Holds the four coordinate fields as they were before the change. Undo hands them to
// UPositionPath in this order as its two points, so xsize and ysize are the second point here, not
// a width and height.
struct rec_position_path {
  uint32_t type;
  uint32_t shape;
  int32_t xpt, ypt, xsize, ysize;
};
struct rec_position_circle {
  uint32_t type;
  uint32_t shape;
  int32_t x, y;
};
// The marker object is gone by the time this record is replayed, so the record has to carry what
// is needed to build a new one: the retired id and both texts.
struct rec_delete_marker {
  uint32_t type;
  uint32_t marker;
  char* rule_id;  // owned by the record
  char* info;
};

// Must run before the setter changes the shape, since the caller passes the current value as the
// old one. When undo_reserve yields nothing, no record is written and the caller's change still
// goes ahead.
void record_old(int code, const shape_typ* s, uint32_t value) {
  if (auto* r = undo_reserve<undo_rec_id2>(code, 16)) r->id = uid(s), r->value = value;
}

// Takes a zoned shape out of the zone index around a change of its extent.
struct rezone_guard {
  shape_typ* s;
  bool zoned;
  // Membership is read once, before the shape is taken out. The destructor depends on this copy,
  // because after unzone_shape the shape's own state no longer tells whether it has to go back.
  explicit rezone_guard(shape_typ* shape) : s(shape), zoned(shape->zoned()) {
    if (zoned) unzone_shape(s);
  }
  // Runs when the enclosing function returns, after the new coordinates are in place, so the shape
  // is indexed by its new extent. A shape that was not zoned at the start is left out.
  ~rezone_guard() {
    if (zoned) zone_add_shape(s);
  }
};

// Takes the record code as a parameter so that both kinds of move can share it. The rotation is
// kept as the caller's double, before quarter_turns reduces it, so that undo can simply negate it.
void record_move(int code, shape_typ* s, int32_t dx, int32_t dy, double rotation, int mirror, bool rotate_first,
                 int32_t x, int32_t y) {
  if (auto* r = undo_reserve<rec_move>(code, 40)) {
    r->shape = uid(s);
    r->dx = dx, r->dy = dy;
    r->rotation = rotation;
    r->mirror = static_cast<uint32_t>(mirror);
    r->rotate_first = rotate_first;
    r->x = x, r->y = y;
  }
}

void print_move(FILE* f, const void* r) {
  auto* x = static_cast<const rec_move*>(r);
  out_fprintf(f, "_shape_id=%d, _dx=%d, _dy=%d, _rotate=%f, _mirror=0x%x, _ref=(%d,%d), _rotate1st=%d\n", x->shape, x->dx,
              x->dy, x->rotation, x->mirror, x->x, x->y, x->rotate_first);
}

// Used both when a marker is deleted without a record and when a delete record is discarded. Just
// one of the two paths may run for a given pair of texts.
void free_marker_texts(char* rule_id, char* info) {
  free_string(rule_id);
  free_string(info);
}

}  // namespace

// -- recorders called by the setters of the geometry kernel -----------------------------

void record_shape_kind(shape_typ* s) { record_old(UT_UnSetShapeShape, s, static_cast<uint32_t>(s->shapeKind())); }
void record_polygon_shape(shape_typ* s) { record_old(UT_UnSetPolygonShape, s, s->polygonShape()); }
void record_polygon_start(shape_typ* s) { record_old(UT_UnSetPolygonStart, s, s->polygonStart()); }
// Packs both layers into one value, zlo in the low byte and zhi in the next. Layers 1 and 4 give 1
// | (4 << 8) = 1025, which undo splits back into 1 and 4. Each layer must fit in 0 to 255, or it
// would spill into its neighbour or be cut off when unpacked.
void record_shape_zbounds(shape_typ* s) {
  record_old(UT_UnSetShapeZbounds, s, static_cast<uint32_t>(s->zlo) | (static_cast<uint32_t>(s->zhi) << 8));
}
void record_shape_direct(shape_typ* s) { record_old(UT_UnSetShapeDirect, s, static_cast<uint32_t>(s->dir())); }
// The flag picks the record type, and the type alone tells undo which of the two tool shapes to
// restore. The argument is the shape being replaced, not the new one.
void record_move_shape(shape_typ* old_shape, bool extend) {
  if (auto* r = undo_reserve<undo_rec_id>(extend ? UT_UnSetExtendMoveShape : UT_UnSetMoveShape, 8)) r->id = uid(old_shape);
}

// Records and sets in one call, so its undo entry can call it again with the old flag, and that
// call in turn records the flag it replaces.
void irtu_SetShapeKeepoutStart(shape_typ* s, bool flag) {
  if (!s) return;
  record_old(UT_UnSetShapeKeepoutStart, s, s->keepoutStart());
  s->setKeepoutStart(flag);
}

// -- chains ------------------------------------------------------------------------------

shape_typ* irtu_SplitShapeListAfter(shape_typ* s) {
  if (!s || !s->next) return nullptr;
  shape_typ* tail = s->next;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSplitShapeListAfter, 16)) r->id = uid(s), r->value = uid(tail);
  s->next = nullptr;
  return tail;
}

// Undo of a split. It expects the shape to be the end of its chain, as the split left it.
void irtu_rejoin_shape_list(shape_typ* s, shape_typ* tail) {
  if (!s) return;
  if (s->next) {
    // Linking now would cut off the chain that follows the shape.
    if (trace_output_on) out_printf("## irtu_rejoin_shape_list called with bad prevshape\n");
    return;
  }
  irtu_link_shapes(s, tail);
}

// The record names the new head, so it can be written only after the reversal. Chain A, B, C
// becomes C, B, A and C is recorded; undo reverses from C, which gives A, B, C again and records A
// for the opposite step.
shape_typ* irtu_InvertShapePath(shape_typ* first) {
  if (!first) return nullptr;
  shape_typ* head = reverse_shape_chain(first);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnInvertShapePath, 8)) r->id = uid(head);
  return head;
}

// Same scheme as irtu_InvertShapePath, for a chain typed as gpath_typ. The caller must go on with
// the returned head, since the shape passed in is now the last one.
gpath_typ* irtu_InvertGPathPath(gpath_typ* first) {
  if (!first) return nullptr;
  gpath_typ* head = reverse_gpath_chain(first);
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnInvertGPathPath, 8)) r->id = uid(head);
  return head;
}

// The old head is read before the assignment at the end. An empty list is recorded as 0. The
// variable's address goes into the record as it is, so a local or a member of an object that may
// be freed must not be passed.
void irtu_SetGlobalShapePtr(penalty_marker** variable, penalty_marker* object) {
  if (!variable) return;
  if (auto* r = undo_reserve<rec_global_ptr>(UT_UnSetGlobalShapePtr, 16)) {
    r->variable = variable;
    r->shape = *variable ? uid(&(*variable)->shape) : 0;
  }
  *variable = object;
}

// Unlinks the shape but leaves its owner alone and does not free it, so the caller takes over the
// returned shape. Both ids are recorded because undo has to know what to insert as well as where.
shape_typ* irtu_remove_next_shape(shape_typ* prev) {
  if (!prev || !prev->next) return nullptr;
  shape_typ* s = prev->next;
  if (auto* r = undo_reserve<undo_rec_id3>(UT_UnRemoveShapeAfterShape, 16)) r->id = uid(prev), r->a = uid(s);
  prev->next = s->next;
  s->next = nullptr;
  return s;
}

// Recording the predecessor is enough: undo removes whatever follows it, which is this shape again
// once later changes have been undone. The shape must be single, because its own next link is
// overwritten and followers would be dropped from the chain.
void irtu_insert_shape_after(shape_typ* prev, shape_typ* s) {
  if (!prev || !s) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnInsertShapeAfterShape, 8)) r->id = uid(prev);
  s->next = prev->next;
  prev->next = s;
  // In a wire's chain the new shape has to belong to the same wire as its predecessor. For other
  // kinds of owner, the shape's owner is not touched here.
  if (prev->objKind() == OBJ_WIRE) irtu_ResetWireObject(s, prev->wire());
}

// -- markers -------------------------------------------------------------------------------

void irtu_ResetMarkerObject(shape_typ* s, marker_typ* m) {
  if (!s) return;
  record_old(UT_UnResetMarkerObject, s, s->objKind() == OBJ_MARKER ? uid(s->p_object) : 0);
  set_shape_owner(s, m, m ? OBJ_MARKER : OBJ_NONE);
}

// Changes just the marker's link to its chain. The owner links from the shapes back to the marker
// are separate and go through irtu_ResetMarkerObject.
void irtu_ResetMarkerShapePtr(marker_typ* m, shape_typ* s) {
  if (!m) return;
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnResetMarkerShapePtr, 16)) r->id = uid(m), r->value = uid(m->shape);
  m->shape = s;
}

// The marker gets its own copies of the texts, and a null text becomes an empty string. Undo of a
// deletion passes the old marker's id here, so that earlier records which name that id find the
// new object.
marker_typ* irtu_CreateMarker(const char* rule_id, const char* info, uint32_t id) {
  auto* m = new marker_typ;
  m->rule_id = dup_string(rule_id ? rule_id : "");
  m->info = dup_string(info ? info : "");
  add_marker(m);
  const uint32_t bound = ptr_to_undo_id(m, id, nullptr);
  // The id returned by the binding is recorded, not the one passed in, since this is the id under
  // which undo will look the marker up.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnCreateMarker, 8)) r->id = bound;
  return m;
}

// The steps are recorded in an order that works backwards: undo reads the marker's own record
// first and rebuilds the marker, then the earlier records for its shapes, and last the one that
// links the chain to it. Moving the marker's record ahead of the shapes would have them look for
// an owner that does not exist yet.
void irtu_DeleteMarker(marker_typ* m, uint32_t id) {
  if (!m) return;
  shape_typ* chain = m->shape;
  irtu_ResetMarkerShapePtr(m, nullptr);
  // A separate pass, made while the chain is still linked and before any of its shapes is deleted.
  for (shape_typ* s = chain; s; s = s->next) irtu_UnzoneShape(s);
  for (shape_typ* s = chain; s;) {
    // Read before the link is cleared and the shape deleted below; afterwards the rest of the
    // chain could not be reached from here.
    shape_typ* next = s->next;
    irtu_reset_object_of_shape(s);
    irtu_set_next_shape(s, nullptr, false, false);
    irtu_DeleteGPathShape(s, false, 0);
    s = next;
  }
  // The texts pass from the marker to the record without being copied, so they must not be freed
  // on this path. Without a record nobody takes them over, and the other branch frees them and
  // drops the id.
  if (auto* r = undo_reserve<rec_delete_marker>(UT_UnDeleteMarker, 16)) {
    r->rule_id = m->rule_id;
    r->info = m->info;
    r->marker = retire_undo_id(m, id);
  } else {
    forget_undo_id(id);
    free_marker_texts(m->rule_id, m->info);
  }
  remove_marker(m);
  // Has to come before the delete, while the address still belongs to this marker.
  undo_object_freed(m);
  delete m;
}

// -- moves and positions ----------------------------------------------------------------------

void UMoveRectangle(shape_typ* s, int32_t dx, int32_t dy, double rotation, int mirror, bool rotate_first, int32_t x,
                    int32_t y) {
  if (!s) return;
  record_move(UT_UnMoveRectangle, s, dx, dy, rotation, mirror, rotate_first, x, y);
  // Declared before the turn so that the shape is out of the zone index for both the turn and the
  // shift.
  rezone_guard guard(s);
  turn_shape_about(s, x, y, quarter_turns(rotation), mirror, rotate_first);
  s->move(dx, dy);
}

// Follows UMoveRectangle step by step, apart from the shift, which goes through
// move_trapezoid_shape. A change to the order of turn and shift here must be matched in the undo
// entry for trapezoids.
void UMoveTrapezoid(shape_typ* s, int32_t dx, int32_t dy, double rotation, int mirror, bool rotate_first, int32_t x,
                    int32_t y) {
  if (!s) return;
  record_move(UT_UnMoveTrapezoid, s, dx, dy, rotation, mirror, rotate_first, x, y);
  rezone_guard guard(s);
  turn_shape_about(s, x, y, quarter_turns(rotation), mirror, rotate_first);
  move_trapezoid_shape(s, dx, dy);
}

// Sets absolute points, so the old ones must be saved first; they cannot be worked out from the
// arguments.
void UPositionPath(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!s) return;
  if (auto* r = undo_reserve<rec_position_path>(UT_UnPositionPath, 24)) {
    r->shape = uid(s);
    r->xpt = s->xpt, r->ypt = s->ypt, r->xsize = s->xsize, r->ysize = s->ysize;
  }
  rezone_guard guard(s);
  s->setBothPoints(x1, y1, x2, y2);
  // The box must match the new points before the guard puts the shape back into the zone index on
  // return.
  s->updateBox();
}

// Takes an absolute centre but moves by the difference: from (100, 50) to (130, 40) the shift is
// (30, -10). The old centre is recorded before that, because xpt and ypt are overwritten.
void UPositionCircle(shape_typ* s, int32_t x, int32_t y) {
  if (!s) return;
  if (auto* r = undo_reserve<rec_position_circle>(UT_UnPositionCircle, 16)) r->shape = uid(s), r->x = s->xpt, r->y = s->ypt;
  rezone_guard guard(s);
  s->move(x - s->xpt, y - s->ypt);
  s->setXYpt(x, y);
}

// -- envelopes -------------------------------------------------------------------------------

void irtu_FixPathEnvelope(shape_typ* s) {
  if (!s) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnFixPathEnvelope, 8)) r->id = uid(s);
  s->refresh();
}

// Changes nothing now and just leaves a record whose replay refreshes the shape. Called before a
// change of geometry, it is replayed after the old geometry is back. Replaying either envelope
// record writes the other type, so redo also refreshes after the geometry has changed.
void irtu_FixPathEnvelopeOnUndo(shape_typ* s) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnFixPathEnvelopeOnUndo, 8)) r->id = uid(s);
}

// -- the table -----------------------------------------------------------------------------

namespace {

// Records hold ids and not addresses, since an object may be deleted and built again elsewhere
// between recording and replay. The lookup can come back empty, and callers have to allow for
// that.
shape_typ* shape_of(const void* r) { return undo_object<shape_typ>(static_cast<const undo_rec_id*>(r)->id); }
// For records that carry an id and a value. It must match the struct named in the registration,
// just as shape_of goes with undo_rec_id.
shape_typ* shape_of2(const void* r) { return undo_object<shape_typ>(static_cast<const undo_rec_id2*>(r)->id); }
uint32_t value_of(const void* r) { return static_cast<const undo_rec_id2*>(r)->value; }

}  // namespace

// Ties each record type to its struct, a printer and a replay function, plus a release function
// where the record owns memory. Replay functions mostly go through the same recorders and setters
// as the original change, so that undoing leaves a record of its own that can be replayed in the
// other direction.
void register_shape_edit_undo_types() {
  KV_UNDO_REGISTER(UT_UnSetShapeShape, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "pShape_id=%d, nShape=%d\n", static_cast<const undo_rec_id2*>(r)->id, value_of(r));
                   },
                   [](void* r) {
                     shape_typ* s = shape_of2(r);
                     if (!s) return;
                     // The value about to be replaced is recorded first. If the kind was changed
                     // from 1 to 2, the record holds 1; replay records 2 and then sets 1.
                     record_shape_kind(s);
                     s->setShapeKind(static_cast<int>(value_of(r)));
                   });
  KV_UNDO_REGISTER(UT_UnSetPolygonShape, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "pShape_id=%d, polygonShape=%d\n", static_cast<const undo_rec_id2*>(r)->id, value_of(r));
                   },
                   [](void* r) {
                     shape_typ* s = shape_of2(r);
                     if (!s) return;
                     record_polygon_shape(s);
                     s->setPolygonShape(value_of(r) != 0);
                   });
  KV_UNDO_REGISTER(UT_UnSetPolygonStart, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "pShape_id=%d, polygonStart=%d\n", static_cast<const undo_rec_id2*>(r)->id, value_of(r));
                   },
                   [](void* r) {
                     shape_typ* s = shape_of2(r);
                     if (!s) return;
                     record_polygon_start(s);
                     s->setPolygonStart(value_of(r) != 0);
                   });
  KV_UNDO_REGISTER(UT_UnSetShapeZbounds, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "pShape_id=%d, nZlo=%d, nZhi=%d\n", static_cast<const undo_rec_id2*>(r)->id,
                                 value_of(r) & 0xFFu, (value_of(r) >> 8) & 0xFFu);
                   },
                   [](void* r) {
                     // Undoes the packing of record_shape_zbounds: low byte to zlo, next byte to
                     // zhi.
                     set_shape_layers_rezone(shape_of2(r), static_cast<int>(value_of(r) & 0xFFu),
                                             static_cast<int>((value_of(r) >> 8) & 0xFFu));
                   });
  KV_UNDO_REGISTER(UT_UnSetShapeDirect, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "pShape_id=%d, nDirect=%d\n", static_cast<const undo_rec_id2*>(r)->id, value_of(r));
                   },
                   [](void* r) {
                     shape_typ* s = shape_of2(r);
                     if (!s) return;
                     record_shape_direct(s);
                     s->setDir(static_cast<int>(value_of(r)));
                   });
  KV_UNDO_REGISTER(UT_UnSetShapeKeepoutStart, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "_shape_id=%d,_keepoutStart=%s\n", static_cast<const undo_rec_id2*>(r)->id,
                                 tf(value_of(r) != 0));
                   },
                   [](void* r) { irtu_SetShapeKeepoutStart(shape_of2(r), value_of(r) != 0); });
  KV_UNDO_REGISTER(UT_UnSplitShapeListAfter, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "prevshape_id=%d, nextshape_id=%d\n", static_cast<const undo_rec_id2*>(r)->id,
                                 value_of(r));
                   },
                   [](void* r) { irtu_rejoin_shape_list(shape_of2(r), undo_object<shape_typ>(value_of(r))); });
  KV_UNDO_REGISTER(UT_UnInvertShapePath, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pshape_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_InvertShapePath(shape_of(r)); });
  KV_UNDO_REGISTER(UT_UnInvertGPathPath, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pgpath_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     shape_typ* s = shape_of(r);
                     // The id is looked up as a plain shape, so the kind has to be checked before
                     // the downcast.
                     if (s && s->isGPath()) irtu_InvertGPathPath(static_cast<gpath_typ*>(s));
                   });
  KV_UNDO_REGISTER(UT_UnSetGlobalShapePtr, 16, rec_global_ptr,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_global_ptr*>(r);
                     out_fprintf(f, "oldshape=0x%08x newshape_id=%d\n",
                                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(x->variable)), x->shape);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_global_ptr*>(r);
                     shape_typ* s = undo_object<shape_typ>(x->shape);
                     // The id leads to the embedded shape, and penalty_marker::of goes from there
                     // to the marker around it. That step is valid only for an embedded shape,
                     // hence the test of the state bit; otherwise the list head is set to null.
                     penalty_marker* object = s && s->stateBit(shape_state::kEmbedded) ? penalty_marker::of(s) : nullptr;
                     irtu_SetGlobalShapePtr(x->variable, object);
                   });
  KV_UNDO_REGISTER(UT_UnInsertShapeAfterShape, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "prevshape_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_remove_next_shape(shape_of(r)); });
  KV_UNDO_REGISTER(UT_UnRemoveShapeAfterShape, 16, undo_rec_id3,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id3*>(r);
                     out_fprintf(f, "prevshape_id=%d, pshape_id=%d\n", x->id, x->a);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id3*>(r);
                     irtu_insert_shape_after(undo_object<shape_typ>(x->id), undo_object<shape_typ>(x->a));
                   });
  KV_UNDO_REGISTER(UT_UnResetMarkerObject, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "pshape_id=%d pmark_id=%d\n", static_cast<const undo_rec_id2*>(r)->id, value_of(r));
                   },
                   [](void* r) { irtu_ResetMarkerObject(shape_of2(r), undo_object<marker_typ>(value_of(r))); });
  KV_UNDO_REGISTER(UT_UnResetMarkerShapePtr, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     out_fprintf(f, "pmark_id=%d, pshape_id=%d\n", static_cast<const undo_rec_id2*>(r)->id, value_of(r));
                   },
                   [](void* r) {
                     irtu_ResetMarkerShapePtr(undo_object<marker_typ>(static_cast<undo_rec_id2*>(r)->id),
                                              undo_object<shape_typ>(value_of(r)));
                   });
  KV_UNDO_REGISTER(UT_UnCreateMarker, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pmarker_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     // The same id is passed on to the deletion, which retires it, so a later redo
                     // can bind the rebuilt marker to it. If the marker no longer exists, just the
                     // id is dropped.
                     const uint32_t id = static_cast<undo_rec_id*>(r)->id;
                     marker_typ* m = undo_object<marker_typ>(id);
                     if (m) irtu_DeleteMarker(m, id);
                     else forget_undo_id(id);
                   });
  KV_UNDO_REGISTER(UT_UnDeleteMarker, 16, rec_delete_marker,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_delete_marker*>(r);
                     out_fprintf(f, "oldmarker_id=%d, ruleID=%s, info=%s\n", x->marker, x->rule_id ? x->rule_id : "",
                                 x->info ? x->info : "");
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_delete_marker*>(r);
                     // The new marker copies both texts, so the record still owns its own pair,
                     // and the release function below has to free them.
                     irtu_CreateMarker(x->rule_id, x->info, x->marker);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_delete_marker*>(r);
                     free_marker_texts(x->rule_id, x->info);
                     // Clears the pointers so that the record does not keep addresses of freed
                     // text.
                     x->rule_id = x->info = nullptr;
                   });
  KV_UNDO_REGISTER(UT_UnMoveRectangle, 40, rec_move, print_move, [](void* r) {
    auto* x = static_cast<rec_move*>(r);
    // Inverse of turn then shift. The pivot travels with the shape: with pivot (100, 50) and shift
    // (10, 0), undo turns about (110, 50) and then shifts by (-10, 0), which brings that point
    // back to (100, 50). Rotation and mirroring must be undone in the opposite order, so
    // rotate_first is flipped, while the mirror value stays because mirroring twice cancels out.
    UMoveRectangle(undo_object<shape_typ>(x->shape), -x->dx, -x->dy, -x->rotation, static_cast<int>(x->mirror),
                   !x->rotate_first, x->x + x->dx, x->y + x->dy);
  });
  KV_UNDO_REGISTER(UT_UnMoveTrapezoid, 40, rec_move, print_move, [](void* r) {
    auto* x = static_cast<rec_move*>(r);
    // The same inverse as for rectangles. Applying it twice gives the first arguments again, pivot
    // included: 110 + (-10) = 100.
    UMoveTrapezoid(undo_object<shape_typ>(x->shape), -x->dx, -x->dy, -x->rotation, static_cast<int>(x->mirror),
                   !x->rotate_first, x->x + x->dx, x->y + x->dy);
  });
  KV_UNDO_REGISTER(UT_UnPositionPath, 24, rec_position_path,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_position_path*>(r);
                     out_fprintf(f, "_shape_id=%d, _pt=(%d,%d), _size=(%d,%d)\n", x->shape, x->xpt, x->ypt, x->xsize,
                                 x->ysize);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_position_path*>(r);
                     // Passes the saved fields back as the two end points; the call saves the
                     // present ones before it overwrites them.
                     UPositionPath(undo_object<shape_typ>(x->shape), x->xpt, x->ypt, x->xsize, x->ysize);
                   });
  KV_UNDO_REGISTER(UT_UnPositionCircle, 16, rec_position_circle,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_position_circle*>(r);
                     out_fprintf(f, "_shape_id=%d, _pt=(%d,%d)\n", x->shape, x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_position_circle*>(r);
                     UPositionCircle(undo_object<shape_typ>(x->shape), x->x, x->y);
                   });
  KV_UNDO_REGISTER(UT_UnFixPathEnvelope, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pshape_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_FixPathEnvelopeOnUndo(shape_of(r)); });
  // Counterpart of the entry above: this is the one whose replay really refreshes.
  KV_UNDO_REGISTER(UT_UnFixPathEnvelopeOnUndo, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pshape_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_FixPathEnvelope(shape_of(r)); });
  KV_UNDO_REGISTER(UT_UnSetExtendMoveShape, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "saving shape %d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { set_extend_move_shape(shape_of(r)); });
  KV_UNDO_REGISTER(UT_UnSetMoveShape, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "saving shape %d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { set_move_shape(shape_of(r)); });
}
