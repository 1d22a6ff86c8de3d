/*
 * Cuts polygons, circles and trapezoids into rectangles, and cuts rectangular windows out of
 * chains of shapes. decompose_shape and decompose_polygon set mode_state and hand the border to
 * decompose_polygon_parts, which uses cut_window_polygon where the settings allow it and otherwise
 * the slabs of slab_ring. Slab pieces gather on the shape builder's current chain, which
 * saved_chain sets aside and restores. subtract_shapes turns shapes into rectangles and passes
 * them to one of two window cutters. mode_state and forced_step are shared by the whole module, so
 * runs must not overlap.
 */
#include "geometry/polygon_part.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/path_outlines.h"
#include "geometry/polygon_design_hooks.h"
#include "geometry/trapezoid.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

namespace {
typed_pool& polygon_part_pool() {
  // The pool is created on first use and not deleted, so parts freed late, during static
  // destruction, still find it.
  static typed_pool* p = new typed_pool("PolygonPart", sizeof(PolygonPart), 4096, true);
  return *p;
}
typed_pool& polyp_pool() {
  static typed_pool* p = new typed_pool("polyp_typ", sizeof(polyp_typ), 100, true);
  return *p;
}

// The module state of one decomposition run.
struct decomposition_state {
  bool inner = false;
  bool no_centre = false;
  bool cover = false;
  int32_t step = 1;
  bool part_source = false;
};
// Set at the start of a run by decompose_shape or decompose_polygon and read further down by
// slab_ring and the rectangle makers. inner and cover are not both true: the places that set them
// let cover win or clear it. step and part_source follow later, in decompose_polygon_parts.
decomposition_state mode_state;
// The step decompose_polygon asks for, 0 when decompose_step decides.
int32_t forced_step = 0;

constexpr uint32_t kFlag4 = 1u << 4;  // pair mark: cleared on copies
}  // namespace

polygon_design_hook_table polygon_design_hooks;

decomposition_counters& decomposition_stats() {
  static decomposition_counters* c = new decomposition_counters;
  return *c;
}

PolygonPart::PolygonPart() { state |= shape_state::kPolygonPart; }

void PolygonPart::assign(const shape_typ& source) {
  // The source is taken as a plain shape_typ, so there is no wholePolygon to copy; the link is
  // dropped so that it does not go on pointing at the polygon of the former contents.
  shape_typ::operator=(source);
  wholePolygon = nullptr;
}

void PolygonPart::clear() {
  clearToEmpty();
  wholePolygon = nullptr;
}

PolygonPart* new_polygon_part(const shape_typ* tmpl) {
  void* mem = polygon_part_pool().alloc();
  PolygonPart* p = nullptr;
  try {
    // p stays null until the constructor has returned, so the handler runs the destructor only on
    // a finished object and gives the slot back in either case.
    p = new (mem) PolygonPart();
    if (tmpl) {
      p->assign(*tmpl);
      p->setStateBit(kFlag4, false);
      // The copy must not run on into the template's chain; callers link it themselves.
      p->next = nullptr;
    }
  } catch (...) {
    if (p) p->~PolygonPart();
    polygon_part_pool().free(mem);
    throw;
  }
  return p;
}

void free_polygon_part(PolygonPart* part) {
  // The memory belongs to polygon_part_pool, so plain delete must not be used on a part. The part
  // must not be null and must be out of its chain already, as no neighbour is relinked here.
  part->~PolygonPart();
  polygon_part_pool().free(part);
}

// -- constructors -----------------------------------------------------------------------

PolygonPart* polygon_part_rect(void* owner, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo,
                               int zhi) {
  PolygonPart* p = new_polygon_part(nullptr);
  // The sums are formed in 64 bits, since two coordinates near the int32 limit would overflow. The
  // corners are stored as given, so the caller puts the lower one first; polygon_part_make orders
  // them itself.
  set_shape_fields(p, RECTANGLE, owner, objKind, DIR_N, static_cast<int32_t>((static_cast<int64_t>(x1) + x2) / 2),
                   static_cast<int32_t>((static_cast<int64_t>(y1) + y2) / 2), x2 - x1, y2 - y1, 0, x1, y1, x2, y2, zlo,
                   zhi);
  return p;
}

PolygonPart* polygon_part_make(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize, int32_t ysize,
                               int32_t diameter, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2, void* owner, int zlo,
                               int zhi) {
  PolygonPart* p = new_polygon_part(nullptr);
  set_shape_fields(p, kind, owner, objKind, dir, xpt, ypt, xsize, ysize, diameter, std::min(cx1, cx2),
                   std::min(cy1, cy2), std::max(cx1, cx2), std::max(cy1, cy2), zlo, zhi);
  return p;
}

PolygonPart* polygon_part_append(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize,
                                 int32_t ysize, int32_t diameter, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2,
                                 void* owner, const shape_builder_state* context, shape_typ** head, shape_typ** tail,
                                 PolygonPart** out) {
  // Without a layer in the context the part spans 0..1. A context layer of 3 gives 3..3, and a
  // context layer of 0 gives 0..reference.
  int zlo = 0, zhi = 1;
  if (context && context->has_layer) {
    if (context->layer != 0) zlo = zhi = context->layer;
    else zhi = context->reference;
  }
  PolygonPart* p = polygon_part_make(kind, objKind, dir, xpt, ypt, xsize, ysize, diameter, cx1, cy1, cx2, cy2, owner,
                                     zlo, zhi);
  if (!*head) *head = p;
  else if (tail && *tail) (*tail)->next = p;
  else {
    // Without a usable tail the end of the chain has to be found by walking it, so long chains are
    // better built with one.
    shape_typ* last = *head;
    while (last->next) last = last->next;
    last->next = p;
  }
  if (tail) *tail = p;
  if (out) *out = p;
  return p;
}

shape_typ* copy_chain_to_polygon_parts(const shape_typ* chain) {
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  for (const shape_typ* s = chain; s; s = s->next) {
    // next is cleared on each copy, so the new chain ends by itself and the source chain is left
    // as it was.
    PolygonPart* p = new_polygon_part(s);
    if (tail) tail->next = p;
    else head = p;
    tail = p;
  }
  return head;
}

PolygonPart* plain_border_edge(int kind, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo, int zhi,
                               int32_t diameter, bool start) {
  PolygonPart* p = new_polygon_part(nullptr);
  // For an edge, xpt and ypt hold the start and xsize and ysize the end. Direction and box go in
  // as 0 and are worked out by the calls below, which therefore come after the points are set.
  set_shape_fields(p, kind, nullptr, objKind, 0, x1, y1, x2, y2, diameter, 0, 0, 0, 0, zlo, zhi);
  p->setPolygonShape(true);
  p->setPolygonStart(start);
  p->setDirFromPoints();
  p->updateBox();
  return p;
}

