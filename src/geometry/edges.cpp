/*
 * Turns shapes into winding edges and computes unions, growth and outline offsets of the region
 * they bound. A scan from left to right cuts the edges into slabs at starts, ends and crossings,
 * and after each slab a callback gets the previous slab and the new one, to join or finish the
 * trapezoids between them. Trapezoids come out as consecutive lower and upper edges; growing and
 * offsetting alter such results and sweep again. A sweep needs edges sorted by edge_compare, and
 * sweeps share one heap, so a callback must not start another.
 */
#include "geometry/edges.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "geometry/area_points.h"
#include "geometry/path_outlines.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "runtime/assertions.h"
#include "runtime/heaps.h"
#include "runtime/memory_groups.h"
#include "runtime/pool.h"
#include "runtime/event_hooks.h"

// Positive when the walk from point 1 through point 2 to point 3 turns left, negative when it
// turns right, 0 when the points are in line: (0,0), (1,0), (1,1) gives 1.
int orientation_sign(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  int64_t a = static_cast<int64_t>(y1) - y2, b = static_cast<int64_t>(x3) - x2;
  int64_t c = static_cast<int64_t>(x1) - x2, d = static_cast<int64_t>(y3) - y2;
  // Each difference can need 33 bits, so a product may not fit in 64.
  long double v = static_cast<long double>(a) * b - static_cast<long double>(c) * d;
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Stores an edge left to right, a vertical one top to bottom, and keeps the walking direction in
// the winding. In an outline walked clockwise the bottom runs leftwards and gets 1 while the top
// gets -1, so adding windings from below upwards gives 1 inside and 0 above. A zero-length edge
// gets 0.
void make_edge(edge_typ* out, int32_t px, int32_t py, int32_t qx, int32_t qy) {
  bool forward = px < qx || (px == qx && qy < py);
  bool backward = px > qx || (px == qx && qy > py);
  if (forward) {
    out->x1 = px, out->y1 = py, out->x2 = qx, out->y2 = qy, out->winding = -1;
  } else if (backward) {
    out->x1 = qx, out->y1 = qy, out->x2 = px, out->y2 = py, out->winding = 1;
  } else {
    out->x1 = out->x2 = px, out->y1 = out->y2 = py, out->winding = 0;
  }
}

void make_edge(edge_typ* out, const point_typ& p, const point_typ& q) { make_edge(out, p.x, p.y, q.x, q.y); }

void sort_edges(edge_typ* edges, int count) {
  if (count > 1)
    std::sort(edges, edges + count, [](const edge_typ& a, const edge_typ& b) { return edge_compare(a, b) < 0; });
}

bool edge_list_grow(edge_list* list, int n) {
  if (!list) {
    report_unexpected_condition("geometry/edges", __LINE__, "edges == NULL");
    return false;
  }
  if (n <= 0 || list->count + n <= list->capacity) return true;
  int want = list->count + n;
  int capacity = ((want + kEdgeChunk - 1) / kEdgeChunk) * kEdgeChunk;
  // The array may move here, so pointers into the items do not survive growth.
  list->items = static_cast<edge_typ*>(zor_realloc(list->items, sizeof(edge_typ) * static_cast<size_t>(capacity)));
  list->capacity = capacity;
  return true;
}

bool edge_list_append(edge_list* list, const edge_typ& edge) {
  if (!edge_list_grow(list, 1)) return false;
  list->items[list->count++] = edge;
  return true;
}

void edge_list_free(edge_list* list) {
  if (!list) return;
  std::free(list->items);
  list->items = nullptr;
  list->count = list->capacity = 0;
}

// -- shape edges ---------------------------------------------------------------------

namespace {

// A polygon border is a run of PATH shapes in the list: the first carries the start mark, and the
// run lasts as long as this holds.
bool continues_border(const shape_typ* s) {
  return s && s->shapeKind() == PATH && s->polygonShape() && !s->polygonStart();
}

// Adds a polygon border's edges as if it were drawn clockwise, whichever way it was drawn, and
// leaves the cursor on the first shape after the run.
void border_edges(edge_list* list, shape_typ** cursor, bool skip_vertical) {
  std::vector<const shape_typ*> pieces;
  shape_typ* s = *cursor;
  do {
    // Pieces of no length are dropped, since a repeated point would spoil the turn test below.
    if (s->xpt != s->xsize || s->ypt != s->ysize) pieces.push_back(s);
    s = s->next;
  } while (continues_border(s));
  *cursor = s;
  int n = static_cast<int>(pieces.size());
  if (n == 0) return;
  int k = 0;
  // The leftmost, then lowest, vertex is an outer corner of the polygon, so the turn there tells
  // the sense of the whole border.
  for (int i = 1; i < n; ++i)
    if (pieces[i]->xpt < pieces[k]->xpt || (pieces[i]->xpt == pieces[k]->xpt && pieces[i]->ypt < pieces[k]->ypt)) k = i;
  const shape_typ* at = pieces[k];
  const shape_typ* prev = pieces[(k + n - 1) % n];
  const shape_typ* next = pieces[(k + 1) % n];
  // For a clockwise square from (0,0) via (0,1), the previous vertex is (1,0) and the next (0,1);
  // the result is 1 and the pieces are kept as drawn. A negative result swaps their ends.
  int turn = orientation_sign(at->xpt, at->ypt, prev->xpt, prev->ypt, next->xpt, next->ypt);
  if (!edge_list_grow(list, n)) return;
  for (const shape_typ* p : pieces) {
    if (skip_vertical && p->xpt == p->xsize) continue;
    edge_typ e;
    if (turn >= 0) make_edge(&e, p->xpt, p->ypt, p->xsize, p->ysize);
    else make_edge(&e, p->xsize, p->ysize, p->xpt, p->ypt);
    list->items[list->count++] = e;
  }
}

}  // namespace

// Adds the outline of the shape under the cursor and moves the cursor past it; a polygon border
// takes its whole run at once. A shape that yields no edges still moves the cursor, so a loop over
// the list advances.
void shape_edges(edge_list* list, shape_typ** cursor, bool skip_vertical) {
  shape_typ* s = cursor ? *cursor : nullptr;
  if (!s) return;
  int kind = s->shapeKind();
  if (kind == PATH && s->polygonShape() && s->polygonStart()) {
    border_edges(list, cursor, skip_vertical);
    return;
  }
  *cursor = s->next;
  if (kind == RECTANGLE && !s->polygonShape()) {
    // The corners run clockwise from the lower left, which gives the bottom winding 1 and the top
    // -1.
    int32_t xs[4] = {s->xlo, s->xlo, s->xhi, s->xhi};
    int32_t ys[4] = {s->ylo, s->yhi, s->yhi, s->ylo};
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) & 3;
      if (skip_vertical && xs[i] == xs[j]) continue;
      edge_typ e;
      make_edge(&e, xs[i], ys[i], xs[j], ys[j]);
      if (!edge_list_append(list, e)) return;
    }
  } else if (kind == PATH) {
    int32_t xs[4], ys[4];
    shape_outline_points(s, xs, ys);
    for (int i = 0; i < 4; ++i) {
      int j = (i + 1) & 3;
      if (skip_vertical && xs[i] == xs[j]) continue;
      edge_typ e;
      make_edge(&e, xs[i], ys[i], xs[j], ys[j]);
      if (!edge_list_append(list, e)) return;
    }
  }
}

