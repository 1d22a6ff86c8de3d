// Record types of the command frame, of drawing and of the view.
#include <climits>

#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "undo/undo_keepouts.h"
#include "undo/undo.h"
#include "undo/state_snapshot.h"
#include "undo/undo_records.h"

// Read when a saved view is undone. While it is false the window stays where it is, but the view
// records are still written, so the undo and redo chain stays whole.
bool undo_zooms_view = true;
bool gr_has_new_placement = false;
int new_keepout_add_count = 0;

namespace {

// The command name is the caller's constant text, kept by address.
struct rec_text {
  uint32_t type;
  uint32_t pad;
  const char* text;
};
struct rec_flag {
  uint32_t type;
  uint32_t id;
  uint8_t flag;
};
struct rec_box {
  uint32_t type;
  int32_t x1, y1, x2, y2;
};

// The order is xlo, ylo, xhi, yhi. The empty box is inside out, with its low sides at the largest
// int and its high sides at -2147483647, so the first box added replaces all four: adding 10, 20,
// 30, 40 gives exactly that box.
int32_t bound_box[4] = {INT_MAX, INT_MAX, -2147483647, -2147483647};

void reset_bound_box() {
  bound_box[0] = bound_box[1] = INT_MAX;
  bound_box[2] = bound_box[3] = -2147483647;
}
// Each side is compared on its own, so the result is the union of both boxes only if the caller
// passes x1 not above x2 and y1 not above y2.
void grow_bound_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 < bound_box[0]) bound_box[0] = x1;
  if (y1 < bound_box[1]) bound_box[1] = y1;
  if (x2 > bound_box[2]) bound_box[2] = x2;
  if (y2 > bound_box[3]) bound_box[3] = y2;
}

// Only the pointer is stored, so the text must stay valid for as long as the record can be undone
// or dumped. A string literal will do; a local buffer will not.
void record_text(int code, const char* text) {
  if (auto* r = undo_reserve<rec_text>(code, 8)) r->text = text;
}
void frame_record_none(int code) { undo_reserve<undo_rec_none>(code, 8); }
void record_box(int code, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (auto* r = undo_reserve<rec_box>(code, 24)) r->x1 = x1, r->y1 = y1, r->x2 = x2, r->y2 = y2;
}

void frame_print_nl(FILE* f, const void*) { out_fprintf(f, "\n"); }
void print_nothing(FILE*, const void*) {}
void print_text(FILE* f, const void* r) { out_fprintf(f, "%s\n", static_cast<const rec_text*>(r)->text); }
void print_box(FILE* f, const void* r) {
  auto* b = static_cast<const rec_box*>(r);
  out_fprintf(f, "x1=%d, y1=%d, x2=%d, y2=%d\n", b->x1, b->y1, b->x2, b->y2);
}

}  // namespace

void disable_undo_zoom() { undo_zooms_view = false; }
void enable_undo_zoom() { undo_zooms_view = true; }

void record_compound_command_marker() { frame_record_none(UT_CompoundCommandMarker); }
// Nothing is shown at the time of the call. Undoing this record reports the undo and leaves a redo
// record with the same name; undoing that one reports the redo and leaves this kind again.
void irtu_PrintCmdUndo(const char* name) { record_text(UT_UnPrintCmdUndo, name); }
void irtu_PrintCmdRedo(const char* name) { record_text(UT_UnPrintCmdRedo, name); }
void irtu_PrintMessage(const char* text) { record_text(UT_UnPrintMessage, text); }

// Undo meets the records in reverse, the end before the start. The end record's handler therefore
// calls trivial_cmd_start and the start record's handler calls trivial_cmd_finish, so the batch is
// opened before it is closed in both directions.
void trivial_cmd_start() {
  frame_record_none(UT_UnStateTrivialCmdStart);
  begin_batch_undraw();
}
void trivial_cmd_finish() {
  frame_record_none(UT_UnStateTrivialCmdEnd);
  end_batch_undraw();
}

// The record holds the step and not the old count. After a call with 3, undo calls this with -3,
// which takes the count back and records -3, whose own undo adds 3 again.
void irtu_IncNewKeepoutAdd(int n) {
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnIncNewKeepoutAdd, 8)) r->id = static_cast<uint32_t>(n);
  new_keepout_add_count += n;
}
// Undo runs this same setter, so the flag is set again and not cleared.
void irtu_SetGrHasNewPlacement() {
  frame_record_none(UT_UnSetGrHasNewPlacement);
  gr_has_new_placement = true;
}

// -- drawing in the graphics mode ------------------------------------------------------

