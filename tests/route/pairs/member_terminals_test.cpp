// Member vias at a fat via: the members' order by the pins they head for,
// whether they stand in order across, and the walk out from the middle
// member that moves them apart along the travel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "geometry/shape.h"
#include "route/pairs/member_terminals.h"

namespace {

using spots = std::vector<dp_member_spot>;

void expect_spots(const spots& got, const spots& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << what << " member " << i;
    EXPECT_EQ(got[i].y, want[i].y) << what << " member " << i;
  }
}

TEST(MemberTerminals, OrdersKeepNeighboursOfAColumnTogether) {
  struct row {
    const char* what;
    spots at;
    int direction;
    std::vector<int> order;
  } rows[] = {
      {"north: x descending, then y ascending", {{0, 0}, {7, 3}, {7, 1}}, DIR_N, {2, 1, 0}},
      {"south: x ascending, then y descending", {{0, 48}, {0, 80}}, DIR_S, {1, 0}},
      {"east: y ascending, then x ascending", {{5, 9}, {3, 9}, {0, 2}}, DIR_E, {2, 1, 0}},
      {"west: equal y, larger x first", {{0, 5}, {9, 5}}, DIR_W, {1, 0}},
      // Sorted west the row is (4, 7), (9, 5), (0, 5); then (0, 5), nearer
      // across to (4, 7), comes next.
      {"a sorted row keeps its neighbours together", {{0, 5}, {9, 5}, {4, 7}}, DIR_W, {2, 0, 1}},
      {"a diagonal direction keeps the order", {{3, 0}, {1, 0}}, DIR_NE, {0, 1}},
  };
  for (const row& r : rows) EXPECT_EQ(dp_member_order_along(r.at, r.direction), r.order) << r.what;
}

TEST(MemberTerminals, MonotonyAlongTheOrder) {
  struct row {
    spots at;
    std::vector<int> order;
    bool in_x;
  } rows[] = {
      {{{0, 0}, {10, 5}, {20, 0}}, {0, 1, 2}, true},
      {{{0, 0}, {10, 5}, {20, 0}}, {0, 2, 1}, false},
      // A step of zero between a rise and a fall starts the test again.
      {{{0, 0}, {10, 0}, {10, 0}, {0, 0}}, {0, 1, 2, 3}, true},
  };
  for (const row& r : rows) EXPECT_EQ(members_monotonic_in_x(r.at, r.order), r.in_x);
  EXPECT_FALSE(members_monotonic_in_y({{0, 0}, {10, 5}, {20, 0}}, {0, 1, 2}));
}

TEST(MemberTerminals, MemberViasMoveApartAlongTheTravel) {
  struct row {
    const char* what;
    spots at;
    int travel;
    int32_t pitch;
    bool moved;
    spots out;
    std::vector<int> order = {};
  } rows[] = {
      {"four in one column stand a pitch apart out from the middle", {{0, 0}, {0, 10}, {0, 20}, {0, 30}}, DIR_N, 40,
       true, {{0, -60}, {0, -20}, {0, 20}, {0, 60}}},
      {"side by side closer than the pitch: one goes ahead", {{0, 0}, {32, 0}}, DIR_N, 34, true, {{0, 34}, {32, 0}}},
      // The order of the pins the members head for, looking back against a
      // north travel, puts the member whose pin lies further north first:
      // it goes ahead, and the other keeps its place below its own pin.
      {"the member ordered first goes ahead", {{0, 0}, {32, 0}}, DIR_N, 34, true, {{0, 0}, {32, 34}}, {1, 0}},
      {"the same across an east run", {{0, 32}, {0, 0}}, DIR_E, 34, true, {{34, 32}, {0, 0}}},
      {"far enough apart across: nothing moves", {{0, 0}, {34, 0}}, DIR_N, 34, false, {{0, 0}, {34, 0}}},
      {"in order across in other columns: nothing moves", {{0, 0}, {50, 0}, {100, 0}}, DIR_S, 30, false,
       {{0, 0}, {50, 0}, {100, 0}}},
      {"out of order across: each keeps a via's room from the one before", {{0, 0}, {50, 0}, {10, 0}}, DIR_N, 30,
       true, {{0, 15}, {50, 0}, {10, 15}}},
  };
  for (row& r : rows) {
    dp_via_spacing sp;
    sp.pitch_x = sp.pitch_y = r.pitch;
    sp.room = 12;
    sp.half_widths.assign(r.at.size(), 3);
    std::vector<int> order = r.order;
    if (order.empty())
      for (size_t i = 0; i < r.at.size(); ++i) order.push_back(static_cast<int>(i));
    EXPECT_EQ(space_member_vias(&r.at, order, r.travel, sp), r.moved) << r.what;
    expect_spots(r.at, r.out, r.what);
  }
}