PolygonPart* polygon_border_edge(int kind, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo,
                                 int zhi, int32_t diameter, bool start, int undo_id) {
  (void)undo_id;
  return plain_border_edge(kind, objKind, x1, y1, x2, y2, zlo, zhi, diameter, start);
}

shape_typ* rect_to_polygon(shape_typ* rect) {
  int kind = rect->zoned() ? PATH : POLYGON;
  // The corners go from (xlo, ylo) over (xhi, ylo) and (xhi, yhi) to (xlo, yhi), and (i + 1) & 3
  // leads the fourth edge back to the first corner. The rectangle is neither changed nor released.
  int32_t xs[4] = {rect->xlo, rect->xhi, rect->xhi, rect->xlo};
  int32_t ys[4] = {rect->ylo, rect->ylo, rect->yhi, rect->yhi};
  PolygonPart* e[4];
  for (int i = 0; i < 4; ++i)
    e[i] = polygon_border_edge(kind, rect->objKind(), xs[i], ys[i], xs[(i + 1) & 3], ys[(i + 1) & 3], rect->zlo,
                               rect->zhi, 0, i == 0, 0);
  for (int i = 3; i > 0; --i) e[i - 1]->next = e[i];
  // The edges are made without an owner, so the rectangle's own is put on here.
  for (PolygonPart* p : e) p->setOwner(rect->p_object, rect->objKind());
  return e[0];
}

void set_next_with_owner(shape_typ* shape, shape_typ* next, bool with_owner) {
  if (!shape) return;
  if (next == shape && trace_output_on) out_printf("## ptr set to point at itself!!!\n");
  // A wire is handed on through setWire, any other owner through setOwner together with its kind.
  // A null next ends the chain and receives nothing.
  if (with_owner && next) {
    if (shape->objKind() == OBJ_WIRE) next->setWire(shape->wire());
    else next->setOwner(shape->p_object, shape->objKind());
  }
  shape->next = next;
}

void rect_shape_to_polygon_parts(const shape_typ* shape, shape_typ** out) {
  *out = nullptr;
  const shape_typ* first = shape;
  // A chain headed by a zoned rectangle that is not yet a polygon gives four edges, and what
  // follows the rectangle is not looked at. From any other chain only the polygon paths are
  // copied; with none among them the result is null.
  if (first && first->shapeKind() == RECTANGLE && first->zoned() && !first->polygonShape()) {
    int32_t xs[4] = {first->xlo, first->xhi, first->xhi, first->xlo};
    int32_t ys[4] = {first->ylo, first->ylo, first->yhi, first->yhi};
    PolygonPart* e[4];
    for (int i = 0; i < 4; ++i)
      e[i] = plain_border_edge(POLYGON, first->objKind(), xs[i], ys[i], xs[(i + 1) & 3], ys[(i + 1) & 3], first->zlo,
                               first->zhi, 0, i == 0);
    for (int i = 3; i > 0; --i) set_next_with_owner(e[i - 1], e[i], false);
    *out = e[0];
    return;
  }
  shape_typ* tail = nullptr;
  for (const shape_typ* s = first; s; s = s->next) {
    if (s->shapeKind() != PATH || !s->polygonShape()) continue;
    PolygonPart* p = new_polygon_part(s);
    p->next = nullptr;
    p->setPolygonShape(true);
    if (tail) tail->next = p;
    else *out = p;
    tail = p;
  }
}

void ensure_polygon_marks(shape_typ* shape, int marks) {
  if (!shape) return;
  // Marks are only added, bit 1 for the polygon and bit 2 for its start. A bit left at 0 does not
  // clear the mark.
  if ((marks & 1) && !shape->polygonShape()) shape->setPolygonShape(true);
  if ((marks & 2) && !shape->polygonStart()) shape->setPolygonStart(true);
}

// -- the slab decomposition ------------------------------------------------------------------

void set_decompose_inner(bool on) {
  // Inner and covering cuts exclude each other, so cover is cleared even when inner is switched
  // off. no_centre keeps its last value.
  mode_state.inner = on;
  mode_state.cover = false;
}

int32_t decompose_step(const shape_typ* s) {
  // The step does not go below half the edge width. Where no layer width is set, the default
  // pseudo_inch of 2540000 gives 12700, or 50800 in IC mode, and the last max keeps the step
  // positive for very small units.
  int32_t half = s->diameter / 2;
  int32_t b = polygon_layer_width(s->zlo, s->zhi);
  if (b > 0) return std::max(b, half);
  const polygon_design_settings design = polygon_design_now();
  const int32_t pseudo_inch = design.pseudo_inch;
  int32_t base = design.ic_mode ? pseudo_inch / 50 : pseudo_inch / 200;
  return std::max(std::max(base, half), 1);
}

namespace {

polyp_typ* new_polyp(int32_t x, int32_t y) {
  auto* p = new (polyp_pool().alloc()) polyp_typ();
  p->x = x, p->y = y;
  return p;
}
void free_polyp(polyp_typ* p) { polyp_pool().free(p); }

void unlink_polyp(polyp_typ* p) {
  // The ring stays closed round the gap. A caller whose head is p must move it on first, and p may
  // not be read afterwards.
  p->prev->next = p->next;
  p->next->prev = p->prev;
  free_polyp(p);
}

// The current chain of the shape builder, taken over and restored.
struct saved_chain {
  shape_typ* head;
  shape_typ* tail;
  // From here until destruction new shapes form a chain of their own, and then the former chain is
  // put back. take must be called before that, since pieces still on the builder would drop out of
  // reach.
  saved_chain() {
    shape_builder_state& b = shape_builder();
    head = b.head, tail = b.tail;
    b.head = b.tail = nullptr;
  }
  shape_typ* take() {
    shape_builder_state& b = shape_builder();
    shape_typ* r = b.head;
    b.head = b.tail = nullptr;
    return r;
  }
  ~saved_chain() {
    shape_builder_state& b = shape_builder();
    b.head = head, b.tail = tail;
  }
};

// A rectangle of the decomposition on the current chain.
shape_typ* slab_rectangle(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool centre) {
  int32_t cx = centre ? static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2) : 0;
  int32_t cy = centre ? static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2) : 0;
  ++decomposition_stats().rectangles;
  // A polygon part yields polygon parts, any other source plain shapes. Both end up on the
  // builder's chain, where the callers collect them, and both carry OBJ_TERM and no owner unless a
  // caller sets these later.
  if (mode_state.part_source) {
    shape_builder_state& b = shape_builder();
    return polygon_part_append(RECTANGLE, OBJ_TERM, DIR_N, cx, cy, xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi, yhi, nullptr,
                               &b, &b.head, &b.tail, nullptr);
  }
  return create_shape(RECTANGLE, OBJ_TERM, DIR_N, cx, cy, xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi, yhi, nullptr);
}

