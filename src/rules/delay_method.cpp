// The Delay method: wire lengths turned into delays by the time-length
// factors of the rules; and the registration of the Capacitance method,
// whose values come from the parasitic model.
#include <cmath>
#include <cstdint>

#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/capacitance.h"
#include "rules/constraint_methods.h"
#include "rules/high_speed_props.h"
#include "database/parasitics.h"
#include "database/rule_holders.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"
#include "database/rules.h"

namespace {

// Rounds toward zero, so 2.9 gives 2. A value at or past the int32 maximum becomes kHsUnbounded
// before the cast, which could not hold it.
int32_t truncated(double v) {
  if (v >= 2147483647.0) return kHsUnbounded;
  return static_cast<int32_t>(std::trunc(v));
}

// The smallest and largest positive time-length factor of a from-to over the layers.
bool fromto_factor_range(const guide_typ* f, double* least, double* greatest) {
  *least = *greatest = -1.0;
  // Layer numbers start at 1 and the last one is included.
  for (int l = 1; l <= design_layer_count; ++l) {
    int32_t i;
    double v;
    // A layer without a factor, or with one of zero or less, is passed over; -1 in the results
    // means that no layer has counted yet.
    if (!fromto_rule_kind_value(f, l, RULE_VALUE_TIME_LENGTH_FACTOR, &i, &v) || v <= 0) continue;
    if (*least < 0 || v < *least) *least = v;
    if (v > *greatest) *greatest = v;
  }
  return *least > 0;
}

// A factor of zero or less counts as none. The output may still have been written then, so it is
// only meaningful after true.
bool wire_factor_on(const wire_typ* w, int layer, double* out) {
  int32_t i;
  return wire_rule_kind_value(w, layer, RULE_VALUE_TIME_LENGTH_FACTOR, &i, out) && *out > 0;
}

// Takes the smallest factor of all layers, giving the least delay the length can have: length 1000
// with factors 0.5 and 0.8 gives 500. Without a factor the value is 0, and the missing-factor mark
// is not set here.
int32_t delay_fromto_value(guide_typ* f) {
  double least, greatest;
  if (!fromto_factor_range(f, &least, &greatest)) return 0;
  return capped_sum(static_cast<int64_t>(std::trunc(guide_length(f) * least)));
}

int32_t delay_group_value(fromto_group_typ* g) { return group_fromto_sum(g, delay_fromto_value); }
int32_t delay_net_value(net_typ* n) { return net_fromto_sum(n, delay_fromto_value); }

// Turns a delay window into the widest length window that some layer could still satisfy. With
// factors 0.5 and 0.8, a maximum of 100 becomes 100 / 0.5 = 200 and a minimum of 40 becomes 40 /
// 0.8 = 50.
bool delay_fromto_limits(guide_typ* f, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  double least, greatest;
  *out_max = *out_min = kHsUnset;
  if (!fromto_factor_range(f, &least, &greatest)) {
    method_missing_factor_set();
    return false;
  }
  // An unset limit stays unset in the output; the result is true even when both are, since it only
  // tells that factors were found.
  if (!hs_value_unset(max)) *out_max = truncated(max / least);
  if (!hs_value_unset(min)) *out_min = truncated(min / greatest);
  return true;
}

// The tightest member limits: the smallest maximum and the largest minimum.
template <typename Next>
bool combine_member_limits(Next each, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min,
                           bool (*limits)(guide_typ*, int32_t, int32_t, int32_t*, int32_t*)) {
  *out_max = *out_min = kHsUnset;
  each([&](guide_typ* g) {
    int32_t a, b;
    // The result can be ignored: a member without factors leaves a and b unset and so does not
    // narrow the window.
    limits(g, max, min, &a, &b);
    if (!hs_value_unset(a) && (hs_value_unset(*out_max) || a < *out_max)) *out_max = a;
    if (!hs_value_unset(b) && (hs_value_unset(*out_min) || b > *out_min)) *out_min = b;
  });
  // One limit found on one member is enough. Members giving 50 to 200 and 70 to 150 combine to 70
  // to 150.
  return !hs_value_unset(*out_max) || !hs_value_unset(*out_min);
}

// Links without a member record and members without a from-to are skipped, so the callback never
// gets null.
template <typename F>
void each_group_fromto(fromto_group_typ* g, F f) {
  for (const link_typ* l = g->members; l; l = l->next)
    if (auto* m = static_cast<group_member_typ*>(l->item); m && m->fromto) f(m->fromto);
}
template <typename F>
void each_net_fromto(net_typ* n, F f) {
  for (guide_typ* g = n->first_guides; g; g = g->next) f(g);
}

bool delay_group_limits(fromto_group_typ* g, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return combine_member_limits([g](auto f) { each_group_fromto(g, f); }, max, min, out_max, out_min,
                               delay_fromto_limits);
}
bool delay_net_limits(net_typ* n, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return combine_member_limits([n](auto f) { each_net_fromto(n, f); }, max, min, out_max, out_min,
                               delay_fromto_limits);
}

// Only a via has a delay of its own: its length times a factor. Both are the first positive ones
// met among the attached wires, and may come from different wires.
int32_t delay_term_value(term_typ* t) {
  if (!t || t->node() != VIA) return 0;
  double factor = -1.0;
  int32_t via_length = 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (!w || !w->guide) continue;
    int32_t i;
    double v;
    // The factor is looked up on the layer of the attached wire, so the order of the wire links
    // decides which layer's factor a via gets.
    if (factor <= 0 && fromto_rule_kind_value(w->guide, w->layer, RULE_VALUE_TIME_LENGTH_FACTOR, &i, &v) && v > 0)
      factor = v;
    if (via_length <= 0) via_length = std::max<int32_t>(0, fromto_effective_via_length(w->guide));
  }
  if (via_length > 0 && factor > 0) return truncated(via_length * factor);
  // A missing factor is reported only when there is a via length to convert; a via of zero length
  // simply adds 0.
  if (via_length > 0) method_missing_factor_set();
  return 0;
}

