// The kernels of fitting a copied route: the parallel test that qualifies
// a target against the template, and the move of a chain's end onto a
// target's point.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "interactive/edit/copy_route.h"

namespace {

TEST(CopyFit, DirectionsParallelWithinEighteenDegrees) {
  const double pi = std::acos(-1.0);
  struct parallel_case {
    const char* name;
    double degrees;  // of the second vector, the first running east
    bool parallel;
  };
  const parallel_case cases[] = {
      {"the same direction", 0, true},
      {"17 degrees off", 17, true},
      {"19 degrees off", 19, false},
      {"at right angles", 90, false},
      {"opposite", 180, true},
      {"opposite, 17 degrees off", 197, true},
      {"17 degrees below east", -17, true},
      {"19 degrees below east", -19, false},
  };
  for (const parallel_case& c : cases) {
    const double r = c.degrees * pi / 180.0;
    EXPECT_EQ(directions_parallel(1000, 0, 1000 * std::cos(r), 1000 * std::sin(r)), c.parallel) << c.name;
  }
  // A vertical vector's dx of 0 counts as 1: north and south agree.
  EXPECT_TRUE(directions_parallel(0, 100, 0, -100));
  EXPECT_FALSE(directions_parallel(0, 100, 100, 0));
}

std::vector<copy_segment> path(const std::vector<int32_t>& points) {
  std::vector<copy_segment> c;
  for (size_t i = 0; i + 3 < points.size(); i += 2)
    c.push_back({points[i], points[i + 1], points[i + 2], points[i + 3], 10, 1});
  return c;
}

std::vector<int32_t> points(const std::vector<copy_segment>& c) {
  std::vector<int32_t> p{c.front().x1, c.front().y1};
  for (const copy_segment& s : c) p.insert(p.end(), {s.x2, s.y2});
  return p;
}

TEST(CopyFit, AdjustFromToJoinsTheFirstCrossingSegment) {
  struct adjust_case {
    const char* name;
    std::vector<int32_t> chain;
    bool at_end;
    int32_t x, y;
    bool moved;
    std::vector<int32_t> want;  // the chain after (unchanged when not moved)
  };
  const adjust_case cases[] = {
      {"start slid along the next segment", {0, 0, 100, 0, 100, 100}, false, 0, 10, true, {0, 10, 100, 10, 100, 100}},
      {"end slid along the segment before", {0, 0, 100, 0, 100, 100}, true, 90, 100, true, {0, 0, 90, 0, 90, 100}},
      {"a collinear next segment moves along to the one after", {0, 0, 100, 0, 150, 0, 150, 100}, false, 0, 10, true,
       {0, 10, 100, 10, 150, 10, 150, 100}},
      {"moved away from every later segment", {0, 0, 100, 0, 100, 100, 200, 100}, false, 0, -10, false,
       {0, 0, 100, 0, 100, 100, 200, 100}},
      {"already there", {0, 0, 100, 0, 100, 100}, false, 0, 0, false, {0, 0, 100, 0, 100, 100}},
      {"no segment crosses", {0, 0, 100, 0, 200, 0}, false, 0, 10, false, {0, 0, 100, 0, 200, 0}},
  };
  for (const adjust_case& c : cases) {
    std::vector<copy_segment> chain = path(c.chain);
    EXPECT_EQ(adjust_fromto(chain, c.at_end, c.x, c.y), c.moved) << c.name;
    EXPECT_EQ(points(chain), c.want) << c.name;
  }
}

}  // namespace