// -- the sweep -----------------------------------------------------------------------

namespace {

using wide = __int128;

sweep_event event_of(const edge_typ& e) {
  sweep_event ev;
  ev.e = e;
  // These stay the full edge's differences when the piece is cut later; order and crossings are
  // decided by them exactly, not by the rounded slope.
  ev.dx = static_cast<int64_t>(e.x2) - e.x1;
  ev.dy = static_cast<int64_t>(e.y2) - e.y1;
  if (e.x1 == e.x2) {
    ev.slope = 2147483647.0, ev.intercept = 0;
  } else if (e.y1 == e.y2) {
    ev.slope = 0, ev.intercept = e.y1;
  } else {
    ev.slope = static_cast<double>(static_cast<int64_t>(e.y1) - e.y2) / static_cast<double>(static_cast<int64_t>(e.x1) - e.x2);
    ev.intercept = e.y1 - e.x1 * ev.slope;
  }
  return ev;
}

// A piece of an edge in the sweep: the event plus the point the edge's line
// was taken from, so that every piece of one edge follows the same line.
struct piece {
  sweep_event ev;
  int64_t x0 = 0, y0 = 0;
};

piece piece_of(const edge_typ& e) {
  piece p;
  p.ev = event_of(e);
  p.x0 = e.x1, p.y0 = e.y1;
  return p;
}

// y of the piece's line at x, truncated toward zero.
int32_t y_at(const piece& p, int64_t x) {
  // The ends are returned as stored because a cut end is already rounded and need not lie on the
  // line.
  if (x == p.ev.e.x1) return p.ev.e.y1;
  if (x == p.ev.e.x2) return p.ev.e.y2;
  if (p.ev.dy == 0) return p.ev.e.y1;
  // The line runs through the original start, so rounding does not build up from cut to cut. From
  // (0,0) to (3,2), x = 2 gives 4 / 3, hence 1.
  wide num = static_cast<wide>(p.y0) * p.ev.dx + static_cast<wide>(p.ev.dy) * (x - p.x0);
  return static_cast<int32_t>(num / p.ev.dx);
}

int slope_order(const sweep_event& a, const sweep_event& b) {
  // Compares dy / dx by cross-multiplying, which holds only for positive dx; vertical edges never
  // enter the running pieces.
  wide l = static_cast<wide>(a.dy) * b.dx, r = static_cast<wide>(b.dy) * a.dx;
  return l < r ? -1 : (l > r ? 1 : 0);
}

// Whether the line of a lies strictly above the line of b at x.
bool line_above(const piece& a, const piece& b, int64_t x) {
  // Both heights are kept as fractions over their dx, so the comparison is free of rounding.
  wide ya = static_cast<wide>(a.y0) * a.ev.dx + static_cast<wide>(a.ev.dy) * (x - a.x0);
  wide yb = static_cast<wide>(b.y0) * b.ev.dx + static_cast<wide>(b.ev.dy) * (x - b.x0);
  return ya * b.ev.dx > yb * a.ev.dx;
}

// The floor of the x where the lines of a and b meet (they are not parallel).
int64_t crossing_x(const piece& a, const piece& b) {
  wide num = static_cast<wide>(b.y0 - a.y0) * a.ev.dx * b.ev.dx + static_cast<wide>(a.ev.dy) * b.ev.dx * a.x0 -
             static_cast<wide>(b.ev.dy) * a.ev.dx * b.x0;
  wide den = static_cast<wide>(a.ev.dy) * b.ev.dx - static_cast<wide>(b.ev.dy) * a.ev.dx;
  if (den < 0) num = -num, den = -den;
  wide q = num / den;
  // Division truncates toward zero, so a negative inexact quotient is stepped down: -7 / 2 gives
  // -3 and becomes -4.
  if (num % den != 0 && num < 0) --q;
  return static_cast<int64_t>(q);
}

// The one heap and event allocator that every sweep uses, made on first use and kept from then on.
struct sweep_state {
  memGroup* group = nullptr;
  memAllocator* events = nullptr;
  hppArray* heap = nullptr;
};

int heap_compare(const void* a, const void* b, void*) {
  return edge_compare(static_cast<const piece*>(a)->ev.e, static_cast<const piece*>(b)->ev.e);
}

sweep_state& sweep() {
  static sweep_state* s = [] {
    auto* st = new sweep_state;
    st->group = memCreateGroup("edge sweep");
    st->events = memCreateAllocator(st->group, sizeof(piece), 1024, "sweep event");
    st->heap = hppCreate(1024, st->group);
    hppSetCompare(st->heap, heap_compare);
    st->heap->count = 0;
    return st;
  }();
  return *s;
}

// The heap holds its own copy of the piece, taken from the event allocator and given back by
// heap_pop or heap_clear.
void heap_push(const piece& p) {
  sweep_state& s = sweep();
  hppArray* h = s.heap;
  if (h->count == h->capacity) {
    int capacity = h->capacity * 2 + 16;
    void** items = static_cast<void**>(memGroupAlloc(sizeof(void*) * static_cast<size_t>(capacity), s.group));
    if (h->count) std::memcpy(items, h->items, sizeof(void*) * static_cast<size_t>(h->count));
    if (h->items) memFreeToGroup(h->items, s.group);
    h->items = items;
    h->capacity = capacity;
  }
  auto* copy = static_cast<piece*>(memAlloc(s.events));
  *copy = p;
  h->items[h->count++] = copy;
  hppSiftUp(h, h->count - 1);
}

// The heap must not be empty. The piece is copied out before its record is freed.
piece heap_pop() {
  sweep_state& s = sweep();
  hppArray* h = s.heap;
  auto* top = static_cast<piece*>(h->items[0]);
  piece p = *top;
  memFree(s.events, top);
  h->items[0] = h->items[--h->count];
  if (h->count > 1) hppSiftDown(h, 0, h->count);
  return p;
}

void heap_clear() {
  sweep_state& s = sweep();
  while (s.heap->count > 0) memFree(s.events, s.heap->items[--s.heap->count]);
}

// Cuts p at x: p ends there, the returned piece runs on from there.
piece cut_at(piece& p, int64_t x) {
  // Copied before p is shortened, so the rest keeps the old right end, the winding and the line's
  // origin. Both parts share the same rounded y and meet without a gap.
  piece rest = p;
  int32_t y = y_at(p, x);
  p.ev.e.x2 = static_cast<int32_t>(x), p.ev.e.y2 = y;
  rest.ev.e.x1 = static_cast<int32_t>(x), rest.ev.e.y1 = y;
  return rest;
}

// Order from bottom to top just right of a common start x: by height, then slope. Pieces on one
// line thus end up next to each other, the shorter first.
bool piece_before(const piece& a, const piece& b) {
  if (a.ev.e.y1 != b.ev.e.y1) return a.ev.e.y1 < b.ev.e.y1;
  int s = slope_order(a.ev, b.ev);
  if (s != 0) return s < 0;
  return a.ev.e.x2 < b.ev.e.x2;
}

}  // namespace

