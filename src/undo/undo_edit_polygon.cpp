// Record types of the polygon edit tool: its state, vertices, shape slots,
// candidate outlines, coordinates, the prompt for the outline to keep, the
// mouse behaviour and the brackets around polygon edits and zoning.
#include "undo/undo_edit_polygon.h"

#include <cstdio>

#include "database/term.h"
#include "database/interactive/edit_polygon.h"
#include "database/interactive/irt_state.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "database/interactive/mouse.h"
#include "runtime/assertions.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

// Three record kinds share this layout: a removed vertex, the old pick coordinate and the old last
// coordinate. The fields take 12 bytes and the record is reserved as 16. A field added here must
// still fit the size given both to undo_reserve and in the table below.
struct rec_vertex {
  uint32_t type;
  int32_t x, y;
};
// `shape` is the uid of the shape that was in the slot, or 0 if the slot was empty. The undo turns
// the id back into an object through undo_object, so no pointer is kept in the record.
struct rec_slot {
  uint32_t type;
  uint32_t shape;
  uint32_t slot;
};
// No coordinates are held here. They sit in the rec_set_array records made just before this one.
struct rec_free_array {
  uint32_t type;
  int32_t count;
  int32_t array;
};
// x and y are the point's values before the change. The five fields take 20 bytes, reserved as 24.
struct rec_set_array {
  uint32_t type;
  int32_t index;
  int32_t x, y;
  int32_t array;
};
// Both behaviours are held by value, since undoing means calling the same function with the two
// swapped.
struct rec_gui_fns {
  uint32_t type;
  mouse_behavior installed;
  mouse_behavior replaced;
};
// The undo uses `head`; `mode` goes no further than the printed form, as the mode to restore is
// taken from EPS.saved_graphics_mode.
struct rec_unzone {
  uint32_t type;
  int32_t mode;
  uint32_t head;
};

// Picks the layer number that rubber_band passes as the line's colour. States outside the four
// cases give 0, as does a missing terminal in the last two.
int working_colour() {
  switch (EPS.state) {
    case EPPreview:
    case EPCreateNew: return irt_globals().z1;  // the routing layer the polygon is made on
    case EPRPB:
    case EPRPBSelect:
      if (!EPS.pTerm) {
        report_expected_not_true(__FILE__, __LINE__, "EPS.pTerm");
        return 0;
      }
      return EPS.pTerm->zlo;
    default: return 0;
  }
}

// With either end missing nothing happens, so the first vertex of an outline draws no line.
// Erasing asks for a repaint of the box around the line, with its corners put in order: a=(50,10)
// and b=(20,40) give the box 20,10 to 50,40.
void rubber_band(const ep_point* a, const ep_point* b, bool draw) {
  if (!a || !b) return;
  if (draw) draw_line(a->x, a->y, b->x, b->y, working_colour());
  else
    repaint_area(a->x < b->x ? a->x : b->x, a->y < b->y ? a->y : b->y, a->x < b->x ? b->x : a->x,
                 a->y < b->y ? b->y : a->y);
}

// There are two candidate outlines, and this check comes before each index into EPS.outlines.
bool valid_array(int n) { return n == 0 || n == 1; }

void print_text(FILE* f, const char* text) { out_fprintf(f, "%s", text); }

}  // namespace

// -- the tool state ----------------------------------------------------------------------

void irtu_EPSetState(int state) {
  // Setting the state already held leaves no record, so an undo has no empty step to go through.
  if (EPS.state == state) return;
  // The record is filled before the assignment below, while EPS.state still has the old value. The
  // undo calls this same function with it, which in turn records the state being left.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnEPSetState, 8)) r->id = static_cast<uint32_t>(EPS.state);
  if (view_engr && trace_output_on)
    out_printf("# t (irtu_EPSetState) %s->%s\n", ep_state_name(EPS.state), ep_state_name(state));
  EPS.state = state;
}

void irtu_EPSetTerm(term_typ* t) {
  if (EPS.pTerm == t) return;
  // The terminal goes in as its uid, 0 standing for none.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnEPSetTerm, 8)) r->id = EPS.pTerm ? uid(EPS.pTerm) : 0;
  EPS.pTerm = t;
}

