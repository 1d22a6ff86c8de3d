/*
 * Keeps the fence rectangles and the outline of their union, and tells whether points, wires and
 * search probes lie inside them. Adding a rectangle rebuilds the outline: ids are renumbered, the
 * old edges deleted, four edges made per rectangle and cut against the other rectangles, the rest
 * zoned, and the ids of touching rectangles merged. Queries walk the rectangle chain and answer
 * with those merged ids. All of it shares one state, reached through fences(), which empties it
 * once its net has left the special nets. open_fences_of_connection sets the open marks that
 * clip_probe_to_fence reads, so it has to run before the search.
 */
#include "database/figures/fences.h"

#include <algorithm>
#include <vector>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/area_points.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/shapes/shape_report.h"
#include "database/zones/zone.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The rectangles are not shapes of the net: each points to a terminal of its own through p_object,
// while the edges of all rectangles hang on the net's first terminal.
struct fence_state {
  net_typ* net = nullptr;
  shape_typ* rects = nullptr;  // newest first
};
fence_state fence_data;

// The fence net is a special net; a new design forgets the special nets, and
// with them the fences.
bool net_still_listed(const net_typ* net) {
  for (const net_typ* n = first_special_net(); n; n = n->next)
    if (n == net) return true;
  return false;
}

fence_state& fences() {
  // The stored net is only compared by address, never followed, as it may no longer exist. The
  // rectangles are dropped with it, and the next fence starts a new net.
  if (fence_data.net && !net_still_listed(fence_data.net)) fence_data = fence_state();
  return fence_data;
}

// On fence rectangles and edges the check_marks byte holds the area id, so any other use of that
// byte on these shapes would break the areas.
uint8_t area_id(const shape_typ* s) { return s->check_marks; }
void set_area_id(shape_typ* s, int id) { s->setCheckMarks(static_cast<uint8_t>(id)); }
term_typ* owner(const shape_typ* s) { return static_cast<term_typ*>(s->p_object); }

bool contains(const box_typ& outer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return outer.xlo <= xlo && outer.ylo <= ylo && outer.xhi >= xhi && outer.yhi >= yhi;
}
bool holds_point(const box_typ& b, int32_t x, int32_t y) { return b.xlo <= x && x <= b.xhi && b.ylo <= y && y <= b.yhi; }
// Touching counts: boxes 0..10 and 10..20 meet, so fences that merely abut become one area.
bool boxes_meet(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

net_typ* make_fence_net() {
  net_typ* net = new_special_net("Fence_Net", false, true, false);
  net->next = first_special_net();
  set_first_special_net(net);
  return net;
}

// An edge of the rectangle on the side dir (one unit across), its id and owner.
shape_typ* make_edge(const shape_typ* r, int dir) {
  shape_typ* e = new_shape();
  e->setShapeKind(RECTANGLE);
  e->setDir(dir);
  e->setLayers(r->zlo, r->zhi);
  switch (dir) {
    case DIR_W: e->set(r->xlo, r->ylo, r->xlo, r->yhi); break;
    case DIR_E: e->set(r->xhi, r->ylo, r->xhi, r->yhi); break;
    case DIR_S: e->set(r->xlo, r->ylo, r->xhi, r->ylo); break;
    default: e->set(r->xlo, r->yhi, r->xhi, r->yhi); break;
  }
  e->setCentreFromBox();
  const bool vertical = dir == DIR_W || dir == DIR_E;
  e->setXYsize(vertical ? 1 : e->xhi - e->xlo, vertical ? e->yhi - e->ylo : 1);
  e->setOwner(owner(r), OBJ_TERM_OWNED);
  set_area_id(e, area_id(r));
  return e;
}

// Cuts the edge to where it leaves the rectangle, or marks it for deletion
// when the rectangle covers it; a part beyond the rectangle on both sides
// becomes a new edge.
void clip_edge(shape_typ* e, const shape_typ* r, std::vector<shape_typ*>& edges) {
  const bool horizontal = e->dir() == DIR_N || e->dir() == DIR_S;
  // An edge on the same side line as the rectangle's stays whole, because the far side of it is
  // outside both. One on the opposite side is cut: with y ranges 0..10 and 10..20, the north edge
  // of the first lies on the south side of the second, inside the union.
  if (horizontal && ((e->dir() == DIR_N && e->ylo == r->yhi) || (e->dir() == DIR_S && e->ylo == r->ylo))) return;
  if (!horizontal && ((e->dir() == DIR_E && e->xlo == r->xhi) || (e->dir() == DIR_W && e->xlo == r->xlo))) return;
  const int32_t lo = horizontal ? e->xlo : e->ylo, hi = horizontal ? e->xhi : e->yhi;
  const int32_t rlo = horizontal ? r->xlo : r->ylo, rhi = horizontal ? r->xhi : r->yhi;
  auto set_span = [horizontal](shape_typ* s, int32_t a, int32_t b) {
    if (horizontal) s->set(a, s->ylo, b, s->yhi);
    else s->set(s->xlo, a, s->xhi, b);
    s->setCentreFromBox();
    s->setXYsize(horizontal ? b - a : 1, horizontal ? 1 : b - a);
  };
  if (lo >= rlo && hi <= rhi) {
    // The fixed flag serves as the deletion mark; the builder deletes the edge later, as its list
    // is still being walked.
    e->setFixed(true);
  } else if (lo < rlo && hi > rhi) {
    // An edge 0..30 crossing a rectangle 10..20 is left as 0..10, and the new edge takes 20..30.
    shape_typ* beyond = new_shape(e);
    beyond->next = nullptr;
    set_span(beyond, rhi, hi);
    edges.push_back(beyond);
    set_span(e, lo, rlo);
  } else if (lo >= rlo) {
    set_span(e, rhi, hi);
  } else if (hi <= rhi) {
    set_span(e, lo, rlo);
  }
}

void delete_edges(fence_state& f) {
  if (!f.net || !f.net->first_term) return;
  term_typ* first = f.net->first_term;
  for (shape_typ* e = first->shape; e;) {
    shape_typ* next = e->next;
    if (e->zoned()) unzone_shape(e);
    delete_shape(e);
    e = next;
  }
  first->shape = nullptr;
}

int count_rects(const fence_state& f) {
  int n = 0;
  for (const shape_typ* r = f.rects; r; r = r->next) ++n;
  return n;
}

}  // namespace