// Returns how many edges the callbacks added to the result. Pieces that reach beyond the current
// slab are cut and carried over; pieces that resume at a later x go through the heap and mix with
// the remaining input there.
int edge_sweep(int count, const edge_typ* sorted, edge_list* result, slab_callback callback) {
  if (count <= 0 || !sorted) return 0;
  int before = result ? result->count : 0;
  heap_clear();
  int index = 0;
  // The smallest event of the input and the heap: where it starts, and
  // taking it.
  auto heap_first = [&]() {
    hppArray* h = sweep().heap;
    // On a tie the input edge is taken before the heap's.
    return h->count > 0 &&
           (index >= count || edge_compare(static_cast<piece*>(h->items[0])->ev.e, sorted[index]) < 0);
  };
  auto next_x = [&](int64_t& x) -> bool {
    if (heap_first()) {
      x = static_cast<piece*>(sweep().heap->items[0])->ev.e.x1;
      return true;
    }
    if (index >= count) return false;
    x = sorted[index].x1;
    return true;
  };
  auto take = [&](piece& out) {
    if (heap_first()) out = heap_pop();
    else out = piece_of(sorted[index++]);
  };

  std::vector<piece> current, following, fresh, merged;
  slab_list previous, slab;
  piece ev;
  int64_t b = sorted[0].x1;
  int64_t nx_event = 0;
  for (;;) {
    // New pieces that start here, merged into the running ones (which stay
    // in order from slab to slab but for pieces that met at this point).
    fresh.clear();
    while (next_x(nx_event) && nx_event <= b) {
      take(ev);
      // Vertical edges bound no slab from below or above; where the outline needs them,
      // emit_outline_edges finds them again from the slabs.
      if (ev.ev.e.x1 == ev.ev.e.x2) continue;
      if (ev.ev.e.x1 < b) {
        // Only a piece that began before the scan position (never expected):
        // keep what lies ahead of it.
        if (ev.ev.e.x2 <= b) continue;
        ev = cut_at(ev, b);
      }
      fresh.push_back(ev);
    }
    // Insertion sort suits a list that is nearly in order, and std::merge below needs it fully
    // sorted.
    for (size_t i = 1; i < current.size(); ++i)
      for (size_t k = i; k > 0 && piece_before(current[k], current[k - 1]); --k) std::swap(current[k], current[k - 1]);
    if (!fresh.empty()) {
      std::sort(fresh.begin(), fresh.end(), piece_before);
      merged.clear();
      std::merge(current.begin(), current.end(), fresh.begin(), fresh.end(), std::back_inserter(merged), piece_before);
      current.swap(merged);
    }
    // Pieces on one line from one point become one piece.
    size_t w = 0;
    for (size_t i = 0; i < current.size(); ++i) {
      piece& p = current[i];
      if (w > 0) {
        piece& q = current[w - 1];
        // A lower box's top of winding -1 over x 0 to 10 and an upper box's bottom of winding 1
        // over 0 to 6 are cut at 6 and sum to 0, so the shared part vanishes. The rest, 6 to 10,
        // returns from the heap with -1.
        if (q.ev.e.y1 == p.ev.e.y1 && slope_order(q.ev, p.ev) == 0) {
          if (p.ev.e.x2 > q.ev.e.x2) heap_push(cut_at(p, q.ev.e.x2));
          else if (q.ev.e.x2 > p.ev.e.x2) heap_push(cut_at(q, p.ev.e.x2));
          q.ev.e.winding += p.ev.e.winding;
          continue;
        }
      }
      current[w++] = p;
    }
    current.resize(w);
    current.erase(std::remove_if(current.begin(), current.end(), [](const piece& p) { return p.ev.e.winding == 0; }),
                  current.end());
    // Neighbours that cross before they end are cut where they cross.
    for (size_t i = 0; i + 1 < current.size(); ++i) {
      piece& a = current[i];
      piece& c = current[i + 1];
      int64_t m = std::min(a.ev.e.x2, c.ev.e.x2);
      // The first of two neighbours is the lower at b, so finding it above at their nearer end
      // means they cross. With the end at b + 1 no whole column is left in between to cut at.
      if (m <= b + 1 || slope_order(a.ev, c.ev) == 0 || !line_above(a, c, m)) continue;
      int64_t x = crossing_x(a, c);
      // The crossing is rounded down and may fall on b itself; one column further keeps both
      // pieces from having zero width and the scan moving.
      if (x <= b) x = b + 1;
      if (x >= m) continue;
      heap_push(cut_at(a, x));
      heap_push(cut_at(c, x));
    }
    // Asked again because the cuts above may have put an earlier start on the heap.
    bool more = next_x(nx_event);
    if (current.empty()) {
      // Nothing runs on across this gap, so an empty slab makes the callback finish what is open
      // before the scan jumps to the next start.
      slab.clear();
      callback(previous, slab, result);
      previous.swap(slab);
      if (!more) break;
      b = nx_event;
      continue;
    }
    // The slab reaches to the nearest end or start, so the same pieces span its whole width.
    int64_t nx = current.front().ev.e.x2;
    for (const piece& p : current) nx = std::min<int64_t>(nx, p.ev.e.x2);
    if (more) nx = std::min<int64_t>(nx, nx_event);
    following.clear();
    for (piece& p : current)
      if (p.ev.e.x2 > nx) following.push_back(cut_at(p, nx));
    // The slab's boundaries, bottom to top.
    slab.clear();
    int d = 0;
    for (const piece& p : current) {
      int e = d + p.ev.e.winding;
      // d and e are the winding counts below and above the piece. Two overlapping boxes give
      // counts 0, 1, 2, 1, 0, and only the first and last edges are kept, which makes the union. A
      // step from 1 straight to -1 closes one stretch and opens another, so the edge is entered
      // twice and the list stays in pairs.
      if ((d == 0 && e != 0) || (d < 0 && e >= 0) || (d > 0 && e <= 0)) {
        slab.push_back(p.ev);
        if (d != 0 && e != 0) slab.push_back(p.ev);
      }
      d = e;
    }
    callback(previous, slab, result);
    previous.swap(slab);
    current.swap(following);
    b = nx;
  }
  slab.clear();
  callback(previous, slab, result);
  heap_clear();
  return result ? result->count - before : 0;
}

