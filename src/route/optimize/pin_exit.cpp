// Diagonal pin exits: an L-shaped exit from a pad becomes a 45-degree
// segment that starts at the pad, a corner close to a round pad is cut, and
// a two-segment wire between pads on a 45-degree line becomes one diagonal.
#include <algorithm>
#include <cstdlib>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "database/layers.h"
#include "database/pair_access.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "database/rules.h"
#include "database/pair_hugging.h"
#include "runtime/units.h"
#include "undo/undo.h"

using namespace corner_steps;

namespace {

constexpr double kRoot2 = 1.4142135623730951;

// Diodes and well ties never get a diagonal exit, test points only while
// they are allowed one.
bool terminal_skipped(const term_typ* t) {
  if (t->flags2 & (term_flags2::kDiode | term_flags2::kWelltie)) return true;
  return (t->flags2 & term_flags2::kTestpoint) && !corner_state().mitre_testpoints;
}

term_typ* end_terminal(const wire_typ* wire, int end) { return end == 0 ? wire->termFrom() : wire->termTo(); }

bool layers_overlap(const shape_typ* a, const shape_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

// The greatest Manhattan distance from the exit point to the corner.
int32_t pin_exit_limit(const wire_typ* wire, bool width_bound) {
  const int32_t v = corner_state().pin_limit;
  const int32_t w6 = 6 * wire->shape->diameter;
  if (v <= 0) return width_bound ? w6 : pseudo_inch;
  return width_bound ? std::min(v, w6) : v;
}

void reverse_both(wire_typ* wire, wire_typ* partner) {
  wire->reverseShapes();
  if (partner) partner->reverseShapes();
}

void refresh_three(shape_typ* a, shape_typ* b, shape_typ* c) {
  shape_typ* previous = nullptr;
  for (shape_typ* s : {a, b, c}) {
    if (!s) continue;
    if (s->dir() <= 8) s->setDir(0);
    s->setDirFromPoints();
    s->extendTowards(previous, false, false);
    s->refresh();
    previous = s;
  }
}

// Snapping along one axis; with a tolerance a snap that moves the point
// further than it refuses the exit.
bool snap_exit(int32_t* v, bool along_x, int layer, int32_t width, int mode, int32_t tolerance) {
  const int32_t before = *v;
  *v = along_x ? snap_x_to_wire_grid(*v, layer, width, mode) : snap_y_to_wire_grid(*v, layer, width, mode);
  return tolerance < 0 || std::abs(*v - before) <= tolerance;
}

// An exit point on a rectangular pad lets the diagonal's conflict test pass
// its touch of that pad once; the flag is cleared when the exit is done
// with, so that no later test of another wire excuses a touch by it.
struct pad_exit_touch_scope {
  pad_exit_touch_scope() = default;
  pad_exit_touch_scope(const pad_exit_touch_scope&) = delete;
  pad_exit_touch_scope& operator=(const pad_exit_touch_scope&) = delete;
  ~pad_exit_touch_scope() { set_pad_exit_flag(0); }
};

}  // namespace

int pin_exit_point(term_typ* terminal, shape_typ* first, int32_t* x, int32_t* y) {
  const int32_t x0 = terminal->x, y0 = terminal->y;
  if (first->xpt != x0 || first->ypt != y0) return -1;
  const shape_typ* pad = terminal->shape;
  while (pad && !(layers_overlap(pad, first) && (pad->shapeKind() == CIRCLE || pad->shapeKind() == RECTANGLE)))
    pad = pad->next;
  if (!pad) return -1;
  const int32_t wide = pad->xhi - pad->xlo, tall = pad->yhi - pad->ylo;
  *x = x0, *y = y0;
  if (pad->shapeKind() == CIRCLE || wide == tall) return 0;
  set_pad_exit_flag(1);
  const int32_t tolerance = static_cast<int32_t>(first->diameter * kRoot2);
  const int d1 = first->dir();
  const int d2 = first->next ? first->next->dir() : 0;
  const bool high = d1 == DIR_N || d1 == DIR_E;
  const int32_t a = std::abs((high ? pad->xhi : pad->xlo) - x0);
  const int32_t b = std::abs((high ? pad->yhi : pad->ylo) - y0);
  const int layer = first->zlo;
  const int32_t w = first->diameter;
  bool ok = false;
  if (d1 == DIR_N && tall > wide) {
    *y = pad->yhi - a;
    ok = snap_exit(y, false, layer, w, snap_mode::kDown, tolerance) && *y > y0;
  } else if (d1 == DIR_S && tall > wide) {
    *y = pad->ylo + a;
    ok = snap_exit(y, false, layer, w, snap_mode::kUp, -1) && *y < y0;
  } else if (d1 == DIR_E && wide > tall) {
    *x = pad->xhi - b;
    ok = snap_exit(x, true, layer, w, snap_mode::kDown, -1) && *x > x0;
  } else if (d1 == DIR_W && wide > tall) {
    *x = pad->xlo + b;
    ok = snap_exit(x, true, layer, w, snap_mode::kUp, -1) && *x < x0;
  } else if ((d1 == DIR_N || d1 == DIR_S) && wide > tall && d2 == DIR_E) {
    *x = pad->xhi - b;
    ok = snap_exit(x, true, layer, w, snap_mode::kUp, tolerance) && *x > x0;
  } else if ((d1 == DIR_N || d1 == DIR_S) && wide > tall && d2 == DIR_W) {
    *x = pad->xlo + b;
    ok = snap_exit(x, true, layer, w, snap_mode::kDown, tolerance) && *x < x0;
  } else if ((d1 == DIR_E || d1 == DIR_W) && tall > wide && d2 == DIR_N) {
    *y = pad->yhi - a;
    ok = snap_exit(y, false, layer, w, snap_mode::kUp, tolerance) && *y > y0;
  } else if ((d1 == DIR_E || d1 == DIR_W) && tall > wide && d2 == DIR_S) {
    *y = pad->ylo + a;
    ok = snap_exit(y, false, layer, w, snap_mode::kDown, tolerance) && *y < y0;
  }
  return ok ? 1 : -1;
}

int mitre_pin_exit(wire_typ* wire, wire_typ* partner, int end, bool width_bound) {
  (void)partner;
  term_typ* terminal = end_terminal(wire, end);
  if (!terminal || terminal_skipped(terminal)) return 0;
  const int node = terminal->node();
  if (node != PIN && node != XYZ && node != VIA && node != SMD) return 0;
  shape_typ* f = wire->shape;
  if (!f || !f->next) return -1;
  shape_typ* s = f->next;
  if (!orthogonal(f->dir()) || !orthogonal(s->dir())) return -1;
  int32_t px = 0, py = 0;
  const pad_exit_touch_scope touch;
  const int exit = pin_exit_point(terminal, f, &px, &py);
  if (exit < 0) return -1;
  const int32_t kx = f->xsize, ky = f->ysize;
  const int32_t o = manhattan(px, py, kx, ky);
  // The diagonal ends before the second segment does, and not a rounding
  // step before.
  if (o <= 0 || o >= length(s) - kRoundingStep || o > pin_exit_limit(wire, width_bound)) return 0;
  const int chamfer = corner_table(f->dir(), s->dir());
  if (chamfer < 5 || chamfer > 8) return 0;
  const int32_t ex = kx + o * corner_step_dx(s->dir()), ey = ky + o * corner_step_dy(s->dir());
  if (std::abs(ex - px) != std::abs(ey - py)) return 0;
  shape_typ* diag = copy_with_points(f, px, py, ex, ey);
  diag->extendTowards(nullptr, false, false);
  diag->refresh();
  shape_typ* t = s->next;
  const int layer = f->zlo;
  const bool refused =
      (t && short_u_turn(layer, px, py, ex, ey, s->xsize, s->ysize, t->xsize, t->ysize, 0)) ||
      (!t && shape_near_terminal_pad(end_terminal(wire, 1 - end), diag)) || object_has_conflict(diag) ||
      find_bend_stop(px, py, f);
  if (refused) {
    delete_shape(diag);
    return 0;
  }
  ++corner_state().changes;
  unzoned out(corner_state().zoned, f, s);
  s->xpt = ex, s->ypt = ey;
  if (exit == 1) {
    // The diagonal starts on the pad's edge: a stub from the centre leads to it.
    f->xsize = px, f->ysize = py;
    f->next = diag;
    diag->next = s;
    diag->setOwner(wire, OBJ_WIRE);
    refresh_three(f, diag, s);
    out.put_back();
    if (corner_state().zoned) irtu_ZoneAddShape(diag);
  } else {
    f->xsize = ex, f->ysize = ey;
    delete_shape(diag);
    refresh_three(f, s, nullptr);
  }
  return 1;
}

int mitre_circular_pad_exit(wire_typ* wire, int end, bool short_second_leg) {
  term_typ* terminal = end_terminal(wire, end);
  if (!terminal || terminal_skipped(terminal)) return 0;
  const int node = terminal->node();
  if (node != PIN && node != VIA && node != SMD) return 0;
  shape_typ* f = wire->shape;
  if (!f || !f->next) return 0;
  shape_typ* s = f->next;
  if (!orthogonal(f->dir()) || !orthogonal(s->dir()) || corner_axis_class(f->dir()) == corner_axis_class(s->dir()))
    return 0;
  const shape_typ* pad = nullptr;
  for (const shape_typ* p = terminal->shape; p; p = p->next)
    if (p->shapeKind() == CIRCLE && p->zlo <= f->zlo && f->zlo <= p->zhi) pad = p;
  if (!pad) return 0;
  int32_t d = pad->diameter / 2;
  const int32_t cx = f->xpt, cy = f->ypt, kx = f->xsize, ky = f->ysize;
  const int32_t l = length(f);
  const int layer = f->zlo;
  const layer_typ* record = layer_record(layer);
  const int32_t clearance = record && record->current_clearance > 0 ? record->current_clearance
                                                                    : layer_route(layer).clearance;
  if (l > f->diameter + d + clearance) return 0;
  // A large pad whose wire turns soon after leaving it: the second segment
  // is too short for a cut of the pad's radius, and the plain mitre, held a
  // wire's width off the pad, finds no room either, so the corner stays
  // square.  Once the other stages are done with the wire (they may take
  // the second segment into a longer diagonal, which is shorter still),
  // the cut is made as long as the second segment allows, leaving it a
  // wire's width, provided it still starts on the pad.
  if (length(s) < l || length(s) < d) {
    const int32_t shorter = length(s) - f->diameter;
    if (!short_second_leg || shorter <= kRoundingStep || l - shorter > d) return 0;
    // A wire that comes back against the second segment two segments on
    // makes a notch, which the notch cut after the pass takes out whole
    // where the diagonal would keep it.
    const shape_typ* back = s->next ? s->next->next : nullptr;
    if (back && back->dir() == dir_reverse(s->dir())) return 0;
    d = std::min(d, shorter);
  }
  // A corner one resolution step further out than the pad's radius is cut
  // from the centre: cut at the radius, it would leave that one step of
  // the first segment behind, which the editor takes for a wire of its own.
  // Likewise a cut that would leave one step of the second segment is not
  // made.
  if (l > d && l - d <= kRoundingStep) d = l;
  if (length(s) > d && length(s) - d <= kRoundingStep) return 0;
  const int ux = corner_step_dx(f->dir()), uy = corner_step_dy(f->dir());
  const int vx = corner_step_dx(s->dir()), vy = corner_step_dy(s->dir());
  int32_t ax, ay;  // where the cut starts
  int32_t fx2, fy2;  // the new end of the first segment
  if (l >= d) {
    fx2 = ax = kx - d * ux, fy2 = ay = ky - d * uy;
  } else {
    fx2 = ax = cx + (d - l) * vx, fy2 = ay = cy + (d - l) * vy;
  }
  const int32_t bx = kx + d * vx, by = ky + d * vy;
  if (std::abs(bx - ax) != std::abs(by - ay) || (ax == bx && ay == by)) return 0;
  shape_typ* cut = copy_with_points(f, ax, ay, bx, by);
  cut->extendTowards(nullptr, false, false);
  cut->refresh();
  set_check_override(true);
  const bool conflict = object_has_conflict(cut);
  set_check_override(false);
  if (conflict) {
    delete_shape(cut);
    return 0;
  }
  ++corner_state().changes;
  unzoned out(corner_state().zoned, f, s);
  f->xsize = fx2, f->ysize = fy2;
  s->xpt = bx, s->ypt = by;
  f->next = cut;
  cut->next = s;
  cut->setOwner(wire, OBJ_WIRE);
  refresh_three(f, cut, s);
  out.put_back();
  if (corner_state().zoned) irtu_ZoneAddShape(cut);
  return 1;
}

int diagonal_between_pads(wire_typ* wire, wire_typ* partner) {
  if (partner || !wire->shape || !wire->shape->next || wire->shape->next->next) return 0;
  term_typ* a = wire->termFrom();
  term_typ* b = wire->termTo();
  if (!a || !b || pad_blocks_diagonal(a) || pad_blocks_diagonal(b)) return 0;
  const int32_t dx = b->x - a->x, dy = b->y - a->y;
  if (dx == 0 || std::abs(dx) != std::abs(dy)) return 0;
  const int32_t limit = corner_state().pin_limit > 0 ? corner_state().pin_limit : pseudo_inch;
  if (std::abs(dx) + std::abs(dy) > limit) return 0;
  shape_typ* f = wire->shape;
  shape_typ* s = f->next;
  shape_typ* diag = copy_with_points(f, a->x, a->y, b->x, b->y);
  diag->refresh();
  const bool conflict = object_has_conflict(diag);
  delete_shape(diag);
  if (conflict) return 0;
  ++corner_state().changes;
  if (s->zoned()) unzone_shape(s);
  unzoned out(corner_state().zoned, f);
  f->next = nullptr;
  delete_shape(s);
  f->xsize = b->x, f->ysize = b->y;
  refresh_three(f, nullptr, nullptr);
  return 1;
}

int mitre_both_ends(wire_typ* wire, wire_typ* partner, bool width_bound) {
  if (mitre_pin_exit(wire, partner, 0, width_bound) == 0) mitre_circular_pad_exit(wire, 0);
  reverse_both(wire, partner);
  if (mitre_pin_exit(wire, partner, 1, width_bound) == 0) mitre_circular_pad_exit(wire, 1);
  reverse_both(wire, partner);
  return corner_state().changes;
}

void mitre_pin_exits(wire_typ* wire, wire_typ* partner, bool width_bound) {
  if (!wire || !wire->shape || (partner && !partner->shape)) return;
  if (!width_bound && diagonal_between_pads(wire, partner)) return;
  if (mitre_both_ends(wire, partner, width_bound) == 0) return;
  const bool zoned = corner_state().zoned;
  tidy_changed_wire(wire, zoned, tidy_form::without_merge);
  if (partner) tidy_changed_wire(partner, zoned, tidy_form::without_merge);
}

int remiter_pin_exit(wire_typ* wire, wire_typ* partner, int end, bool width_bound) {
  (void)partner;
  term_typ* terminal = end_terminal(wire, end);
  if (!terminal || terminal_skipped(terminal)) return 0;
  const int node = terminal->node();
  if (node != PIN && node != XYZ && node != VIA && node != SMD) return 0;
  shape_typ* r = wire->shape;
  shape_typ* s = r ? r->next : nullptr;
  shape_typ* q = s ? s->next : nullptr;
  if (!q || !orthogonal(r->dir()) || !diagonal(s->dir()) || !orthogonal(q->dir())) return 0;
  if (node == SMD && terminal->shape && terminal->shape->shapeKind() == RECTANGLE &&
      (shapes_touch(r, terminal->shape, false) || shapes_touch(q, terminal->shape, false)))
    return 0;
  int32_t px = 0, py = 0;
  const pad_exit_touch_scope touch;
  if (pin_exit_point(terminal, r, &px, &py) < 0) return 0;
  const int32_t leg = std::abs(s->xsize - s->xpt);
  const int32_t h = manhattan(px, py, r->xsize, r->ysize);
  if (h <= 0 || h >= length(q) - kRoundingStep || h + leg > pin_exit_limit(wire, width_bound)) return 0;
  const int chamfer = corner_table(r->dir(), q->dir());
  if (chamfer < 5 || chamfer > 8) return 0;
  const int32_t ex = q->xpt + h * corner_step_dx(q->dir()), ey = q->ypt + h * corner_step_dy(q->dir());
  if (std::abs(ex - px) != std::abs(ey - py)) return 0;
  shape_typ* diag = copy_with_points(r, px, py, ex, ey);
  diag->extendTowards(nullptr, false, false);
  diag->refresh();
  shape_typ* t = q->next;
  // Stand-in until the checker's crosstalk test can judge a single new
  // segment: the moved mitre is held to clearance and conflicts only.
  const bool refused =
      (t && short_u_turn(r->zlo, px, py, ex, ey, q->xsize, q->ysize, t->xsize, t->ysize, 0)) ||
      (!t && shape_near_terminal_pad(end_terminal(wire, 1 - end), diag)) || object_has_conflict(diag) ||
      find_bend_stop(px, py, r);
  if (refused) {
    delete_shape(diag);
    return 0;
  }
  ++corner_state().changes;
  if (s->zoned()) unzone_shape(s);
  unzoned out(corner_state().zoned, r, q);
  r->xpt = px, r->ypt = py, r->xsize = ex, r->ysize = ey;
  q->xpt = ex, q->ypt = ey;
  r->next = q;
  delete_shape(s);
  delete_shape(diag);
  refresh_three(r, q, nullptr);
  return 1;
}

void remiter_pin_exits(wire_typ* wire, bool width_bound) {
  if (!wire || !wire->shape) return;
  wire_typ* partner = dp_conn_paired(wire) ? find_hug_pair_wire(wire) : nullptr;
  if (partner && !partner->shape) partner = nullptr;
  set_rules_for_wire(wire);
  corner_state().changes = 0;
  if (remiter_pin_exit(wire, partner, 0, width_bound) == 0) mitre_circular_pad_exit(wire, 0, true);
  reverse_both(wire, partner);
  if (remiter_pin_exit(wire, partner, 1, width_bound) == 0) mitre_circular_pad_exit(wire, 1, true);
  reverse_both(wire, partner);
  if (corner_state().changes == 0) return;
  const bool zoned = corner_state().zoned;
  tidy_changed_wire(wire, zoned, tidy_form::without_merge);
  if (partner) tidy_changed_wire(partner, zoned, tidy_form::without_merge);
}