TEST(MemberTerminals, JunctionViasOfATeeSpreadAndGoOnAStrictGrid) {
  // No via grid: every place stands as computed.
  struct row {
    const char* what;
    spots at;
    bool strict;
    spots out;
  } rows[] = {
      {"a member pitch apart across either way, closer than the via pitch: the lower one of each axis goes half "
       "a pitch out",
       {{1484, 1016}, {1516, 984}}, false, {{1464, 1016}, {1516, 964}}},
      {"a via pitch apart both ways: nothing moves", {{0, 0}, {40, 40}}, false, {{0, 0}, {40, 40}}},
      {"one via: nothing moves", {{7, 9}}, false, {{7, 9}}},
      // x: sorted for South the column runs (0, 20), (0, 10), (0, 0); the
      // middle stays, the last goes half a pitch up, the first half a
      // pitch down.  y: sorted for East the middle stays again.
      {"three in a column fan out on both axes", {{0, 0}, {0, 10}, {0, 20}}, false, {{20, -20}, {0, 10}, {-20, 40}}},
      {"strict: an even count stands half a pitch either side of the tee", {{1484, 1016}, {1516, 984}}, true,
       {{1480, 1020}, {1520, 980}}},
      {"strict: the middle one of an odd count at the tee, the others a pitch out", {{0, 0}, {10, 0}, {20, 0}}, true,
       {{-30, -40}, {10, 0}, {50, 40}}},
  };
  for (row& r : rows) {
    if (r.strict) {
      const int32_t at_x = r.at.size() == 2 ? 1500 : 10, at_y = r.at.size() == 2 ? 1000 : 0;
      grid_junction_vias(&r.at, at_x, at_y, 40, 40, nullptr);
    } else {
      spread_junction_vias(&r.at, 40, 40, nullptr);
    }
    expect_spots(r.at, r.out, r.what);
  }
}

TEST(MemberTerminals, AFatViaTurnSwapsAndNegatesTheOffsets) {
  const int32_t want[8][2] = {{2, 5}, {5, 2}, {-2, 5}, {-5, 2}, {2, -5}, {5, -2}, {-2, -5}, {-5, -2}};
  for (int flags = 0; flags < 8; ++flags) {
    int32_t a = 2, b = 5;
    dp_swap_negate(flags, &a, &b);
    EXPECT_EQ(a, want[flags][0]) << "flags " << flags;
    EXPECT_EQ(b, want[flags][1]) << "flags " << flags;
  }
}

TEST(MemberTerminals, MemberViasAtAFatViaStandOnItsPitchGrid) {
  // The fat via at (1000, 1000), member vias 40 across x and 60 across y.
  struct row {
    const char* what;
    int entering, leaving;
    std::vector<int> previous, current;
    spots out;
  } rows[] = {
      {"straight on north, one order: the middle moves half a pitch left and up, the vias stand diagonally",
       DIR_N, DIR_N, {0, 1}, {0, 1}, {{1020, 970}, {980, 1030}}},
      {"entering north, leaving west: both offsets turned round", DIR_N, DIR_W, {0, 1}, {0, 1},
       {{1020, 1030}, {980, 970}}},
      {"three straight on north: the middle member on the fat via, the others a pitch out and one back",
       DIR_N, DIR_N, {0, 1, 2}, {0, 1, 2}, {{1040, 940}, {1000, 1000}, {960, 940}}},
  };
  for (const row& r : rows)
    expect_spots(dp_fat_via_member_spots(1000, 1000, r.entering, r.leaving, r.previous, r.current, 40, 60, nullptr),
                 r.out, r.what);
}

TEST(MemberTerminals, NoTwoMemberViasOfAFatViaShareAPlace) {
  // Every joint of two fat wires, the members in either order on each side.
  const std::vector<std::vector<int>> orders[] = {{{0, 1}, {1, 0}}, {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}}};
  for (const auto& of_count : orders)
    for (int entering = DIR_N; entering <= DIR_W; ++entering)
      for (int leaving = DIR_N; leaving <= DIR_W; ++leaving)
        for (const std::vector<int>& previous : of_count)
          for (const std::vector<int>& current : of_count) {
            const spots at = dp_fat_via_member_spots(0, 0, entering, leaving, previous, current, 40, 60, nullptr);
            for (size_t i = 0; i < at.size(); ++i)
              for (size_t k = i + 1; k < at.size(); ++k)
                EXPECT_TRUE(std::abs(at[i].x - at[k].x) >= 40 || std::abs(at[i].y - at[k].y) >= 60)
                    << "entering " << entering << " leaving " << leaving << " members " << i << ", " << k
                    << " of " << at.size() << " closer than a pitch";
          }
}

