// Bundle forming by names and positions, and the votes of bundle pins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/box.h"
#include "route/global/net_bundles.h"

namespace {

TEST(net_bundles, NamesFormARunWhenOnlyTheirLastDigitsDiffer) {
  struct c {
    const char* a;
    const char* b;
    bool same;
  };
  const c cases[] = {
      {"BUS3", "BUS10", true},     {"A3_N", "A4_N", true}, {"A1B", "A2C", false},
      {"DATA", "DATA", false},     {"D0", "E1", false},    {"X1Y2", "X1Y3", true},
      {"X1Y2", "X2Y2", false},     {"7", "12", true},
  };
  for (const c& k : cases) EXPECT_EQ(same_bus_run(k.a, k.b), k.same) << k.a << " " << k.b;
  std::string suffix;
  EXPECT_EQ(split_bus_name("A3_N", &suffix), 1);
  EXPECT_EQ(suffix, "_N");
  EXPECT_EQ(split_bus_name("DATA", &suffix), -1);
  EXPECT_EQ(suffix, "");
}

TEST(net_bundles, AColumnFailsWhenOneGapIsFarWiderThanTheSmallest) {
  // Gaps 100, 100 and G with a spacing base of 50: G may be 100 x 8.
  EXPECT_FALSE(bundle_column_gaps_ok({0, 100, 200, 1100}, 50));
  EXPECT_TRUE(bundle_column_gaps_ok({0, 100, 200, 900}, 50));
  EXPECT_TRUE(bundle_column_gaps_ok({0, 100, 200, 1000}, 50));
  // Wide smallest gaps still allow four times them.
  EXPECT_TRUE(bundle_column_gaps_ok({0, 1000, 5000}, 50));
  EXPECT_FALSE(bundle_column_gaps_ok({0, 1000, 5001}, 50));
  // No spacing base: no division by zero.
  EXPECT_TRUE(bundle_column_gaps_ok({0, 10, 20}, 0));
}

TEST(net_bundles, BoxesThatOnlyTouchCountAsTouching) {
  const box_typ a{0, 0, 10, 10};
  EXPECT_TRUE(boxes_touch(a, box_typ{10, 10, 20, 20}));
  EXPECT_TRUE(boxes_touch(a, box_typ{5, 5, 6, 6}));
  EXPECT_FALSE(boxes_touch(a, box_typ{11, 0, 20, 10}));
  EXPECT_FALSE(boxes_touch(a, box_typ{0, -9, 10, -1}));
}

TEST(net_bundles, AKeyWinsWhenTwoThirdsOfTheMembersGiveIt) {
  struct c {
    std::vector<int32_t> keys;
    int32_t threshold;
    bool won;
    int32_t key;
  };
  const c cases[] = {
      {{7, 7, 9}, 2, true, 7},  // two of three: 2 >= 6 / 3
      {{7, 9}, 1, true, 9},     // a tie: the key seen last wins
      {{7, 9, 5}, 2, false, 0},
      {{}, 0, false, 0},
  };
  for (const c& k : cases) {
    vote_tally t;
    for (int32_t key : k.keys) vote_tally_add(t, key);
    int32_t key = 0;
    EXPECT_EQ(vote_tally_winner(t, k.threshold, &key), k.won);
    if (k.won) EXPECT_EQ(key, k.key);
  }
}

}  // namespace
