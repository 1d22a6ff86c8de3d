/*
 * Sets the master unit and derives the design's scale from it: the pseudo inch and the zone size,
 * which is a power of two stored with its shift. set_master_unit selects the unit, fixes a first
 * pseudo inch and calls set_zone_size. When the design has components, set_zone_size takes typical
 * sizes from estimate_feature_sizes and may change the pseudo inch again. The results live in
 * globals, so the order of these calls matters. The bounds check stands apart and shares only
 * reset_units with the rest.
 */
#include "database/units.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <algorithm>
#include <climits>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

// Size and shift change together: zone_size equals 1 << zone_shift, here 1 << 18 = 262144.
int32_t zone_size = 262144;
int32_t zone_shift = 18;
int32_t zone_divider = -1;

namespace {
// Points found outside the design bounds since the last reset; the first
// hundred are reported.
int out_of_bounds = 0;
}  // namespace

void reset_units() {
  reset_unit_table();
  zone_size = 262144;
  zone_shift = 18;
  zone_divider = -1;
  out_of_bounds = 0;
}

void set_master_unit(const char* name, int32_t resolution) {
  // Index 0 means an unknown name; the function then returns with the current units and zones
  // untouched.
  int index = lookup_unit(name);
  if (!index) {
    emit_message("unitUnknownSym", name);
    return;
  }
  emit_message("masterUnitIs", name, format_int(resolution));
  adopt_master_unit(index, name, resolution);
  // Keeps its own copy of the name, because INCH is selected for a while below and the master unit
  // must be selected again at the end.
  std::string master = master_unit_name();
  if (is_ic_mode()) {
    pseudo_inch = 100 * resolution;
    set_unit("INCH");
    set_zone_size();
  } else {
    set_unit("INCH");
    // Read only after INCH is selected, so that the resolution is that of an inch and not of the
    // master unit.
    pseudo_inch = static_cast<int32_t>(std::lround(current_resolution()));
    set_zone_size();
  }
  set_unit(master.c_str());
}

namespace {

// A pin's size from the box of its padstack's shapes.
int64_t padstack_size(const padstack_typ* pads) {
  bool any = false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  for (const shape_typ* s = pads ? pads->shapes : nullptr; s; s = s->next) {
    // The first shape seeds the box; starting from zeros would pull the origin into it.
    if (!any) {
      xlo = s->xlo, ylo = s->ylo, xhi = s->xhi, yhi = s->yhi;
      any = true;
      continue;
    }
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
    xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  }
  if (!any) return 0;
  const int64_t w = static_cast<int64_t>(xhi) - xlo, h = static_cast<int64_t>(yhi) - ylo;
  // A box of 40 by 60 gives 80 in IC mode and 100 otherwise; the estimate later halves this to 40
  // or 50.
  return is_ic_mode() ? 2 * std::min(w, h) : w + h;
}

// The sizes of the pins of every component's image, in component order.  A
// size is measured again only when the padstack differs from the one before.
std::vector<int64_t> component_pin_sizes() {
  std::vector<int64_t> sizes;
  const padstack_typ* previous = nullptr;
  int64_t size = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->pimage) {
      if (trace_output_on) out_printf("## returning NULL from place_typ::image()\n");
      continue;
    }
    for (const term_typ* pin = c->pimage->pins; pin; pin = pin->next_in_list) {
      if (pin->p_pads != previous || sizes.empty()) size = padstack_size(pin->p_pads);
      previous = pin->p_pads;
      sizes.push_back(size);
    }
  }
  return sizes;
}

// A factor of zero means no scaling. The cast drops the fraction, so 7 scaled by 1.5 gives 10.
int32_t scaled_clearance(int32_t value) {
  return clearance_scale_factor != 0.0 ? static_cast<int32_t>(value * clearance_scale_factor) : value;
}

}  // namespace