void irtu_EPSetShapePtr(shape_typ* s, int slot) {
  // A slot out of range is ignored without a record, as is a shape that is already in the slot.
  if (slot < 0 || slot >= kEPShapeSlots || EPS.slots[slot] == s) return;
  if (auto* r = undo_reserve<rec_slot>(UT_UnEPSetShapePtr, 16)) {
    r->shape = EPS.slots[slot] ? uid(EPS.slots[slot]) : 0;
    r->slot = static_cast<uint32_t>(slot);
  }
  EPS.slots[slot] = s;
}

// New vertices go on the front of the list, so the head is the newest one.
void irtu_EPAddVertex(int32_t x, int32_t y) {
  ep_point* p = ep_point_take(x, y);
  p->next = EPS.pptNewVertices;
  EPS.pptNewVertices = p;
  // No coordinates are needed: records are undone newest first, so when this one's turn comes the
  // vertex it stands for is the head again, and irtu_EPRemoveVertex takes it off.
  undo_reserve<undo_rec_none>(UT_UnEPAddVertex, 8);
  rubber_band(p, p->next, true);
}

// Takes off the newest vertex; an empty list is left alone and nothing is recorded.
void irtu_EPRemoveVertex() {
  ep_point* p = EPS.pptNewVertices;
  if (!p) return;
  EPS.pptNewVertices = p->next;
  // The coordinates must be read, and the line to the next vertex erased, before p is given back
  // at the end.
  if (auto* r = undo_reserve<rec_vertex>(UT_UnEPRemoveVertex, 16)) r->x = p->x, r->y = p->y;
  rubber_band(p, EPS.pptNewVertices, false);
  ep_point_give_back(p);
}

void irtu_EPAllocateNoonArray(int count, int array) {
  // A count of zero or less makes neither an array nor a record, and an array already held stays
  // as it is.
  if (count <= 0) return;
  if (valid_array(array)) {
    ep_outline& o = EPS.outlines[array];
    // An array still held would be lost: free it first, recorded.
    if (o.points) irtu_EPFreeNoonArray(array);
    o.points = new ep_point[static_cast<size_t>(count)];
    o.count = count;
  }
  // This record follows those of the freeing above. Replacing an array of 3 points by one of 4 is
  // thus undone by freeing the 4 first, then allocating 3 and setting their old coordinates.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnEPAllocateNoonArray, 8)) r->id = static_cast<uint32_t>(array);
}

void irtu_EPFreeNoonArray(int array) {
  // Freeing an array that is not held does nothing, so callers need not check first.
  if (!valid_array(array) || !EPS.outlines[array].points) return;
  ep_outline& o = EPS.outlines[array];
  // The record keeps only the count: elements not yet cleared are cleared
  // through the recorded setter first, so that undo gets them back.
  for (int i = 0; i < o.count; ++i)
    if (o.points[i].x != 0 || o.points[i].y != 0) irtu_EPSetNoonArray(i, 0, 0, array);
  // Has to come after the clearing loop and before the count is reset. Undo then meets this record
  // first and allocates the array, and the older setter records fill it. In the other order the
  // setters would find no array and drop the points.
  if (auto* r = undo_reserve<rec_free_array>(UT_UnEPFreeNoonArray, 16)) r->count = o.count, r->array = array;
  delete[] o.points;
  // The null pointer is what marks the array as not held, here and in the setter and the
  // allocator.
  o.points = nullptr;
  o.count = 0;
}

void irtu_EPSetNoonArray(int index, int32_t x, int32_t y, int array) {
  if (!valid_array(array)) return;
  ep_outline& o = EPS.outlines[array];
  if (!o.points || index < 0 || index >= o.count) return;  // outside the array: nothing to change
  // The old point is recorded, even if the new one is equal to it.
  if (auto* r = undo_reserve<rec_set_array>(UT_UnEPSetNoonArray, 24)) {
    r->index = index;
    r->x = o.points[index].x, r->y = o.points[index].y;
    r->array = array;
  }
  o.points[index].x = x;
  o.points[index].y = y;
}

// Replaces a whole outline through the recorded functions, so that undo brings back the earlier
// one point by point. `points` is a flat list of x,y pairs and must hold 2 * count numbers: point
// 1 is read from places 2 and 3. With a count of 0 the outline ends up empty; with null points the
// array is allocated but not filled.
void irtu_EPLoadNoonArray(const int32_t* points, int count, int array) {
  if (!valid_array(array)) return;
  ep_outline& o = EPS.outlines[array];
  // After this loop the points are all zero, so the clearing loop in irtu_EPFreeNoonArray adds no
  // further records.
  for (int i = 0; i < o.count; ++i) irtu_EPSetNoonArray(i, 0, 0, array);
  irtu_EPFreeNoonArray(array);
  irtu_EPAllocateNoonArray(count, array);
  for (int i = 0; i < count && points; ++i) irtu_EPSetNoonArray(i, points[2 * i], points[2 * i + 1], array);
}

