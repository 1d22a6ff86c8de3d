// Cutting the right-angle corners of a wire by 45-degree mitres, growing
// existing mitres, and splicing a computed corner into a wire.
#include <algorithm>
#include <cstdlib>

#include "checks/checks.h"
#include "database/shapes/shape_clearance.h"
#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "database/layers.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "route/push/pair_jogs.h"
#include "database/shapes/shape_chains.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

using namespace corner_steps;

namespace {

constexpr double kHalfRoot2 = 0.7071067811865475;

int32_t mitre_layer_pitch(int layer) { return layer_route(layer).pitch; }

// Whether the shape comes closer than the margin to a pad of either of the
// wire's terminals on its layer.
bool near_wire_terminals(const shape_typ* s, const wire_typ* wire, int32_t margin) {
  for (const term_typ* t : {wire->termFrom(), wire->termTo()}) {
    if (!t) continue;
    for (const shape_typ* pad = t->shape; pad; pad = pad->next)
      if (pad->zlo <= s->zlo && s->zlo <= pad->zhi && shapes_within_clearance(s, pad, margin)) return true;
  }
  return false;
}

void trace_program_error(int32_t c, int32_t px, int32_t py, int32_t qx, int32_t qy) {
  if (!trace_output_on) return;
  out_printf("## program error in corners! \n");
  out_printf("adjust=%.4f xpt=%.4f ypt=%.4f xsize=%.4f ysize=%.4f\n", to_user_units(c), to_user_units(px),
             to_user_units(py), to_user_units(qx), to_user_units(qy));
}

// The three-shape chain: copy of a ending at P, the mitre, copy of b from Q.
shape_typ* corner_chain(const shape_typ* a, shape_typ* mitre, const shape_typ* b) {
  shape_typ* first = copy_with_points(a, a->xpt, a->ypt, mitre->xpt, mitre->ypt);
  first->next = mitre;
  mitre->next = copy_with_points(b, mitre->xsize, mitre->ysize, b->xsize, b->ysize);
  return first;
}

// Moves the end of a segment to a point whose coordinate across the
// segment follows the segment; returns that point through x and y.
void join_end(shape_typ* s, int32_t* x, int32_t* y) {
  if (vertical(s)) {
    s->ysize = *y;
    *x = s->xsize;
  } else if (horizontal(s)) {
    s->xsize = *x;
    *y = s->ysize;
  } else {
    s->xsize = *x;
    s->ysize = *y;
  }
}

void join_start(shape_typ* s, int32_t* x, int32_t* y) {
  if (vertical(s)) {
    s->ypt = *y;
    *x = s->xpt;
  } else if (horizontal(s)) {
    s->xpt = *x;
    *y = s->ypt;
  } else {
    s->xpt = *x;
    s->ypt = *y;
  }
}

void recode(shape_typ* s) {
  if (s->dir() <= 8) s->setDir(0);
  s->setDirFromPoints();
}


// The pair's average width and the distance of each member from the
// centre line (half the gap rounded up plus half the width rounded down)
// beside an orthogonal segment and its partner segment.
struct pair_offset {
  int32_t width = 0, offset = 0;
};
pair_offset pair_offset_of(const shape_typ* a, const shape_typ* pa) {
  const int32_t width = (a->diameter + pa->diameter) / 2;
  const int32_t apart = vertical(a) ? std::abs(a->xpt - pa->xpt) : std::abs(a->ypt - pa->ypt);
  const int32_t gap = apart - width;
  return {width, (gap + 1) / 2 + width / 2};
}

// The 45-degree segment of an offset chain, none unless the chain is an
// orthogonal run, one exact diagonal and an orthogonal run.
shape_typ* offset_mitre(shape_typ* chain) {
  if (!chain || !chain->next || !chain->next->next || chain->next->next->next) return nullptr;
  shape_typ* m = chain->next;
  if (!orthogonal(chain->dir()) || !diagonal(m->dir()) || !orthogonal(m->next->dir())) return nullptr;
  return std::abs(m->xsize - m->xpt) == std::abs(m->ysize - m->ypt) ? m : nullptr;
}

// Cuts the corner a-b of the wire and its partner's pa-pb together; the
// wire's new mitre, or none when the corner stays in both.
shape_typ* mitre_pair_corner(shape_typ* a, shape_typ* b, shape_typ* pa, shape_typ* pb, wire_typ* wire,
                             wire_typ* partner, shape_typ* before, bool width_bound, int32_t size) {
  const bool partner_forward = pa->next == pb;
  if (!partner_forward && pb->next != pa) return nullptr;
  const bool zoned = corner_state().zoned;
  // The members are out of the zone index while the centre line is tested,
  // which runs between them.
  unzoned out(zoned, a, b, pa, pb);
  shape_typ* ca = copy_with_points(a, 0, 0, 0, 0);
  shape_typ* cb = copy_with_points(b, 0, 0, 0, 0);
  const pair_centre_points pca = pair_centre_of(a, pa), pcb = pair_centre_of(b, pb);
  ca->setPoints(pca.x1, pca.y1, pca.x2, pca.y2);
  cb->setPoints(pcb.x1, pcb.y1, pcb.x2, pcb.y2);
  ca->next = cb;
  cb->next = nullptr;
  shape_typ* mitre = nullptr;
  shape_typ* centre = nullptr;
  if (ca->dir() == a->dir() && cb->dir() == b->dir() && ca->xsize == cb->xpt && ca->ysize == cb->ypt &&
      mitre_corner(ca, cb, wire, before, b->next, width_bound, &centre, size)) {
    const pair_offset po = pair_offset_of(a, pa);
    shape_typ* side[2] = {nullptr, nullptr};
    offset_path_chains(centre, po.width, po.offset, &side[0], &side[1]);
    const bool across_y = horizontal(a);
    if (side[0] && (across_y ? a->ypt < side[0]->ypt : a->xpt < side[0]->xpt)) std::swap(side[0], side[1]);
    shape_typ* own = offset_mitre(side[0]);
    shape_typ* other = offset_mitre(side[1]);
    if (own && other && !mitre_turns_back(side[0], before, b->next, a, b)) {
      if (!partner_forward) other->setPoints(other->xsize, other->ysize, other->xpt, other->ypt);
      other->setOwner(partner, OBJ_WIRE);
      own->setOwner(wire, OBJ_WIRE);
      own->refresh();
      other->refresh();
      if (!object_has_conflict(own) && !object_has_conflict(other)) {
        side[0]->next = own->next;
        side[1]->next = other->next;
        own->next = other->next = nullptr;
        out.put_back();
        insert_and_adjust_shapes(wire, own, a, b);
        if (partner_forward) insert_and_adjust_shapes(partner, other, pa, pb);
        else insert_and_adjust_shapes(partner, other, pb, pa);
        mitre = own;
        ++corner_state().changes;
      }
    }
    free_chain(side[0]);
    free_chain(side[1]);
    free_chain(centre);
  }
  free_chain(ca);
  return mitre;
}
}  // namespace

