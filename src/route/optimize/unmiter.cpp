// Unmitring: 45-degree corner pieces turned back into right angles.  Every
// change is tried on copies first and made only when none of them conflicts.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/corner_geometry.h"
#include "checks/wire_shapes.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/control/length_limits.h"
#include "route/optimize/corner_steps.h"
#include "route/optimize/corners.h"
#include "route/optimize/criticize.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "selection/selection.h"
#include "undo/undo.h"

using namespace corner_steps;

namespace {

// Walks the wires of nets that are not fixed and replaces their diagonal pieces by horizontal and
// vertical ones, pass after pass until a pass changes nothing. run_unmiter_pass hands a wire to
// unmiter_wire, which looks at up to three consecutive shapes and picks a corner, leg or
// lone-diagonal routine. Those routines work out the new points and give them to rebuild, which
// either makes the whole change or leaves the wire alone. A routine returns 0 for no change and 1
// or 2 for a change, and the sums end a run. The level variables below carry state between passes:
// a diagonal that resists both corners asks for level 2.
constexpr int kUnmiterMitringKind = 5;

int unmitered = 0;       // changes of the current run
int cleaning_level = 0;  // 1 and 2 allow the middle and stepped variants
// Set by split_diagonal when both corners conflict outside level 2; run_unmiter_pass reads it
// after the level 1 passes and clears it after level 2.
bool level2_request = false;

struct unmiter_point {
  int32_t x, y;
};

// New points for an existing shape.
struct move {
  shape_typ* s;
  unmiter_point a, b;
};

bool copy_conflicts(const shape_typ* tmpl, unmiter_point a, unmiter_point b) {
  shape_typ* trial = copy_with_points(tmpl, a.x, a.y, b.x, b.y);
  const bool conflict = object_has_conflict(trial);
  delete_shape(trial);
  return conflict;
}

// A zoned shape leaves the index while its old points still stand and goes back with the new ones;
// an unzoned shape stays out.
void set_points(shape_typ* s, unmiter_point a, unmiter_point b) {
  const bool zoned = s->zoned();
  if (zoned) unzone_shape(s);
  irtu_ModifyWireShape(s, a.x, a.y, b.x, b.y, 0);
  s->refresh();
  if (zoned) irtu_ZoneAddShape(s);
}

// The moves, and the shape d replaced by the path through the points
// (d taking the first piece, copies of d the others), made only when no
// piece conflicts.
bool rebuild(const std::vector<move>& moves, shape_typ* d = nullptr, const std::vector<unmiter_point>& path = {}) {
  // All pieces are tried before the first one is touched, so a conflict in the last piece still
  // leaves the wire as it was and nothing has to be undone.
  for (const move& m : moves)
    if (copy_conflicts(m.s, m.a, m.b)) return false;
  for (size_t i = 1; i < path.size(); ++i)
    if (copy_conflicts(d, path[i - 1], path[i])) return false;
  for (const move& m : moves) set_points(m.s, m.a, m.b);
  if (d && path.size() >= 2) {
    shape_typ* tail = d;
    // With a path of three points one copy goes in behind d, with four points two. Moving tail
    // along keeps the copies in path order, ahead of whatever followed d.
    for (size_t i = 2; i < path.size(); ++i) {
      shape_typ* added = copy_with_points(d, path[i - 1].x, path[i - 1].y, path[i].x, path[i].y);
      added->next = tail->next;
      tail->next = added;
      if (d->zoned()) irtu_ZoneAddShape(added);
      tail = added;
    }
    set_points(d, path[0], path[1]);
  }
  return true;
}

unmiter_point start_of(const shape_typ* s) { return {s->xpt, s->ypt}; }
unmiter_point end_of(const shape_typ* s) { return {s->xsize, s->ysize}; }

// At least 1, so that the loops stepping by it always advance, even when pseudo_inch is below
// 1000.
int32_t thousandth_inch() { return std::max<int32_t>(1, pseudo_inch / 1000); }

void wire_grid_steps(int layer, int32_t* sx, int32_t* sy) {
  int32_t ox = 0, oy = 0;
  get_layer_wire_grid(layer, sx, sy, &ox, &oy);
}

// The middle of [lo, hi] snapped onto the wire grid toward lo.
int32_t snapped_middle(int32_t lo, int32_t hi, bool along_x, const shape_typ* s) {
  const int32_t mid = lo + (hi - lo) / 2;
  // lo may be the larger value, so "toward lo" is down for 100 to 200 and up for 200 to 100; the
  // plain middle is 150 both ways.
  const int mode = hi >= lo ? snap_mode::kDown : snap_mode::kUp;
  const int32_t v = along_x ? snap_x_to_wire_grid(mid, s->zlo, s->diameter, mode)
                            : snap_y_to_wire_grid(mid, s->zlo, s->diameter, mode);
  // A snap that leaves the span gives the plain middle.
  return static_cast<int64_t>(v - lo) * (v - hi) <= 0 ? v : mid;
}

}  // namespace