void irtu_EPSetPickCoordinate(int32_t x, int32_t y) {
  // Unlike the state setter there is no test for an unchanged value: each call makes a record.
  if (auto* r = undo_reserve<rec_vertex>(UT_UnEPSetPickCoordinate, 16)) r->x = EPS.pick_x, r->y = EPS.pick_y;
  EPS.pick_x = x, EPS.pick_y = y;
}

void irtu_EPSetLastCoordinate(int32_t x, int32_t y) {
  if (auto* r = undo_reserve<rec_vertex>(UT_UnEPSetLastCoordinate, 16)) r->x = EPS.last_x, r->y = EPS.last_y;
  EPS.last_x = x, EPS.last_y = y;
}

void prompt_polygon_to_keep(bool prompt) {
  if (prompt) emit_message("clickPolygonToKeep");
  // The flag is stored inverted because the undo passes it back as `prompt`. Showing the prompt
  // stores 0, so its undo emits nothing and stores 1; undoing that shows the prompt again.
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnRPBSelectPolygonMessage, 8)) r->id = prompt ? 0u : 1u;
}

// A caller that does not know the replaced behaviour passes one whose entries all have kind 0, and
// the current behaviour is used instead. It has to be fetched before the new one is installed, or
// the undo would put back the new one.
void irtu_SetGUIEventFns(const mouse_behavior& installed, const mouse_behavior& replaced) {
  mouse_behavior old = replaced;
  bool empty = true;
  for (const callback_entry& e : old.entries) empty = empty && e.kind == 0;
  if (empty) old = gui_current_mouse_behavior();
  if (auto* r = undo_reserve<rec_gui_fns>(UT_UnSetGUIEventFns, 128)) r->installed = installed, r->replaced = old;
  gui_set_mouse_behavior(installed);
}

// -- brackets ------------------------------------------------------------------------------

void draw_whole_polygon(shape_typ* head, bool draw) {
  // Mode 0 draws nothing. The zoning brackets below set it while they are open and so keep this
  // function quiet.
  if (!head || undo_graphics_mode == 0) return;
  if (undo_graphics_mode == 1) {
    // In mode 1 a zoned rectangle that is not part of a polygon is shown as four ghost lines along
    // its edges, and the list is not walked. Erasing goes through a single ghost_clear, not line
    // by line.
    if (head->shapeKind() == RECTANGLE && head->zoned() && !head->polygonShape()) {
      if (draw) {
        ghost_add_line(head->xlo, head->ylo, head->xhi, head->ylo);
        ghost_add_line(head->xhi, head->ylo, head->xhi, head->yhi);
        ghost_add_line(head->xhi, head->yhi, head->xlo, head->yhi);
        ghost_add_line(head->xlo, head->yhi, head->xlo, head->ylo);
      } else {
        ghost_clear(nullptr);
      }
      return;
    }
  }
  for (shape_typ* s = head; s; s = s->next) {
    if (draw) draw_shape_in_mode(s);
    else undraw_shape_in_mode(s);
    if (undo_graphics_mode == 4) break;  // the head stands for the polygon's area
  }
}

void irtu_StartEPCmd() {
  // This and irtu_FinishEPCmd are each other's undo. An undone command meets the finish record
  // first, which starts the bracket, and the start record last, which finishes it, so the edits
  // undone between them are bracketed too.
  begin_batch_undraw();
  ghost_clear(nullptr);
  undo_reserve<undo_rec_none>(UT_UnStartEPCmd, 8);
}

void irtu_FinishEPCmd() {
  update_edit_polygon_menu();
  // The depth is tested so that a batch is not ended when none is open.
  if (batch_undraw_depth() > 0) end_batch_undraw();
  // The rubber line runs from the newest vertex again, to where the pointer
  // was: after an undo that is the vertex before the one taken back.
  show_edit_rubber_line();
  ghost_flush();
  undo_reserve<undo_rec_none>(UT_UnFinishEPCmd, 8);
}

