// Centring wires between pins and spreading wires.
#include "route/control/centring.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "database/check_settings.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/control/length_limits.h"
#include "route/push/notch_removal.h"
#include "route/push/unbend.h"
#include "route/push/push_around.h"
#include "database/rule_record.h"
#include "rules/select/select_filters.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// The layer the centre pass is working on.
int centre_layer = 1;
// The selected wires counted when the pass began: while some are selected
// only those are moved.
int32_t pass_selected_wires = 0;

bool net_skipped(const net_typ* net) { return net && (net->flags & net_flags::kSkip) != 0; }

// A segment the centring may move: a path of an unfixed wire of a net that
// is not skipped, running along the asked axis (vertical when it is moved
// in x).
bool movable_segment(const shape_typ* s, bool vertical) {
  if (s->objKind() != OBJ_WIRE || !s->isPath() || s->fixed()) return false;
  const int d = s->dir();
  if (vertical ? d != DIR_N && d != DIR_S : d != DIR_E && d != DIR_W) return false;
  const wire_typ* w = s->wire();
  if (!w || w->fixed() || net_skipped(w->net())) return false;
  return pass_selected_wires <= 0 || w->isSelected();
}

// The one shape of wiring or terminals that crosses the line on the layer,
// or none when there is none or more than one.
shape_typ* single_crossing(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  if (xlo > xhi || ylo > yhi) return nullptr;
  shape_typ* found = nullptr;
  int count = 0;
  ZoneSearch* z = zone_search_box(xlo - 1, ylo - 1, xhi + 1, yhi + 1, layer, 0, 0);
  while (shape_typ* s = zone_search_next(z)) {
    if (s->zlo > layer || s->zhi < layer) continue;
    if (s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM) continue;
    if (s->xhi < xlo || s->xlo > xhi || s->yhi < ylo || s->ylo > yhi) continue;
    found = s;
    ++count;
  }
  z->release();
  return count == 1 ? found : nullptr;
}

// Centres the single segment across the gap: a vertical segment crossing
// the horizontal line at y from x1 to x2 in x, or a horizontal one crossing
// the vertical line at x from y1 to y2 in y.
void centre_across_x(int32_t x1, int32_t x2, int32_t y, int layer) {
  shape_typ* s = single_crossing(x1, y, x2, y, layer);
  if (!s || !movable_segment(s, true)) return;
  int32_t nx = 0;
  if (!centred_x(static_cast<int32_t>((static_cast<int64_t>(x1) + x2) / 2), s->xpt, s->diameter, &nx))
    shift_segment(s, nx - s->xpt, 0, true);
}

void centre_across_y(int32_t y1, int32_t y2, int32_t x, int layer) {
  shape_typ* s = single_crossing(x, y1, x, y2, layer);
  if (!s || !movable_segment(s, false)) return;
  int32_t ny = 0;
  if (!centred_y(static_cast<int32_t>((static_cast<int64_t>(y1) + y2) / 2), s->ypt, s->diameter, &ny))
    shift_segment(s, 0, ny - s->ypt, true);
}

// The box of the terminal's shapes on the layer; false when it has none.
bool term_box_on_layer(const term_typ* t, int layer, box_typ* out) {
  bool any = false;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo > layer || s->zhi < layer) continue;
    if (!any) *out = box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
    else out->expandTo(s->xlo, s->ylo, s->xhi, s->yhi);
    any = true;
  }
  return any;
}

struct row_pin {
  term_typ* term;
  int32_t cx, cy;
};

// The component's PIN and SMD terminals on the layer whose centres lie in
// the window.
std::vector<row_pin> pins_in_window(place_typ* c, const box_typ& window, int layer) {
  std::vector<row_pin> out;
  for (term_typ* t = c->pins; t; t = t->next_in_list) {
    if (!t->isPinOrSmd()) continue;
    box_typ b;
    if (!term_box_on_layer(t, layer, &b)) continue;
    const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(b.xlo) + b.xhi) / 2);
    const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(b.ylo) + b.yhi) / 2);
    if (cx < window.xlo || cx > window.xhi || cy < window.ylo || cy > window.yhi) continue;
    out.push_back({t, cx, cy});
  }
  return out;
}