// Uses the factor of the wire's own layer. A 0 can also mean that no factor was found, which only
// the missing-factor mark tells apart.
int32_t delay_wire_value(wire_typ* w) {
  double f;
  if (!wire_factor_on(w, w->layer, &f)) {
    method_missing_factor_set();
    return 0;
  }
  return truncated(wire_weighted_length(w) * f);
}

// A routed wire is measured unless placement-evaluated lengths are on. Otherwise the layer is
// taken as open, and the weighted span is multiplied by the smallest factor of any layer: span
// 1000 with 0.5 and 0.8 gives 500.
int32_t delay_wire_value_or_estimate(wire_typ* w) {
  if (!w->isUnrouted() && !placement_evaluated_lengths()) return delay_wire_value(w);
  double least = -1.0;
  for (int l = 1; l <= design_layer_count; ++l) {
    double f;
    if (wire_factor_on(w, l, &f) && (least < 0 || f < least)) least = f;
  }
  if (least <= 0) {
    method_missing_factor_set();
    return 0;
  }
  return truncated(weighted_span(w) * least);
}

// Multiplies the layer rule's length and time-length factors, each counting as 1 when not
// positive: 2.0 and 0.5 give 1.0, 2.0 alone gives 2.0. A layer number out of range, or a layer
// without a rule, gives 1.0.
double delay_layer_factor(int layer) {
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  const rule_typ* r = l ? l->layer_rule : nullptr;
  const double length = r && r->length_factor > 0 ? r->length_factor : 1.0;
  return r && r->time_length_factor > 0 ? length * r->time_length_factor : length;
}

// -- capacitance -----------------------------------------------------------------------------

int32_t cap_value(double v) { return v > 0 ? capped_sum(static_cast<int64_t>(std::llround(v))) : 0; }
// cap_value rounds to the nearest whole number, where the delay values truncate, and turns zero or
// less into 0: 2.6 gives 3.
int32_t cap_fromto_value(guide_typ* g) { return cap_value(capacitance_of_pin_pair(g)); }
int32_t cap_group_value(fromto_group_typ* g) { return group_fromto_sum(g, cap_fromto_value); }
int32_t cap_net_value(net_typ* n) { return net_fromto_sum(n, cap_fromto_value); }
int32_t cap_wire_value(wire_typ* w) {
  // Cleared first so that the flag read after the calculation speaks for this wire and not for an
  // earlier one.
  capacitance_failure_clear();
  const int32_t v = cap_value(capacitance_of_wire_scaled(w));
  if (capacitance_failure()) method_missing_factor_set();
  return v;
}
// Same clear, calculate and test order as for a routed wire, but the value comes from the whole
// connection, with no routed or unrouted case chosen here.
int32_t cap_wire_value_or_estimate(wire_typ* w) {
  capacitance_failure_clear();
  const int32_t v = cap_value(capacitance_of_connection(w));
  if (capacitance_failure()) method_missing_factor_set();
  return v;
}
bool cap_net_limits(net_typ* n, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  // The called function takes the minimum before the maximum, the reverse of this signature. All
  // four limits share their types in pairs, so a swap would compile unnoticed.
  return capacitance_limits_to_lengths(RULE_OWNER_NET, n, min, max, out_min, out_max);
}
bool cap_group_limits(fromto_group_typ* g, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return capacitance_limits_to_lengths(RULE_OWNER_GROUP, g, min, max, out_min, out_max);
}

}  // namespace

void define_delay_method() {
  define_method(METHOD_DELAY, "Delay", "Del");
  // The record is fetched after define_method has registered the method, then filled with the
  // functions through which the method is evaluated.
  method_record* r = method_record_of(METHOD_DELAY);
  r->unit = 0;
  r->fromto_value = delay_fromto_value;
  r->group_value = delay_group_value;
  r->net_value = delay_net_value;
  install_method_checks(r, METHOD_DELAY, true);
  r->fromto_limits = delay_fromto_limits;
  r->group_limits = delay_group_limits;
  r->net_limits = delay_net_limits;
  r->term_value = delay_term_value;
  r->wire_value = delay_wire_value;
  r->wire_value_or_estimate = delay_wire_value_or_estimate;
  r->wire_factor = length_wire_factor;
  r->layer_factor = delay_layer_factor;
}

// Unlike the delay set-up, this one assigns no from-to limits and no terminal value itself; limits
// are converted for whole nets and groups.
void define_capacitance_method() {
  define_method(METHOD_CAPACITANCE, "Capacitance", "Cap");
  method_record* r = method_record_of(METHOD_CAPACITANCE);
  r->unit = 5;
  r->fromto_value = cap_fromto_value;
  r->group_value = cap_group_value;
  r->net_value = cap_net_value;
  install_method_checks(r, METHOD_CAPACITANCE, true);
  r->group_limits = cap_group_limits;
  r->net_limits = cap_net_limits;
  r->wire_value = cap_wire_value;
  r->wire_value_or_estimate = cap_wire_value_or_estimate;
  r->wire_factor = length_wire_factor;
  r->layer_factor = capacitance_layer_factor;
}
