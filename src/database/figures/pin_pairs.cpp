/*
 * Marks terminals whose pin shapes stand diagonally to each other with enough room between them,
 * by searching the route zones around each candidate shape. decompose_pin_shapes drives the pass
 * and mark_pin_pair_decompose does the work for one shape: it takes the tightest wire spacing,
 * keeps the nearest neighbour per direction, then measures the diagonal gaps. Results are bits in
 * the terminal's route_word, which later shapes of the same pass read again to skip finished
 * pairs. mark_decomposed_pin_shapes copies the decompose bit to circles, so it has to run after
 * the marking pass.
 */
#include "database/figures/pin_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "database/zones/zone.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

int decomposed_pairs = 0;
int staggered_pairs = 0;

// The owner pointer is cast without looking at the kind of the shape; pin_shape_excluded therefore
// tests the object kind before it uses the owner.
term_typ* pin_pair_owner(const shape_typ* s) { return static_cast<term_typ*>(s->p_object); }
void mark(term_typ* t, int32_t bits) {
  if (t) t->route_word |= bits;
}

// The nearest neighbour found in one direction.
struct neighbour {
  const shape_typ* shape = nullptr;
  // Larger of the two axis offsets, and later less the neighbour's radius when every neighbour has
  // a diameter; the gap is the same offset less both radii.
  int64_t distance = 0;
  int64_t gap = 0;
};

// A clearance of a rule, scaled; an unset one counts 0.
int32_t pin_pair_clearance(int32_t clearance) { return clearance < 0 ? 0 : scaled(clearance); }

// Falls back to the design-wide rule when the layer has no record or no rule of its own.
const rule_typ* wiring_rule(int layer) {
  const layer_typ* l = layer_record(layer);
  if (l && l->layer_rule) return l->layer_rule;
  return pcb_design_rule;
}

// The offsets from a to b: between the centres of circles, else between
// the nearest end points.
void pair_offsets(const shape_typ* a, const shape_typ* b, int64_t* dx, int64_t* dy) {
  // A shape that is not a path repeats its centre as second end, so the same four comparisons
  // serve circles and paths; the pair with the smallest |dx| + |dy| wins.
  const int32_t ax[2] = {a->xpt, a->isPath() ? a->xsize : a->xpt}, ay[2] = {a->ypt, a->isPath() ? a->ysize : a->ypt};
  const int32_t bx[2] = {b->xpt, b->isPath() ? b->xsize : b->xpt}, by[2] = {b->ypt, b->isPath() ? b->ysize : b->ypt};
  bool first = true;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const int64_t x = static_cast<int64_t>(bx[j]) - ax[i], y = static_cast<int64_t>(by[j]) - ay[i];
      if (first || std::llabs(x) + std::llabs(y) < std::llabs(*dx) + std::llabs(*dy)) *dx = x, *dy = y;
      first = false;
    }
}

// The diagonal's neighbour is a candidate, nearer than the neighbours of the
// two orthogonal directions beside it, and closer than the margin.
bool diagonal_neighbour_closer(int diag, const neighbour table[9], int64_t margin) {
  int side1 = 0, side2 = 0;
  switch (diag) {
    case DIR_NE: side1 = DIR_N, side2 = DIR_E; break;
    case DIR_SW: side1 = DIR_S, side2 = DIR_W; break;
    case DIR_SE: side1 = DIR_E, side2 = DIR_S; break;
    default: side1 = DIR_W, side2 = DIR_N; break;
  }
  const neighbour& d = table[diag];
  if (!d.shape || !pin_shape_candidate(d.shape)) return false;
  // An equal distance already rules the diagonal out, while an empty side direction does not.
  for (int side : {side1, side2})
    if (table[side].shape && d.distance >= table[side].distance) return false;
  return d.gap < margin;
}

}  // namespace

