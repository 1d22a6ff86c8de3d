/*
 * Gpath rectangles carry two independent links here: list_next strings together the rectangles of
 * a net, while nextGPath forms the chain that a connection heads with its gpaths pointer. Making,
 * copying and laying rectangles enters them in the net's list and raises the design-wide flag that
 * purge_orphan_gpaths tests before doing anything. Chains are dropped just by clearing the head
 * pointer; the memory comes back later, when a purge marks the net's list, unmarks what live
 * connections still reach and frees the rest. The corridor margin and the orphan mark share one
 * packed word with the layer range, and the two visit counters share another.
 */
#include "route/global/gpath_ops.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/breakup.h"
#include "database/shapes/shape_chains.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "reader/gpath_builder.h"
#include "route/cleanup/rip_up.h"
#include "route/global/gpath_corridor.h"

namespace {

bool is_live(const wire_typ* w) { return w->state() != WIRE_DELETED; }

// Unlinks every rectangle of the net's list that carries the orphan mark
// and gives it back.  A rectangle that is still some chain's successor is
// cut from that chain first, so no chain keeps a freed link.
void free_marked(net_typ* net) {
  for (gpath_typ* g = net->gpath_list; g; g = g->list_next)
    if (!(g->gpath_word & gpath_word_bits::kOrphan))
      if (gpath_typ* n = g->nextGPath(); n && (n->gpath_word & gpath_word_bits::kOrphan)) g->setNext(nullptr);
  // The link is the address of the pointer that leads to the current rectangle, so the list head
  // and an inner rectangle are unlinked alike. It moves on only past a rectangle that is kept.
  gpath_typ** link = &net->gpath_list;
  while (gpath_typ* g = *link) {
    if (g->gpath_word & gpath_word_bits::kOrphan) {
      *link = g->list_next;
      delete_gpath(g);
    } else {
      link = &g->list_next;
    }
  }
}

// Mark and sweep over one net: everything on the list is marked, the chains of live wires clear
// the mark again, and free_marked releases what is still marked. A rectangle must therefore hang
// on a live wire's chain before a purge runs, or it is lost.
void purge_net(net_typ* net) {
  if (!net->gpath_list) return;
  for (gpath_typ* g = net->gpath_list; g; g = g->list_next) g->gpath_word |= gpath_word_bits::kOrphan;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!is_live(w)) {
      // A deleted wire does not keep its rectangles alive, so its head is cleared before they can
      // be freed under it.
      w->gpaths = nullptr;
      continue;
    }
    for (gpath_typ* g = w->gpaths; g; g = g->nextGPath()) g->gpath_word &= ~gpath_word_bits::kOrphan;
  }
  free_marked(net);
}

}  // namespace

void set_gpath_layers(gpath_typ* g, int low, int high) {
  pack_gpath_layers(g, low, high);
}

void get_gpath_layers(const gpath_typ* g, int* low, int* high) {
  *low = g->gzLo();
  *high = g->gzHi();
}

int32_t gpath_corridor_margin(const gpath_typ* g) { return g->delta(); }

// Replaces the bits from 11 upwards and keeps the layer range and the orphan mark below them. A
// negative margin is stored as 0; a margin of 5 goes in as 5 << 11, or 10240.
void set_gpath_corridor_margin(gpath_typ* g, int32_t margin) {
  g->gpath_word = (g->gpath_word & ((1u << gpath_word_bits::kMarginShift) - 1u)) |
                  (static_cast<uint32_t>(std::max(margin, 0)) << gpath_word_bits::kMarginShift);
}

int gpath_forward_visits(const gpath_typ* g) { return static_cast<int>(g->polygon_word & 0xFFFFu); }
int gpath_backward_visits(const gpath_typ* g) { return static_cast<int>(g->polygon_word >> 16); }

// The from side counts in the low 16 bits, the to side in the high 16. Each count stops at 65535:
// one more step in the low half would carry into the other side's counter, turning 0x0001FFFF into
// 0x00020000.
void gpath_count_visit(gpath_typ* g, bool from_side) {
  const int shift = from_side ? 0 : 16;
  const uint32_t count = (g->polygon_word >> shift) & 0xFFFFu;
  if (count < 0xFFFFu) g->polygon_word += 1u << shift;
}

void gpath_clear_visits(gpath_typ* g) { g->polygon_word = 0; }

