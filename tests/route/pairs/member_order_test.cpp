#include "route/pairs/member_order.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "geometry/shape.h"

namespace {

dp_pad_relation rel(int side, int64_t overlap, int64_t gap, int64_t along) {
  dp_pad_relation r;
  r.side = side, r.overlap = overlap, r.gap = gap, r.along = along;
  return r;
}

struct walk_case {
  const char* name;
  std::vector<dp_pad_relation> relations;
  // position, hug side, neighbour per step
  std::vector<std::array<int, 3>> steps;
};

TEST(member_order_test, TheWalkSpreadsFromTheBestEndAndEachJoinHugsTheOneBefore) {
  const walk_case cases[] = {
      // Every pin on the low side: from the lowest position upward.
      {"all low", {rel(-1, 0, 5, 9), rel(-1, 9, 0, 0), rel(-1, 0, 5, 9)}, {{0, 1, -1}, {1, 1, 0}, {2, 1, 1}}},
      // Every pin on the high side: from the highest position downward.
      {"all high", {rel(1, 9, 0, 0), rel(1, 0, 5, 9)}, {{1, 2, -1}, {0, 2, 1}}},
      // No side change: from the best, the worse neighbour waiting.
      {"in line", {rel(0, 4, 0, 9), rel(0, 8, 0, 9), rel(0, 2, 0, 9)}, {{1, 0, -1}, {0, 2, 1}, {2, 1, 1}}},
      // The widest side change splits the walk; its better end goes first.
      {"split", {rel(-1, 0, 2, 0), rel(-1, 0, 3, 0), rel(1, 0, 9, 0), rel(1, 0, 1, 0)},
       {{1, 0, -1}, {0, 2, 1}, {2, 1, 1}, {3, 1, 2}}},
      // A change of sides with no gap across does not split: the best at
      // the last position walks down.
      {"touching", {rel(-1, 3, 0, 4), rel(1, 3, 0, 2)}, {{1, 2, -1}, {0, 2, 1}}},
      {"one", {rel(0, 0, 1, 1)}, {{0, 1, -1}}},
  };
  for (const walk_case& c : cases) {
    const std::vector<dp_walk_step> got = dp_member_walk(c.relations);
    ASSERT_EQ(got.size(), c.steps.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].position, c.steps[i][0]) << c.name << " step " << i;
      EXPECT_EQ(got[i].hug_side, c.steps[i][1]) << c.name << " step " << i;
      EXPECT_EQ(got[i].neighbour, c.steps[i][2]) << c.name << " step " << i;
    }
  }
}

TEST(member_order_test, AnEndRelatesToItsPinAcrossItsTravelAndAlongIt) {
  struct end_case {
    const char* name;
    box_typ end;
    int end_dir;
    box_typ pin;
    int direction;
    dp_pad_relation want;
  };
  // An end running East over y 0..10 ending at x 100.
  const box_typ east{0, 0, 100, 10};
  const end_case cases[] = {
      {"below", east, DIR_E, {120, -30, 130, -20}, 0, rel(-1, 0, 20, 20)},
      {"above", east, DIR_E, {120, 30, 130, 40}, 0, rel(1, 0, 20, 20)},
      {"going west above", east, DIR_W, {120, 30, 130, 40}, 0, rel(-1, 0, 20, 20)},
      {"reaching past the low edge", east, DIR_E, {120, -5, 130, 6}, 0, rel(-1, 6, 0, 20)},
      {"covering", east, DIR_E, {90, -5, 130, 15}, 0, rel(0, 10, 0, 0)},
      // Joined going North, the end running East turns to a pin above:
      // in line across, the side told along the end's own axis.
      {"turning", east, DIR_E, {40, 30, 50, 40}, DIR_N, rel(1, 0, 0, 20)},
  };
  for (const end_case& c : cases) {
    const dp_pad_relation r = dp_end_relation(c.end, c.end_dir, 100, 5, &c.pin, 0, 0, c.direction);
    EXPECT_EQ(r.side, c.want.side) << c.name;
    EXPECT_EQ(r.overlap, c.want.overlap) << c.name;
    EXPECT_EQ(r.gap, c.want.gap) << c.name;
    EXPECT_EQ(r.along, c.want.along) << c.name;
  }
  // Without copper on the layer the pin's location stands for it.
  const dp_pad_relation r = dp_end_relation(east, DIR_E, 100, 5, nullptr, 140, -25, 0);
  EXPECT_EQ(r.side, -1);
  EXPECT_EQ(r.gap, 30);
  EXPECT_EQ(r.along, 40);
}

