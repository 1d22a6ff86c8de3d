// V-notches (a diagonal, then a short step and a run that turn the same way)
// cut down to one corner, and short jogs at surface-mount pad exits
// straightened.
#include <cstdlib>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/conflict_pair.h"
#include "checks/corner_geometry.h"
#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/criticize.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "selection/selection.h"
#include "undo/undo.h"

using namespace corner_steps;

namespace {

// Shortens wires by dropping the middle one of three consecutive shapes and letting its neighbours
// meet at a new corner. For notches, remove_v_notches goes over the nets in rounds, and each wire
// is swept forwards and then inverted, with v_notch_corner deciding what counts as a notch. For
// jogs, remove_pad_exit_jogs looks only at the first three shapes from either end of a wire. Both
// take the shapes out of the zone index, test a trial copy, and put the old or the new shapes
// back. length_limit is shared state that remove_wire_v_notches sets before its sweeps.
int length_limit = 1;

bool smd(const term_typ* t) { return t && t->node() == SMD; }

// Takes the three shapes out of the zone index while the wire is zoned.
void unzone_all(bool zoned, shape_typ* a, shape_typ* b, shape_typ* c) {
  if (!zoned) return;
  for (shape_typ* s : {a, b, c})
    if (s && s->zoned()) unzone_shape(s);
}
// Skips null slots, so callers pass nullptr in place of a shape they have deleted.
void rezone(bool zoned, shape_typ* a, shape_typ* b, shape_typ* c) {
  if (!zoned) return;
  for (shape_typ* s : {a, b, c})
    if (s && !s->zoned()) irtu_ZoneAddShape(s);
}

bool wire_changeable(const wire_typ* w, bool selection) {
  return w->state() != WIRE_DELETED && w->shape && !w->fixed() && !partner_is_fixed(w) &&
         (!selection || w->isSelected());
}

}  // namespace

// Returns 0 and the new corner for a notch, 1 otherwise. The corner is where q's line meets the
// line of s: with q along (0,0) to (10,10) and s vertical at x = 12, it is (12,12).
int v_notch_corner(const shape_typ* q, const shape_typ* r, const shape_typ* s, int32_t* x, int32_t* y) {
  const int32_t l = length(r);
  // A nonzero limit accepts only steps up to the layer's pitch. Without it a step may be as long
  // as pseudo_inch, but never longer than the run behind it.
  if (length_limit && l > layer_route(q->zlo).pitch) return 1;
  if (length(s) < l || l > pseudo_inch) return 1;
  static constexpr int kTriples[8][3] = {{5, 1, 3}, {5, 3, 1}, {6, 2, 4}, {6, 4, 2},
                                         {7, 2, 3}, {7, 3, 2}, {8, 1, 4}, {8, 4, 1}};
  // Each diagonal direction is listed with its two orthogonal directions in both orders, so other
  // turns never match.
  for (const auto& t : kTriples) {
    if (q->dir() != t[0] || r->dir() != t[1] || s->dir() != t[2]) continue;
    if (horizontal(s)) {
      *y = s->ypt;
      *x = seg_x_at_y(q, *y);
    } else {
      *x = s->xpt;
      *y = seg_y_at_x(q, *x);
    }
    return 0;
  }
  return 1;
}

// Returns the summed length of the steps taken out, or -1 when the wire has no diagonal at all,
// which tells the caller that a second sweep is pointless.
int v_notch_sweep(wire_typ* wire, bool zoned) {
  if (wire->fixed() || partner_is_fixed(wire)) return 0;
  bool diagonal_seen = false;
  int removed = 0;
  for (shape_typ* q = wire->shape; q; q = q->next) {
    if (diagonal(q->dir())) diagonal_seen = true;
    shape_typ* r = q->next;
    shape_typ* s = r ? r->next : nullptr;
    if (!s || !orthogonal(r->dir()) || !orthogonal(s->dir())) continue;
    // The first and last three shapes stay as they are when that end of the wire sits on a
    // surface-mount pad.
    if (q == wire->shape && smd(wire->termFrom())) continue;
    if (!s->next && smd(wire->termTo())) continue;
    int32_t px = 0, py = 0;
    if (v_notch_corner(q, r, s, &px, &py) != 0) continue;
    shape_typ* trial = copy_with_points(q, q->xpt, q->ypt, px, py);
    // The old pieces leave the index before the test, so the trial cannot be measured against
    // them.
    unzone_all(zoned, q, r, s);
    const bool conflict = object_conflicts_with(trial, wire->termFrom());
    delete_shape(trial);
    if (conflict) {
      rezone(zoned, q, r, s);
      continue;
    }
    // The length is read and q is linked to s before r is deleted.
    removed += length(r);
    q->next = s;
    delete_shape(r);
    q->setPoints(q->xpt, q->ypt, px, py);
    s->setPoints(px, py, s->xsize, s->ysize);
    rezone(zoned, q, s, nullptr);
  }
  return diagonal_seen ? removed : -1;
}

int remove_wire_v_notches(wire_typ* wire, bool zoned, int limit) {
  length_limit = limit;
  const int first = v_notch_sweep(wire, zoned);
  if (first < 0) return 0;
  // The sweep only finds a diagonal followed by the step. Inverting the wire brings up notches
  // where the step comes first; the second inversion restores the wire's direction.
  irtu_WireInvert(wire);
  const int second = v_notch_sweep(wire, zoned);
  irtu_WireInvert(wire);
  // A second result of -1 must not reduce the sum.
  return first + std::max(second, 0);
}

