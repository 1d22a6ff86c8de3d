#include "rules/key_views.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

#include "database/design.h"
#include "database/term.h"
#include "database/wire_utils.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/assertions.h"
#include "runtime/chains.h"
#include "runtime/pool.h"

namespace {

typed_pool& keyview_pool() {
  static typed_pool* p = new typed_pool("keyview_typ", sizeof(keyview_typ), 4096);
  return *p;
}

keyview_typ* new_segment(const keyview_typ& from) {
  void* mem = keyview_pool().alloc();
  if (!mem) return nullptr;
  return new (mem) keyview_typ(from);
}

// The search of one view.
struct key_view {
  shape_typ* psa = nullptr;
  box_typ box;
  int direction = 0;
  int32_t distance = 0;
  int layer = 0;

  bool vertical() const { return direction == KEYVIEW_UP || direction == KEYVIEW_DOWN; }
  int32_t far_side() const {
    switch (direction) {
      case KEYVIEW_UP: return box.yhi;
      case KEYVIEW_DOWN: return box.ylo;
      case KEYVIEW_RIGHT: return box.xhi;
      default: return box.xlo;
    }
  }
  // The near side of a shape across the strip, clipped to the box, and its
  // distance from the strip's near side.
  int32_t near_side(const shape_typ* s) const {
    switch (direction) {
      case KEYVIEW_UP: return std::max(s->ylo, box.ylo);
      case KEYVIEW_DOWN: return std::min(s->yhi, box.yhi);
      case KEYVIEW_RIGHT: return std::max(s->xlo, box.xlo);
      default: return std::min(s->xhi, box.xhi);
    }
  }
  int32_t gap_of(int32_t edge) const {
    int32_t g = 0;
    switch (direction) {
      case KEYVIEW_UP: g = edge - box.ylo; break;
      case KEYVIEW_DOWN: g = box.yhi - edge; break;
      case KEYVIEW_RIGHT: g = edge - box.xlo; break;
      default: g = box.xhi - edge; break;
    }
    return std::max(g, 0);
  }
  // Whether edge a lies nearer the source than edge b.
  bool nearer(int32_t a, int32_t b) const {
    return direction == KEYVIEW_UP || direction == KEYVIEW_RIGHT ? a < b : a > b;
  }
  int32_t along_lo(const shape_typ* s) const { return vertical() ? s->xlo : s->ylo; }
  int32_t along_hi(const shape_typ* s) const { return vertical() ? s->xhi : s->yhi; }
};

bool is_visible_kind(shape_typ* s, const shape_typ* source) {
  if (s == source || s->isFixedTermShape()) return false;
  if (s->objKind() == OBJ_WIRE) return true;
  if (s->objKind() != OBJ_TERM || !s->term()) return false;
  const int node = s->term()->node();
  return node == PIN || node == SMD || node == METAL;
}

// Splits the segment where the shape covers it; the pieces made for this
// shape are skipped.  false when out of records.
bool see_shape(const key_view& kv, keyview_typ* first, shape_typ* s) {
  const int32_t slo = kv.along_lo(s), shi = kv.along_hi(s);
  const int32_t edge = kv.near_side(s);
  for (keyview_typ* seg = first; seg; seg = seg->next) {
    if (!kv.nearer(edge, seg->edge) || !(slo < seg->hi && shi > seg->lo)) continue;
    const int32_t lo = std::max(seg->lo, slo), hi = std::min(seg->hi, shi);
    keyview_typ* last = seg;
    if (hi < seg->hi) {
      keyview_typ* after = new_segment(*seg);
      if (!after) return false;
      after->lo = hi + 1;
      last->next = after;
      seg->hi = hi;
    }
    if (lo > seg->lo) {
      keyview_typ* covered = new_segment(*seg);
      if (!covered) return false;
      covered->lo = lo;
      seg->hi = lo - 1;
      covered->next = seg->next;
      seg->next = covered;
      seg = covered;
    }
    seg->shape = s;
    seg->edge = edge;
    seg->gap = kv.gap_of(edge);
  }
  return true;
}

void remove_next(keyview_typ* prev) {
  keyview_typ* gone = prev->next;
  prev->next = gone->next;
  keyview_pool().free(gone);
}

// Merges neighbours that see the same, then shares the stretch between two
// shapes of one net at one depth between their segments.
keyview_typ* tidy(const key_view& kv, keyview_typ* first) {
  for (keyview_typ* seg = first; seg && seg->next;)
    if (seg->next->shape == seg->shape) {
      seg->hi = seg->next->hi;
      remove_next(seg);
    } else {
      seg = seg->next;
    }
  keyview_typ head;
  head.next = first;
  for (keyview_typ* prev = &head; prev->next && prev->next->next;) {
    keyview_typ* a = prev->next;
    keyview_typ* b = a->next;
    if (!a->shape || !b->shape || a->edge != b->edge || shape_net(a->shape) != shape_net(b->shape)) {
      prev = a;
      continue;
    }
    const int32_t start = std::max({kv.along_lo(a->shape), kv.along_lo(b->shape), a->lo});
    const int32_t end = std::min({kv.along_hi(a->shape), kv.along_hi(b->shape), b->hi});
    if (start > end) {
      prev = a;
      continue;
    }
    const int64_t len_a = static_cast<int64_t>(a->hi) - a->lo, len_b = static_cast<int64_t>(b->hi) - b->lo;
    if (len_b > len_a) {
      b->lo = start;
      a->hi = start - 1;
    } else if (len_a > len_b) {
      a->hi = end;
      b->lo = end + 1;
    } else {
      a->hi = a->hi + (end - start + 1) / 2;
      b->lo = a->hi + 1;
    }
    bool removed = false;
    if (a->lo >= a->hi) {
      remove_next(prev);
      removed = true;
    }
    keyview_typ* before_b = removed ? prev : a;
    if (b->lo >= b->hi) {
      remove_next(before_b);
      removed = true;
    }
    if (!removed) prev = a;
  }
  return head.next;
}

}  // namespace

