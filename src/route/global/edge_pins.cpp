/*
 * Finds pairs of pin edges of one net that face each other across a channel with room for a wire,
 * and turns such a pair and a wire's route into values on pin shapes. The pairs are built first;
 * wires and partner look-ups then refer to them, and a pair with a wire gives a cost range.
 * Applying the ranges writes the values and empties both shared lists, so the steps must run in
 * that order. Pin edges come through a table of callbacks, whose unset entries act as no edge and
 * no constraint.
 */
#include "route/global/edge_pins.h"

#include <algorithm>

#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/global/groute_model.h"

pin_edge_source_table pin_edge_source;

namespace {

// Owned here, newest first. Wires point into this list through seg_pairs, so freeing it ends those
// pointers too.
parallel_edge_pin_typ* parallel_pairs = nullptr;
cost_edge_pin_typ* costs = nullptr;

bool optimised(const term_typ* t) {
  if (!t || !pin_edge_source.optimised || !pin_edge_source.optimised(t)) return false;
  return t->node() != XYZ;
}

const pin_edge_typ* edges_of(const term_typ* t) { return pin_edge_source.edges_of ? pin_edge_source.edges_of(t) : nullptr; }

int constraint_at(const term_typ* t, int32_t position, int side) {
  return pin_edge_source.constraint_at ? pin_edge_source.constraint_at(t, position, side) : 0;
}

bool vertical_side(int side) { return side == 1 || side == 2; }

// The middle of an edge along itself.
int32_t along_middle(const pin_edge_typ* e) {
  // Low plus half the length keeps the sum of two large coordinates out of 32 bits.
  return vertical_side(e->side) ? e->xlo + (e->xhi - e->xlo) / 2 : e->ylo + (e->yhi - e->ylo) / 2;
}

// The sum of the edge's low and high across itself, lowest bit cleared.
int64_t across_measure(const pin_edge_typ* e) {
  // This is twice the middle, so no half is lost. Clearing the lowest bit makes edges at 10..11
  // and 10..10 both measure 20 and count as level.
  const int64_t m = vertical_side(e->side) ? int64_t{e->ylo} + e->yhi : int64_t{e->xlo} + e->xhi;
  return m & ~int64_t{1};
}

bool pair_channel_blocked(const pin_edge_typ* p, const pin_edge_typ* r) {
  // Edges on different layers share no channel and count as blocked. Otherwise the box covers the
  // stretch both edges share, from one edge's low coordinate to the other's.
  if (p->layer != r->layer) return true;
  if (vertical_side(p->side)) {
    const int32_t xlo = std::max(p->xlo, r->xlo), xhi = std::min(p->xhi, r->xhi);
    return channel_blocked(xlo, std::min(p->ylo, r->ylo), xhi, std::max(p->ylo, r->ylo), p->layer, 1);
  }
  const int32_t ylo = std::max(p->ylo, r->ylo), yhi = std::min(p->yhi, r->yhi);
  return channel_blocked(std::min(p->xlo, r->xlo), ylo, std::max(p->xlo, r->xlo), yhi, p->layer, 2);
}

// Whether R, an edge of the later terminal c, faces P across a channel.
bool faces(const pin_edge_typ* p, const term_typ* c, const pin_edge_typ* r) {
  // The edges must touch or overlap along their length, and R must have the opposite side and lie
  // level with P or beyond it in the direction P looks. The constraint is asked at the middle of
  // R, but for P's side.
  if (vertical_side(p->side)) {
    if (p->xhi < r->xlo || r->xhi < p->xlo) return false;
    if (constraint_at(c, r->xlo + (r->xhi - r->xlo) / 2, p->side) >= 1) return false;
    if (p->side == 1) return r->side == 2 && across_measure(r) >= across_measure(p);
    return r->side == 1 && across_measure(p) >= across_measure(r);
  }
  if (p->yhi < r->ylo || r->yhi < p->ylo) return false;
  if (constraint_at(c, r->ylo + (r->yhi - r->ylo) / 2, p->side) >= 1) return false;
  if (p->side == 3) return r->side == 4 && across_measure(r) >= across_measure(p);
  return r->side == 3 && across_measure(p) >= across_measure(r);
}

void free_costs() {
  while (costs) {
    cost_edge_pin_typ* next = costs->next;
    delete costs;
    costs = next;
  }
}

// Cells count from 1: with origin 0 and a tile of 1,000, the value 2,500 falls in cell 3. A tile
// size below 1 is taken as 1 so that the division stays defined.
int edge_cell_index(int32_t value, int32_t origin) { return (value - origin) / std::max(groute.tile_size, 1) + 1; }

}  // namespace

