// The dimensions of the patterns a wire may take and the length it should
// gain or lose.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/elongation.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_record.h"
#include "runtime/controls.h"

namespace {

// One shared block for whichever wire was computed last. compute_pattern_parameters fills it,
// length_change_wanted reads pattern_pitch from it and writes max_extra back, and the recognisers
// read base_spacing and pattern_pitch. It must be recomputed when the work moves to another wire
// or layer, or values of the previous wire are used.
pattern_parameters params;
elongation_settings elongation_params_settings;

// The steps start at -1, so a layer for which no grid is filled in yields a step that callers
// recognise by testing for a value above zero.
int32_t grid_step(int layer, bool x) {
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_layer_wire_grid(layer, &xs, &ys, &xo, &yo);
  return x ? xs : ys;
}

// The wire pitch of the layer for a wire of that width: the layer's current
// pitch (the rules of the wire set last, which the elongation sets to the
// wire it works on), widened by what the wire is wider than the layer's
// wires.
int32_t layer_wire_pitch(int layer, int32_t width) {
  int32_t pitch = layer_route(layer).pitch > 0 ? layer_route(layer).pitch : layer_pitch(layer);
  const int32_t layer_width = layer_route(layer).wire_width;
  if (width > layer_width) pitch += width - layer_width;
  const int32_t step = std::max(grid_step(layer, true), grid_step(layer, false));
  // Rounds up to the coarser of the two grid steps: with a step of 10, a pitch of 34 becomes 40.
  if (step > 0 && pitch % step != 0) pitch += step - pitch % step;
  return std::max<int32_t>(pitch, 1);
}

int32_t snap_up_x(int32_t v, int layer, int32_t width) { return snap_x_to_wire_grid(v, layer, width, snap_mode::kUp, true); }

// The minimum and maximum amplitude of a pattern kind from its property:
// the defaults when the property is absent or contradicts itself.
void read_amplitudes(wire_typ* wire, int key, int32_t default_min, bool default_min_when_absent, int32_t* max,
                     int32_t* min, bool* max_given, bool* min_given) {
  int32_t m_max = kHsUnset, m_min = kHsUnset;
  const bool found = hs_prop_of_wire(wire, key, &m_max, &m_min) != 0 || !hs_value_unset(m_max) || !hs_value_unset(m_min);
  const bool has_max = !hs_value_unset(m_max), has_min = !hs_value_unset(m_min);
  // One bound alone is enough. A minimum of 60 with a maximum of 40 contradicts itself, so both
  // are dropped and the defaults below apply.
  if (found && (has_max || has_min) && (!has_max || !has_min || m_min <= m_max)) {
    *min_given = has_min;
    *max_given = has_max;
    *max = has_max ? m_max : kElongUnlimited;
    *min = has_min ? m_min : (default_min_when_absent ? default_min : kElongUnset);
    if (has_min && has_max && *min >= *max) *min = *max;
    return;
  }
  *min_given = *max_given = false;
  *min = default_min;
  *max = kElongUnlimited;
}

}  // namespace

pattern_parameters& elongation_parameters() { return params; }
elongation_settings& elongation_setting_values() { return elongation_params_settings; }

// Has to run before compute_pattern_parameters, which takes the minimum amplitude multiplier and
// the forced maximum from these settings.
void read_elongation_settings() {
  elongation_params_settings.min_amp_multiplier = get_ctrl_value("min_amp_multiplier");
  elongation_params_settings.force_max_amp = get_ctrl_value("force_max_amp");
  if (auto* prepare = elongation_hook_table().prepare_fast_length_check) prepare();
}