net_typ* fence_net() { return fences().net; }
shape_typ* fence_list_head() { return fences().rects; }
shape_typ* fence_edges() {
  fence_state& f = fences();
  return f.net && f.net->first_term ? f.net->first_term->shape : nullptr;
}
bool fences_exist() { return fences().rects != nullptr; }
bool fences_soft() { return get_ctrl_value("soft_fence") > 0; }

bool build_fence_net(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool repaint) {
  fence_state& f = fences();
  if (!f.net) f.net = make_fence_net();
  const int32_t xlo = std::min(x1, x2), ylo = std::min(y1, y2), xhi = std::max(x1, x2), yhi = std::max(y1, y2);
  // A rectangle inside an existing one adds nothing to the union, so this counts as success
  // without a change; duplicates end here too.
  for (const shape_typ* r = f.rects; r; r = r->next)
    if (contains(*r, xlo, ylo, xhi, yhi)) return true;
  const int existing = count_rects(f);
  if (existing >= kMaxFenceRectangles) {
    emit_message("tooManyFences", format_int(kMaxFenceRectangles));
    return false;
  }
  int id = 0;
  // Earlier merging may have given several rectangles one id. Clipping needs them distinct again,
  // since it skips an edge whose id equals the rectangle's.
  for (shape_typ* r = f.rects; r; r = r->next) set_area_id(r, ++id);
  // The edges are found through the first terminal, so they go before a new terminal joins the
  // net.
  if (existing) delete_edges(f);

  shape_typ* rect = new_shape();
  rect->setShapeKind(RECTANGLE);
  rect->setObjKind(OBJ_TERM_OWNED);
  rect->setLayers(1, std::max(design_layer_count, 1));
  rect->set(xlo, ylo, xhi, yhi);
  rect->setXYpt(static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) / 2),
                static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) / 2));
  rect->setXYsize(xhi - xlo, yhi - ylo);
  // At most 254 rectangles exist at this point, so the new id is at most 255 and fits the byte.
  set_area_id(rect, existing + 1);
  rect->next = f.rects;
  f.rects = rect;

  for (term_typ* t = f.net->first_term; t; t = t->pterm) t->shape = nullptr;
  std::vector<shape_typ*> edges;
  for (shape_typ* r = f.rects; r; r = r->next) {
    // Older rectangles keep the terminal they were given; only the new one lacks an owner here.
    if (!r->p_object) {
      term_typ* t = new_terminal(AREA, 0, 0, 0, 0, 0.0);
      f.net->addTerm(t);
      r->setObject(t);
    }
    for (int dir : {DIR_W, DIR_E, DIR_S, DIR_N}) edges.push_back(make_edge(r, dir));
  }
  for (const shape_typ* r = f.rects; r; r = r->next) {
    // clip_edge may append to the vector, so the loop goes by index and rereads the size; an
    // appended piece is then tested against this and the later rectangles.
    for (size_t i = 0; i < edges.size(); ++i) {
      shape_typ* e = edges[i];
      if (e->fixed() || area_id(e) == area_id(r) || !boxes_meet(*e, *r)) continue;
      clip_edge(e, r, edges);
    }
  }
  shape_typ* chain = nullptr;
  for (shape_typ* e : edges) {
    if (e->fixed()) {
      delete_shape(e);
      continue;
    }
    e->next = chain;
    chain = e;
  }
  // Edges enter the zone index only when no further cut can change their boxes.
  for (shape_typ* e = chain; e; e = e->next) {
    e->setObjKind(OBJ_TERM_OWNED);
    zone_add_shape(e);
    draw_shape(e);
  }
  f.net->first_term->shape = chain;

  // Every rectangle with b's id takes a's, which carries the merge along chains: if 3 meets 1 and
  // 1 meets 2, first 1 becomes 3, then 2 does, though 3 and 2 never touch.
  for (shape_typ* a = f.rects; a; a = a->next)
    for (shape_typ* b = f.rects; b; b = b->next) {
      if (area_id(a) == area_id(b) || !boxes_meet(*a, *b)) continue;
      const uint8_t from = area_id(b), to = area_id(a);
      for (shape_typ* c = f.rects; c; c = c->next)
        if (area_id(c) == from) set_area_id(c, to);
    }
  if (repaint) repaint_view(2);
  if (log_level >= 2) dump_fences();
  return true;
}