// One ring of the slab decomposition, cut slab by slab from the bottom.
void slab_ring(polyp_typ* head) {
  // Each round takes the lowest run of vertices, emits a rectangle for the slab above it and moves
  // the run's ends up to the slab's top, so the ring shrinks until it is level or down to two
  // vertices. All nodes are freed here, so the caller's head is invalid afterwards.
  int32_t step = std::max<int32_t>(mode_state.step, 1);
  for (long guard = 0; head && guard < 50000000; ++guard) {
    // Vertices between two neighbours on one horizontal line, and repeated
    // vertices, go.
    int count = 0;
    // Taking out one vertex can make a neighbour superfluous, so counting and scanning start again
    // after each removal. head moves on before its node is freed.
    bool removed = true;
    while (removed) {
      removed = false;
      count = 0;
      polyp_typ* p = head;
      do {
        ++count;
        p = p->next;
      } while (p != head);
      if (count <= 2) break;
      p = head;
      for (int k = 0; k < count; ++k) {
        polyp_typ* n = p->next;
        bool same = (p->x == n->x && p->y == n->y);
        bool flat = p->prev->y == p->y && p->next->y == p->y;
        if (same || flat) {
          if (p == head) head = p->next;
          unlink_polyp(p);
          removed = true;
          break;
        }
        p = n;
      }
    }
    bool level = true;
    for (polyp_typ* p = head->next; p != head; p = p->next)
      if (p->y != head->y) level = false;
    if (count <= 2 || level) break;
    polyp_typ* b = head;
    for (polyp_typ* p = head->next; p != head; p = p->next)
      if (p->y < b->y || (p->y == b->y && p->x < b->x)) b = p;
    int32_t bottom = b->y;
    // j becomes the lowest vertex height above bottom. No slab goes past it, so no vertex lies
    // strictly between a slab's bottom and top, and both sides are straight there.
    int32_t j = INT32_MAX;
    for (polyp_typ* p = head;;) {
      if (p->y > bottom) j = std::min(j, p->y);
      p = p->next;
      if (p == head) break;
    }
    // f ends the bottom run going forward and r ends it going backward; s and d are the first
    // vertices beyond them. When the bottom is a single vertex, f and r are the same node.
    polyp_typ* f = b;
    while (f->next != b && f->next->y == bottom) f = f->next;
    polyp_typ* s = f->next;
    polyp_typ* r = b;
    while (r->prev != f && r->prev->y == bottom) r = r->prev;
    polyp_typ* d = r->prev;
    int64_t h = static_cast<int64_t>(j) - bottom;
    bool slanted = false;
    // Slanted sides are cut into lower slabs so that they shift by about one step in each. With
    // step 100, h 1000 and a sideways run of 500, h becomes 100 * 1000 / 500 = 200. The division
    // does not bring h below step, and a slab no higher than step is neither divided nor marked as
    // slanted.
    if (h > step) {
      int64_t t = std::llabs(static_cast<int64_t>(s->x) - f->x);
      bool fs = s->x != f->x;
      if (fs && t > step) h = std::max<int64_t>(step, step * h / t);
      int64_t u = std::llabs(static_cast<int64_t>(d->x) - r->x);
      bool rd = d->x != r->x;
      if (h > step && rd && u > step) h = std::max<int64_t>(step, step * h / u);
      slanted = fs || rd;
    }
    int32_t top = static_cast<int32_t>(bottom + h);
    // Both sides go on above top from one vertex, so it is doubled: r stays the original, f
    // becomes the copy after it, and each can then move along its own side.
    if (top < s->y && top < d->y && f == r) {
      polyp_typ* copy = new_polyp(f->x, f->y);
      copy->prev = f, copy->next = f->next;
      f->next->prev = copy;
      f->next = copy;
      f = copy;
    }
    // The x values are read before a vertex moves, as the rectangle needs both sides at the bottom
    // and at the top. A side that ends at top takes the x of its next vertex and is not
    // interpolated.
    int32_t xf0 = f->x, xr0 = r->x, xf1 = s->x, xr1 = d->x;
    bool fmove = top < s->y, rmove = top < d->y;
    auto along = [](const polyp_typ* a, const polyp_typ* c, int32_t y) {
      // The product is formed in 64 bits and the quotient truncated. The divisor is positive,
      // because a side is interpolated only while top is below its upper end.
      return static_cast<int32_t>(a->x + (static_cast<int64_t>(c->x) - a->x) * (static_cast<int64_t>(y) - a->y) /
                                            (static_cast<int64_t>(c->y) - a->y));
    };
    if (fmove) xf1 = along(f, s, top);
    if (rmove) xr1 = along(r, d, top);
    int32_t lo, hi;
    // Either of f and r may be the left side, and the formulas hold both ways. With a left side
    // running from 0 to 10 and a right side from 100 to 80, the inner slab spans 10..80 and the
    // outer one 0..100.
    if (mode_state.inner) {
      lo = std::min(std::max(xr0, xr1), std::max(xf0, xf1));
      hi = std::max(std::min(xr0, xr1), std::min(xf0, xf1));
    } else {
      lo = std::min(std::min(xf0, xf1), std::min(xr0, xr1));
      hi = std::max(std::max(xf0, xf1), std::max(xr0, xr1));
    }
    // A slab whose sides close in to a point still gives its (empty)
    // rectangle; sides that crossed give none.
    if (lo <= hi) {
      shape_typ* rect = slab_rectangle(lo, bottom, hi, top, true);
      if (slanted) rect->setDecompositionMark(true);
    }
    if (fmove) f->x = xf1, f->y = top;
    if (rmove) r->x = xr1, r->y = top;
    if (f == r) {
      // A single vertex that moved along one side runs on; one that reached
      // both next vertices goes.
      if (!fmove && !rmove) {
        if (head == f) head = s;
        unlink_polyp(f);
      } else if (fmove && !rmove) {
        // moved along the forward side; the backward side ends at it
      }
      continue;
    }
    // A side that moved keeps its vertex as the new lower end; a side that reached top is used up
    // and its next vertex takes over. Each branch frees the nodes between the two new ends and
    // first moves head off a node about to go.
    if (fmove && rmove) {
      // Drop the run's inner vertices, link the moved ends.
      for (polyp_typ* p = r->next; p != f;) {
        polyp_typ* n = p->next;
        if (head == p) head = f;
        free_polyp(p);
        p = n;
      }
      r->next = f, f->prev = r;
    } else if (rmove) {
      for (polyp_typ* p = r->next; p != s;) {
        polyp_typ* n = p->next;
        if (head == p) head = s;
        free_polyp(p);
        p = n;
      }
      r->next = s, s->prev = r;
    } else if (fmove) {
      for (polyp_typ* p = d->next; p != f;) {
        polyp_typ* n = p->next;
        if (head == p) head = f;
        free_polyp(p);
        p = n;
      }
      d->next = f, f->prev = d;
    } else {
      // s and d may be the same node, as when the last slab of a triangle reaches its tip. The
      // ring then closes on one node, and the next round ends on the count.
      for (polyp_typ* p = d->next; p != s;) {
        polyp_typ* n = p->next;
        if (head == p) head = s;
        free_polyp(p);
        p = n;
      }
      d->next = s, s->prev = d;
    }
  }
  if (!head) return;
  // head goes last, because the walk ends by comparing with it.
  polyp_typ* p = head->next;
  while (p != head) {
    polyp_typ* n = p->next;
    free_polyp(p);
    p = n;
  }
  free_polyp(head);
}

