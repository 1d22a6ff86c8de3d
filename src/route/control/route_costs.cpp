#include "route/control/route_costs.h"

#include "database/design.h"

route_cost_table route_costs;
router_cost_record user_costs;
router_cost_record user_taxes;

// Stand-in until the pass drivers complete the table (set_route_costs with
// the via adjustment, the user's cost and tax overrides and the derived
// costs): the table holds the defaults of a pass.
void reset_route_costs(route_cost_table& table) {
  route_cost_table fresh;
  fresh.fanout_length_factor = table.fanout_length_factor;
  fresh.fanout_via = table.fanout_via;
  fresh.cycle_cost = table.cycle_cost;
  fresh.current_cost = table.current_cost;
  fresh.overlap = table.overlap;
  fresh.cost_limit = table.cost_limit;
  if (is_ic_mode()) {
    fresh.wrong_way = fresh.wrong_way2 = 30.0;
    fresh.via = 20;
  }
  table = fresh;
}