void irtu_StartZonePolygon() {
  // There is one place for the saved mode, so the brackets must not nest: a second start inside
  // the first would save 0, and the finish would then leave drawing off.
  EPS.saved_graphics_mode = undo_graphics_mode;
  undo_graphics_mode = 0;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnStartZonePolygon, 8)) r->id = static_cast<uint32_t>(EPS.saved_graphics_mode);
}

void irtu_FinishZonePolygon(shape_typ* head) {
  // The mode comes back before the polygon is drawn at the end; with mode 0 still set,
  // draw_whole_polygon would return at once.
  undo_graphics_mode = EPS.saved_graphics_mode;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnFinishZonePolygon, 8)) r->id = head ? uid(head) : 0;
  draw_whole_polygon(head, true);
}

void irtu_StartUnzonePolygon(shape_typ* s) {
  shape_typ* head = s;
  // A rectangle, triangle or trapezoid that is marked as the start of a polygon is its own head,
  // and so is a zoned rectangle outside any polygon. For other shapes polygon_head_shape finds the
  // head.
  const bool own_head = s && (((s->shapeKind() == RECTANGLE || s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID) &&
                               s->polygonShape() && s->polygonStart()) ||
                              (s->shapeKind() == RECTANGLE && s->zoned() && !s->polygonShape()));
  if (!own_head) head = polygon_head_shape(s);
  if (auto* r = undo_reserve<rec_unzone>(UT_UnStartUnzonePolygon, 16)) {
    // This is the mode saved earlier, read before the assignment below overwrites it.
    r->mode = EPS.saved_graphics_mode;
    r->head = head ? uid(head) : 0;
  }
  // Erasing has to happen while the current mode is still set, as nothing is undrawn once it is 0.
  draw_whole_polygon(head, false);
  EPS.saved_graphics_mode = undo_graphics_mode;
  undo_graphics_mode = 0;
}

// Closes irtu_StartUnzonePolygon and also serves as the undo of irtu_StartZonePolygon: either way
// the mode saved by the latest start is put back.
void irtu_FinishUnzonePolygon() {
  undo_reserve<undo_rec_none>(UT_UnFinishUnzonePolygon, 8);
  undo_graphics_mode = EPS.saved_graphics_mode;
}

// -- the table -----------------------------------------------------------------------------

namespace {
// Fits just the types registered with undo_rec_id, whose single value is an id, a state, an array
// index, a mode or a flag.
uint32_t id_of(const void* r) { return static_cast<const undo_rec_id*>(r)->id; }
}  // namespace