// The rectangle that replaces a whole polygon.
void whole_rectangle(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t g, bool centre) {
  // g is half the edge width, so the rectangle reaches the outer side of the drawn edges and not
  // just their centre lines.
  int32_t x1 = xlo - g, y1 = ylo - g, x2 = xhi + g, y2 = yhi + g;
  int32_t cx = centre ? static_cast<int32_t>((static_cast<int64_t>(x1) + x2) / 2) : 0;
  int32_t cy = centre ? static_cast<int32_t>((static_cast<int64_t>(y1) + y2) / 2) : 0;
  ++decomposition_stats().rectangles;
  if (mode_state.part_source && (centre || !mode_state.no_centre)) {
    shape_builder_state& b = shape_builder();
    polygon_part_append(RECTANGLE, OBJ_TERM, DIR_N, cx, cy, x2 - x1, y2 - y1, 0, x1, y1, x2, y2, nullptr, &b, &b.head,
                        &b.tail, nullptr);
    return;
  }
  create_shape(RECTANGLE, OBJ_TERM, DIR_N, cx, cy, x2 - x1, y2 - y1, 0, x1, y1, x2, y2, nullptr);
}

// Rectangles of the chain's polygon on the current chain; true when the
// polygon became one rectangle.
bool decompose_polygon_rects(const shape_typ* chain) {
  std::vector<std::pair<int32_t, int32_t>> v;
  // Only start points are read: the end of each edge is taken to be the start of the next, and the
  // last edge closes on the first.
  for (const shape_typ* s = chain; s; s = s->next) v.emplace_back(s->xpt, s->ypt);
  size_t n = v.size();
  if (n == 0) return false;
  ++decomposition_stats().decompositions;
  int32_t xlo = v[0].first, xhi = xlo, ylo = v[0].second, yhi = ylo;
  for (auto& p : v) xlo = std::min(xlo, p.first), xhi = std::max(xhi, p.first), ylo = std::min(ylo, p.second), yhi = std::max(yhi, p.second);
  int32_t g = chain->diameter >> 1;
  bool qualifies = n <= 2;
  // The polygon is its own box when each edge is upright and lies on a side of that box. An
  // L-shaped outline fails, since the edges at its inner corner run inside the box. Edges with a
  // width are not tested unless no_centre is set, and one or two vertices qualify at once.
  if (!qualifies && (mode_state.no_centre || g <= 0)) {
    qualifies = true;
    for (size_t i = 0; i < n && qualifies; ++i) {
      auto a = v[i], b = v[(i + 1) % n];
      if (a.first == b.first) qualifies = a.first == xlo || a.first == xhi;
      else if (a.second == b.second) qualifies = a.second == ylo || a.second == yhi;
      else qualifies = false;
    }
  }
  if (qualifies) {
    whole_rectangle(xlo, ylo, xhi, yhi, g, !mode_state.no_centre);
    return true;
  }
  const polygon_design_settings design = polygon_design_now();
  // With the switch on, a polygon of five or more vertices gives way to its box when both sides
  // are under pseudo_inch. The differences are taken in 64 bits, as a wide polygon could overflow
  // int32.
  if (design.simplify_polygons && n >= 5 && static_cast<int64_t>(xhi) - xlo < design.pseudo_inch &&
      static_cast<int64_t>(yhi) - ylo < design.pseudo_inch) {
    whole_rectangle(xlo, ylo, xhi, yhi, g, true);
    return true;
  }
  polyp_typ* head = nullptr;
  polyp_typ* last = nullptr;
  for (auto& p : v) {
    polyp_typ* node = new_polyp(p.first, p.second);
    if (!head) head = node;
    else last->next = node, node->prev = last;
    last = node;
  }
  // slab_ring walks both ways and needs a closed ring. It takes the nodes over, so head is not
  // used after the call.
  head->prev = last, last->next = head;
  slab_ring(head);
  return false;
}

bool is_keepout_kind(int k) { return k == 6 || k == 7 || k == 8 || k == 9 || k == 20 || k == 21 || k == 28; }

}  // namespace

void circle_to_rects(const shape_typ* c, int32_t step) {
  double r = c->diameter >> 1;
  if (r <= 0 || step <= 0) return;
  double s = step;
  // The bands are centred on the circle, each narrower and taller than the one before. With radius
  // 100 and step 20, t starts at asin(0.1), so the first band is 200 wide and 20 high; the second
  // has w = 100 * cos(t), about 99.5, and a half height of 100 * sin(t + a), about 29.7.
  double a = std::min(std::asin(std::min(s / r, 1.0)), 0.39269908169872414);
  double t = std::asin(std::min(static_cast<double>(step / 2) / r, 1.0));
  double w = r;
  const double half_pi = std::acos(0.0);
  shape_builder_state& b = shape_builder();
  shape_typ* first_new = nullptr;
  while (t < half_pi) {
    double sh, wn;
    // The last band gets the full radius as its half height, so the top and bottom of the circle
    // are reached.
    if (t + a < half_pi) sh = r * std::sin(t), wn = r * std::cos(t);
    else sh = r, wn = w;
    int32_t x = c->xpt, y = c->ypt;
    shape_typ* rect = create_shape(RECTANGLE, c->objKind(), DIR_N, x, y, static_cast<int32_t>(2 * w),
                                   static_cast<int32_t>(2 * sh), 0, static_cast<int32_t>(x - w),
                                   static_cast<int32_t>(y - sh), static_cast<int32_t>(x + w),
                                   static_cast<int32_t>(y + sh), c->p_object);
    if (!first_new) first_new = rect;
    ++decomposition_stats().rectangles;
    w = wn;
    t += a;
    if (a <= 0) break;
  }
  // create_shape is given no layers, so they are copied on afterwards. The walk relies on the new
  // shapes being linked one after another from first_new.
  for (shape_typ* p = first_new; p; p = p->next) p->copyLayers(*c);
  // The source circle is changed too: for these owner kinds it is marked fixed in spite of the
  // const parameter, so it must not be an object defined const.
  int k = c->objKind();
  if (k == 6 || k == 7 || k == 8 || k == 9 || k == 20 || k == 21 || k == 26 || k == 28)
    const_cast<shape_typ*>(c)->setFixed(true);
  (void)b;
}

