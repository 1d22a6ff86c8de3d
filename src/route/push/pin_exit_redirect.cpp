// Redirecting the exits of wires from square pads: a short first leg and a
// long second leg become an exit along the long leg's direction out past
// the pad's clearance zone, a short jog, and the rest of the long leg.
#include <cstdint>
#include <cstdlib>

#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/fanout/pin_arrays.h"
#include "route/maze/probe_cost.h"
#include "route/push/pin_exit_steps.h"
#include "route/push/pin_exits.h"
#include "database/rule_record.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

using namespace pin_exit_steps;

namespace {

int redirect_mode = -1;

bool vertical(const shape_typ* s) { return s->dir() == DIR_N || s->dir() == DIR_S; }

int32_t leg_length(const shape_typ* s) {
  return std::abs(s->xsize - s->xpt) + std::abs(s->ysize - s->ypt);
}

// The exit of the wire's first segment at its first terminal; 1 when it
// was redirected.
int redirect_exit_at_terminal(wire_typ* w, const term_typ* t, wire_edit& edit) {
  shape_typ* s1 = w->shape;
  shape_typ* s2 = s1 ? s1->next : nullptr;
  if (!orthogonal(s1) || !orthogonal(s2) || s1->fixed() || s2->fixed()) return 0;
  if (!t || !(t->isPinOrSmd() || t->isVirtualMember())) return 0;
  const int layer = s1->zlo;
  if (s2->zlo != layer) return 0;
  int count = 0;
  const shape_typ* pad = shape_on_layer(t, layer, &count);
  if (count != 1 || pad->xhi - pad->xlo != pad->yhi - pad->ylo) return 0;
  // The first leg horizontal (case A) turns north or south; vertical (case
  // B) turns east or west.
  const bool case_a = !vertical(s1);
  if (case_a == !vertical(s2)) return 0;
  // The new exit leaves the pad the way the long leg runs: never by a side
  // the designer closed with the pad's exit direction.
  if (!(designer_exit_mask(t) & side_of_direction(s2->dir()))) return 0;
  const int32_t d = leg_length(s1), v = leg_length(s2);
  if (d == 0 || static_cast<int64_t>(v) < 3 * static_cast<int64_t>(d)) return 0;
  if (log_level >= 5) {
    out_printf("## original %d,%d %d,%d", s1->xpt, s1->ypt, s1->xsize, s1->ysize);
    out_printf(" %d,%d %d,%d\n", s2->xpt, s2->ypt, s2->xsize, s2->ysize);
  }
  const layer_typ* l = layer_record(layer);
  const int32_t width = s1->diameter;
  // The turn lies beyond the pad's clearance zone for the wire and twice
  // the layer's clearance further, so that the jog keeps clear of the pad.
  const int32_t f = term_wire_clearance(t, layer) + (l ? l->current_width : width) / 2;
  const int32_t e = 2 * (l ? l->current_clearance : 0);
  const int32_t x0 = s1->xpt, y0 = s1->ypt, cx = s1->xsize, cy = s1->ysize;
  int32_t ex, ey, jx, jy;  // end of the new exit leg; end of the jog
  if (case_a) {
    const bool north = s2->dir() == DIR_N;
    const int32_t level = north ? snap_on_grid(pad->yhi + f + e, false, true, layer, width)
                                : snap_on_grid(pad->ylo - f - e, false, false, layer, width);
    if (north ? s2->ysize < level : s2->ysize > level) return 0;
    ex = x0, ey = level, jx = cx, jy = level;
  } else {
    const bool east = s2->dir() == DIR_E;
    const int32_t level = east ? snap_on_grid(pad->xhi + f + e, true, true, layer, width)
                               : snap_on_grid(pad->xlo - f - e, true, false, layer, width);
    if (east ? s2->xsize < level : s2->xsize > level) return 0;
    ex = level, ey = y0, jx = level, jy = cy;
  }
  if (bend_stopped(ex, ey, s1) || bend_stopped(jx, jy, s1)) return 0;
  if (trial_conflicts(s1, ex, ey, jx, jy, nullptr) || trial_conflicts(s1, x0, y0, ex, ey, nullptr)) return 0;
  // In the routing phases the exit is redirected only where the old exit's
  // track (the first leg run on to twice its length) is no less crowded
  // than the new exit's.
  if (route_attempt.phase != 0) {
    const int32_t ox = case_a ? x0 + 2 * (cx - x0) : x0, oy = case_a ? y0 : y0 + 2 * (cy - y0);
    const int old_cost = track_box_cost(x0, y0, ox, oy, layer, w->net());
    const int new_cost = track_box_cost(x0, y0, ex, ey, layer, w->net());
    if (old_cost < new_cost - (t->node() == XYZ ? 1 : 0)) return 0;
  }
  if (log_level >= 5) out_printf("## redirect %d,%d %d,%d %d,%d\n", x0, y0, ex, ey, jx, jy);
  edit.touch();
  irtu_ModifyWireShape(s1, x0, y0, ex, ey, 0);
  shape_typ* jog = new_shape(s1);
  jog->next = nullptr;
  jog->setZoned(false);
  jog->setPoints(ex, ey, jx, jy);
  jog->setDirFromPoints();
  jog->refresh();
  record_create_shape(jog, false, 0);
  irtu_insert_shape_after(s1, jog);
  irtu_ModifyWireShape(s2, jx, jy, s2->xsize, s2->ysize, s2->dir());
  return 1;
}

bool phase_allows() { return route_attempt.phase >= 0 && route_attempt.phase <= 2; }

bool wire_may_change(const wire_typ* w, bool selection) {
  if (exit_wire_held(w) || wire_is_degenerate(w)) return false;
  if (selection && !w->isSelected() && !(w->net() && (w->net()->flags & net_flags::kSelected))) return false;
  return true;
}

// A net whose wiring holds shield loops: the stubs that tie the loops to
// its pins are laid to meet the loops where the shielding expects them.
bool carries_shields(const net_typ* n) {
  for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
    if (w->shieldKind() != NoShield) return true;
  return false;
}

}  // namespace

int pin_exit_redirect_mode() { return redirect_mode; }
void set_pin_exit_redirect_mode(int mode) { redirect_mode = mode; }

int redirect_wire_exits(wire_typ* w) {
  if (redirect_mode == 0 || !phase_allows() || !w || !w->shape || !w->shape->next) return 0;
  wire_edit edit(w);
  int count = redirect_exit_at_terminal(w, w->termFrom(), edit);
  // The second end is worked on from the wire turned round.
  irtu_WireInvert(w);
  count += redirect_exit_at_terminal(w, w->termFrom(), edit);
  irtu_WireInvert(w);
  edit.finish();
  return count;
}

int redirect_pin_exits(int mode) {
  if (log_level >= 2) out_printf(mode ? "## Redirected pin exit is preferred\n" : "## Normal pin exit is preferred.\n");
  if (mode == 2) return re_exit_pins();
  redirect_mode = mode;
  if (mode == 0 || !phase_allows()) return 0;
  const bool selection = any_wire_selected() || any_net_selected();
  int count = 0, wires = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if ((n->flags & net_flags::kSkip) || carries_shields(n)) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!wire_may_change(w, selection)) continue;
      set_rules_for_wire(w);
      count += redirect_wire_exits(w);
      if (++wires % 100 == 0) process_pending_events();
    }
  }
  set_rules_for_wire(nullptr);
  if (log_level >= 2) repaint_view(2);
  return count;
}
