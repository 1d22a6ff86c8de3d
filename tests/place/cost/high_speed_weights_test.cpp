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