void compute_pattern_parameters(int layer, wire_typ* wire) {
  pattern_parameters& p = params;
  const int32_t w = wire ? wire->width : layer_route(layer).wire_width;
  p.layer = layer;
  p.width = w;
  const int32_t pitch = layer_wire_pitch(layer, w);
  p.base_spacing = 0;
  int32_t allowed = kHsUnset, unused = kHsUnset;
  hs_prop_of_wire(wire, HS_PATTERNS_ALLOWED, &allowed, &unused);
  // Without the property, trombones and accordions are allowed; sawteeth have to be asked for.
  if (hs_value_unset(allowed)) allowed = hs_pattern_bits::kTrombone | hs_pattern_bits::kAccordion;
  p.trombone = (allowed & hs_pattern_bits::kTrombone) != 0;
  p.accordion = (allowed & hs_pattern_bits::kAccordion) != 0;
  p.sawtooth = (allowed & hs_pattern_bits::kSawtooth) != 0;

  int32_t test = 0;
  p.min_accordion_gap = false;
  const int32_t accordion_gap = wire_accordion_gap(wire);
  if (p.sawtooth) {
    int32_t s_max = kHsUnset, s_min = kHsUnset;
    hs_prop_of_wire(wire, HS_SAWTOOTH_AMPLITUDE, &s_max, &s_min);
    test = hs_value_unset(s_min) ? 0 : 2 * s_min;
  } else {
    test = elong_set(accordion_gap) ? accordion_gap : 0;
    if (test > 0) p.min_accordion_gap = true;
  }
  // The gap lies between wire edges, so the width is added to get a centre distance: width 6 and
  // gap 10 give 16, before snapping and before the pitch is applied as a floor.
  if (test > 0) p.base_spacing = w + (elong_set(accordion_gap) ? std::max<int32_t>(accordion_gap, 0) : 0);
  p.base_spacing = snap_up_x(p.base_spacing, layer, w);
  if (p.base_spacing < pitch) p.base_spacing = pitch;
  // With no gap rule the spacing is at least three snapped widths: if a width of 6 snaps to 10 and
  // the pitch is 20, the result is 30.
  if (test <= 0) p.base_spacing = std::max(p.base_spacing, 3 * snap_up_x(w, layer, w));
  p.pattern_pitch = p.base_spacing;
  p.double_pitch = 2 * p.pattern_pitch;

  int32_t v = kHsUnset, v2 = kHsUnset;
  if (p.trombone) {
    hs_prop_of_wire(wire, HS_TROMBONE_GAP, &v, &v2);
    p.trombone_gap_given = !hs_value_unset(v);
    p.trombone_gap = p.trombone_gap_given ? v + w : p.pattern_pitch;
    hs_prop_of_wire(wire, HS_TROMBONE_RUN_LENGTH, &v, &v2);
    p.trombone_run_given = !hs_value_unset(v);
    p.trombone_run_length = p.trombone_run_given ? v : kElongUnset;
  }
  const int32_t default_min = [&] {
    int32_t m = std::max(pitch, p.base_spacing);
    // A negative multiplier leaves the minimum alone, while zero makes it zero.
    if (elongation_params_settings.min_amp_multiplier >= 0) m *= elongation_params_settings.min_amp_multiplier;
    return m;
  }();
  if (p.accordion) {
    // The false means that a property giving only a maximum leaves the accordion minimum unset;
    // the sawtooth call passes true and gets default_min instead.
    read_amplitudes(wire, HS_ACCORDION_AMPLITUDE, default_min, false, &p.accordion_max, &p.accordion_min,
                    &p.accordion_max_given, &p.accordion_min_given);
    // The forced limit touches accordions only when the property gave a bound, whereas sawteeth
    // below are limited either way.
    if ((p.accordion_max_given || p.accordion_min_given) && elongation_params_settings.force_max_amp > 0 &&
        (!elong_set(p.accordion_max) || p.accordion_max > p.pattern_pitch))
      p.accordion_max = p.pattern_pitch;
  }
  if (p.sawtooth) {
    read_amplitudes(wire, HS_SAWTOOTH_AMPLITUDE, default_min, true, &p.sawtooth_max, &p.sawtooth_min,
                    &p.sawtooth_max_given, &p.sawtooth_min_given);
    if (elongation_params_settings.force_max_amp > 0 && (p.sawtooth_max < 0 || p.sawtooth_max > p.pattern_pitch))
      p.sawtooth_max = p.pattern_pitch;
    hs_prop_of_wire(wire, HS_SAWTOOTH_GAP, &v, &v2);
    p.sawtooth_gap_given = !hs_value_unset(v);
    p.sawtooth_gap = p.sawtooth_gap_given ? v : 2 * std::max(w, layer_route(layer).wire_width);
  }
}