// Without a connection, or with one that has no net, the rectangle belongs to no net's list, so
// purge_orphan_gpaths does not find it.
gpath_typ* new_net_gpath(wire_typ* connection, const gpath_typ* tmpl) {
  net_typ* net = connection ? connection->net() : nullptr;
  gpath_typ* g = new_gpath_in_list(tmpl, net ? &net->gpath_list : nullptr);
  if (!net) g->list_next = nullptr;
  g->setOwner(connection, kGpathOwnerKind);
  set_design_has_gpaths(true);
  return g;
}

// The source chain is left untouched. With keep_order the copies are added at the tail; otherwise
// each goes in front of the head, so A, B, C comes out as copies of C, B, A.
gpath_typ* copy_gpath_chain(const gpath_typ* chain, wire_typ* connection, bool keep_order) {
  gpath_typ* head = nullptr;
  gpath_typ* tail = nullptr;
  for (const gpath_typ* g = chain; g; g = g->nextGPath()) {
    gpath_typ* c = new_net_gpath(connection, g);
    c->setNext(nullptr);
    if (keep_order) {
      if (tail) tail->setNext(c);
      else head = c;
      tail = c;
    } else {
      c->setNext(head);
      head = c;
    }
  }
  return head;
}

// An empty chain is replaced by the tail. The owners of the tail's rectangles stay as they are,
// unlike in join_gpath_chains, and without a connection the links are the only thing changed.
void append_gpath_chain(gpath_typ* chain, gpath_typ* tail, wire_typ* connection) {
  if (!chain) {
    chain = tail;
  } else {
    gpath_typ* last = chain;
    while (last->nextGPath()) last = last->nextGPath();
    last->setNext(tail);
  }
  if (connection) connection->gpaths = chain;
}

namespace {

// The second run goes on where the first stops, but for the two units a
// cut left between them: same kind, same direction, same line.
bool split_at_one_point(const gpath_typ* a, const gpath_typ* b) {
  if (a->isPath() != b->isPath() || a->dir() != b->dir() || a->diameter != b->diameter) return false;
  if (a->zlo != b->zlo || a->zhi != b->zhi) return false;
  // The differences are taken in 64 bits so that distant coordinates cannot overflow. Northwards,
  // a run ending at y 99 and one starting at y 101 on the same x give dy 2 and match; southwards
  // the same cut gives -2.
  const int64_t dx = static_cast<int64_t>(b->xpt) - a->xsize, dy = static_cast<int64_t>(b->ypt) - a->ysize;
  switch (a->dir()) {
    case DIR_N: return dx == 0 && dy == 2;
    case DIR_S: return dx == 0 && dy == -2;
    case DIR_E: return dy == 0 && dx == 2;
    case DIR_W: return dy == 0 && dx == -2;
    default: return false;
  }
}

}  // namespace

void join_gpath_chains(wire_typ* kept, gpath_typ* first, gpath_typ* second) {
  if (!kept) return;
  // Linking a chain behind itself would close a ring, and the owner loop at the end would never
  // finish.
  if (first == second) second = nullptr;
  if (!first) first = second, second = nullptr;
  if (first && second) {
    gpath_typ* last = first;
    while (last->nextGPath()) last = last->nextGPath();
    gpath_typ* rest = second;
    if (split_at_one_point(last, second)) {
      // The last run takes over the end point of the run it absorbs. A path then derives its box
      // from its points, while a plain rectangle needs the union of both boxes.
      last->setXYsize(second->xsize, second->ysize);
      if (last->isPath()) {
        last->updateBox();
      } else {
        last->xlo = std::min(last->xlo, second->xlo), last->ylo = std::min(last->ylo, second->ylo);
        last->xhi = std::max(last->xhi, second->xhi), last->yhi = std::max(last->yhi, second->yhi);
      }
      rest = second->nextGPath();
      // The absorbed rectangle leaves the chain without an owner but stays on the net's list,
      // where the next purge finds it unreachable and frees it.
      second->setNext(nullptr);
      second->setOwner(nullptr, kGpathOwnerKind);
    }
    last->setNext(rest);
  }
  kept->gpaths = first;
  for (gpath_typ* g = first; g; g = g->nextGPath()) g->setOwner(kept, kGpathOwnerKind);
}