namespace {

// The step of covering pieces: a quarter of the usual one, so that a piece
// reaches at most that far past the outline, well inside the half width of
// a wire that ends on it.
int32_t cover_step(int32_t step) { return std::max<int32_t>(step / 4, 1); }

// Covering pieces take in the rim the edges' aperture draws round the
// corners' outline: a square rim round each piece holds the round one.
void grow_by_rim(shape_typ* pieces, int32_t rim) {
  if (rim <= 0) return;
  for (shape_typ* p = pieces; p; p = p->next) {
    if (p->shapeKind() != RECTANGLE) continue;
    p->set(p->xlo - rim, p->ylo - rim, p->xhi + rim, p->yhi + rim);
    // The size is stored apart from the box and has to follow it. The centre can stay, since
    // opposite sides move out by the same amount.
    p->setXYsize(p->xhi - p->xlo, p->yhi - p->ylo);
  }
}

}  // namespace

void decompose_polygon_parts(shape_typ* border, shape_typ** out, bool* simplified) {
  *out = nullptr;
  if (simplified) *simplified = false;
  if (!border) return;
  const polygon_design_settings design = polygon_design_now();
  int kind = design.decomposition_mode;
  // The rim reaches the true half of an odd aperture, as the border's box does.
  const int32_t rim = mode_state.cover && border->diameter > 0 ? circle_box_reach(border->diameter) : 0;
  // Simplification or decomposition mode 0 goes straight to the slabs, and so does a border that
  // cut_window_polygon turns down.
  if (!design.simplify_polygons && (kind == 1 || kind == 2)) {
    shape_typ* pieces = nullptr;
    if (cut_window_polygon(border, &pieces)) {
      // This is judged before trapezoids are divided, so a trapezoid that comes out as one
      // rectangle is not reported as simplified.
      if (pieces->shapeKind() == RECTANGLE && !pieces->next && simplified) *simplified = true;
      // Trapezoids are exact, but only rectangles take the rim.
      if (kind == 1 || rim > 0) chain_trapezoids_to_rects(&pieces);
      grow_by_rim(pieces, rim);
      *out = pieces;
      return;
    }
  }
  saved_chain saved;
  // step and part_source must be in place before decompose_polygon_rects runs, because slab_ring
  // gets bare points and cannot ask the border for them.
  mode_state.step = forced_step > 0 ? forced_step : decompose_step(border);
  if (mode_state.cover) mode_state.step = cover_step(mode_state.step);
  mode_state.part_source = border->isPolygonPart();
  bool simple = decompose_polygon_rects(border);
  *out = saved.take();
  // The rectangle that stands for a whole polygon has its rim already.
  if (!simple) grow_by_rim(*out, rim);
  if (simplified) *simplified = simple;
}

shape_typ* circle_pieces(const shape_typ* circle) {
  // With default units the step is 127000, unless the circle's layer supplies its own, and it is
  // capped at half the diameter. A diameter of 1 makes it 0; circle_to_rects then makes nothing,
  // so the result can be null.
  int32_t step = polygon_design_now().pseudo_inch / 20;
  if (circle->zlo > 0) step = polygon_circle_step(circle->zlo, step);
  step = std::min(step, circle->diameter / 2);
  saved_chain saved;
  circle_to_rects(circle, step);
  return saved.take();
}

bool decompose_shape(shape_typ* chain, shape_typ** out, int mode, bool path_flag) {
  *out = nullptr;
  if (!chain) return false;
  // Cover wins when both it and inner are asked for. The return value tells only whether a polygon
  // was simplified, so a caller must look at *out to learn whether there are pieces; a decomposed
  // circle returns false as well.
  mode_state.cover = (mode & kDecomposeCover) != 0;
  mode_state.inner = (mode & kDecomposeInner) != 0 && !mode_state.cover;
  mode_state.no_centre = (mode & kDecomposeNoCentre) != 0;
  int kind = chain->shapeKind();
  if (kind == CIRCLE) {
    int32_t d = chain->diameter;
    const polygon_design_settings design = polygon_design_now();
    bool keepout_circle = false;
    // A setting above 0 lets keepout circles be decomposed from that size on, even when they are
    // smaller than pseudo_inch. Other circles below pseudo_inch stay whole, with *out null.
    if (design.decompose_circle > 0) {
      double size = design.decompose_circle * design.current_resolution;
      keepout_circle = d >= size && is_keepout_kind(chain->objKind());
    }
    if (d < design.pseudo_inch && !keepout_circle) return false;
    *out = circle_pieces(chain);
    return false;
  }
  if (kind != POLYGON && !(kind == PATH && path_flag)) return false;
  bool simplified = false;
  shape_typ* pieces = nullptr;
  decompose_polygon_parts(chain, &pieces, &simplified);
  if (simplified) ++decomposition_stats().simplified;
  bool polygon_input = kind == POLYGON;
  // The input chain is altered as well: its shapes become PATH edges marked as a polygon, with the
  // start mark on the first. This waits until the pieces are cut, so the decomposition still sees
  // the border as POLYGON.
  if (polygon_input) {
    for (shape_typ* s = chain; s; s = s->next) {
      s->setShapeKind(PATH);
      s->setDirFromPoints();
      s->setPolygonShape(true);
      s->setPolygonStart(s == chain);
      if (s->diameter <= 1 && s->dir() < 5) s->setConnect(true);
    }
  }
  // Each piece takes the owner and layers of the first border shape. Polygon marks are added only
  // when a POLYGON input was really divided, not when one rectangle stands for it.
  for (shape_typ* p = pieces; p; p = p->next) {
    if (chain->objKind() == OBJ_COMPONENT) p->setComponent(chain->component());
    else p->setObject(chain->p_object);
    p->copyLayers(*chain);
    if (!simplified && polygon_input) {
      p->setPolygonShape(true);
      p->setPolygonStart(p == pieces);
      // Only a thin path piece is left unconnectable: a rectangle's diameter
      // is 0 by definition, and marking those would shut every polygon pad
      // off from the router.
      if (p->shapeKind() == PATH && p->diameter <= 1 && p->dir() < 5) p->setConnect(true);
    }
  }
  *out = pieces;
  return simplified;
}

bool decompose_shape_alt(shape_typ* chain, shape_typ** out, int mode, bool path_flag, int, int) {
  return decompose_shape(chain, out, mode, path_flag);
}