// -- the callbacks ---------------------------------------------------------------------

extern bool slab_match_failed;

namespace {

int trapezoid_callback_count = 0;

void emit_pair(const sweep_event& lower, const sweep_event& upper, edge_list* result) {
  // A lower edge with winding of 0 or less opens a stretch with a negative count, which is not
  // part of the region.
  if (lower.e.winding <= 0 || !result) return;
  edge_typ lo = lower.e, up = upper.e;
  lo.winding = 1, up.winding = -1;
  if (lo.x2 < lo.x1 || up.y2 < lo.y2 || up.y1 < lo.y1) {
    // A pair the sweep could not keep in order: the area it held is lost, so
    // the caller hears of it.
    if (lo.x2 != lo.x1) slab_match_failed = true;
    return;
  }
  // The two edges must stay adjacent, lower first: rotated_sides reads them back in twos.
  if (!edge_list_grow(result, 2)) return;
  result->items[result->count++] = lo;
  result->items[result->count++] = up;
}

// Walks the pairs that end at the common x (left) against those that start
// there (right): a left pair whose sides run on into a right pair hands its
// start over to it; every other left pair is finished.
void match_pairs(slab_list& left, slab_list& right, edge_list* result, std::vector<sweep_event>* joined) {
  size_t i = 0, j = 0;
  while (i < left.size()) {
    // The lists must hold whole pairs; a single edge left over ends the walk and raises
    // slab_match_failed.
    if (i + 1 >= left.size()) {
      report_unexpected_condition("zor_trapezoid", __LINE__, "The (left) output segment does not have a match.");
      slab_match_failed = true;
      return;
    }
    sweep_event& l0 = left[i];
    sweep_event& l1 = left[i + 1];
    if (j >= right.size()) {
      emit_pair(l0, l1, result);
      i += 2;
      continue;
    }
    if (j + 1 >= right.size()) {
      report_unexpected_condition("zor_trapezoid", __LINE__, "The (right) output segment does not have a match.");
      slab_match_failed = true;
      return;
    }
    sweep_event& r0 = right[j];
    sweep_event& r1 = right[j + 1];
    // Both lists run bottom to top, so they are walked like a merge. A right pair starting below
    // the left one's end continues nothing and stays as it is.
    if (l0.e.y2 > r0.e.y1) {
      j += 2;
      continue;
    }
    if (l0.e.y2 < r0.e.y1) {
      emit_pair(l0, l1, result);
      i += 2;
      continue;
    }
    // At equal heights the pairs join only if both sides keep their slope and the tops meet. A box
    // from x 0 to 10 cut at 4 by another shape's start hands its start 0 to the right pair, so it
    // comes out once and not as two trapezoids.
    if (slope_order(l0, r0) == 0 && slope_order(l1, r1) == 0 && l1.e.y2 == r1.e.y1 &&
        (l0.e.winding > 0) == (r0.e.winding > 0)) {
      r0.e.x1 = l0.e.x1, r0.e.y1 = l0.e.y1;
      r1.e.x1 = l1.e.x1, r1.e.y1 = l1.e.y1;
      if (joined) joined->push_back(r0);
    } else {
      emit_pair(l0, l1, result);
    }
    i += 2;
    j += 2;
  }
}

}  // namespace

