// The geometry of lengthening a connection: the ring around two close
// terminals in which a far via may stand, its eight candidate areas kept
// inside the board and on the via grid, the choice among found sites, and a
// detour cut to the length still missing.
#include <gtest/gtest.h>

#include <vector>

#include "route/control/length_stretching.h"

namespace {

TEST(FarVias, TheRingLiesBetweenTheMinimumAndTheMaximumLength) {
  const struct {
    int32_t minimum, maximum, manhattan, inch;
    int32_t inner, outer;
  } cases[] = {
      {200, 0, 10, 1000, 85, 335},    // no maximum: a quarter inch beyond the inner ring
      {200, 400, 10, 1000, 85, 175},  // 0.45 x (400 - 10)
      {200, -1, 10, 1000, 85, 335},
      {1000, 1000, 0, 1000, 450, 450},
  };
  for (const auto& c : cases) {
    const far_via_ring r = far_via_ring_for(c.minimum, c.maximum, c.manhattan, c.inch);
    EXPECT_EQ(r.inner, c.inner) << c.minimum << "/" << c.maximum;
    EXPECT_EQ(r.outer, c.outer) << c.minimum << "/" << c.maximum;
  }
}

TEST(FarVias, EightAreasSurroundTheTerminalsBoxAtTheRingsDistance) {
  const std::vector<far_via_area> areas = far_via_areas(100, 200, 110, 200, {85, 335});
  ASSERT_EQ(areas.size(), 8u);
  for (const far_via_area& a : areas) {
    // Every point of an area lies between inner and outer outside the box.
    const int32_t dx = a.xhi < 100 ? 100 - a.xhi : a.xlo > 110 ? a.xlo - 110 : 0;
    const int32_t dy = a.yhi < 200 ? 200 - a.yhi : a.ylo > 200 ? a.ylo - 200 : 0;
    EXPECT_EQ(dx + dy, 85) << "near end of area " << a.xlo << "," << a.ylo;
    EXPECT_EQ((a.xhi - a.xlo) + (a.yhi - a.ylo), 250);
  }
  EXPECT_EQ(areas[0].xlo, 100 - 335);
  EXPECT_EQ(areas[0].xhi, 100 - 85);
  EXPECT_EQ(areas[3].ylo, 200 + 85);
  EXPECT_EQ(areas[3].xlo, 110);
}

TEST(FarVias, AreasAreClampedIntoTheBoardAndSnappedInward) {
  const int32_t inch = 1000;
  const struct {
    far_via_area in;
    int32_t step;
    far_via_area out;
    bool empty;
  } cases[] = {
      {{-300, 50, -20, 50}, 0, {0, 50, 500, 50}, false},         // wholly left: half an inch inside
      {{3900, 60, 4300, 60}, 0, {3900, 60, 4000, 60}, false},    // beyond the right side: cut there
      {{4100, 60, 4300, 60}, 0, {3500, 60, 4000, 60}, false},    // starts beyond it: half an inch back
      {{13, 27, 47, 27}, 10, {20, 30, 40, 20}, true},            // a line between grid rows is empty
      {{13, 20, 47, 20}, 10, {20, 20, 40, 20}, false},
  };
  for (const auto& c : cases) {
    const far_via_area a = clamp_far_via_area(c.in, 0, 0, 4000, 4000, inch, c.step, 0, c.step, 0);
    EXPECT_EQ(a.xlo, c.out.xlo) << c.in.xlo;
    EXPECT_EQ(a.xhi, c.out.xhi) << c.in.xlo;
    EXPECT_EQ(a.ylo, c.out.ylo) << c.in.xlo;
    EXPECT_EQ(a.yhi, c.out.yhi) << c.in.xlo;
    EXPECT_EQ(a.empty(), c.empty) << c.in.xlo;
  }
}

TEST(FarVias, TheSiteClosestToAQuarterOfTheMinimumFromTheSameSideWins) {
  const struct {
    int32_t d, kept;
    bool better;
  } cases[] = {
      {60, 80, true},    // both above 50: the nearer one
      {80, 60, false},
      {40, 20, true},    // both below 50: the farther one
      {20, 40, false},
      {40, 60, false},   // across the quarter: the kept one stays
      {60, 40, false},
  };
  for (const auto& c : cases) EXPECT_EQ(far_via_site_is_better(c.d, c.kept, 200), c.better) << c.d << " vs " << c.kept;
}

TEST(Stretching, ADetourEndsWhereItsLengthReachesTheTarget) {
  const std::vector<path_point> path = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
  const struct {
    int64_t target;
    int32_t grid;
    std::vector<path_point> cut;
  } cases[] = {
      {150, 1, {{0, 0}, {0, 100}, {50, 100}}},
      {145, 10, {{0, 0}, {0, 100}, {50, 100}}},  // the end snaps up to the wire grid
      {100, 1, {{0, 0}, {0, 100}}},
      {1000, 1, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}},  // longer than the path: all of it
  };
  for (const auto& c : cases) EXPECT_EQ(cut_detour(path, c.target, c.grid), c.cut) << c.target;
  // A diagonal counts 0.7071 of its Manhattan length.
  const std::vector<path_point> diagonal = {{0, 0}, {100, 100}, {100, 300}};
  EXPECT_EQ(cut_detour(diagonal, 200, 1), (std::vector<path_point>{{0, 0}, {100, 100}, {100, 159}}));
}

}  // namespace