bool term_decompose_marked(const term_typ* t) { return t && (t->route_word & fanout_marks::kDecompose); }
bool term_stagger_marked(const term_typ* t) { return t && (t->route_word & fanout_marks::kStagger); }
int pin_pairs_decomposed() { return decomposed_pairs; }
int pin_pairs_staggered() { return staggered_pairs; }

bool pin_shape_candidate(const shape_typ* s) {
  if (s->shapeKind() == CIRCLE) return true;
  return !is_ic_mode() && s->isPath() && s->objKind() == OBJ_TERM && s->diameter != 0 && !s->squareAperture();
}

// Owners that are XYZ nodes or vias that are not fixed take no part, nor do shapes without an
// owner.
bool pin_shape_excluded(const shape_typ* s) {
  const int kind = s->objKind();
  if (kind != OBJ_TERM && kind != OBJ_KEEPOUT && kind != OBJ_WIRE_KEEPOUT && kind != OBJ_PLACE_KEEPOUT) return true;
  const term_typ* t = pin_pair_owner(s);
  if (!t) return true;
  return t->node() == XYZ || (t->node() == VIA && !t->fixed());
}

// Only the shapes that overlap s in layers form the box. The shape must hold its lower left or
// upper right corner exactly, so inner shapes of a terminal made of several do not trigger an
// examination of their own.
bool pin_shape_not_at_corner(const shape_typ* s) {
  const term_typ* t = pin_pair_owner(s);
  if (!t) return true;
  box_typ all(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (const shape_typ* o = t->shape; o; o = o->next) {
    if (o->zhi < s->zlo || o->zlo > s->zhi) continue;
    all.set(std::min(all.xlo, o->xlo), std::min(all.ylo, o->ylo), std::max(all.xhi, o->xhi), std::max(all.yhi, o->yhi));
  }
  const bool lower_left = s->xlo == all.xlo && s->ylo == all.ylo;
  const bool upper_right = s->xhi == all.xhi && s->yhi == all.yhi;
  return !lower_left && !upper_right;
}

// A rule region at the centre of the shape's box overrides width and clearance separately, and
// only with values above zero. With a layer width of 6 and clearance of 5, a region that sets only
// a width of 4 gives 4 + 5 = 9.
int32_t pin_layer_spacing(const shape_typ* s, int layer) {
  const rule_typ* r = wiring_rule(layer);
  int32_t width = r && r->width > 0 ? r->width : 0;
  int32_t clearance = r ? pin_pair_clearance(r->clearance[RULE_WIRE][RULE_WIRE]) : 0;
  if (rule_regions_exist()) {
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(s->xlo) + s->xhi) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(s->ylo) + s->yhi) / 2);
    const rule_typ* region = region_rule_at(cx, cy, layer, 0);
    if (region && region != r) {
      if (region->width > 0) width = region->width;
      const int32_t c = pin_pair_clearance(region->clearance[RULE_WIRE][RULE_WIRE]);
      if (c > 0) clearance = c;
    }
  }
  return width + clearance;
}

int pin_pair_direction(const shape_typ* s, const shape_typ* n, int32_t* distance) {
  int64_t dx = 0, dy = 0;
  pair_offsets(s, n, &dx, &dy);
  int64_t d = 0;
  int dir = DIR_NONE;
  if (dy == 0) {
    if (dx != 0) dir = dx > 0 ? DIR_E : DIR_W, d = std::llabs(dx);
  } else if (dx == 0) {
    dir = dy > 0 ? DIR_N : DIR_S, d = std::llabs(dy);
  } else {
    // A direction is orthogonal only if one offset is more than twice the other. Offsets (30, 100)
    // give north, as 60 < 100; (50, 100) give north-east, as 100 is not below 100. Both report
    // distance 100, the larger offset and not the true length.
    d = std::max(std::llabs(dx), std::llabs(dy));
    if (2 * std::llabs(dx) < std::llabs(dy)) dir = dy > 0 ? DIR_N : DIR_S;
    else if (2 * std::llabs(dy) < std::llabs(dx)) dir = dx > 0 ? DIR_E : DIR_W;
    else if (dx > 0) dir = dy > 0 ? DIR_NE : DIR_SE;
    else dir = dy > 0 ? DIR_NW : DIR_SW;
  }
  if (distance) *distance = static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
  return dir;
}