// The code here only ever sets this, so a raised flag outlasts the sweep that raised it.
bool slab_match_failed = false;

void match_trapezoid_segments(slab_list& left, slab_list& right, edge_list* result) {
  match_pairs(left, right, result, nullptr);
}

// Like match_trapezoid_segments, but every 101st call also handles pending events, so that a long
// union keeps responding.
void emit_trapezoid_pairs(slab_list& left, slab_list& right, edge_list* result) {
  if (++trapezoid_callback_count > 100) {
    process_pending_events();
    trapezoid_callback_count = 0;
  }
  match_pairs(left, right, result, nullptr);
}

namespace {

// The intervals covered (positive winding) by a slab list, on the left side
// (ends, y2) or the right side (starts, y1).
void covered(const slab_list& list, bool ends, std::vector<std::pair<int32_t, int32_t>>& out) {
  out.clear();
  for (size_t i = 0; i + 1 < list.size(); i += 2) {
    if (list[i].e.winding <= 0) continue;
    int32_t lo = ends ? list[i].e.y2 : list[i].e.y1;
    int32_t hi = ends ? list[i + 1].e.y2 : list[i + 1].e.y1;
    if (hi <= lo) continue;
    // Touching stretches are merged, 0 to 5 and 5 to 8 into 0 to 8, so that no vertical piece
    // appears between them. This relies on the bottom-to-top order of the list.
    if (!out.empty() && out.back().second >= lo) out.back().second = std::max(out.back().second, hi);
    else out.emplace_back(lo, hi);
  }
}

void vertical_piece(edge_list* result, int32_t x, int32_t lo, int32_t hi, int winding) {
  if (hi <= lo) return;
  edge_typ e;
  // Stored top to bottom with winding 1 on the region's left and -1 on its right, as make_edge
  // does for a clockwise outline.
  e.x1 = e.x2 = x, e.y1 = hi, e.y2 = lo, e.winding = winding;
  edge_list_append(result, e);
}

}  // namespace

