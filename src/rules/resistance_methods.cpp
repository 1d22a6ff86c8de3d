// The Resistance and Restricted_Layer_Length methods.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "database/electrical_units.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "rules/constraint_methods.h"
#include "rules/high_speed_props.h"
#include "rules/pin_electrical.h"
#include "database/rule_holders.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"

namespace {

// Cuts toward zero (2.9 gives 2, -2.9 gives -2). The two range tests come before the cast because
// converting a double that int32_t can't hold is undefined; such values turn into the unbounded
// and unset marks instead.
int32_t truncated(double v) {
  if (v >= 2147483647.0) return kHsUnbounded;
  if (v <= -2147483648.0) return kHsUnset;
  return static_cast<int32_t>(std::trunc(v));
}

double div_or_zero(double a, double b) { return b == 0 ? 0.0 : a / b; }

// Layers count from 1, so layer 0 and numbers past the last layer give null, as does a layer
// without a rule; callers have to test the result.
const rule_typ* layer_rule_of(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l ? l->layer_rule : nullptr;
}

// The design's width on a layer: the PCB rule's, the layer rule's when positive.
int32_t design_width_on(int layer) {
  int32_t w = design_default_rule().width;
  if (const rule_typ* r = layer_rule_of(layer); r && r->width > 0) w = r->width;
  return w > 0 ? w : 0;
}

// Starts from the design's width and only ever widens it: the net's width and the from-to's own
// rule count where they are larger. With 8 for the design, 10 for the net and 6 for the from-to
// the result is 10.
int32_t fromto_width_on(const guide_typ* f, int layer) {
  int32_t w = design_width_on(layer);
  const net_typ* n = guide_net(f);
  if (n) w = std::max(w, net_width_on_layer(n, layer));
  if (f->own_rule && f->own_rule->width > w) w = f->own_rule->width;
  return w;
}

// Finds the smallest positive and the largest ratio of sheet resistance to width over the design's
// layers, asking the callable for the width on each. Sheet values 20 and 30 over widths 10 and 5
// give 2 and 6. A layer without resistance or width yields 0 and can't become the least. True
// means both results are positive, so callers may divide by them.
template <typename Width>
bool sheet_over_width_range(Width width, double* least, double* greatest) {
  *least = *greatest = -1.0;
  for (int l = 1; l <= design_layer_count; ++l) {
    const double v = div_or_zero(layer_sheet_resistance(l), width(l));
    if (v > 0 && (*least < 0 || v < *least)) *least = v;
    if (v > *greatest) *greatest = v;
  }
  return *least > 0;
}

// Takes the worst case, the whole length on the layer with the highest ratio: length 1000 at a
// ratio of 6 gives 6000. The product is cut to 64 bits first and capped_sum then brings it into
// the 32-bit result. Without any usable layer the value is 0.
int32_t res_fromto_value(guide_typ* f) {
  double least, greatest;
  if (!sheet_over_width_range([f](int l) { return fromto_width_on(f, l); }, &least, &greatest)) return 0;
  return capped_sum(static_cast<int64_t>(std::trunc(guide_length(f) * greatest)));
}

// The per-from-to function is a template argument, not a parameter, so that each instance has the
// plain signature that the method record's function pointers take.
template <int32_t (*Value)(guide_typ*)>
int32_t group_sum(fromto_group_typ* g) {
  return group_fromto_sum(g, Value);
}
template <int32_t (*Value)(guide_typ*)>
int32_t net_sum(net_typ* n) {
  return net_fromto_sum(n, Value);
}

// Turns resistance limits into lengths. The maximum is divided by the least ratio, giving the
// longest length that some layer could still allow, and the minimum by the greatest, giving the
// shortest length that could reach it. With ratios 2 and 6 and unit 1, a limit of 1200 gives 600
// as maximum and 200 as minimum. Both ratios must be positive, which sheet_over_width_range has to
// confirm first.
bool res_convert(double least, double greatest, double unit, int32_t max, int32_t min, int32_t* out_max,
                 int32_t* out_min) {
  *out_max = hs_value_unset(max) ? kHsUnset : truncated(max / least / unit);
  *out_min = hs_value_unset(min) ? kHsUnset : truncated(min / greatest / unit);
  return true;
}

// Uses the from-to's own widths and divides by the unit factor, which the design-wide limits leave
// at 1.0. On failure both outputs stay unset.
bool res_fromto_limits(guide_typ* f, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  double least, greatest;
  *out_max = *out_min = kHsUnset;
  if (!sheet_over_width_range([f](int l) { return fromto_width_on(f, l); }, &least, &greatest)) return false;
  double unit = 1.0;
  to_user_units_d(1, &unit);
  // A unit that isn't positive is replaced by 1.0, since res_convert divides by it.
  return res_convert(least, greatest, unit > 0 ? unit : 1.0, max, min, out_max, out_min);
}

// Works from the design's widths alone. Groups and nets share this answer, so wider rules on their
// members don't move their limits.
bool res_design_limits(int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  double least, greatest;
  *out_max = *out_min = kHsUnset;
  if (!sheet_over_width_range(design_width_on, &least, &greatest)) return false;
  return res_convert(least, greatest, 1.0, max, min, out_max, out_min);
}
bool res_group_limits(fromto_group_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return res_design_limits(max, min, out_max, out_min);
}
bool res_net_limits(net_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return res_design_limits(max, min, out_max, out_min);
}

// The resistance of an IC terminal's vias is not estimated: terminals add nothing.
int32_t res_term_value(term_typ*) { return 0; }

// The path resistance is already in the resistance unit's counts (the sheet
// resistance carries the unit's resolution); scaling it once more by the
// unit's size would leave values a million times too large for their limits.
int32_t res_wire_value(wire_typ* w) { return truncated(wire_resistance_path(w, w->shape)); }

// The condition covers both tests: an unrouted wire, or any wire while lengths are evaluated for
// placement, counts as 0. The span estimate that wire_resistance_path can make for an unrouted
// wire isn't used here.
int32_t res_wire_value_or_estimate(wire_typ* w) {
  return w->isUnrouted() || placement_evaluated_lengths() ? 0 : res_wire_value(w);
}

double res_layer_factor(int layer) { return div_or_zero(layer_sheet_resistance(layer), design_width_on(layer)); }

// -- restricted-layer length ---------------------------------------------------------------

double fromto_restricted_factor(const guide_typ* f, int layer) {
  // The lookup fails when no level sets a factor, and 0.0 then stands for "not restricted". The
  // integer output is required by the call but carries nothing for this kind.
  int32_t i;
  double v;
  return fromto_rule_kind_value(f, layer, RULE_VALUE_RESTRICTED_LENGTH_FACTOR, &i, &v) && v > 0 ? v : 0.0;
}
double wire_restricted_factor(const wire_typ* w, int layer) {
  int32_t i;
  double v;
  return wire_rule_kind_value(w, layer, RULE_VALUE_RESTRICTED_LENGTH_FACTOR, &i, &v) && v > 0 ? v : 0.0;
}

// With layer 0 the lookup ends at the PCB rule instead of a layer's working rule, so a factor
// given only in a layer's own rule adds nothing to this value.
int32_t rll_fromto_value(guide_typ* f) {
  const double factor = fromto_restricted_factor(f, 0);
  return factor > 0 ? capped_sum(static_cast<int64_t>(std::trunc(guide_length(f) * factor))) : 0;
}

// The smallest factor decides, because the from-to could run wholly on that layer. Factors 2 and 4
// with a maximum of 1000 allow 500. One layer without a factor brings the least to 0, and the
// maximum stays unset, as the length there is unrestricted. A minimum is never given, and the
// result is true even when no limit was found.
bool rll_fromto_limits(guide_typ* f, int32_t max, int32_t, int32_t* out_max, int32_t* out_min) {
  double least = -1.0;
  for (int l = 1; l <= design_layer_count; ++l) {
    const double v = fromto_restricted_factor(f, l);
    if (least < 0 || v < least) least = v;
  }
  *out_min = kHsUnset;
  *out_max = least > 0 && !hs_value_unset(max) ? truncated(max / least) : kHsUnset;
  return true;
}

// Calls rll_fromto_limits for each from-to that the callable hands over and keeps the tightest
// maximum; limits of 800, unset and 500 give 500. Returns false when no from-to has one, which
// includes an empty group or net.
template <typename Each>
bool rll_member_limits(Each each, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  *out_max = *out_min = kHsUnset;
  each([&](guide_typ* g) {
    int32_t a, b;
    rll_fromto_limits(g, max, min, &a, &b);
    if (!hs_value_unset(a) && (hs_value_unset(*out_max) || a < *out_max)) *out_max = a;
  });
  return !hs_value_unset(*out_max);
}
bool rll_group_limits(fromto_group_typ* g, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return rll_member_limits(
      [g](auto f) {
        for (const link_typ* l = g->members; l; l = l->next)
          if (auto* m = static_cast<group_member_typ*>(l->item); m && m->fromto) f(m->fromto);
      },
      max, min, out_max, out_min);
}
bool rll_net_limits(net_typ* n, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return rll_member_limits(
      [n](auto f) {
        for (guide_typ* g = n->first_guides; g; g = g->next) f(g);
      },
      max, min, out_max, out_min);
}

int32_t rll_term_value(term_typ*) { return 0; }

// Only the factor for the wire's own layer counts; without one the wire adds nothing however long
// it is.
int32_t rll_wire_value(wire_typ* w) {
  const double factor = wire_restricted_factor(w, w->layer);
  return factor > 0 ? truncated(wire_weighted_length(w) * factor) : 0;
}

int32_t rll_wire_value_or_estimate(wire_typ* w) {
  if (!w->isUnrouted() && !placement_evaluated_lengths()) return rll_wire_value(w);
  double least = -1.0;
  for (int l = 1; l <= design_layer_count; ++l) {
    const double v = wire_restricted_factor(w, l);
    // One unrestricted layer is enough to make the estimate 0, since the wire might be routed
    // there. Otherwise the smallest factor is used: a span of 1000 with factors 2 and 3 gives
    // 2000.
    if (v <= 0) return 0;
    if (least < 0 || v < least) least = v;
  }
  return least > 0 ? truncated(weighted_span(w) * least) : 0;
}

// A switch rather than the factor itself: 1.0 for a layer whose own rule restricts length, else
// 0.0. The PCB rule isn't consulted.
double rll_layer_factor(int layer) {
  const rule_typ* r = layer_rule_of(layer);
  return r && r->restricted_layer_length_factor > 0 ? 1.0 : 0.0;
}

}  // namespace

