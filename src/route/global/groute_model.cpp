/*
 * Builds, links and frees the records of the net graph that global routing works on, and holds the
 * arithmetic for tile positions, interval lists, width classes and charge marks. A gnet owns its
 * gterms, gwires and gguides, a gterm its gpins, and a gpin its shapes. A gwire is created into
 * its gnet's list first and joined to the gterms at its two ends by separate attach calls. Records
 * come zeroed from typed pools, while list heads and counters sit in the shared groute state, so
 * teardown must free the records before that state is reset.
 */
#include "route/global/groute_model.h"

#include <algorithm>
#include <climits>
#include <new>

#include "database/design.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/global/groute_length.h"
#include "route/global/conduits.h"
#include "route/global/wide_capacity.h"
#include "runtime/links.h"
#include "runtime/pool.h"

gtile_grid_typ gtile_grid;
groute_layer_tables glayer;
groute_state groute;

namespace {

// Each pool is a static inside its function, so it is built on the first call and does not depend
// on the order in which other globals are initialised.
typed_pool& pool_gguide() {
  static typed_pool p("gguide_typ", sizeof(gguide_typ), 1024);
  return p;
}
typed_pool& pool_gnet() {
  static typed_pool p("gnet_typ", sizeof(gnet_typ), 1024);
  return p;
}
typed_pool& pool_gpin() {
  static typed_pool p("gpin_typ", sizeof(gpin_typ), 1024);
  return p;
}
typed_pool& pool_gpin_shape() {
  static typed_pool p("gpin_shape_typ", sizeof(gpin_shape_typ), 1024);
  return p;
}
typed_pool& pool_gseg() {
  static typed_pool p("gseg_table_typ", sizeof(gseg_typ), 1024);
  return p;
}
typed_pool& pool_gterm() {
  static typed_pool p("gterm_typ", sizeof(gterm_typ), 1024);
  return p;
}
typed_pool& pool_gwire() {
  static typed_pool p("gwire_typ", sizeof(gwire_typ), 1024);
  return p;
}
typed_pool& pool_gwire_shape() {
  static typed_pool p("gwire_shape_typ", sizeof(gwire_shape_typ), 1024);
  return p;
}
// Created at start-up, as every pool is, so that the memory report lists them.
[[maybe_unused]] const bool pools_made = (pool_gguide(), pool_gnet(), pool_gpin(), pool_gpin_shape(), pool_gseg(),
                                          pool_gterm(), pool_gwire(), pool_gwire_shape(), true);

// Value-initialises the record in the pool's memory, so links start null and counts zero. The list
// code relies on this: a new tail record, for instance, never has its next set.
template <typename T>
T* take(typed_pool& p) {
  return new (p.alloc()) T{};
}

// Intervals dropped by gseg_insert wait here for reuse by gseg_new; to the pool they still count
// as allocated until gseg_free_all returns them.
gseg_typ* gseg_free_list = nullptr;
// Class k is the width at index k - 1, so the order must not change while class numbers are held
// anywhere.
std::vector<int32_t> width_classes;

}  // namespace

// -- records ----------------------------------------------------------------------

gnet_typ* gnet_new(bool bundle) {
  gnet_typ* g = take<gnet_typ>(pool_gnet());
  g->flags = gnet_flags::kBundle;
  // Gnets are appended through the tail, which keeps them in creation order, whereas the gterms,
  // gpins and gguides below are pushed at the front and so run newest first.
  gnet_typ** head = bundle ? &groute.bundle_gnets : &groute.gnets;
  gnet_typ** tail = bundle ? &groute.bundle_gnets_tail : &groute.gnets_tail;
  if (!*head) *head = g;
  else (*tail)->next = g;
  *tail = g;
  return g;
}

gterm_typ* gterm_new(gnet_typ* gnet) {
  gterm_typ* t = take<gterm_typ>(pool_gterm());
  // Marks a terminal gterm; a gterm made at a tile needs its kind set to 3 by the caller
  // afterwards.
  t->kind_word = 1;
  t->gnet = gnet;
  t->next = gnet->gterms;
  gnet->gterms = t;
  return t;
}

