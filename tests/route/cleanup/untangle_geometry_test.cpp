// The geometry of crossing untangling on bare centre lines: crossing points,
// the detour table, and cutting, rejoining and kinking a wire's points.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "geometry/shape.h"
#include "route/cleanup/untangle_geometry.h"

namespace {

std::string text(const untangle_path& p) {
  std::ostringstream out;
  for (size_t i = 0; i < p.size(); ++i) out << (i ? " " : "") << p[i].x << "," << p[i].y;
  return out.str();
}

const int kStepX[9] = {0, 0, 0, 1, -1, 1, -1, 1, -1};
const int kStepY[9] = {0, 1, -1, 0, 0, 1, -1, -1, 1};

kink_env free_env() {
  kink_env env;
  env.conflicts = [](const untangle_point&, const untangle_point&) { return false; };
  return env;
}

TEST(untangle_geometry, CrossingPointsOfEveryLineClass) {
  struct row {
    const char* name;
    untangle_point a;
    int a_dir;
    untangle_point b;
    int b_dir;
    bool found;
    int32_t x, y;
  };
  const row rows[] = {
      {"horizontal, vertical", {0, 10}, DIR_E, {7, -5}, DIR_N, true, 7, 10},
      {"vertical, horizontal", {3, 0}, DIR_S, {-4, 9}, DIR_W, true, 3, 9},
      {"horizontal, slope +1", {0, 10}, DIR_W, {2, 0}, DIR_NE, true, 12, 10},
      {"horizontal, slope -1", {0, 10}, DIR_E, {2, 0}, DIR_SE, true, -8, 10},
      {"vertical, slope +1", {5, 0}, DIR_N, {0, 1}, DIR_SW, true, 5, 6},
      {"vertical, slope -1", {5, 0}, DIR_N, {0, 1}, DIR_NW, true, 5, -4},
      {"slope +1, vertical", {0, 0}, DIR_NE, {4, 100}, DIR_S, true, 4, 4},
      {"slope +1, horizontal", {0, 0}, DIR_SW, {100, -3}, DIR_E, true, -3, -3},
      {"slope -1, vertical", {0, 0}, DIR_SE, {4, 100}, DIR_N, true, 4, -4},
      {"slope -1, horizontal", {0, 0}, DIR_NW, {100, 3}, DIR_W, true, -3, 3},
      {"slope +1, slope -1", {0, 0}, DIR_NE, {0, 10}, DIR_SE, true, 5, 5},
      // x + y odd: the halving rounds towards minus infinity.
      {"slope +1, slope -1, odd", {0, 0}, DIR_NE, {0, -3}, DIR_SE, true, -2, -2},
      {"slope -1, slope +1, odd", {0, -3}, DIR_NW, {0, 0}, DIR_SW, true, -2, -2},
      {"parallel", {0, 0}, DIR_E, {0, 5}, DIR_W, false, 99, 99},
      {"parallel diagonals", {0, 0}, DIR_NE, {0, 5}, DIR_SW, false, 99, 99},
      {"no direction", {0, 0}, DIR_NONE, {0, 5}, DIR_N, false, 99, 99},
      {"arc", {0, 0}, DIR_ARC_UR, {0, 5}, DIR_E, false, 99, 99},
  };
  for (const row& r : rows) {
    int32_t x = 99, y = 99;
    EXPECT_EQ(line_cross(r.a, r.a_dir, r.b, r.b_dir, &x, &y), r.found) << r.name;
    EXPECT_EQ(x, r.x) << r.name;
    EXPECT_EQ(y, r.y) << r.name;
  }
}

TEST(untangle_geometry, GetCrossReadsThePathShapes) {
  shape_typ a, b;
  a.setShapeKind(PATH);
  a.setBothPoints(0, 50, 100, 50);
  a.setDir(DIR_E);
  b.setShapeKind(PATH);
  b.setBothPoints(30, 0, 30, 80);
  b.setDir(DIR_N);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(get_cross(&a, &b, &x, &y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 50);
  b.setDir(DIR_W);
  EXPECT_FALSE(get_cross(&a, &b, &x, &y));
}

TEST(untangle_geometry, InvalidCodesStandExactlyWhereNoDetourIsMade) {
  for (int before = 0; before <= 9; ++before)
    for (int after = 0; after <= 9; ++after) {
      const detour_entry e = detour_lookup(before, after);
      bool any_invalid = false, all_invalid = true;
      for (int c = 0; c < 6; ++c) {
        any_invalid = any_invalid || e.code[c] == 5;
        all_invalid = all_invalid && e.code[c] == 5;
      }
      SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(after));
      const bool valid_dirs = before >= 1 && before <= 8 && after >= 1 && after <= 8;
      if (!valid_dirs) EXPECT_EQ(e.kind, 0);
      EXPECT_EQ(e.kind == 0, all_invalid);
      EXPECT_EQ(e.kind != 0, !any_invalid);
      // Straight on and reversals get no detour; every turn gets one.
      if (valid_dirs) EXPECT_EQ(e.kind == 0, before == after || dir_reverse(before) == after);
    }
}

// Every detour of the table, made at a joint between two long segments,
// leaves the old corner, runs on octilinear steps only and keeps both ends.
TEST(untangle_geometry, EveryDetourLeavesTheCornerOnOctilinearSteps) {
  const int32_t d = 100, far = 1000;
  for (int before = 1; before <= 8; ++before)
    for (int after = 1; after <= 8; ++after) {
      const detour_entry e = detour_lookup(before, after);
      if (e.kind == 0) continue;
      SCOPED_TRACE(std::to_string(before) + " then " + std::to_string(after));
      const untangle_point start{-far * kStepX[before], -far * kStepY[before]}, joint{0, 0},
          end{far * kStepX[after], far * kStepY[after]};
      untangle_path p{start, joint, end};
      int resume = -1;
      ASSERT_EQ(kink_at_joint(&p, 0, d, free_env(), &resume), 1) << text(p);
      EXPECT_EQ(p.size(), static_cast<size_t>(e.kind + 2)) << text(p);
      EXPECT_EQ(p.front(), start);
      EXPECT_EQ(p.back(), end);
      for (size_t i = 1; i < p.size(); ++i) {
        const int dir = untangle_dir_between(p[i - 1], p[i]);
        EXPECT_TRUE(dir >= 1 && dir <= 8) << text(p);
        EXPECT_FALSE(point_on_segment(joint, p[i - 1], p[i])) << text(p);
      }
      // The first step still runs the way the segment before ran, the last
      // the way the segment after ran.
      EXPECT_EQ(untangle_dir_between(p[0], p[1]), before) << text(p);
      EXPECT_EQ(untangle_dir_between(p[p.size() - 2], p.back()), after) << text(p);
      // The walk goes on with the segment after the detour.
      EXPECT_EQ(resume, static_cast<int>(p.size()) - 3);
    }
}

TEST(untangle_geometry, DetourCoordinatesSnapAwayFromTheJoint) {
  // A grid of 25: amounts added snap up, amounts subtracted snap down.
  const untangle_snap snap = [](int32_t v, bool, bool up) {
    const int32_t r = ((v % 25) + 25) % 25;
    return r == 0 ? v : up ? v - r + 25 : v - r;
  };
  struct row {
    int code;
    int32_t d;
    int32_t plain, snapped;
  };
  const row rows[] = {
      {0, 30, 1000, 1000}, {1, 30, 1015, 1025}, {2, 30, 1030, 1050}, {3, 30, 1045, 1050},
      {-1, 30, 985, 975},  {-2, 30, 970, 950},  {-3, 30, 955, 950},
      // D/2 rounds down for an odd D.
      {1, 31, 1015, 1025}, {-3, 31, 954, 950},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.code) + " d=" + std::to_string(r.d));
    EXPECT_EQ(detour_coordinate(r.code, 1000, r.d, true, nullptr), r.plain);
    EXPECT_EQ(detour_coordinate(r.code, 1000, r.d, false, snap), r.snapped);
  }
}

