// Costs beyond the 32-bit range, kept as two signed 32-bit words with the
// value high * 2^31 + low.  In normal form 0 <= low < 2^31 when high > 0; a
// negative cost has high = 0 and a negative low.
//
// Overflow never stops a computation: the operation prints one warning or
// error line beginning with the words Cost overflow and the cost saturates at
// the largest cost {2147483647, 2147483647} (or at {-2147483647, 0} for a
// result below that).
#pragma once

#include <cstdint>

struct cosCost {
  int32_t low;
  int32_t high;
};

constexpr cosCost kCosMaxCost{2147483647, 2147483647};
constexpr cosCost kCosMinCost{-2147483647, 0};
// Room for the decimal text of any cost.
constexpr int kCosTextSize = 24;

// 0, or 1 after an error line.
int cosAddIntToCost(cosCost* cost, int n);
// The same step as used inside the other operations, with its own line.
void cosmAddIntToCost(cosCost* cost, int n);
// cost1 += cost2; 0, or 1 after an error line.
int cosAddCost2ToCost1(cosCost* cost1, const cosCost* cost2);
// cost1 += cost2 * factor; cost2 is unchanged.
void cosAddScaledCost2ToCost1(cosCost* cost1, const cosCost* cost2, double factor);
// 0, or the number of overflows after a warning line.
int cosMultiplyCostWithFactor(cosCost* cost, double factor);
// The same without the shortcuts for 0 and 1.
void cosmMultiplyCostWithFactor(cosCost* cost, double factor);
// cost := cost / n; the remainder.  n = 0 leaves the cost and gives 0.
int cosDivideCostWithFactor(cosCost* cost, int n);
// A negative count shifts right and returns the bits shifted out; a left
// shift returns non-zero when it overflowed.
int cosShiftCostToLeft(cosCost* cost, int n);
bool cosLessThan(const cosCost* a, const cosCost* b);
bool cosLessOrEqual(const cosCost* a, const cosCost* b);
// out := a - b limited to -2147483647 .. 2147483647.
void cosDiffCost(int* out, const cosCost* a, const cosCost* b);
double cosCostToDouble(const cosCost* cost);
// Decimal text into a buffer of kCosTextSize bytes; 0 when high = 0, else 1.
int cosCostToText(char* buffer, const cosCost* cost);
// The two-word value of the product n * factor that left the 32-bit range.
void cosIntMultiOverflowHandler(cosCost* out, double product, int n, double factor);