// The terminal shapes that take part in centring between shapes.
bool centrable_term_shape(const shape_typ* s) {
  if (s->objKind() != OBJ_TERM || s->isFixedTermShape()) return false;
  const term_typ* t = s->term();
  return t && t->isPinOrSmd() && t->component();
}

// The widest gap in which a second wire of the design's width cannot fit
// beside the first: only there is a lone wire worth centring.
int32_t neighbour_halo() {
  const int32_t width = pcb_design_rule ? pcb_design_rule->width : 0;
  return 2 * std::max<int32_t>(width, 0) + 3 * design_largest_clearance();
}

bool layer_has_routing(int layer) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (net_skipped(n)) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->isUnrouted()) continue;
      for (const shape_typ* s = w->shape; s; s = s->next)
        if (s->zlo <= layer && layer <= s->zhi) return true;
    }
  }
  return false;
}

bool shift_allowed(const shape_typ* s, bool x_move) {
  const int d = s->dir();
  return x_move ? d != DIR_N && d != DIR_S : d != DIR_E && d != DIR_W;
}

// The point of the segment's line at that x (or y).
int32_t line_y_at(const shape_typ* s, int32_t x) {
  if (s->xsize == s->xpt) return s->ypt;
  const int64_t num = (static_cast<int64_t>(x) - s->xpt) * (static_cast<int64_t>(s->ysize) - s->ypt);
  return static_cast<int32_t>(s->ypt + num / (static_cast<int64_t>(s->xsize) - s->xpt));
}
int32_t line_x_at(const shape_typ* s, int32_t y) {
  if (s->ysize == s->ypt) return s->xpt;
  const int64_t num = (static_cast<int64_t>(y) - s->ypt) * (static_cast<int64_t>(s->xsize) - s->xpt);
  return static_cast<int32_t>(s->xpt + num / (static_cast<int64_t>(s->ysize) - s->ypt));
}

bool new_segment_conflicts(const shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ probe;
  probe = *s;
  probe.next = nullptr;
  probe.setZoned(false);
  probe.setPoints(x1, y1, x2, y2);
  probe.updateBox();
  return object_has_conflict(&probe);
}

}  // namespace

bool centred_x(int32_t centre, int32_t x, int32_t width, int32_t* out_x) {
  if (centre == x) return true;
  const int32_t snapped = snap_x_to_wire_grid(centre, centre_layer, width, snap_mode::kDown);
  if (snapped == x) return true;
  if (snapped > x) {
    *out_x = snapped;
    return false;
  }
  int32_t step = 0, ystep = 0, xoff = 0, yoff = 0;
  get_layer_wire_grid(centre_layer, &step, &ystep, &xoff, &yoff);
  const int32_t target = snapped + std::max<int32_t>(step, 0);
  if (target >= x) return true;
  *out_x = target;
  return false;
}

bool centred_y(int32_t centre, int32_t y, int32_t width, int32_t* out_y) {
  if (centre == y) return true;
  const int32_t snapped = snap_y_to_wire_grid(centre, centre_layer, width, snap_mode::kDown);
  if (snapped == y) return true;
  if (snapped > y) {
    *out_y = snapped;
    return false;
  }
  int32_t xstep = 0, step = 0, xoff = 0, yoff = 0;
  get_layer_wire_grid(centre_layer, &xstep, &step, &xoff, &yoff);
  const int32_t target = snapped + std::max<int32_t>(step, 0);
  if (target >= y) return true;
  *out_y = target;
  return false;
}

