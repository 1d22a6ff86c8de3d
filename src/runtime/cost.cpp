/*
 * Does arithmetic on two-word costs with saturation in place of wrap-around. The arithmetic
 * helpers in the unnamed namespace change a cost and report overflow only through their results;
 * the public functions call them and print the message. value_of and set_value turn a cost into
 * one 64-bit integer and back, which division and most shifts use, while sums and products work
 * word by word and carry by hand. The operations expect costs in normal form.
 */
#include "runtime/cost.h"

#include <cmath>
#include <cstdio>

#include "runtime/output.h"

// Every step works in 64-bit arithmetic and narrows explicitly, so that no
// intermediate value wraps by accident.

namespace {

constexpr int64_t kTwo31 = 2147483648LL;
constexpr int64_t kMax = 2147483647LL;
// Both words full give 2^62 - 1, so the value of a cost fits in int64_t, and so does the
// difference of two.
constexpr int64_t kMaxValue = kMax * kTwo31 + kMax;

int64_t value_of(const cosCost* c) { return static_cast<int64_t>(c->high) * kTwo31 + c->low; }

// A value within the representable range, in normal form.
void set_value(cosCost* c, int64_t v) {
  if (v < 0) {
    c->low = static_cast<int32_t>(v < -kMax ? -kMax : v);
    c->high = 0;
  } else {
    c->low = static_cast<int32_t>(v % kTwo31);
    c->high = static_cast<int32_t>(v / kTwo31);
  }
}

void normalise(cosCost* c) {
  // Borrows from the high word: low -1, high 1 becomes low 2147483647, high 0. With high 0 a
  // negative low is a negative cost and stays.
  if (c->low < 0 && c->high > 0) {
    c->high -= 1;
    c->low = static_cast<int32_t>(static_cast<int64_t>(c->low) + kTwo31);
  }
}

// The addition of an integer; true when it overflowed (the cost saturated).
bool add_int(cosCost* c, int32_t n) {
  int64_t sum = static_cast<int64_t>(c->low) + n;
  if (c->low > 0 && n > 0 && sum > kMax) {
    if (c->high >= kMax) {
      *c = kCosMaxCost;
      return true;
    }
    // The carry is 2^31, not 2147483647: low 2147483647 plus 1 leaves low 0 and raises high by
    // one.
    c->low = static_cast<int32_t>(sum - kTwo31);
    c->high += 1;
  } else if (sum < -kMax) {
    // The least cost is -2147483647, as for products.
    *c = kCosMinCost;
    return true;
  } else {
    c->low = static_cast<int32_t>(sum);
  }
  normalise(c);
  return false;
}

// 0 without overflow; 1 when an integer step overflowed; 2 when the high
// words overflowed.  The cost saturates in both cases.
int add_cost(cosCost* c1, const cosCost* c2) {
  // In these two cases at least one cost fits in a single word, so add_int does the work; it also
  // copes with that word being negative.
  if (c2->high == 0) return add_int(c1, c2->low) ? 1 : 0;
  if (c1->high == 0) {
    int32_t old = c1->low;
    *c1 = *c2;
    return add_int(c1, old) ? 1 : 0;
  }
  int64_t low = static_cast<int64_t>(c1->low) + c2->low;
  int carry = 0;
  if (c1->low > 0 && c2->low > 0 && low > kMax) {
    low -= kTwo31;
    carry = 1;
  }
  int64_t high = static_cast<int64_t>(c1->high) + c2->high + carry;
  if (high > kMax) {
    *c1 = kCosMaxCost;
    return 2;
  }
  c1->low = static_cast<int32_t>(low);
  c1->high = static_cast<int32_t>(high);
  normalise(c1);
  return 0;
}

bool shift_left(cosCost* c, int n) {
  if (n <= 0) return false;
  if (c->low < 0 && c->high == 0) {
    int64_t v = c->low;
    // The test on n comes first so that the 64-bit product cannot overflow. Multiplying stands in
    // for shifting a negative value.
    if (n >= 32 || v * (static_cast<int64_t>(1) << n) < -kMax) {
      *c = kCosMinCost;
      return true;
    }
    c->low = static_cast<int32_t>(v * (static_cast<int64_t>(1) << n));
    return false;
  }
  int64_t v = value_of(c);
  if (v == 0) return false;
  // Shifting the limit right checks for overflow without causing it: 3 shifted by 61 is refused
  // because kMaxValue >> 61 is 1.
  if (n >= 62 || v > (kMaxValue >> n)) {
    *c = kCosMaxCost;
    return true;
  }
  set_value(c, v << n);
  return false;
}

// The loop "while x > limit: x -= step; count++" in closed form; false when
// the count leaves the 32-bit range.
bool reduce(double* x, double limit, double step, int64_t* count) {
  *count = 0;
  if (!(*x > limit)) return true;
  double k = std::ceil((*x - limit) / step);
  if (!(k < 2147483648.0)) return false;
  *count = static_cast<int64_t>(k);
  *x -= k * step;
  // The division above is rounded, so k can be a step off; these two loops put it right.
  while (*x > limit) {
    *x -= step;
    ++*count;
  }
  while (*count > 0 && *x + step <= limit) {
    *x += step;
    --*count;
  }
  return *count <= kMax;
}

// The two-word product |n| * |f| of a product above the 32-bit range; true
// when even two words cannot hold it.
bool product_words(cosCost* out, int64_t n, double f) {
  // Only the magnitude is formed, so callers deal with negative products first. The count is split
  // at 16 bits: 100000 * 50000 gives 1 * 50000 shifted left by 16, or 3276800000, plus 34464 *
  // 50000, or 1723200000, which makes low 705032704, high 2.
  int64_t an = n < 0 ? -n : n;
  double af = std::fabs(f);
  int64_t h = an >> 16, l = an & 0xFFFF;
  double d = static_cast<double>(h) * af;
  int64_t count = 0;
  // The upper half counts its overflows in steps of 2147483647.
  if (!reduce(&d, static_cast<double>(kMax), static_cast<double>(kMax), &count)) return true;
  cosCost r{static_cast<int32_t>(std::trunc(d)), static_cast<int32_t>(count)};
  if (shift_left(&r, 16)) return true;
  // The shift above worked on the whole part of d only; its fraction is worth up to 65535 units
  // after the shift, so a half counts 32768.
  auto fraction = static_cast<int32_t>(std::trunc((d - std::floor(d)) * 65536.0));
  if (fraction != 0 && add_int(&r, fraction)) return true;
  normalise(&r);
  double e = static_cast<double>(l) * af;
  if (e > 0) {
    if (!reduce(&e, static_cast<double>(kMax), static_cast<double>(kTwo31), &count)) return true;
    cosCost lower{static_cast<int32_t>(std::trunc(e)), static_cast<int32_t>(count)};
    if (add_cost(&r, &lower) != 0) return true;
  }
  *out = r;
  return false;
}

enum overflow_line { kNone, kHandlerLine, kOwnLine };

// The product of the cost and the factor.  Returns the number of overflows
// (the cost then saturated) and which line reports them.
int multiply(cosCost* c, double f, overflow_line* line) {
  *line = kNone;
  int64_t v = value_of(c);
  if (!std::isfinite(f)) {
    // Zero times infinity stays zero and is no overflow; a NaN factor clears any other cost and
    // counts as one.
    if (v == 0 || std::isnan(f)) {
      *c = cosCost{0, 0};
      if (v == 0) return 0;
      *line = kOwnLine;
      return 1;
    }
    *c = (v > 0) == (f > 0) ? kCosMaxCost : kCosMinCost;
    *line = kOwnLine;
    return 1;
  }
  if (c->high > 0 && f < 0) {
    // A negative product of a two-word cost: only its 32-bit part can be kept.
    long double p = static_cast<long double>(v) * f;
    if (p < -static_cast<long double>(kMax)) {
      *c = kCosMinCost;
      *line = kOwnLine;
      return 1;
    }
    *c = cosCost{static_cast<int32_t>(std::trunc(static_cast<double>(p))), 0};
    return 0;
  }
  cosCost low_part;
  double p = static_cast<double>(c->low) * f;
  if (std::fabs(p) <= static_cast<double>(kMax)) {
    low_part = cosCost{static_cast<int32_t>(std::trunc(p)), 0};
  } else if (p < -static_cast<double>(kMax)) {
    *c = kCosMinCost;
    *line = kHandlerLine;
    return 1;
  } else if (product_words(&low_part, c->low, f)) {
    *c = kCosMaxCost;
    *line = kOwnLine;
    return 1;
  }
  if (c->high == 0) {
    *c = low_part;
    return 0;
  }
  // From here on high is positive and the factor is not negative. The product of the high word
  // counts in units of 2^31, so whatever it has in its own second word is beyond the range and is
  // added to the overflows.
  double q = static_cast<double>(c->high) * f;
  cosCost high_part;
  int64_t overflows = 0;
  if (q <= static_cast<double>(kMax))
    high_part = cosCost{static_cast<int32_t>(std::trunc(q)), 0};
  else if (product_words(&high_part, c->high, f))
    overflows = 1;
  int64_t high = static_cast<int64_t>(high_part.low) + low_part.high;
  if (high > kMax) ++overflows;
  overflows += high_part.high;
  if (overflows > 0) {
    *c = kCosMaxCost;
    *line = kOwnLine;
    return static_cast<int>(overflows > kMax ? kMax : overflows);
  }
  cosCost r{low_part.low, static_cast<int32_t>(high)};
  // The fraction of a high unit belongs in the low word: low 0, high 3 times 0.5 has q 1.5, giving
  // high 1 and low 1073741824.
  auto fraction =
      static_cast<int32_t>(std::trunc((q - std::floor(q)) * static_cast<double>(kTwo31)));
  if (fraction != 0 && add_int(&r, fraction)) {
    *c = kCosMaxCost;
    *line = kOwnLine;
    return 1;
  }
  normalise(&r);
  *c = r;
  return 0;
}

void report_multiply(overflow_line line, const char* own) {
  if (line == kHandlerLine) msgWarning("Cost overflow. cosIntMultiOverflowHandler()\n");
  if (line == kOwnLine) msgWarning(own);
}

}  // namespace