TEST(untangle_geometry, SplitCutsAtTheCrossingsInTheWiresOrder) {
  const untangle_path wire{{0, 0}, {100, 0}, {100, 100}, {200, 100}};
  struct row {
    const char* name;
    int seg1;
    untangle_point p1;
    int seg2;
    untangle_point p2;
    int mode;
    const char *head, *middle, *tail;
  };
  const row rows[] = {
      {"in order", 0, {40, 0}, 2, {150, 100}, 2, "0,0 40,0", "40,0 100,0 100,100 150,100", "150,100 200,100"},
      {"second met first", 2, {150, 100}, 0, {40, 0}, 2, "0,0 40,0", "40,0 100,0 100,100 150,100",
       "150,100 200,100"},
      {"one segment, p2 nearer its start", 1, {100, 80}, 1, {100, 20}, 2, "0,0 100,0 100,20", "100,20 100,80",
       "100,80 100,100 200,100"},
      {"one segment, tie keeps p1 first", 1, {100, 50}, 1, {100, 50}, 2, "0,0 100,0 100,50", "100,50 100,50",
       "100,50 100,100 200,100"},
      {"mode 1 cuts once", 1, {100, 30}, 0, {0, 0}, 1, "0,0 100,0 100,30", "100,30 100,100 200,100", ""},
  };
  for (const row& r : rows) {
    untangle_pieces pieces;
    ASSERT_TRUE(split_wire_at_crossings(wire, r.seg1, r.p1, r.seg2, r.p2, r.mode, &pieces)) << r.name;
    EXPECT_EQ(text(pieces.head), r.head) << r.name;
    EXPECT_EQ(text(pieces.middle), r.middle) << r.name;
    EXPECT_EQ(text(pieces.tail), r.tail) << r.name;
  }
  untangle_pieces pieces;
  EXPECT_FALSE(split_wire_at_crossings(wire, 3, {0, 0}, 0, {0, 0}, 2, &pieces));
  EXPECT_FALSE(split_wire_at_crossings(wire, 0, {0, 0}, -1, {0, 0}, 2, &pieces));
}

