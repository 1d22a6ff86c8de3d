#include <algorithm>
#include <cmath>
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

namespace {

bool straight_dir(int d) { return d >= DIR_N && d <= DIR_NW; }

int sign_of(int64_t v) { return (v > 0) - (v < 0); }

// The length of an orthogonal or diagonal segment in grid steps.
int64_t steps(const shape_typ* s) {
  return std::max(std::llabs(static_cast<int64_t>(s->xsize) - s->xpt),
                  std::llabs(static_cast<int64_t>(s->ysize) - s->ypt));
}

void move_segment(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const bool zoned = s->zoned();
  if (zoned) irtu_UnzoneShape(s);
  // The segment keeps its direction even when it shrinks to nothing, so
  // that the merge after the fold still takes it in.
  irtu_ModifyWireShape(s, x1, y1, x2, y2, s->dir());
  s->updateBox();
  if (zoned) irtu_ZoneAddShape(s);
}

// A segment a, a turn b and a segment c running back against a, its line
// nearer to a's than the pitch: the wire doubles back on itself where no
// other copper fits between.  The turn moves back along a as far as the
// shorter of the two runs, which shrinks to nothing; the ends of the three
// stay where they were and the new turn lies in copper the wire held.
bool fold_hairpin(shape_typ* a, int32_t pitch) {
  shape_typ* b = a->next;
  shape_typ* c = b ? b->next : nullptr;
  if (!c || !a->isPath() || !b->isPath() || !c->isPath() || a->zlo != b->zlo || b->zlo != c->zlo) return false;
  const int da = a->dir(), db = b->dir(), dc = c->dir();
  if (!straight_dir(da) || !straight_dir(db) || da == dc || !dirs_adjacent(da, dc) || db == da || db == dc)
    return false;
  const int64_t ax = static_cast<int64_t>(a->xsize) - a->xpt, ay = static_cast<int64_t>(a->ysize) - a->ypt;
  const int64_t bx = static_cast<int64_t>(b->xsize) - b->xpt, by = static_cast<int64_t>(b->ysize) - b->ypt;
  const double across = std::fabs(static_cast<double>(ax) * by - static_cast<double>(ay) * bx) / std::hypot(ax, ay);
  if (!(across < pitch)) return false;
  const int64_t t = std::min(steps(a), steps(c));
  if (t == 0) return false;
  const int32_t dx = static_cast<int32_t>(sign_of(ax) * t), dy = static_cast<int32_t>(sign_of(ay) * t);
  move_segment(a, a->xpt, a->ypt, a->xsize - dx, a->ysize - dy);
  move_segment(b, b->xpt - dx, b->ypt - dy, b->xsize - dx, b->ysize - dy);
  move_segment(c, c->xpt - dx, c->ypt - dy, c->xsize, c->ysize);
  return true;
}

}  // namespace

shape_typ* clean_shape_chain(shape_typ* first, int32_t pitch) {
  if (!first) return nullptr;
  unspike_zoned_wires(first);
  // Every fold leaves a segment of no length, which the merge removes: the
  // chain's length bounds the rounds.
  for (int rounds = chain_length(first); rounds > 0; --rounds) {
    bool folded = false;
    for (shape_typ* s = first; s; s = s->next) folded = fold_hairpin(s, pitch) || folded;
    if (!folded) break;
    unspike_zoned_wires(first);
  }
  if (!first->next && zero_length(first)) return nullptr;
  return first;
}