int cosAddIntToCost(cosCost* cost, int n) {
  if (!add_int(cost, n)) return 0;
  msgError("Cost overflow. cosAddIntToCost()\n");
  return 1;
}

void cosmAddIntToCost(cosCost* cost, int n) {
  if (add_int(cost, n)) msgError("Cost overflow. cosmAddIntToCost()\n");
}

int cosAddCost2ToCost1(cosCost* cost1, const cosCost* cost2) {
  switch (add_cost(cost1, cost2)) {
    case 1:
      msgError("Cost overflow. cosmAddIntToCost()\n");
      return 1;
    case 2:
      msgError("Cost overflow. cosAddCost2ToCost1()\n");
      return 1;
    default:
      return 0;
  }
}

void cosAddScaledCost2ToCost1(cosCost* cost1, const cosCost* cost2, double factor) {
  cosCost scaled = *cost2;
  overflow_line line;
  // A positive overflow settles the sum. A negative one saturates with high 0, so the clipped
  // product is still added below.
  if (multiply(&scaled, factor, &line) > 0 && scaled.high > 0) {
    // The product alone is beyond the largest cost.
    report_multiply(line, "Cost overflow. cosmMultiplyCostWithFactor()\n");
    *cost1 = kCosMaxCost;
    return;
  }
  report_multiply(line, "Cost overflow. cosmMultiplyCostWithFactor()\n");
  cosAddCost2ToCost1(cost1, &scaled);
}