// Two wires that cross twice exchange their middles: each then runs between
// the crossings along the other's former path, whichever way it ran.
TEST(untangle_geometry, RejoinTurnsTheMiddleToMeetTheHead) {
  const untangle_path a{{0, 50}, {100, 50}};
  const untangle_path b{{20, 0}, {20, 80}, {80, 80}, {80, 0}};
  untangle_pieces pa, pb;
  ASSERT_TRUE(split_wire_at_crossings(a, 0, {20, 50}, 0, {80, 50}, 2, &pa));
  ASSERT_TRUE(split_wire_at_crossings(b, 0, {20, 50}, 2, {80, 50}, 2, &pb));
  EXPECT_EQ(text(rejoin_wire_pieces(pa.head, pb.middle, &pa.tail)), "0,50 20,50 20,80 80,80 80,50 100,50");
  EXPECT_EQ(text(rejoin_wire_pieces(pb.head, pa.middle, &pb.tail)), "20,0 20,50 80,50 80,0");
  // The second wire running the other way round: its middle is reversed.
  const untangle_path b_back{{80, 0}, {80, 80}, {20, 80}, {20, 0}};
  ASSERT_TRUE(split_wire_at_crossings(b_back, 2, {20, 50}, 0, {80, 50}, 2, &pb));
  EXPECT_EQ(text(rejoin_wire_pieces(pa.head, pb.middle, &pa.tail)), "0,50 20,50 20,80 80,80 80,50 100,50");
  EXPECT_EQ(text(rejoin_wire_pieces(pb.head, pa.middle, &pb.tail)), "80,0 80,50 20,50 20,0");
}

TEST(untangle_geometry, MergeDropsZeroStepsAndJoinsRunsOfOneDirection) {
  struct row {
    untangle_path in;
    const char* out;
  };
  const row rows[] = {
      {{{0, 0}, {10, 0}, {20, 0}, {20, 5}}, "0,0 20,0 20,5"},
      {{{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}}, "0,0 10,0 10,10"},
      {{{0, 0}, {5, 5}, {9, 9}, {9, 0}}, "0,0 9,9 9,0"},
      // A reversal is no run of one direction.
      {{{0, 0}, {10, 0}, {4, 0}}, "0,0 10,0 4,0"},
      {{{3, 3}, {3, 3}}, "3,3 3,3"},
  };
  for (const row& r : rows) {
    untangle_path p = r.in;
    merge_collinear_points(&p);
    EXPECT_EQ(text(p), r.out);
  }
}