int shift_segment(shape_typ* s, int32_t dx, int32_t dy, bool check) {
  using namespace shift_result;
  if (dx == 0 && dy == 0) return kNoMove;
  if (dx != 0 && dy != 0) return kBothAxes;
  const bool x_move = dx != 0;
  wire_typ* w = s->objKind() == OBJ_WIRE ? s->wire() : nullptr;
  shape_typ* p = nullptr;
  if (w)
    for (shape_typ* t = w->shape; t && t != s; t = t->next)
      if (t->next == s) p = t;
  if (!p) return kNoPrevious;
  if (!shift_allowed(p, x_move)) return x_move ? kPreviousVertical : kPreviousHorizontal;
  shape_typ* n = s->next;
  if (!n) return kNoNext;
  if (!shift_allowed(n, x_move)) return x_move ? kNextVertical : kNextHorizontal;
  const int64_t least = 2 * static_cast<int64_t>(s->diameter);
  int32_t sx1, sy1, sx2, sy2;
  if (x_move) {
    sx1 = sx2 = s->xpt + dx;
    sy1 = line_y_at(p, sx1);
    sy2 = line_y_at(n, sx2);
    const int d = s->dir();
    if (d == DIR_N && static_cast<int64_t>(sy2) - sy1 < least) return kUpTooShort;
    if (d == DIR_S && static_cast<int64_t>(sy1) - sy2 < least) return kDownTooShort;
  } else {
    sy1 = sy2 = s->ypt + dy;
    sx1 = line_x_at(p, sy1);
    sx2 = line_x_at(n, sy2);
    const int d = s->dir();
    if (d == DIR_E && static_cast<int64_t>(sx2) - sx1 < least) return kRightTooShort;
    if (d == DIR_W && static_cast<int64_t>(sx1) - sx2 < least) return kLeftTooShort;
  }
  if (check && (new_segment_conflicts(p, p->xpt, p->ypt, sx1, sy1) || new_segment_conflicts(s, sx1, sy1, sx2, sy2) ||
                new_segment_conflicts(n, sx2, sy2, n->xsize, n->ysize)))
    return kConflict;
  for (shape_typ* t : {p, s, n})
    if (t->zoned()) irtu_UnzoneShape(t);
  irtu_ModifyWireShape(p, p->xpt, p->ypt, sx1, sy1, 0);
  irtu_ModifyWireShape(s, sx1, sy1, sx2, sy2, 0);
  irtu_ModifyWireShape(n, sx2, sy2, n->xsize, n->ysize, 0);
  for (shape_typ* t : {p, s, n}) {
    irtu_FixPathEnvelope(t);
    if (!t->zoned()) irtu_ZoneAddShape(t);
  }
  return 1;
}

void centre_between_pins(term_typ* a, term_typ* b) {
  box_typ ba, bb;
  if (!term_box_on_layer(a, centre_layer, &ba) || !term_box_on_layer(b, centre_layer, &bb)) return;
  const int64_t ay = static_cast<int64_t>(ba.ylo) + ba.yhi, by = static_cast<int64_t>(bb.ylo) + bb.yhi;
  const int64_t ax = static_cast<int64_t>(ba.xlo) + ba.xhi, bx = static_cast<int64_t>(bb.xlo) + bb.xhi;
  if (ay == by) {
    const box_typ& left = ax <= bx ? ba : bb;
    const box_typ& right = ax <= bx ? bb : ba;
    // The line runs strictly between the pads, so that the pads themselves
    // are not counted.
    centre_across_x(left.xhi + 1, right.xlo - 1, static_cast<int32_t>(ay / 2), centre_layer);
  } else if (ax == bx) {
    const box_typ& low = ay <= by ? ba : bb;
    const box_typ& high = ay <= by ? bb : ba;
    centre_across_y(low.yhi + 1, high.ylo - 1, static_cast<int32_t>(ax / 2), centre_layer);
  }
}

void centre_between_shapes(shape_typ* a, shape_typ* b) {
  const bool x_overlap = a->xlo <= b->xhi && b->xlo <= a->xhi;
  const bool y_overlap = a->ylo <= b->yhi && b->ylo <= a->yhi;
  const int first = std::max<int>(a->zlo, b->zlo), last = std::min<int>(a->zhi, b->zhi);
  const int saved = centre_layer;
  for (int z = first; z <= last; ++z) {
    centre_layer = z;
    if (x_overlap && !y_overlap) {
      const shape_typ* low = a->yhi < b->ylo ? a : b;
      const shape_typ* high = low == a ? b : a;
      centre_across_y(low->yhi + 1, high->ylo - 1, std::max(a->xlo, b->xlo), z);
    } else if (y_overlap && !x_overlap) {
      const shape_typ* left = a->xhi < b->xlo ? a : b;
      const shape_typ* right = left == a ? b : a;
      centre_across_x(left->xhi + 1, right->xlo - 1, std::max(a->ylo, b->ylo), z);
    }
  }
  centre_layer = saved;
}