// Gives the full outline: the vertical pieces at the common x as well as the lower and upper
// pairs.
void emit_outline_edges(slab_list& left, slab_list& right, edge_list* result) {
  // The vertical boundary at the common x: stretches covered on one side only.
  int32_t x = 0;
  bool have_x = false;
  if (!left.empty()) x = left.front().e.x2, have_x = true;
  else if (!right.empty()) x = right.front().e.x1, have_x = true;
  if (have_x && result) {
    std::vector<std::pair<int32_t, int32_t>> l, r;
    covered(left, true, l);
    covered(right, false, r);
    // Walk the elementary stretches between all interval ends.
    std::vector<int32_t> ys;
    for (auto& v : l) ys.push_back(v.first), ys.push_back(v.second);
    for (auto& v : r) ys.push_back(v.first), ys.push_back(v.second);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    auto in = [](const std::vector<std::pair<int32_t, int32_t>>& v, int32_t lo, int32_t hi) {
      for (auto& s : v)
        if (s.first <= lo && hi <= s.second) return true;
      return false;
    };
    int32_t run_lo = 0, run_hi = 0;
    int run_w = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
      bool a = in(l, ys[k], ys[k + 1]), c = in(r, ys[k], ys[k + 1]);
      // Covered on the left only means the region ends here. With 0 to 10 covered on the left and
      // 4 to 10 on the right, the stretch 0 to 4 gets -1.
      int w = a == c ? 0 : (a ? -1 : 1);
      // Adjoining stretches of the same sign grow into one vertical piece.
      if (w != 0 && w == run_w && run_hi == ys[k]) {
        run_hi = ys[k + 1];
        continue;
      }
      if (run_w != 0) vertical_piece(result, x, run_lo, run_hi, run_w);
      run_w = w, run_lo = ys[k], run_hi = ys[k + 1];
    }
    if (run_w != 0) vertical_piece(result, x, run_lo, run_hi, run_w);
  }
  // This must come last: joining overwrites the start points of the right list, which the vertical
  // pieces above are worked out from.
  match_pairs(left, right, result, nullptr);
}

// -- unions ------------------------------------------------------------------------------

int edge_union(int count, edge_typ* edges, edge_list* result) {
  if (count <= 0) return 0;
  // Reorders the caller's array in place.
  sort_edges(edges, count);
  return edge_sweep(count, edges, result, emit_trapezoid_pairs);
}

// Width times the difference of the mean heights; both edges must span the same x range. A lower
// edge (0,0) to (4,2) under an upper one at y 6 gives 4 * (6 - 1) = 20.
double trapezoid_area(const edge_typ& lower, const edge_typ& upper) {
  double w = static_cast<double>(lower.x2) - lower.x1;
  double hu = (static_cast<double>(upper.y1) + upper.y2) / 2.0;
  double hl = (static_cast<double>(lower.y1) + lower.y2) / 2.0;
  return w * (hu - hl);
}

// Sense -1 turns counter-clockwise, (1,0) to (0,1); any other value turns clockwise, so -1 and 1
// undo each other.
void rotate_point_quarter(int32_t& x, int32_t& y, int sense) {
  int32_t ox = x, oy = y;
  if (sense == -1) x = -oy, y = ox;
  else x = oy, y = -ox;
}

void trapezoid_outline_edges(const edge_typ& lower, const edge_typ& upper, int sense, edge_typ out[4]) {
  int32_t lsx = lower.x1, lsy = lower.y1, lex = lower.x2, ley = lower.y2;
  int32_t usx = upper.x1, usy = upper.y1, uex = upper.x2, uey = upper.y2;
  rotate_point_quarter(lsx, lsy, sense);
  rotate_point_quarter(lex, ley, sense);
  rotate_point_quarter(usx, usy, sense);
  rotate_point_quarter(uex, uey, sense);
  // The corners are walked clockwise from the lower left. A turn does not change that sense, so
  // make_edge assigns the right windings in the turned position too.
  make_edge(&out[0], lsx, lsy, usx, usy);
  make_edge(&out[1], usx, usy, uex, uey);
  make_edge(&out[2], uex, uey, lex, ley);
  make_edge(&out[3], lex, ley, lsx, lsy);
}

// Upper edges, with winding 0 or less, move up and lower edges down, so a positive amount grows
// the region in y.
void edge_shift_across(edge_typ& edge, int32_t amount) {
  if (edge.winding <= 0) edge.y1 += amount, edge.y2 += amount;
  else edge.y1 -= amount, edge.y2 -= amount;
}

namespace {

// The union of the region given as trapezoid pairs, turned a quarter in that
// sense, each side moved across by grow (vertical sides dropped).
void rotated_sides(const edge_list& pairs, int sense, int32_t grow, std::vector<edge_typ>& out) {
  for (int i = 0; i + 1 < pairs.count; i += 2) {
    edge_typ sides[4];
    trapezoid_outline_edges(pairs.items[i], pairs.items[i + 1], sense, sides);
    for (edge_typ& e : sides) {
      // The sweep would ignore vertical sides, and moving them in y has no meaning.
      if (e.x1 == e.x2) continue;
      if (grow) edge_shift_across(e, grow);
      out.push_back(e);
    }
  }
}

int union_into(std::vector<edge_typ>& edges, edge_list* result) {
  return edge_union(static_cast<int>(edges.size()), edges.data(), result);
}

}  // namespace