// The property's value times the resolution, so results are already in resistance counts. A bad
// layer number or a missing property gives 0, which the ratio searches then pass over.
double layer_sheet_resistance(int layer) {
  double v = 0.0;
  if (!layer_real_property(layer, "sheet_resistance", &v)) return 0.0;
  return v * electrical_resolution(3);
}

double layer_sheet_ohms(int layer) { return layer_sheet_resistance(layer) * unit_scale_factor(3); }

// For drawn shapes, adds each run length over its width and multiplies the sum by one sheet
// resistance, that of the first shape's layer. Runs of 100 at width 10 and 60 at width 20 make 13,
// which at 5 gives 65. The list is therefore taken to lie on a single layer; shapes of zero width
// add nothing.
double wire_resistance_path(const wire_typ* w, const shape_typ* first) {
  if (!w) return 0.0;
  if (first) {
    double sum = 0.0;
    for (const shape_typ* s = first; s; s = s->next) sum += div_or_zero(static_cast<double>(shape_run_length(w, s)), s->diameter);
    const int layer = first->zlo ? first->zlo : w->layer;
    return sum * layer_sheet_resistance(layer);
  }
  if (!w->from || !w->to) return 0.0;
  // An unrouted wire: its span on the layer halfway between its ends' layers.
  const int a_lo = w->from->zlo, a_hi = w->from->zhi;
  const int b_lo = w->to->zlo, b_hi = w->to->zhi;
  int middle;
  // Ends on layers 1 and 4 give (1 + 4) / 2 = 2. When the ranges overlap, as 1 to 3 and 2 to 4,
  // the middle of the shared part is taken: (2 + 3) / 2 = 2.
  if (a_hi < b_lo) middle = (a_hi + b_lo) / 2;
  else if (b_hi < a_lo) middle = (b_hi + a_lo) / 2;
  else middle = (std::max(a_lo, b_lo) + std::min(a_hi, b_hi)) / 2;
  // Widened to 64 bits before subtracting, since two 32-bit coordinates can lie further apart than
  // int32_t holds.
  const double span = std::llabs(static_cast<int64_t>(w->from->x) - w->to->x) +
                      std::llabs(static_cast<int64_t>(w->from->y) - w->to->y);
  return div_or_zero(span, design_width_on(middle)) * layer_sheet_resistance(middle);
}