gpin_typ* gpin_new(gterm_typ* gterm) {
  gpin_typ* p = take<gpin_typ>(pool_gpin());
  p->gterm = gterm;
  p->next = gterm->gpins;
  gterm->gpins = p;
  return p;
}

gwire_typ* gwire_alloc() { return take<gwire_typ>(pool_gwire()); }

gguide_typ* gguide_new(gnet_typ* gnet, gterm_typ* from, gterm_typ* to, wire_typ* conn) {
  gguide_typ* g = take<gguide_typ>(pool_gguide());
  g->conn = conn;
  if (conn) g->from_term = conn->from, g->to_term = conn->to;
  g->from = from;
  g->to = to;
  // The board's high corner is stored ahead of its low corner, which makes the box empty so that
  // it can grow from nothing. With the pairs swapped it would cover the whole board from the
  // start.
  const design_box b = pcb_boundary_box();
  g->box[0] = b.xhi, g->box[1] = b.yhi, g->box[2] = b.xlo, g->box[3] = b.ylo;
  g->next = gnet->gguides;
  gnet->gguides = g;
  return g;
}

gpin_shape_typ* gpin_shape_alloc() { return take<gpin_shape_typ>(pool_gpin_shape()); }
gwire_shape_typ* gwire_shape_alloc() { return take<gwire_shape_typ>(pool_gwire_shape()); }

void gwire_shape_free_chain(gwire_shape_typ* first) {
  while (first) {
    gwire_shape_typ* n = first->next;
    pool_gwire_shape().free(first);
    first = n;
  }
}

// Releases the gwire and what it owns but does not unlink it: the gnet's list and the gterm chains
// would keep pointing at it, so a caller that keeps those must take it out first.
void gwire_free(gwire_typ* w) {
  if (!w) return;
  gwire_shape_free_chain(w->shapes);
  gwire_shape_free_chain(w->shapes2);
  delete[] w->layer_clear;
  // Only gwire_new counts up, not gwire_alloc, so without the test freeing a gwire that was merely
  // allocated could push the count below zero.
  if (groute.open_gwires > 0) --groute.open_gwires;
  pool_gwire().free(w);
}

void gpin_shape_free(gpin_shape_typ* s) {
  if (!s) return;
  // With kSingleItem set, items is not a chain of links and must not be freed as one. Otherwise
  // the links go, but the shapes they point to stay.
  if (!(s->flag_byte & gpin_shape_flag_byte::kSingleItem)) free_links(s->items);
  pool_gpin_shape().free(s);
}

namespace {

// Takes the gpins and their shapes along but leaves the gwires, which belong to the gnet.
void gterm_free(gterm_typ* t) {
  for (gpin_typ* p = t->gpins; p;) {
    gpin_typ* pn = p->next;
    for (gpin_shape_typ* s = p->shapes; s;) {
      gpin_shape_typ* sn = s->next;
      gpin_shape_free(s);
      s = sn;
    }
    pool_gpin().free(p);
    p = pn;
  }
  pool_gterm().free(t);
}

// Every loop reads the next pointer before freeing, because a record's memory belongs to the pool
// again afterwards. Gwires are not detached one by one, since their gterms go too.
void free_gnet_list(gnet_typ* g) {
  while (g) {
    gnet_typ* gn = g->next;
    for (gguide_typ* d = g->gguides; d;) {
      gguide_typ* dn = d->next;
      pool_gguide().free(d);
      d = dn;
    }
    for (gwire_typ* w = g->gwires; w;) {
      gwire_typ* wn = w->next;
      gwire_free(w);
      w = wn;
    }
    for (gterm_typ* t = g->gterms; t;) {
      gterm_typ* tn = t->next;
      gterm_free(t);
      t = tn;
    }
    pool_gnet().free(g);
    g = gn;
  }
}

}  // namespace