// Grows the region in y, then turns it a quarter and grows it in y again, which is growth in the
// original x. Negative amounts count as zero.
int edge_union_bloat(int count, edge_typ* edges, edge_list* result, int32_t grow_x, int32_t grow_y) {
  if (count <= 0) return 0;
  grow_x = std::max(grow_x, 0);
  grow_y = std::max(grow_y, 0);
  if (grow_x == 0 && grow_y == 0) return edge_union(count, edges, result);
  std::vector<edge_typ> work(edges, edges + count);
  // Each trapezoid of the region moved across by grow_y in y covers the
  // region grown in y; turned a quarter, the same grows it in x.
  for (edge_typ& e : work) edge_shift_across(e, grow_y);
  edge_list grown;
  union_into(work, &grown);
  if (grow_x == 0) {
    int before = result->count;
    for (int i = 0; i < grown.count; ++i) edge_list_append(result, grown.items[i]);
    edge_list_free(&grown);
    return result->count - before;
  }
  work.clear();
  // A box with x 0 to 10 and y 0 to 4 turns to x -4 to 0 and y 0 to 10; with grow_x 2 its y
  // becomes -2 to 12.
  rotated_sides(grown, -1, grow_x, work);
  edge_list_free(&grown);
  edge_list rotated;
  union_into(work, &rotated);
  work.clear();
  // Turned back without further growth, that box has x -2 to 12 and y 0 to 4; the last union cuts
  // the region into upright trapezoids again.
  rotated_sides(rotated, 1, 0, work);
  edge_list_free(&rotated);
  return union_into(work, result);
}

// Computes the union upright and turned a quarter and keeps the one with the smaller
// shared_cut_length; a tie goes to the turned one.
int edge_union_best_orientation(int count, edge_typ* edges, edge_list* result) {
  if (count <= 0) return 0;
  edge_list a;
  edge_union(count, edges, &a);
  std::vector<edge_typ> work;
  rotated_sides(a, -1, 0, work);
  edge_list b;
  union_into(work, &b);
  edge_list* keep = &a;
  if (!(shared_cut_length(a.items, a.count) < shared_cut_length(b.items, b.count))) {
    // Only the coordinates are turned back. In these results a pair therefore bounds its trapezoid
    // from left and right, the lower edge having become the left side.
    for (int i = 0; i < b.count; ++i) {
      rotate_point_quarter(b.items[i].x1, b.items[i].y1, 1);
      rotate_point_quarter(b.items[i].x2, b.items[i].y2, 1);
    }
    keep = &b;
  }
  int before = result->count;
  if (edge_list_grow(result, keep->count)) {
    std::memcpy(result->items + result->count, keep->items, sizeof(edge_typ) * static_cast<size_t>(keep->count));
    result->count += keep->count;
  }
  edge_list_free(&a);
  edge_list_free(&b);
  return result->count - before;
}

// -- offset of the union's outline ------------------------------------------------------------

namespace {

// A boundary segment with its walking direction, region on the right; used marks it as already
// taken into a ring.
struct directed {
  int32_t x1, y1, x2, y2;
  bool used;
};

// Adds for one closed outline (clockwise, vertices p) the band between each
// side and the side moved outward by r, so that the bands added to the
// region grow it (r > 0) or, entered with the opposite sense, shrink it.
void offset_edge_outline(const std::vector<std::pair<int32_t, int32_t>>& p, int32_t r, std::vector<edge_typ>& out) {
  size_t n = p.size();
  if (n < 3 || r == 0) return;
  struct line {
    double ox, oy, dx, dy;
  };
  std::vector<line> lines(n);
  for (size_t i = 0; i < n; ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % n];
    double dx = static_cast<double>(b.first) - a.first, dy = static_cast<double>(b.second) - a.second;
    double len = std::sqrt(dx * dx + dy * dy);
    double nx = 0, ny = 0;
    // The outward normal lies to the left of a clockwise side. Sides parallel to an axis are
    // handled apart so that they move by exactly r.
    if (dx == 0) nx = dy > 0 ? -r : r;
    else if (dy == 0) ny = dx > 0 ? r : -r;
    else nx = -r * dy / len, ny = r * dx / len;
    lines[i] = {a.first + nx, a.second + ny, dx, dy};
  }
  std::vector<std::pair<double, double>> q(n);
  for (size_t i = 0; i < n; ++i) {
    const line& u = lines[(i + n - 1) % n];
    const line& v = lines[i];
    double den = u.dx * v.dy - u.dy * v.dx;
    // Parallel neighbours have no single meeting point, so the side's own moved start serves as
    // the corner.
    if (std::fabs(den) < 1e-12) {
      q[i] = {v.ox, v.oy};
      continue;
    }
    // The new corner is where the moved previous side meets this moved side. At corner (0,10) of a
    // square, with r = 2, x = -2 and y = 12 meet at (-2,12).
    double t = ((v.ox - u.ox) * v.dy - (v.oy - u.oy) * v.dx) / den;
    q[i] = {u.ox + t * u.dx, u.oy + t * u.dy};
  }
  auto ip = [](double v) { return static_cast<int32_t>(std::llround(v)); };
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    // Along the left side of a square from (0,0) to (0,10), r = 2 gives a band walked clockwise
    // outside, which counts 1. With r = -2 it lies inside and runs the other way, so it counts -1
    // and cancels the region there.
    int32_t px[4] = {p[i].first, ip(q[i].first), ip(q[j].first), p[j].first};
    int32_t py[4] = {p[i].second, ip(q[i].second), ip(q[j].second), p[j].second};
    for (int k = 0; k < 4; ++k) {
      edge_typ e;
      make_edge(&e, px[k], py[k], px[(k + 1) & 3], py[(k + 1) & 3]);
      if (e.x1 != e.x2) out.push_back(e);
    }
  }
}

}  // namespace

