// The pattern geometry of wire elongation on no design (no wire grid): the
// move tables turned to each side, the trombone, accordion and sawtooth
// points, the trimming of an over-long pattern, and the length deficit and
// window test that decide how much a wire should change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/shape.h"
#include "rules/elongation.h"

namespace {

using points = std::vector<elong_point>;

// The tests share one set of pattern parameters, which elongation_parameters() hands out by
// reference. SetUp keeps a copy and installs small round values, so the expected corners can be
// worked out by hand, and TearDown puts the copy back. A test may therefore change a limit, or
// call code that writes one, without affecting the next test.
struct elongation_geometry : testing::Test {
  pattern_parameters saved;
  void SetUp() override {
    saved = elongation_parameters();
    pattern_parameters p;
    p.base_spacing = p.pattern_pitch = 10;
    p.double_pitch = 20;
    p.trombone_gap = 10;
    p.sawtooth_gap = 10;
    p.layer = 1;
    p.width = 4;
    elongation_parameters() = p;
  }
  void TearDown() override { elongation_parameters() = saved; }
};

// Each segment is truncated to a whole unit before it is added, so the sum is exact for horizontal
// and vertical paths but drops the fraction of each diagonal. Fewer than two points give 0.
int64_t path_length(const points& p) {
  int64_t sum = 0;
  for (size_t i = 1; i < p.size(); ++i)
    sum += static_cast<int64_t>(std::hypot(static_cast<double>(p[i].x) - p[i - 1].x, static_cast<double>(p[i].y) - p[i - 1].y));
  return sum;
}

// The rows fit one rule: moves are written for a north base, or for a northeast base when the base
// is diagonal, then turned with the base and, if mirrored, reflected across it. For base east, a
// move east turns clockwise to south, and the mirror makes it north.
TEST_F(elongation_geometry, MovesTurnToTheSideThePatternBulgesTo) {
  const struct {
    int move, base;
    bool mirror;
    int expected;
  } cases[] = {
      {DIR_E, DIR_N, false, DIR_E},   {DIR_E, DIR_N, true, DIR_W},    {DIR_N, DIR_S, false, DIR_S},
      {DIR_E, DIR_S, true, DIR_E},    {DIR_N, DIR_E, false, DIR_E},   {DIR_E, DIR_E, true, DIR_N},
      {DIR_N, DIR_W, false, DIR_W},   {DIR_E, DIR_W, false, DIR_N},   {DIR_NE, DIR_NE, false, DIR_NE},
      {DIR_E, DIR_NE, true, DIR_N},   {DIR_NE, DIR_SE, true, DIR_SE}, {DIR_E, DIR_SE, true, DIR_E},
      {DIR_NE, DIR_NW, true, DIR_NW}, {DIR_E, DIR_NW, true, DIR_W},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rotate_move(c.move, c.base, c.mirror), c.expected)
        << "move " << c.move << " base " << c.base << " mirror " << c.mirror;
}

TEST_F(elongation_geometry, TromboneCornersFollowTheTemplateAndSide) {
  const struct {
    const char* name;
    elong_template t;
    // amp1 is the room towards larger y, or larger x for a vertical run, whichever way the run
    // points: the westward case also bulges north with amp1. amp2 is the room on the opposite
    // side.
    int32_t amp1, amp2;
    points expected;
  } cases[] = {
      {"east, bulging north", {0, 0, 60, 0, DIR_E}, 20, 0, {{0, 0}, {0, 20}, {60, 20}, {60, 10}, {10, 10}, {10, 0}}},
      {"west, bulging north", {60, 0, 0, 0, DIR_W}, 20, 0,
       {{60, 0}, {60, 20}, {0, 20}, {0, 10}, {50, 10}, {50, 0}}},
      {"east, bulging south", {0, 0, 60, 0, DIR_E}, 0, 20,
       {{0, 0}, {0, -20}, {60, -20}, {60, -10}, {10, -10}, {10, 0}}},
      {"north, bulging east", {0, 0, 0, 60, DIR_N}, 20, 0,
       {{0, 0}, {20, 0}, {20, 60}, {10, 60}, {10, 10}, {0, 10}}},
      {"east, both sides", {0, 0, 60, 0, DIR_E}, 10, 10,
       {{0, 0}, {0, 10}, {50, 10}, {50, 0}, {10, 0}, {10, -10}, {60, -10}, {60, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case gains 140 (a path of 150 less the 10 between its ends), far below the wanted
    // 1000, so the run's full length of 60 sets the corners.
    EXPECT_EQ(build_trombone(c.t, c.amp1, c.amp2, 1000), c.expected);
  }
}

TEST_F(elongation_geometry, TromboneRefusesTooLittleRoom) {
  // One-sided it needs twice the gap outward; a run no longer than the gap
  // leaves no leg to come back along.
  EXPECT_TRUE(build_trombone({0, 0, 60, 0, DIR_E}, 15, 0, 1000).empty());
  EXPECT_TRUE(build_trombone({0, 0, 10, 0, DIR_E}, 20, 0, 1000).empty());
  // The wanted change shortens the run: 2R + 2G = change.
  const points p = build_trombone({0, 0, 200, 0, DIR_E}, 20, 0, 100);
  ASSERT_EQ(p.size(), 6u);
  // With a gap of 10 the leg comes out at 40: 20 + 40 + 10 + 30 + 10 = 110 travelled, less the 10
  // between the ends, leaves 100.
  EXPECT_EQ(path_length(p) - (std::abs(p.back().x - p.front().x) + std::abs(p.back().y - p.front().y)), 100);
}

TEST_F(elongation_geometry, AccordionFoldsOutAndBackOnePitchApart) {
  const points p = build_accordion({0, 0, 40, 0, DIR_E}, 30, 0, 100);
  // One fold of height 30 gains only 60, so a second is needed and the total is 120. The repeated
  // points where pieces join are part of the expected output.
  const points expected{{0, 0},  {0, 30}, {10, 30}, {10, 0},  {10, 0},
                        {20, 0}, {20, 0}, {20, 30}, {30, 30}, {30, 0}};
  EXPECT_EQ(p, expected);
  EXPECT_GE(points_gained_length(p), 100);
}

TEST_F(elongation_geometry, AccordionStaysWithinTheRoomLeft) {
  // A full fold would gain 60, more than this cap of 50, so the pattern has to stay smaller
  // although 200 is wanted.
  elongation_parameters().max_extra = elongation_parameters().max_extra_copy = 50;
  const points p = build_accordion({0, 0, 100, 0, DIR_E}, 30, 30, 200);
  ASSERT_FALSE(p.empty());
  EXPECT_LE(points_gained_length(p), 50);
}

TEST_F(elongation_geometry, SawtoothRunsDiagonallyAndReturnsToTheBaseLine) {
  pattern_parameters& pp = elongation_parameters();
  pp.sawtooth_min = 10, pp.sawtooth_min_given = true;
  pp.sawtooth_max = 30, pp.sawtooth_max_given = true;
  const points p = build_sawtooth({0, 0, 200, 0, DIR_E}, 30, 30, 40);
  ASSERT_GE(p.size(), 4u);
  int returns = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    const int32_t dx = p[i].x - p[i - 1].x, dy = p[i].y - p[i - 1].y;
    EXPECT_GE(dx, 0) << i;                         // always onward
    EXPECT_TRUE(dy == 0 || std::abs(dy) == dx) << i;  // runs and 45-degree diagonals only
    EXPECT_LE(std::abs(p[i].y), 30) << i;
    // Only a diagonal arriving at the base line counts; a flat run along it does not.
    if (p[i].y == 0 && dy != 0) ++returns;
  }
  EXPECT_GT(returns, 0);
  EXPECT_EQ(p.back().y, 0);
  // A half-tooth of amplitude d adds 2 trunc(d (sqrt 2 - 1)).
  const points half{{0, 0}, {30, 30}, {40, 30}, {70, 0}};
  // Each diagonal is 42.43 long for 30 of advance, an extra 12 once truncated, so the two add 24
  // and the flat top adds nothing.
  EXPECT_EQ(points_gained_length(half), 2 * static_cast<int64_t>(30 * 0.41421356237309515));
}

TEST_F(elongation_geometry, ExcessIsTakenOutOfTheUTurnsFromTheStart) {
  points p{{0, 0}, {0, 30}, {10, 30}, {10, 0}, {20, 0}, {20, 30}, {30, 30}, {30, 0}};
  const int64_t before = points_gained_length(p);
  // Lowering a U-turn shortens both of its legs, so removing 40 takes the first from 30 down to 10
  // and leaves the second alone.
  EXPECT_EQ(remove_excess(&p, 40), 1);
  EXPECT_EQ(points_gained_length(p), before - 40);
  const points expected{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {20, 0}, {20, 30}, {30, 30}, {30, 0}};
  EXPECT_EQ(p, expected);
}

TEST_F(elongation_geometry, LengthChangeFollowsTheWindow) {
  const int32_t U0 = kElongUnset;
  const struct {
    // A negative L is the length still missing and U the most that may be added. With U 30 and L
    // -40 the change stops at 30 and is not exact.
    int32_t U, L, change;
    bool exact;
    int32_t max_extra;
  } cases[] = {
      {100, -40, 40, true, 100},  {30, -40, 30, false, 30},     {-25, 10, -25, true, 0},
      {50, 20, -20, false, 50},   {50, 0, 0, true, 50},         {U0, -70, 70, true, kElongUnlimited},
      {U0, 5, 0, true, kElongUnlimited}, {40, U0, -10, true, 40}, {-5, U0, -5, true, 0},
  };
  for (const auto& c : cases) {
    // Starting from the opposite value makes a call that leaves the flag unwritten fail.
    bool exact = !c.exact;
    EXPECT_EQ(length_change_wanted(nullptr, c.U, c.L, &exact), c.change) << c.U << " " << c.L;
    EXPECT_EQ(exact, c.exact) << c.U << " " << c.L;
    // The call also stores the room left in the shared parameters: U when positive, 0 when
    // negative, unlimited when unset.
    EXPECT_EQ(elongation_parameters().max_extra, c.max_extra) << c.U << " " << c.L;
  }
}

TEST_F(elongation_geometry, WithoutAGridTheWindowNeedsOnlyBothSlacks) {
  const int32_t U0 = kElongUnset;
  const struct {
    int32_t U, L;
    // An unset slack sets no limit. A negative L fails, while U already fails at 0, as the row {0,
    // U0} shows.
    bool within;
  } cases[] = {{U0, U0, true}, {U0, 5, true}, {U0, -5, false}, {10, U0, true}, {0, U0, false},
               {-1, 5, false}, {50, 7, true}, {50, -1, false}};
  for (const auto& c : cases) EXPECT_EQ(length_within_window(nullptr, c.U, c.L), c.within) << c.U << " " << c.L;
}


// The trombone-or-accordion choice asks for the room of an accordion (four
// pitches, not two) when the router's last window found a minimum far
// beyond its set's estimate; the other choices keep their own needs.
TEST_F(elongation_geometry, ALongMinimumAsksForAccordionRoom) {
  // Being static, it can be read by the lambda without a capture, and the hook sees the value each
  // row sets.
  static bool long_minimum = false;
  elongation_hooks& hooks = elongation_hook_table();
  // The fixture restores only the parameters, so the hook table is saved here and put back at the
  // end.
  const elongation_hooks kept = hooks;
  hooks.long_minimum = [] { return long_minimum; };
  elongation_parameters().max_extra = kElongUnlimited;
  shape_typ segment;
  segment.xpt = 0, segment.ypt = 0, segment.xsize = 200, segment.ysize = 0;
  segment.setDirFromPoints();
  const struct {
    int restriction;
    bool long_minimum;
    int kind;
    // With a pitch of 10, two pitches are 20 and four are 40; restriction 1 stays at 20 even with
    // a long minimum.
    int32_t need;
  } cases[] = {{0, false, 0, 20}, {0, true, 0, 40}, {1, false, 1, 20}, {1, true, 1, 20}, {2, true, 2, 40}};
  for (const auto& c : cases) {
    long_minimum = c.long_minimum;
    int32_t need = -1;
    EXPECT_EQ(choose_pattern_kind(c.restriction, &segment, 100, &need), c.kind) << c.restriction << " " << c.long_minimum;
    EXPECT_EQ(need, c.need) << c.restriction << " " << c.long_minimum;
  }
  hooks = kept;
}

}  // namespace
