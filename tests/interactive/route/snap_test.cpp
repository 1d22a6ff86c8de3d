// The snap angle of routing by hand: a point keeps to the axes, or to the
// axes and diagonals, relative to the route's current point; the direction
// it keeps to says which of its coordinates a later grid snap may move.
#include <gtest/gtest.h>

#include "interactive/route/snap.h"

namespace {

struct snap_case {
  const char* name;
  int angle;
  int32_t dx, dy;  // from (1000, 2000)
  int32_t want_dx, want_dy;
  int direction;  // handed to the callback; -1 when it is not called
};

TEST(SnapByAngle, KeepsToTheAngleAroundTheAnchor) {
  const snap_case cases[] = {
      {"all angles keep the point", 0, 37, -11, 37, -11, kSnapAny},
      // An anchor off the grid keeps the pointer on it: no later snap.
      {"a point on the anchor is left alone", 2, 0, 0, 0, 0, -1},
      {"a point on the anchor at all angles too", 0, 0, 0, 0, 0, -1},
      {"orthogonal, mostly across", 1, 30, 7, 30, 0, kSnapHorizontal},
      {"orthogonal, equal moves go vertical", 1, 10, 10, 0, 10, kSnapVertical},
      {"orthogonal, mostly down", 1, -3, -40, 0, -40, kSnapVertical},
      // 25 is above 10 x 2.4142135622162813, 24 is not.
      {"diagonal, steep goes vertical", 2, 10, 25, 0, 25, kSnapVertical},
      {"diagonal, just below steep goes diagonal", 2, 10, 24, 17, 17, kSnapRising},
      {"diagonal, just above shallow goes diagonal", 2, 10, 5, 8, 8, kSnapRising},
      // 4 is not above 10 x 0.4142135624.
      {"diagonal, shallow goes across", 2, 10, 4, 10, 0, kSnapHorizontal},
      {"diagonal, falling to the right", 2, 10, -8, 9, -9, kSnapFalling},
      {"diagonal, rising to the left", 2, -10, -8, -9, -9, kSnapRising},
      {"diagonal, falling to the left", 2, -10, 9, -9, 9, kSnapFalling},
  };
  for (const snap_case& c : cases) {
    int32_t x = 1000 + c.dx, y = 2000 + c.dy;
    int seen = -1;
    auto record = [](int32_t, int32_t, int direction, void* arg) { *static_cast<int*>(arg) = direction; };
    EXPECT_EQ(snap_by_angle(1000, 2000, &x, &y, &seen, record, c.angle), c.direction < 0 ? kSnapAny : c.direction)
        << c.name;
    EXPECT_EQ(seen, c.direction) << c.name;
    EXPECT_EQ(x - 1000, c.want_dx) << c.name;
    EXPECT_EQ(y - 2000, c.want_dy) << c.name;
  }
}

struct apply_case {
  const char* name;
  int direction;
  int32_t cx, cy;  // where the snap function puts (100, 100)
  int32_t want_x, want_y;
};

// The snap function of the table: the point goes to the row's candidate.
int32_t candidate_x = 0, candidate_y = 0;
bool to_candidate(int32_t* x, int32_t* y) {
  *x = candidate_x, *y = candidate_y;
  return true;
}

TEST(SnapAlongKind, TakesOfTheSnapOnlyWhatKeepsTheLine) {
  const apply_case cases[] = {
      {"any direction takes the candidate", kSnapAny, 104, 97, 104, 97},
      {"vertical moves y only", kSnapVertical, 104, 97, 100, 97},
      {"horizontal moves x only", kSnapHorizontal, 104, 97, 104, 100},
      {"rising diagonal by the smaller move", kSnapRising, 104, 107, 104, 104},
      {"falling diagonal by the smaller move", kSnapFalling, 97, 110, 97, 103},
  };
  for (const apply_case& c : cases) {
    int32_t x = 100, y = 100;
    candidate_x = c.cx, candidate_y = c.cy;
    EXPECT_EQ(snap_along_kind(&x, &y, c.direction, to_candidate), c.direction) << c.name;
    EXPECT_EQ(x, c.want_x) << c.name;
    EXPECT_EQ(y, c.want_y) << c.name;
  }
}

}  // namespace
