/*
 * Lays one straight PATH segment between a pin shape and a stripe, choosing the layer, the width
 * and any via that joins the two. Work runs in two stages: make_path_shape builds a candidate and
 * tests it for conflicts without leaving it on the wire, then attach_inserted_shape makes it the
 * wire's shape. Between the stages the calling function owns the candidate and must delete it when
 * a via cannot be found or the attach fails. The functions that choose a layer try the possible
 * ones in a fixed order and stop at the first that succeeds. Via sites come from one shared
 * calculation, so the trunk, stack and crossing cases place their vias alike.
 */
#include "route/cleanup/power_straight.h"

#include <algorithm>
#include <vector>

#include "checks/conflict_check.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/routing/net_wiring.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/outline_sides.h"
#include "route/cleanup/power_via_stacks.h"
#include "route/fanout/existing_escapes.h"
#include "route/fanout/via_table.h"
#include "route/optimize/via_array_fit.h"
#include "route/bus_power/proute_settings.h"
#include "database/routing/via_arrays.h"
#include "database/rules.h"
#include "database/rule_record.h"
#include "route/cleanup/dangling.h"
#include "rules/routing_controls.h"
#include "rules/via_grid.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Everything that is not left or right reads as vertical, so a function that may be handed another
// side has to test for bottom and top itself, as make_path_shape does.
bool straight_run_is_horizontal(int side) { return side == escape_side::kLeft || side == escape_side::kRight; }

// The sum is taken in 64 bits because two large 32-bit coordinates could overflow. Division
// truncates towards zero: 0 and 3 give 1, -3 and 0 give -1.
int64_t straight_mid(int32_t lo, int32_t hi) { return (int64_t{lo} + hi) / 2; }

// A wire with a shape that is not degenerate cannot take another.
bool straight_wire_taken(const wire_typ* w) { return w->shape && !wire_is_degenerate(w); }

// A layer without a record gives false, so code that has passed this test may dereference
// layer_record(layer). A plane is refused even when its signal bit is set.
bool straight_layer_is_signal(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kSignal) != 0 && !is_plane_layer(l);
}

// The search begins one step beyond the given layer, so that layer itself is not returned. The
// step is 1 or -1. Layers count from 1, which leaves 0 free to mean that none was found.
int straight_next_ordinary(int layer, int step) {
  for (int m = layer + step; m >= 1 && m <= design_layer_count; m += step)
    if (straight_layer_is_signal(m)) return m;
  return 0;
}

// Layer 0 is refused outright, so a failed straight_next_ordinary can be passed straight in and
// counts as not reached.
bool straight_spans(const shape_typ* s, int layer) { return layer && s->zlo <= layer && layer <= s->zhi; }

// A terminal a power wire may end on where a via joins it to a stripe.
bool straight_via_end(const term_typ* t, bool via_too) {
  // With via_too an existing via is accepted as well; the trunk case allows that, the stacked case
  // in insert_wire_with_vias does not.
  return t && (t->node() == METAL || t->isPinOrSmd() || t->node() == XYZ || (via_too && t->isVia()));
}