void groute_free_nets() {
  free_gnet_list(groute.gnets);
  free_gnet_list(groute.bundle_gnets);
  groute.gnets = groute.gnets_tail = groute.bundle_gnets = groute.bundle_gnets_tail = nullptr;
  // These gterms are reached through links rather than through a gnet. One that also hung in a
  // gnet's list would be freed twice.
  for (link_typ* l = groute.extra_gterms; l; l = l->next) gterm_free(static_cast<gterm_typ*>(l->item));
  free_links(groute.extra_gterms);
  groute.extra_gterms = nullptr;
  groute.open_gwires = 0;
  groute.steiner_count = 0;
}

// The nets and blocked pins must go before groute is overwritten at the end, as it holds the only
// heads of those lists here. Resetting it also puts the charge generation back to 0, which fits
// because the tiles carrying old marks are deleted as well.
void reset_global_router() {
  groute_free_nets();
  free_links(groute.blocked_pins);
  groute.blocked_pins = nullptr;
  gtile_grid_delete();
  gwide.clear();
  gwide.span_saved.clear();
  gwide.flags = 0;
  // The conduits belong to the cells of the design they were made for.
  delete_conduits(3);
  forget_groute_estimates();
  groute = groute_state{};
}

void groute_release_pools() {
  // The free list runs through memory of the gseg pool, so it has to be dropped before the pages
  // are given back.
  gseg_free_list = nullptr;
  pool_gguide().release_all();
  pool_gnet().release_all();
  pool_gterm().release_all();
  pool_gpin().release_all();
  pool_gpin_shape().release_all();
  pool_gwire().release_all();
  pool_gseg().release_all();
}

long long gnet_live_count() { return pool_gnet().live_count(); }
long long gterm_live_count() { return pool_gterm().live_count(); }
long long gpin_live_count() { return pool_gpin().live_count(); }
long long gpin_shape_live_count() { return pool_gpin_shape().live_count(); }

// Puts the gwire at the front of the gnet's list, or right behind "after" when one is given. The
// gterm chains and gwire counts are left alone; gwire_attach_from and gwire_attach_to see to
// those.
gwire_typ* gwire_new(gnet_typ* gnet, gwire_typ* after, gpin_typ* from, gpin_typ* to, wire_typ* conn,
                     const int32_t* layer_widths) {
  gwire_typ* w = gwire_alloc();
  ++groute.open_gwires;
  w->gnet = gnet;
  w->conn = conn;
  w->from = from;
  w->to = to;
  if (layer_widths) {
    // Copies one entry per layer plus the unused entry 0, so the caller's array must hold
    // design_layer_count + 1 values. The copy is freed by gwire_free.
    w->layer_clear = new int32_t[design_layer_count + 1];
    std::copy(layer_widths, layer_widths + design_layer_count + 1, w->layer_clear);
  }
  if (!after) {
    w->next = gnet->gwires;
    if (gnet->gwires) gnet->gwires->prev = w;
    gnet->gwires = w;
  } else {
    w->next = after->next;
    w->prev = after;
    if (after->next) after->next->prev = w;
    after->next = w;
    // A gwire placed behind another takes over its reversed bit, so both run the same way.
    w->flags = static_cast<uint8_t>((w->flags & ~1u) | (after->flags & 1u));
  }
  return w;
}

// -- gwire links -----------------------------------------------------------------

gterm_typ* gpin_gterm(const gpin_typ* p) { return p ? p->gterm : nullptr; }

// Chains the gwire into its from gterm and counts it on both the gterm and the gpin. Attaching
// twice without a detach would link it to itself or corrupt the chain, and a gwire without a from
// gpin is skipped.
void gwire_attach_from(gwire_typ* w) {
  gterm_typ* t = gpin_gterm(w->from);
  if (!t) return;
  w->next_from = t->out_gwires;
  t->out_gwires = w;
  ++t->gwire_count;
  ++w->from->gwire_count;
}

void gwire_attach_to(gwire_typ* w) {
  gterm_typ* t = gpin_gterm(w->to);
  if (!t) return;
  w->next_to = t->in_gwires;
  t->in_gwires = w;
  ++t->gwire_count;
  ++w->to->gwire_count;
}

