#include "route/fanout/grid_settings.h"

#include <algorithm>
#include <map>

#include "database/layers.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "route/fanout/via_table.h"
#include "runtime/messages.h"

grid_settings route_grids;

namespace {

// The most frequent value, the larger one on a tie.
int32_t most_frequent(const std::vector<int32_t>& values) {
  std::map<int32_t, int> seen;
  for (int32_t v : values) ++seen[v];
  int32_t best = 0;
  int most = 0;
  for (const auto& [v, n] : seen)
    if (n >= most) best = v, most = n;
  return best;
}

int32_t round_up(int32_t v, int32_t step) { return step > 0 ? (v + step - 1) / step * step : v; }

}  // namespace

between_via_grids compute_between_via_grids(int32_t wire_grid, int32_t via_grid) {
  between_via_grids g{via_grid, via_grid};
  const int n = design_layer_count;
  term_typ* via = n > 0 ? select_via_for_layers(1, n) : nullptr;
  if (!via) {
    if (n > 0) emit_message("routeNoVia");
    return g;
  }
  int32_t size = 0;
  via_size_and_layers(via, &size, nullptr, nullptr, nullptr);
  std::vector<int32_t> two, one;
  for (int z = 1; z <= n; ++z) {
    const layer_typ* l = layer_record(z);
    const rule_typ* r = l && l->layer_rule ? l->layer_rule : pcb_design_rule;
    const int32_t width = r ? r->width : 0;
    const int32_t wire_wire = r ? scaled(r->clearance[RULE_WIRE][RULE_WIRE]) : 0;
    const int32_t via_wire = r ? scaled(r->clearance[RULE_VIA][RULE_WIRE]) : 0;
    two.push_back(wire_wire + 2 * via_wire + 2 * width + size);
    one.push_back(width + 2 * via_wire + size);
  }
  int32_t d = 0, e = 0;
  if (n >= 4) {
    d = std::max(most_frequent(two), *std::max_element(one.begin(), one.end()));
    e = most_frequent(one);
  } else {
    e = *std::max_element(one.begin(), one.end());
    d = std::max(*std::max_element(two.begin(), two.end()), e);
  }
  d = std::max(d, wire_grid);
  e = std::max(e, wire_grid);
  if (d < 0 || e < 0) return g;
  const int32_t step = via_grid > 0 ? via_grid : wire_grid;
  g.two_between = round_up(d, step);
  g.one_between = round_up(e, step);
  return g;
}