void build_fences_from_rects(const shape_typ* chain) {
  for (const shape_typ* s = chain; s; s = s->next) {
    if (s->shapeKind() != RECTANGLE) {
      if (trace_output_on) out_printf("## Non-rectangle in build_fences_from_rects\n");
      continue;
    }
    // A refusal means the limit is reached, so the remaining pieces are not tried.
    if (!build_fence_net(s->xlo, s->ylo, s->xhi, s->yhi, false)) break;
  }
  repaint_view(2);
}

bool build_fences_from_points(const point_typ* ring) {
  if (!ring || !ring->next) return false;
  shape_typ* border = nullptr;
  shape_typ** tail = &border;
  for (const point_typ* p = ring; p; p = p->next) {
    const point_typ* q = p->next ? p->next : ring;
    // A repeated point, such as a last point equal to the first, would give an edge without
    // length.
    if (p->x == q->x && p->y == q->y) continue;
    *tail = plain_border_edge(POLYGON, OBJ_TERM_OWNED, p->x, p->y, q->x, q->y, 1, std::max(design_layer_count, 1), 0,
                              p == ring);
    tail = &(*tail)->next;
  }
  return build_fences_from_border(border);
}

bool build_fences_from_border(shape_typ* border) {
  if (!border) return false;
  shape_typ* pieces = nullptr;
  decompose_shape(border, &pieces, 0, false);
  // Fences are axis-parallel, so slanted pieces are turned into rectangles first. Only coordinates
  // are passed on, which lets both chains be deleted afterwards.
  chain_trapezoids_to_rects(&pieces);
  build_fences_from_rects(pieces);
  delete_shape_chain(pieces, false);
  delete_shape_chain(border, false);
  return true;
}

// Without ask the result is true even when there was nothing to delete, and no repaint follows.
// The net itself stays listed, without terminals, and the next fence reuses it.
bool ok_to_delete_fences(bool ask) {
  fence_state& f = fences();
  if (ask) {
    if (!f.rects) return false;
    if (ask_message(true, "okToDeleteFences") != 0) return false;
  }
  delete_edges(f);
  if (f.net) {
    for (term_typ* t = f.net->first_term; t;) {
      term_typ* next = t->pterm;
      t->destroy();
      t = next;
    }
    f.net->first_term = nullptr;
  }
  for (shape_typ* r = f.rects; r;) {
    shape_typ* next = r->next;
    delete_shape(r);
    r = next;
  }
  f.rects = nullptr;
  if (ask) repaint_view(2);
  return true;
}

int fence_area_at(int32_t x, int32_t y) {
  const fence_state& f = fences();
  if (!f.rects) return 0;
  // Rectangles sharing a point also share an id, so it does not matter which of them is found
  // first.
  for (const shape_typ* r = f.rects; r; r = r->next)
    if (holds_point(*r, x, y)) return area_id(r);
  return -1;
}

term_typ* fence_owner_at(int32_t x, int32_t y) {
  for (const shape_typ* r = fences().rects; r; r = r->next)
    if (holds_point(*r, x, y)) return owner(r);
  return nullptr;
}

bool term_fence_area(const term_typ* t, int* id) {
  int area = t ? fence_area_at(t->x, t->y) : -1;
  // In IC mode a terminal whose location is outside every fence still belongs to the first one
  // that a shape of it overlaps; here touching is not enough.
  if (t && area == -1 && is_ic_mode()) {
    for (const shape_typ* r = fences().rects; r && area == -1; r = r->next)
      for (const shape_typ* s = t->shape; s; s = s->next)
        if (s->xlo < r->xhi && r->xlo < s->xhi && s->ylo < r->yhi && r->ylo < s->yhi) {
          area = area_id(r);
          break;
        }
  }
  if (id) *id = area;
  return area >= 0;
}

