// The kernels of detailed device placement: the placement's random
// sequence, the cooling schedule, the acceptance test and the cost of a
// violation.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "ic/devplace/anneal.h"
#include "ic/devplace/place_random.h"
#include "ic/devplace/violations.h"

namespace {

TEST(DevicePlaceRandom, ResetStartsFromItsSeedAndOneSeedRepeatsTheSequence) {
  dlpRandomReset();
  EXPECT_EQ(dlpRandomNext(), 1432578259);
  dlpRandomSeed(1);
  std::vector<int32_t> first;
  for (int i = 0; i < 1000; ++i) first.push_back(dlpRandomNext());
  EXPECT_EQ(first[0], 16807);
  dlpRandomSeed(1);
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = dlpRandomNext();
    ASSERT_EQ(v, first[static_cast<size_t>(i)]) << "draw " << i;
    ASSERT_GT(v, 0);
  }
  // Seeds at the ends of the range stay positive (the largest one is taken
  // back into the range).
  for (int32_t seed : {0, -5, INT32_MAX, INT32_MAX - 1, 127773, 127772}) {
    dlpRandomSeed(seed);
    for (int i = 0; i < 100; ++i) ASSERT_GT(dlpRandomNext(), 0) << "seed " << seed;
  }
}

TEST(DevicePlaceRandom, BoundedDrawsStayInTheirRanges) {
  dlpRandomSeed(7);
  EXPECT_EQ(dlpRandomBelow(0), 0);
  EXPECT_EQ(dlpRandomBelow(-3), 0);
  for (int i = 0; i < 500; ++i) {
    const int32_t b = dlpRandomBelow(5);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, 5);
    const int32_t r = dlpRandomBetween(-3, 3);
    ASSERT_GE(r, -3);
    ASSERT_LE(r, 3);
    const double u = dlpRandomUnit();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(DevicePlaceAnneal, CoolingFollowsTheModeTables) {
  struct cooling_case {
    double t;
    int mode;
    double want;
  };
  const cooling_case cases[] = {{49, 1, 39.2},       {200, 1, 188},    {199, 1, 179.1}, {10000, 2, 8000},
                                {10000, 1, 8800},    {40000, 1, 32000}, {1.0, 1, 0.5},  {3, 2, 2.1},
                                {100, 7, 75},        {-4, 1, -4},       {-4, 3, -3}};
  for (const cooling_case& c : cases) EXPECT_DOUBLE_EQ(dlpdpCoolTemperature(c.t, c.mode), c.want) << c.t << " mode " << c.mode;
}

TEST(DevicePlaceAnneal, AcceptanceTakesEveryGainAndFewerLossesWhenCold) {
  dlpRandomSeed(3);
  EXPECT_EQ(dlpdpAcceptTest(0, 0.0), 1);
  EXPECT_EQ(dlpdpAcceptTest(-10, 1.0), 1);
  EXPECT_EQ(dlpdpAcceptTest(1000000, 1.0), 0);
  int hot = 0, cold = 0;
  for (int i = 0; i < 2000; ++i) {
    hot += dlpdpAcceptTest(10, 100.0);
    cold += dlpdpAcceptTest(10, 2.0);
  }
  EXPECT_GT(hot, 1600);  // about 90 in 100
  EXPECT_LT(cold, 100);  // about 7 in 1000
}

TEST(DevicePlaceViolations, CostsWeighTheAreaByItsKind) {
  EXPECT_EQ(dlpvBitLengthPlusOne(0), 1);
  EXPECT_EQ(dlpvBitLengthPlusOne(1), 2);
  EXPECT_EQ(dlpvBitLengthPlusOne(3), 3);
  EXPECT_EQ(dlpvBitLengthPlusOne(4), 4);
  dlp_window_violation pair{0, {0, 0, 10, 5}, 0, 1, 2};
  // s = 15, L = 5.
  EXPECT_EQ(dlpvViolationCost(pair, true, false), 75);
  EXPECT_EQ(dlpvViolationCost(pair, false, false), 10 + 4 * 5 * 5);
  EXPECT_EQ(dlpvViolationCost(pair, false, true), 5 + 4 * 10 * 5);
  dlp_window_violation alone{6, {0, 0, 10, 5}, 0, 1, -1};
  EXPECT_EQ(dlpvViolationCost(alone, true, false), 8 * (5 + 4 * 10 * 5));
  EXPECT_EQ(dlpvViolationCost(alone, true, true), 8 * (10 + 4 * 5 * 5));
  // An area too large for 31 bits costs the most, never a negative cost.
  dlp_window_violation huge{7, {-2000000000, -2000000000, 2000000000, 2000000000}, 0, 1, -1};
  EXPECT_EQ(dlpvViolationCost(huge, true, false), INT32_MAX);
}

}  // namespace