TEST(member_order_test, AnEndStopsShortOfItsNeighboursJoinAcrossIt) {
  struct trim_case {
    const char* name;
    int32_t ex, ey;  // the end, the segment starting at the origin
    std::vector<dp_neighbour_shape> neighbour;
    bool moved;
    int32_t want_x, want_y;
  };
  // Members 8 wide at a gap of 22.
  const trim_case cases[] = {
      {"a leg across it", 100, 0, {{{90, -30, 98, 30}, DIR_N}}, true, 85, 0},
      {"a leg within the gap beyond the end", 100, 0, {{{110, -30, 118, 30}, DIR_S}}, false, 100, 0},
      {"a run beside it", 100, 0, {{{0, 20, 200, 28}, DIR_E}}, false, 100, 0},
      {"a run against it", 100, 0, {{{0, 20, 200, 28}, DIR_W}}, false, 100, 0},
      {"a leg off to the side past the gap", 100, 0, {{{50, 30, 58, 60}, DIR_N}}, false, 100, 0},
      {"a diagonal across it", 100, 0, {{{60, -10, 80, 10}, DIR_NE}}, true, 55, 0},
      {"a leg at its start", 100, 0, {{{2, -30, 10, 30}, DIR_N}}, true, 0, 0},
      {"going North", 0, 100, {{{-30, 90, 30, 98}, DIR_W}}, true, 0, 85},
      {"going West", -100, 0, {{{-98, -30, -90, 30}, DIR_N}}, true, -85, 0},
      {"the nearer of two legs", 100, 0, {{{90, -30, 98, 30}, DIR_N}, {{70, -30, 78, 30}, DIR_S}}, true, 65, 0},
      {"the nearer of two legs, met first", 100, 0, {{{70, -30, 78, 30}, DIR_S}, {{90, -30, 98, 30}, DIR_N}}, true, 65,
       0},
  };
  for (const trim_case& c : cases) {
    int32_t ex = c.ex, ey = c.ey;
    EXPECT_EQ(dp_trim_against_neighbour(0, 0, &ex, &ey, 4, 22, c.neighbour), c.moved) << c.name;
    EXPECT_EQ(ex, c.want_x) << c.name;
    EXPECT_EQ(ey, c.want_y) << c.name;
  }
}

// The position the walk judges best placed: the best relation, except
// that all on one side start at that side's end and a split starts at the
// better of its two.
TEST(member_order_test, TheWalkTellsThePositionItJudgesBestPlaced) {
  const struct {
    const char* name;
    std::vector<dp_pad_relation> relations;
    int best;
  } cases[] = {
      {"in line", {rel(0, 4, 0, 9), rel(0, 8, 0, 9), rel(0, 2, 0, 9)}, 1},
      {"all low", {rel(-1, 0, 5, 9), rel(-1, 9, 0, 0)}, 0},
      {"all high", {rel(1, 9, 0, 0), rel(1, 0, 5, 9)}, 1},
      {"split", {rel(-1, 0, 2, 0), rel(-1, 0, 3, 0), rel(1, 0, 9, 0), rel(1, 0, 1, 0)}, 1},
  };
  for (const auto& c : cases) {
    int best = -1;
    dp_member_walk(c.relations, &best);
    EXPECT_EQ(best, c.best) << c.name;
  }
}

// Legs from two vias (the a pads) to two pins (the b pads) travelling
// North run back from the pins where the pins spread less across than the
// vias and the best placed member's via and pin see the other side alike,
// or only its via sees the pins and they spread less than nine tenths.
TEST(member_order_test, PadJoinsRunBackFromTheNarrowerSide) {
  const struct {
    const char* name;
    box_typ a_pad, b_pad, a_all, b_all;
    int direction;
    bool reversed;
  } cases[] = {
      // Vias spread 100 across, pins 60, both in line with each other.
      {"narrower pins", {0, 0, 20, 20}, {20, 100, 40, 120}, {0, 0, 100, 20}, {20, 100, 80, 120}, DIR_N, true},
      {"wider pins", {20, 0, 40, 20}, {0, 100, 20, 120}, {20, 0, 80, 20}, {0, 100, 100, 120}, DIR_N, false},
      // The unions meet: no reversal however they spread.
      {"meeting", {0, 0, 20, 20}, {20, 10, 40, 30}, {0, 0, 100, 20}, {20, 10, 80, 30}, DIR_N, false},
      // Only the via sees the pins across: 85 < 90 reverses, 95 does not.
      {"only the via, 85 of 100", {0, 0, 10, 20}, {-40, 100, -30, 120}, {0, 0, 100, 20}, {10, 100, 95, 120}, DIR_N,
       true},
      {"only the via, 95 of 100", {0, 0, 10, 20}, {-40, 100, -30, 120}, {0, 0, 100, 20}, {4, 100, 99, 120}, DIR_N,
       false},
      // Across y for East.
      {"east, narrower pins", {0, 0, 20, 20}, {100, 20, 120, 40}, {0, 0, 20, 100}, {100, 20, 120, 80}, DIR_E, true},
      {"no direction", {0, 0, 20, 20}, {20, 100, 40, 120}, {0, 0, 100, 20}, {20, 100, 80, 120}, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dp_pads_run_reversed(c.a_pad, c.b_pad, c.a_all, c.b_all, c.direction), c.reversed) << c.name;
}

}  // namespace