// Works in three steps: find the layer with the smallest spacing, fill a table of nearest
// neighbours by direction, then mark the pairs whose true diagonal gap exceeds that spacing. A
// positive decompose_all sets both marks at once without looking for neighbours.
void mark_pin_pair_decompose(shape_typ* s, int diag_lines, int decompose_all) {
  term_typ* t = pin_pair_owner(s);
  if (!t || pin_shape_not_at_corner(s)) return;
  if (decompose_all > 0) {
    mark(t, fanout_marks::kDecompose | fanout_marks::kStagger);
    return;
  }
  int32_t c = INT32_MAX;
  int spacing_layer = s->zlo;
  // Layer 0 is not a wiring layer here; a shape lying wholly on it leaves c at its start value and
  // is given up below.
  for (int z = std::max<int>(s->zlo, 1); z <= s->zhi; ++z) {
    const int32_t v = pin_layer_spacing(s, z);
    if (v < c) c = v, spacing_layer = z;
  }
  if (c == INT32_MAX) return;
  const rule_typ* r = wiring_rule(spacing_layer);
  // One clearance plus the wanted number of lines, 2 if none is set. Width 6 and clearance 6 give
  // c = 12 and a margin of 6 + 2 * 12 = 30, which is also the search halo.
  const int64_t margin = (r ? pin_pair_clearance(r->clearance[RULE_WIRE][RULE_WIRE]) : 0) +
                         static_cast<int64_t>(diag_lines > 0 ? diag_lines : 2) * c;
  const int32_t halo = static_cast<int32_t>(std::min<int64_t>(margin, INT32_MAX));

  neighbour table[9];
  ZoneSearch* z = zone_search_around_record(s, halo, 0, 0, false, route_zone_index());
  while (shape_typ* n = z->next()) {
    if (n == s || !pin_shape_candidate(n) || pin_shape_excluded(n)) continue;
    if (n->xhi < s->xlo - halo || n->xlo > s->xhi + halo || n->yhi < s->ylo - halo || n->ylo > s->yhi + halo) continue;
    // The neighbour has to cover all layers of s.
    if (n->zlo > s->zlo || n->zhi < s->zhi) continue;
    // Both ends already carry the stronger mark, so there is nothing to add and the pair must not
    // be counted again.
    if (term_stagger_marked(t) && term_stagger_marked(pin_pair_owner(n))) continue;
    int32_t distance = 0;
    const int dir = pin_pair_direction(s, n, &distance);
    const int64_t gap = distance - (static_cast<int64_t>(s->diameter) + n->diameter) / 2;
    if (dir == DIR_NONE) {
      const bool inside = n->xlo >= s->xlo && n->ylo >= s->ylo && n->xhi <= s->xhi && n->yhi <= s->yhi;
      if (inside) continue;
      // A shape at the same place that reaches beyond s takes all eight directions with distance
      // -1, which no later neighbour can undercut. Diagonals and sides are then equal, so the test
      // for a closer diagonal fails and s stays unmarked.
      for (int d = 1; d <= 8; ++d) table[d] = neighbour{n, -1, -1};
      continue;
    }
    if (!table[dir].shape || distance < table[dir].distance) table[dir] = neighbour{n, distance, gap};
  }
  z->release();

  // Radii are taken off only if every neighbour found has a diameter; otherwise all distances stay
  // centre to centre, so that the comparison between directions uses one measure.
  bool all_wide = true;
  for (int d = 1; d <= 8; ++d)
    if (table[d].shape && table[d].shape->diameter == 0) all_wide = false;
  if (all_wide)
    for (int d = 1; d <= 8; ++d)
      if (table[d].shape) table[d].distance -= table[d].shape->diameter / 2;

  bool any_diagonal = false;
  for (int diag : {DIR_NE, DIR_NW, DIR_SE, DIR_SW})
    if (diagonal_neighbour_closer(diag, table, margin)) any_diagonal = true;
  // One close diagonal is enough to go on; the loop below then looks at every direction, not just
  // at that diagonal.
  if (!any_diagonal) return;

  for (int d = 1; d <= 8; ++d) {
    const shape_typ* n = table[d].shape;
    term_typ* u = n ? pin_pair_owner(n) : nullptr;
    if (!u || u == t || !pin_shape_candidate(n)) continue;
    if (term_stagger_marked(t) && term_stagger_marked(u)) continue;
    // Terminals that share an x or y coordinate are in line and have no diagonal between them.
    if (t->x == u->x || t->y == u->y || table[d].gap >= margin) continue;
    int64_t dx = 0, dy = 0;
    pair_offsets(s, n, &dx, &dy);
    dx = std::llabs(dx), dy = std::llabs(dy);
    if (dx > 2 * dy || dy > 2 * dx) continue;
    // Here the true distance counts. With c = 12, diameters of 20 and offsets (30, 30) it is 42.4
    // - 20 = 22.4: above 12, so both are decomposed, but below 24, so not staggered. Offsets (32,
    // 32) give 25.3 and set both marks.
    const double v = std::sqrt(static_cast<double>(dx * dx + dy * dy)) - (static_cast<double>(s->diameter) + n->diameter) / 2;
    if (v <= c) continue;
    mark(t, fanout_marks::kDecompose);
    mark(u, fanout_marks::kDecompose);
    ++decomposed_pairs;
    if (v >= 2.0 * c) {
      mark(t, fanout_marks::kStagger);
      mark(u, fanout_marks::kStagger);
      ++staggered_pairs;
    }
  }
}

