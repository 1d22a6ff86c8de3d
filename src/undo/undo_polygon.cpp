// Record types of polygon objects: their construction and destruction with
// the border shapes kept, their chain fields, the owner of a border piece,
// the rectangle and modified bits, their point arrays point by point, the
// move of a polygon, the move state of polygon borders and the brackets of
// polygon commands.
#include "undo/undo_polygon.h"

#include <cstdio>

#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/interactive/move_tool.h"
#include "database/interactive/polygon.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Writes the undo records of polygons, their point arrays and the state that moves their borders,
// and registers the actions that read them back. The record functions change no polygon; those
// that read an old value from the object itself have to run before it is changed. The undo actions
// look objects up by id and call operations of the polygon or the move state, mostly the opposite
// of what was recorded. Polygons and arrays come back under their old ids, so older records still
// reach them. Start and finish records swap roles, as undo runs backwards.
struct rec_destruct {
  uint32_t type;
  uint32_t polygon;
  uint32_t prev;
  uint32_t first_border;
  uint8_t from_design;
  uint8_t is_rect;
  uint8_t pad[2];
};
// Shared by the four chain fields and the two bits; the record type tells which one is meant. The
// polygon id comes last, after the value.
struct rec_field {
  uint32_t type;
  uint32_t value;  // shape id, or the bit in the first byte
  uint32_t polygon;
};
// Keeps the size of the removed array but not its points, so undoing the removal by itself
// recreates only an array of that size under the old id.
struct rec_remove_array {
  uint32_t type;
  uint32_t polygon;
  uint32_t array;
  int32_t count;
};
// One point as it was before a change. Its fields take 20 bytes and the record is reserved as 24.
struct rec_set_at {
  uint32_t type;
  uint32_t array;
  int32_t index;
  int32_t x, y;
};
// Carries the border and the coordinates because uAddPolygon needs them to put the polygon back; a
// record of an addition does without them.
struct rec_mps_remove {
  uint32_t type;
  uint32_t state;
  uint32_t polygon;
  uint32_t border;
  int32_t x, y;
};

// Optional links may be null, and 0 stands for that in the records, so uid is called only for an
// object that exists.
uint32_t id_or_0(const void* p) { return p ? uid(p) : 0; }

// The result may be null when the id no longer leads to a polygon, which is why most undo actions
// test it before use.
polygon_typ* polygon_of(uint32_t id) { return undo_object<polygon_typ>(id); }

// The array with the id and the polygon holding it.
DBPointArray* array_of(uint32_t id) { return undo_object<DBPointArray>(id); }

}  // namespace

void record_whole_polygon(PolygonPart* part) {
  // The old polygon is read from the part here, so this has to be called before wholePolygon is
  // overwritten.
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnSetWholePolygon, 16)) r->id = uid(part), r->value = id_or_0(part->wholePolygon);
}

// The code picks the chain field: previous, head, first border or last border. The old value comes
// from the caller, so the order of recording and changing does not matter here, unlike in
// record_whole_polygon.
void record_polygon_field(int code, polygon_typ* polygon, shape_typ* old_value) {
  if (auto* r = undo_reserve<rec_field>(code, 16)) r->value = id_or_0(old_value), r->polygon = uid(polygon);
}

// The old bit is stored as 0 or 1 in the field that otherwise holds a shape id; code is
// UT_UnSetIsRect or UT_UnSetModified.
void record_polygon_bit(int code, polygon_typ* polygon, bool old_value) {
  if (auto* r = undo_reserve<rec_field>(code, 16)) r->value = old_value ? 1u : 0u, r->polygon = uid(polygon);
}

// The arguments x and y are the old coordinates, and undo writes them back at the same index.
void record_point_at(DBPointArray* array, int index, int32_t x, int32_t y) {
  if (auto* r = undo_reserve<rec_set_at>(UT_UnSetAt, 24)) r->array = uid(array), r->index = index, r->x = x, r->y = y;
}

// Takes the id instead of the polygon, so the new polygon must already be bound to it. Undo takes
// the polygon apart under this same id.
void record_construct_polygon(uint32_t id) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnConstructFromUnzonedBorders, 8)) r->id = id;
}