void remove_v_notches(int iterations) {
  const bool selection = any_wire_selected();
  int changed = 0;
  long long total = 0;
  for (int i = 0; i < iterations; ++i) {
    int wires = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (n->fixed()) continue;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!wire_changeable(w, selection)) continue;
        set_rules_for_wire(w);
        const int removed = remove_wire_v_notches(w, true, 0);
        total += removed;
        wires += removed != 0;
      }
    }
    // A round without any change ends the work early, as the next would find the same wires.
    if (wires == 0) break;
    changed += wires;
  }
  if (log_level >= 2)
    out_printf(" %d v_notches have been removed, length= %.4f (%lld)\n", changed,
               to_user_units(static_cast<int32_t>(total)), total);
}

// The one rectangle or path on exactly the terminal's layers; null when there is none or more than
// one, since the jog test measures against a single outline.
const shape_typ* sole_pad_shape(const term_typ* t) {
  if (!smd(t) || !t->shape) return nullptr;
  const shape_typ* found = nullptr;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo != t->zlo || s->zhi != t->zhi) continue;
    if (s->shapeKind() != RECTANGLE && s->shapeKind() != PATH) continue;
    if (found) return nullptr;
    found = s;
  }
  return found;
}

// Straightens a wire that leaves a pad, steps aside and runs back along the pad's whole long side.
// For a pad from (0,0) to (100,40) and a wire (50,20), (-20,20), (-20,60), (200,60), the corner is
// (50,60): l goes straight up to it and s starts there. Returns 1 when changed.
int pad_exit_jog(wire_typ* wire, const shape_typ* pad, bool zoned) {
  shape_typ* l = wire->shape;
  shape_typ* r = l ? l->next : nullptr;
  shape_typ* s = r ? r->next : nullptr;
  if (!s) return 0;
  const bool kind_a = horizontal(l) && vertical(r) && horizontal(s);
  const bool kind_b = vertical(l) && horizontal(r) && vertical(s);
  if (!kind_a && !kind_b) return 0;
  const int32_t pw = pad->xhi - pad->xlo, ph = pad->yhi - pad->ylo;
  if (kind_a && !(pw > ph && pad->xlo > s->xlo && pad->xhi < s->xhi)) return 0;
  if (kind_b && !(ph > pw && pad->ylo > s->ylo && pad->yhi < s->yhi)) return 0;
  // The run must come closer to the pad than its clearance.
  const int32_t needed = objects_conflict(s, const_cast<shape_typ*>(pad), s->zlo);
  const int32_t pad_centre = kind_a ? (pad->ylo + pad->yhi) / 2 : (pad->xlo + pad->xhi) / 2;
  const int32_t run = kind_a ? s->ypt : s->xpt;
  // The distance between facing edges, taken on the side where the run lies. A run exactly on the
  // pad's centre line has no such side and is left alone.
  int32_t gap;
  if (run > pad_centre)
    gap = kind_a ? s->ylo - pad->yhi : s->xlo - pad->xhi;
  else if (run < pad_centre)
    gap = kind_a ? pad->ylo - s->yhi : pad->xlo - s->xhi;
  else
    return 0;
  if (needed <= gap) return 0;
  const int32_t cx = kind_a ? l->xpt : s->xpt, cy = kind_a ? s->ypt : l->ypt;
  if (find_bend_stop(cx, cy, l)) return 0;
  unzone_all(zoned, l, r, s);
  shape_typ* trial = copy_with_points(l, l->xpt, l->ypt, cx, cy);
  // The trial gets the same end extensions that l receives below, so the tested shape is the one
  // that is built. s keeps its line and far end, so only l's new course is tested.
  trial->setStartExtension(-1, false);
  trial->setEndExtension(-1, false);
  trial->refresh();
  const bool conflict = object_has_conflict(trial);
  delete_shape(trial);
  if (conflict) {
    rezone(zoned, l, r, s);
    return 0;
  }
  l->next = s;
  delete_shape(r);
  l->setPoints(l->xpt, l->ypt, cx, cy);
  s->setPoints(cx, cy, s->xsize, s->ysize);
  for (shape_typ* t : {l, s}) {
    t->setStartExtension(-1, false);
    t->setEndExtension(-1, false);
    t->refresh();
  }
  rezone(zoned, l, s, nullptr);
  return 1;
}

int remove_wire_pad_exit_jogs(wire_typ* wire, bool zoned) {
  int removed = 0;
  if (const shape_typ* pad = sole_pad_shape(wire->termFrom())) removed += pad_exit_jog(wire, pad, zoned);
  if (const shape_typ* pad = sole_pad_shape(wire->termTo())) {
    // pad_exit_jog reads from the wire's start, so the wire is turned round for the far pad and
    // then back.
    irtu_WireInvert(wire);
    removed += pad_exit_jog(wire, pad, zoned);
    irtu_WireInvert(wire);
  }
  return removed;
}

void remove_pad_exit_jogs() {
  const bool selection = any_wire_selected();
  // The override stays on for the whole sweep, so any early return added here must switch it off
  // as well.
  set_check_override(true);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed()) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (wire_changeable(w, selection) && wire_in_one_fence_area(w)) remove_wire_pad_exit_jogs(w, true);
  }
  set_check_override(false);
}