// Finds the chain through w->from, so it must run before that pointer is changed. Counts drop only
// when the gwire is found, so a repeated call changes nothing.
void gwire_detach_from(gwire_typ* w) {
  gterm_typ* t = gpin_gterm(w->from);
  if (!t) return;
  for (gwire_typ** p = &t->out_gwires; *p; p = &(*p)->next_from)
    if (*p == w) {
      *p = w->next_from;
      w->next_from = nullptr;
      --t->gwire_count;
      --w->from->gwire_count;
      return;
    }
}

void gwire_detach_to(gwire_typ* w) {
  gterm_typ* t = gpin_gterm(w->to);
  if (!t) return;
  for (gwire_typ** p = &t->in_gwires; *p; p = &(*p)->next_to)
    if (*p == w) {
      *p = w->next_to;
      w->next_to = nullptr;
      --t->gwire_count;
      --w->to->gwire_count;
      return;
    }
}

// Adds the step at the end of the path, walking the chain to get there, so steps must be added in
// path order.
void gwire_add_step(gwire_typ* w, int32_t cell, int32_t previous, int32_t amount) {
  gwire_shape_typ* s = gwire_shape_alloc();
  s->gwire = w;
  s->begin_cell = previous;
  s->end_cell = cell;
  s->width = amount;
  int c0 = 0, r0 = 0, z0 = 0, c1 = 0, r1 = 0, z1 = 0;
  gtile_cell_position(previous, &c0, &r0, &z0);
  gtile_cell_position(cell, &c1, &r1, &z1);
  int dir = 0;
  // A layer change takes precedence over any move in the plane: 5 is up, 6 down, 1 and 2 a higher
  // and lower row, 3 and 4 a higher and lower column. Equal cells leave 0.
  if (z1 != z0) dir = z1 > z0 ? 5 : 6;
  else if (r1 > r0) dir = 1;
  else if (r1 < r0) dir = 2;
  else if (c1 > c0) dir = 3;
  else if (c1 < c0) dir = 4;
  s->dir_word = static_cast<uint32_t>(dir);
  // Only columns and rows count, so a step straight up or down has length 0.
  s->length = std::abs(c1 - c0) + std::abs(r1 - r0);
  gwire_shape_typ** p = &w->shapes;
  while (*p) p = &(*p)->next;
  *p = s;
}

shape_typ* gpin_shape_first_shape(const gpin_shape_typ* s) {
  if (!s || !s->items) return nullptr;
  if (s->flag_byte & gpin_shape_flag_byte::kSingleItem) return nullptr;
  return static_cast<shape_typ*>(s->items->item);
}

term_typ* gpin_shape_term(const gpin_shape_typ* s) {
  const shape_typ* f = gpin_shape_first_shape(s);
  return f && f->objKind() == OBJ_TERM ? f->term() : nullptr;
}

// The four outputs are left unwritten when the result is false, so callers must test it before
// reading them.
bool gpin_shape_box(const gpin_shape_typ* s, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  if (!s || (s->flag_byte & gpin_shape_flag_byte::kSingleItem)) return false;
  bool any = false;
  for (const link_typ* l = s->items; l; l = l->next) {
    const shape_typ* sh = static_cast<const shape_typ*>(l->item);
    if (!sh) continue;
    if (!any) *xlo = sh->xlo, *ylo = sh->ylo, *xhi = sh->xhi, *yhi = sh->yhi;
    else {
      *xlo = std::min(*xlo, sh->xlo), *ylo = std::min(*ylo, sh->ylo);
      *xhi = std::max(*xhi, sh->xhi), *yhi = std::max(*yhi, sh->yhi);
    }
    any = true;
  }
  return any;
}

// -- interval lists ----------------------------------------------------------------

namespace {
gseg_typ* gseg_new(int32_t lo, int32_t hi, uint8_t flags) {
  gseg_typ* g = gseg_free_list;
  // The head must be moved on before the record is cleared, since clearing wipes its next pointer.
  if (g) gseg_free_list = g->next, *g = gseg_typ{};
  else g = take<gseg_typ>(pool_gseg());
  g->lo = lo, g->hi = hi, g->flags = flags;
  return g;
}
}  // namespace

