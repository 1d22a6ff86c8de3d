#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "runtime/cost.h"
#include "support/capture.h"

namespace {

constexpr int32_t M = 2147483647;
constexpr int64_t kTwo31 = 2147483648LL;
constexpr int64_t kMaxValue = static_cast<int64_t>(M) * kTwo31 + M;

int64_t value(const cosCost& c) { return static_cast<int64_t>(c.high) * kTwo31 + c.low; }

bool same(const cosCost& a, const cosCost& b) { return a.low == b.low && a.high == b.high; }

std::string text(const cosCost& c) {
  char buffer[kCosTextSize];
  cosCostToText(buffer, &c);
  return buffer;
}

TEST(Cost, AdditionCarriesAndBorrows) {
  cosCost c{2147483647, 0};
  EXPECT_EQ(cosAddIntToCost(&c, 1), 0);
  EXPECT_TRUE(same(c, cosCost{0, 1}));
  c = {5, 1};
  EXPECT_EQ(cosAddIntToCost(&c, -10), 0);
  EXPECT_TRUE(same(c, cosCost{2147483643, 0}));
  c = {2147483000, 4};
  cosCost d{2000, 3};
  EXPECT_EQ(cosAddCost2ToCost1(&c, &d), 0);
  EXPECT_TRUE(same(c, cosCost{1352, 8}));
  c = {-7, 0};
  d = {3, 2};
  EXPECT_EQ(cosAddCost2ToCost1(&c, &d), 0);
  EXPECT_EQ(value(c), 2 * kTwo31 + 3 - 7);
  EXPECT_EQ(c.low, 2147483644);
}

TEST(Cost, DifferenceIsSaturatedTo32Bits) {
  int out = 0;
  cosCost a{0, 3}, b{1, 0};
  cosDiffCost(&out, &a, &b);
  EXPECT_EQ(out, 2147483647);
  cosDiffCost(&out, &b, &a);
  EXPECT_EQ(out, -2147483647);
  cosCost c{0, 0}, d{0, 1};
  cosDiffCost(&out, &c, &d);
  EXPECT_EQ(out, -2147483647) << "never -2147483648";
  cosCost e{0, 1}, f{5, 0};
  cosDiffCost(&out, &e, &f);
  EXPECT_EQ(out, 2147483643);
}

TEST(Cost, DivisionMultiplicationAndText) {
  cosCost c{1, 1};
  EXPECT_EQ(cosDivideCostWithFactor(&c, 2), 1);
  EXPECT_TRUE(same(c, cosCost{1073741824, 0}));
  // A quotient whose low word reaches 2^31 carries exactly.
  c = {2147483647, 1};
  EXPECT_EQ(cosDivideCostWithFactor(&c, 2), 1);
  EXPECT_TRUE(same(c, cosCost{2147483647, 0}));
  c = {-7, 0};
  EXPECT_EQ(cosDivideCostWithFactor(&c, 2), -1);
  EXPECT_EQ(c.low, -3);
  for (cosCost k : {cosCost{0, 0}, cosCost{17, 0}, cosCost{123, 456}, cosCost{-9, 0}}) {
    cosCost x = k;
    EXPECT_EQ(cosMultiplyCostWithFactor(&x, 0.0), 0);
    EXPECT_TRUE(same(x, cosCost{0, 0}));
    x = k;
    EXPECT_EQ(cosMultiplyCostWithFactor(&x, 1.0), 0);
    EXPECT_TRUE(same(x, k));
    x = k;
    cosmMultiplyCostWithFactor(&x, 1.0);
    EXPECT_TRUE(same(x, k));
  }
  c = {1 << 30, 0};
  EXPECT_EQ(cosMultiplyCostWithFactor(&c, 4.0), 0);
  EXPECT_TRUE(same(c, cosCost{0, 2}));
  c = {0, 1};
  EXPECT_EQ(cosMultiplyCostWithFactor(&c, -0.5), 0);
  EXPECT_TRUE(same(c, cosCost{-1073741824, 0}));
  EXPECT_EQ(text(cosCost{3, 1}), "2147483651");
  EXPECT_EQ(text(cosCost{-42, 0}), "-42");
  EXPECT_EQ(text(kCosMaxCost), std::to_string(kMaxValue));
  char buffer[kCosTextSize];
  EXPECT_EQ(cosCostToText(buffer, &c), 0);
  cosCost big{0, 5};
  EXPECT_EQ(cosCostToText(buffer, &big), 1);
  EXPECT_EQ(cosCostToDouble(&big), 5 * 2147483648.0);
}

TEST(Cost, ShiftsMoveBitsBetweenTheWords) {
  cosCost c{0x40000001, 0};
  EXPECT_EQ(cosShiftCostToLeft(&c, 1), 0);
  EXPECT_TRUE(same(c, cosCost{2, 1}));
  EXPECT_EQ(cosShiftCostToLeft(&c, -1), 0);
  EXPECT_TRUE(same(c, cosCost{0x40000001, 0}));
  c = {-3, 0};
  EXPECT_EQ(cosShiftCostToLeft(&c, 4), 0);
  EXPECT_EQ(c.low, -48);
  c = {13, 0};
  EXPECT_EQ(cosShiftCostToLeft(&c, -2), 1) << "the bits shifted out";
  EXPECT_EQ(c.low, 3);
  c = {5, 3};
  EXPECT_EQ(cosShiftCostToLeft(&c, -33), static_cast<int>((3 * kTwo31 + 5) & 0x7FFFFFFF) & M);
  EXPECT_EQ(value(c), (3 * kTwo31 + 5) >> 33);
}

// Every overflow: one line and a saturated cost.
TEST(Cost, EveryOverflowReportsOnceAndSaturates) {
  const std::string add = "# Error: Cost overflow. cosAddIntToCost()\n";
  const std::string madd = "# Error: Cost overflow. cosmAddIntToCost()\n";
  const std::string add2 = "# Error: Cost overflow. cosAddCost2ToCost1()\n";
  const std::string mul = "# Warning: Cost overflow. cosMultiplyCostWithFactor()\n";
  const std::string mmul = "# Warning: Cost overflow. cosmMultiplyCostWithFactor()\n";
  const std::string shift = "# Warning: Cost overflow. cosShiftCostToLeft()\n";
  const std::string handler = "# Warning: Cost overflow. cosIntMultiOverflowHandler()\n";
  struct overflow_case {
    const char* name;
    std::function<int(cosCost*)> op;
    cosCost start;
    std::string line;
    cosCost result;
  };
  const cosCost one_high{0, 1}, max_high{0, M}, one{1, 0};
  std::vector<overflow_case> cases = {
      {"add int", [](cosCost* c) { return cosAddIntToCost(c, 1); }, kCosMaxCost, add, kCosMaxCost},
      {"add int below", [](cosCost* c) { return cosAddIntToCost(c, -5); }, cosCost{-M, 0}, add,
       kCosMinCost},
      {"inline add", [](cosCost* c) { cosmAddIntToCost(c, 7); return 1; }, cosCost{M, M}, madd,
       kCosMaxCost},
      {"add cost highs", [&](cosCost* c) { return cosAddCost2ToCost1(c, &one_high); }, max_high,
       add2, kCosMaxCost},
      {"add cost carry", [&](cosCost* c) { return cosAddCost2ToCost1(c, &max_high); },
       cosCost{M, 1}, add2, kCosMaxCost},
      {"add cost low", [&](cosCost* c) { return cosAddCost2ToCost1(c, &one); }, kCosMaxCost, madd,
       kCosMaxCost},
      {"multiply high", [](cosCost* c) { return cosMultiplyCostWithFactor(c, 4.0); },
       cosCost{0, 1 << 30}, mul, kCosMaxCost},
      {"multiply low", [](cosCost* c) { return cosMultiplyCostWithFactor(c, 1e30); },
       cosCost{M, 0}, mul, kCosMaxCost},
      {"multiply carry", [](cosCost* c) { return cosMultiplyCostWithFactor(c, 3.0); },
       cosCost{M, 715827882}, mul, kCosMaxCost},
      {"multiply negative", [](cosCost* c) { return cosMultiplyCostWithFactor(c, -1e10); },
       cosCost{1000, 0}, handler, kCosMinCost},
      {"multiply two words negative", [](cosCost* c) { return cosMultiplyCostWithFactor(c, -3.0); },
       cosCost{0, 1}, mul, kCosMinCost},
      {"multiply inline", [](cosCost* c) { cosmMultiplyCostWithFactor(c, 3.5); return 1; },
       cosCost{5, 1 << 30}, mmul, kCosMaxCost},
      {"shift", [](cosCost* c) { return cosShiftCostToLeft(c, 2); }, cosCost{0, 1 << 30}, shift,
       kCosMaxCost},
      {"shift far", [](cosCost* c) { return cosShiftCostToLeft(c, 70); }, cosCost{1, 0}, shift,
       kCosMaxCost},
      {"shift negative", [](cosCost* c) { return cosShiftCostToLeft(c, 30); }, cosCost{-5, 0},
       shift, kCosMinCost},
      {"handler below", [](cosCost* c) { cosIntMultiOverflowHandler(c, -3e9, 3, -1e9); return 1; },
       cosCost{0, 0}, handler, kCosMinCost},
      {"handler above", [](cosCost* c) { cosIntMultiOverflowHandler(c, 1e30, 1000000, 1e24); return 1; },
       cosCost{0, 0}, handler, kCosMaxCost},
  };
  for (const overflow_case& oc : cases) {
    cosCost c = oc.start;
    output_capture cap;
    EXPECT_NE(oc.op(&c), 0) << oc.name;
    EXPECT_EQ(cap.err(), oc.line) << oc.name;
    EXPECT_TRUE(same(c, oc.result)) << oc.name << ": {" << c.low << ", " << c.high << "}";
  }
  cosCost c{10, 2};
  output_capture cap;
  EXPECT_EQ(cosDivideCostWithFactor(&c, 0), 0);
  EXPECT_EQ(cap.err(), "# Warning: Divide by zero. cosDivideCostWithFactor()\n");
  EXPECT_TRUE(same(c, cosCost{10, 2}));
}

cosCost random_cost(std::mt19937_64& rng) {
  switch (rng() % 4) {
    case 0:
      return {-static_cast<int32_t>(rng() % (static_cast<uint64_t>(M) + 1)), 0};
    case 1:
      return {static_cast<int32_t>(rng() % (static_cast<uint64_t>(M) + 1)), 0};
    case 2:
      return {static_cast<int32_t>(rng() % (static_cast<uint64_t>(M) + 1)),
              static_cast<int32_t>(rng() % 1000)};
    default:
      return {static_cast<int32_t>(rng() % (static_cast<uint64_t>(M) + 1)),
              static_cast<int32_t>(rng() % (static_cast<uint64_t>(M) + 1))};
  }
}

void expect_saturated(const cosCost& c, __int128 exact) {
  if (exact > kMaxValue)
    ASSERT_TRUE(same(c, kCosMaxCost));
  else if (exact < -M)
    ASSERT_TRUE(same(c, kCosMinCost));
  else
    ASSERT_EQ(value(c), static_cast<int64_t>(exact));
}

bool normal(const cosCost& c) { return c.high == 0 || (c.high > 0 && c.low >= 0); }

// Random operands against exact 128-bit arithmetic.
TEST(Cost, RandomOperationsMatchExactArithmetic) {
  std::mt19937_64 rng(99);
  output_capture quiet;
  for (int step = 0; step < 200000; ++step) {
    cosCost a = random_cost(rng), b = random_cost(rng);
    int64_t va = value(a), vb = value(b);
    cosCost c = a;
    switch (step % 8) {
      case 0: {
        auto n = static_cast<int32_t>(rng());
        cosAddIntToCost(&c, n);
        expect_saturated(c, static_cast<__int128>(va) + n);
        break;
      }
      case 1:
        if (va < 0 && vb < 0) break;  // negative costs meet only integers
        cosAddCost2ToCost1(&c, &b);
        expect_saturated(c, static_cast<__int128>(va) + vb);
        break;
      case 2: {
        int out;
        cosDiffCost(&out, &a, &b);
        int64_t d = va - vb;
        ASSERT_EQ(out, d > M ? M : (d < -M ? -M : d));
        ASSERT_EQ(cosLessThan(&a, &b), va < vb);
        ASSERT_EQ(cosLessOrEqual(&a, &b), va <= vb);
        break;
      }
      case 3: {
        int n = static_cast<int>(rng() % 2001) - 1000;
        if (n == 0) n = 7;
        int r = cosDivideCostWithFactor(&c, n);
        expect_saturated(c, va / n);
        ASSERT_EQ(r, va % n);
        break;
      }
      case 4: {
        int n = static_cast<int>(rng() % 40);
        if (va < 0) n %= 31;
        int r = cosShiftCostToLeft(&c, n);
        expect_saturated(c, static_cast<__int128>(va) << n);
        ASSERT_EQ(r != 0, (static_cast<__int128>(va) << n) > kMaxValue ||
                              (static_cast<__int128>(va) << n) < -M);
        break;
      }
      case 5: {
        double f = std::ldexp(static_cast<double>(rng() % 1000000) / 1000.0,
                              static_cast<int>(rng() % 40) - 20);
        cosMultiplyCostWithFactor(&c, f);
        long double exact = static_cast<long double>(va) * f;
        if (exact > static_cast<long double>(kMaxValue) * 1.0000001L) {
          ASSERT_TRUE(same(c, kCosMaxCost));
        } else if (exact < static_cast<long double>(kMaxValue) * 0.9999999L && exact > -M) {
          long double err = std::fabs(static_cast<long double>(value(c)) - exact);
          ASSERT_LE(err, 4.0L + std::fabs(exact) * 1e-6L)
              << "{" << a.low << ", " << a.high << "} * " << f;
        }
        break;
      }
      case 6:
        ASSERT_EQ(text(a), std::to_string(va));
        ASSERT_EQ(cosCostToDouble(&a), static_cast<double>(a.high) * 2147483648.0 + a.low);
        break;
      default: {
        double f = static_cast<double>(rng() % 100) / 8.0;
        cosAddScaledCost2ToCost1(&c, &b, f);
        long double exact = static_cast<long double>(va) + static_cast<long double>(vb) * f;
        if (va >= 0 && vb >= 0 && exact < static_cast<long double>(kMaxValue) * 0.9999999L) {
          ASSERT_LE(std::fabs(static_cast<long double>(value(c)) - exact), 4.0L + exact * 1e-6L);
        }
        break;
      }
    }
    ASSERT_TRUE(normal(c)) << "step " << step;
  }
}

}  // namespace
