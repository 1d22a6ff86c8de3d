// Short jogs of a wire turned into 45-degree segments, and right-angle
// corners rounded by quarter arcs.
#include <algorithm>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/wire_shapes.h"
#include "database/layers.h"
#include "database/routing/pair_rules.h"
#include "database/routing/wire_grid.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "undo/undo.h"

using namespace corner_steps;

namespace {

// Replaces short jogs, where a wire steps sideways and runs on the same way, by 45-degree
// segments, and right-angle corners by arcs. walk_jogs slides over three consecutive shapes and
// hands each jog to a kernel, mitre_jog or slant_segment, which only proposes a chain; the walker
// then writes it into the wire. slant_wire runs both kernels, merges, inverts the wires and runs
// both again. round_corners works alone and edits the shapes directly. Limits, the zone flag and
// the change count are shared through corner_state().
int32_t slant_limit() {
  const int32_t v = corner_state().slant_limit;
  return v <= 0 ? pseudo_inch : v;
}

// q and s run the same orthogonal way and r crosses them.
bool is_jog(const shape_typ* q, const shape_typ* r, const shape_typ* s) {
  // Opposite directions of q and s fail the equality test, so a U-turn is not taken for a jog.
  return orthogonal(q->dir()) && q->dir() == s->dir() && orthogonal(r->dir()) &&
         corner_axis_class(r->dir()) != corner_axis_class(q->dir());
}

// Also reports the failed expectation, so the kernels can simply return 0, with their out chain
// already null.
bool missing(const shape_typ* q, const shape_typ* r, const shape_typ* s) {
  if (q && r && s) return false;
  report_expected_not_true("corners", __LINE__, "spa == NULL || spb == NULL || spc == NULL");
  return true;
}

// The new segment, a copy of r, is refused near the end pads, on a
// conflict, at a bend stop or (width bound) across the wire's own segments.
bool new_segment_refused(shape_typ* added, shape_typ* q, shape_typ* r, shape_typ* s, wire_typ* wire,
                         bool width_bound, bool test_first_pad, bool at_p, int32_t px, int32_t py) {
  // The first pad is tested when the caller asks, the last one only when s ends the wire.
  if (test_first_pad && shape_near_terminal_pad(wire->termFrom(), added)) return true;
  if (!s->next && shape_near_terminal_pad(wire->termTo(), added)) return true;
  if (object_has_conflict(added)) return true;
  if (at_p && find_bend_stop(px, py, q)) return true;
  if (find_bend_stop(added->xsize, added->ysize, q)) return true;
  return width_bound && crosses_own_wire(added, wire, q, r, s);
}

// Builds the proposal from copies and leaves q and s untouched. The caller owns all three shapes
// and has to free them.
shape_typ* jog_chain(const shape_typ* q, shape_typ* added, const shape_typ* s) {
  shape_typ* first = copy_with_points(q, q->xpt, q->ypt, added->xpt, added->ypt);
  first->next = added;
  added->next = copy_with_points(s, added->xsize, added->ysize, s->xsize, s->ysize);
  return first;
}

using jog_kernel = int (*)(shape_typ*, shape_typ*, shape_typ*, wire_typ*, bool, shape_typ**);

// Walks the wire's triples and applies the kernel to each jog.
void walk_jogs(wire_typ* wire, wire_typ* partner, bool width_bound, jog_kernel kernel) {
  if (!wire || !wire->shape) return;
  // Stand-in until jogs are slanted on the pair's centre line as corners
  // are mitred there (mitre_corners): the jogs of a paired wire keep their
  // shape here, so that the pair keeps its gap; the corner pass takes a
  // pair's jogs out of both members together instead.
  if (partner && dp_same_pair_id(wire, partner)) return;
  // After a change q moves on to the former r, now diagonal, which is_jog rejects; the following
  // step starts at s, so a staircase of jogs is still examined.
  for (shape_typ* q = wire->shape; q && q->next && q->next->next; q = q->next) {
    shape_typ* r = q->next;
    shape_typ* s = r->next;
    if (!is_jog(q, r, s)) continue;
    shape_typ* chain = nullptr;
    if (!kernel(q, r, s, wire, width_bound, &chain)) continue;
    ++corner_state().changes;
    // The wire keeps its own three shapes: only their points move, r becoming the slant. That
    // keeps q valid for the loop and lets the proposed chain be freed straight afterwards.
    apply_corner_chain(q, r, s, chain, chain->next);
    free_chain(chain);
  }
}

void merge_collinear(wire_typ* wire) {
  // slant_wire passes its partner unchecked, so null has to be accepted here.
  if (!wire || !wire->shape) return;
  if (corner_state().zoned)
    unspike_zoned_wires(wire->shape);
  else
    unspike_wires(wire->shape);
}

}  // namespace