bool decompose_polygon(shape_typ* border, shape_typ** out, int mode) {
  *out = nullptr;
  if (!border) {
    report_unexpected_condition("zor_polygon", __LINE__, "pspPolyHead == NULL");
    return false;
  }
  // Unlike decompose_shape, this leaves the border's kind and marks alone and puts no owner on the
  // pieces; quad_cover, for one, does that itself.
  mode_state.cover = (mode & kDecomposeCover) != 0;
  mode_state.inner = (mode & kDecomposeInner) != 0 && !mode_state.cover;
  mode_state.no_centre = (mode & kDecomposeNoCentre) != 0;
  bool simplified = false;
  // forced_step takes the place of decompose_step here, so the layer's wire width has no say. It
  // must go back to 0 afterwards, or later decompose_shape calls would keep using it.
  forced_step = std::max(polygon_design_now().pseudo_inch / 200, border->diameter / 2);
  decompose_polygon_parts(border, out, &simplified);
  forced_step = 0;
  return simplified;
}

void trapezoid_to_rects(const shape_typ* shape, shape_typ** out) {
  *out = nullptr;
  if (shape->shapeKind() != TRIANGLE && shape->shapeKind() != TRAPEZOID) return;
  corner_point p[4];
  triangle_vertices(shape, p[0], p[1], p[2], p[3]);
  // The corners are taken in the order 0, 1, 3, 2 so that the four edges follow one another round
  // the outline.
  corner_point ring[4] = {p[0], p[1], p[3], p[2]};
  saved_chain saved;
  bool part = shape->isPolygonPart();
  shape_typ* border = nullptr;
  shape_typ* tail = nullptr;
  for (int i = 0; i < 4; ++i) {
    const corner_point& a = ring[i];
    const corner_point& b = ring[(i + 1) & 3];
    shape_typ* e = part ? static_cast<shape_typ*>(new_polygon_part(nullptr)) : new_shape(nullptr);
    set_shape_fields(e, POLYGON, shape->p_object, shape->objKind(), 0, a.x, a.y, b.x, b.y, 0, std::min(a.x, b.x),
                     std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), shape->zlo, shape->zhi);
    if (tail) tail->next = e;
    else border = e;
    tail = e;
  }
  // This can run in the middle of decompose_polygon_parts, so the settings of that run are put
  // aside and restored. Without cover the rectangles keep within the slanted sides; with cover
  // they reach over them, in finer steps.
  decomposition_state before = mode_state;
  mode_state.inner = !before.cover;
  mode_state.step = before.cover ? cover_step(decompose_step(shape)) : decompose_step(shape);
  mode_state.part_source = part;
  decompose_polygon_rects(border);
  mode_state = before;
  release_shape_chain(border, false);
  *out = saved.take();
  for (shape_typ* r = *out; r; r = r->next) r->copyLayers(*shape);
}

void chain_trapezoids_to_rects(shape_typ** holder) {
  shape_typ* old = *holder;
  if (!old) return;
  // The first shape decides for the whole chain: when it is a triangle, rectangles of no width or
  // height are kept, otherwise they are released.
  bool keep_degenerate = old->shapeKind() == TRIANGLE;
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  auto add = [&](shape_typ* s) {
    while (s) {
      shape_typ* n = s->next;
      s->next = nullptr;
      bool degenerate = s->shapeKind() == RECTANGLE && (s->xlo >= s->xhi || s->ylo >= s->yhi);
      if (degenerate && !keep_degenerate) {
        release_shape(s);
      } else {
        if (tail) tail->next = s;
        else head = s;
        tail = s;
      }
      s = n;
    }
  };
  for (shape_typ* s = old; s; s = s->next) {
    if (s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID) {
      shape_typ* rects = nullptr;
      trapezoid_to_rects(s, &rects);
      add(rects);
    } else {
      // Shapes that need no cutting are copied and not relinked, because the whole old chain is
      // released at the end.
      shape_typ* c = new_shape(s);
      c->next = nullptr;
      add(c);
    }
  }
  release_shape_chain(old, false);
  *holder = head;
}

// -- cutting windows out of rectangles ------------------------------------------------------

namespace {

shape_typ* piece_like(const shape_typ* rect, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  // The piece starts from the rectangle as its template; the box, the centre and the chain link
  // are then replaced.
  shape_typ* p = new_shape(rect);
  p->next = nullptr;
  p->set(xlo, ylo, xhi, yhi);
  p->setCentreFromBox();
  return p;
}

// Cuts rect by the window's lines; gap is 1 when the pieces keep one unit
// from the window.  Pieces are pushed on *out.
int cut_pieces(const shape_typ* r, int32_t wx1, int32_t wy1, int32_t wx2, int32_t wy2, bool horizontal_first, int32_t gap,
               shape_typ** out) {
  int made = 0;
  // The first direction cuts strips along the full side, the second only what is left beside the
  // window, as each cut narrows this local box. For (0, 0)-(100, 100), window (40, 40)-(60, 60),
  // horizontal first and gap 0, the pieces are (0, 60)-(100, 100), (0, 0)-(100, 40), (0, 40)-(40,
  // 60) and (60, 40)-(100, 60). The window must meet r, which stays with the caller.
  int32_t xlo = r->xlo, ylo = r->ylo, xhi = r->xhi, yhi = r->yhi;
  auto push = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    shape_typ* p = piece_like(r, a, b, c, d);
    p->next = *out;
    *out = p;
    ++made;
  };
  auto horizontal = [&]() {
    bool overlap_x = xlo < wx2 && wx1 < xhi;
    if (!overlap_x) return;
    if (yhi > wy2) {
      // With gap 1 the strip starts at wy2 + 1 while the local box still ends at wy2. An overhang
      // of one unit then gives a strip of no height, which cut_windows_from_rects drops.
      push(xlo, wy2 + gap, xhi, yhi);
      yhi = wy2;
    }
    if (ylo < wy1) {
      push(xlo, ylo, xhi, wy1 - gap);
      ylo = wy1;
    }
  };
  auto vertical = [&]() {
    bool overlap_y = ylo < wy2 && wy1 < yhi;
    if (!overlap_y) return;
    if (xlo < wx1) {
      push(xlo, ylo, wx1 - gap, yhi);
      xlo = wx1;
    }
    if (xhi > wx2) {
      push(wx2 + gap, ylo, xhi, yhi);
      xhi = wx2;
    }
  };
  if (horizontal_first) horizontal(), vertical();
  else vertical(), horizontal();
  return made;
}

}  // namespace