bool wire_in_one_fence_area(const wire_typ* w) {
  if (!fences_exist() || fences_soft() || !w) return true;
  int a = -1, b = -1;
  term_fence_area(w->termFrom(), &a);
  term_fence_area(w->termTo(), &b);
  // Two ends outside every fence both give -1 and pass; the wire's points must then be outside as
  // well.
  if (a != b) return false;
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (fence_area_at(s->xpt, s->ypt) != a || fence_area_at(s->xsize, s->ysize) != a) return false;
  return true;
}

bool shape_touches_fence_area(const shape_typ* s) {
  const fence_state& f = fences();
  if (!f.rects) return true;
  for (const shape_typ* r = f.rects; r; r = r->next) {
    if (area_id(r) < 1) continue;
    if (holds_point(*r, s->xpt, s->ypt) || holds_point(*r, s->xsize, s->ysize)) return true;
  }
  return false;
}

void open_fences_of_connection(const wire_typ* c, int pass) {
  fence_state& f = fences();
  if (!f.rects || !fences_soft() || !f.net) return;
  // The marks are cleared before the pass and connection are looked at, so a negative pass or no
  // connection closes every fence.
  for (term_typ* t = f.net->first_term; t; t = t->pterm) t->contact &= static_cast<uint8_t>(~kFenceOpen);
  if (pass < 0 || !c) return;
  int a = -1, b = -1;
  term_fence_area(c->termFrom(), &a);
  term_fence_area(c->termTo(), &b);
  if (a == b) return;
  // An end outside the fences has area -1, which matches no id: for areas 2 and -1 only the
  // rectangles of area 2 open.
  for (shape_typ* r = f.rects; r; r = r->next)
    if ((area_id(r) == a || area_id(r) == b) && owner(r)) owner(r)->contact |= kFenceOpen;
}

bool clip_probe_to_fence(shape_typ* p) {
  const fence_state& f = fences();
  if (!f.rects) return true;
  // The base is the side the probe grows from, a box of no depth: for a probe growing north from y
  // 10 to 50 it is the line y = 10.
  box_typ base = *p;
  switch (p->dir()) {
    case DIR_N: base.yhi = p->ylo; break;
    case DIR_S: base.ylo = p->yhi; break;
    case DIR_E: base.xhi = p->xlo; break;
    case DIR_W: base.xlo = p->xhi; break;
    default: return true;
  }
  const shape_typ* fence = nullptr;
  for (const shape_typ* r = f.rects; r && !fence; r = r->next)
    if (!(owner(r) && (owner(r)->contact & kFenceOpen)) && boxes_meet(base, *r)) fence = r;
  // A base that meets no closed fence leaves the probe uncut, and such a probe may be used only
  // with soft fences.
  if (!fence) return fences_soft();
  box_typ cut = *p;
  switch (p->dir()) {
    case DIR_N:
      if (std::clamp(base.ylo, fence->ylo, fence->yhi) != base.ylo) return false;
      // With a fence of y 0..30, the probe 10..50 is cut to 10..30.
      cut.yhi = std::min(cut.yhi, fence->yhi);
      break;
    case DIR_S:
      if (std::clamp(base.yhi, fence->ylo, fence->yhi) != base.yhi) return false;
      cut.ylo = std::max(cut.ylo, fence->ylo);
      break;
    case DIR_E:
      if (std::clamp(base.xlo, fence->xlo, fence->xhi) != base.xlo) return false;
      cut.xhi = std::min(cut.xhi, fence->xhi);
      break;
    default:
      if (std::clamp(base.xhi, fence->xlo, fence->xhi) != base.xhi) return false;
      cut.xlo = std::max(cut.xlo, fence->xlo);
      break;
  }
  const bool vertical_growth = p->dir() == DIR_N || p->dir() == DIR_S;
  if (vertical_growth) cut.xlo = std::max(cut.xlo, fence->xlo), cut.xhi = std::min(cut.xhi, fence->xhi);
  else cut.ylo = std::max(cut.ylo, fence->ylo), cut.yhi = std::min(cut.yhi, fence->yhi);
  if (cut.xlo > cut.xhi || cut.ylo > cut.yhi) return false;
  p->set(cut.xlo, cut.ylo, cut.xhi, cut.yhi);
  return true;
}

void dump_fences() {
  out_printf("##fence areas \n");
  for (const shape_typ* r = fences().rects; r; r = r->next) {
    out_printf("# id=%d ", area_id(r));
    print_shape_info(r);
  }
  out_printf("##fence edges \n");
  for (const shape_typ* e = fence_edges(); e; e = e->next) {
    out_printf("# id=%d ", area_id(e));
    print_shape_info(e);
  }
}