// A positive result asks for more length, a negative one for less. U=50, L=-20 gives 20 with exact
// true; U=10, L=-30 stops at the 10 still allowed and clears exact.
int32_t length_change_wanted(wire_typ*, int32_t U, int32_t L, bool* exact) {
  pattern_parameters& p = params;
  *exact = true;
  int32_t change = 0;
  const bool u_set = elong_set(U), l_set = elong_set(L);
  if (u_set && l_set) {
    if (U >= 0) {
      if (L > 0) change = -L, *exact = false;
      else if (L == 0) change = 0;
      else if (-L < U) change = -L;
      else change = U, *exact = false;
    } else {
      if (L > -U) change = -L, *exact = false;
      else change = U;
    }
  } else if (u_set) {
    change = U < 0 ? U : -p.pattern_pitch;
  } else {
    change = (l_set && L < 0) ? -L : 0;
  }
  // Also stored in the shared parameters: unlimited without an upper bound, and zero when the wire
  // has no room left to grow.
  p.max_extra = !u_set ? kElongUnlimited : (U > 0 ? U : 0);
  p.max_extra_copy = p.max_extra;
  return change;
}

// With both bounds set, the length must lie close to a limit, not merely between them. For a grid
// step of 10 the tolerance is 20: L=15 passes and L=25 fails, while a wire still short (L=-5)
// passes if U is 12.
bool length_within_window(wire_typ* wire, int32_t U, int32_t L) {
  const bool u_set = elong_set(U), l_set = elong_set(L);
  if (!u_set) return !l_set || L > 0;
  if (!l_set) return U > 0;
  const int layer = wire ? wire->layer : params.layer;
  const int32_t step = std::max(grid_step(layer, true), grid_step(layer, false));
  const int32_t T = step > 0 ? 2 * step : -1;
  if (U < 0) return false;
  if (L >= 0) return T < 0 || L < T;
  return U > 0 && U < T;
}

int32_t segment_manhattan_length(const shape_typ* s) {
  return std::abs(s->xsize - s->xpt) + std::abs(s->ysize - s->ypt);
}

// Path length beyond the Manhattan distance between the ends: runs of 10 right, 30 up, 10 right
// and 30 down sum to 80 over a distance of 20, gaining 60. Diagonals can make it negative, as a 30
// by 30 diagonal counts 42 against 60.
int32_t gained_length(const shape_typ* first, const shape_typ* last) {
  if (!first || !last) return 0;
  int64_t sum = 0;
  for (const shape_typ* s = first;; s = s->next) {
    sum += static_cast<int64_t>(std::hypot(static_cast<double>(s->xsize) - s->xpt, static_cast<double>(s->ysize) - s->ypt));
    if (s == last || !s->next) break;
  }
  const int64_t straight = std::abs(static_cast<int64_t>(last->xsize) - first->xpt) +
                           std::abs(static_cast<int64_t>(last->ysize) - first->ypt);
  return static_cast<int32_t>(sum - straight);
}

// Both bounds are unset first, so without a hook length_within_window accepts the wire.
void elongation_window(wire_typ* wire, int32_t* upper, int32_t* lower) {
  *upper = *lower = kElongUnset;
  if (elongation_hook_table().length_window) elongation_hook_table().length_window(wire, upper, lower);
}

bool elongation_long_minimum() {
  return elongation_hook_table().long_minimum && elongation_hook_table().long_minimum();
}

bool elongation_length_rules() { return method_limit_rules_defined() || method_match_rules_defined(); }

// Built on the first call, so hooks can be installed through the reference even during static
// initialisation of another file.
elongation_hooks& elongation_hook_table() {
  static elongation_hooks hooks;
  return hooks;
}
