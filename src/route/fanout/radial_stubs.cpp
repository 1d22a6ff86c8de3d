#include "route/fanout/radial_stubs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/angles.h"
#include "database/rotate.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "route/fanout/fanout_rule.h"
#include "route/maze/drawing_state.h"
#include "runtime/controls.h"
#include "runtime/links.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The pin's turn in degrees: a pad drawn as a path lies along the path;
// any other pin is turned as it was placed (its part's turn with its own,
// mirrored with the part).
double pin_angle(const term_typ* pin) {
  const shape_typ* s = pin->shape;
  if (pin->component() && s && s->isPath()) {
    const double dx = static_cast<double>(s->xsize) - s->xpt, dy = static_cast<double>(s->ysize) - s->ypt;
    if (dy == 0) return 0.0;
    if (dx == 0) return 90.0;
    double a = std::atan2(dy, dx) * 180.0 / kPi;
    if (a < 0) a += 360.0;
    return a;
  }
  return pin->rotation();
}

int pin_mirror(const term_typ* pin) {
  const place_typ* c = pin->component();
  if (!c || (pin->shape && pin->shape->isPath())) return 0;
  return placed_mirror(c->mirror, c->side);
}

// The offset of a stub's end from the pin before the turn: the pad's
// larger extent along its own axis (a path pad's along x, as the turn is
// the path's).
void stub_offset(const term_typ* pin, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  const shape_typ* s = pin->shape;
  if (pin->component() && s && s->isPath()) {
    *dx = std::max(s->xhi - s->xlo, s->yhi - s->ylo);
    return;
  }
  const padstack_typ* p = pin->p_pads;
  int32_t w = 0, h = 0;
  if (p && p->shapes) {
    // A pad drawn as a polygon (a rounded rectangle) is held as several
    // pieces, the first of them a sliver of its rounding: the pad's extent
    // is that of all its pieces.
    int32_t xlo = p->shapes->xlo, ylo = p->shapes->ylo, xhi = p->shapes->xhi, yhi = p->shapes->yhi;
    for (const shape_typ* q = p->shapes->next; q; q = q->next) {
      xlo = std::min(xlo, q->xlo), ylo = std::min(ylo, q->ylo);
      xhi = std::max(xhi, q->xhi), yhi = std::max(yhi, q->yhi);
    }
    w = xhi - xlo;
    h = yhi - ylo;
  } else if (s) {
    w = s->xhi - s->xlo;
    h = s->yhi - s->ylo;
  }
  if (w >= h) *dx = w;
  else *dy = h;
}

// The pin's stub ending at the point: a one-segment wire from it to a
// junction point there.
wire_typ* stub_at(const term_typ* pin, int32_t x, int32_t y) {
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || !w->shape || w->shape->next) continue;
    const term_typ* far = w->from == pin ? w->to : w->to == pin ? w->from : nullptr;
    if (!far || far == pin || far->node() != XYZ) continue;
    const shape_typ* s = w->shape;
    const bool there = (s->xpt == pin->x && s->ypt == pin->y && s->xsize == x && s->ysize == y) ||
                       (s->xsize == pin->x && s->ysize == pin->y && s->xpt == x && s->ypt == y);
    if (there) return w;
  }
  return nullptr;
}

// The rule the stub is made by: the pin's open connection, or else the
// net's first wire.
wire_typ* stub_template(const term_typ* pin) {
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && !w->shape && w->from != w->to) return w;
  }
  net_typ* net = pin->net();
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) return w;
  return nullptr;
}

int first_routing_layer(const term_typ* pin) {
  for (int l = std::max<int>(pin->zlo, 1); l <= pin->zhi; ++l)
    if (layer_route(l).routing) return l;
  return 0;
}

int live_link_count(const term_typ* t) {
  int n = 0;
  for (link_typ* l = t->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED) ++n;
  }
  return n;
}

// The open connections of the pin go to the nearer stub end.
void move_connections_to_stubs(term_typ* pin, const std::vector<term_typ*>& ends) {
  if (ends.empty()) return;
  std::vector<wire_typ*> open;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED || w->shape || w->fixed() || w->from == w->to) continue;
    if (w->from == pin || w->to == pin) open.push_back(w);
  }
  for (wire_typ* w : open) {
    const term_typ* other = w->otherEnd(pin);
    term_typ* best = ends.front();
    int64_t best_d = -1;
    for (term_typ* e : ends) {
      const int64_t d = std::llabs(static_cast<int64_t>(e->x) - other->x) + std::llabs(static_cast<int64_t>(e->y) - other->y);
      if (best_d < 0 || d < best_d) best = e, best_d = d;
    }
    if (w->from == pin) irtu_WireSetTermfrom(w, best, true, true);
    else irtu_WireSetTermto(w, best, true, true);
  }
}

