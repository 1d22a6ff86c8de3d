// Re-exiting wires that turn too close to their pin: the first turn is moved
// out to the turn gap the rules ask for beyond the pad.
#include <cstdlib>

#include "database/figures/fences.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/rotate.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/push/pin_exit_steps.h"
#include "route/push/pin_exits.h"
#include "rules/compiled_rules.h"
#include "database/rule_record.h"
#include "runtime/event_hooks.h"
#include "runtime/layout_mode.h"
#include "selection/selection.h"
#include "undo/undo.h"

using namespace pin_exit_steps;

namespace {

struct box4 {
  int32_t xlo, ylo, xhi, yhi;
};

bool vertical(int dir) { return dir == DIR_N || dir == DIR_S; }

// How far the point lies beyond the box edge that a run in the direction
// leaves through (negative inside).
int32_t beyond_edge(const box4& b, int dir, int32_t x, int32_t y) {
  switch (dir) {
    case DIR_N: return y - b.yhi;
    case DIR_S: return b.ylo - y;
    case DIR_E: return x - b.xhi;
    default: return b.xlo - x;
  }
}

// The coordinate g beyond the box edge in the direction, snapped on the
// wire grid away from the pad.
int32_t edge_plus_gap(const box4& b, int dir, int32_t g, int layer, int32_t width) {
  switch (dir) {
    case DIR_N: return snap_on_grid(b.yhi + g, false, true, layer, width);
    case DIR_S: return snap_on_grid(b.ylo - g, false, false, layer, width);
    case DIR_E: return snap_on_grid(b.xhi + g, true, true, layer, width);
    default: return snap_on_grid(b.xlo - g, true, false, layer, width);
  }
}

// Whether a run in the direction from v reaches (at or beyond) the target.
bool reaches(int dir, int32_t v, int32_t target) {
  return dir == DIR_N || dir == DIR_E ? v >= target : v <= target;
}

// The exit length the rules ask for at the terminal on the layer: its turn
// gap, or its clearance to a wire when no gap is set, plus half the width.
int32_t required_exit(const term_typ* t, int layer, int32_t width) {
  const layer_typ* l = layer_record(layer);
  const rule_typ* rule = l ? current_rule_on_layer(layer) : nullptr;
  int32_t g = -1;
  if (rule) g = t->node() == SMD ? rule->smd_to_turn_gap : rule->pin_to_turn_gap;
  if (g <= 0) g = term_wire_clearance(t, layer);
  return g + (width + 1) / 2;
}

void set_segment(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  irtu_ModifyWireShape(s, x1, y1, x2, y2, 0);
}

shape_typ* insert_copy_after(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ* c = new_shape(s);
  c->next = nullptr;
  c->setZoned(false);
  c->setPoints(x1, y1, x2, y2);
  c->refresh();
  record_create_shape(c, false, 0);
  irtu_insert_shape_after(s, c);
  return c;
}

// The new exit from (x0, y0) to a and on to b, where the second segment
// then starts: laid when neither bend is stopped and neither new piece
// meets other copper (the terminal's own excepted).  1 when laid.
struct exit_points {
  int32_t x0, y0, ax, ay, bx, by;
};
int lay_new_exit(shape_typ* s1, shape_typ* s2, const exit_points& p, const term_typ* except, wire_edit& edit) {
  if (bend_stopped(p.ax, p.ay, s1) || bend_stopped(p.bx, p.by, s1)) return 0;
  if (trial_conflicts(s1, p.x0, p.y0, p.ax, p.ay, except) || trial_conflicts(s1, p.ax, p.ay, p.bx, p.by, except))
    return 0;
  edit.touch();
  set_segment(s1, p.x0, p.y0, p.ax, p.ay);
  insert_copy_after(s1, p.ax, p.ay, p.bx, p.by);
  set_segment(s2, p.bx, p.by, s2->xsize, s2->ysize);
  return 1;
}

// Moves the first turn out to g beyond the box along S1, S2 following to
// the line of S3.
int re_exit_extend_turn(wire_typ* w, shape_typ* s1, shape_typ* s2, const box4& box, int32_t g, wire_edit& edit) {
  shape_typ* s3 = s2->next;
  if (!orthogonal(s1) || !orthogonal(s2) || !orthogonal(s3) || s3->fixed()) return 0;
  if (s3->zlo != s1->zlo || vertical(s1->dir()) == vertical(s2->dir()) || vertical(s2->dir()) == vertical(s3->dir()))
    return 0;
  if (beyond_edge(box, s1->dir(), s1->xsize, s1->ysize) >= g) return 0;
  const int layer = s1->zlo;
  const int32_t width = s1->diameter;
  const int32_t level = edge_plus_gap(box, s1->dir(), g, layer, width);
  const bool v1 = vertical(s1->dir());
  const int32_t tx = v1 ? s1->xsize : level, ty = v1 ? level : s1->ysize;  // the new turn
  const int32_t ux = v1 ? s2->xsize : level, uy = v1 ? level : s2->ysize;  // the new end of S2
  // S3 running on the way S1 runs must still run past the new turn level;
  // running back, it is lengthened back to it.
  const bool s3_onward = s3->dir() == s1->dir();
  if (s3_onward && !reaches(s1->dir(), v1 ? s3->ysize : s3->xsize, level)) return 0;
  if (s3_onward && (v1 ? s3->ysize : s3->xsize) == level) return 0;
  const int64_t added = s3_onward ? 0 : 2 * std::llabs(static_cast<int64_t>(level) - (v1 ? s1->ysize : s1->xsize));
  if (!length_room_below(w, added)) return 0;
  if (bend_stopped(tx, ty, s1) || bend_stopped(ux, uy, s1)) return 0;
  if (trial_conflicts(s1, s1->xpt, s1->ypt, tx, ty, nullptr) || trial_conflicts(s2, tx, ty, ux, uy, nullptr)) return 0;
  if (!s3_onward && trial_conflicts(s3, ux, uy, s3->xpt, s3->ypt, nullptr)) return 0;
  edit.touch();
  set_segment(s1, s1->xpt, s1->ypt, tx, ty);
  set_segment(s2, tx, ty, ux, uy);
  set_segment(s3, ux, uy, s3->xsize, s3->ysize);
  return 1;
}

// A pad that stands alone on the layer: S1 turns into S2's direction at
// once and the wire turns onto S2's level at g beyond the pad.
int re_exit_circ(wire_typ* w, const term_typ* t, wire_edit& edit) {
  shape_typ* s1 = w->shape;
  shape_typ* s2 = s1->next;
  if (!orthogonal(s1) || !orthogonal(s2) || s1->fixed() || s2->fixed() || s2->zlo != s1->zlo) return 0;
  if (vertical(s1->dir()) == vertical(s2->dir())) return 0;
  const int layer = s1->zlo;
  const int32_t width = s1->diameter;
  const int32_t g = required_exit(t, layer, width);
  box4 box;
  term_layer_box(t, layer, &box.xlo, &box.ylo, &box.xhi, &box.yhi);
  if (box.xlo > box.xhi) return 0;
  if (beyond_edge(box, s1->dir(), s1->xsize, s1->ysize) >= g) return 0;
  if (is_ic_mode() && beyond_edge(box, s1->dir(), s2->xpt, s2->ypt) < (width + 1) / 2) return 0;
  const int32_t o = edge_plus_gap(box, s2->dir(), g, layer, width);
  const bool v2 = vertical(s2->dir());
  if (!reaches(s2->dir(), v2 ? s2->ysize : s2->xsize, o)) return re_exit_extend_turn(w, s1, s2, box, g, edit);
  // A first segment that starts off the grid line its turn lies on would
  // bring the wire off the grid all along its new exit.
  const int32_t end_across = v2 ? s1->xsize : s1->ysize, start_across = v2 ? s1->xpt : s1->ypt;
  const auto on_grid = [&](int32_t v) { return snap_on_grid(v, v2, false, layer, width) == v; };
  if (on_grid(end_across) && !on_grid(start_across)) return 0;
  const int32_t x0 = s1->xpt, y0 = s1->ypt;
  const int32_t ax = v2 ? x0 : o, ay = v2 ? o : y0;                    // end of the new exit
  const int32_t bx = v2 ? s2->xpt : o, by = v2 ? o : s2->ypt;          // end of the new second segment
  return lay_new_exit(s1, s2, {x0, y0, ax, ay, bx, by}, nullptr, edit);
}

// Whether the terminal's shape on the layer is covered by the union of its
// others: a pad built of several shapes that meet.
bool shapes_overlap_on_layer(const term_typ* t, int layer) {
  for (const shape_typ* a = t->shape; a; a = a->next) {
    if (layer < a->zlo || layer > a->zhi) continue;
    for (const shape_typ* b = a->next; b; b = b->next)
      if (layer >= b->zlo && layer <= b->zhi && a->xlo <= b->xhi && b->xlo <= a->xhi && a->ylo <= b->yhi &&
          b->ylo <= a->yhi)
        return true;
  }
  return false;
}

// A composite pad: the exit is made to leave along the pad's exit axis.
int re_exit_covered_pin(wire_typ* w, const term_typ* t, wire_edit& edit) {
  shape_typ* s1 = w->shape;
  shape_typ* s2 = s1->next;
  const int layer = s1->zlo;
  int count = 0;
  const shape_typ* first = shape_on_layer(t, layer, &count);
  const int axis = merged_pad_direction(t, first, layer);
  if (axis == 0) return 0;
  if (!orthogonal(s1) || !orthogonal(s2) || s1->fixed() || s2->fixed() || s2->zlo != layer) return 0;
  if (vertical(s1->dir()) == vertical(s2->dir())) return 0;
  const int32_t width = s1->diameter;
  const int32_t g = required_exit(t, layer, width);
  box4 box;
  term_layer_box(t, layer, &box.xlo, &box.ylo, &box.xhi, &box.yhi);
  if (vertical(s1->dir()) == (axis == 1)) return re_exit_extend_turn(w, s1, s2, box, g, edit);
  const bool v2 = vertical(s2->dir());
  const int32_t wl = edge_plus_gap(box, s2->dir(), g, layer, width);
  // Stand-in until IC designs are routed here: the corner check that slides
  // an exit inside the pad is IC-only, so a turn that cannot reach the gap
  // stays as it is.
  if (!reaches(s2->dir(), v2 ? s2->ysize : s2->xsize, wl)) return 0;
  // The exit keeps the wire's end where it meets the pin: a start off the
  // grid line it would snap to is left as it is.
  const int32_t f = v2 ? s1->xpt : s1->ypt;
  const bool up = s1->dir() == DIR_W || s1->dir() == DIR_S;
  if (!force_to_terminal_point_of(t) && snap_on_grid(f, v2, up, layer, width) != f) return 0;
  const int32_t x0 = s1->xpt, y0 = s1->ypt;
  const int32_t ax = v2 ? x0 : wl, ay = v2 ? wl : y0;
  const int32_t bx = v2 ? s1->xsize : wl, by = v2 ? wl : s1->ysize;
  return lay_new_exit(s1, s2, {x0, y0, ax, ay, bx, by}, t, edit);
}

int re_exit_at_terminal(wire_typ* w, const term_typ* t, wire_edit& edit) {
  if (!t || !t->shape || t->node() == METAL || t->node() == XYZ) return 0;
  if (!w->shape || !w->shape->next) return 0;
  if (shapes_overlap_on_layer(t, w->shape->zlo)) return re_exit_covered_pin(w, t, edit);
  return re_exit_circ(w, t, edit);
}

bool wire_may_change(const wire_typ* w, bool selection) {
  if (exit_wire_held(w) || !wire_in_one_fence_area(w)) return false;
  return !selection || w->isSelected();
}

}  // namespace

// Stand-in until IC designs are routed here: the trimming of an exit that
// starts inside its pad is IC-only and is not made.
int re_exit_wire(wire_typ* w) {
  if (!w || !w->shape) return 0;
  wire_edit edit(w);
  int count = re_exit_at_terminal(w, w->termFrom(), edit);
  irtu_WireInvert(w);
  count += re_exit_at_terminal(w, w->termFrom(), edit);
  irtu_WireInvert(w);
  edit.finish();
  return count;
}

int re_exit_pins() {
  const bool selection = any_wire_selected();
  int changed = 0, wires = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->flags & net_flags::kSkip) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!wire_may_change(w, selection)) continue;
      set_rules_for_wire(w);
      if (re_exit_wire(w) > 0) ++changed;
      if (++wires % 1001 == 0) process_pending_events();
    }
  }
  set_rules_for_wire(nullptr);
  return changed;
}