// Centres the slant on the jog, taking about half its length from each arm. With q running east to
// (100,0), r north to (100,20) and s east from there, l is 20 and h is 10, so P is (90,0), Q is
// (110,20) and both legs measure 20.
int mitre_jog(shape_typ* q, shape_typ* r, shape_typ* s, wire_typ* wire, bool width_bound, shape_typ** out_chain) {
  *out_chain = nullptr;
  if (missing(q, r, s)) return 0;
  int32_t d = slant_limit();
  if (width_bound) d = std::min(d, 2 * q->diameter);
  const int32_t l = length(r);
  if (l > d || l <= 0 || !is_jog(q, r, s)) return 0;
  const int32_t h = l / 2;
  int32_t px = r->xpt - h * corner_step_dx(q->dir()), py = r->ypt - h * corner_step_dy(q->dir());
  snap_towards_start(q, &px, &py);
  // P must lie beyond the start of q, and Q below before the end of s, so that both arms keep some
  // length. Jogs with shorter arms are left to slant_segment.
  if (along_from_start(q, px, py) <= 0) return 0;
  // Q lies level with P, one jog length further along s.
  const int32_t along_p = vertical(q) ? py : px;
  // Q is measured from the snapped P, not from the end of r. If snapping moves P back, Q follows
  // by the same amount and the slant stays at 45 degrees; an odd l loses nothing to the halving
  // either.
  const int32_t along_q = along_p + l * (vertical(q) ? corner_step_dy(s->dir()) : corner_step_dx(s->dir()));
  const int32_t qx = vertical(q) ? s->xpt : along_q, qy = vertical(q) ? along_q : s->ypt;
  if (along_from_start(s, qx, qy) >= length(s)) return 0;
  if (std::abs(qx - px) != std::abs(qy - py)) return 0;
  shape_typ* added = copy_with_points(r, px, py, qx, qy);
  added->extendTowards(q, false, false);
  added->refresh();
  if (new_segment_refused(added, q, r, s, wire, width_bound, q == wire->shape, true, px, py)) {
    delete_shape(added);
    return 0;
  }
  *out_chain = jog_chain(q, added, s);
  return 1;
}

// Keeps the start of r and slides its end along s by the jog length, so q may be of any length but
// s must be at least as long as r. With r from (5,0) north to (5,20) and s running east, the slant
// goes from (5,0) to (25,20).
int slant_segment(shape_typ* q, shape_typ* r, shape_typ* s, wire_typ* wire, bool width_bound,
                  shape_typ** out_chain) {
  *out_chain = nullptr;
  if (missing(q, r, s)) return 0;
  int32_t limit = slant_limit();
  if (width_bound) limit = std::min(limit, wire->shape->diameter);
  const int32_t l = length(r);
  if (l <= 0 || l > limit || length(s) < l || !is_jog(q, r, s)) return 0;
  int32_t qx = r->xsize, qy = r->ysize;
  if (horizontal(r))
    qy += s->dir() == DIR_N ? l : -l;
  else
    qx += s->dir() == DIR_E ? l : -l;
  shape_typ* added = copy_with_points(r, r->xpt, r->ypt, qx, qy);
  added->extendTowards(q, false, false);
  added->refresh();
  // The slant starts at the existing corner, so no new bend arises there and only its far end is
  // checked for a bend stop.
  if (new_segment_refused(added, q, r, s, wire, width_bound, true, false, 0, 0)) {
    delete_shape(added);
    return 0;
  }
  *out_chain = jog_chain(q, added, s);
  return 1;
}

