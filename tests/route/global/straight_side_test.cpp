// The straight side of a shape that faces the centre of its owner's box:
// the edge parallel to the axis nearest that centre, given by its side code.
#include <gtest/gtest.h>

#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/global/straight_side.h"

namespace {

TEST(straight_side, TheEdgeAlongTheAxisNearestTheOwnersCentreGivesItsSide) {
  struct side_case {
    const char* name;
    box_typ owner;
    int axis;  // 0: chosen from the owner's box
    int side;
  } cases[] = {
      // The shape is always the pad (0, 0, 100, 40).
      {"owner on the right, vertical edges", {60, 0, 100, 40}, 2, 3},
      {"owner on the left, vertical edges", {0, 0, 30, 40}, 2, 4},
      {"owner high, horizontal edges", {0, 30, 100, 40}, 1, 1},
      {"owner low, horizontal edges", {0, 0, 100, 10}, 1, 2},
      // Centred: both vertical edges are as near, the left comes first.
      {"centred tie", {0, 0, 100, 40}, 2, 4},
      // A wide owner compares the vertical edges, a tall or square one the
      // horizontal ones.
      {"wide owner picks vertical edges", {70, 0, 100, 20}, 0, 3},
      {"tall owner picks horizontal edges", {0, 0, 15, 20}, 0, 2},
      {"square owner picks horizontal edges", {0, 20, 20, 40}, 0, 1},
  };
  shape_typ pad;
  pad.setShapeKind(RECTANGLE);
  pad.xlo = 0, pad.ylo = 0, pad.xhi = 100, pad.yhi = 40;
  for (const side_case& k : cases) {
    SCOPED_TRACE(k.name);
    const int axis = k.axis ? k.axis : straight_side_axis(k.owner);
    EXPECT_EQ(nearest_straight_side(&pad, k.owner, axis), k.side);
  }
}

// A pin leaves by the edge of its pad nearest its point, every edge taken.
TEST(straight_side, ThePadEdgeNearestThePinsPointGivesItsSide) {
  struct point_case {
    const char* name;
    int32_t x, y;
    int side;
  } cases[] = {
      {"near the top", 50, 35, 1},
      {"near the bottom", 50, 3, 2},
      {"near the right", 95, 20, 3},
      {"near the left", 2, 20, 4},
      // The centre lies 20 from top and bottom and 50 from the sides.
      {"centred", 50, 20, 1},
      // An offset pin point outside the pad still finds the nearest edge.
      {"beyond the right", 110, 20, 3},
  };
  shape_typ pad;
  pad.setShapeKind(RECTANGLE);
  pad.xlo = 0, pad.ylo = 0, pad.xhi = 100, pad.yhi = 40;
  for (const point_case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(nearest_straight_side_to_point(&pad, k.x, k.y), k.side);
  }
}

TEST(straight_side, AShapeWithoutStraightEdgesHasNoSide) {
  shape_typ round;
  round.setShapeKind(CIRCLE);
  round.xlo = 0, round.ylo = 0, round.xhi = 40, round.yhi = 40;
  round.xpt = 20, round.ypt = 20, round.diameter = 40;
  EXPECT_EQ(nearest_straight_side(&round, box_typ(0, 0, 40, 40), 1), 0);
  EXPECT_EQ(nearest_straight_side_to_point(&round, 20, 38), 0);
  EXPECT_EQ(nearest_straight_side(static_cast<const shape_typ*>(nullptr), box_typ(0, 0, 40, 40), 1), 0);
}

}  // namespace
