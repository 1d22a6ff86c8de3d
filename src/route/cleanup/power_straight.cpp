#include "route/cleanup/power_straight.h"

#include <algorithm>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/routing/net_wiring.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/outline_sides.h"
#include "rules/routing_controls.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

bool straight_run_is_horizontal(int side) { return side == escape_side::kLeft || side == escape_side::kRight; }

int64_t straight_mid(int32_t lo, int32_t hi) { return (int64_t{lo} + hi) / 2; }

// A wire with a shape that is not degenerate cannot take another.
bool straight_wire_taken(const wire_typ* w) { return w->shape && !wire_is_degenerate(w); }

bool straight_layer_is_signal(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kSignal) != 0 && !is_plane_layer(l);
}

}  // namespace

int path_box_toward(const box_typ& box, box_typ* out, int side, const shape_typ* target) {
  *out = box;
  if (straight_run_is_horizontal(side)) {
    const auto x = static_cast<int32_t>(straight_mid(target->xlo, target->xhi));
    out->set(std::min(box.xlo, x), box.ylo, std::max(box.xhi, x), box.yhi);
    return 2;
  }
  if (side == escape_side::kBottom || side == escape_side::kTop) {
    const auto y = static_cast<int32_t>(straight_mid(target->ylo, target->yhi));
    out->set(box.xlo, std::min(box.ylo, y), box.xhi, std::max(box.yhi, y));
    return 1;
  }
  return 0;
}

int make_path_shape(wire_typ* w, int32_t width, int layer, const shape_typ* from, const shape_typ* to, int side,
                    bool square_array, shape_typ** out) {
  static bool told = false;
  *out = nullptr;
  if (straight_wire_taken(w)) {
    if (trace_output_on && !told) {
      told = true;
      out_printf("### Warning-- proute: This wire already has shape. Abandon inserting shape \n");
    }
    return 0;
  }
  if (width <= 0 || !from || !to) return 0;
  const bool horizontal = straight_run_is_horizontal(side);
  if (!horizontal && side != escape_side::kBottom && side != escape_side::kTop) return 0;
  const auto x1 = static_cast<int32_t>(straight_mid(from->xlo, from->xhi));
  const auto y1 = static_cast<int32_t>(straight_mid(from->ylo, from->yhi));
  int32_t x2 = x1, y2 = y1;
  const int32_t half = width / 2;
  // A square via window sits at the stripe's near edge, so the run stops
  // there rather than at the centre of a wide stripe.
  const bool near_edge = square_array && to->objKind() != OBJ_WIRE && !to->isPath();
  if (horizontal) {
    const auto c = static_cast<int32_t>(straight_mid(to->xlo, to->xhi));
    x2 = c;
    if (near_edge) x2 = side == escape_side::kLeft ? std::max(c, to->xhi - half) : std::min(c, to->xlo + half);
  } else {
    const auto c = static_cast<int32_t>(straight_mid(to->ylo, to->yhi));
    y2 = c;
    if (near_edge) y2 = side == escape_side::kBottom ? std::max(c, to->yhi - half) : std::min(c, to->ylo + half);
  }
  if (x1 == x2 && y1 == y2) return 0;
  const int dir = horizontal ? (x2 > x1 ? DIR_E : DIR_W) : (y2 > y1 ? DIR_N : DIR_S);
  shape_typ* s = new_shape(nullptr);
  // Across the run the box is the width; along it exactly the two ends.
  const int32_t xlo = horizontal ? std::min(x1, x2) : x1 - half, xhi = horizontal ? std::max(x1, x2) : x1 + half;
  const int32_t ylo = horizontal ? y1 - half : std::min(y1, y2), yhi = horizontal ? y1 + half : std::max(y1, y2);
  set_shape_fields(s, PATH, w, OBJ_WIRE, dir, x1, y1, x2, y2, width, xlo, ylo, xhi, yhi, layer, layer);
  // The conflict test reads the wire's shapes through the shape's owner;
  // the wire's own fixed mark must not hide it.
  shape_typ* const old_shape = w->shape;
  const bool was_fixed = w->fixed();
  w->setProtectedMark(false);
  w->shape = s;
  zone_add_shape(s);
  const bool conflict = list_has_conflict(s, 3, 0);
  unzone_shape(s);
  w->shape = old_shape;
  w->setProtectedMark(was_fixed);
  if (conflict) {
    delete_shape(s);
    return 0;
  }
  *out = s;
  return 1;
}

int attach_inserted_shape(wire_typ* w, shape_typ* s) {
  static bool told = false;
  if (!s || !s->isPath() || s->objKind() != OBJ_WIRE) return 0;
  if (straight_wire_taken(w)) {
    if (trace_output_on && !told) {
      told = true;
      out_printf("### Warning -- proute: This wire already has shape, abandon inserting shape\n");
    }
    return 0;
  }
  w->width = s->diameter;
  w->layer = static_cast<uint8_t>(s->zlo);
  // A degenerate chain (a point) gives way to the segment.
  if (w->shape) delete_shape_chain(w->shape, true);
  s->next = nullptr;
  w->shape = s;
  zone_add_shape(s);
  draw_shape(s);
  w->setProtectedMark(false);
  w->setSelectedMark(false);
  const bool shrink_was = route_controls.shrink_wire_for_via;
  route_controls.shrink_wire_for_via = true;
  if (w->termFrom()) adjust_wires_at_terminal(w->termFrom(), 0, 1);
  if (w->termTo()) adjust_wires_at_terminal(w->termTo(), 0, 1);
  route_controls.shrink_wire_for_via = shrink_was;
  w->setType(WIRE_ATTEMPTED);
  w->setProtectedMark(true);
  return 1;
}

int pin_trunk_to_stripe(wire_typ* w, const term_typ* pin, const shape_typ* stripe, const shape_typ* pin_shape,
                        int32_t* width, int side, bool use_layer_width, bool square_array) {
  if (!w || !pin || !stripe || !pin_shape) return 0;
  const int layer = stripe->zlo;
  // Stand-in until the via stacks of power routing exist (place_stack_via,
  // trunk_via_area): a stripe on a layer the pin does not reach is left to
  // the router.
  if (layer < pin_shape->zlo || layer > pin_shape->zhi) return 0;
  if (!straight_layer_is_signal(layer)) return 0;
  if (use_layer_width) *width = std::max(*width, layer_record(layer)->current_width);
  box_typ run;
  const box_typ pin_box(pin_shape->xlo, pin_shape->ylo, pin_shape->xhi, pin_shape->yhi);
  if (path_box_toward(pin_box, &run, side, stripe) == 0) return 0;
  shape_typ* s = nullptr;
  if (!make_path_shape(w, *width, layer, pin_shape, stripe, side, square_array, &s)) return 0;
  if (!attach_inserted_shape(w, s)) {
    delete_shape(s);
    return 0;
  }
  return 1;
}