// Order 1 runs horizontally first, any other order vertically first. From (0,0) to (10,10) the
// corners are (10,0) and (0,10). Order 1 falls back to order 2, so callers that want both pass 1.
int split_diagonal(shape_typ* d, int order) {
  if (!d || !diagonal(d->dir())) return 0;
  const unmiter_point a = start_of(d), b = end_of(d);
  const unmiter_point corner = order == 1 ? unmiter_point{b.x, a.y} : unmiter_point{a.x, b.y};
  if (rebuild({}, d, {a, corner, b})) return 1;
  if (order == 1) return split_diagonal(d, 2);
  if (cleaning_level == 2) return split_diagonal_stepped(d) ? 1 : 0;
  level2_request = true;
  return 0;
}

// Replaces the diagonal by three pieces with the crossing somewhere between its ends: first at the
// snapped middle in y, then in x, then at grid steps counted from the start.
int split_diagonal_stepped(shape_typ* d) {
  if (!d || !diagonal(d->dir())) return 0;
  const unmiter_point a = start_of(d), b = end_of(d);
  const int32_t ym = snapped_middle(a.y, b.y, false, d), xm = snapped_middle(a.x, b.x, true, d);
  if (rebuild({}, d, {a, {a.x, ym}, {b.x, ym}, b})) return 2;
  if (rebuild({}, d, {a, {xm, a.y}, {xm, b.y}, b})) return 2;
  int32_t sx = -1, sy = -1;
  wire_grid_steps(d->zlo, &sx, &sy);
  // No usable step on either axis gives up; a step missing on one axis only is replaced below.
  if (sx < 0 && sy < 0) return 0;
  if (sx <= 0) sx = thousandth_inch();
  if (sy <= 0) sy = thousandth_inch();
  const int32_t ux = b.x > a.x ? 1 : -1, uy = b.y > a.y ? 1 : -1;
  // Tries one y and one x position in turn. A step past the end is pulled back to it, so 0 to 10
  // by 4 tries 4, 8 and 10, and the loop ends once both axes are there.
  for (int32_t y = a.y, x = a.x; (y - b.y) * uy < 0 || (x - b.x) * ux < 0;) {
    if ((y - b.y) * uy < 0) {
      y += uy * sy;
      if ((y - b.y) * uy >= 0) y = b.y;
      if (rebuild({}, d, {a, {a.x, y}, {b.x, y}, b})) return 2;
    }
    if ((x - b.x) * ux < 0) {
      x += ux * sx;
      if ((x - b.x) * ux >= 0) x = b.x;
      if (rebuild({}, d, {a, {x, a.y}, {x, b.y}, b})) return 2;
    }
  }
  return 0;
}

// Leaves the orthogonal piece on its own line and puts the crossing at the diagonal's middle. With
// n from (0,0) to (0,10) and d on to (6,16), mid is 13: n grows to (0,13), d becomes the crossing
// to (6,13) and a copy climbs to (6,16).
int unmiter_leg_at_middle(shape_typ* a, shape_typ* b) {
  const bool d_first = diagonal(a->dir());
  shape_typ* d = d_first ? a : b;
  shape_typ* n = d_first ? b : a;
  if (!diagonal(d->dir()) || !orthogonal(n->dir())) return 0;
  const bool n_vertical = vertical(n);
  const int32_t mid =
      n_vertical ? d->ypt + (d->ysize - d->ypt) / 2 : d->xpt + (d->xsize - d->xpt) / 2;
  const int32_t d_start = n_vertical ? d->ypt : d->xpt;
  // A diagonal spanning less than 2 units has its middle at its start, which would give an empty
  // piece.
  if (mid == d_start) return split_diagonal(d, 1);
  bool done;
  if (!d_first) {
    // n is stretched to the middle, d crosses, a copy of d finishes.
    const unmiter_point m1 = n_vertical ? unmiter_point{n->xsize, mid} : unmiter_point{mid, n->ysize};
    const unmiter_point m2 = n_vertical ? unmiter_point{d->xsize, mid} : unmiter_point{mid, d->ysize};
    done = rebuild({{n, start_of(n), m1}}, d, {m1, m2, end_of(d)});
  } else {
    // d runs parallel to n to the middle, a piece crosses, n starts there.
    const unmiter_point m1 = n_vertical ? unmiter_point{d->xpt, mid} : unmiter_point{mid, d->ypt};
    const unmiter_point m2 = n_vertical ? unmiter_point{n->xpt, mid} : unmiter_point{mid, n->ypt};
    done = rebuild({{n, m2, end_of(n)}}, d, {start_of(d), m1, m2});
  }
  return done ? 2 : split_diagonal(d, 1);
}

