// The tests the crossing moves make before they rewire anything.
#include <gtest/gtest.h>

#include "database/routing/router_state.h"
#include "route/cleanup/cleanup_fixture.h"
#include "route/cleanup/untangle_crossings.h"
#include "route/control/routing_params.h"
#include "runtime/units.h"

namespace {

struct untangle_moves_test : cleanup_test {
  int saved_phase = 0;
  void SetUp() override {
    cleanup_test::SetUp();
    saved_phase = route_attempt.phase;
  }
  void TearDown() override {
    route_attempt.phase = saved_phase;
    cleanup_test::TearDown();
  }
};

// The via stands at the origin; the crossing and the foot lie along the
// axes at the distances given, the wire's other end far off or next to the
// crossing.
TEST_F(untangle_moves_test, AViaMovePaysWhereTheCrossingLiesFarFromTheVia) {
  const int32_t far = 100 * pseudo_inch;
  const int32_t near = pseudo_inch / 10 - 1;
  struct move_case {
    const char* name;
    int32_t crossing, foot;
    bool start_at_crossing;
    int phase, move_set;
    bool worthwhile;
  } cases[] = {
      {"foot on the via", 500, 0, false, 1, 32, true},
      {"ratio 5", 500, 100, false, 1, 32, false},
      {"ratio 20", 2000, 100, false, 1, 32, true},
      {"ratio 10", 1000, 100, false, 1, 32, false},
      {"ratio 10, converging, pin swaps", 1000, 100, false, 2, 32 | 256, true},
      {"ratio 10, converging, no pin swaps", 1000, 100, false, 2, 32, false},
      {"ratio 10, start at the crossing", 1000, 100, true, 1, 32, true},
      {"ratio 5, start at the crossing", 500, 100, true, 1, 32, false},
  };
  for (const move_case& c : cases) {
    net_typ* n = b.net(c.name);
    term_typ* via = via_at(n, 0, 0);
    term_typ* start = pin_at(n, c.start_at_crossing ? c.crossing + near : far, 0);
    wire_typ* w = zoned_wire(n, start, via, {{start->x, 0}, {0, 0}});
    route_attempt.phase = c.phase;
    EXPECT_EQ(via_move_worthwhile(via, w, c.crossing, 0, 0, c.foot, c.move_set), c.worthwhile) << c.name;
  }
}

}  // namespace