TEST(MemberTerminals, EachMemberViaOfAFatViaStandsOnItsMembersHandOfBothRuns) {
  // Straight on and every turn (a turn straight back has no hands to
  // keep): the member on the right of the fat wires stands right of both
  // runs through the fat via, the one on the left left of both, so that
  // neither crosses the other's line on its way to its via.
  const auto right_of = [](int travel, const dp_member_spot& s) {
    switch (travel) {
      case DIR_N: return s.x;
      case DIR_S: return -s.x;
      case DIR_E: return -s.y;
      default: return s.y;
    }
  };
  for (int count = 2; count <= 3; ++count) {
    std::vector<int> row;
    for (int k = 0; k < count; ++k) row.push_back(count - 1 - k);
    for (int entering = DIR_N; entering <= DIR_W; ++entering)
      for (int leaving = DIR_N; leaving <= DIR_W; ++leaving) {
        if (leaving == dir_reverse(entering)) continue;
        const spots at = dp_fat_via_member_spots(0, 0, entering, leaving, row, row, 40, 60, nullptr);
        const dp_member_spot& right = at[static_cast<size_t>(row.front())];
        const dp_member_spot& left = at[static_cast<size_t>(row.back())];
        for (const int travel : {entering, leaving}) {
          EXPECT_GT(right_of(travel, right), 0) << count << " members, entering " << entering << " leaving "
                                                << leaving << ": the right member's via, along " << travel;
          EXPECT_LT(right_of(travel, left), 0) << count << " members, entering " << entering << " leaving "
                                               << leaving << ": the left member's via, along " << travel;
        }
      }
  }
}

TEST(MemberTerminals, MemberViasBetweenTwoRunsStandTheRoomTheirWiresNeedApart) {
  // Members 0 and 1 of a pair at a fat via, diagonally apart on the grid
  // of a pitch wider than they need: 24 mil of clearance, half a via 30
  // across, half a wire 4, unless a row says otherwise.  The run before
  // the vias has the members in the order {0, 1} across it, the run after
  // {1, 0}; the middle member of the governing order stays.
  struct run {
    int direction;
    int32_t clearance = 24, half_via = 30;
    std::vector<int32_t> half_widths = {4, 4};
  };
  struct row {
    const char* what;
    spots at;
    run before, after;
    bool moved;
    spots out;
    std::vector<int> before_order = {0, 1}, after_order = {1, 0};
  } rows[] = {
      {"straight on east: 68 across brought to clearance, half a via and half a wire", {{984, 1034}, {1016, 966}},
       {DIR_E}, {DIR_E}, true, {{984, 1024}, {1016, 966}}},
      {"straight on north: across x", {{1034, 1016}, {966, 984}}, {DIR_N}, {DIR_N}, true,
       {{1024, 1016}, {966, 984}}},
      {"the run after needs more room: it governs", {{984, 1034}, {1016, 966}}, {DIR_E}, {DIR_E, 30}, true,
       {{984, 1030}, {1016, 966}}},
      {"the previous via ahead: the member's own wire width", {{984, 1034}, {1016, 966}},
       {DIR_E, 24, 30, {6, 4}}, {DIR_E, 24, 30, {6, 4}}, true, {{984, 1026}, {1016, 966}}},
      {"the previous via behind: the previous member's wire width", {{984, 1034}, {1016, 966}},
       {DIR_W, 24, 30, {6, 4}}, {DIR_W, 24, 30, {6, 4}}, true, {{984, 1024}, {1016, 966}}},
      {"closer than the room: moved out to it", {{984, 1010}, {1016, 966}}, {DIR_E}, {DIR_E}, true,
       {{984, 1024}, {1016, 966}}},
      {"already the room apart: nothing moves", {{984, 1024}, {1016, 966}}, {DIR_E}, {DIR_E}, false,
       {{984, 1024}, {1016, 966}}},
      {"a turn: two half wires and the clearance", {{984, 1034}, {1016, 966}}, {DIR_E}, {DIR_S}, true,
       {{984, 998}, {1016, 966}}},
      {"a turn: the run that needs less room governs", {{1000, 1034}, {1016, 966}}, {DIR_E, 30}, {DIR_S}, true,
       {{984, 1034}, {1016, 966}}},
      // Three members: along the run before (east) x rises 0, 10, 20; along
      // the run after (south) y goes 0, 50, 0.  Only the run before keeps
      // its members in order, so it governs though it needs more room.
      {"a turn: the one run in order governs", {{0, 0}, {10, 50}, {20, 0}}, {DIR_E, 30}, {DIR_S}, true,
       {{0, 12}, {10, 50}, {20, 12}}, {0, 1, 2}, {2, 1, 0}},
      {"a turn: neither run in order, nothing moves", {{0, 0}, {10, 10}, {5, 0}}, {DIR_E}, {DIR_S}, false,
       {{0, 0}, {10, 10}, {5, 0}}, {0, 1, 2}, {2, 1, 0}},
      {"a diagonal run: nothing moves", {{984, 1034}, {1016, 966}}, {DIR_NE}, {DIR_E}, false,
       {{984, 1034}, {1016, 966}}},
  };
  for (row& r : rows) {
    const auto side = [](const run& u, const std::vector<int>& order) {
      dp_via_run_side s;
      s.order = order;
      s.direction = u.direction;
      s.clearance = u.clearance;
      s.half_via = u.half_via;
      s.half_widths = u.half_widths;
      if (s.half_widths.size() < order.size()) s.half_widths.resize(order.size(), 4);
      return s;
    };
    EXPECT_EQ(space_member_vias_between(&r.at, side(r.before, r.before_order), side(r.after, r.after_order),
                                        r.before_order.size() / 2, nullptr),
              r.moved)
        << r.what;
    expect_spots(r.at, r.out, r.what);
  }
}

