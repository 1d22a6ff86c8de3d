// The placement model's pair-net cost on a small picture: C at cell (0, 0),
// D at (3, 4) and E at (3, 6), the net's connections C-D and D-E.
#include <gtest/gtest.h>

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