void define_resistance_method() {
  define_method(METHOD_RESISTANCE, "Resistance", "Res");
  method_record* r = method_record_of(METHOD_RESISTANCE);
  r->unit = 3;
  r->fromto_value = res_fromto_value;
  r->group_value = group_sum<res_fromto_value>;
  r->net_value = net_sum<res_fromto_value>;
  install_method_checks(r, METHOD_RESISTANCE, false);
  r->fromto_limits = res_fromto_limits;
  r->group_limits = res_group_limits;
  r->net_limits = res_net_limits;
  r->term_value = res_term_value;
  r->wire_value = res_wire_value;
  r->wire_value_or_estimate = res_wire_value_or_estimate;
  r->wire_factor = length_wire_factor;
  r->layer_factor = res_layer_factor;
}

// None of the limit functions installed here sets a minimum length; only the maximum is converted.
void define_restricted_layer_method() {
  define_method(METHOD_RESTRICTED_LAYER_LENGTH, "Restricted_Layer_Length", "Len");
  method_record* r = method_record_of(METHOD_RESTRICTED_LAYER_LENGTH);
  r->unit = -2;
  r->include_pins_property = HS_INCLUDE_PINS_IN_RESTRICTED_LAYER_LENGTH;
  r->fromto_value = rll_fromto_value;
  r->group_value = group_sum<rll_fromto_value>;
  r->net_value = net_sum<rll_fromto_value>;
  install_method_checks(r, METHOD_RESTRICTED_LAYER_LENGTH, false);
  r->fromto_limits = rll_fromto_limits;
  r->group_limits = rll_group_limits;
  r->net_limits = rll_net_limits;
  r->term_value = rll_term_value;
  r->wire_value = rll_wire_value;
  r->wire_value_or_estimate = rll_wire_value_or_estimate;
  r->wire_factor = length_wire_factor;
  r->layer_factor = rll_layer_factor;
}