// A rectangle counts as long when its width and height differ. Boxes of 10x10, 40x10 and 10x10
// make a simple chain; an L of two long boxes does not.
bool gpath_is_simple(const wire_typ* connection) {
  if (const gpath_typ* chain = connection->gpaths) {
    int long_ones = 0;
    for (const gpath_typ* g = chain; g; g = g->nextGPath())
      if (g->xhi - g->xlo != g->yhi - g->ylo) ++long_ones;
    return long_ones <= 1;
  }
  const term_typ* a = connection->termFrom();
  const term_typ* b = connection->termTo();
  const int32_t width = gpath_width();
  // With no gpath width set or a terminal missing there is nothing to measure, and the connection
  // passes as simple.
  if (width < 1 || !a || !b) return true;
  const long long dx = std::llabs(static_cast<long long>(a->x) - b->x);
  const long long dy = std::llabs(static_cast<long long>(a->y) - b->y);
  return std::max(dx, dy) <= width;
}

// Returns a reference to the one shared value, so callers set the width by assigning to the
// result.
int32_t& gpath_width() {
  static int32_t width = 0;
  return width;
}

bool purge_orphan_gpaths(net_typ* net) {
  if (!design_has_gpaths()) return false;
  if (net) {
    purge_net(net);
  } else {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) purge_net(n);
  }
  return true;
}

void forget_gpaths(bool selected_only) {
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    // The full run does not skip a net without wires, since its list may still hold rectangles to
    // free.
    if (selected_only && !net->first_wire) continue;
    bool cleared = false;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!is_live(w) || (selected_only && !w->isSelected())) continue;
      cleared = cleared || w->gpaths;
      w->gpaths = nullptr;
    }
    // Purging has to follow the clearing, because it judges by the heads that are left. With
    // selected_only it runs just for nets where a chain was really dropped.
    if (!selected_only || cleared) purge_orphan_gpaths(net);
  }
}

namespace {

// The connections a breakup left that a corridor could guide: open, of
// the net's own signal kind, between two terminals, and without one.
bool wants_guide_gpath(const wire_typ* w) {
  return w->state() != WIRE_DELETED && !w->shape && !w->gpaths && !w->fixed() && !wire_is_degenerate(w) &&
         w->termFrom() && w->termTo() && w->termFrom() != w->termTo();
}

// Gives each rectangle of a built chain the way the route runs through it:
// along its long side, away from where the route came in (a running point
// that starts at the from terminal), none for a square.
void set_run_directions(gpath_typ* chain, const term_typ* from) {
  // The nearer end of the long side is taken as the entry. From (0, 5), a box of x 0 to 40 and y 0
  // to 10 runs east and moves the point to (35, 5), half a width short of the far end. A tie goes
  // east or north, and a square leaves the point where it is.
  long long px = from->x, py = from->y;
  for (gpath_typ* g = chain; g; g = g->nextGPath()) {
    const int32_t w = g->xhi - g->xlo, h = g->yhi - g->ylo;
    if (w > h) {
      if (std::llabs(g->xhi - px) < std::llabs(g->xlo - px)) {
        g->setDir(DIR_W);
        px = g->xlo + h / 2;
      } else {
        g->setDir(DIR_E);
        px = g->xhi - h / 2;
      }
      py = g->ylo + h / 2;
    } else if (h > w) {
      if (std::llabs(g->yhi - py) < std::llabs(g->ylo - py)) {
        g->setDir(DIR_S);
        py = g->ylo + w / 2;
      } else {
        g->setDir(DIR_N);
        py = g->yhi - w / 2;
      }
      px = g->xlo + w / 2;
    } else {
      g->setDir(DIR_NONE);
    }
  }
}

}  // namespace

int make_guide_gpaths(net_typ* net, int* failures) {
  if (!net || !net->gpath_list || open_connections_leave_global_paths()) return 0;
  std::vector<wire_typ*> open;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (wants_guide_gpath(w)) open.push_back(w);
  if (open.empty()) return 0;
  int made = 0;
  // Each build call must lie between this and gpath_builder_release, so the loop has no early
  // return; a connection that fails is counted and skipped.
  gpath_builder_prepare(net, corridor_tile_size() / 2);
  std::vector<const gpath_typ*> pieces;
  for (wire_typ* w : open) {
    if (!gpath_builder_build(w, &pieces)) {
      if (failures) ++*failures;
      continue;
    }
    gpath_typ* head = nullptr;
    gpath_typ* tail = nullptr;
    for (const gpath_typ* piece : pieces) {
      // The pieces are read-only and the vector is used again for the next connection, so each
      // connection gets copies of its own.
      gpath_typ* c = new_net_gpath(w, piece);
      c->setNext(nullptr);
      // A rectangle of the net's corridor: the way through it is the new
      // connection's own, not that of the path it was cut for.
      c->setShapeKind(RECTANGLE);
      c->setUserDefinedGPath(false);
      if (tail) tail->setNext(c);
      else head = c;
      tail = c;
    }
    if (!net->ordering) set_run_directions(head, w->termFrom());
    w->gpaths = head;
    ++made;
  }
  gpath_builder_release();
  return made;
}