// Must be called while the polygon is still intact, since its links and bits are read here. They
// are what new_polygon is given when the destruction is undone.
void record_destruct_polygon(polygon_typ* polygon, uint32_t id) {
  if (auto* r = undo_reserve<rec_destruct>(UT_UnDestructKeepUnzonedBorders, 24)) {
    r->prev = id_or_0(polygon->_prev);
    r->first_border = id_or_0(polygon->_firstBorder);
    // Stored the other way round: a modified polygon gives 0, and new_polygon then gets false for
    // its design argument.
    r->from_design = !polygon->modified();
    r->is_rect = polygon->isRect();
    // Retiring the id ties it to this record, so that undo can give the same id to the new
    // polygon.
    r->polygon = retire_undo_id(polygon, id);
  } else {
    // No record will ever ask for this id again, so it is given up.
    forget_undo_id(id);
  }
}

// The array is known by its id alone; undo finds it again through array_id and has the polygon
// remove it.
void record_add_point_array(polygon_typ* polygon, uint32_t array_id) {
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnAddDBPointArray, 16)) r->id = uid(polygon), r->value = array_id;
}

// Size and id are taken before the caller gives the array up. As with a polygon, the id is retired
// when a record is made and forgotten otherwise.
void record_remove_point_array(polygon_typ* polygon, DBPointArray* array, uint32_t id) {
  if (auto* r = undo_reserve<rec_remove_array>(UT_UnRemoveDBPointArray, 16)) {
    r->polygon = uid(polygon);
    // The size is needed because uAddDBPointArray creates the array anew and has no old one to
    // measure.
    r->count = array->size();
    r->array = retire_undo_id(array, id);
  } else {
    forget_undo_id(id);
  }
}

// The code is that of a start or a finish of a move; the polygon's id is all that either needs.
void record_polygon_move(int code, polygon_typ* polygon) {
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = uid(polygon);
}

// Undo only has to remove the polygon from the state again, so two ids are enough.
void record_mps_add(MovePolygonStateRec* state, polygon_typ* polygon) {
  if (auto* r = undo_reserve<undo_rec_id2>(UT_UnMPSAddPolygon, 16)) r->id = uid(state), r->value = id_or_0(polygon);
}

void record_mps_remove(MovePolygonStateRec* state, polygon_typ* polygon, shape_typ* border, int32_t x, int32_t y) {
  if (auto* r = undo_reserve<rec_mps_remove>(UT_UnMPSRemovePolygon, 24)) {
    r->state = uid(state);
    r->polygon = id_or_0(polygon);
    r->border = id_or_0(border);
    r->x = x, r->y = y;
  }
}

// Marks the start or the finish of a border move command, depending on code. The undo of one calls
// the state's operation for the other.
void record_mps_frame(int code, MovePolygonStateRec* state) {
  if (auto* r = undo_reserve<undo_rec_id>(code, 8)) r->id = uid(state);
}

// The type code is the whole record, so the returned pointer is not used and a null result needs
// no test.
void record_polygon_bracket(int code) { undo_reserve<undo_rec_none>(code, 8); }

// -- the table -----------------------------------------------------------------------------

void register_polygon_undo_types() {
  KV_UNDO_REGISTER(UT_UnConstructFromUnzonedBorders, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_this_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     const uint32_t id = static_cast<undo_rec_id*>(r)->id;
                     // If the polygon can no longer be found there is nothing to take apart, and
                     // only its id is released.
                     if (polygon_typ* p = polygon_of(id)) polygon_typ::destructKeepUnzonedBorders(p, id);
                     else forget_undo_id(id);
                   });
  KV_UNDO_REGISTER(UT_UnDestructKeepUnzonedBorders, 24, rec_destruct,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_destruct*>(r);
                     out_fprintf(f, "_oldUndoId=%d _prev=%d _firstBorder=%d _frmDesign=%d _isRect=%d\n", x->polygon, x->prev,
                                 x->first_border, x->from_design, x->is_rect);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_destruct*>(r);
                     // The old id goes in last, so the new polygon answers to the records made for
                     // the one destroyed. Its neighbours are looked up by id as well, because they
                     // may themselves have been made again in the meantime.
                     new_polygon(undo_object<shape_typ>(x->prev), undo_object<shape_typ>(x->first_border),
                                 x->from_design != 0, x->is_rect != 0, static_cast<int>(x->polygon));
                   });
