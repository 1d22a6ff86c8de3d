#include "rules/key_views.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "database/design.h"
#include "database/pour_copper.h"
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

// Splits the segments where the shape covers [slo, shi] along the side
// with its near side at edge; the pieces made for this shape are skipped.
// false when out of records.
bool see_range(const key_view& kv, keyview_typ* first, shape_typ* s, int32_t slo, int32_t shi, int32_t edge) {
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

bool see_shape(const key_view& kv, keyview_typ* first, shape_typ* s) {
  return see_range(kv, first, s, kv.along_lo(s), kv.along_hi(s), kv.near_side(s));
}

// -- pours ---------------------------------------------------------------------------------

int pour_scope_depth = 0;
std::unordered_map<const term_typ*, pour_pieces>& kept_pours() {
  static auto* kept = new std::unordered_map<const term_typ*, pour_pieces>;
  return *kept;
}

// The pour's copper: kept while a scope is open, else worked out anew.
const pour_pieces& pour_copper_of(const term_typ* plane, pour_pieces& scratch) {
  if (pour_scope_depth > 0) {
    auto& kept = kept_pours();
    auto it = kept.find(plane);
    if (it == kept.end()) it = kept.emplace(plane, refilled_pour_pieces(plane)).first;
    return it->second;
  }
  scratch = refilled_pour_pieces(plane);
  return scratch;
}

// A point of the view in its own frame: u along the side, w across it,
// growing away from the source.
struct view_point {
  double u, w;
};

view_point to_view(const key_view& kv, sla_point p) {
  switch (kv.direction) {
    case KEYVIEW_UP: return {double(p.x), double(p.y)};
    case KEYVIEW_DOWN: return {double(p.x), -double(p.y)};
    case KEYVIEW_RIGHT: return {double(p.y), double(p.x)};
    default: return {double(p.y), -double(p.x)};
  }
}

// Whether the point lies inside the copper of the rings (a hole is joined
// to its piece by a slit, so one ring holds both: even-odd crossings).
bool inside_rings(const std::vector<std::vector<view_point>>& rings, double u, double w) {
  bool in = false;
  for (const auto& r : rings) {
    const size_t n = r.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const view_point& a = r[i];
      const view_point& b = r[j];
      if ((a.u > u) == (b.u > u)) continue;
      const double cross = a.w + (u - a.u) * (b.w - a.w) / (b.u - a.u);
      if (cross > w) in = !in;
    }
  }
  return in;
}

// The least w of the edge a-b within u in [ulo, uhi] and w in [wlo, whi],
// or none when it does not pass there.
bool clipped_near_w(view_point a, view_point b, double ulo, double uhi, double wlo, double whi, double& near) {
  double t0 = 0.0, t1 = 1.0;
  const double du = b.u - a.u, dw = b.w - a.w;
  const double p[4] = {-du, du, -dw, dw};
  const double q[4] = {a.u - ulo, uhi - a.u, a.w - wlo, whi - a.w};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  near = std::min(a.w + t0 * dw, a.w + t1 * dw);
  return true;
}

// Sees the pour's copper within the view: the side is cut where the copper's
// outline turns or meets the strip's sides, and over each stretch the
// nearest copper across stands for the pour (the nearest point of a slanted
// edge over the whole stretch).  A pour whose copper cannot be worked out
// hides nothing: the noise is then measured as though it were not there.
bool see_pour(const key_view& kv, keyview_typ* first, shape_typ* s, const term_typ* plane) {
  pour_pieces scratch;
  const pour_pieces& copper = pour_copper_of(plane, scratch);
  if (!copper.ok || copper.rings.empty()) return true;
  const box_typ& b = kv.box;
  const view_point c0 = to_view(kv, {b.xlo, b.ylo}), c1 = to_view(kv, {b.xhi, b.yhi});
  const double ulo = std::min(c0.u, c1.u), uhi = std::max(c0.u, c1.u);
  const double wnear = std::min(c0.w, c1.w), wfar = std::max(c0.w, c1.w);
  std::vector<std::vector<view_point>> rings;
  std::vector<double> cuts = {ulo, uhi};
  for (const sla_ring& r : copper.rings) {
    if (r.size() < 3) continue;
    std::vector<view_point> v;
    v.reserve(r.size());
    for (const sla_point& p : r) v.push_back(to_view(kv, p));
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      const view_point a = v[j], e = v[i];
      if (std::max(a.u, e.u) < ulo || std::min(a.u, e.u) > uhi) continue;
      if (e.u > ulo && e.u < uhi) cuts.push_back(e.u);
      for (double line : {wnear, wfar})
        if ((a.w - line) * (e.w - line) < 0.0) cuts.push_back(a.u + (line - a.w) * (e.u - a.u) / (e.w - a.w));
    }
    rings.push_back(std::move(v));
  }
  // Copper over the whole strip with no outline in it still covers the
  // near side: the crossing test finds it.
  std::vector<int32_t> at;
  for (double c : cuts) {
    if (c < ulo || c > uhi) continue;
    at.push_back(static_cast<int32_t>(std::floor(c)));
    at.push_back(static_cast<int32_t>(std::ceil(c)));
  }
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    const double lo = at[i], hi = at[i + 1];
    double nearest = wfar + 1.0;
    if (inside_rings(rings, (lo + hi) / 2.0, wnear)) nearest = wnear;
    else
      for (const auto& r : rings)
        for (size_t k = 0, j = r.size() - 1; k < r.size(); j = k++) {
          double w;
          if (clipped_near_w(r[j], r[k], lo, hi, wnear, wfar, w)) nearest = std::min(nearest, w);
        }
    if (nearest > wfar) continue;
    const int32_t w = static_cast<int32_t>(std::floor(nearest));
    const int32_t edge = kv.direction == KEYVIEW_UP || kv.direction == KEYVIEW_RIGHT ? w : -w;
    if (!see_range(kv, first, s, at[i], at[i + 1], edge)) return false;
  }
  return true;
}

const term_typ* pour_of(const shape_typ* s) {
  if (s->objKind() != OBJ_TERM || !s->term()) return nullptr;
  return is_pour(s->term()) ? s->term() : nullptr;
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
      // A shape seen by its outline can come nearer along the side: the
      // merged stretch keeps its nearest point.
      if (kv.nearer(seg->next->edge, seg->edge)) seg->edge = seg->next->edge, seg->gap = seg->next->gap;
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

keyview_pour_scope::keyview_pour_scope() { ++pour_scope_depth; }
keyview_pour_scope::~keyview_pour_scope() {
  if (--pour_scope_depth == 0) kept_pours().clear();
}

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
    const term_typ* pour = pour_of(s);
    if (pour ? !see_pour(kv, first, s, pour) : !see_shape(kv, first, s)) {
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
