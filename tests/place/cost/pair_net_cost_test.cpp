// The placement model's pair-net and weighted-net costs on small pictures.
// The pair: C at cell (0, 0),
// D at (3, 4) and E at (3, 6), the net's connections C-D and D-E.
#include <gtest/gtest.h>

#include <climits>

#include "database/guide.h"
#include "database/net.h"
#include "database/term.h"
#include "place/cost/fixture.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"
#include "place/model/place_net_costs.h"

namespace {

struct pair_case {
  const char* what;
  bool paired, power;
  bool d_placed, e_placed;
  int pin_count;  // 0: the pins given
  double cost;
};

}  // namespace

TEST(PlaceModelNetCosts, APairNetPricesEveryConnectionWithBothEndsPositioned) {
  const pair_case cases[] = {
      {"both connections positioned", true, false, true, true, 0, 30.0 * (7 + 2)},
      {"the priced part counts though unplaced; an unplaced end leaves its connection out", true, false, true, false, 0, 30.0 * 7},
      {"an unplaced middle part leaves both connections out", true, false, false, true, 0, 0.0},
      {"a net outside a pair", false, false, true, true, 0, 0.0},
      {"a power net", true, true, true, true, 0, 0.0},
      {"a net beyond the pin limit", true, false, true, true, 500, 0.0},
  };
  for (const pair_case& k : cases) {
    SCOPED_TRACE(k.what);
    conn_fixture f;
    const int im = f.image("r", 1, 1);
    const int c = f.comp("C", im, 0, 0, false);
    const int d = f.comp("D", im, 3, 4, k.d_placed);
    const int e = f.comp("E", im, 3, 6, k.e_placed);
    const int n = f.net("p", {{c}, {d}, {e}}, k.pin_count);
    term_typ tc, td, te;
    net_typ net;
    guide_typ cd, de;
    cd.from = &tc, cd.to = &td, cd.next = &de;
    de.from = &td, de.to = &te;
    net.first_guides = &cd;
    plc_conn.pins[static_cast<size_t>(f.pin(c, n))].term = &tc;
    plc_conn.pins[static_cast<size_t>(f.pin(d, n))].term = &td;
    plc_conn.pins[static_cast<size_t>(f.pin(e, n))].term = &te;
    plc_net_rec& r = plc_conn.nets[static_cast<size_t>(n)];
    r.net = &net, r.paired = k.paired, r.power = k.power;
    EXPECT_DOUBLE_EQ(plc_pair_net_cost(n, c, 0), k.cost);
    r.net = nullptr;
  }
}

namespace {

struct weighted_case {
  const char* what;
  bool ordered, power;
  int16_t weight;
  int32_t fromto_max;  // INT32_MIN: no from-to window
  double cost;
  int violations;
  double allowance;
  double ordered_pull;  // what the weight adds to the ordered cost
};

}  // namespace

// A weighted net from C at (0, 0) to D at (3, 4) on a grid of 20 x 30 cells.
TEST(PlaceModelNetCosts, AWeightedNetPricesOnlyItsBrokenWindows) {
  const weighted_case cases[] = {
      {"no window: nothing, so the kernels pull by the weight", false, false, 2, INT32_MIN, 0.0, 0, 50.0, 0.0},
      // 7 cells against 5: 5 x 2 + 2 x 100 x 12 x 15.
      {"a from-to two cells beyond its maximum", false, false, 2, 5, 10.0 + 2 * 18000.0, 2, 50.0, 0.0},
      {"an ordered net leaves its chain pulled by the weight", true, false, 2, INT32_MIN, 0.0, 0, 50.0, 2 * 7.0},
      {"a power net", false, true, 2, 5, 0.0, 0, 0.0, 0.0},
  };
  for (const weighted_case& k : cases) {
    SCOPED_TRACE(k.what);
    conn_fixture f;
    plc_conn.set.grid_rows = 20, plc_conn.set.grid_cols = 30;
    plc_cost.pitch = 1.0;
    const int im = f.image("r", 1, 1);
    const int c = f.comp("C", im, 0, 0, false);
    const int d = f.comp("D", im, 3, 4, true);
    const int n = f.net("w", {{c}, {d}});
    plc_net_rec& r = plc_conn.nets[static_cast<size_t>(n)];
    r.weight = k.weight, r.power = k.power;
    if (k.ordered) r.flags |= plc_net_flag::kOrdered;
    if (k.fromto_max != INT32_MIN) {
      plc_fromto_rec ft;
      ft.from_pin = f.pin(c, n), ft.to_pin = f.pin(d, n);
      ft.length_rule = true, ft.max_length = k.fromto_max;
      r.fromtos.push_back(ft);
    }
    plc_cost.length_violations = 0;
    const double plain = k.ordered ? plc_cost_ordered_net(n, c, 0) : 0.0;
    plc_cost.last_ordered_cost = 0.0;
    double allowance = -1.0;
    EXPECT_DOUBLE_EQ(plc_weighted_net_cost(n, c, 0, &allowance), k.cost);
    EXPECT_EQ(plc_cost.length_violations, k.violations);
    EXPECT_DOUBLE_EQ(allowance, k.allowance);
    EXPECT_DOUBLE_EQ(plc_cost.last_ordered_cost - plain, k.ordered_pull);
  }
}