int cosMultiplyCostWithFactor(cosCost* cost, double factor) {
  if (factor == 1.0) return 0;
  if (factor == 0.0) {
    *cost = cosCost{0, 0};
    return 0;
  }
  overflow_line line;
  int overflows = multiply(cost, factor, &line);
  report_multiply(line, "Cost overflow. cosMultiplyCostWithFactor()\n");
  return overflows;
}

void cosmMultiplyCostWithFactor(cosCost* cost, double factor) {
  overflow_line line;
  multiply(cost, factor, &line);
  report_multiply(line, "Cost overflow. cosmMultiplyCostWithFactor()\n");
}

void cosIntMultiOverflowHandler(cosCost* out, double product, int n, double factor) {
  if (product < -static_cast<double>(kMax) || !std::isfinite(factor)) {
    *out = product < 0 ? kCosMinCost : kCosMaxCost;
    msgWarning("Cost overflow. cosIntMultiOverflowHandler()\n");
    return;
  }
  if (product_words(out, n, factor)) {
    *out = kCosMaxCost;
    msgWarning("Cost overflow. cosIntMultiOverflowHandler()\n");
  }
}

int cosDivideCostWithFactor(cosCost* cost, int n) {
  if (n == 0) {
    msgWarning("Divide by zero. cosDivideCostWithFactor()\n");
    return 0;
  }
  // The whole value fits in 64 bits, so the quotient is exact; the carry of
  // a low word that reaches 2^31 needs no special step.
  int64_t v = value_of(cost);
  // Division truncates towards zero and the remainder has the sign of the cost: -7 by 2 gives -3,
  // remainder -1.
  int64_t q = v / n, r = v % n;
  if (q < -kMax) {
    *cost = kCosMinCost;
    msgWarning("Cost overflow. cosDivideCostWithFactor()\n");
  } else {
    set_value(cost, q);
  }
  return static_cast<int>(r);
}