void take_away(wire_typ* stub, term_typ* end) {
  irtu_delete_wire(stub, nullptr, true, true, 0);
  if (end && live_link_count(end) == 0) irtu_delete_terminal(end, 0);
}

// Visits the terminals of every net the stubs are made for.
template <typename Fn>
void each_stub_pin(Fn fn) {
  const bool selected = any_wire_selected();
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (net->fixed() || is_single_pin_net(net)) continue;
    net->rebuildTermLinks();
    std::vector<term_typ*> terms;
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (selected) {
        bool any = false;
        for (link_typ* l = t->plinks; l && !any; l = l->next)
          any = l->item && static_cast<wire_typ*>(l->item)->isSelected();
        if (!any) break;
      }
      terms.push_back(t);
    }
    for (term_typ* t : terms) fn(t);
  }
}

}  // namespace

bool radial_wires_on() {
  if (get_ctrl_value("no_fanout_radial") > 0) fanout_rule.radial_wires = false;
  return fanout_rule.radial_wires;
}

void radial_stubs(term_typ* pin, bool clear_bits, bool create) {
  if (!pin || !pin->net()) return;
  const int kind = pin->node();
  if (kind != PIN && kind != VIA && kind != SMD) return;
  if (!pin->shape || pin->shape->shapeKind() == CIRCLE) return;
  const double angle = pin_angle(pin);
  if (normalize_angle(angle, 90.0) == 0.0) return;
  const int mirror = pin_mirror(pin);
  int32_t dx = 0, dy = 0;
  stub_offset(pin, &dx, &dy);
  if (dx == 0 && dy == 0) return;
  std::vector<term_typ*> ends;
  for (int sign : {1, -1}) {
    wire_typ* tmpl = stub_template(pin);
    if (tmpl) set_rules_for_wire(tmpl);
    const int layer = first_routing_layer(pin);
    if (layer == 0) break;
    const int32_t width = layer_wire_width(layer);
    int32_t x = 0, y = 0;
    rotate_offset(pin->x, pin->y, sign * dx, sign * dy, &x, &y, angle, mirror);
    x = snap_x_to_wire_grid(x, layer, width, 0);
    y = snap_y_to_wire_grid(y, layer, width, 0);
    if (x == pin->x && y == pin->y) continue;
    wire_typ* stub = stub_at(pin, x, y);
    if (!create) {
      if (!stub) continue;
      if (clear_bits) set_wire_layer_bits(stub, 0);
      term_typ* end = stub->otherEnd(pin);
      if (live_link_count(end) == 1) take_away(stub, end);
      continue;
    }
    if (!stub) {
      if (segment_has_conflict(pin->x, pin->y, x, y, width, layer, tmpl)) continue;
      term_typ* end = create_pseudo_term(x, y, layer, pin->net(), false);
      if (!end) continue;
      move_xyz_term_shape(end, width, x, y);
      stub = irtu_create_wire(pin, end, tmpl, true, 0);
      if (!stub) {
        irtu_delete_terminal(end, 0);
        continue;
      }
      shape_typ* path = irtu_CreateShape(pin->x, pin->y, x, y, width, true, layer, 0, 0);
      irtu_set_wire_first_shape(stub, path);
      set_wire_layer_bits(stub, protection_bits::kProtect);
    }
    ends.push_back(stub->otherEnd(pin));
  }
  if (create) move_connections_to_stubs(pin, ends);
}

void make_pin_radial_stubs(term_typ* pin) {
  if (!pin || !pin->net() || !radial_wires_on()) return;
  pin->net()->rebuildTermLinks();
  radial_stubs(pin, true, true);
}

void make_radial_stubs() {
  if (!radial_wires_on()) return;
  each_stub_pin([](term_typ* t) { radial_stubs(t, true, true); });
}

void remove_radial_stubs(bool clear_bits) {
  if (!radial_wires_on()) return;
  each_stub_pin([clear_bits](term_typ* t) { radial_stubs(t, clear_bits, false); });
}