int mitre_corner(shape_typ* a, shape_typ* b, wire_typ* wire, shape_typ* before, shape_typ* after, bool width_bound,
                 shape_typ** out_chain, int32_t size) {
  *out_chain = nullptr;
  if (!a || !b || !wire) return 0;
  const int chamfer = corner_table(a->dir(), b->dir());
  if (!orthogonal(a->dir()) || !orthogonal(b->dir()) || chamfer < 5 || chamfer > 8) return 0;
  const int layer = a->zlo;
  const int32_t w = a->diameter;
  const int32_t pitch = mitre_layer_pitch(layer);
  const int32_t kx = b->xpt, ky = b->ypt;
  int32_t o, e;
  if (size == kAutomaticCornerSize) {
    if (width_bound) return 0;
    o = std::min(length(a), length(b));
    e = pitch;
  } else {
    o = e = size;
    if (width_bound) {
      const int32_t cap = dp_conn_paired(wire) ? w : static_cast<int32_t>(w * kHalfRoot2);
      o = e = std::min(size, cap);
    }
  }
  for (; o >= e && o > 0; o /= 2) {
    int32_t px = kx - o * corner_step_dx(a->dir()), py = ky - o * corner_step_dy(a->dir());
    snap_towards_start(a, &px, &py);
    if (along_from_start(a, px, py) < 0) continue;
    const int32_t asked = manhattan(px, py, kx, ky);
    const int32_t c = cut_leaving_no_step(asked, length(a), length(b));
    if (c <= 0) continue;
    const legs_taken taken(asked, c, a, b, before, after);
    if (taken.turns_back) continue;
    px = kx - c * corner_step_dx(a->dir()), py = ky - c * corner_step_dy(a->dir());
    const int32_t qx = kx + c * corner_step_dx(b->dir()), qy = ky + c * corner_step_dy(b->dir());
    const int32_t limit = width_bound ? w : std::min(o, 2 * pitch);
    if (before && !taken.first &&
        short_u_turn(layer, before->xpt, before->ypt, a->xpt, a->ypt, px, py, qx, qy, limit))
      continue;
    if (after && !taken.second &&
        short_u_turn(layer, px, py, qx, qy, b->xsize, b->ysize, after->xsize, after->ysize, limit))
      continue;
    if (!before && shape_near_terminal_pad(wire->termFrom(), b)) continue;
    if (!after && shape_near_terminal_pad(wire->termTo(), a)) continue;
    if (find_bend_stop(px, py, a) || find_bend_stop(qx, qy, a)) continue;
    if (std::abs(qx - px) != std::abs(qy - py)) {
      trace_program_error(c, px, py, qx, qy);
      continue;
    }
    shape_typ* mitre = copy_with_points(b, px, py, qx, qy);
    mitre->extendTowards(nullptr, false, false);
    mitre->refresh();
    if (near_wire_terminals(mitre, wire, w) || object_has_conflict(mitre) ||
        (width_bound && crosses_own_wire(mitre, wire, a, b, nullptr))) {
      delete_shape(mitre);
      continue;
    }
    *out_chain = corner_chain(a, mitre, b);
    return 1;
  }
  return 0;
}

