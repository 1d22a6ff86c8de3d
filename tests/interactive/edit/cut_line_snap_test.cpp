// The cut mode keeps its line to the snap angle of interactive routing:
// the end point moves onto the nearest allowed direction from the start.
#include <gtest/gtest.h>

#include "interactive/route/snap.h"

namespace {

struct cut_snap_case {
  const char* name;
  int angle;
  int32_t x2, y2;          // from (100, 100)
  int32_t want_x, want_y;
};

TEST(CutLineSnap, EndPointKeepsToTheSnapAngle) {
  const cut_snap_case cases[] = {
      {"any angle keeps the point", 0, 170, 133, 170, 133},
      {"orthogonal: mostly across stays across", 1, 170, 133, 170, 100},
      {"orthogonal: mostly up stays up", 1, 120, 40, 100, 40},
      {"orthogonal: a true diagonal goes up", 1, 150, 150, 100, 150},
      {"diagonal: near 45 degrees goes diagonal", 2, 170, 150, 160, 160},
      {"diagonal: a falling line stays falling", 2, 40, 150, 45, 155},
      {"diagonal: shallow stays across", 2, 200, 130, 200, 100},
      {"diagonal: steep stays up", 2, 110, 0, 100, 0},
      {"a click stays a click", 2, 100, 100, 100, 100},
  };
  for (const cut_snap_case& c : cases) {
    int32_t x = c.x2, y = c.y2;
    snap_by_angle(100, 100, &x, &y, nullptr, nullptr, c.angle);
    EXPECT_EQ(x, c.want_x) << c.name;
    EXPECT_EQ(y, c.want_y) << c.name;
  }
}

}  // namespace