namespace {
ghost_shape_hook ghost_shape_taker = nullptr;
// Without a hook nothing is taken, and shapes in mode 1 are drawn as usual.
bool taken_as_ghost(const shape_typ* s) { return ghost_shape_taker && ghost_shape_taker(s); }
}  // namespace

void set_ghost_shape_hook(ghost_shape_hook hook) { ghost_shape_taker = hook; }

// Mode 1 first offers the shape to the ghost hook and draws it only if the hook declines, mode 2
// draws, mode 3 erases, and mode 4 paints nothing but adds the shape's box to the area for
// irtu_FinishBoundRedraw. In other modes the call has no effect.
void draw_shape_in_mode(shape_typ* s) {
  if (!s) return;
  switch (undo_graphics_mode) {
    case 1:
      if (!taken_as_ghost(s)) draw_shape(s);
      break;
    case 2: draw_shape(s); break;
    case 3: erase_shape(s); break;
    case 4: bound_redraw_add_shape(s); break;
    default: break;
  }
}
// Modes 2 and 3 trade places compared with draw_shape_in_mode. Mode 4 is the same in both, since
// the area needs a repaint whether a shape appears or goes.
void undraw_shape_in_mode(shape_typ* s) {
  if (!s) return;
  switch (undo_graphics_mode) {
    case 1:
      if (!taken_as_ghost(s)) draw_shape(s);
      break;
    case 3: draw_shape(s); break;
    case 2: erase_shape(s); break;
    case 4: bound_redraw_add_shape(s); break;
    default: break;
  }
}
void zone_and_draw_shape(shape_typ* s) {
  if (!s) return;
  zone_add_shape(s);
  draw_shape_in_mode(s);
}
void unzone_and_undraw_shape(shape_typ* s) {
  if (!s) return;
  unzone_shape(s);
  undraw_shape_in_mode(s);
}

// The draw requests come in pairs. This one paints nothing now; its undo repaints and leaves an
// OnRedo record, whose undo only writes an OnUndo record again. As undo runs backwards, it must be
// recorded before the changes that the repaint is to follow.
void irtu_DrawAllOnUndo() { frame_record_none(UT_UnDrawAllOnUndo); }
void irtu_DrawAllOnRedo() { frame_record_none(UT_UnDrawAllOnRedo); }
// Repaints now and on redo, but not on undo, because the record it leaves is the OnRedo kind.
void irtu_draw_all() {
  frame_record_none(UT_UnDrawAllOnRedo);
  repaint_whole_view();
}
void irtu_DrawNetOnUndo(net_typ* net) { record_id(UT_UnDrawNetOnUndo, net); }
void irtu_DrawNetOnRedo(net_typ* net) { record_id(UT_UnDrawNetOnRedo, net); }
void irtu_DrawComponentOnUndo(place_typ* c) { record_id(UT_UnDrawComponentOnUndo, c); }
void irtu_DrawComponentOnRedo(place_typ* c) { record_id(UT_UnDrawComponentOnRedo, c); }
// The repaint covers the whole view and not just the component; with a null component only the
// record is made.
void irtu_draw_component(place_typ* c) {
  record_id(UT_UnDrawComponentOnRedo, c);
  if (c) repaint_whole_view();
}
void irtu_DrawWireOnUndo(wire_typ* w, bool erase_first) {
  if (auto* r = undo_reserve<rec_flag>(UT_UnDrawWireOnUndo, 16)) r->id = uid(w), r->flag = erase_first;
}
void irtu_DrawWireOnRedo(wire_typ* w, bool erase_first) {
  if (auto* r = undo_reserve<rec_flag>(UT_UnDrawWireOnRedo, 16)) r->id = uid(w), r->flag = erase_first;
}
// The erase_first choice travels with the record, so a redo erases and draws in the same way as
// the first call.
void irtu_draw_wire(wire_typ* w, bool erase_first) {
  irtu_DrawWireOnRedo(w, erase_first);
  if (!w) return;
  if (erase_first) erase_connection(w);
  draw_connection(w);
}
// Repaints at once and again on redo. Its undo only writes the irtu_RedrawOnUndo record with the
// same box, and undoing that one comes back here.
void irtu_RedrawNow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  record_box(UT_UndoRedrawNow, x1, y1, x2, y2);
  repaint_area(x1, y1, x2, y2);
}
void irtu_RedrawOnUndo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { record_box(UT_UndoRedrawOnUndo, x1, y1, x2, y2); }
// Starts collecting: shapes handled in mode 4 after this call grow the box until
// irtu_FinishBoundRedraw paints it. The two are each other's undo, so going backwards the finish
// record empties the box and the init record paints it.
void irtu_InitBoundRedraw() {
  frame_record_none(UT_UndoInitBoundRedraw);
  reset_bound_box();
}
void irtu_FinishBoundRedraw() {
  frame_record_none(UT_UndoFinishBoundRedraw);
  // Fails for the inside-out empty box, so nothing is repainted when no shape was added. The box
  // is not emptied here; the next irtu_InitBoundRedraw does that.
  if (bound_box[0] <= bound_box[2] && bound_box[1] <= bound_box[3])
    repaint_area(bound_box[0], bound_box[1], bound_box[2], bound_box[3]);
}
// Paints nothing now. Its undo paints the area collected so far, so it has to be recorded before
// the changes whose undo fills the box.
void irtu_FinishBoundRedrawOnUndo() { frame_record_none(UT_UndoFinishBoundRedrawOnUndo); }
void bound_redraw_add_shape(const shape_typ* s) {
  if (s) grow_bound_box(s->xlo, s->ylo, s->xhi, s->yhi);
}
// Adds the box widened on every side by half of its longer side. For 0, 0, 100, 40 the margin is
// 50, which gives -50, -50, 150, 90. The sides are measured in 64 bits because the difference of
// two 32-bit coordinates can exceed 32 bits.
void bound_redraw_add_grown_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t w = static_cast<int64_t>(x2) - x1, h = static_cast<int64_t>(y2) - y1;
  const int32_t g = static_cast<int32_t>((w > h ? w : h) / 2);
  grow_bound_box(x1 - g, y1 - g, x2 + g, y2 + g);
}
// With nothing collected this hands out the inside-out empty box, so a caller must check that the
// low sides are not above the high ones.
void bound_redraw_box(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  *xlo = bound_box[0], *ylo = bound_box[1], *xhi = bound_box[2], *yhi = bound_box[3];
}
// Saves the present window, so call it before the view changes. Undo zooms back to this box and
// leaves an empty OnRedo record; undoing that one calls this function again, which saves the
// window of that moment and does not zoom.
void undo_record_view() {
  int32_t b[4];
  view_window(&b[0], &b[1], &b[2], &b[3]);
  record_box(UT_UndoZoomHereOnUndo, b[0], b[1], b[2], b[3]);
}
void undo_record_view_on_redo() { frame_record_none(UT_UndoZoomHereOnRedo); }