void mitre_jogs(wire_typ* wire, wire_typ* partner, bool width_bound) {
  walk_jogs(wire, partner, width_bound, mitre_jog);
}

void slant_segments(wire_typ* wire, wire_typ* partner, bool width_bound) {
  walk_jogs(wire, partner, width_bound, slant_segment);
}

// The second round can find more because slant_segment takes length from s alone, which makes its
// result depend on the walking direction. A partner without shapes stops the work on the wire too,
// so callers pass null instead.
void slant_wire(wire_typ* wire, wire_typ* partner, bool width_bound) {
  if (!wire || !wire->shape || (partner && !partner->shape)) return;
  mitre_jogs(wire, partner, width_bound);
  slant_segments(wire, partner, width_bound);
  merge_collinear(wire);
  merge_collinear(partner);
  irtu_WireInvert(wire);
  if (partner) irtu_WireInvert(partner);
  mitre_jogs(wire, partner, width_bound);
  slant_segments(wire, partner, width_bound);
}

void round_corners(wire_typ* wire, wire_typ* partner) {
  if (!wire || !wire->shape || partner) return;
  corner_unit_state& state = corner_state();
  int32_t b = state.round_radius;
  // Without a set radius the layer supplies one: width 8 and clearance 6 give 14. With no layer
  // record the radius is 0 and nothing is rounded.
  if (b < 1) {
    const layer_typ* layer = layer_record(wire->shape->zlo);
    b = layer ? layer->current_width + layer->current_clearance : 0;
  }
  if (b < 1) return;
  for (shape_typ* p = wire->shape; p && p->next; p = p->next) {
    shape_typ* r = p->next;
    const int chamfer = corner_table(p->dir(), r->dir());
    if (!orthogonal(p->dir()) || !orthogonal(r->dir()) || chamfer < 5 || chamfer > 8) continue;
    const int32_t d = length(p);
    // r offers only half its length when another corner follows, leaving the rest for that one. p
    // is measured whole because an earlier corner has already shortened it.
    const int32_t e = r->next ? length(r) / 2 : length(r);
    if (d < b || e < b) continue;
    const int32_t kx = r->xpt, ky = r->ypt;
    const int32_t ax = kx - b * corner_step_dx(p->dir()), ay = ky - b * corner_step_dy(p->dir());
    const int32_t cx = kx + b * corner_step_dx(r->dir()), cy = ky + b * corner_step_dy(r->dir());
    shape_typ* arc = copy_with_points(r, ax, ay, cx, cy);
    arc->refresh();
    // Both neighbours leave the zone index while the arc, which touches them, is tested and their
    // ends are moved.
    unzoned out(state.zoned, p, r);
    if (object_has_conflict(arc) || find_bend_stop(ax, ay, p) || find_bend_stop(cx, cy, p)) {
      delete_shape(arc);
      continue;
    }
    arc->setDir(corner_arc_table(p->dir(), r->dir()));
    ++state.changes;
    p->xsize = ax, p->ysize = ay;
    r->xpt = cx, r->ypt = cy;
    const bool p_point = p->xpt == ax && p->ypt == ay;
    const bool r_point = r->xsize == cx && r->ysize == cy;
    // An arm used up entirely would remain as a point, so that shape becomes the arc itself. With
    // radius 20, a middle segment of 40 gives 20 to each corner and is absorbed at the second.
    if (p_point || r_point) {
      shape_typ* absorber = p_point ? p : r;
      if (log_level >= 3) out_printf(p_point ? "absorb spa\n" : "absorb spb\n");
      absorber->setPoints(ax, ay, cx, cy);
      absorber->setDir(arc->dir());
      delete_shape(arc);
    } else {
      arc->setOwner(wire, OBJ_WIRE);
      p->next = arc;
      arc->next = r;
      arc->refresh();
      // The guard puts back only p and r, so a newly linked arc has to be entered separately.
      if (state.zoned) irtu_ZoneAddShape(arc);
    }
    // Refreshed before going back into the index, since their end points have changed.
    p->refresh();
    r->refresh();
    out.put_back();
  }
  if (state.changes != 0) tidy_changed_wire(wire, state.zoned, tidy_form::with_merge);
}