void insert_and_adjust_shapes(wire_typ* wire, shape_typ* added, shape_typ* spa, shape_typ* spb) {
  if (!spa || !spb || !added) {
    report_expected_not_true("corners", __LINE__, "spa == NULL || spb == NULL || pnew == NULL");
    return;
  }
  if (spa->next != spb) {
    if (spb->next != spa) {
      if (trace_output_on) out_printf("## spa and spb not consecutive in insert_and_adjust_shapes\n");
      return;
    }
    if (trace_output_on) out_printf("## reverse spa and spb in insert_and_adjust_shapes\n");
    std::swap(spa, spb);
  }
  unzoned out(corner_state().zoned, spa, spb);
  int32_t x = added->xpt, y = added->ypt;
  join_end(spa, &x, &y);
  added->xpt = x, added->ypt = y;
  x = added->xsize, y = added->ysize;
  join_start(spb, &x, &y);
  added->xsize = x, added->ysize = y;
  added->setOwner(wire, OBJ_WIRE);
  spa->next = added;
  added->next = spb;
  for (shape_typ* s : {spa, added, spb}) recode(s);
  spa->extendTowards(nullptr, false, false);
  added->extendTowards(spa, false, false);
  spb->extendTowards(added, false, false);
  for (shape_typ* s : {spa, added, spb}) s->refresh();
  out.put_back();
  if (corner_state().zoned) irtu_ZoneAddShape(added);
}

void apply_corner_chain(shape_typ* q, shape_typ* r, shape_typ* s, const shape_typ* new_first,
                        const shape_typ* new_middle) {
  (void)new_first;
  unzoned out(corner_state().zoned, q, r, s);
  int32_t x = new_middle->xpt, y = new_middle->ypt;
  join_end(q, &x, &y);
  int32_t x2 = new_middle->xsize, y2 = new_middle->ysize;
  join_start(s, &x2, &y2);
  r->xpt = x, r->ypt = y, r->xsize = x2, r->ysize = y2;
  for (shape_typ* t : {q, r, s}) {
    recode(t);
    t->refresh();
  }
}

void mitre_corners(wire_typ* wire, wire_typ* partner, bool width_bound, int32_t size) {
  if (!wire || !wire->shape) return;
  corner_unit_state& state = corner_state();
  const bool paired = partner && partner->shape && dp_same_pair_id(wire, partner);
  shape_typ* before = nullptr;
  for (shape_typ* a = wire->shape; a && a->next;) {
    shape_typ* b = a->next;
    const int chamfer = corner_table(a->dir(), b->dir());
    const bool candidate = orthogonal(a->dir()) && orthogonal(b->dir()) && chamfer >= 5 && chamfer <= 8;
    shape_typ* chain = nullptr;
    if (candidate && paired) {
      // A corner of a pair run is cut on the pair's centre line and both
      // members take its offsets, so that the pair keeps its gap through it.
      shape_typ* pb = partner_segment_alongside(b, partner);
      if (pb) {
        shape_typ* pa = partner_segment_alongside(a, partner);
        shape_typ* mitre = pa && pa != pb ? mitre_pair_corner(a, b, pa, pb, wire, partner, before, width_bound, size)
                                          : nullptr;
        before = a;
        a = mitre ? mitre : b;
        continue;
      }
    }
    if (!candidate || !mitre_corner(a, b, wire, before, b->next, width_bound, &chain, size)) {
      before = a;
      a = b;
      continue;
    }
    shape_typ* mitre = chain->next;
    chain->next = nullptr;
    free_chain(mitre->next);
    mitre->next = nullptr;
    free_chain(chain);
    ++state.changes;
    insert_and_adjust_shapes(wire, mitre, a, b);
    before = a;
    a = mitre;
  }
  if (state.changes != 0) {
    tidy_changed_wire(wire, state.zoned, tidy_form::with_merge);
    if (partner && partner->shape) tidy_changed_wire(partner, state.zoned, tidy_form::with_merge);
  }
}