// Clears only the escape state of SMD pins; the decompose and stagger marks in the same word
// survive, so calling it after the marking loses nothing.
void reset_fanout_pin_state(const shape_typ* s) {
  term_typ* t = pin_pair_owner(s);
  if (!t || t->node() != SMD) return;
  t->route_word &= ~fanout_marks::kEscaped;
  t->setFanoutLength(0);
  t->setFanoutNumber(-1);
}

void decompose_pin_shapes() {
  const int diag_lines = get_ctrl_value("diag_lines");
  const bool fan_bga_new = get_ctrl_value("fan_bga_new") > 0;
  const int decompose_all = get_ctrl_value("decompose_all");
  // The search covers layer 1 up to at least layer 1, even when the design has no layer count yet.
  ZoneSearch* z = zone_search_begin(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, 1,
                                    std::max(design_layer_count, 1), 0, 0, false, route_zone_index());
  while (shape_typ* s = z->next()) {
    if (!pin_shape_candidate(s) || pin_shape_excluded(s)) continue;
    mark_pin_pair_decompose(s, diag_lines, decompose_all);
    if (fan_bga_new) reset_fanout_pin_state(s);
  }
  z->release();
  if (trace_output_on)
    out_printf("## Total pins pairs to decompose %d, stagger2 %d\n", decomposed_pairs, staggered_pairs);
}

void mark_decomposed_pin_shapes() {
  ZoneSearch* z = zone_search_begin(design_bounds.xlo, design_bounds.ylo, design_bounds.xhi, design_bounds.yhi, 1,
                                    std::max(design_layer_count, 1), 0, 0, false, route_zone_index());
  while (shape_typ* s = z->next()) {
    if (s->shapeKind() != CIRCLE) continue;
    const int kind = s->objKind();
    if (kind != OBJ_TERM && kind != OBJ_KEEPOUT && kind != OBJ_WIRE_KEEPOUT && kind != OBJ_PLACE_KEEPOUT) continue;
    // The bit is only ever set here, not cleared, and paths are passed over even if their terminal
    // is marked.
    if (term_decompose_marked(pin_pair_owner(s))) s->setStyleBit(shape_style::kFanoutDecompose, true);
  }
  z->release();
}