void centre_row(place_typ* c, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int side, int mode) {
  std::vector<row_pin> pins = pins_in_window(c, box_typ(x1, y1, x2, y2), centre_layer);
  if (pins.empty()) return;
  const bool rows = mode == 2;
  int32_t line = rows ? pins[0].cy : pins[0].cx;
  for (const row_pin& p : pins) {
    const int32_t v = rows ? p.cy : p.cx;
    line = side == 1 || side == 3 ? std::max(line, v) : std::min(line, v);
  }
  std::erase_if(pins, [&](const row_pin& p) { return (rows ? p.cy : p.cx) != line; });
  std::sort(pins.begin(), pins.end(),
            [&](const row_pin& l, const row_pin& r) { return rows ? l.cx < r.cx : l.cy < r.cy; });
  for (size_t i = 1; i < pins.size(); ++i) centre_between_pins(pins[i - 1].term, pins[i].term);
}

void centre_rows(int mode) {
  const design_box bounds = signal_boundary_box();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (route_attempt.stop_request) return;
    if (log_level >= 4) out_printf("Component %s (%d %d)\n", c->name() ? c->name() : "", c->x, c->y);
    box_typ window(bounds.xlo, bounds.ylo, bounds.xhi, bounds.yhi);
    for (;;) {
      const std::vector<row_pin> pins = pins_in_window(c, window, centre_layer);
      if (pins.size() < 2) break;
      if (mode == 2) {
        int32_t top = pins[0].cy, bottom = pins[0].cy;
        for (const row_pin& p : pins) top = std::max(top, p.cy), bottom = std::min(bottom, p.cy);
        const auto on = [&](int32_t y) { return std::count_if(pins.begin(), pins.end(), [&](const row_pin& p) { return p.cy == y; }); };
        if (on(top) >= 2) centre_row(c, window.xlo, window.ylo, window.xhi, window.yhi, 1, mode);
        if (bottom != top && on(bottom) > 1) centre_row(c, window.xlo, window.ylo, window.xhi, window.yhi, 2, mode);
        window.yhi = top - 1;
      } else {
        int32_t left = pins[0].cx, right = pins[0].cx;
        for (const row_pin& p : pins) left = std::min(left, p.cx), right = std::max(right, p.cx);
        const auto on = [&](int32_t x) { return std::count_if(pins.begin(), pins.end(), [&](const row_pin& p) { return p.cx == x; }); };
        if (on(left) > 1) centre_row(c, window.xlo, window.ylo, window.xhi, window.yhi, 4, mode);
        if (right != left && on(right) > 1) centre_row(c, window.xlo, window.ylo, window.xhi, window.yhi, 3, mode);
        window.xlo = left + 1;
      }
    }
  }
}

void centre_pass() {
  set_check_override(true);
  update_selection_counts();
  pass_selected_wires = selection_counts.selected_wires;
  for (int z = 1; z <= design_layer_count && !route_attempt.stop_request; ++z) {
    const layer_typ* layer = layer_record(z);
    if (!layer_route(z).routing || (layer && !layer_selected_for_routing(layer)) || !layer_has_routing(z)) continue;
    centre_layer = z;
    centre_rows(2);
    if (route_attempt.stop_request) break;
    centre_rows(1);
  }
  // Then every pair of neighbouring terminal shapes of different components.
  const int32_t halo = neighbour_halo();
  std::vector<shape_typ*> terminals;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (term_typ* t = c->pins; t; t = t->next_in_list)
      for (shape_typ* s = t->shape; s; s = s->next)
        if (centrable_term_shape(s)) terminals.push_back(s);
  for (shape_typ* a : terminals) {
    if (route_attempt.stop_request) break;
    std::vector<shape_typ*> neighbours;
    ZoneSearch* z = zone_search_box(a->xlo - halo, a->ylo - halo, a->xhi + halo, a->yhi + halo, a->zlo, 0, 0);
    while (shape_typ* b = zone_search_next(z))
      if (b < a && centrable_term_shape(b) && b->term()->component() != a->term()->component() && b->zlo <= a->zhi &&
          a->zlo <= b->zhi)
        neighbours.push_back(b);
    z->release();
    for (shape_typ* b : neighbours) centre_between_shapes(a, b);
  }
  set_check_override(false);
  pass_selected_wires = 0;
}