// Takes the outline of the union, links it into closed clockwise rings and adds a band along every
// side; the final union of region and bands is the grown or shrunk region. A distance of 0 adds no
// bands.
int edge_union_offset(int count, edge_typ* edges, int32_t distance, edge_list* result) {
  if (count <= 0) return 0;
  sort_edges(edges, count);
  edge_list outline;
  edge_sweep(count, edges, &outline, emit_outline_edges);
  // Directed boundary segments, clockwise around the region.
  std::vector<directed> segs;
  std::vector<edge_typ> work;
  for (int i = 0; i < outline.count; ++i) {
    const edge_typ& e = outline.items[i];
    // The region itself goes into the last union too, for the bands to add to or cancel.
    if (e.x1 != e.x2) work.push_back(e);
    // Edges with positive winding are stored against their walking direction, so their ends are
    // swapped back to run clockwise.
    if (e.winding > 0) segs.push_back({e.x2, e.y2, e.x1, e.y1, false});
    else segs.push_back({e.x1, e.y1, e.x2, e.y2, false});
  }
  edge_list_free(&outline);
  auto before = [](const directed& a, const directed& b) {
    edge_typ ea{a.x1, a.y1, a.x2, a.y2, 0, 0}, eb{b.x1, b.y1, b.x2, b.y2, 0, 0};
    return edge_compare(ea, eb) < 0;
  };
  std::sort(segs.begin(), segs.end(), before);
  // Finds the first segment starting at the point, or the place where it would be. This depends on
  // edge_compare ordering by x1 and then y1.
  auto first_from = [&](int32_t x, int32_t y) {
    size_t lo = 0, hi = segs.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (segs[mid].x1 < x || (segs[mid].x1 == x && segs[mid].y1 < y)) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
  for (size_t s = 0; s < segs.size(); ++s) {
    if (segs[s].used) continue;
    std::vector<std::pair<int32_t, int32_t>> ring;
    directed cur = segs[s];
    segs[s].used = true;
    int32_t sx = cur.x1, sy = cur.y1;
    ring.emplace_back(sx, sy);
    // Each step takes one more segment, so this bound suffices for the longest ring.
    for (size_t guard = 0; guard <= segs.size(); ++guard) {
      size_t k = first_from(cur.x2, cur.y2);
      long chosen = -1;
      for (; k < segs.size() && segs[k].x1 == cur.x2 && segs[k].y1 == cur.y2; ++k) {
        if (segs[k].used) continue;
        // Where several segments leave the vertex, one lying clockwise of the current choice
        // replaces it, such as one heading south in place of one heading east. A tie keeps the
        // earlier.
        if (chosen < 0 || orientation_sign(segs[k].x2, segs[k].y2, cur.x2, cur.y2, segs[chosen].x2,
                                           segs[chosen].y2) < 0)
          chosen = static_cast<long>(k);
      }
      if (chosen < 0) break;  // closed (or broken: the ring ends here)
      directed& nx = segs[chosen];
      nx.used = true;
      // The slabs cut straight sides into several segments. Those in line are taken together, and
      // only real turns become ring vertices.
      bool collinear = static_cast<int64_t>(cur.x2 - cur.x1) * (nx.y2 - nx.y1) ==
                       static_cast<int64_t>(cur.y2 - cur.y1) * (nx.x2 - nx.x1);
      if (!collinear) ring.emplace_back(cur.x2, cur.y2);
      cur.x2 = nx.x2, cur.y2 = nx.y2;
      if (!collinear) cur.x1 = nx.x1, cur.y1 = nx.y1;
    }
    // The closing vertex may continue the first side.
    if (ring.size() >= 3) {
      auto& a = ring[ring.size() - 1];
      auto& b = ring[0];
      auto& c = ring[1];
      // Tracing may have begun in the middle of a straight side; that first point is no corner and
      // is removed.
      if (static_cast<int64_t>(b.first - a.first) * (c.second - b.second) ==
          static_cast<int64_t>(b.second - a.second) * (c.first - b.first))
        ring.erase(ring.begin());
    }
    offset_edge_outline(ring, distance, work);
  }
  return union_into(work, result);
}