TEST(untangle_geometry, KinkSeparatesTheFormerCrossingOrKeepsItsBit) {
  // The first wire after the exchange: it turns north at P1 and east at P2.
  const untangle_path swapped{{0, 50}, {20, 50}, {20, 80}, {80, 80}, {80, 50}, {100, 50}};
  const untangle_point p1{20, 50}, p2{80, 50};
  {
    untangle_path p = swapped;
    EXPECT_EQ(kink_wire(&p, 3, p1, p2, 6, free_env()), 0);
    EXPECT_EQ(text(p), "0,50 14,50 14,56 20,56 20,80 80,80 80,56 86,56 86,50 100,50");
  }
  {
    // Only P2 asked for.
    untangle_path p = swapped;
    EXPECT_EQ(kink_wire(&p, 2, p1, p2, 6, free_env()), 0);
    EXPECT_EQ(text(p), "0,50 20,50 20,80 80,80 80,56 86,56 86,50 100,50");
  }
  {
    // A detour whose first new segment conflicts leaves the wire and its bit.
    kink_env env = free_env();
    env.conflicts = [](const untangle_point& a, const untangle_point&) { return a.x < 50; };
    untangle_path p = swapped;
    EXPECT_EQ(kink_wire(&p, 3, p1, p2, 6, env), 1);
    EXPECT_EQ(text(p), "0,50 20,50 20,80 80,80 80,56 86,56 86,50 100,50");
  }
  {
    // No joint at the point: nothing to kink.
    untangle_path p = swapped;
    EXPECT_EQ(kink_wire(&p, 1, {50, 50}, p2, 6, free_env()), 1);
    EXPECT_EQ(text(p), text(swapped));
  }
}

// A segment before the joint shorter than the detour: point 0 would lie
// behind its start, so the detour's line is carried back to the earlier
// segment it meets, and the segments between go.
TEST(untangle_geometry, KinkReachesBackPastAShortSegment) {
  const untangle_path p{{0, 0}, {0, 50}, {18, 50}, {18, 52}, {20, 52}, {20, 80}};
  // E then N at (20, 52) with D = 6: point 0 would be (14, 52), west of the
  // short segment (18, 52)-(20, 52); the vertical line x = 14 meets the
  // segment (0, 50)-(18, 50) at (14, 50).
  untangle_path kinked = p;
  ASSERT_EQ(kink_at_joint(&kinked, 3, 6, free_env(), nullptr), 1);
  EXPECT_EQ(text(kinked), "0,0 0,50 14,50 14,58 20,58 20,80");
  // With nothing to meet on the way back the joint keeps its corner.
  untangle_path lone{{18, 52}, {20, 52}, {20, 80}};
  EXPECT_EQ(kink_at_joint(&lone, 0, 6, free_env(), nullptr), 0);
  EXPECT_EQ(text(lone), "18,52 20,52 20,80");
}

TEST(untangle_geometry, LineMeetsSegmentOnlyInsideIt) {
  untangle_point at{};
  EXPECT_TRUE(line_meets_segment({5, 0}, {5, 1}, {0, 10}, {10, 10}, &at));
  EXPECT_EQ(at, (untangle_point{5, 10}));
  EXPECT_FALSE(line_meets_segment({15, 0}, {15, 1}, {0, 10}, {10, 10}, &at));
  EXPECT_FALSE(line_meets_segment({0, 0}, {1, 0}, {0, 10}, {10, 10}, &at));
  EXPECT_TRUE(line_meets_segment({0, 0}, {1, 1}, {0, 10}, {10, 0}, &at));
  EXPECT_EQ(at, (untangle_point{5, 5}));
}

}  // namespace