bool cut_rect_by_window(int32_t wx1, int32_t wy1, int32_t wx2, int32_t wy2, shape_typ* rect, shape_typ** out) {
  *out = nullptr;
  // On true the rectangle is gone: released with *out null when it lies inside the window, else
  // replaced by its pieces. On false it still belongs to the caller. It should overlap the window,
  // as cut_pieces expects; cut_windows_abutting tests this first.
  if (!rect || rect->shapeKind() != RECTANGLE) return false;
  int32_t xl = std::min(wx1, wx2), xh = std::max(wx1, wx2), yl = std::min(wy1, wy2), yh = std::max(wy1, wy2);
  if (rect->xlo >= xl && rect->xhi <= xh && rect->ylo >= yl && rect->yhi <= yh) {
    release_shape(rect);
    return true;
  }
  bool left = rect->xlo < xl, right = rect->xhi > xh, below = rect->ylo < yl, above = rect->yhi > yh;
  bool horizontal_first;
  // A rectangle reaching past the window on all sides is cut first where its overhang is greater,
  // horizontally on a tie. For (0, 0)-(100, 300) and window (40, 140)-(60, 160) the overhangs are
  // 140 vertically and 40 horizontally, so two full-width strips of 100 by 140 come first.
  if (left && right && below && above) {
    int64_t vertical_overhang = std::max(static_cast<int64_t>(yl) - rect->ylo, static_cast<int64_t>(rect->yhi) - yh);
    int64_t horizontal_overhang = std::max(static_cast<int64_t>(xl) - rect->xlo, static_cast<int64_t>(rect->xhi) - xh);
    horizontal_first = !(vertical_overhang < horizontal_overhang);
  } else {
    horizontal_first = left && right;
  }
  shape_typ* pieces = nullptr;
  int made = cut_pieces(rect, xl, yl, xh, yh, horizontal_first, 0, &pieces);
  if (made == 0) return false;
  *out = pieces;
  release_shape(rect);
  return true;
}

namespace {
// Puts each shape of the chain in front of the list, the last one first.
void push_chain_reversed(shape_typ** list, shape_typ* chain) {
  while (chain) {
    shape_typ* n = chain->next;
    chain->next = *list;
    *list = chain;
    chain = n;
  }
}
}  // namespace

void cut_windows_from_rects(shape_typ** out, shape_typ* rects, const shape_typ* windows, int32_t margin) {
  // The chain is taken over: its shapes are relinked, replaced or released, and only *out may be
  // used afterwards. The windows are just read, and each works on what the ones before it left.
  shape_typ* list = rects;
  for (shape_typ* s = list; s; s = s->next) s->setPolygonShape(false), s->setPolygonStart(false);
  for (const shape_typ* w = windows; w; w = w->next) {
    if (w->shapeKind() != RECTANGLE) continue;
    int32_t wx1 = w->xlo - margin, wy1 = w->ylo - margin, wx2 = w->xhi + margin, wy2 = w->yhi + margin;
    shape_typ* next_list = nullptr;
    shape_typ* s = list;
    while (s) {
      shape_typ* n = s->next;
      s->next = nullptr;
      shape_typ* pieces = nullptr;
      bool inside_x = wx1 > s->xlo && wx2 < s->xhi;
      // Touching counts as meeting, so a rectangle that merely borders on the window is drawn back
      // too. (0, 0)-(40, 100) beside a window from x = 40 over the same height ends at 39, and its
      // middle part of no width is dropped below.
      bool meets = s->shapeKind() == RECTANGLE && s->xlo <= wx2 && wx1 <= s->xhi && s->ylo <= wy2 && wy1 <= s->yhi;
      if (meets && cut_pieces(s, wx1, wy1, wx2, wy2, inside_x, 1, &pieces) > 0) {
        // The middle part stays, to be removed as lying inside the window.
        shape_typ* mid = new_shape(s);
        mid->next = nullptr;
        mid->set(std::max(s->xlo, wx1), std::max(s->ylo, wy1), std::min(s->xhi, wx2), std::min(s->yhi, wy2));
        mid->setCentreFromBox();
        release_shape(s);
        s = mid;
      }
      // Shapes are put in front here and again in the pass below, so two reversals cancel and
      // uncut shapes keep their order.
      s->next = next_list;
      next_list = s;
      push_chain_reversed(&next_list, pieces);
      s = n;
    }
    // Degenerate shapes and shapes inside the window go.
    shape_typ* kept = nullptr;
    for (shape_typ* t = next_list; t;) {
      shape_typ* n = t->next;
      bool degenerate = t->xlo >= t->xhi || t->ylo >= t->yhi;
      bool inside = t->xlo >= wx1 && t->xhi <= wx2 && t->ylo >= wy1 && t->yhi <= wy2;
      if (degenerate || inside) {
        t->next = nullptr;
        release_shape(t);
      } else {
        t->next = kept;
        kept = t;
      }
      t = n;
    }
    list = kept;
  }
  if (log_level > 4)
    for (shape_typ* t = list; t; t = t->next) {
      out_printf("section\n");
      out_printf("(%d %d) (%d %d)\n", t->xlo, t->ylo, t->xhi, t->yhi);
    }
  *out = list;
}

namespace {

// Whether some window and the shape's box share area.
bool meets_window(const shape_typ* s, const shape_typ* windows) {
  // The comparisons are strict, so a shape that only touches a window does not meet it. The
  // shape's box stands for the shape, so a slanted segment can count as meeting a window that its
  // line misses.
  for (const shape_typ* w = windows; w; w = w->next)
    if (w->shapeKind() == RECTANGLE && s->xlo < w->xhi && w->xlo < s->xhi && s->ylo < w->yhi && w->ylo < s->yhi)
      return true;
  return false;
}

// The end of a chain being built, so that pieces go on in order.
struct chain_tail {
  shape_typ* head = nullptr;
  shape_typ* last = nullptr;
  void add(shape_typ* chain) {
    if (!chain) return;
    if (last) last->next = chain;
    else head = chain;
    // last has to be the true end of the chain, so it follows the links of what was added. A
    // caller adding a single shape must therefore clear its next first.
    last = chain;
    while (last->next) last = last->next;
  }
};

shape_typ* piece_rect(const shape_typ* like, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  shape_typ* r = new_shape(nullptr);
  set_shape_fields(r, RECTANGLE, like->p_object, like->objKind(), DIR_N,
                   static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) >> 1),
                   static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) >> 1), xhi - xlo, yhi - ylo, 0, xlo, ylo, xhi,
                   yhi, like->zlo, like->zhi);
  return r;
}

// The rectangles covering a quadrilateral, with the kind and layers of the
// shape it came from.
shape_typ* quad_cover(const shape_typ* like, const int32_t xs[4], const int32_t ys[4]) {
  const int32_t xlo = std::min({xs[0], xs[1], xs[2], xs[3]}), xhi = std::max({xs[0], xs[1], xs[2], xs[3]});
  const int32_t ylo = std::min({ys[0], ys[1], ys[2], ys[3]}), yhi = std::max({ys[0], ys[1], ys[2], ys[3]});
  // When the corners all sit on corners of the bounding box, the box is exact and one rectangle
  // will do. Otherwise a temporary border is cut in cover mode, where each slab takes the outer x
  // of its sides.
  bool upright = true;
  for (int i = 0; i < 4; ++i)
    upright = upright && (xs[i] == xlo || xs[i] == xhi) && (ys[i] == ylo || ys[i] == yhi);
  if (upright) return piece_rect(like, xlo, ylo, xhi, yhi);
  shape_typ* border = nullptr;
  shape_typ** link = &border;
  for (int i = 0; i < 4; ++i) {
    *link = plain_border_edge(POLYGON, like->objKind(), xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4], like->zlo,
                              like->zhi, 0, i == 0);
    link = &(*link)->next;
  }
  shape_typ* pieces = nullptr;
  decompose_polygon(border, &pieces, kDecomposeCover);
  release_shape_chain(border, false);
  for (shape_typ* p = pieces; p; p = p->next) {
    p->setObjKind(like->objKind());
    p->setObject(like->p_object);
    p->copyLayers(*like);
  }
  // A border the decomposition cannot take is barred over its box.
  return pieces ? pieces : piece_rect(like, xlo, ylo, xhi, yhi);
}

