// The engineering check of wire ends: a wire drawn from its to-terminal
// back to its from-terminal, or one whose copper does not reach an end,
// is counted; a sound wire is not, and outside the engineering view
// nothing is.
#include <gtest/gtest.h>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "route/cleanup/wire_orientation.h"
#include "runtime/run_flags.h"

namespace {

struct wire_orientation : cleanup_test {
  void TearDown() override {
    view_engr = false;
    cleanup_test::TearDown();
  }
};

TEST_F(wire_orientation, WiresRunningAgainstOrShortOfTheirEndsAreCounted) {
  struct row {
    const char* name;
    point_list points;  // from the pin at 0,0 to the pin at 200,0
    bool engineering;
    int expected;
  };
  const row rows[] = {
      {"drawn from its from-terminal", {{0, 0}, {200, 0}}, true, 0},
      {"drawn from its to-terminal", {{200, 0}, {0, 0}}, true, 1},
      {"stopping short of its to-terminal", {{0, 0}, {120, 0}}, true, 1},
      {"drawn backwards outside the engineering view", {{200, 0}, {0, 0}}, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The wires of the rows before are still there: the row's own count
    // is what its wire adds.
    view_engr = true;
    const int before = report_wire_orientation_errors();
    net_typ* n = b.net(r.name);
    zoned_wire(n, pin_at(n, 0, 0), pin_at(n, 200, 0), r.points);
    view_engr = r.engineering;
    const int after = report_wire_orientation_errors();
    EXPECT_EQ(after - (r.engineering ? before : 0), r.expected);
  }
}

}  // namespace