// Each entry gives the type, its size in bytes, its struct, a printer and the undo action. The
// size must equal the one passed to undo_reserve for that type. The undo actions call the recorded
// functions above, not EPS directly, so that each undo reserves the records of the opposite
// change.
void register_edit_polygon_undo_types() {
  KV_UNDO_REGISTER(UT_UnEPAddVertex, 8, undo_rec_none,
                   [](FILE* f, const void*) { print_text(f, "(UnEPAddVertex_typ)\n"); },
                   [](void*) { irtu_EPRemoveVertex(); });
  KV_UNDO_REGISTER(UT_UnEPRemoveVertex, 16, rec_vertex,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_vertex*>(r);
                     out_fprintf(f, "x=%d, y=%d\n", x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_vertex*>(r);
                     irtu_EPAddVertex(x->x, x->y);
                   });
  KV_UNDO_REGISTER(UT_UnEPSetState, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "nOldState=%d\n", static_cast<int>(id_of(r))); },
                   [](void* r) { irtu_EPSetState(static_cast<int>(id_of(r))); });
  KV_UNDO_REGISTER(UT_UnEPSetTerm, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pOldTerm=0x%08x\n", id_of(r)); },
                   [](void* r) { irtu_EPSetTerm(undo_object<term_typ>(id_of(r))); });
  KV_UNDO_REGISTER(UT_UnEPSetShapePtr, 16, rec_slot,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_slot*>(r);
                     out_fprintf(f, "pspOld=0x%08x nSetOp=%d\n", x->shape, static_cast<int>(x->slot));
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_slot*>(r);
                     irtu_EPSetShapePtr(undo_object<shape_typ>(x->shape), static_cast<int>(x->slot));
                   });
  KV_UNDO_REGISTER(UT_UnEPAllocateNoonArray, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "nSetOp=%d\n", static_cast<int>(id_of(r))); },
                   [](void* r) { irtu_EPFreeNoonArray(static_cast<int>(id_of(r))); });
  // Brings back the array at its old size; the setter records undone after it put the points in.
  KV_UNDO_REGISTER(UT_UnEPFreeNoonArray, 16, rec_free_array,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_free_array*>(r);
                     out_fprintf(f, "nCt=%d, nSetOp=%d\n", x->count, x->array);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_free_array*>(r);
                     irtu_EPAllocateNoonArray(x->count, x->array);
                   });
  // The setter ignores an index outside the array, so the array must have been allocated again
  // before this runs. The order of records in irtu_EPFreeNoonArray sees to that.
  KV_UNDO_REGISTER(UT_UnEPSetNoonArray, 24, rec_set_array,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_set_array*>(r);
                     out_fprintf(f, "nIdx=%d, x=%d, y=%d, nSetOp=%d\n", x->index, x->x, x->y, x->array);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_set_array*>(r);
                     irtu_EPSetNoonArray(x->index, x->x, x->y, x->array);
                   });
  KV_UNDO_REGISTER(UT_UnEPSetPickCoordinate, 16, rec_vertex,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_vertex*>(r);
                     out_fprintf(f, "xole=%d yold=%d\n", x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_vertex*>(r);
                     irtu_EPSetPickCoordinate(x->x, x->y);
                   });
  KV_UNDO_REGISTER(UT_UnEPSetLastCoordinate, 16, rec_vertex,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_vertex*>(r);
                     out_fprintf(f, "xole=%d yold=%d\n", x->x, x->y);
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_vertex*>(r);
                     irtu_EPSetLastCoordinate(x->x, x->y);
                   });
  // The low byte alone is printed and tested.
  KV_UNDO_REGISTER(UT_UnRPBSelectPolygonMessage, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "nPrompt=%d\n", static_cast<int>(id_of(r) & 0xFFu)); },
                   [](void* r) { prompt_polygon_to_keep((id_of(r) & 0xFFu) != 0); });
  KV_UNDO_REGISTER(UT_UnSetGUIEventFns, 128, rec_gui_fns,
                   [](FILE* f, const void*) { print_text(f, "print for ZOR[24]CoordGuiEventAction not yet implemented\n"); },
                   [](void* r) {
                     auto* x = static_cast<rec_gui_fns*>(r);
                     // Copied out first, because irtu_SetGUIEventFns takes references and reserves
                     // a record of its own while it uses them.
                     const mouse_behavior installed = x->installed, replaced = x->replaced;
                     irtu_SetGUIEventFns(replaced, installed);
                   });
  // The zoning brackets undo each other crosswise: the start of zoning is undone by the finish of
  // unzoning, and the finish of zoning by the start of unzoning. Undoing a zoning thus erases the
  // polygon, runs the inner undos with drawing off, then restores the mode.
  KV_UNDO_REGISTER(UT_UnStartZonePolygon, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "nPrevZoneGraphicsMode=%d\n", static_cast<int>(id_of(r))); },
                   [](void*) { irtu_FinishUnzonePolygon(); });
  KV_UNDO_REGISTER(UT_UnFinishZonePolygon, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "pspPolyHead=0x%08x\n", id_of(r)); },
                   [](void* r) { irtu_StartUnzonePolygon(undo_object<shape_typ>(id_of(r))); });
  KV_UNDO_REGISTER(UT_UnStartUnzonePolygon, 16, rec_unzone,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_unzone*>(r);
                     out_fprintf(f, "nPrevZoneGraphicsMode=%d, pspPolyHead=0x%08x\n", x->mode, x->head);
                   },
                   [](void* r) { irtu_FinishZonePolygon(undo_object<shape_typ>(static_cast<rec_unzone*>(r)->head)); });
  KV_UNDO_REGISTER(UT_UnFinishUnzonePolygon, 8, undo_rec_none,
                   [](FILE* f, const void*) { print_text(f, "(UnFinishUnzonePolygon_typ)\n"); },
                   [](void*) { irtu_StartZonePolygon(); });
  KV_UNDO_REGISTER(UT_UnStartEPCmd, 8, undo_rec_none,
                   [](FILE* f, const void*) { print_text(f, "(UnStartEPCmd_typ)\n"); },
                   [](void*) { irtu_FinishEPCmd(); });
  KV_UNDO_REGISTER(UT_UnFinishEPCmd, 8, undo_rec_none,
                   [](FILE* f, const void*) { print_text(f, "(UnFinishEPCmd_typ)\n"); },
                   [](void*) { irtu_StartEPCmd(); });
}