// Keeps the list sorted and disjoint, and merges intervals that merely touch. With [0,10],
// [20,30], [40,50], inserting [5,25] starts at [0,10], reaches [20,30] and leaves [0,30], [40,50].
gseg_typ* gseg_insert(gseg_typ** list, int32_t a, int32_t b, bool hard, bool full_span) {
  if (b < a) return nullptr;
  const uint8_t c = hard ? (gseg_flags::kHardLo | gseg_flags::kHardHi) : 0;
  const uint8_t d = full_span ? gseg_flags::kFullSpan : 0;
  gseg_typ** p = list;
  while (*p && (*p)->hi < a) p = &(*p)->next;
  if (!*p || b < (*p)->lo) {
    gseg_typ* g = gseg_new(a, b, c | d);
    g->next = *p;
    *p = g;
    return g;
  }
  gseg_typ* first = *p;
  gseg_typ* last = first;
  bool span = full_span || (first->flags & gseg_flags::kFullSpan);
  while (last->next && last->next->lo <= b) {
    last = last->next;
    if (last->flags & gseg_flags::kFullSpan) span = true;
  }
  if (a < first->lo) {
    first->lo = a;
    first->flags = static_cast<uint8_t>((first->flags & ~gseg_flags::kHardLo) | (hard ? gseg_flags::kHardLo : 0));
  }
  // The merged high end keeps the hard flag of whichever interval supplies it. In the example 25 <
  // 30, so both the end and its flag come from [20,30].
  if (b < last->hi) {
    first->hi = last->hi;
    first->flags = static_cast<uint8_t>((first->flags & ~gseg_flags::kHardHi) | (last->flags & gseg_flags::kHardHi));
  } else {
    first->hi = b;
    first->flags = static_cast<uint8_t>((first->flags & ~gseg_flags::kHardHi) | (hard ? gseg_flags::kHardHi : 0));
  }
  first->flags = static_cast<uint8_t>((first->flags & ~gseg_flags::kFullSpan) | (span ? gseg_flags::kFullSpan : 0));
  if (last != first) {
    // Cuts out the swallowed intervals as one run. The run's last next must be cleared, or the
    // rest of the live list would go to the free list with it.
    gseg_typ* run = first->next;
    first->next = last->next;
    last->next = nullptr;
    gseg_free_list_append(run);
  }
  return first;
}

// The chain goes in front of the free list, and must no longer be reachable from a live list.
void gseg_free_list_append(gseg_typ* chain) {
  if (!chain) return;
  gseg_typ* t = chain;
  while (t->next) t = t->next;
  t->next = gseg_free_list;
  gseg_free_list = chain;
}

void gseg_free_all() {
  while (gseg_free_list) {
    gseg_typ* n = gseg_free_list->next;
    pool_gseg().free(gseg_free_list);
    gseg_free_list = n;
  }
}

long long gseg_free_list_length() {
  long long n = 0;
  for (const gseg_typ* g = gseg_free_list; g; g = g->next) ++n;
  return n;
}

// Counts only the gaps between neighbouring intervals, not the space before the first or after the
// last. With pitch 4 and track_unit 100, [0,10] and [20,30] leave a gap of 10, which holds 2 whole
// pitches and gives 200 units.
gseg_count_result gseg_count_tracks(const gseg_typ* list, int32_t pitch, int32_t track_unit) {
  gseg_count_result r;
  bool first_full = true;
  for (const gseg_typ* g = list; g; g = g->next) {
    if (g->flags & gseg_flags::kFullSpan) {
      if (first_full) r.first_full_lo = g->lo, first_full = false;
      r.last_full_hi = g->hi;
      r.full_span_seen = true;
    }
    if (!g->next) break;
    const int64_t gap = static_cast<int64_t>(g->next->lo) - g->hi;
    if (gap > 0) r.any_gap = true;
    if (pitch > 0 && gap >= pitch) r.units += gap / pitch * track_unit;
  }
  return r;
}

// -- width classes ---------------------------------------------------------------

int gwidth_class(int32_t width) {
  if (width <= 0) return 0;
  for (size_t i = 0; i < width_classes.size(); ++i)
    if (width_classes[i] == width) return static_cast<int>(i) + 1;
  // The classes are kept in 16 bits; a width beyond them shares the last.
  if (width_classes.size() >= 65534) return 65534;
  width_classes.push_back(width);
  return static_cast<int>(width_classes.size());
}