namespace {

dp_term_edge edge(int member, int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return {member, x1, y1, x2, y2}; }

}  // namespace

TEST(member_order_test, MemberConnectionsAreOrderedFromLeftToRightAcrossEachOther) {
  struct cmp_case {
    const char* name;
    dp_term_edge a, b;
    int want;
  };
  const cmp_case cases[] = {
      // Side by side going East: the one on the left (above) goes first.
      {"left first", edge(0, 0, 10, 40, 20), edge(1, 0, -10, 40, 0), -1},
      {"right after", edge(0, 0, -10, 40, 0), edge(1, 0, 10, 40, 20), 1},
      // Going North the left one is the west one.
      {"north", edge(0, 30, 0, 30, 50), edge(1, 0, 0, 0, 50), 1},
      // One shares a point with the other's line: the other's side decides.
      {"touching", edge(0, 0, 0, 40, 0), edge(1, 0, -10, 40, 0), -1},
      // b's ends straddle a's line while a lies wholly on b's right: no order.
      {"straddle", edge(0, 0, 0, 10, 0), edge(1, 20, -5, 20, 5), 0},
      // Running against each other, each on the other's left: no order.
      {"facing", edge(0, 0, 0, 40, 0), edge(1, 40, 10, 0, 10), 0},
  };
  for (const cmp_case& c : cases) EXPECT_EQ(dp_cmpTermEdges(c.a, c.b), c.want) << c.name;

  // Sorted, the left one leads whatever the given order; a pair that cannot
  // be ordered keeps its order and says so.
  bool unordered = true;
  const std::vector<dp_term_edge> sorted = dp_sort_term_edges(
      {edge(0, 0, -20, 40, -20), edge(1, 0, 20, 40, 20), edge(2, 0, 0, 40, 0)}, &unordered);
  ASSERT_EQ(sorted.size(), 3u);
  EXPECT_EQ(sorted[0].member, 1);
  EXPECT_EQ(sorted[1].member, 2);
  EXPECT_EQ(sorted[2].member, 0);
  EXPECT_FALSE(unordered);
  const std::vector<dp_term_edge> kept =
      dp_sort_term_edges({edge(0, 0, 0, 10, 0), edge(1, 20, -5, 20, 5)}, &unordered);
  EXPECT_EQ(kept[0].member, 0);
  EXPECT_TRUE(unordered);
}

TEST(member_order_test, TheDominantDirectionIsTheWayMostMemberConnectionsGo) {
  struct dominant_case {
    const char* name;
    std::vector<dp_term_edge> edges;
    int want;
  };
  const dominant_case cases[] = {
      {"nowhere", {edge(0, 5, 5, 5, 5)}, DIR_N},
      {"straight south", {edge(0, 0, 50, 0, 0), edge(1, 30, 50, 30, 0)}, DIR_S},
      // More members go West than go either way vertically.
      {"more go west", {edge(0, 50, 0, 0, 10), edge(1, 50, 30, 0, 20), edge(2, 50, 60, 0, 70)}, DIR_W},
      // As many each way: the larger distance, North.
      {"longer north", {edge(0, 0, 0, 10, 80), edge(1, 30, 0, 40, 80)}, DIR_N},
      // As many each way, the vertical the longer, but only the ends' spans
      // across East overlap (their pads face each other): East.
      {"facing across east", {edge(0, 0, 0, 10, 50), edge(1, 0, 60, 10, 110)}, DIR_E},
      // The same turned: the horizontal the longer, the spans across North
      // overlapping: North.
      {"facing across north", {edge(0, 0, 0, 50, 10), edge(1, 60, 0, 110, 10)}, DIR_N},
  };
  for (const dominant_case& c : cases) EXPECT_EQ(dp_dominant_direction(c.edges), c.want) << c.name;
}