// The window across the run and the band along it, from the stripe and
// the pin's box, each clipped to the box when one is given.
straight_via_site via_area_in(const box_typ& pin_box, const shape_typ* stripe, int side, int32_t width,
                              bool square_array, const box_typ* clip) {
  // lo and hi bound the window across the stripe, in x for a horizontal run and in y for a
  // vertical one. The band further down uses the other axis.
  const bool horizontal = straight_run_is_horizontal(side);
  int32_t lo = horizontal ? stripe->xlo : stripe->ylo, hi = horizontal ? stripe->xhi : stripe->yhi;
  if (clip) {
    lo = std::max(lo, horizontal ? clip->xlo : clip->ylo);
    hi = std::min(hi, horizontal ? clip->xhi : clip->yhi);
  }
  // A window already no wider than the wire stays as it is; a wider one is cut down to the wire
  // width.
  if (square_array && width < hi - lo) {
    if (stripe->objKind() == OBJ_WIRE || stripe->isPath()) {
      // A wire or PATH stripe keeps its window on the centre line, where make_path_shape also ends
      // the run. A stripe at 100..200 with width 20 gives 140..160. The centre comes from the
      // unclipped stripe, and max and min keep the result inside the clip.
      const int64_t c = horizontal ? straight_mid(stripe->xlo, stripe->xhi) : straight_mid(stripe->ylo, stripe->yhi);
      const int32_t nlo = static_cast<int32_t>(c - width / 2);
      lo = std::max(lo, nlo);
      hi = std::min(hi, static_cast<int32_t>(nlo + width));
    } else if (side == escape_side::kLeft || side == escape_side::kBottom) {
      // A run going west or south meets the stripe at its high edge, so the window is held there:
      // 0..100 with width 20 becomes 80..100. The opposite sides keep the low edge, 0..20.
      lo = std::max(lo, hi - width);
    } else {
      hi = std::min(hi, lo + width);
    }
  }
  // The band lies along the stripe and comes from the pin box, so the via lines up with the wire,
  // which leaves from the pin's centre.
  int32_t band_lo = horizontal ? pin_box.ylo : pin_box.xlo;
  int32_t band_hi = horizontal ? pin_box.yhi : pin_box.xhi;
  if (clip) {
    band_lo = std::max(band_lo, horizontal ? clip->ylo : clip->xlo);
    band_hi = std::min(band_hi, horizontal ? clip->yhi : clip->xhi);
  }
  straight_via_site site;
  const auto across = static_cast<int32_t>(straight_mid(lo, hi));
  const auto along = static_cast<int32_t>(straight_mid(band_lo, band_hi));
  site.x = horizontal ? across : along;
  site.y = horizontal ? along : across;
  // The first direction and width belong to the wire, the second to the stripe. A horizontal wire
  // has its width along y, hence 2, while the stripe it meets is measured along x, hence 1.
  site.dir1 = horizontal ? 2 : 1;
  site.dir2 = horizontal ? 1 : 2;
  site.width1 = width;
  site.width2 = hi - lo;
  // Both ends get the same size, the smaller of wire width and window, so a window clipped
  // narrower than the wire does not ask for a via that overhangs it.
  if (square_array) site.width1 = site.width2 = std::min(width, hi - lo);
  return site;
}

// Where the via of a run's stripe end stands: across the run the stripe's
// extent (for a square via window the wire width at the stripe's centre
// line or near edge), along it the pin's band; the directions and widths
// the via is chosen for.
straight_via_site stripe_via_area(const shape_typ* pin_shape, const shape_typ* stripe, int side, int32_t width,
                                  bool square_array) {
  return via_area_in(box_typ(pin_shape->xlo, pin_shape->ylo, pin_shape->xhi, pin_shape->yhi), stripe, side, width,
                     square_array, nullptr);
}

// The via of a trunk's stripe end and its point on the via's grid.
term_typ* trunk_via_area(wire_typ* w, const shape_typ* pin_shape, const shape_typ* stripe, int side, int32_t width,
                         int layer, bool square_array, straight_via_site* site) {
  *site = stripe_via_area(pin_shape, stripe, side, width, square_array);
  // The stripe counts with its lowest layer here, as it does in the via request that
  // insert_trunk_wire builds; the two ranges must agree, since the via chosen for one is placed
  // with the other.
  const int low = std::min(layer, static_cast<int>(stripe->zlo)), high = std::max(layer, static_cast<int>(stripe->zlo));
  term_typ* via = find_right_via(w, low, high, site->dir1, site->dir2, site->width1, site->width2, false);
  if (!via) return nullptr;
  // Snapping has to follow the choice of via because the grid depends on that via's pads. Both
  // coordinates may move slightly off the computed centres.
  site->x = snap_x_to_via_grid(site->x, via->p_pads, 0);
  site->y = snap_y_to_via_grid(site->y, via->p_pads, 0);
  return via;
}

