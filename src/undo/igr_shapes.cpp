/*
 * Creates global-path shapes and moves, resizes, hides or shows existing ones so that each step
 * can be undone. A change first writes the old values, or just the shape's id, into an undo record
 * and then touches the shape; when undo_reserve gives no record, the change still happens. The
 * registered undo actions call these same operations, so undoing writes a record in its turn,
 * which serves redo. The routing flag and the table of net counts are plain state, set without a
 * record.
 */
#include "undo/igr_shapes.h"

#include <unordered_map>

#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "undo/undo.h"
#include "undo/undo_records.h"

namespace {

bool igr_active = false;

// Net counts of global-path shapes, by shape; an entry goes with the shape's
// undoable deletion and is overwritten when a record reuses the address.
std::unordered_map<const shape_typ*, int>& gpath_net_counts() {
  // Allocated on first use and never freed, so the table stays usable while other statics are
  // destroyed at exit.
  static auto* m = new std::unordered_map<const shape_typ*, int>;
  return *m;
}

// Eight fields of four bytes: the 32 must agree with the size given to undo_reserve and to the
// registration. The box is left out, because modify_rectangle_shape works it out again from corner
// and extent.
struct rec_modify_rect {
  uint32_t type;
  uint32_t shape;
  int32_t xpt, ypt, xsize, ysize;
  int32_t zlo, zhi;
};

}  // namespace

bool igr_is_active() { return igr_active; }
void igr_set_active(bool on) { igr_active = on; }

int igr_gpath_net_count(const shape_typ* s) {
  auto it = gpath_net_counts().find(s);
  return it == gpath_net_counts().end() ? 1 : it->second;
}
// A null shape gets no entry, so asking for its count answers 1.
void igr_set_gpath_net_count(const shape_typ* s, int count) {
  if (s) gpath_net_counts()[s] = count;
}
void igr_forget_gpath_shape(const shape_typ* s) { gpath_net_counts().erase(s); }

shape_typ* create_edit_gpath_shape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t diameter, bool zone,
                                   int zlo, int dir, bool user_defined, int net_count, uint32_t id) {
  shape_typ* s = create_path_shape(nullptr, OBJ_NONE, x1, y1, x2, y2, diameter, dir, zlo);
  s->setUserDefinedGPath(user_defined);
  igr_set_gpath_net_count(s, net_count);
  record_create_shape(s, zone, id);
  if (zone) zone_and_draw_shape(s);
  return s;
}

shape_typ* create_gpath_rect_shape(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t xpt, int32_t ypt,
                                   int32_t xsize, int32_t ysize, int layer, int dir, int32_t diameter,
                                   bool user_defined, int span_lo, int span_hi, int32_t delta, uint32_t id) {
  gpath_typ* g = new_gpath();
  g->setShapeKind(RECTANGLE);
  g->set(xlo, ylo, xhi, yhi);
  g->setXYpt(xpt, ypt);
  g->setXYsize(xsize, ysize);
  g->setLayers(layer, layer);
  g->setDir(dir);
  g->setDiameter(diameter);
  g->setUserDefinedGPath(user_defined);
  // With span_lo 0 the passed span_hi is dropped as well, and both ends become the layer.
  if (span_lo == 0) span_lo = span_hi = layer;
  // Bits 0 to 4 hold span_lo, bits 5 to 9 span_hi, and delta starts at bit 11; bit 10 stays 0.
  // Span 2 to 5 with delta 3 gives 2 + 160 + 6144 = 6306. A span end above 31 would lose its upper
  // bits.
  g->gpath_word = (static_cast<uint32_t>(span_lo) & 31u) | ((static_cast<uint32_t>(span_hi) & 31u) << 5) |
                  (static_cast<uint32_t>(delta) << 11);
  record_create_shape(g, false, id);
  return g;
}

void modify_rectangle_shape(shape_typ* s, int32_t x, int32_t y, int32_t width, int32_t height, int zlo, int zhi) {
  if (!s) return;
  // The old values have to be read here, before the setters below overwrite them.
  if (auto* r = undo_reserve<rec_modify_rect>(UT_UnModifyRectangleShape, 32)) {
    r->shape = uid(s);
    r->xpt = s->xpt, r->ypt = s->ypt, r->xsize = s->xsize, r->ysize = s->ysize;
    r->zlo = s->zlo, r->zhi = s->zhi;
  }
  s->setXYpt(x, y);
  s->setXYsize(width, height);
  // Corner (10, 20) with width 30 and height 5 gives the box (10, 20) to (40, 25).
  s->set(x, y, x + width, y + height);
  s->setLayers(zlo, zhi);
}

void hide_shape(shape_typ* s) {
  // A call that would change nothing leaves no record, so the id alone is enough for undo: the
  // state before was the opposite one.
  if (!s || s->hiddenOrFixed()) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnHideShape, 8)) r->id = uid(s);
  s->setHidden(true);
}

void unhide_shape(shape_typ* s) {
  if (!s || !s->hiddenOrFixed()) return;
  if (auto* r = undo_reserve<undo_rec_id>(UT_UnUnhideShape, 8)) r->id = uid(s);
  s->setHidden(false);
}

void register_igr_shape_undo_types() {
  KV_UNDO_REGISTER(UT_UnModifyRectangleShape, 32, rec_modify_rect,
                   [](FILE* f, const void* r) {
                     auto* x = static_cast<const rec_modify_rect*>(r);
                     out_fprintf(f, "oldshape_id=%d, xpt=%d, ypt=%d, xsize=%d, ysize=%d, zlo=%d, zhi=%d\n", x->shape, x->xpt,
                                 x->ypt, x->xsize, x->ysize, x->zlo, x->zhi);
                   },
                   [](void* r) {
                     // The shape is found by its id, since one deleted and made again in between
                     // may have another address.
                     auto* x = static_cast<rec_modify_rect*>(r);
                     modify_rectangle_shape(undo_object<shape_typ>(x->shape), x->xpt, x->ypt, x->xsize, x->ysize, x->zlo,
                                            x->zhi);
                   });
  KV_UNDO_REGISTER(UT_UnHideShape, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "shapeId=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { unhide_shape(undo_object<shape_typ>(static_cast<undo_rec_id*>(r)->id)); });
  KV_UNDO_REGISTER(UT_UnUnhideShape, 8, undo_rec_id,
                   [](FILE* f, const void* r) { out_fprintf(f, "shapeId=%d\n", static_cast<const undo_rec_id*>(r)->id); },
                   [](void* r) { hide_shape(undo_object<shape_typ>(static_cast<undo_rec_id*>(r)->id)); });
}