int wire_to_gpaths(wire_typ* wire) {
  if (!wire || !wire->shape) return 0;
  const int32_t s = gpath_width() > 0 ? gpath_width() : std::max(corridor_tile_size() - 2, 1);
  struct run {
    int32_t xlo, ylo, xhi, yhi;
    int layer;
    int32_t x, y;  // where the run starts
  };
  auto start_of = [](const shape_typ* p, int32_t* x, int32_t* y) {
    if (p->isPath()) *x = p->xpt, *y = p->ypt;
    else *x = p->xlo + (p->xhi - p->xlo) / 2, *y = p->ylo + (p->yhi - p->ylo) / 2;
  };
  std::vector<run> runs;
  int32_t end_x = 0, end_y = 0;
  for (const shape_typ* p = wire->shape; p; p = p->next) {
    run* r = runs.empty() ? nullptr : &runs.back();
    const int32_t xlo = r ? std::min(r->xlo, p->xlo) : p->xlo, ylo = r ? std::min(r->ylo, p->ylo) : p->ylo;
    const int32_t xhi = r ? std::max(r->xhi, p->xhi) : p->xhi, yhi = r ? std::max(r->yhi, p->yhi) : p->yhi;
    // A shape joins the run while it stays on the layer and the joint box is at most s in one
    // direction. With s 20, a 50x10 box followed by one that makes the union 60x40 starts a new
    // run.
    if (r && r->layer == p->zlo && (int64_t{xhi} - xlo <= s || int64_t{yhi} - ylo <= s)) {
      r->xlo = xlo, r->ylo = ylo, r->xhi = xhi, r->yhi = yhi;
    } else {
      run n{p->xlo, p->ylo, p->xhi, p->yhi, p->zlo, 0, 0};
      start_of(p, &n.x, &n.y);
      runs.push_back(n);
    }
    if (p->isPath()) end_x = p->xsize, end_y = p->ysize;
    else start_of(p, &end_x, &end_y);
  }
  gpath_typ* last = wire->gpaths;
  while (last && last->nextGPath()) last = last->nextGPath();
  net_typ* net = wire->net();
  const int32_t grow = s / 2;
  for (size_t i = 0; i < runs.size(); ++i) {
    const run& r = runs[i];
    // A run heads for the start of the next one, and the last run for the end of the wire.
    const int32_t to_x = i + 1 < runs.size() ? runs[i + 1].x : end_x;
    const int32_t to_y = i + 1 < runs.size() ? runs[i + 1].y : end_y;
    gpath_typ* g = create_rect_gpath(net ? &net->gpath_list : nullptr, kGpathOwnerKind, r.xlo - grow, r.ylo - grow,
                                     r.xhi + grow, r.yhi + grow, r.layer, r.layer);
    if (!net) g->list_next = nullptr;
    pack_gpath_layers(g, r.layer, r.layer);
    g->setOwner(wire, kGpathOwnerKind);
    const int32_t w = g->xhi - g->xlo, h = g->yhi - g->ylo;
    int dir = DIR_NONE;
    // The direction follows the long side and the sign of the travel along it. A square, or a run
    // that ends at the coordinate it began at, gets none.
    if (w > h && r.x != to_x) dir = r.x < to_x ? DIR_E : DIR_W;
    else if (h > w && r.y != to_y) dir = r.y < to_y ? DIR_N : DIR_S;
    g->setDir(dir);
    g->setNext(nullptr);
    if (last) last->setNext(g);
    else wire->gpaths = g;
    last = g;
  }
  set_design_has_gpaths(true);
  return static_cast<int>(runs.size());
}

// Failures are not counted on this path, as the hook passes no counter.
void install_guide_gpath_hook() {
  set_net_connections_remade_hook([](net_typ* net) { make_guide_gpaths(net, nullptr); });
}
