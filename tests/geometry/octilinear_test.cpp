// Octilinear clearance geometry: octagons around shapes at a margin, and
// the tests on octilinear lines and boxes.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/box.h"
#include "geometry/octilinear.h"
#include "geometry/shape.h"

namespace {

// Zips the octagon's two coordinate arrays into pairs, so that one EXPECT_EQ checks all eight
// corners and their order: up the west edge first, then clockwise with y pointing north.
std::vector<std::pair<int32_t, int32_t>> corners(const octagon_corners& o) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (int i = 0; i < 8; ++i) v.emplace_back(o.x[i], o.y[i]);
  return v;
}

using corner_list = std::vector<std::pair<int32_t, int32_t>>;

// The tangent is that of 22.5 degrees: 10 * 0.4142 = 4.14, rounded up to 5. Each straight edge
// runs that far past the box's own side, so the west edge at x = -10 goes from 0 - 5 to 50 + 5.
TEST(octagon, AroundABoxTheChamferIsTheMarginTimesTheTangentRoundedUp) {
  EXPECT_EQ(octagon_chamfer(10), 5);
  EXPECT_EQ(octagon_chamfer(0), 0);
  octagon_corners o;
  octagon_around_box(&o, box_typ(0, 0, 100, 50), 10);
  EXPECT_EQ(corners(o), (corner_list{{-10, -5}, {-10, 55}, {-5, 60}, {105, 60}, {110, 55}, {110, -5}, {105, -10}, {-5, -10}}));
}

// Half the diameter plus the margin is 20, and 20 * 0.4142 = 8.28 rounds up to 9. The 9 counts
// from the centre, so the west edge runs from 91 to 109.
TEST(octagon, AroundACircleTheRadiusJoinsTheMargin) {
  shape_typ c;
  c.setShapeKind(CIRCLE);
  c.setXYpt(100, 100);
  c.setDiameter(20);
  c.set(90, 90, 110, 110);
  octagon_corners o;
  octagon_around_shape(&o, &c, 10);
  // Margin 20 around the centre: chamfer 9.
  EXPECT_EQ(corners(o), (corner_list{{80, 91}, {80, 109}, {91, 120}, {109, 120}, {120, 109}, {120, 91}, {109, 80}, {91, 80}}));
}

// The insets agree with the chamfer of margin plus half width, less the half width of 10 and not
// below 0: margin 10 gives 9 - 10, so 0, and margin 30 gives 17 - 10 = 7.
TEST(octagon, AroundAWidePathTheChamfersStartLevelWithTheOutlineForASmallMargin) {
  shape_typ p;
  p.setShapeKind(PATH);
  p.setXYpt(0, 0);
  p.setXYsize(100, 0);
  p.setDiameter(20);
  p.setDirFromPoints();
  p.updateBox();
  const struct {
    int32_t margin;
    int32_t inset;
  } rows[] = {{10, 0}, {30, 7}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.margin);
    octagon_corners o;
    octagon_around_shape(&o, &p, r.margin);
    const int32_t a = r.margin, i = r.inset;
    // The outline's corners: the box of the ends grown by half the width.
    const int32_t xl = p.xlo, xr = p.xhi;
    EXPECT_EQ(corners(o), (corner_list{{-10 - a, -10 - i},
                                       {-10 - a, 10 + i},
                                       {xl - i, 10 + a},
                                       {xr + i, 10 + a},
                                       {110 + a, 10 + i},
                                       {110 + a, -10 - i},
                                       {xr + i, -10 - a},
                                       {xl - i, -10 - a}}));
  }
}