void register_frame_undo_types() {
  KV_UNDO_REGISTER(UT_CompoundCommandMarker, 8, undo_rec_none,
                   [](FILE* f, const void*) { out_fprintf(f, "Compound Command Marker\n"); },
                   [](void*) { record_compound_command_marker(); });
  KV_UNDO_REGISTER(UT_UnPrintCmdUndo, 8, rec_text, print_text, [](void* r) {
    const char* name = static_cast<rec_text*>(r)->text;
    // The redo record is written before the checkpoint test, so it exists even when no message is
    // shown.
    irtu_PrintCmdRedo(name);
    // A command taken back at its checkpoint is no undo the user asked for.
    if (!undo_state().checkpoint_undo_running) emit_message("undoingCommand", name);
  });
  KV_UNDO_REGISTER(UT_UnPrintCmdRedo, 8, rec_text, print_text, [](void* r) {
    const char* name = static_cast<rec_text*>(r)->text;
    irtu_PrintCmdUndo(name);
    emit_message("redoingCommand", name);
  });
  // Undo only records the text again, so the message is seen in the dump of the records and
  // nowhere else here.
  KV_UNDO_REGISTER(UT_UnPrintMessage, 8, rec_text,
                   [](FILE* f, const void* r) { out_fprintf(f, "*** %s\n", static_cast<const rec_text*>(r)->text); },
                   [](void* r) { irtu_PrintMessage(static_cast<rec_text*>(r)->text); });
  KV_UNDO_REGISTER(UT_UnStateTrivialCmdStart, 8, undo_rec_none, frame_print_nl, [](void*) { trivial_cmd_finish(); });
  KV_UNDO_REGISTER(UT_UnStateTrivialCmdEnd, 8, undo_rec_none, print_nothing, [](void*) { trivial_cmd_start(); });
  KV_UNDO_REGISTER(UT_UnIncNewKeepoutAdd, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "_inc=%d\n", static_cast<int32_t>(static_cast<const undo_rec_id*>(r)->id)); },
                   [](void* r) { irtu_IncNewKeepoutAdd(-static_cast<int32_t>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnSetGrHasNewPlacement, 8, undo_rec_none, print_nothing,
                   [](void*) { irtu_SetGrHasNewPlacement(); });
  KV_UNDO_REGISTER(UT_UnDrawAllOnUndo, 8, undo_rec_none, frame_print_nl, [](void*) { irtu_draw_all(); });
  KV_UNDO_REGISTER(UT_UnDrawAllOnRedo, 8, undo_rec_none, frame_print_nl, [](void*) { irtu_DrawAllOnUndo(); });
  KV_UNDO_REGISTER(UT_UnDrawNetOnUndo, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "net_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_draw_net(undo_object<net_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnDrawNetOnRedo, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "net_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_DrawNetOnUndo(undo_object<net_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnDrawComponentOnUndo, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "place_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_draw_component(undo_object<place_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnDrawComponentOnRedo, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "place_id=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { irtu_DrawComponentOnUndo(undo_object<place_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnDrawWireOnUndo, 16, rec_flag,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_flag*>(r);
                     out_fprintf(f, "wire_id=%d, undrawFirst=%s\n", x->id, tf(x->flag));
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_flag*>(r);
                     irtu_draw_wire(undo_object<wire_typ>(x->id), x->flag != 0);
                   });
  KV_UNDO_REGISTER(UT_UnDrawWireOnRedo, 16, rec_flag,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_flag*>(r);
                     out_fprintf(f, "wire_id=%d, undrawFirst=%s\n", x->id, tf(x->flag));
                   },
                   [](void* r) {
                     auto* x = static_cast<rec_flag*>(r);
                     irtu_DrawWireOnUndo(undo_object<wire_typ>(x->id), x->flag != 0);
                   });
  KV_UNDO_REGISTER(UT_UndoRedrawNow, 24, rec_box, print_box, [](void* r) {
    auto* b = static_cast<rec_box*>(r);
    irtu_RedrawOnUndo(b->x1, b->y1, b->x2, b->y2);
  });
  KV_UNDO_REGISTER(UT_UndoRedrawOnUndo, 24, rec_box, print_box, [](void* r) {
    auto* b = static_cast<rec_box*>(r);
    irtu_RedrawNow(b->x1, b->y1, b->x2, b->y2);
  });
  KV_UNDO_REGISTER(UT_UndoInitBoundRedraw, 8, undo_rec_none, frame_print_nl, [](void*) { irtu_FinishBoundRedraw(); });
  KV_UNDO_REGISTER(UT_UndoFinishBoundRedraw, 8, undo_rec_none, frame_print_nl, [](void*) { irtu_InitBoundRedraw(); });
  KV_UNDO_REGISTER(UT_UndoFinishBoundRedrawOnUndo, 8, undo_rec_none, frame_print_nl, [](void*) { irtu_FinishBoundRedraw(); });
  KV_UNDO_REGISTER(UT_UndoZoomHereOnUndo, 24, rec_box,
                   [](FILE* f, const void* r) {
                     auto* b = static_cast<const rec_box*>(r);
                     out_fprintf(f, "xlo=%d, ylo=%d, xhi=%d, yhi=%d\n", b->x1, b->y1, b->x2, b->y2);
                   },
                   [](void* r) {
                     auto* b = static_cast<rec_box*>(r);
                     // Recorded outside the test of undo_zooms_view, so switching the zoom off
                     // does not drop the step from redo.
                     undo_record_view_on_redo();
                     if (undo_zooms_view) zoom_to_box(b->x1, b->y1, b->x2, b->y2, true);
                   });
  KV_UNDO_REGISTER(UT_UndoZoomHereOnRedo, 8, undo_rec_none, frame_print_nl, [](void*) { undo_record_view(); });
}

namespace {
void (*place_undo_types_registrar)() = nullptr;
}  // namespace

// Takes effect only if it is called before the first register_core_undo_record_types, since later
// calls of that function return at once.
void set_place_undo_types_registrar(void (*registrar)()) { place_undo_types_registrar = registrar; }

void register_core_undo_record_types() {
  static bool done = false;
  if (done) return;
  // Set before the registrars run, so a second call, even one made from inside a registrar, does
  // not register the types twice.
  done = true;
  register_frame_undo_types();
  register_net_undo_types();
  register_shape_undo_types();
  register_term_undo_types();
  register_wire_undo_types();
  register_gui_undo_types();
  register_global_undo_types();
  if (place_undo_types_registrar) place_undo_types_registrar();
  register_edit_polygon_undo_types();
  register_polygon_undo_types();
  register_bracket_undo_types();
  register_irt_state_undo_types();
  register_edit_state_undo_types();
  register_port_undo_types();
  register_simplify_undo_types();
  register_protection_undo_types();
  register_state_snapshot_undo_type();
}
