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

namespace {

struct partner_case {
  const char* what;
  // From-tos of the net, each from one end to the other: 'D' C to D (placed),
  // 'E' C to E (unplaced), 'X' D to E (not C's), 'p' C to D without a rule.
  const char* fromtos;
  int flag;
  int first, second;  // 'D', 'E' or 0: no placed partner
  int count;
  int first_length;  // cells
};

}  // namespace

// C unplaced at (0, 0), D placed at (3, 4), E unplaced at (5, 5); ten
// database units a cell.  Every ruled connection may run 300 (30 cells).
TEST(PlaceModelNetCosts, AComponentsLengthRuledFromTosNameItsPartners) {
  const partner_case cases[] = {
      {"no from-to", "", 0, 0, 0, 0, 0},
      {"a from-to without a length rule", "p", 0, 0, 0, 0, 0},
      {"a ruled from-to to a placed part", "D", 1, 'D', 0, 1, 30},
      {"the far end not yet placed", "E", 1, 0, 0, 1, 30},
      {"a ruled from-to between two others", "X", 0, 0, 0, 0, 0},
      {"the first two of three, in order", "EDD", 1, 0, 'D', 3, 30},
  };
  for (const partner_case& k : cases) {
    SCOPED_TRACE(k.what);
    conn_fixture f;
    plc_cost.pitch = 10.0;
    const int im = f.image("r", 1, 1);
    const int c = f.comp("C", im, 0, 0, false);
    const int d = f.comp("D", im, 3, 4, true);
    const int e = f.comp("E", im, 5, 5, false);
    const int n = f.net("w", {{c}, {d}, {e}});
    plc_net_rec& r = plc_conn.nets[static_cast<size_t>(n)];
    for (const char* s = k.fromtos; *s; ++s) {
      plc_fromto_rec ft;
      ft.from_pin = f.pin(*s == 'X' ? d : c, n);
      ft.to_pin = f.pin(*s == 'E' || *s == 'X' ? e : d, n);
      ft.length_rule = *s != 'p';
      ft.max_length = 300;
      r.fromtos.push_back(ft);
    }
    auto comp_of = [&](int which) { return which == 'D' ? d : which == 'E' ? e : -1; };
    const plc_length_partners p = plc_fromto_length_partners(n, c);
    EXPECT_EQ(p.flag, k.flag);
    EXPECT_EQ(p.partner[0], comp_of(k.first));
    EXPECT_EQ(p.partner[1], comp_of(k.second));
    EXPECT_EQ(p.count, k.count);
    EXPECT_EQ(p.length[0], k.first_length);
  }
}

// The target of a discrete C between U1 at column 0 and U2 at column 20:
// 11 to each end, so the mean lies at 10, where the nearest connected pin
// (U1's, the first of the two at equal distance) takes it.  A length-ruled
// from-to to U2 weighs U2 20 more and twice in the secondary mean: the
// target moves two thirds and then ten elevenths of the way to U2, and the
// snap is left out.
TEST(PlaceModelNetCosts, ALengthPartnerPullsTheTargetOfADiscrete) {
  for (bool ruled : {false, true}) {
    SCOPED_TRACE(ruled ? "from-to ruled" : "plain nets");
    conn_fixture f;
    install_place_net_costs();
    const int im = f.image("r", 1, 1);
    const int c = f.comp("C", im, 0, 0, false);
    plc_conn.comps[static_cast<size_t>(c)].discrete = 1;
    const int u1 = f.comp("U1", im, 0, 0, true);
    const int u2 = f.comp("U2", im, 0, 20, true);
    f.net("b", {{c}, {u1}});
    const int a = f.net("a", {{c}, {u2}});
    plc_fromto_rec ft;
    ft.from_pin = f.pin(c, a), ft.to_pin = f.pin(u2, a);
    ft.length_rule = ruled, ft.max_length = 300;
    plc_conn.nets[static_cast<size_t>(a)].fromtos.push_back(ft);
    double row = -1, col = -1, cost = -1;
    int found = -1;
    plc_eval_cost(1, c, 0, -1, &row, &col, &found, 0, &cost);
    EXPECT_EQ(found, 1);
    const double mean = (0 + 20) / 2.0, third = (2 * 20 + mean) / 3;
    EXPECT_DOUBLE_EQ(col, ruled ? (10 * 20 + third) / 11 : 0.0);
  }
}

namespace {

struct chain_case {
  const char* what;
  double aspect_x;
  bool f_placed, power;
  double cost;
};

}  // namespace

// C being priced at (4, 4), D at (0, 1) and E at (0, 6) placed, F at (9, 9).
TEST(PlaceModelNetCosts, APlainNetIsPricedAsAGreedyChainFromTheOrigin) {
  const chain_case cases[] = {
      // From D, nearest the origin: E 5 cells, then C 4 + 2.
      {"an unplaced part is left out", 1.0, false, false, 5.0 + 6.0},
      // D to C 4 + 2 x 3 ties D to E 2 x 5: C comes first in the pin order;
      // then C to E 4 + 2 x 2.
      {"a tie goes to the earlier pin", 2.0, false, false, 10.0 + 8.0},
      // From E, C 4 + 2 comes before F 9 + 3; then F from C 5 + 5.
      {"a placed part joins the chain", 1.0, true, false, 5.0 + 6.0 + 10.0},
      {"a power net", 1.0, false, true, 0.0},
  };
  for (const chain_case& k : cases) {
    SCOPED_TRACE(k.what);
    conn_fixture f;
    plc_cost.aspect_weight_x = k.aspect_x;
    const int im = f.image("r", 1, 1);
    const int c = f.comp("C", im, 4, 4, false);
    const int d = f.comp("D", im, 0, 1, true);
    const int e = f.comp("E", im, 0, 6, true);
    const int g = f.comp("F", im, 9, 9, k.f_placed);
    const int n = f.net("n", {{c}, {d}, {e}, {g}});
    plc_conn.nets[static_cast<size_t>(n)].power = k.power;
    EXPECT_DOUBLE_EQ(plc_net_greedy_chain_cost(n, c, 0), k.cost);
  }
}