// Turns a diagonal and its orthogonal neighbour into one right angle without adding a shape. For a
// from (0,0) to (0,10) and b on to (6,16), r is (0,16): a is lengthened to it and b becomes
// horizontal.
int unmiter_leg(shape_typ* a, shape_typ* b) {
  if (!a || !b || corner_turn_table(a->dir(), b->dir()) != 1) return 0;
  unmiter_point r;
  if (orthogonal(a->dir()) && diagonal(b->dir()))
    r = vertical(a) ? unmiter_point{b->xpt, b->ysize} : unmiter_point{b->xsize, b->ypt};
  else if (diagonal(a->dir()) && orthogonal(b->dir()))
    r = vertical(b) ? unmiter_point{b->xpt, a->ypt} : unmiter_point{a->xpt, b->ypt};
  else
    return 0;
  if (rebuild({{a, start_of(a), r}, {b, r, end_of(b)}})) return 1;
  return cleaning_level == 1 ? unmiter_leg_at_middle(a, b) : 0;
}

// The crossing goes to the unsnapped middle, for layers without a positive grid step on both axes.
int unmiter_project_middle(shape_typ* a, shape_typ* m, shape_typ* b) {
  const bool v = vertical(a);
  const int32_t mid = v ? m->ypt + (m->ysize - m->ypt) / 2 : m->xpt + (m->xsize - m->xpt) / 2;
  const unmiter_point p = v ? unmiter_point{a->xsize, mid} : unmiter_point{mid, a->ysize};
  const unmiter_point q = v ? unmiter_point{b->xpt, mid} : unmiter_point{mid, b->ypt};
  if (rebuild({{a, start_of(a), p}, {m, p, q}, {b, q, end_of(b)}})) return 2;
  if (trace_output_on) out_printf("## No more unmiter projection since wire grid is 0.\n");
  return 0;
}

int unmiter_slide_middle(shape_typ* a, shape_typ* m, shape_typ* b, int32_t step_x, int32_t step_y) {
  const bool v = vertical(a);
  int32_t step = v ? step_y : step_x;
  if (step <= 0) step = thousandth_inch();
  const int dir = v ? corner_step_dy(a->dir()) : corner_step_dx(a->dir());
  const int32_t target = v ? b->ypt : b->xpt;
  // Both limits are left out: with a ending at 10, b starting at 16 and a step of 2, only 12 and
  // 14 are tried. A crossing at either limit equals a corner that split_diagonal has already tried
  // for unmiter_corner.
  for (int32_t c = (v ? a->ysize : a->xsize) + dir * step; (target - c) * dir > 0; c += dir * step) {
    const unmiter_point p = v ? unmiter_point{a->xsize, c} : unmiter_point{c, a->ysize};
    const unmiter_point q = v ? unmiter_point{b->xpt, c} : unmiter_point{c, b->ypt};
    if (rebuild({{a, start_of(a), p}, {m, p, q}, {b, q, end_of(b)}})) return 2;
  }
  return 0;
}

// Takes three consecutive shapes. A leading diagonal is treated as two separate legs; otherwise a
// and b must be orthogonal with a diagonal between them, which is a mitre when their axes differ
// and a jog when their directions agree.
int unmiter_corner(shape_typ* a, shape_typ* m, shape_typ* b) {
  if (diagonal(a->dir())) return unmiter_leg(a, m) + unmiter_leg(m, b);
  if (!orthogonal(a->dir()) || !orthogonal(b->dir()) || !diagonal(m->dir())) return 0;
  if (corner_axis_class(a->dir()) != corner_axis_class(b->dir())) {
    // A mitre: one right angle where a and b meet.
    const unmiter_point r = vertical(a) ? unmiter_point{a->xpt, m->ysize} : unmiter_point{m->xsize, a->ypt};
    if (!rebuild({{a, start_of(a), r}, {b, r, end_of(b)}})) return cleaning_level == 1 ? unmiter_leg(a, m) : 0;
    // Both neighbours now meet at r, so m is no longer needed. It has to leave the index and the
    // chain before it is deleted.
    if (m->zoned()) unzone_shape(m);
    a->next = b;
    delete_shape(m);
    b->extendTowards(a, false, false);
    return 2;
  }
  if (a->dir() != b->dir()) return 0;
  // A diagonal jog: an orthogonal one through its middle.
  const bool v = vertical(a);
  const int32_t mid = v ? snapped_middle(m->ypt, m->ysize, false, m) : snapped_middle(m->xpt, m->xsize, true, m);
  const unmiter_point p = v ? unmiter_point{a->xsize, mid} : unmiter_point{mid, a->ysize};
  const unmiter_point q = v ? unmiter_point{b->xpt, mid} : unmiter_point{mid, b->ypt};
  if (rebuild({{a, start_of(a), p}, {m, p, q}, {b, q, end_of(b)}})) return 2;
  // The order goes from the best-placed crossing to the least: snapped middle, then a corner at
  // either end of m, then a search along the grid.
  if (split_diagonal(m, 1)) return 1;
  int32_t sx = -1, sy = -1;
  wire_grid_steps(m->zlo, &sx, &sy);
  return sx > 0 && sy > 0 ? unmiter_slide_middle(a, m, b, sx, sy) : unmiter_project_middle(a, m, b);
}

