#include <cstdlib>

#include "geometry/shape.h"
#include "runtime/change_rounds.h"
#include "checks/wire_shapes.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

enum class unspike_variant { plain, recorded, zoned };

bool zero_length(const shape_typ* s) { return s->xpt == s->xsize && s->ypt == s->ysize; }

bool may_merge(const shape_typ* q, const shape_typ* r, unspike_variant v) {
  if (!r || q->dir() < DIR_N || q->dir() > DIR_NW) return false;
  if (v == unspike_variant::plain ? q->diameter != r->diameter : q->twoBitField() != r->twoBitField()) return false;
  return zero_length(q) || zero_length(r) || q->dir() == r->dir() || dirs_adjacent(q->dir(), r->dir());
}

// The last segment's end extension goes to the segment that absorbs it.
void take_last_extension(shape_typ* q, const shape_typ* r, bool r_was_last) {
  if (!r_was_last) return;
  const int32_t ext = r->endExtension();
  if (ext >= 0) q->setEndExtension(ext, q->zoned());
}

void merge_plain(shape_typ* q, shape_typ* r) {
  q->setPoints(q->xpt, q->ypt, r->xsize, r->ysize);
  if (r->lengthen()) q->setLengthen(true);
  const bool last = r->next == nullptr;
  q->next = r->next;
  take_last_extension(q, r, last);
  r->next = nullptr;
  delete_shape(r);
}

void merge_recorded(shape_typ* q, shape_typ* r) {
  irtu_ModifyWireShape(q, q->xpt, q->ypt, r->xsize, r->ysize, 0);
  take_last_extension(q, r, r->next == nullptr);
  irtu_remove_next_shape(q);
  irtu_DeleteGPathShape(r, false, 0);
}

void merge_zoned(shape_typ* q, shape_typ* r) {
  const int32_t ext = r->endExtension();
  const bool zoned = q->zoned();
  if (zoned) irtu_UnzoneShape(q);
  irtu_ModifyWireShape(q, q->xpt, q->ypt, r->xsize, r->ysize, 0);
  if (ext != -1) q->setEndExtension(ext, false);
  q->updateBox();
  if (zoned) irtu_ZoneAddShape(q);
  irtu_remove_next_shape(q);
  irtu_DeleteGPathShape(r, r->zoned(), 0);
}

int chain_length(const shape_typ* first) {
  int n = 0;
  for (const shape_typ* s = first; s; s = s->next) ++n;
  return n;
}

void unspike(shape_typ* first, unspike_variant v) {
  if (!first) return;
  // Every walk that merges removes a segment: the chain's length bounds the walks.
  change_rounds walks("route/cleanup/unspike", __LINE__, "unspike", chain_length(first) + 2);
  bool merged;
  do {
    merged = false;
    shape_typ* q = first;
    while (q) {
      shape_typ* r = q->next;
      if (!may_merge(q, r, v)) {
        q = r;
        continue;
      }
      switch (v) {
        case unspike_variant::plain: merge_plain(q, r); break;
        case unspike_variant::recorded: merge_recorded(q, r); break;
        case unspike_variant::zoned: merge_zoned(q, r); break;
      }
      merged = true;
    }
  } while (walks.another(merged));
}

}  // namespace

bool dirs_adjacent(int a, int b) {
  const int low = a < b ? a : b;
  return std::abs(a - b) <= 1 && (low & 1) != 0;
}

void unspike_wires(shape_typ* first) { unspike(first, unspike_variant::plain); }

void unspike_wire_chain(shape_typ* first) {
  if (trace_output_on) irtu_PrintMessage("unspike start");
  unspike(first, unspike_variant::recorded);
}

void unspike_zoned_wires(shape_typ* first) {
  if (trace_output_on) irtu_PrintMessage("zone unspike start");
  unspike(first, unspike_variant::zoned);
  // Merging changed the neighbours of joints: orthogonal and diagonal
  // segments that meet get their joint extensions again.
  shape_typ* previous = nullptr;
  for (shape_typ* s = first; s; previous = s, s = s->next) s->extendTowards(previous, false, s->zoned());
  if (trace_output_on) irtu_PrintMessage("zone unspike end");
}