int cosShiftCostToLeft(cosCost* cost, int n) {
  if (n < 0) {
    // Testing n before negating it keeps INT_MIN from overflowing; 62 already moves every value
    // bit out.
    int m = n < -62 ? 62 : -n;
    if (cost->high == 0) {
      auto old = static_cast<uint32_t>(cost->low);
      uint32_t mask = m >= 32 ? 0xFFFFFFFFu : (1u << m) - 1u;
      // An arithmetic shift rounds down: -5 shifted right by 1 becomes -3 and returns the bit 1.
      // Counts of 31 and more leave just the sign.
      cost->low = m >= 31 ? (cost->low < 0 ? -1 : 0) : (cost->low >> m);
      return static_cast<int32_t>(old & mask);
    }
    int64_t v = value_of(cost);
    int64_t out = v & ((static_cast<int64_t>(1) << m) - 1);
    set_value(cost, v >> m);
    return static_cast<int>(out & kMax);
  }
  if (!shift_left(cost, n)) return 0;
  msgWarning("Cost overflow. cosShiftCostToLeft()\n");
  return 1;
}

bool cosLessThan(const cosCost* a, const cosCost* b) {
  // Comparing word by word needs normal form: low -1, high 1 would rank above low 2147483647, high
  // 0, though both have the same value.
  return a->high < b->high || (a->high == b->high && a->low < b->low);
}

bool cosLessOrEqual(const cosCost* a, const cosCost* b) {
  return a->high < b->high || (a->high == b->high && a->low <= b->low);
}

void cosDiffCost(int* out, const cosCost* a, const cosCost* b) {
  int64_t d = value_of(a) - value_of(b);
  *out = static_cast<int>(d > kMax ? kMax : (d < -kMax ? -kMax : d));
}

double cosCostToDouble(const cosCost* cost) {
  return cost->high * 2147483648.0 + cost->low;
}

int cosCostToText(char* buffer, const cosCost* cost) {
  if (cost->high == 0) {
    std::snprintf(buffer, kCosTextSize, "%d", cost->low);
    return 0;
  }
  cosCost copy = *cost;
  char digits[kCosTextSize];
  int n = 0;
  // The digits come least significant first from repeated division.
  do {
    // The largest cost has 19 digits, so the quotient reaches zero before the buffer bound
    // matters.
    int r = cosDivideCostWithFactor(&copy, 10);
    digits[n++] = static_cast<char>('0' + (r < 0 ? -r : r));
  } while ((copy.high != 0 || copy.low != 0) && n < kCosTextSize - 1);
  for (int i = 0; i < n; ++i) buffer[i] = digits[n - 1 - i];
  buffer[n] = '\0';
  return 1;
}