TEST(octagon, SquaringMakesEveryChamferFortyFiveDegreesByLengtheningTheEdges) {
  octagon_corners o;
  octagon_around_box(&o, box_typ(0, 0, 100, 50), 10);
  // The north-west chamfer made too tall and the south-east one too wide.
  o.y[1] = 45;
  o.x[6] = 95;
  // The spoiled chamfers are 5 by 15 and 15 by 5. Both must return to 5 by 5 by moving the changed
  // coordinate outwards, which lengthens the west and the south edge.
  square_octagon_chamfers(&o);
  EXPECT_EQ(o.y[1], 55);
  EXPECT_EQ(o.x[6], 105);
  for (int i = 0; i < 8; ++i) {
    const int j = (i + 1) % 8;
    const int32_t dx = std::abs(o.x[j] - o.x[i]), dy = std::abs(o.y[j] - o.y[i]);
    EXPECT_TRUE(dx == 0 || dy == 0 || dx == dy) << i;
  }
}

// For collinear segments the result depends on the argument order: an end of the first on the
// second counts as meeting, while a second segment lying wholly inside the first does not.
TEST(octilinear_lines, SegmentsMeetWhereTheyCrossOrTouch) {
  const struct {
    const char* what;
    octo_point a1, a2, b1, b2;
    bool meet;
    octo_point at;
  } rows[] = {
      {"two diagonals crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
      {"an axis and a diagonal", {0, 4}, {20, 4}, {0, 0}, {10, 10}, true, {4, 4}},
      {"touching ends", {0, 0}, {10, 0}, {10, 0}, {10, 10}, true, {10, 0}},
      {"parallel", {0, 0}, {10, 0}, {0, 5}, {10, 5}, false, {}},
      {"apart on one line", {0, 0}, {10, 0}, {20, 0}, {30, 0}, false, {}},
      {"collinear, the first's start on the second", {5, 0}, {30, 0}, {0, 0}, {10, 0}, true, {5, 0}},
      {"collinear, the first's end on the second", {-5, 0}, {5, 0}, {0, 0}, {10, 0}, true, {5, 0}},
      {"collinear, the second inside the first", {0, 0}, {100, 0}, {20, 0}, {50, 0}, false, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // No row expects a negative coordinate, so a point left unwritten by a reported meeting fails
    // the comparison.
    octo_point at{-1, -1};
    EXPECT_EQ(octilinear_crossing(&at, r.a1, r.a2, r.b1, r.b2), r.meet);
    if (r.meet) {
      EXPECT_EQ(at.x, r.at.x);
      EXPECT_EQ(at.y, r.at.y);
    }
  }
}

// The side is taken looking from the first line point to the second, with y pointing north. A
// point on the line, such as (5, 0), is on neither side.
TEST(octilinear_lines, LeftOfANorthLineIsWestAndLeftOfAnEastLineIsNorth) {
  EXPECT_TRUE(point_left_of_line({-1, 5}, {0, 0}, {0, 10}));
  EXPECT_TRUE(point_right_of_line({1, 5}, {0, 0}, {0, 10}));
  EXPECT_TRUE(point_left_of_line({5, 1}, {0, 0}, {10, 0}));
  EXPECT_FALSE(point_left_of_line({5, 0}, {0, 0}, {10, 0}));
  EXPECT_FALSE(point_right_of_line({5, 0}, {0, 0}, {10, 0}));
  EXPECT_TRUE(point_left_of_line({0, 5}, {0, 0}, {10, 10}));
}

// The distance is the straight one between the nearest points: gaps of 3 and 4 give 5. Where the
// boxes overlap along one axis only the other gap counts, and touching or nested boxes give 0.
TEST(octilinear_lines, TheGapOfTwoBoxesIsTheirDistance) {
  EXPECT_EQ(box_separation(box_typ(0, 0, 10, 10), box_typ(13, 14, 20, 20)), 5);
  EXPECT_EQ(box_separation(box_typ(0, 0, 10, 10), box_typ(10, 0, 20, 10)), 0);
  EXPECT_EQ(box_separation(box_typ(0, 0, 10, 10), box_typ(5, 5, 8, 8)), 0);
  EXPECT_EQ(box_separation(box_typ(0, 0, 10, 10), box_typ(17, 5, 20, 30)), 7);
  EXPECT_EQ(box_separation(box_typ(0, 20, 10, 30), box_typ(5, 0, 8, 8)), 12);
}

}  // namespace