void estimate_feature_sizes(feature_sizes& out) {
  // Typical pin size: the mean of the pins not above twice the mean of all,
  // halved, so that a few huge connectors do not set the scale.
  const std::vector<int64_t> sizes = component_pin_sizes();
  double sum = 0;
  for (int64_t v : sizes) sum += static_cast<double>(v);
  // Sizes 100, 100, 100 and 1700 have a mean of 500, so the cut is 1000; the three small pins
  // average 100 and the pin size becomes 50.
  int64_t t = sizes.empty() ? 1 : static_cast<int64_t>(2.0 * (sum / static_cast<double>(sizes.size())));
  if (t < 1) t = 1;
  double small_sum = 0;
  long long small_count = 0;
  for (int64_t v : sizes)
    if (v <= t) small_sum += static_cast<double>(v), ++small_count;
  int64_t pin = small_count ? static_cast<int64_t>(0.5 * (small_sum / static_cast<double>(small_count))) : t;
  // Pins without shapes measure 0, and then the cut, at least 1, stands in. The pin size is thus
  // positive and can serve as the fallback for width and clearance below.
  if (pin <= 0) pin = t;
  out.pin_size = static_cast<int32_t>(std::min<int64_t>(pin, INT32_MAX));

  // Width and clearance: the means over the layers of their layer rules, the
  // design rule standing in where a layer rule gives none.  IC wells and cut
  // layers carry no wiring and are left out.
  const rule_typ* design_rule = pcb_design_rule ? pcb_design_rule : &design_default_rule();
  double width_sum = 0, clearance_sum = 0;
  int counted = 0;
  for (int i = 1; i <= design_layer_count; ++i) {
    const layer_typ* l = layer_record(i);
    if (!l) continue;
    if (is_ic_mode() && (l->function == LAYER_FN_N_WELL || l->function == LAYER_FN_P_WELL ||
                         l->function == LAYER_FN_CUT))
      continue;
    const rule_typ* lr = l->layer_rule;
    width_sum += lr && lr->width > 0 ? lr->width : design_rule->width;
    const int32_t lc = lr ? scaled_clearance(lr->clearance[RULE_WIRE][RULE_WIRE]) : 0;
    clearance_sum += lc > 0 ? lc : scaled_clearance(design_rule->clearance[RULE_WIRE][RULE_WIRE]);
    ++counted;
  }
  out.width = counted ? static_cast<int32_t>(width_sum / counted) : 0;
  out.clearance = counted ? static_cast<int32_t>(clearance_sum / counted) : 0;
  if (out.width <= 0) {
    emit_message("widthNotDefined");
    out.width = out.pin_size;
  }
  if (out.clearance <= 0) {
    emit_message("clearanceNotDefined");
    out.clearance = out.pin_size;
  }
  const design_box& b = design_bounds;
  out.half_extent = static_cast<int32_t>(
      0.5 * (static_cast<double>(b.xhi - b.xlo) + static_cast<double>(b.yhi - b.ylo)));
}

void set_zone_size() {
  if (zone_divider < 0) zone_divider = 10;
  long long n;
  // Without components there is nothing to measure. A pseudo inch of 100000 with divider 10 asks
  // for 10000, which rounds up to 16384 with shift 14.
  if (design_component_count() == 0) {
    n = pseudo_inch / zone_divider;
  } else {
    feature_sizes f;
    estimate_feature_sizes(f);
    if (is_ic_mode()) {
      long long base = 5LL * f.width + 6LL * f.clearance;
      const design_box& b = design_bounds;
      // A floor that grows with the design's area and layer count, so that a large design is not
      // cut into too many zones.
      double r = std::sqrt(static_cast<double>(b.xhi - b.xlo) * (b.yhi - b.ylo) * (design_layer_count + 1) * 3.125e-7);
      if (base < r) {
        if (trace_output_on) out_printf("## change IC zone size from %lld", base);
        base = static_cast<long long>(r);
        if (trace_output_on) out_printf(" to %lld\n", base);
      }
      pseudo_inch = 50 * (f.width + f.clearance);
      if (trace_output_on) out_printf("## pseudo inch changed to %d\n", pseudo_inch);
      n = base * 10 / zone_divider;
    } else {
      long long base = static_cast<long long>(f.pin_size) + 2LL * f.clearance + f.width;
      // With a half extent of 700000 and a base of 1000 the ratio is 700, so the base is raised to
      // 1750.
      if (base <= 0 || f.half_extent / base > 640) {
        base = f.half_extent / 400;
        if (trace_output_on) out_printf("## excessive zone number; reset zone_size to %lld\n", base);
      }
      long long t = 10 * base;
      long long p = pseudo_inch;
      long long old = p;
      // Moves the pseudo inch towards ten times the base by halving or doubling only. From 1000000
      // with a target of 17500, q starts at 57 and five halvings give 31250. The limits on p end
      // the halving near 1024 and keep a doubled value within 32 bits.
      if (t > 0 && p > t) {
        long long q = p / t;
        while (q > 1 && p > 1024) {
          q /= 2;
          p /= 2;
        }
      } else if (p > 0) {
        long long q = t / p;
        while (q > 1 && p < 536870911) {
          q /= 2;
          p *= 2;
        }
      }
      pseudo_inch = static_cast<int32_t>(p);
      if (trace_output_on && p != old) out_printf("## pseudo inch changed to %lld from %lld\n", p, old);
      n = p / zone_divider;
    }
  }
  if (n < 1) n = 1;
  pseudo_inch_d = pseudo_inch;
  int32_t size = 1;
  int32_t shift = 0;
  // Finds the smallest power of two not below n; stopping at shift 30 keeps the size within a
  // signed 32-bit integer.
  while (size < n && shift < 30) {
    size <<= 1;
    ++shift;
  }
  zone_size = size;
  zone_shift = shift;
  if (log_level >= 2 || (is_ic_mode() && trace_output_on))
    out_printf("## zone size %d zone_shift %d.\n", zone_size, zone_shift);
}

int check_in_bounds(int32_t x, int32_t y, bool* report) {
  const design_box& b = design_bounds;
  if (x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi) return 1;
  // Counts each outside point, even when the caller passes no report flag, so silent calls also
  // use up the hundred.
  ++out_of_bounds;
  if (out_of_bounds <= 100) {
    if (report && *report) {
      double ux = to_user_units(x), uy = to_user_units(y);
      emit_message("outOfBound", fdbl("%8.4f", ux), fdbl("%8.4f", uy), design_kind_word);
    }
  } else if (report) {
    *report = false;
  }
  return 0;
}