namespace {

// The routed wires with copper near a wire: those a push around it may
// move, as far as the widened spacing reaches.
std::vector<wire_typ*> wires_near(const wire_typ* w) {
  std::vector<wire_typ*> near;
  if (!w->shape) return near;
  int32_t xlo = w->shape->xlo, ylo = w->shape->ylo, xhi = w->shape->xhi, yhi = w->shape->yhi;
  for (const shape_typ* s = w->shape; s; s = s->next)
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  const int32_t halo = std::max<int32_t>(pseudo_inch / 10, 0) + 3 * design_largest_clearance();
  for (int z = 1; z <= design_layer_count; ++z) {
    ZoneSearch* search = zone_search_box(xlo - halo, ylo - halo, xhi + halo, yhi + halo, z, 0, 0);
    while (shape_typ* s = zone_search_next(search))
      if (s->objKind() == OBJ_WIRE && s->wire() && s->wire()->shape) near.push_back(s->wire());
    search->release();
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  return near;
}

// The crossings and clearance violations of that wiring under the design's
// own rules, not the widened spacing the spread is pushing towards.
int conflicts_near(const wire_typ* w) {
  const bool spreading = spread_active;
  const check_state_typ saved = check_state;
  spread_active = false;
  int count = 0;
  for (wire_typ* o : wires_near(w)) {
    bool fixed_hit = false;
    count += count_chain_conflicts(o->shape, &fixed_hit);
  }
  check_state = saved;
  spread_active = spreading;
  return count;
}

}  // namespace

void spread_pass() {
  // The pushes test clearances against the junctions' pads, which are as
  // wide as the widest wire that meets them now, not when last drawn.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    n->rebuildTermLinks();
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if (t->node() == XYZ) update_xyz_term_shape(t);
  }
  update_selection_counts();
  const int32_t selected = selection_counts.selected_wires;
  std::set<const wire_typ*> pushed;
  int taken_back = 0, movable = 0;
  bool widened = false;
  for (int round = 0; round < 5 && !route_attempt.stop_request; ++round) {
    if (round > 0 && set_spread_clearances(0x40) == 0) break;
    const int kinds = set_spread_clearances(7);
    widened = widened || kinds != 0;
    // Without a spacing to widen no wire is pushed, and the clean-up alone
    // would leave a user asking what spread did.
    if (round == 0 && kinds == 0) emit_message("spreadNoSpacing");
    for (net_typ* n = net_typ::firstNet(); n && !route_attempt.stop_request; n = n->next) {
      if (net_skipped(n) || dp_net_group(n)) continue;
      std::vector<wire_typ*> wires;
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (!w->isUnrouted() && !w->fixed() && (selected <= 0 || w->isSelected())) wires.push_back(w);
      movable += static_cast<int>(wires.size());
      for (wire_typ* w : wires) {
        bool moved = false;
        // A push widens one gap by narrowing others: what leaves the wiring
        // around the wire with more conflicts under the design's rules than
        // before is taken back, and a push that moved nothing too.
        const int before = conflicts_near(w);
        ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
        // The wiring pushed off the pins and pads the wire passes.
        if (kinds & 3) moved = push_near_pins(w, kNearPins | kNearSmdPads) > 0;
        if (kinds & 4) moved = push_along_wire(w, 1) > 0 || moved;
        if (moved && conflicts_near(w) > before) {
          moved = false;
          ++taken_back;
        }
        if (moved) pushed.insert(w);
        if (moved) release_checkpoint(checkpoint);
        else restore_checkpoint(checkpoint);
        if (moved) {
          remove_notches(10);
          // The moved wire alone: the whole design is unbent, and the count
          // said, once at the end.
          set_rules_for_wire(w);
          unbend_wire(w, true, design_has_length_constraints());
        }
      }
    }
  }
  set_spread_clearances(0);
  // The clean-up's count alone does not tell whether any wire moved.
  if (widened && movable == 0) emit_message("spreadNoMovableWire");
  else if (!pushed.empty())
    emit_message("spreadPushed", std::to_string(pushed.size()).c_str(), std::to_string(taken_back).c_str());
  else if (taken_back > 0) emit_message("spreadPushesTakenBack", std::to_string(taken_back).c_str());
  remove_notches(10);
  unbend_wires(10, design_has_length_constraints());
  check_all_conflicts(0);
}