// The segment on the layer from the target to the stripe, with a via at
// the stripe end when the stripe lies on another layer.
int insert_trunk_wire(wire_typ* w, int32_t width, int layer, const shape_typ* target, const shape_typ* stripe, int side,
                      bool with_via, bool square_array) {
  // The segment belongs to this function until the attach succeeds, so each failure after
  // make_path_shape deletes it. When make_path_shape itself fails there is nothing to delete.
  shape_typ* s = nullptr;
  if (!make_path_shape(w, width, layer, target, stripe, side, square_array, &s)) return 0;
  stack_via_request via_at_end;
  if (with_via) {
    // The via is placed from the wire's second terminal, so that terminal must be of a kind a via
    // may stand on; a missing one fails here too.
    if (!straight_via_end(w->termTo(), true)) {
      delete_shape(s);
      return 0;
    }
    straight_via_site site;
    via_at_end.via = trunk_via_area(w, target, stripe, side, width, layer, square_array, &site);
    if (!via_at_end.via) {
      delete_shape(s);
      return 0;
    }
    via_at_end.terminal = w->termTo();
    via_at_end.x = site.x;
    via_at_end.y = site.y;
    via_at_end.low = std::min(layer, static_cast<int>(stripe->zlo));
    via_at_end.high = std::max(layer, static_cast<int>(stripe->zlo));
  }
  if (!attach_inserted_shape(w, s, with_via ? &via_at_end : nullptr)) {
    delete_shape(s);
    return 0;
  }
  return 1;
}

}  // namespace

straight_via_site crossing_via_area(const shape_typ* a, const shape_typ* b, int32_t width, int side,
                                    bool square_array) {
  // The overlap of the two shapes. Passed as the clip, it keeps the site where both have copper,
  // even if either reaches far beyond.
  const box_typ crossing(std::max(a->xlo, b->xlo), std::max(a->ylo, b->ylo), std::min(a->xhi, b->xhi),
                         std::min(a->yhi, b->yhi));
  return via_area_in(box_typ(a->xlo, a->ylo, a->xhi, a->yhi), b, side, width, square_array, &crossing);
}

// Because the band is first stretched over the crossing and then clipped to it, it ends up exactly
// the crossing's extent. For a horizontal run with a at y 0..10 and a crossing at y 0..30, the via
// stands at y 15; clipping a alone would put it at 5.
straight_via_site crossing_via_area(const shape_typ* a, const shape_typ* b, int32_t width, int side,
                                    bool square_array, const box_typ& crossing) {
  // The grown crossing reaches past a over the copper beside it: the band
  // runs over all of it.
  const box_typ band(std::min(a->xlo, crossing.xlo), std::min(a->ylo, crossing.ylo), std::max(a->xhi, crossing.xhi),
                     std::max(a->yhi, crossing.yhi));
  return via_area_in(band, b, side, width, square_array, &crossing);
}

// The box grows to take in the target's centre line and does not shrink: x 0..10 with a target at
// 100..120 becomes 0..110. Left and right behave alike, since the growth follows where the target
// lies. For another side *out is still a copy of the box.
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