// Looks for a gap wider than the layer's base pitch beside the first shape found, splitting along
// x for orientation 1 and along y otherwise. With x from 0 to 1,000, pitch 200 and a shape at
// 100..500, the left piece is too narrow and 501..1,000 is searched in turn. Both pieces leave the
// shape out, so the box shrinks with each call. An empty box counts as blocked.
bool channel_blocked(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer, int orientation) {
  if (xhi < xlo || yhi < ylo) return true;
  ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, 0);
  const shape_typ* s = z ? zone_search_next(z) : nullptr;
  int32_t sxlo = 0, sylo = 0, sxhi = 0, syhi = 0;
  // Copied before the release, so nothing is read through the search afterwards.
  if (s) sxlo = s->xlo, sylo = s->ylo, sxhi = s->xhi, syhi = s->yhi;
  if (z) z->release();
  if (!s) return false;
  const int32_t p = layer >= 1 && layer < static_cast<int>(glayer.info.size()) ? glayer.info[layer].base_wire_pitch : 0;
  if (orientation == 1) {
    if (sxlo - xlo > p && !channel_blocked(xlo, ylo, sxlo - 1, yhi, layer, orientation)) return false;
    if (xhi - sxhi <= p) return true;
    return channel_blocked(sxhi + 1, ylo, xhi, yhi, layer, orientation);
  }
  if (sylo - ylo > p && !channel_blocked(xlo, ylo, xhi, sylo - 1, layer, orientation)) return false;
  if (yhi - syhi <= p) return true;
  return channel_blocked(xlo, syhi + 1, xhi, yhi, layer, orientation);
}

void free_parallel_edge_pins() {
  while (parallel_pairs) {
    parallel_edge_pin_typ* next = parallel_pairs->next;
    delete parallel_pairs;
    parallel_pairs = next;
  }
}

const parallel_edge_pin_typ* parallel_edge_pins() { return parallel_pairs; }

parallel_edge_pin_typ* find_parallel_edge_pin(const pin_edge_typ* a, const pin_edge_typ* b) {
  for (parallel_edge_pin_typ* p = parallel_pairs; p; p = p->next)
    if ((p->edge_a == a && p->edge_b == b) || (p->edge_a == b && p->edge_b == a)) return p;
  return nullptr;
}

void build_parallel_edge_pins(net_typ* net) {
  free_parallel_edge_pins();
  if (!net) return;
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    if (!optimised(t)) continue;
    for (const pin_edge_typ* p = edges_of(t); p; p = p->next) {
      if (p->side < 1 || p->side > 4) continue;
      if (constraint_at(t, along_middle(p), p->side) >= 1) continue;
      // Only later terminals are tried, so two terminals meet once and edges of the same terminal
      // are never paired.
      for (const term_typ* c = t->pterm; c; c = c->pterm) {
        if (!optimised(c)) continue;
        for (const pin_edge_typ* r = edges_of(c); r; r = r->next) {
          // The channel search comes last because it is the costly test, and it relies on faces
          // having established a shared stretch.
          if (!faces(p, c, r) || find_parallel_edge_pin(p, r) || pair_channel_blocked(p, r)) continue;
          auto* made = new parallel_edge_pin_typ;
          made->edge_a = p, made->edge_b = r;
          made->next = parallel_pairs;
          parallel_pairs = made;
        }
      }
    }
  }
}

// With both edges given, the wire's pair is overwritten even when no pair is found; a null edge
// leaves the wire as it was.
parallel_edge_pin_typ* attach_parallel_edge_pin(gwire_typ* w, const pin_edge_typ* a, const pin_edge_typ* b) {
  if (!a || !b) return nullptr;
  parallel_edge_pin_typ* p = find_parallel_edge_pin(a, b);
  if (w) w->seg_pairs = p;
  return p;
}

bool best_parallel_partner(const pin_edge_typ* edge, int orientation, int* cell) {
  const pin_edge_typ* best = nullptr;
  int64_t most = 0;
  for (const parallel_edge_pin_typ* p = parallel_pairs; p; p = p->next) {
    const pin_edge_typ* other = p->edge_a == edge ? p->edge_b : p->edge_b == edge ? p->edge_a : nullptr;
    if (!other) continue;
    const int64_t overlap = orientation == 1 ? int64_t{std::min(edge->yhi, other->yhi)} - std::max(edge->ylo, other->ylo)
                                             : int64_t{std::min(edge->xhi, other->xhi)} - std::max(edge->xlo, other->xlo);
    if (overlap > most) most = overlap, best = other;
  }
  if (!best) return false;
  const design_box b = pcb_boundary_box();
  if (orientation == 1)
    *cell = edge_cell_index((std::min(edge->yhi, best->yhi) + std::max(edge->ylo, best->ylo)) / 2, b.ylo);
  else
    *cell = edge_cell_index((std::min(edge->xhi, best->xhi) + std::max(edge->xlo, best->xlo)) / 2, b.xlo);
  return true;
}