int32_t gwidth_of_class(int cls) {
  return cls >= 1 && static_cast<size_t>(cls) <= width_classes.size() ? width_classes[static_cast<size_t>(cls) - 1] : 0;
}

// Class numbers handed out earlier lose their meaning here, so records holding them must not
// outlive this call.
void gwidth_class_clear() { width_classes.clear(); }

// -- charging ------------------------------------------------------------------------

void charge_generation_advance(int32_t amount) { groute.charge_generation += amount; }

// A mark is the generation plus the bits of the kinds charged, so advancing the generation clears
// all tiles without visiting them. At generation 8, kinds 2 and 4 give mark 14; after an advance
// by 8 the generation is 16 and the mark is stale. The advance must be at least the sum of all
// kind bits in use, or old marks read as charges.
bool gtile_charged(const gtile_typ* t, int kinds) {
  return t->charge_mark > groute.charge_generation && ((t->charge_mark - groute.charge_generation) & kinds) != 0;
}

void gtile_mark_charged(gtile_typ* t, int kind) {
  if (t->charge_mark <= groute.charge_generation) t->charge_mark = groute.charge_generation;
  const int32_t bits = t->charge_mark - groute.charge_generation;
  t->charge_mark = groute.charge_generation + (bits | kind);
}

// Works in 32 bits and clamps to the 16-bit range instead of wrapping. A clamped sum does not undo
// exactly: 32760 plus 100 is held at 32767, and taking 100 off leaves 32667.
void usage_change(int16_t* value, int32_t amount, bool add) {
  int32_t v = *value;
  v = add ? v + amount : std::max(0, v - amount);
  *value = static_cast<int16_t>(std::clamp(v, static_cast<int32_t>(INT16_MIN), static_cast<int32_t>(INT16_MAX)));
}

// -- grid positions --------------------------------------------------------------

int gtile_col_of(int32_t x) {
  const design_box b = pcb_boundary_box();
  const int64_t c = (static_cast<int64_t>(std::max(x, b.xlo)) - b.xlo) / std::max(groute.tile_size, 1) + 1;
  return static_cast<int>(std::clamp<int64_t>(c, 1, std::max(gtile_grid.cols, 1)));
}

int gtile_row_of(int32_t y) {
  const design_box b = pcb_boundary_box();
  const int64_t r = (static_cast<int64_t>(std::max(y, b.ylo)) - b.ylo) / std::max(groute.tile_size, 1) + 1;
  return static_cast<int>(std::clamp<int64_t>(r, 1, std::max(gtile_grid.rows, 1)));
}

// Returns -1 only for a missing grid or a layer out of range; a point off the board is given the
// nearest border tile.
int32_t gtile_cell_of_point(int32_t x, int32_t y, int layer) {
  if (!gtile_grid.exists() || layer < 1 || layer > gtile_grid.layers) return -1;
  return gtile_grid.cellIndex(gtile_col_of(x), gtile_row_of(y), layer);
}

// Inverse of cellIndex. In a grid of 10 columns and 5 rows, cell 62 is layer 62 / 50 + 1 = 2, with
// 12 left over for row 2, column 3. The lower bound of 1 avoids dividing by zero when no grid
// exists.
void gtile_cell_position(int32_t cell, int* c, int* r, int* z) {
  const int32_t plane = std::max(gtile_grid.cols * gtile_grid.rows, 1);
  *z = cell / plane + 1;
  const int32_t in = cell % plane;
  *r = in / std::max(gtile_grid.cols, 1) + 1;
  *c = in % std::max(gtile_grid.cols, 1) + 1;
}

// Emptying the vector makes exists() false and keeps the grid's destructor from deleting the tiles
// again.
void gtile_grid_delete() {
  for (gtile_typ*& t : gtile_grid.cells) {
    delete t;
    t = nullptr;
  }
  gtile_grid.cells.clear();
  gtile_grid.cells.shrink_to_fit();
  gtile_grid.cols = gtile_grid.rows = gtile_grid.layers = 0;
}