void free_visible_segments(keyview_typ* list) {
  while (list) {
    keyview_typ* next = list->next;
    keyview_pool().free(list);
    list = next;
  }
}

keyview_typ* find_visible_net_shapes(shape_typ* shape, int direction, int32_t distance, int layer) {
  if (!shape) {
    report_unexpected_condition("ckt_keyview", __LINE__, "psa == NULL");
    return nullptr;
  }
  const int kind = shape->shapeKind();
  const bool orthogonal_path = kind == PATH && (shape->xpt == shape->xsize || shape->ypt == shape->ysize);
  if (!(kind == RECTANGLE || kind == CIRCLE || orthogonal_path)) return nullptr;
  if (direction < KEYVIEW_UP || direction > KEYVIEW_LEFT || distance < 0 || layer < 1) return nullptr;
  key_view kv;
  kv.psa = shape;
  kv.direction = direction;
  kv.distance = distance;
  kv.layer = layer;
  const int64_t d = distance;
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  box_typ& b = kv.box;
  b = box_typ(shape->xlo, shape->ylo, shape->xhi, shape->yhi);
  switch (direction) {
    case KEYVIEW_UP: b.ylo = clamp32(int64_t{shape->yhi} + 1), b.yhi = clamp32(shape->yhi + d + 1); break;
    case KEYVIEW_DOWN: b.ylo = clamp32(shape->ylo - d - 1), b.yhi = clamp32(int64_t{shape->ylo} - 1); break;
    case KEYVIEW_RIGHT: b.xlo = clamp32(int64_t{shape->xhi} + 1), b.xhi = clamp32(shape->xhi + d + 1); break;
    default: b.xlo = clamp32(shape->xlo - d - 1), b.xhi = clamp32(int64_t{shape->xlo} - 1); break;
  }
  const design_box pcb = pcb_boundary_box();
  b.xlo = std::max(b.xlo, pcb.xlo), b.ylo = std::max(b.ylo, pcb.ylo);
  b.xhi = std::min(b.xhi, pcb.xhi), b.yhi = std::min(b.yhi, pcb.yhi);
  if (b.xlo > b.xhi || b.ylo > b.yhi) return nullptr;

  keyview_typ whole;
  whole.lo = kv.vertical() ? b.xlo : b.ylo;
  whole.hi = kv.vertical() ? b.xhi : b.yhi;
  whole.edge = kv.far_side();
  whole.gap = kv.gap_of(whole.edge);
  keyview_typ* first = new_segment(whole);
  if (!first) return nullptr;
  // Every shape ends on the segments it is nearest over, whatever the order
  // it is met in, so one search over the whole strip serves.
  ZoneSearch* z = zone_search_box(b.xlo, b.ylo, b.xhi, b.yhi, layer, 0, 0);
  bool ok = true;
  while (shape_typ* s = zone_search_next(z)) {
    if (s->zlo > layer || s->zhi < layer || !is_visible_kind(s, shape)) continue;
    if (s->xhi < b.xlo || s->xlo > b.xhi || s->yhi < b.ylo || s->ylo > b.yhi) continue;
    if (!see_shape(kv, first, s)) {
      ok = false;
      break;
    }
  }
  z->release();
  if (!ok) {
    free_visible_segments(first);
    return nullptr;
  }
  first = tidy(kv, first);
  const bool reversed = kind == PATH && ((direction <= KEYVIEW_DOWN && shape->xsize < shape->xpt) ||
                                         (direction >= KEYVIEW_RIGHT && shape->ysize < shape->ypt));
  return reversed ? reverse_chain(first) : first;
}