void make_cost_edge_pins(const parallel_edge_pin_typ* pair, const gwire_typ* w, bool from_start) {
  if (!pair || !w || !w->shapes) return;
  int cmin = 0, cmax = 0, rmin = 0, rmax = 0;
  auto take = [&](int32_t cell, bool first) {
    int c, r, z;
    gtile_cell_position(cell, &c, &r, &z);
    if (first) cmin = cmax = c, rmin = rmax = r;
    cmin = std::min(cmin, c), cmax = std::max(cmax, c), rmin = std::min(rmin, r), rmax = std::max(rmax, r);
  };
  // The first begin cell seeds the bounds; starting from zero would stretch them to cell 0.
  take(w->shapes->begin_cell, true);
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next) take(s->end_cell, false);
  const pin_edge_typ* p = pair->edge_a;
  const pin_edge_typ* q = pair->edge_b;
  // Directions 1 and 2 run vertically, 3 and 4 horizontally.
  const bool d_horizontal = p->xhi - p->xlo > p->yhi - p->ylo;
  // Only segments along the edges' longer extent count; a route without one makes no cost range.
  int first = 0, last = 0;
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
    const int dir = static_cast<int>(s->dir_word & 7u);
    if (dir < 1 || dir > 4 || (dir >= 3) != d_horizontal) continue;
    if (!first) first = dir;
    last = dir;
  }
  // Seen from the wire's end the route runs backwards, so the last direction maps to the opposite
  // letter of the first.
  char kind = 0;
  if (from_start) kind = first == 1 ? 'A' : first == 2 ? 'B' : first == 3 ? 'C' : first == 4 ? 'D' : 0;
  else kind = last == 2 ? 'A' : last == 1 ? 'B' : last == 4 ? 'C' : last == 3 ? 'D' : 0;
  if (!kind) return;
  const design_box b = pcb_boundary_box();
  const int32_t max_ylo = std::max(p->ylo, q->ylo), min_yhi = std::min(p->yhi, q->yhi);
  const int32_t max_xlo = std::max(p->xlo, q->xlo), min_xhi = std::min(p->xhi, q->xhi);
  cost_edge_pin_typ range;
  switch (kind) {
    // The range is the overlap of the two edges in cells, cut on one side by the wire's extent. An
    // overlap of rows 3 to 9 with a wire reaching row 7 gives 3 to 7, counted down from the high
    // end.
    case 'A':
      range.lo = edge_cell_index(max_ylo, b.ylo), range.hi = std::min(rmax, edge_cell_index(min_yhi, b.ylo)), range.from_lo = 0;
      break;
    case 'B':
      range.lo = std::max(rmin, edge_cell_index(max_ylo, b.ylo)), range.hi = edge_cell_index(min_yhi, b.ylo), range.from_lo = 1;
      break;
    case 'C':
      range.lo = edge_cell_index(max_xlo, b.xlo), range.hi = std::min(cmax, edge_cell_index(min_xhi, b.xlo)), range.from_lo = 0;
      break;
    default:
      range.lo = std::max(cmin, edge_cell_index(max_xlo, b.xlo)), range.hi = edge_cell_index(min_xhi, b.xlo), range.from_lo = 1;
      break;
  }
  range.along_x = kind == 'C' || kind == 'D';
  // Both edges get the same range, since the look-up goes by edge.
  for (const pin_edge_typ* e : {p, q}) {
    auto* made = new cost_edge_pin_typ(range);
    made->edge = e;
    made->next = costs;
    costs = made;
  }
}

bool find_cost_edge_pin(const pin_edge_typ* edge, int* lo, int* hi, bool* along_x, int* from_lo) {
  for (const cost_edge_pin_typ* c = costs; c; c = c->next)
    if (c->edge == edge) {
      *lo = c->lo, *hi = c->hi, *along_x = c->along_x, *from_lo = c->from_lo;
      return true;
    }
  return false;
}

bool apply_cost_edge_pins(gnet_typ* gnet) {
  bool any = false;
  const pin_edge_typ* looked = nullptr;
  bool found = false;
  int lo = 0, hi = 0, from_lo = 0;
  bool along_x = false;
  for (gterm_typ* t = gnet ? gnet->gterms : nullptr; t; t = t->next)
    for (gpin_typ* p = t->gpins; p; p = p->next)
      for (gpin_shape_typ* s = p->shapes; s; s = s->next) {
        const pin_edge_typ* e = pin_edge_source.shape_edge ? pin_edge_source.shape_edge(s) : nullptr;
        if (!e) continue;
        // Consecutive shapes of one edge reuse the last look-up, a miss included.
        if (e != looked) {
          looked = e;
          found = find_cost_edge_pin(e, &lo, &hi, &along_x, &from_lo);
        }
        if (!found) continue;
        int c, r, z;
        gtile_cell_position(s->cell, &c, &r, &z);
        const int at = along_x ? c : r;
        if (at < lo || at > hi) continue;
        // In a range of 3 to 7 a shape in row 4 gets 3 when counted from the high end and 1 from
        // the low end; shapes outside the range keep their value.
        s->value = from_lo ? at - lo : hi - at;
        any = true;
      }
  // The wires drop their pairs before the list they point into is freed. The ranges serve one
  // application and go too, even if no shape matched.
  for (gwire_typ* w = gnet ? gnet->gwires : nullptr; w; w = w->next) w->seg_pairs = nullptr;
  free_costs();
  free_parallel_edge_pins();
  return any;
}