int grow_mitre(shape_typ* q, shape_typ* r, shape_typ* s, wire_typ* wire, shape_typ* before, shape_typ* after,
               shape_typ** out_chain, int32_t size, int32_t leg) {
  *out_chain = nullptr;
  if (size < 1 || size <= leg) return 0;
  if (q->dir() == s->dir() || corner_axis_class(q->dir()) == corner_axis_class(s->dir())) return 0;
  if (corner_turn_table(q->dir(), r->dir()) != 1 || corner_turn_table(r->dir(), s->dir()) != 1) return 0;
  const int layer = q->zlo;
  const int32_t pitch = mitre_layer_pitch(layer);
  int32_t grow = size - leg;
  if (corner_state().taking_jogs) {
    // A straight piece between this mitre and another diagonal running the
    // same way is a jog: the mitre takes the piece whole, however short, and
    // runs on into that diagonal.  The sizes step too coarsely to meet the
    // piece's length, and the jog would stay.
    const bool jog_after = after && after->dir() == r->dir() && grow >= length(s);
    const bool jog_before = before && before->dir() == r->dir() && grow >= length(q);
    if (!jog_after && !jog_before) return 0;
    if (jog_after) grow = length(s);
    if (jog_before) grow = std::min(grow, length(q));
    if (grow <= 0) return 0;
  }
  int32_t px = r->xpt - grow * corner_step_dx(q->dir()), py = r->ypt - grow * corner_step_dy(q->dir());
  snap_towards_start(q, &px, &py);
  if (along_from_start(q, px, py) < 0) return 0;
  const int32_t asked = manhattan(px, py, r->xpt, r->ypt);
  const int32_t f = cut_leaving_no_step(asked, length(q), length(s));
  if (f < 0) return 0;
  const legs_taken taken(asked, f, q, s, before, after);
  if (taken.turns_back) return 0;
  px = r->xpt - f * corner_step_dx(q->dir()), py = r->ypt - f * corner_step_dy(q->dir());
  const int32_t qx = r->xsize + f * corner_step_dx(s->dir()), qy = r->ysize + f * corner_step_dy(s->dir());
  if (std::abs(qx - px) != std::abs(qy - py)) return 0;
  const int32_t limit = std::min(size, 2 * pitch);
  if (before && !taken.first && short_u_turn(layer, before->xpt, before->ypt, q->xpt, q->ypt, px, py, qx, qy, limit))
    return 0;
  if (after && !taken.second &&
      short_u_turn(layer, px, py, qx, qy, s->xsize, s->ysize, after->xsize, after->ysize, limit))
    return 0;
  if (!before && shape_near_terminal_pad(wire->termFrom(), s)) return 0;
  if (!after && shape_near_terminal_pad(wire->termTo(), q)) return 0;
  if (find_bend_stop(px, py, q) || find_bend_stop(qx, qy, q)) return 0;
  shape_typ* mitre = copy_with_points(r, px, py, qx, qy);
  mitre->extendTowards(nullptr, false, false);
  mitre->refresh();
  // Stand-in until the checker's crosstalk test can judge a single new
  // segment: a grown mitre is held to clearance and conflicts only.
  if (near_wire_terminals(mitre, wire, q->diameter) || object_has_conflict(mitre)) {
    delete_shape(mitre);
    return 0;
  }
  *out_chain = corner_chain(q, mitre, s);
  return 1;
}

int grow_mitres(wire_typ* wire, int32_t size) {
  if (!wire || !wire->shape) return 0;
  corner_unit_state& state = corner_state();
  int grown = 0;
  shape_typ* before = nullptr;
  for (shape_typ* q = wire->shape; q && q->next && q->next->next; before = q, q = q->next) {
    shape_typ* r = q->next;
    shape_typ* s = r->next;
    if (!orthogonal(q->dir()) || !orthogonal(s->dir()) || q->dir() == s->dir() || !diagonal(r->dir())) continue;
    const int32_t leg = std::abs(r->xsize - r->xpt);
    if (leg == 0) continue;
    // Stand-in until mitres grow on the pair's centre line as they are cut
    // there: a member's mitre grown alone would step away from its partner's.
    if (dp_conn_paired(wire)) continue;
    shape_typ* chain = nullptr;
    if (!grow_mitre(q, r, s, wire, before, s->next, &chain, size, leg)) continue;
    apply_corner_chain(q, r, s, chain, chain->next);
    free_chain(chain);
    ++grown;
  }
  if (grown > 0) {
    state.changes += grown;
    tidy_changed_wire(wire, state.zoned, tidy_form::with_merge);
  }
  return grown;
}
