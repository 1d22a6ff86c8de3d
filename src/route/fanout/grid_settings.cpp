/*
 * Works out the via pitches that let two wires, or one, pass between neighbouring vias. The layer
 * rules are checked first, then one via is chosen for the whole stack and each layer adds a
 * candidate pitch for either case. One value per case is picked, held to the wire grid and rounded
 * up. Without a via the caller gets its own via grid back.
 */
#include "route/fanout/grid_settings.h"

#include <algorithm>
#include <map>

#include "database/layers.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "route/fanout/via_table.h"
#include "rules/layer_rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

grid_settings route_grids;

namespace {

// The most frequent value, the larger one on a tie.
int32_t most_frequent(const std::vector<int32_t>& values) {
  std::map<int32_t, int> seen;
  for (int32_t v : values) ++seen[v];
  int32_t best = 0;
  int most = 0;
  // The map runs in ascending order, so >= lets the larger value win a tie.
  for (const auto& [v, n] : seen)
    if (n >= most) best = v, most = n;
  return best;
}

int32_t round_up(int32_t v, int32_t step) { return step > 0 ? (v + step - 1) / step * step : v; }

}  // namespace

between_via_grids compute_between_via_grids(int32_t wire_grid, int32_t via_grid) {
  between_via_grids g{via_grid, via_grid};
  const int n = design_layer_count;
  // A layer rule names only what it changes: the width and clearances a
  // layer routes with are its working rule's, made afresh from the PCB rule.
  check_layer_width_rules();
  term_typ* via = n > 0 ? select_via_for_layers(1, n) : nullptr;
  if (!via) {
    if (n > 0) emit_message("routeNoVia");
    return g;
  }
  int32_t size = 0;
  via_size_and_layers(via, &size, nullptr, nullptr, nullptr);
  const bool traced = log_level > 1;
  std::vector<int32_t> two, one;
  for (int z = 1; z <= n; ++z) {
    const rule_typ* r = layer_working_rule(z);
    const int32_t width = r->width;
    const int32_t wire_wire = scaled(r->clearance[RULE_WIRE][RULE_WIRE]);
    const int32_t via_wire = scaled(r->clearance[RULE_VIA][RULE_WIRE]);
    // Centre to centre, half a via at each end adds up to one size: width 200, both clearances 150
    // and size 600 give 150 + 300 + 400 + 600 = 1450, and 1100 for one wire.
    two.push_back(wire_wire + 2 * via_wire + 2 * width + size);
    one.push_back(width + 2 * via_wire + size);
    if (traced)
      out_printf("## twobet[%d] = %d, %7.4f, onebet[%d] = %d, %7.4f\n", z, two.back(), to_user_units(two.back()), z,
                 one.back(), to_user_units(one.back()));
  }
  int32_t d = 0, e = 0;
  if (n >= 4) {
    // From four layers up the commonest need decides instead of the largest, but d still covers
    // the widest one-wire need, which keeps it at or above e.
    d = std::max(most_frequent(two), *std::max_element(one.begin(), one.end()));
    e = most_frequent(one);
  } else {
    e = *std::max_element(one.begin(), one.end());
    d = std::max(*std::max_element(two.begin(), two.end()), e);
  }
  d = std::max(d, wire_grid);
  e = std::max(e, wire_grid);
  if (traced) {
    out_printf("## temp_twobet = %d, %7.4f\n", d, to_user_units(d));
    out_printf("## temp_onebet = %d, %7.4f\n", e, to_user_units(e));
  }
  if (d < 0 || e < 0) return g;
  // With a step of 100, 1450 becomes 1500; a step of 0 or less leaves the value as it is.
  const int32_t step = via_grid > 0 ? via_grid : wire_grid;
  g.two_between = round_up(d, step);
  g.one_between = round_up(e, step);
  if (traced) {
    out_printf("## one_between = %d, %7.4f\n", g.one_between, to_user_units(g.one_between));
    out_printf("## two_between = %d, %7.4f\n", g.two_between, to_user_units(g.two_between));
  }
  return g;
}