// The four chain fields differ only in type code, printed name and setter. The action calls the
// setter and writes no record of its own, unlike the actions for the two bits further down.
#define KV_POLYGON_FIELD(CODE, NAME, SETTER)                                                                   \
  KV_UNDO_REGISTER(                                                                                            \
      CODE, 16, rec_field,                                                                                     \
      [](FILE* f, const void* r) {                                                                             \
        auto* x = static_cast<const rec_field*>(r);                                                            \
        out_fprintf(f, NAME "_id=%d _polygon_id=%d\n", x->value, x->polygon);                                  \
      },                                                                                                       \
      [](void* r) {                                                                                            \
        auto* x = static_cast<rec_field*>(r);                                                                  \
        if (polygon_typ* p = polygon_of(x->polygon)) p->SETTER(undo_object<shape_typ>(x->value));              \
      })
  KV_POLYGON_FIELD(UT_UnSetPrev, "_prev", setPrev);
  KV_POLYGON_FIELD(UT_UnSetHead, "_head", setHead);
  KV_POLYGON_FIELD(UT_UnSetFirstBorder, "_firstBorder", setFirstBorder);
  KV_POLYGON_FIELD(UT_UnSetLastBorder, "_lastBorder", setLastBorder);
#undef KV_POLYGON_FIELD
  KV_UNDO_REGISTER(UT_UnSetWholePolygon, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "polypart_id=%d wholpoly_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     shape_typ* s = undo_object<shape_typ>(x->id);
                     // The id is looked up as a plain shape, so its kind has to be checked before
                     // the cast to PolygonPart. A polygon id of 0 stands for a part that had no
                     // whole polygon.
                     if (s && s->isPolygonPart()) static_cast<PolygonPart*>(s)->setPolygon(polygon_of(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnSetIsRect, 16, rec_field,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_field*>(r);
                     out_fprintf(f, "_isRect=%d _polygon_id=%d\n", x->value & 0xFFu, x->polygon);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_field*>(r);
                     polygon_typ* p = polygon_of(x->polygon);
                     if (!p) return;
                     // The present bit is recorded before the old one is written; in the reverse
                     // order redo would be given the value that undo has just set.
                     p->recordIsRect();
                     // Only the low byte carries the bit, hence the mask.
                     p->setIsRect((x->value & 0xFFu) != 0);
                   });
  KV_UNDO_REGISTER(UT_UnSetModified, 16, rec_field,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_field*>(r);
                     out_fprintf(f, "_modified=%d _polygon_id=%d\n", x->value & 0xFFu, x->polygon);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_field*>(r);
                     polygon_typ* p = polygon_of(x->polygon);
                     if (!p) return;
                     // Recorded before it is set, for the same reason as the rectangle bit.
                     p->recordModified();
                     p->setModified((x->value & 0xFFu) != 0);
                   });
  KV_UNDO_REGISTER(UT_UnAddDBPointArray, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "_polygon_id=%d _undoId=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     polygon_typ* p = polygon_of(x->id);
                     DBPointArray* a = array_of(x->value);
                     // The id travels with the array so that its removal can retire it, and a redo
                     // can create the array under that id again. If either object is gone, the id
                     // is released instead.
                     if (p && a) p->uRemoveDBPointArray(a, x->value);
                     else forget_undo_id(x->value);
                   });
  KV_UNDO_REGISTER(UT_UnRemoveDBPointArray, 16, rec_remove_array,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_remove_array*>(r);
                     out_fprintf(f, "_polygon_id=%d _oldUndoId=%d _size=%d\n", x->polygon, x->array, x->count);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_remove_array*>(r);
                     // Creates an array of the recorded size under its old id, so that point
                     // records made for the removed array apply to the new one.
                     if (polygon_typ* p = polygon_of(x->polygon)) p->uAddDBPointArray(x->count, x->array);
                   });
  KV_UNDO_REGISTER(UT_UnSetAt, 24, rec_set_at,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_set_at*>(r);
                     out_fprintf(f, "_dbparray_id=%d _ix=%d _x=%d _y=%d\n", x->array, x->index, x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_set_at*>(r);
                     DBPointArray* a = array_of(x->array);
                     // Valid indexes run from 0 to size - 1: with 4 points, index 4 is skipped.
                     // The test comes before recordAt, so a skipped point leaves no redo record
                     // either.
                     if (!a || x->index < 0 || x->index >= a->size()) return;
                     // Saves the present point for redo before setAt overwrites it.
                     a->recordAt(x->index);
                     a->setAt(x->index, x->x, x->y);
                   });
  KV_UNDO_REGISTER(UT_UnStartMovePolygon, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_polygon_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     // Going backwards, the start of the move is reached last, so its undo is the
                     // finishing step; the finish record below calls uStartMove in turn.
                     if (polygon_typ* p = polygon_of(static_cast<undo_rec_id*>(r)->id)) p->uFinishMove();
                   });
  KV_UNDO_REGISTER(UT_UnFinishMovePolygon, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_polygon_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     if (polygon_typ* p = polygon_of(static_cast<undo_rec_id*>(r)->id)) p->uStartMove();
                   });
  KV_UNDO_REGISTER(UT_UnMPSAddPolygon, 16, undo_rec_id2,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const undo_rec_id2*>(r);
                     out_fprintf(f, "_mps_id=%d _polygon_id=%d\n", x->id, x->value);
                   },
                   [](void* r) {
                     auto* x = static_cast<undo_rec_id2*>(r);
                     // The state has to exist for anything to happen, while the polygon found by
                     // its id is passed on untested.
                     if (auto* m = undo_object<MovePolygonStateRec>(x->id)) m->uRemovePolygon(polygon_of(x->value));
                   });
  KV_UNDO_REGISTER(UT_UnMPSRemovePolygon, 24, rec_mps_remove,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_mps_remove*>(r);
                     out_fprintf(f, "_mps_id=%d _polygon_id=%d _border_id=%d, _x=%d, _y=%d\n", x->state, x->polygon, x->border,
                                 x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_mps_remove*>(r);
                     if (auto* m = undo_object<MovePolygonStateRec>(x->state))
                       m->uAddPolygon(polygon_of(x->polygon), undo_object<shape_typ>(x->border), x->x, x->y);
                   });
  KV_UNDO_REGISTER(UT_UnStartMPBCmd, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_mps_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     // The same exchange as for a polygon move: undoing the start closes the
                     // command, and undoing the finish opens it.
                     if (auto* m = undo_object<MovePolygonStateRec>(static_cast<undo_rec_id*>(r)->id)) m->uFinishCmd();
                   });
  KV_UNDO_REGISTER(UT_UnFinishMPBCmd, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_mps_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) {
                     if (auto* m = undo_object<MovePolygonStateRec>(static_cast<undo_rec_id*>(r)->id)) m->uStartCmd();
                   });
  // These last four types have no object to look up. The action for a start calls the finishing
  // function and that for a finish the starting one, so the changes between them stay enclosed in
  // either direction.
  KV_UNDO_REGISTER(UT_UnStartChangePolygonCmd, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "(UnStartChangePolygonCmd_typ)\n"); },
                   [](void*) { finish_change_polygon_cmd(); });
  KV_UNDO_REGISTER(UT_UnFinishChangePolygonCmd, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "(UnFinishChangePolygonCmd_typ)\n"); },
                   [](void*) { start_change_polygon_cmd(); });
  KV_UNDO_REGISTER(UT_UnStartSimpleIPECmd, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "(UnStartSimpleIPECmd_typ)\n"); },
                   [](void*) { finish_simple_ipe_cmd(); });
  KV_UNDO_REGISTER(UT_UnFinishSimpleIPECmd, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "(UnFinishSimpleIPECmd_typ)\n"); },
                   [](void*) { start_simple_ipe_cmd(); });
}