// Member vias beside the pins of a fat pin whose pins escape one way,
// without a via grid: members 0 and 1 in the order given, their lines ending
// at (e0) and (e1) coming in toward pins at (p0) and (p1), pitch 30 x 40.
TEST(MemberTerminals, MemberViasBesideEscapingPinsStandWhereTheLinesComeIn) {
  struct row {
    int travel, orientation;
    dp_escape_member m0, m1;
    dp_member_spot v0, v1;
  };
  const row rows[] = {
      // Coming in along the escape: on each line, level with its pin.
      {DIR_S, 1, {100, 500, 90, 200}, {140, 500, 150, 200}, {100, 200}, {140, 200}},
      {DIR_W, 2, {500, 100, 200, 90}, {500, 140, 200, 150}, {200, 100}, {200, 140}},
      // No escape shape's orientation: as along.
      {DIR_N, 0, {100, 50, 90, 300}, {140, 50, 150, 300}, {100, 300}, {140, 300}},
      // Coming in across the escape: in line with each pin, two pitches
      // on for the even place of the order and one for the odd.
      {DIR_S, 2, {100, 500, 90, 200}, {140, 500, 150, 200}, {90, 420}, {150, 460}},
      {DIR_N, 2, {100, 50, 90, 300}, {140, 50, 150, 300}, {90, 130}, {150, 90}},
      {DIR_E, 1, {50, 100, 300, 90}, {50, 140, 300, 150}, {110, 90}, {80, 150}},
      {DIR_W, 1, {500, 100, 200, 90}, {500, 140, 200, 150}, {440, 90}, {470, 150}},
  };
  for (const row& r : rows) {
    std::vector<dp_member_spot> out;
    ASSERT_TRUE(dp_escape_via_spots({r.m0, r.m1}, r.travel, r.orientation, 30, 40, nullptr, &out)) << r.travel;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].x, r.v0.x) << r.travel << "/" << r.orientation;
    EXPECT_EQ(out[0].y, r.v0.y) << r.travel << "/" << r.orientation;
    EXPECT_EQ(out[1].x, r.v1.x) << r.travel << "/" << r.orientation;
    EXPECT_EQ(out[1].y, r.v1.y) << r.travel << "/" << r.orientation;
  }
  // A diagonal way in has no via places.
  std::vector<dp_member_spot> out = {{7, 7}};
  EXPECT_FALSE(dp_escape_via_spots({{0, 0, 10, 10}}, DIR_NE, 1, 30, 40, nullptr, &out));
  EXPECT_EQ(out.size(), 1u);
}

}  // namespace