// A circle of the segment's width at a point of it, whole where no window
// meets it, else its covering rectangles.
void end_disc(const shape_typ* seg, int32_t x, int32_t y, const shape_typ* windows, chain_tail& rects,
              chain_tail& whole) {
  shape_typ* disc = new_shape(nullptr);
  const int32_t half = circle_box_reach(seg->diameter);
  set_shape_fields(disc, CIRCLE, seg->p_object, seg->objKind(), DIR_NONE, x, y, 0, 0, seg->diameter, x - half, y - half,
                   x + half, y + half, seg->zlo, seg->zhi);
  // A disc clear of the windows stays a circle in whole. Otherwise its rectangles join the pieces
  // to be cut, and the disc itself is released.
  if (!meets_window(disc, windows)) {
    whole.add(disc);
    return;
  }
  rects.add(circle_pieces(disc));
  release_shape(disc);
}

// What a path segment covers, as pieces a window can be cut out of: its
// outline as rectangles (a square end's extension with it; a quarter arc
// over its box), and at the ends asked for, where they are round, a circle
// of its width.
void segment_pieces(const shape_typ* seg, bool start_disc, bool end_disc_wanted, const shape_typ* windows,
                    chain_tail& rects, chain_tail& whole) {
  if (seg->dir() > DIR_NW && seg->dir() != DIR_ALL_ANGLE) {
    rects.add(piece_rect(seg, seg->xlo, seg->ylo, seg->xhi, seg->yhi));
    return;
  }
  int32_t xs[4], ys[4];
  const bool round = !seg->squareMode() && seg->diameter > 0;
  if (round) {
    // The sides run between the end points, half the width off the centre
    // line; the round ends are the circles.
    const double dx = static_cast<double>(seg->xsize) - seg->xpt, dy = static_cast<double>(seg->ysize) - seg->ypt;
    // (nx, ny) is the unit normal times half the width. From (0, 0) to (100, 0) with width 20 it
    // is (0, 10), so the corners are (0, 10), (100, 10), (100, -10) and (0, -10). A segment of no
    // length gets a fixed normal, which avoids dividing by zero, and leaves its area to the end
    // circles.
    const double len = std::sqrt(dx * dx + dy * dy), hw = seg->diameter / 2.0;
    const double nx = len > 0 ? -dy / len * hw : 0, ny = len > 0 ? dx / len * hw : hw;
    const double px[4] = {seg->xpt + nx, seg->xsize + nx, seg->xsize - nx, seg->xpt - nx};
    const double py[4] = {seg->ypt + ny, seg->ysize + ny, seg->ysize - ny, seg->ypt - ny};
    for (int i = 0; i < 4; ++i) {
      xs[i] = static_cast<int32_t>(std::llround(px[i]));
      ys[i] = static_cast<int32_t>(std::llround(py[i]));
    }
  } else {
    shape_outline_points(seg, xs, ys);
  }
  rects.add(quad_cover(seg, xs, ys));
  if (!round) return;
  if (start_disc) end_disc(seg, seg->xpt, seg->ypt, windows, rects, whole);
  if (end_disc_wanted) end_disc(seg, seg->xsize, seg->ysize, windows, rects, whole);
}

}  // namespace

shape_typ* cut_windows_abutting(shape_typ* rects, const shape_typ* windows) {
  shape_typ* cut = rects;
  for (const shape_typ* w = windows; w; w = w->next) {
    shape_typ* kept = nullptr;
    for (shape_typ* r = cut; r;) {
      shape_typ* next = r->next;
      // push_chain_reversed walks a whole chain, so r must be cut loose in case it is kept as it
      // is.
      r->next = nullptr;
      shape_typ* pieces = nullptr;
      // A rectangle that only touches the window is left whole, so pieces may share an edge with
      // it. The window's box counts whatever its shape kind.
      const bool overlaps = r->xlo < w->xhi && w->xlo < r->xhi && r->ylo < w->yhi && w->ylo < r->yhi;
      // A rectangle inside the window comes back as true with no pieces and simply vanishes; when
      // the cutter refuses, r is still valid and is kept.
      if (!overlaps || !cut_rect_by_window(w->xlo, w->ylo, w->xhi, w->yhi, r, &pieces)) pieces = r;
      push_chain_reversed(&kept, pieces);
      r = next;
    }
    cut = kept;
  }
  return cut;
}

void subtract_shapes(shape_typ* shapes, shape_typ** result, const shape_typ* windows, bool abutting) {
  chain_tail rects, whole;
  // Whether the shape before went on into this one as the same path.
  bool joined = false;
  for (shape_typ* s = shapes; s;) {
    shape_typ* next = s->next;
    // The input chain is used up: each shape moves to rects or whole, or is released once its
    // pieces exist.
    s->next = nullptr;
    const int kind = s->shapeKind();
    const bool path = kind == PATH && !s->polygonShape();
    const bool joined_before = joined;
    // Two paths are joined only when the end of one is exactly the start of the next; a neighbour
    // drawn the other way round does not count.
    joined = path && next && next->shapeKind() == PATH && !next->polygonShape() && next->xpt == s->xsize &&
             next->ypt == s->ysize;
    // Rectangles go to the cutter even when no window meets them. Kinds other than rectangle,
    // circle and plain path stay whole even over a window.
    if (kind == RECTANGLE) {
      rects.add(s);
    } else if (!meets_window(s, windows) || (kind != CIRCLE && !path)) {
      whole.add(s);
    } else if (kind == CIRCLE) {
      rects.add(circle_pieces(s));
      release_shape(s);
    } else {
      // A round end two cut segments share is given once, by the first;
      // where a whole neighbour meets the segment, its own round end covers
      // the point.
      segment_pieces(s, !joined_before, !joined || meets_window(next, windows), windows, rects, whole);
      release_shape(s);
    }
    s = next;
  }
  *result = nullptr;
  if (abutting) *result = cut_windows_abutting(rects.head, windows);
  else cut_windows_from_rects(result, rects.head, windows, 0);
  // Cut pieces come first and whole shapes after them, so the order of the input is not kept. The
  // result is null when nothing is left.
  chain_tail out;
  out.add(*result);
  out.add(whole.head);
  *result = out.head;
}