// The caller owns the shape returned in *out and must either attach or delete it. *out is cleared
// first, so it is null after each failure.
int make_path_shape(wire_typ* w, int32_t width, int layer, const shape_typ* from, const shape_typ* to, int side,
                    bool square_array, shape_typ** out) {
  // Static, so the message appears once per run however many wires are refused.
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
  // Needed because the helper above lets any unknown side pass as vertical.
  if (!horizontal && side != escape_side::kBottom && side != escape_side::kTop) return 0;
  const auto x1 = static_cast<int32_t>(straight_mid(from->xlo, from->xhi));
  const auto y1 = static_cast<int32_t>(straight_mid(from->ylo, from->yhi));
  int32_t x2 = x1, y2 = y1;
  const int32_t half = width / 2;
  // A square via window sits at the stripe's near edge, so the run stops
  // there rather than at the centre of a wide stripe.
  const bool near_edge = square_array && to->objKind() != OBJ_WIRE && !to->isPath();
  // The run moves along one axis only; the other coordinate stays at the from shape's centre,
  // which keeps the segment straight.
  if (horizontal) {
    const auto c = static_cast<int32_t>(straight_mid(to->xlo, to->xhi));
    x2 = c;
    // With the stripe at x 0..100, width 20 and a run west, the centre is 50 and the near edge
    // less half the width is 90, so the run stops at 90. On a stripe at 0..10 that edge point
    // would be 0, beyond the centre, and max keeps the end at 5.
    if (near_edge) x2 = side == escape_side::kLeft ? std::max(c, to->xhi - half) : std::min(c, to->xlo + half);
  } else {
    const auto c = static_cast<int32_t>(straight_mid(to->ylo, to->yhi));
    y2 = c;
    if (near_edge) y2 = side == escape_side::kBottom ? std::max(c, to->yhi - half) : std::min(c, to->ylo + half);
  }
  // A segment of no length would be a mere point, so it is refused before a shape is allocated.
  if (x1 == x2 && y1 == y2) return 0;
  // The direction follows the real end points, not the side, so it stays true to the geometry if
  // the stripe lies on the other side of the pin.
  const int dir = horizontal ? (x2 > x1 ? DIR_E : DIR_W) : (y2 > y1 ? DIR_N : DIR_S);
  shape_typ* s = new_shape(nullptr);
  // Across the run the box is the width; along it exactly the two ends.
  const int32_t xlo = horizontal ? std::min(x1, x2) : x1 - half, xhi = horizontal ? std::max(x1, x2) : x1 + half;
  const int32_t ylo = horizontal ? y1 - half : std::min(y1, y2), yhi = horizontal ? y1 + half : std::max(y1, y2);
  set_shape_fields(s, PATH, w, OBJ_WIRE, dir, x1, y1, x2, y2, width, xlo, ylo, xhi, yhi, layer, layer);
  // The conflict test reads the wire's shapes through the shape's owner;
  // the wire's own fixed mark must not hide it.
  shape_typ* const old_shape = w->shape;
  // The wire's chain and fixed mark are saved because the candidate takes the wire's place for the
  // test. Both are put back before the result is looked at, so a refused candidate leaves the wire
  // as it was.
  const bool was_fixed = w->fixed();
  w->setProtectedMark(false);
  w->shape = s;
  // The candidate is in the zones only while it is tested. It must come out again, since
  // attach_inserted_shape zones it itself and a refused one is deleted.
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

// On 0 the shape still belongs to the caller; on 1 it belongs to the wire and must not be deleted
// by the caller.
int attach_inserted_shape(wire_typ* w, shape_typ* s, const stack_via_request* via_at_end) {
  static bool told = false;
  if (!s || !s->isPath() || s->objKind() != OBJ_WIRE) return 0;
  if (straight_wire_taken(w)) {
    if (trace_output_on && !told) {
      told = true;
      out_printf("### Warning -- proute: This wire already has shape, abandon inserting shape\n");
    }
    return 0;
  }
  // The via goes first because it can fail: until it stands, the wire's width, layer and shapes
  // are untouched. The ends fitted further down then already include it.
  if (via_at_end) {
    const stack_via_request& r = *via_at_end;
    term_typ* v = place_stack_via(w, r.terminal, r.x, r.y, r.low, r.high, r.via, true, true);
    if (!v) return 0;
    v->setFixedFlag(true);
    v->setSelectedFlag(false);
  }
  // Width and layer are copied from the segment so that the wire's own record agrees with its
  // single shape.
  w->width = s->diameter;
  w->layer = static_cast<uint8_t>(s->zlo);
  // A degenerate chain (a point) gives way to the segment.
  if (w->shape) delete_shape_chain(w->shape, true);
  s->next = nullptr;
  w->shape = s;
  zone_add_shape(s);
  draw_shape(s);
  // The fixed mark set by an earlier fanout is lifted while the ends are adjusted, and set again
  // as the last step.
  w->setProtectedMark(false);
  w->setSelectedMark(false);
  const bool shrink_was = route_controls.shrink_wire_for_via;
  // route_controls is shared by other code, so the setting is switched on just for the two
  // adjustments and then returned to its former value.
  route_controls.shrink_wire_for_via = true;
  if (w->termFrom()) adjust_wires_at_terminal(w->termFrom(), 0, 1);
  if (w->termTo()) adjust_wires_at_terminal(w->termTo(), 0, 1);
  route_controls.shrink_wire_for_via = shrink_was;
  w->setType(WIRE_ATTEMPTED);
  w->setProtectedMark(true);
  return 1;
}

// The order is segment, via stack, terminal change, attach. Testing the segment first means no via
// is placed for a run that conflicts anyway.
bool insert_wire_with_vias(wire_typ* w, int32_t width, int layer, const shape_typ* pin_shape, const shape_typ* stripe,
                           int side, bool with_vias, bool square_array) {
  shape_typ* s = nullptr;
  if (!w || !make_path_shape(w, width, layer, pin_shape, stripe, side, square_array, &s)) return false;
  // A stripe that itself covers the wire's layer is met directly, so no via is made even when the
  // caller allows them.
  const bool needs_vias = with_vias && !straight_spans(stripe, layer);
  if (needs_vias) {
    term_typ* end = w->termTo();
    if (!straight_via_end(end, false)) {
      delete_shape(s);
      return false;
    }
    // The stack covers the wire's layer and the stripe's whole range: layer 6 with a stripe on
    // 2..4 gives 2..6, layer 3 with a stripe on 5 gives 3..5.
    const int low = std::min(layer, static_cast<int>(stripe->zlo));
    const int high = std::max(layer, static_cast<int>(stripe->zhi));
    const straight_via_site site = stripe_via_area(pin_shape, stripe, side, width, square_array);
    std::vector<term_typ*> table;
    int count = 0;
    term_typ* first = nullptr;
    term_typ* last = nullptr;
    // The order of these tests matters: the first fills the table, the second examines it, and the
    // third places vias. Nothing is placed unless the first two pass.
    if (!choose_stack_vias(w, low, high, site.dir1, site.dir2, site.width1, site.width2, &table, &count, false) ||
        stacked_vias_blocked(low, high, table) ||
        insert_via_stack(w, end, site.x, site.y, low, high, table, &first, &last, true, true) < 1) {
      delete_shape(s);
      return false;
    }
    // The wire ends on the via of the stack that reaches its own layer
    // (the first from below, the last from above).
    term_typ* on_layer = layer <= first->zhi && layer >= first->zlo ? first : last;
    // A stack of one via needs no choice between its ends, so the terminal is left as
    // insert_via_stack set it.
    if (first != last && w->termTo() != on_layer) {
      // The old terminal is remembered before the change because the guide is matched against it;
      // only the guide end that pointed there moves to the new via.
      term_typ* old = w->termTo();
      w->setTermTo(on_layer, true);
      if (guide_typ* g = w->guide) set_guide_ends(g, g->from == old ? on_layer : g->from, g->to == old ? on_layer : g->to);
    }
  }
  // No via request is passed, since the stack already stands.
  if (!attach_inserted_shape(w, s)) {
    delete_shape(s);
    return false;
  }
  return true;
}

// Chooses a via but places nothing; simple_fanout_via does the placing. The wire must start at the
// pin.
term_typ* fanout_via(wire_typ* w, const shape_typ* pin_shape, const term_typ* pin, int low, int high, bool set_rules) {
  static bool told_start = false, told_array = false;
  if (!w || !pin_shape || w->termFrom() != pin) {
    if (trace_output_on && !told_start) {
      told_start = true;
      out_printf("##insert via for fanout: termfrom is not pin\n");
    }
    return nullptr;
  }
  // The smaller side limits the array in both directions: a 40 by 100 pin asks for 40 by 40.
  const int32_t width = std::min(pin_shape->xhi - pin_shape->xlo, pin_shape->yhi - pin_shape->ylo);
  if (set_rules) set_rules_for_wire(w);
  term_typ* via = select_via_for_layers(low, high);
  // A via whose padstack has no array template is returned as selected, without regard to the
  // pin's size.
  padstack_typ* base = via && via->p_pads ? via_array_template_of(via->p_pads) : nullptr;
  if (base) {
    // The array is sized by the pin alone: the wire's own array choices
    // (made for the far end of its run) stay out of it.
    rule_typ* own = w->own_rule;
    // The rule's array choice is taken out for the one get_via_array call and put back directly
    // after it. An early return added in between would lose it.
    link_typ* kept = own ? own->use_array : nullptr;
    if (own) own->use_array = nullptr;
    via_array_request ask;
    ask.dir1 = ask.dir2 = 2;
    ask.layer1 = low, ask.layer2 = high;
    ask.width1 = ask.width2 = width;
    if (power_route_active) proute_via_array_setting(&ask.rows, &ask.columns);
    // The array replaces the single via even when none could be made, so a null here makes the
    // whole fanout fail instead of falling back to the single via.
    via = get_via_array(base, w, ask);
    if (own) own->use_array = kept;
  }
  if (!via && trace_output_on && !told_array) {
    told_array = true;
    out_printf("## Trying to insert via in proute: can't find via type for via array\n");
  }
  return via;
}

// Every check and the choice of via come before anything is changed, so a null result up to the
// placing leaves the wire's ends and marks alone.
term_typ* simple_fanout_via(wire_typ* w, term_typ* pin, const shape_typ* pin_shape, const shape_typ* target) {
  static bool told = false;
  if (!w || !pin || w->termFrom() != pin) {
    if (trace_output_on && !told) {
      told = true;
      out_printf("## simple fanout internal error: start term is not termfrom of wire\n");
    }
    return nullptr;
  }
  if (!(pin->isPinOrSmd() || pin->isVia()) || !pin->component() || !pin_shape || !target) return nullptr;
  // From the pin's layer to the next ordinary layer towards the target; a
  // target on the pin's own layers needs no via to reach.
  int lo = 0, hi = 0;
  // A pin on layer 1 with a target on layer 3 gives 1 to 2 if layer 2 is ordinary; the via goes
  // one ordinary layer towards the target, not all the way. For a target below, the pin's lowest
  // layer becomes the upper end.
  if (target->zlo > pin_shape->zhi) lo = pin_shape->zhi, hi = straight_next_ordinary(lo, 1);
  else if (target->zhi < pin_shape->zlo) hi = pin_shape->zlo, lo = straight_next_ordinary(hi, -1);
  // Catches both a target that overlaps the pin's layers, where lo and hi stay 0, and a search
  // that ran out of layers.
  if (!lo || !hi || lo == hi) return nullptr;
  term_typ* via = fanout_via(w, pin_shape, pin, lo, hi, false);
  if (!via) return nullptr;
  const auto x = static_cast<int32_t>(straight_mid(pin_shape->xlo, pin_shape->xhi));
  const auto y = static_cast<int32_t>(straight_mid(pin_shape->ylo, pin_shape->yhi));
  term_typ* v = make_via_for_term(pin, x, y, lo, hi, via, true);
  if (!v) return nullptr;
  w->setSelectedMark(false);
  w->setProtectedMark(true);
  set_fanout_via(v, true);
  v->setFixedFlag(true);
  // The wire now starts at the via instead of the pin, and the guide follows on whichever end
  // named the pin. A caller that wants to undo this must keep the pin itself, as
  // insert_wire_on_layers does.
  w->setTermFrom(v, true);
  if (guide_typ* g = w->guide) set_guide_ends(g, g->from == pin ? v : g->from, g->to == pin ? v : g->to);
  return v;
}

// The trunk comes before the pin shape here, the reverse of simple_fanout_via. Both are shape
// pointers, so swapped arguments would compile.
term_typ* simple_power_fanout(wire_typ* w, term_typ* pin, const shape_typ* trunk, const shape_typ* pin_shape) {
  static bool told = false;
  if (!w || !pin || w->termFrom() != pin) {
    if (trace_output_on && !told) {
      told = true;
      out_printf("## simple fanout internal error: start term is not termfrom\n");
    }
    return nullptr;
  }
  return simple_fanout_via(w, pin, pin_shape, trunk);
}

// The pin is read from the wire itself, so the test that the pin starts the wire holds by
// construction; a wire with no first terminal gives null.
term_typ* proute_pin_fanout(wire_typ* w, const shape_typ* pin_shape, const shape_typ* target) {
  return w ? simple_fanout_via(w, w->termFrom(), pin_shape, target) : nullptr;
}

int insert_wire_on_layers(wire_typ* w, const shape_typ* pin_shape, int low, int high, const shape_typ* stripe,
                          const shape_typ* target, int32_t width, int side, bool square_array) {
  if (!w || !pin_shape || !stripe || !target || width <= 0) return 0;
  // The run starts at the target shape, while pin_shape decides which layers can be reached. The
  // two may be different shapes of the pin.
  const box_typ pin_box(target->xlo, target->ylo, target->xhi, target->yhi);
  box_typ run;
  // The box is not used further; the call serves to turn away an invalid side before any layer is
  // tried.
  if (path_box_toward(pin_box, &run, side, stripe) == 0) return 0;
  // The range is clamped to the layers that exist, so a caller may pass a wider one. If nothing
  // remains, both loops are skipped.
  const int first = std::max(low, 1), last = std::min(high, design_layer_count);
  for (int layer = first; layer <= last; ++layer) {
    if (!straight_spans(pin_shape, layer) || !straight_layer_is_signal(layer)) continue;
    if (insert_wire_with_vias(w, width, layer, target, stripe, side, true, square_array)) return 1;
  }
  // The layers the pin does not reach, from a via at the pin towards the
  // stripe: the layers that via reaches.
  term_typ* pin = w->termFrom();
  // Both marks are saved before the fanout, which deselects the wire and fixes it.
  const bool was_selected = w->isSelected(), was_fixed = w->fixed();
  term_typ* via = proute_pin_fanout(w, pin_shape, stripe);
  if (!via) return 0;
  for (int layer = first; layer <= last; ++layer) {
    // Layers the pin reaches were tried in the first pass, so this pass takes just those that the
    // new via adds.
    if (straight_spans(pin_shape, layer) || layer < via->zlo || layer > via->zhi || !straight_layer_is_signal(layer))
      continue;
    if (insert_wire_with_vias(w, width, layer, target, stripe, side, true, square_array)) return 1;
  }
  // No layer took the run: the via goes again and the wire starts at the
  // pin as before, so what is left to the router is what was asked.
  w->setTermFrom(pin, true);
  if (guide_typ* g = w->guide) set_guide_ends(g, g->from == via ? pin : g->from, g->to == via ? pin : g->to);
  w->setProtectedMark(was_fixed);
  w->setSelectedMark(was_selected);
  // The via was fixed when it was made; the flag is lifted before the wires that join it to the
  // pin are removed.
  via->setFixedFlag(false);
  // The wires are gathered before any is removed, because removal may change the very list being
  // walked. The wire itself is skipped: it must survive for the router.
  std::vector<wire_typ*> joins;
  for (link_typ* l = via->plinks; l; l = l->next)
    if (auto* j = static_cast<wire_typ*>(l->item); j && j != w) joins.push_back(j);
  for (wire_typ* j : joins) remove_wire_and_orphans_undoable(j);
  return 0;
}

// *width is both input and output and must not be null. It is written on success alone, so after a
// failure the caller still has the width it asked for.
int pin_trunk_to_stripe(wire_typ* w, const term_typ* pin, const shape_typ* stripe, const shape_typ* pin_shape,
                        int32_t* width, int side, bool use_layer_width, bool square_array) {
  if (!w || !pin || !stripe || !pin_shape) return 0;
  const box_typ pin_box(pin_shape->xlo, pin_shape->ylo, pin_shape->xhi, pin_shape->yhi);
  box_typ run;
  if (path_box_toward(pin_box, &run, side, stripe) == 0) return 0;
  const int layer = stripe->zlo;
  if (straight_spans(pin_shape, layer)) {
    if (!straight_layer_is_signal(layer)) return 0;
    int32_t on_layer = *width;
    if (use_layer_width) on_layer = std::max(on_layer, layer_record(layer)->current_width);
    // A conflict on the stripe's own layer is not final; control falls through to the layers that
    // need a via.
    if (insert_trunk_wire(w, on_layer, layer, pin_shape, stripe, side, false, square_array)) {
      *width = on_layer;
      return 1;
    }
  }
  // A neighbouring layer the pin reaches, with a via at the stripe; else
  // the pin's own layer when a via joins it to the stripe's.
  int via_layer = straight_next_ordinary(stripe->zhi, 1);
  // The layer above the stripe is preferred, then the one below. With a stripe on 4 and a pin on
  // 1..3, the layer above is not reached, and 3 is taken if it is ordinary.
  if (!straight_spans(pin_shape, via_layer)) via_layer = straight_next_ordinary(stripe->zlo, -1);
  if (!straight_spans(pin_shape, via_layer)) {
    via_layer = pin_shape->zlo;
    // If the stripe covers the pin's layer there is nothing for a via to join, so this last resort
    // ends here.
    if (straight_spans(stripe, via_layer) || !straight_layer_is_signal(via_layer)) return 0;
    const int low = std::min(via_layer, static_cast<int>(stripe->zlo));
    const int high = std::max(via_layer, static_cast<int>(stripe->zlo));
    // Asks merely whether some via joins the two layers. The via that is really used is chosen by
    // size later, in trunk_via_area, and that choice can still fail.
    const term_typ* joins = select_via_for_layers_by_table(low, high, true);
    if (!joins) return 0;
  }
  if (!straight_layer_is_signal(via_layer)) return 0;
  int32_t on_layer = *width;
  if (use_layer_width) on_layer = std::max(on_layer, layer_record(via_layer)->current_width);
  if (!insert_trunk_wire(w, on_layer, via_layer, pin_shape, stripe, side, true, square_array)) return 0;
  *width = on_layer;
  return 1;
}

int make_pin_trunk_wire(wire_typ* w, const term_typ* start, const shape_typ* trunk, const shape_typ* start_shape,
                        int32_t* width, int side, int layer, bool second_try, bool square_array) {
  if (!w || !start || !trunk || !start_shape || !width) return 0;
  // The trunk's own layer is pin_trunk_to_stripe's first choice; another
  // start layer is tried before its neighbouring layers.
  if (layer > 0 && straight_spans(start_shape, layer) && !straight_spans(trunk, layer) &&
      straight_layer_is_signal(layer)) {
    int32_t on_layer = *width;
    // The larger of the two is taken, so a second try can widen the wire but not narrow it.
    if (second_try) on_layer = std::max(on_layer, layer_record(layer)->current_width);
    if (insert_trunk_wire(w, on_layer, layer, start_shape, trunk, side, true, square_array)) {
      *width = on_layer;
      return 1;
    }
  }
  // Reached also when the chosen start layer failed; *width is still the caller's value then, and
  // a second try applies the layer width afresh.
  return pin_trunk_to_stripe(w, start, trunk, start_shape, width, side, second_try, square_array);
}

// Changes nothing but its outputs, and on 0 those are left unset. Each output pointer may be null
// when the caller does not need it.
int trunk_entry_point(const term_typ* start, const shape_typ* trunk, const shape_typ* start_shape, int layer, int side,
                      int32_t* x, int32_t* y, const shape_typ** entry_shape) {
  using namespace escape_side;
  if (!start || !trunk || !start_shape) return 0;
  const shape_typ* from = start_shape;
  // Layer 0 states no preference and keeps the given shape. Otherwise the first shape in the
  // start's chain that reaches the layer is used.
  if (layer > 0 && !straight_spans(from, layer))
    for (const shape_typ* s = start->shape; s; s = s->next)
      if (straight_spans(s, layer)) {
        from = s;
        break;
      }
  const int64_t fx = (int64_t{from->xlo} + from->xhi) / 2, fy = (int64_t{from->ylo} + from->yhi) / 2;
  const int64_t tx = (int64_t{trunk->xlo} + trunk->xhi) / 2, ty = (int64_t{trunk->ylo} + trunk->yhi) / 2;
  const bool along_x = side == kLeft || side == kRight;
  if (!along_x && side != kBottom && side != kTop) return 0;
  // Centres are compared, not edges, and equal centres pass: for a run west, a trunk centred at
  // the start's own x is accepted and one further east is refused.
  if ((side == kLeft && tx > fx) || (side == kRight && tx < fx) || (side == kBottom && ty > fy) ||
      (side == kTop && ty < fy))
    return 0;
  // The run keeps the start's centre on one axis and takes the trunk's on the other. From (50, 30)
  // east to a trunk at x 100..120, y 0..20 this gives (110, 30), and the clamp below brings it to
  // (110, 20).
  const int64_t px = along_x ? tx : fx, py = along_x ? fy : ty;
  if (x) *x = static_cast<int32_t>(std::clamp<int64_t>(px, trunk->xlo, trunk->xhi));
  if (y) *y = static_cast<int32_t>(std::clamp<int64_t>(py, trunk->ylo, trunk->yhi));
  if (entry_shape) *entry_shape = from;
  return 1;
}
