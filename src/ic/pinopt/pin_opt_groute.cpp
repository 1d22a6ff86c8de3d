/*
 * Prepares and launches the global route that precedes pin assignment. Control enters at
 * pinopt_route_globally, which loads the router's control words, has a tile size chosen unless the
 * mode is 0, and then calls the given runner. The tile size starts from a remembered base and is
 * scaled by the mode or by the design's size; modes above 4 also fit it to wide pins, the wire
 * grid or the manufacturing pitch. The steps share the current options and the router's global
 * state, so both must be set before the runner starts.
 */
#include "ic/pinopt/pin_opt_groute.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/layers.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_options.h"
#include "ic/pinopt/pin_opt_rounds.h"
#include "route/control/route_words.h"
#include "route/control/routing_params.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

namespace {

constexpr int kPrimes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97};

// The grid split into the primes below 100; a rest without such a divisor
// counts as one factor.
std::map<int64_t, int> factors(int64_t v) {
  // The value must be at least 1, as zero would divide by 2 forever; the caller skips smaller
  // grids. For example, 360 gives 2 three times, 3 twice and 5 once, while 202 gives 2 and 101.
  std::map<int64_t, int> f;
  for (int p : kPrimes)
    while (v % p == 0) ++f[p], v /= p;
  if (v > 1) ++f[v];
  return f;
}

std::string user_text(int32_t v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", to_user_units(v));
  return buf;
}

// 20 times the first routing layer's wire width and clearance.
int32_t layer_reach() {
  if (design_layer_count < 1) return 0;
  return 20 * (layer_route(1).wire_width + layer_route(1).clearance);
}

void unzone_soft_pins() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const PinAssignment* block = component_pin_assignment(c);
    if (!block || block->macro_type != 0) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      if (!(t->flags2 & term_flags2::kDirty) || !term_pin_opt(t)) continue;
      for (shape_typ* s = t->shape; s; s = s->next)
        if (s->zoned()) unzone_shape(s);
    }
  }
}

}  // namespace

int pinopt_tile_multiplier(int components, int pins) {
  // Either count can raise the result: 499 components with 2999 pins give 1, 500 with 100 give 2,
  // and 100 with 6000 give 3.
  if (components < 500 && pins < 3000) return 1;
  if (components >= 4000 || pins > 5999) return 3;
  return 2;
}

int32_t pinopt_common_wire_grid() {
  std::map<int64_t, int> lcm;
  for (int n = 1; n <= design_layer_count; ++n) {
    const layer_typ* l = layer_record(n);
    if (!l || !(l->kind_flags & layer_kind_bits::kSignal)) continue;
    int32_t gx = -1, gy = -1, ox = 0, oy = 0;
    get_layer_wire_grid(n, &gx, &gy, &ox, &oy);
    for (int32_t g : {gx, gy}) {
      if (g < 1 || g > (1 << 26)) continue;
      // Keeping the highest power of a factor yields the common multiple: grids 12 and 18 leave 2
      // twice and 3 twice, so 36.
      for (const auto& [p, k] : factors(g)) lcm[p] = std::max(lcm[p], k);
    }
  }
  int64_t product = 1;
  // The range test comes before each multiplication, and no factor exceeds 2^26, so the 64-bit
  // product cannot overflow before the loop stops.
  for (const auto& [p, k] : lcm)
    for (int i = 0; i < k && product <= INT32_MAX; ++i) product *= p;
  if (product > INT32_MAX) product = 0;
  if (view_engr && log_level > 1)
    out_printf("## Pin Optimization: Common wire grid is %gu.\n", to_user_units(static_cast<int32_t>(product)));
  return product < 2 ? 0 : static_cast<int32_t>(product);
}

void pinopt_set_groute_tile_size() {
  pin_opt_options& o = current_pin_opt_options();
  int32_t base = o.gtile_size_db;
  // The base is taken once and reset() leaves it alone, so a later command scales this size and
  // not the tile an earlier run chose.
  if (base <= 0) {
    base = groute.tile_size > 0 ? groute.tile_size : groute_choose_tile_size();
    o.gtile_size_db = base;
  }
  o.tile_multiplier = pinopt_tile_multiplier(o.component_count, o.pin_count);
  const int mode = o.gtile_size;
  if (mode == 0) return;
  const int32_t L = layer_reach();
  int64_t size = 0;
  int32_t w = 0, grid = 0;
  if (mode >= 1 && mode <= 4) {
    size = static_cast<int64_t>(mode + 1) * base;
  } else {
    size = static_cast<int64_t>(o.tile_multiplier) * base;
    if (mode == 6 || mode == 7) {
      w = o.widest_pin;
      if (w < L || w < 2) w = 0;
    }
    if (mode == 5) grid = pinopt_common_wire_grid();
    // Mode 7 prefers the widest pin and brings in the wire grid when no pin is wide enough or the
    // design rules ask for snapping.
    if (mode == 7 && (w == 0 || (o.design_assignment && o.design_assignment->snap_on_grid)))
      grid = pinopt_common_wire_grid();
    if (w > 0) size = std::max<int64_t>(size, std::llround(w * 1.1));
    // Rounds up to a whole number of grids: with a grid of 100, 80 becomes 100 and 250 becomes
    // 300.
    if (grid > 0) size = size <= grid ? grid : (size + grid - 1) / grid * grid;
    // A size under half the reach grows until it covers the reach: with a reach of 1000 and a grid
    // of 200, 400 ends at 1000, while 500 would stay.
    if (size > 0 && size < L / 2) {
      const int64_t step = grid > 0 ? grid : L;
      while (step > 0 && size < L) size += step;
    } else if (size > 5 * static_cast<int64_t>(L)) {
      const int64_t step = std::min<int64_t>(grid, L);
      while (step > 0 && size > 5 * static_cast<int64_t>(L)) size -= step;
    }
    const int32_t p = layer_mfg_pitch(1);
    if (p > 0 && size > 0) size = (size + p - 1) / p * p;
    if (p > 0 && size <= 0) size = 0;
  }
  if (size > 0 && size <= INT32_MAX) {
    groute_check_tile_size(static_cast<int32_t>(size));
    emit_message("pinOptSetGtileSize", user_text(groute_get_user_tile_size()).c_str());
  } else {
    emit_message("pinOptGtileSize", user_text(groute.tile_size).c_str());
  }
}

void pinopt_route_globally(int (*run_kind)(int kind)) {
  pin_opt_options& o = current_pin_opt_options();
  if (o.groute_count <= 0) return;
  route_words.groute_output_mode = 1;
  route_words.groute_mode = 0;
  route_words.auto_bundle_count = -1;
  route_words.split_bundle = false;
  route_words.count_argument = o.groute_count;
  route_words.groute_passes = o.groute_count;
  if (o.gtile_size != 0) pinopt_set_groute_tile_size();
  run_kind(kKindGlobalRoute);
  if (o.iterations > 0 && o.use_groute) pinopt_report_groute_use();
  if (o.zone_pin) unzone_soft_pins();
}
