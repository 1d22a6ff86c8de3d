// Cutting off sharp Vs: two consecutive segments of a wire that run back
// against each other, and two wires that leave a junction 45 degrees apart.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/wire_shapes.h"
#include "database/figures/fences.h"
#include "runtime/links.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/criticize.h"
#include "route/push/own_net_copper.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

using namespace corner_steps;

namespace {

constexpr int kVRemovalPassKind = 6;

// The direction a wire leaves the terminal in: its first segment's when it
// starts there, else the reverse of its last segment's; 13 without shapes.
int leaving_direction(const wire_typ* w, const term_typ* t) {
  if (!w->shape) return DIR_ALL_ANGLE;
  if (w->termFrom() == t) return w->shape->dir();
  static constexpr int kReverse[9] = {0, 2, 1, 4, 3, 6, 5, 8, 7};
  const int d = w->lastShape()->dir();
  return d >= 1 && d <= 8 ? kReverse[d] : DIR_ALL_ANGLE;
}

bool trial_conflicts(const shape_typ* tmpl, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ* trial = copy_with_points(tmpl, x1, y1, x2, y2);
  const bool conflict = object_has_conflict(trial);
  delete_shape(trial);
  return conflict;
}

// Whether cutting the V at (cx, cy) would part the wire from copper of its
// own net that it met only along the part cut off (another wire it ran
// over, a pad): the connection would go with no conflict to show for it.
bool v_cut_parts_own_net(const shape_typ* p, const shape_typ* q, int32_t cx, int32_t cy) {
  const wire_typ* w = p->objKind() == OBJ_WIRE ? p->wire() : nullptr;
  const net_typ* net = w ? w->net() : nullptr;
  if (!net) return false;
  shape_typ cut_p, cut_q;
  cut_p = *p;
  cut_q = *q;
  for (shape_typ* c : {&cut_p, &cut_q}) {
    c->next = nullptr;
    c->setZoned(false);
  }
  cut_p.setPoints(p->xpt, p->ypt, cx, cy);
  cut_q.setPoints(cx, cy, q->xsize, q->ysize);
  cut_p.updateBox();
  cut_q.updateBox();
  const int32_t xlo = std::min(p->xlo, q->xlo), ylo = std::min(p->ylo, q->ylo);
  const int32_t xhi = std::max(p->xhi, q->xhi), yhi = std::max(p->yhi, q->yhi);
  const auto parted = [&](const shape_typ* k) {
    if (k->xhi < xlo || k->xlo > xhi || k->yhi < ylo || k->ylo > yhi) return false;
    if (!copper_meets(k, p) && !copper_meets(k, q)) return false;
    if (copper_meets(k, &cut_p) || copper_meets(k, &cut_q)) return false;
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (s != p && s != q && copper_meets(k, s)) return false;
    return true;
  };
  return any_own_net_copper(net, w, parted);
}

}  // namespace

bool cut_v(shape_typ* p, shape_typ* q) {
  int32_t cx = 0, cy = 0;
  // A meander's turns are the length it was given: cutting one would
  // shorten the wire below its rule.
  if (p->lengthen() || q->lengthen()) return false;
  if (v_cut_point(p, q, &cx, &cy) != 0) return false;
  if (find_bend_stop(cx, cy, p)) return false;
  if (v_cut_parts_own_net(p, q, cx, cy)) return false;
  const bool p_zoned = p->zoned(), q_zoned = q->zoned();
  if (p_zoned) irtu_UnzoneShape(p);
  if (q_zoned) irtu_UnzoneShape(q);
  const bool cut = !(cx == p->xpt && cy == p->ypt) && !(cx == q->xsize && cy == q->ysize) &&
                   !trial_conflicts(p, p->xpt, p->ypt, cx, cy) && !trial_conflicts(q, cx, cy, q->xsize, q->ysize);
  if (cut) {
    irtu_ModifyWireShape(p, p->xpt, p->ypt, cx, cy, 0);
    irtu_ModifyWireShape(q, cx, cy, q->xsize, q->ysize, 0);
    p->refresh();
    q->refresh();
  }
  if (p_zoned) irtu_ZoneAddShape(p);
  if (q_zoned) irtu_ZoneAddShape(q);
  return cut;
}

int remove_v_wire(wire_typ* wire, bool zoned) {
  if (!wire || !wire->shape) return 0;
  if (trace_output_on) irtu_PrintMessage("remove V");
  if (!zoned) {
    out_printf("# Only support zoned wire at this time\n");
    return 0;
  }
  int cut = 0;
  for (shape_typ* p = wire->shape; p && p->next; p = p->next)
    if (antiparallel_side(p, p->next) != 0 && cut_v(p, p->next)) ++cut;
  if (cut) unspike_zoned_wires(wire->shape);
  return cut;
}

int cut_v_at_via(shape_typ* d, shape_typ* o) {
  if (!diagonal(d->dir()) || !orthogonal(o->dir())) return 0;
  // The foot of the perpendicular from d's end onto o; it must lie on o.
  const int32_t fx = vertical(o) ? o->xpt : d->xsize;
  const int32_t fy = vertical(o) ? d->ysize : o->ypt;
  const double t = project_point_on_segment(fx, fy, o);
  if (t <= 0.0 || t > 1.0) return 0;
  if (trial_conflicts(d, d->xpt, d->ypt, fx, fy) || trial_conflicts(d, fx, fy, d->xsize, d->ysize)) return 0;
  const bool zoned = d->zoned();
  if (zoned) irtu_UnzoneShape(d);
  shape_typ* rest = copy_with_points(d, fx, fy, d->xsize, d->ysize);
  irtu_ModifyWireShape(d, d->xpt, d->ypt, fx, fy, 0);
  d->refresh();
  rest->next = d->next;
  d->next = rest;
  rest->extendTowards(d, false, false);
  rest->refresh();
  if (zoned) {
    irtu_ZoneAddShape(d);
    irtu_ZoneAddShape(rest);
  }
  return 1;
}

void remove_v_at_via(term_typ* terminal) {
  if (!terminal) return;
  for (link_typ* l1 = terminal->wireLinks(); l1; l1 = l1->next) {
    auto* w1 = static_cast<wire_typ*>(l1->item);
    for (link_typ* l2 = l1->next; l2; l2 = l2->next) {
      auto* w2 = static_cast<wire_typ*>(l2->item);
      if (w1->fixed() || w2->fixed() || w1->state() == WIRE_DELETED || w2->state() == WIRE_DELETED) continue;
      const int a = leaving_direction(w1, terminal), b = leaving_direction(w2, terminal);
      if (a < 1 || a > 8 || b < 1 || b > 8 || corner_turn_table(a, b) != 1) continue;
      if (w1->termFrom() != terminal) irtu_WireInvert(w1);
      if (w2->termFrom() != terminal) irtu_WireInvert(w2);
      if (diagonal(w1->shape->dir()))
        cut_v_at_via(w1->shape, w2->shape);
      else
        cut_v_at_via(w2->shape, w1->shape);
    }
  }
}

void remove_v_all() {
  const int saved_kind = router_pass_kind;
  router_pass_kind = kVRemovalPassKind;
  const bool selection = any_wire_selected();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed()) continue;
    n->rebuildTermLinks();
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (selection && !w->isSelected()) continue;
      if (w->fixed() || w->state() == WIRE_DELETED || !w->shape || !wire_in_one_fence_area(w)) continue;
      remove_v_wire(w, true);
    }
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      int area = 0;
      if (t->node() == XYZ && term_fence_area(t, &area)) remove_v_at_via(t);
    }
  }
  router_pass_kind = saved_kind;
}