int unmiter_wire(wire_typ* wire) {
  if (corner_wire_excluded(wire)) return 0;
  int sum = 0;
  for (shape_typ* p = wire->shape; p; p = p->next) {
    shape_typ* r = p->next;
    if (!r) {
      // A diagonal with nothing behind it has no neighbour to stretch, so it can only be split.
      if (diagonal(p->dir())) sum += split_diagonal(p, 1);
      break;
    }
    shape_typ* s = r->next;
    const bool pr = corner_turn_table(p->dir(), r->dir()) == 1;
    const bool rs = s && corner_turn_table(r->dir(), s->dir()) == 1;
    if (pr && rs) {
      const int c = unmiter_corner(p, r, s);
      // The legs are tried only when c is 0. A removed mitre returns 2, so r is not touched after
      // unmiter_corner has deleted it; p itself is never deleted, which keeps the loop's step
      // valid.
      sum += c ? c : unmiter_leg(p, r) + unmiter_leg(r, s);
    } else if (pr) {
      sum += unmiter_leg(p, r);
    } else if (rs) {
      sum += unmiter_leg(r, s);
    }
  }
  if (sum) unspike_zoned_wires(wire->shape);
  return sum;
}

// Makes up to limit + 1 passes and calls itself for more while the last one still changed
// something. At level 0 it goes on to the cleaning levels; at levels 1 and 2 it returns after its
// passes.
void run_unmiter_pass(int limit) {
  const bool selection = any_wire_selected() || any_net_selected();
  gui_set_variable_int("total_pass", 1);
  gui_set_variable_int("route_pass", 1);
  gui_set_variable_int("reroute_wire", 0);
  gui_set_variable_int("current_wire", unmitered);
  for (int i = 0; i <= limit; ++i) {
    const int before = unmitered;
    bool stopped = false;
    for (net_typ* n = net_typ::firstNet(); n && !stopped; n = n->next) {
      if (n->fixed()) continue;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (w->state() == WIRE_DELETED || !w->shape || (selection && !w->isSelected())) continue;
        set_rules_for_wire(w);
        // A wire already longer than its maximum keeps its mitres: taking
        // them out would make it longer still.
        int32_t max_slack = kLengthUnset, min_slack = kLengthUnset;
        get_wire_length_window(w, &max_slack, &min_slack, true);
        if (length_value_set(max_slack) && max_slack < 0) continue;
        unmitered += unmiter_wire(w);
      }
      gui_set_variable_int("current_wire", unmitered);
      // Events are handled once per net, so a stop request takes effect between nets, not within a
      // wire.
      process_pending_events();
      stopped = route_attempt.stop_request != 0;
    }
    if (stopped) break;
    if (unmitered == before) {
      if (trace_output_on) out_printf("## Unmiter break at passes %d.\n", i);
      break;
    }
    if (i == limit) {
      if (trace_output_on) out_printf("## Issue another 10 passes for unmiter command.\n");
      run_unmiter_pass(10);
    }
  }
  gui_set_variable_int("current_wire", unmitered);
  if (cleaning_level != 0) return;
  // The level must be set before the call: it unlocks the middle variants and also makes the inner
  // run return early instead of starting the cleaning again.
  cleaning_level = 1;
  if (trace_output_on) out_printf("## Doing 10 unmiter cleaning passes level 1.\n");
  run_unmiter_pass(10);
  if (level2_request) {
    cleaning_level = 2;
    if (trace_output_on) out_printf("## Doing 10 unmiter cleaning passes level 2.\n");
    run_unmiter_pass(10);
    level2_request = false;
  }
  cleaning_level = 0;
  unmitered = 0;
  // The pass kind is changed for the closing clean-up and conflict check only, then put back for
  // the caller.
  const int saved_kind = router_pass_kind;
  router_pass_kind = kUnmiterMitringKind;
  criticize(1);
  check_all_conflicts(0);
  router_pass_kind = saved_kind;
}
