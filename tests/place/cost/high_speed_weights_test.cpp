// The high-speed weights of a net with one length-ruled from-to connection
// between C and D on a grid of 100 x 100 cells (one database unit a cell):
// the window's minimum sets the weight, a maximum alone marks the net -1, a
// pair adds 2, and the run's mode chooses the factors.
#include <gtest/gtest.h>

#include <climits>

#include "place/cost/fixture.h"
#include "place/engine/connectivity.h"
#include "place/engine/high_speed_weights.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"

namespace {

struct weight_case {
  const char* what;
  int32_t max_length, min_length;
  bool placed;  // both ends
  bool paired;
  int mode, small_pass;
  int weight;
  int length_nets;
};

}  // namespace

TEST(PlaceHighSpeedWeights, ALengthRuledConnectionWeighsItsNetByItsWindow) {
  const weight_case cases[] = {
      // B = 100 cells, C = 100 / 200 = 0.5: 0.5 x 20 / (0.5 x 2 pins).
      {"a minimum, both ends unplaced", INT32_MIN, 100, false, false, 7, 0, 10, 1},
      // Both ends placed: F = 200 / (4 x 100) = 0.5, raised to 2.
      {"a minimum, both ends placed", INT32_MIN, 100, true, false, 7, 0, 2, 1},
      // A discrete run keeps B and weighs by 0.25.
      {"a minimum in a discrete run", INT32_MIN, 100, true, false, 50, 0, 5, 1},
      {"a minimum in the small components' interchange", INT32_MIN, 100, false, false, 60, 1, 5, 1},
      {"a minimum in the large components' interchange", INT32_MIN, 100, false, false, 60, 0, 10, 1},
      {"a maximum alone", 300, 0, false, false, 7, 0, -1, 0},
      {"a maximum alone on a pair", 300, INT32_MIN, false, true, 7, 0, 1, 0},
      {"a pair without a window", INT32_MIN, INT32_MIN, false, true, 7, 0, 2, 0},
      {"no window", INT32_MIN, INT32_MIN, false, false, 7, 0, 0, 0},
  };
  const plc_engine_state saved = plc_engine;
  for (const weight_case& k : cases) {
    SCOPED_TRACE(k.what);
    conn_fixture f;
    plc_conn.set.grid_rows = plc_conn.set.grid_cols = 100;
    plc_cost.pitch = 1.0;
    plc_engine.mode_code = k.mode, plc_engine.small_pass = k.small_pass, plc_engine.high_speed = 1;
    const int im = f.image("r", 1, 1);
    const int c = f.comp("C", im, 0, 0, k.placed);
    const int d = f.comp("D", im, 30, 40, k.placed);
    const int n = f.net("w", {{c}, {d}});
    plc_net_rec& r = plc_conn.nets[static_cast<size_t>(n)];
    r.paired = k.paired;
    plc_fromto_rec ft;
    ft.from_pin = f.pin(c, n), ft.to_pin = f.pin(d, n);
    ft.length_rule = true;
    ft.max_length = k.max_length, ft.min_length = k.min_length;
    r.fromtos.push_back(ft);
    plc_high_speed_weights();
    EXPECT_EQ(r.weight, k.weight);
    EXPECT_EQ(plc_engine.length_net_count, k.length_nets);
  }
  plc_engine = saved;
}

namespace {

struct edge_case {
  const char* what;
  int row, col;  // D's cell
  bool fixed, power;
  int16_t weight;
  int pin_count;  // 0: the two pins
  int want;
};

}  // namespace

// A net from C in the middle of a grid of 100 x 100 cells (numbered from 1)
// to D: a fixed D near an edge weighs the net by 200 over its distances from
// the nearest edges, each at least 2.
TEST(PlaceHighSpeedWeights, AWeightedNetToAFixedPartNearTheEdgeWeighsMore) {
  const edge_case cases[] = {
      {"in a corner: 200 / (2 + 2)", 1, 1, true, false, 2, 0, 2 + 50},
      {"in the far corner", 100, 100, true, false, 2, 0, 2 + 50},
      {"in the middle: 200 / (49 + 49)", 50, 50, true, false, 2, 0, 2 + 2},
      {"by one edge: 200 / (2 + 10)", 11, 100, true, false, 2, 0, 2 + 16},
      {"a net with a maximum only", 1, 1, true, false, -1, 0, -1 + 50},
      {"a part that is not fixed", 1, 1, false, false, 2, 0, 2},
      {"a net without weight", 1, 1, true, false, 0, 0, 0},
      {"a net beyond the small-net limit", 1, 1, true, false, 2, 36, 2},
      {"a power net", 1, 1, true, true, 2, 0, 2},
  };
  for (const edge_case& k : cases) {
    SCOPED_TRACE(k.what);
    conn_fixture f;
    plc_conn.set.grid_rows = plc_conn.set.grid_cols = 100;
    const int im = f.image("r", 1, 1);
    const int c = f.comp("C", im, 50, 50, false);
    const int d = f.comp("D", im, k.row, k.col, true);
    plc_conn.comps[static_cast<size_t>(d)].fixed = k.fixed;
    const int n = f.net("w", {{c}, {d}}, k.pin_count);
    plc_net_rec& r = plc_conn.nets[static_cast<size_t>(n)];
    r.weight = k.weight, r.power = k.power;
    plc_edge_net_weights();
    EXPECT_EQ(r.weight, k.want);
  }
}

// The high-speed set-up adds the edge weights last: a pair's net to a fixed
// part in a corner.
TEST(PlaceHighSpeedWeights, TheSetUpAddsTheEdgeWeights) {
  const plc_engine_state saved = plc_engine;
  conn_fixture f;
  plc_conn.set.grid_rows = plc_conn.set.grid_cols = 100;
  plc_engine.mode_code = 7, plc_engine.small_pass = 0, plc_engine.high_speed = 1;
  const int im = f.image("r", 1, 1);
  const int c = f.comp("C", im, 50, 50, false);
  const int d = f.comp("D", im, 1, 1, true);
  plc_conn.comps[static_cast<size_t>(d)].fixed = true;
  const int n = f.net("p", {{c}, {d}});
  plc_conn.nets[static_cast<size_t>(n)].paired = true;
  plc_high_speed_weights();
  EXPECT_EQ(plc_conn.nets[static_cast<size_t>(n)].weight, 2 + 50);
  plc_engine = saved;
}
