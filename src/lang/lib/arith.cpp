// Generic arithmetic on integers and floats with contagion, the integer-only
// variants, comparisons, predicates, bit operations and bit fields,
// conversions, random numbers and the mathematical functions.  Integers are
// 32-bit two's complement and wrap silently; results go through ilMakeInt,
// so values outside the immediate range come back boxed.  Every operator
// that can meet a value that is not a number first offers it to the
// operator's overload handlers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "lang/core/cells.h"
#include "lang/lib/arith.h"
#include "runtime/kw.h"
#include "runtime/kw_posix.h"

using namespace il;

namespace {

// ---- overload tables ---------------------------------------------------------

const char* const kOverloadable[] = {
    "abs",        "sin",        "cos",       "tan",       "sinh",          "cosh",
    "tanh",       "exp",        "log",       "log10",     "asin",          "acos",
    "atan",       "asinh",      "acosh",     "atanh",     "sqrt",          "add1",
    "sub1",       "minus",      "numberp",   "evenp",     "oddp",          "zerop",
    "onep",       "plusp",      "minusp",    "bnot",      "max",           "min",
    "expt",       "plus",       "difference", "quotient", "times",         "atan2",
    "greaterp",   "lessp",      "geqp",      "leqp",      "band",          "bor",
    "bxor",       "leftshift",  "rightshift", "lsh",      "sxtd",          "zxtd",
    "bitfield1",  "equal",      "bitfield",  "setqbitfield1", "setqbitfield",
};
// Taken from the name list, so a new overloadable operator gets its table by being added there.
constexpr int kTables = int(sizeof kOverloadable / sizeof kOverloadable[0]);
constexpr int kSlots = 4;
// Row i serves kOverloadable[i]. Static storage starts out null, and slots are filled from the
// front, so the first null ends a row.
ilOverloadFn tables[kTables][kSlots];

// Matches by print name, not by symbol identity, with a linear search on each call. It is reached
// when operands are not plain numbers, and for a few special numeric cases such as a zero divisor.
int table_of(ilValue op) {
  if (!is_symbol(op)) return -1;
  const char* name = pname(op);
  for (int i = 0; i < kTables; ++i)
    if (std::strcmp(kOverloadable[i], name) == 0) return i;
  return -1;
}

ilValue form_of(ilValue op, int n, const ilValue* a) {
  ilValue form = ilNil;
  // Consing from the last argument backwards yields the arguments in their original order.
  for (int i = n; i-- > 0;) form = ilCons(a[i], form);
  return ilCons(op, form);
}

[[noreturn]] void cannot_handle(ilValue op, int n, const ilValue* a) {
  // The report shows the whole call as a form, so plus applied to nil and 1 appears as (plus nil
  // 1).
  kwErrorExit("can't handle %s", ilPrintToString(form_of(op, n, a)).c_str());
}

ilValue offer_or_fail(const char* name, int n, const ilValue* a) {
  // The operator is interned only here, after the numeric paths have failed, so ordinary
  // arithmetic does not pay for it.
  ilValue op = ilIntern(name), result = ilNil;
  if (iliOverloadTry(op, n, a, &result)) return result;
  cannot_handle(op, n, a);
}

ilValue offer2_or_fail(const char* name, ilValue a, ilValue b) {
  ilValue ab[2] = {a, b};
  return offer_or_fail(name, 2, ab);
}

// A predicate gives the handler's answer, or nil when none takes it.
ilValue offer_or_nil(const char* name, ilValue a) {
  ilValue result = ilNil;
  if (iliOverloadTry(ilIntern(name), 1, &a, &result)) return result;
  return ilNil;
}

// ---- numbers -------------------------------------------------------------------

inline bool is_int(ilValue v) { return ilIsFixnum(v); }
inline bool is_float(ilValue v) { return ilIsFloat(v); }
inline bool is_num(ilValue v) { return ilIsNumber(v); }
// Keeps the low 32 bits, going through unsigned types so that the wrap is well defined. It checks
// no type; the caller must know that v is an integer.
inline int32_t int_of(ilValue v) { return int32_t(uint32_t(uint64_t(ilGetInt(v)))); }
inline double dbl_of(ilValue v) { return is_float(v) ? ilGetDouble(v) : double(ilGetInt(v)); }
// Wraps a 64-bit result to 32 bits: 2147483648 becomes -2147483648.
inline ilValue make_int(int64_t n) { return ilMakeInt(int32_t(uint32_t(uint64_t(n)))); }
inline ilValue make_uint(uint32_t n) { return ilMakeInt(int32_t(n)); }
// Needs a number. Negative zero counts as zero, and NaN does not.
inline bool is_zero(ilValue v) { return is_float(v) ? ilGetDouble(v) == 0.0 : ilGetInt(v) == 0; }

enum class Op { add, sub, mul };
const char* op_name(Op op) {
  switch (op) {
    case Op::add: return "plus";
    case Op::sub: return "difference";
    case Op::mul: return "times";
  }
  return "";
}

ilValue arith2(Op op, ilValue a, ilValue b) {
  if (is_int(a) && is_int(b)) {
    // Computed unsigned because signed overflow is undefined in C++, while unsigned wraps:
    // 2147483647 + 1 gives -2147483648.
    uint32_t x = uint32_t(int_of(a)), y = uint32_t(int_of(b));
    switch (op) {
      case Op::add: return make_uint(x + y);
      case Op::sub: return make_uint(x - y);
      case Op::mul: return make_uint(x * y);
    }
  }
  // Reached when at least one operand is a float; the other is then widened to double.
  if (is_num(a) && is_num(b)) {
    double x = dbl_of(a), y = dbl_of(b);
    switch (op) {
      case Op::add: return ilMakeFloat(x + y);
      case Op::sub: return ilMakeFloat(x - y);
      case Op::mul: return ilMakeFloat(x * y);
    }
  }
  return offer2_or_fail(op_name(op), a, b);
}

ilValue quotient2(ilValue a, ilValue b) {
  // Zero divisors are handled before either division, for floats too, so 1.0 / 0.0 raises an error
  // and does not give infinity. Handlers get the first chance, even though both operands are
  // numbers.
  if (is_num(a) && is_num(b) && is_zero(b)) {
    ilValue ab[2] = {a, b}, result = ilNil;
    if (iliOverloadTry(ilIntern("quotient"), 2, ab, &result)) return result;
    ilError("quotient", "Attempted to divide by zero");
  }
  // The 64-bit division keeps -2147483648 / -1 from overflowing; the quotient then wraps back to
  // -2147483648. Division truncates toward zero, so -7 / 2 is -3.
  if (is_int(a) && is_int(b)) return make_int(int64_t(int_of(a)) / int64_t(int_of(b)));
  if (is_num(a) && is_num(b)) return ilMakeFloat(dbl_of(a) / dbl_of(b));
  return offer2_or_fail("quotient", a, b);
}

enum class Cmp { lt, gt, le, ge };
const char* cmp_name(Cmp c) {
  switch (c) {
    case Cmp::lt: return "lessp";
    case Cmp::gt: return "greaterp";
    case Cmp::le: return "leqp";
    case Cmp::ge: return "geqp";
  }
  return "";
}

template <typename T>
bool compare(Cmp c, T x, T y) {
  switch (c) {
    case Cmp::lt: return x < y;
    case Cmp::gt: return x > y;
    case Cmp::le: return x <= y;
    case Cmp::ge: return x >= y;
  }
  return false;
}

ilValue compare2(Cmp c, ilValue a, ilValue b) {
  if (is_int(a) && is_int(b)) return t_or_nil(compare(c, int_of(a), int_of(b)));
  // A 32-bit integer is exact in a double, so mixed comparisons lose nothing. A NaN operand makes
  // each of the four comparisons false.
  if (is_num(a) && is_num(b)) return t_or_nil(compare(c, dbl_of(a), dbl_of(b)));
  return offer2_or_fail(cmp_name(c), a, b);
}

ilValue compareN(Cmp c, int n, const ilValue* a) {
  // Compares neighbours and stops at the first failure, so with lessp on 1, 3, 2, nil the answer
  // is nil at 3 < 2 and the last argument is never examined. Success returns t, not a handler's
  // own answer.
  for (int i = 1; i < n; ++i)
    if (!compare2(c, a[i - 1], a[i])) return ilNil;
  return sym.t;
}

ilValue fold(int n, const ilValue* a, ilValue (*step)(ilValue, ilValue)) {
  // Works from the left and needs at least one argument. Contagion sets in step by step: quotient
  // on 7, 2, 2.0 gives 3 first and then 1.5.
  ilValue acc = a[0];
  for (int i = 1; i < n; ++i) acc = step(acc, a[i]);
  return acc;
}

// ---- built-ins -------------------------------------------------------------------

ilValue bi_add1(int, ilValue* a) { return iliAdd1(a[0]); }
ilValue bi_sub1(int, ilValue* a) { return iliSub1(a[0]); }

ilValue bi_abs(int, ilValue* a) {
  ilValue v = a[0];
  // Negating in unsigned arithmetic avoids signed overflow; -2147483648 has no positive
  // counterpart in 32 bits and comes back unchanged.
  if (is_int(v)) return int_of(v) >= 0 ? v : make_uint(0u - uint32_t(int_of(v)));
  if (is_float(v)) return ilGetDouble(v) >= 0 ? v : ilMakeFloat(-ilGetDouble(v));
  return offer_or_fail("abs", 1, a);
}

ilValue bi_minus(int, ilValue* a) {
  if (is_int(a[0])) return make_uint(0u - uint32_t(int_of(a[0])));
  if (is_float(a[0])) return ilMakeFloat(-ilGetDouble(a[0]));
  return offer_or_fail("minus", 1, a);
}

ilValue bi_xplus(int n, ilValue* a) {
  // No type test is made here, unlike in arith2: the "x" template in kRows stands in front of the
  // integer-only functions.
  uint32_t acc = uint32_t(int_of(a[0]));
  for (int i = 1; i < n; ++i) acc += uint32_t(int_of(a[i]));
  return make_uint(acc);
}
ilValue bi_xdifference(int n, ilValue* a) {
  uint32_t acc = uint32_t(int_of(a[0]));
  for (int i = 1; i < n; ++i) acc -= uint32_t(int_of(a[i]));
  return make_uint(acc);
}
ilValue bi_xtimes(int n, ilValue* a) {
  uint32_t acc = uint32_t(int_of(a[0]));
  for (int i = 1; i < n; ++i) acc *= uint32_t(int_of(a[i]));
  return make_uint(acc);
}
ilValue bi_xquotient(int n, ilValue* a) {
  // The accumulator is 64 bits wide so that -2147483648 / -1 can be formed, and it is wrapped to
  // 32 bits after each step. 100, 7, 2 gives 14 and then 7.
  int64_t acc = int_of(a[0]);
  for (int i = 1; i < n; ++i) {
    int64_t d = int_of(a[i]);
    if (d == 0) ilError("quotient", "Attempted to divide by zero");
    acc = int32_t(uint32_t(uint64_t(acc / d)));
  }
  return make_int(acc);
}

ilValue bi_mod(int, ilValue* a) {
  int64_t d = int_of(a[1]);
  if (d == 0) ilError("mod", "2nd argument cannot be 0");
  // The remainder takes the sign of the first argument, so -7 mod 3 is -1. The 64-bit operands
  // keep -2147483648 % -1 from overflowing.
  return make_int(int64_t(int_of(a[0])) % d);
}

bool integral(ilValue v) {
  // Needs a number. A float such as 4.0 counts as integral; infinities and NaN do not. bi_expt
  // uses this to allow a negative base.
  if (is_int(v)) return true;
  double d = ilGetDouble(v);
  return std::isfinite(d) && std::floor(d) == d;
}

ilValue bi_expt(int, ilValue* a) {
  ilValue base = a[0], power = a[1];
  bool nums = is_num(base) && is_num(power);
  // An integer power of 0 gives 1 in the type of the base. A zero base is kept out and goes to the
  // handlers further down.
  if (nums && is_int(power) && int_of(power) == 0 && !is_zero(base))
    return is_float(base) ? ilMakeFloat(1.0) : ilMakeInt(1);
  if (is_int(base) && is_int(power) && int_of(power) > 0) {
    // Squaring gives the product of repeated multiplication modulo 2^32
    // without two billion steps for a large power.
    uint32_t x = uint32_t(int_of(base)), r = 1;
    // Each round squares x and multiplies it in where the power has a 1 bit. For 3 to the 5th
    // (binary 101), r becomes 3, x goes 9, 81, and r ends as 243.
    for (uint32_t k = uint32_t(int_of(power)); k; k >>= 1, x *= x)
      if (k & 1) r *= x;
    return make_uint(r);
  }
  if (nums && !(is_int(power) && int_of(power) == 0)) {
    double b = dbl_of(base), p = dbl_of(power);
    // Takes the cases with a plain real result, including negative integer powers: 2 to the -1 is
    // 0.5, a float. A negative base with a fractional power, or a zero base with a power not above
    // zero, falls through.
    if ((b >= 0 || integral(power)) && (b != 0 || p > 0)) return ilMakeFloat(std::pow(b, p));
  }
  ilValue result = ilNil;
  ilValue op = ilIntern("expt");
  if (iliOverloadTry(op, 2, a, &result)) return result;
  // The remaining numeric cases reach pow only after the handlers have declined, so 0 to the 0
  // gives the float 1.0 and a negative base with a fractional power gives NaN.
  if (nums) return ilMakeFloat(std::pow(dbl_of(base), dbl_of(power)));
  cannot_handle(op, 2, a);
}

// max and min: the winner is the argument itself unless the comparison ran
// in doubles and the winner was an integer, which then comes back a float.
ilValue extremum(int n, ilValue* a, bool is_max) {
  const char* name = is_max ? "max" : "min";
  ilValue best = a[0];
  // Once a float has been compared this stays set, even if an integer is winning, so that the
  // result can be converted at the end.
  bool floating = is_float(best);
  for (int i = 1; i < n; ++i) {
    ilValue v = a[i];
    if (!is_num(best) || !is_num(v)) {
      best = offer2_or_fail(name, best, v);
      // A handler's answer becomes the new best and may be of another type, so the mode starts
      // again from it.
      floating = is_float(best);
      continue;
    }
    bool take;
    if (!floating && is_int(v)) {
      // On a tie max keeps the earlier argument, while min takes the later one.
      take = is_max ? int_of(v) > int_of(best) : int_of(v) <= int_of(best);
    } else {
      floating = true;
      take = is_max ? dbl_of(v) > dbl_of(best) : dbl_of(v) <= dbl_of(best);
    }
    if (take) best = v;
  }
  // For max on 3 and 2.5 the integer 3 wins a comparison made in doubles, so 3.0 is returned.
  if (floating && is_int(best)) return ilMakeFloat(dbl_of(best));
  return best;
}
ilValue bi_max(int n, ilValue* a) { return extremum(n, a, true); }
ilValue bi_min(int n, ilValue* a) { return extremum(n, a, false); }

ilValue bi_numberp(int, ilValue* a) {
  if (is_num(a[0])) return sym.t;
  return offer_or_nil("numberp", a[0]);
}

ilValue sign_test(const char* name, ilValue v, int want) {
  // The want code selects the test: 2 asks for equality with one, a positive value for above zero,
  // and a negative one for below zero. The 2 must be tested first, since it is positive too.
  if (is_int(v)) return t_or_nil(want == 2 ? int_of(v) == 1 : want > 0 ? int_of(v) > 0 : int_of(v) < 0);
  if (is_float(v)) {
    double d = ilGetDouble(v);
    return t_or_nil(want == 2 ? d == 1.0 : want > 0 ? d > 0 : d < 0);
  }
  return offer_or_nil(name, v);
}
ilValue bi_onep(int, ilValue* a) { return sign_test("onep", a[0], 2); }
ilValue bi_plusp(int, ilValue* a) { return sign_test("plusp", a[0], 1); }
ilValue bi_minusp(int, ilValue* a) { return sign_test("minusp", a[0], -1); }
ilValue bi_evenp(int, ilValue* a) {
  // The low bit is right for negative numbers too in two's complement: -3 & 1 is 1. Floats are not
  // tested here; they go to the handlers and give nil if none answers.
  if (is_int(a[0])) return t_or_nil((int_of(a[0]) & 1) == 0);
  return offer_or_nil("evenp", a[0]);
}
ilValue bi_oddp(int, ilValue* a) {
  if (is_int(a[0])) return t_or_nil((int_of(a[0]) & 1) != 0);
  return offer_or_nil("oddp", a[0]);
}

ilValue bi_bnot(int, ilValue* a) {
  if (is_int(a[0])) return make_uint(~uint32_t(int_of(a[0])));
  return offer_or_fail("bnot", 1, a);
}

enum class Bits { band, bor, bxor };
ilValue bits2(Bits b, ilValue x, ilValue y) {
  const char* name = b == Bits::band ? "band" : b == Bits::bor ? "bor" : "bxor";
  // Bit operations have no float contagion, so even a float operand goes to the handlers.
  if (!is_int(x) || !is_int(y)) return offer2_or_fail(name, x, y);
  uint32_t p = uint32_t(int_of(x)), q = uint32_t(int_of(y));
  return make_uint(b == Bits::band ? p & q : b == Bits::bor ? p | q : p ^ q);
}
ilValue bits_n(Bits b, int n, ilValue* a) {
  ilValue acc = a[0];
  for (int i = 1; i < n; ++i) acc = bits2(b, acc, a[i]);
  return acc;
}
// The folded result may come from a handler and need not be an integer; bi_bnot then offers it to
// the bnot handlers. The complement is applied once, after the fold: bnand on 6 and 3 is ~2, or
// -3.
ilValue complement(ilValue v) { return is_int(v) ? make_uint(~uint32_t(int_of(v))) : bi_bnot(1, &v); }
ilValue bi_band(int n, ilValue* a) { return bits_n(Bits::band, n, a); }
ilValue bi_bor(int n, ilValue* a) { return bits_n(Bits::bor, n, a); }
ilValue bi_bxor(int n, ilValue* a) { return bits_n(Bits::bxor, n, a); }
ilValue bi_bnand(int n, ilValue* a) { return complement(bits_n(Bits::band, n, a)); }
ilValue bi_bnor(int n, ilValue* a) { return complement(bits_n(Bits::bor, n, a)); }
ilValue bi_bxnor(int n, ilValue* a) { return complement(bits_n(Bits::bxor, n, a)); }

// The two-integer bit operations; anything else goes to the handlers.
template <typename F>
ilValue int2(const char* name, ilValue* a, F f) {
  if (!is_int(a[0]) || !is_int(a[1])) return offer_or_fail(name, 2, a);
  // The left operand is passed unsigned so that right shifts bring in zeros, and the count stays
  // signed so that lsh can see its direction.
  return make_uint(f(uint32_t(int_of(a[0])), int_of(a[1])));
}

ilValue bi_leftshift(int, ilValue* a) {
  // Masking keeps the shift defined, as C++ does not allow a shift by 32 or more. A count of 32
  // therefore acts as 0 and leaves x unchanged.
  return int2("leftshift", a, [](uint32_t x, int32_t n) { return x << (n & 31); });
}
ilValue bi_rightshift(int, ilValue* a) {
  // The shift is logical, so -1 shifted right by 28 gives 15.
  return int2("rightshift", a, [](uint32_t x, int32_t n) { return x >> (n & 31); });
}
ilValue bi_lsh(int, ilValue* a) {
  return int2("lsh", a, [](uint32_t x, int32_t n) {
    // A negative count shifts right: 16 with -2 gives 4. The unsigned negation also holds for the
    // lowest integer, whose signed negation would overflow.
    return n >= 0 ? x << (n & 31) : x >> ((0u - uint32_t(n)) & 31);
  });
}
ilValue bi_bitfield1(int, ilValue* a) {
  return int2("bitfield1", a, [](uint32_t x, int32_t i) { return (x >> (i & 31)) & 1u; });
}

// The mask of bits lo to hi (both 0-31); empty when hi is below lo.
uint32_t field_mask(int hi, int lo) {
  if (hi < lo) return 0;
  // The full width is a special case because 1u << 32 is undefined. For hi = 5 and lo = 2 the
  // width is 4, and 0xF << 2 gives 0x3C.
  uint32_t width_mask = hi - lo == 31 ? ~0u : ((1u << (hi - lo + 1)) - 1);
  return width_mask << lo;
}

ilValue bi_bitfield(int, ilValue* a) {
  if (!is_int(a[0]) || !is_int(a[1]) || !is_int(a[2])) return offer_or_fail("bitfield", 3, a);
  // Positions wrap modulo 32, which keeps them in the range field_mask needs. For 0xB4 with bits 5
  // to 2, the masked 0x34 shifted right by 2 is 13; with the bounds reversed the mask is empty and
  // the result is 0.
  int m = int_of(a[1]) & 31, n = int_of(a[2]) & 31;
  return make_uint((uint32_t(int_of(a[0])) & field_mask(m, n)) >> n);
}

ilValue bi_setbitfield(int argc, ilValue* a) {
  // The argument count, not a nil value, tells the one-bit form from the range form, so an
  // explicit nil as fourth argument still counts as given.
  return iliSetBitField(a[0], a[1], a[2], argc > 3 ? a[3] : ilNil, argc > 3);
}

ilValue bi_zxtd(int, ilValue* a) {
  return int2("zxtd", a, [](uint32_t x, int32_t n) {
    int k = n & 31;
    // A width whose low five bits are zero keeps no bits. Otherwise the low k bits stay: 0x1FF
    // with 8 gives 0xFF.
    return k == 0 ? 0u : x & ((1u << k) - 1);
  });
}
ilValue bi_sxtd(int, ilValue* a) {
  return int2("sxtd", a, [](uint32_t x, int32_t n) {
    int k = n & 31;
    if (k == 0 || !((x >> (k - 1)) & 1u)) return x;
    return x | ~((1u << k) - 1);
  });
}

ilValue bi_random(int n, ilValue* a) {
  long r = kwRandom();
  if (n == 0) return ilMakeInt(r);
  int32_t m = int_of(a[0]);
  // Refusing limits below 1 also keeps the remainder below from dividing by zero.
  if (m <= 0) ilErrorWithValue("random", "argument must be a positive integer", a[0]);
  return ilMakeInt(r % m);
}
ilValue bi_srandom(int, ilValue* a) {
  kwSrandom(unsigned(int_of(a[0])));
  return sym.t;
}

int32_t saturate(double d) {
  // NaN is the one value not equal to itself and becomes 0. The bounds come next because
  // converting an out-of-range double to an integer is undefined in C++.
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return int32_t(d);
}
ilValue bi_fix(int, ilValue* a) {
  // Rounds down and not toward zero, so -2.5 becomes -3; results beyond 32 bits stop at the
  // nearest limit.
  return is_int(a[0]) ? a[0] : ilMakeInt(saturate(std::floor(ilGetDouble(a[0]))));
}
ilValue bi_round(int, ilValue* a) { return is_int(a[0]) ? a[0] : ilMakeInt(kwRound(ilGetDouble(a[0]))); }
ilValue bi_float(int, ilValue* a) { return is_float(a[0]) ? a[0] : ilMakeFloat(double(ilGetInt(a[0]))); }

// The mathematical functions of one argument.
struct MathFn {
  const char* name;
  double (*fn)(double);
  bool positive;      // log, log10: the argument must be above 0
  bool non_negative;  // sqrt: the argument must not be below 0
};
// One plain function each, because the table needs a single double(double) address and the std
// functions are overloaded.
double d_asinh(double x) { return kwAsinh(x); }
double d_acosh(double x) { return kwAcosh(x); }
double d_atanh(double x) { return kwAtanh(x); }
double d_exp(double x) { return std::exp(x); }
double d_sin(double x) { return std::sin(x); }
double d_cos(double x) { return std::cos(x); }
double d_tan(double x) { return std::tan(x); }
double d_atan(double x) { return std::atan(x); }
double d_sinh(double x) { return std::sinh(x); }
double d_cosh(double x) { return std::cosh(x); }
double d_tanh(double x) { return std::tanh(x); }
double d_log(double x) { return std::log(x); }
double d_log10(double x) { return std::log10(x); }
double d_sqrt(double x) { return std::sqrt(x); }
double d_asin(double x) { return std::asin(x); }
double d_acos(double x) { return std::acos(x); }

// Positions matter: kRows refers to these entries by number through bi_math<0> to bi_math<15>.
// Moving or inserting a row without renumbering would bind names to the wrong functions.
const MathFn kMath[] = {
    {"exp", d_exp, false, false},    {"sin", d_sin, false, false},     {"cos", d_cos, false, false},
    {"tan", d_tan, false, false},    {"atan", d_atan, false, false},   {"sinh", d_sinh, false, false},
    {"cosh", d_cosh, false, false},  {"tanh", d_tanh, false, false},   {"asinh", d_asinh, false, false},
    {"log", d_log, true, false},     {"log10", d_log10, true, false},  {"sqrt", d_sqrt, false, true},
    {"asin", d_asin, false, false},  {"acos", d_acos, false, false},   {"acosh", d_acosh, false, false},
    {"atanh", d_atanh, false, false},
};

ilValue math1(const MathFn& f, ilValue* a) {
  if (!is_num(a[0])) return offer_or_fail(f.name, 1, a);
  double x = dbl_of(a[0]);
  // Written as a negated test so that NaN is refused for log and log10; for sqrt a NaN passes and
  // comes out as NaN. Functions with neither flag, such as asin, get no domain check here.
  if ((f.positive && !(x > 0)) || (f.non_negative && x < 0))
    ilError(f.name, "argument must be positive");
  return ilMakeFloat(f.fn(x));
}

// A built-in row holds only a bare function pointer, so the table index is compiled into a
// separate function for each entry.
template <int I>
ilValue bi_math(int, ilValue* a) {
  return math1(kMath[I], a);
}

ilValue bi_atan2(int, ilValue* a) {
  if (!is_num(a[0]) || !is_num(a[1])) return offer_or_fail("atan2", 2, a);
  double y = dbl_of(a[0]), x = dbl_of(a[1]);
  // Fixes the result for two zeros whatever their signs; std::atan2 would give pi for a zero y
  // with a negative zero x.
  if (y == 0 && x == 0) return ilMakeFloat(0.0);
  return ilMakeFloat(std::atan2(y, x));
}

ilValue bi_isnan(int, ilValue* a) { return t_or_nil(std::isnan(ilGetDouble(a[0]))); }
ilValue bi_isinf(int, ilValue* a) { return t_or_nil(std::isinf(ilGetDouble(a[0]))); }

// The two numbers bound the argument count, and the function pointer loses its type in the cast,
// so nothing checks that fn has the (int, ilValue*) shape.
#define VEC(name, lo, hi, templ, fn) \
  { name, 1, nullptr, IL_LAMBDA_VEC, lo, hi, templ, (void*)fn, 0 }

// A null template lets values of other types through to functions that test their arguments and
// consult the handlers. Functions that read numbers unchecked carry a template, and a new row must
// follow the same split. The null name ends the table.
const ilBuiltinRow kRows[] = {
    VEC("add1", 1, 1, nullptr, bi_add1),
    VEC("sub1", 1, 1, nullptr, bi_sub1),
    VEC("abs", 1, 1, nullptr, bi_abs),
    VEC("minus", 1, 1, nullptr, bi_minus),
    VEC("xplus", 2, ilUnlimited, "x", bi_xplus),
    VEC("xdifference", 2, ilUnlimited, "x", bi_xdifference),
    VEC("xtimes", 2, ilUnlimited, "x", bi_xtimes),
    VEC("xquotient", 2, ilUnlimited, "x", bi_xquotient),
    VEC("mod", 2, 2, "xx", bi_mod),
    VEC("expt", 2, 2, nullptr, bi_expt),
    VEC("max", 2, ilUnlimited, nullptr, bi_max),
    VEC("min", 2, ilUnlimited, nullptr, bi_min),
    VEC("numberp", 1, 1, nullptr, bi_numberp),
    VEC("onep", 1, 1, nullptr, bi_onep),
    VEC("evenp", 1, 1, nullptr, bi_evenp),
    VEC("oddp", 1, 1, nullptr, bi_oddp),
    VEC("plusp", 1, 1, nullptr, bi_plusp),
    VEC("minusp", 1, 1, nullptr, bi_minusp),
    VEC("bnot", 1, 1, nullptr, bi_bnot),
    VEC("band", 2, ilUnlimited, nullptr, bi_band),
    VEC("bor", 2, ilUnlimited, nullptr, bi_bor),
    VEC("bxor", 2, ilUnlimited, nullptr, bi_bxor),
    VEC("bnand", 2, ilUnlimited, nullptr, bi_bnand),
    VEC("bnor", 2, ilUnlimited, nullptr, bi_bnor),
    VEC("bxnor", 2, ilUnlimited, nullptr, bi_bxnor),
    VEC("leftshift", 2, 2, nullptr, bi_leftshift),
    VEC("rightshift", 2, 2, nullptr, bi_rightshift),
    VEC("lsh", 2, 2, nullptr, bi_lsh),
    VEC("bitfield1", 2, 2, nullptr, bi_bitfield1),
    VEC("bitfield", 3, 3, nullptr, bi_bitfield),
    VEC("_setbitfield", 3, 4, nullptr, bi_setbitfield),
    VEC("zxtd", 2, 2, nullptr, bi_zxtd),
    VEC("sxtd", 2, 2, nullptr, bi_sxtd),
    VEC("random", 0, 1, "x", bi_random),
    VEC("srandom", 1, 1, "x", bi_srandom),
    VEC("fix", 1, 1, "n", bi_fix),
    VEC("round", 1, 1, "n", bi_round),
    VEC("float", 1, 1, "n", bi_float),
    VEC("exp", 1, 1, nullptr, bi_math<0>),
    VEC("sin", 1, 1, nullptr, bi_math<1>),
    VEC("cos", 1, 1, nullptr, bi_math<2>),
    VEC("tan", 1, 1, nullptr, bi_math<3>),
    VEC("atan", 1, 1, nullptr, bi_math<4>),
    VEC("sinh", 1, 1, nullptr, bi_math<5>),
    VEC("cosh", 1, 1, nullptr, bi_math<6>),
    VEC("tanh", 1, 1, nullptr, bi_math<7>),
    VEC("asinh", 1, 1, nullptr, bi_math<8>),
    VEC("log", 1, 1, nullptr, bi_math<9>),
    VEC("log10", 1, 1, nullptr, bi_math<10>),
    VEC("sqrt", 1, 1, nullptr, bi_math<11>),
    VEC("asin", 1, 1, nullptr, bi_math<12>),
    VEC("acos", 1, 1, nullptr, bi_math<13>),
    VEC("acosh", 1, 1, nullptr, bi_math<14>),
    VEC("atanh", 1, 1, nullptr, bi_math<15>),
    VEC("atan2", 2, 2, nullptr, bi_atan2),
    VEC("isNaN", 1, 1, "f", bi_isnan),
    VEC("isInfinity", 1, 1, "f", bi_isinf),
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

// ---- the native interface ----------------------------------------------------------

void ilAddOverloadHandler(ilValue op, ilOverloadFn fn) {
  int t = table_of(op);
  if (t < 0) kwErrorExit("'%s' is not overloadable.", ilPrintToString(op).c_str());
  // Handlers are appended, so registration order is call order. Duplicates are not detected: the
  // same function added twice uses two of the four slots.
  for (auto& slot : tables[t])
    if (!slot) {
      slot = fn;
      return;
    }
  kwErrorExit("handler table for '%s' is full, request ignored.", ilPrintToString(op).c_str());
}

bool iliOverloadTry(ilValue op, int n, const ilValue* operands, ilValue* result) {
  int t = table_of(op);
  if (t < 0) return false;
  // The first handler to return true decides, and later ones are not asked. A false return means
  // none took the operands, and the caller chooses between an error and nil.
  for (ilOverloadFn fn : tables[t]) {
    if (!fn) break;
    if (fn(n, operands, result, op)) return true;
  }
  return false;
}

ilValue iliOverloadDispatch(ilValue op, int n, const ilValue* operands) {
  // For callers that already hold the operator symbol; it ends in the same report as offer_or_fail
  // when no handler answers.
  ilValue result = ilNil;
  if (iliOverloadTry(op, n, operands, &result)) return result;
  cannot_handle(op, n, operands);
}

ilValue iliPlus2(ilValue a, ilValue b) { return arith2(Op::add, a, b); }
ilValue iliDifference2(ilValue a, ilValue b) { return arith2(Op::sub, a, b); }
ilValue iliTimes2(ilValue a, ilValue b) { return arith2(Op::mul, a, b); }
ilValue iliQuotient2(ilValue a, ilValue b) { return quotient2(a, b); }
// The N forms pass straight to fold, which reads the first argument unconditionally, so n must be
// at least 1. A single argument is returned as it is, without a type check.
ilValue iliPlusN(int n, const ilValue* a) { return fold(n, a, iliPlus2); }
ilValue iliDifferenceN(int n, const ilValue* a) { return fold(n, a, iliDifference2); }
ilValue iliTimesN(int n, const ilValue* a) { return fold(n, a, iliTimes2); }
ilValue iliQuotientN(int n, const ilValue* a) { return fold(n, a, iliQuotient2); }
ilValue iliLessp2(ilValue a, ilValue b) { return compare2(Cmp::lt, a, b); }
ilValue iliGreaterp2(ilValue a, ilValue b) { return compare2(Cmp::gt, a, b); }
ilValue iliLeqp2(ilValue a, ilValue b) { return compare2(Cmp::le, a, b); }
ilValue iliGeqp2(ilValue a, ilValue b) { return compare2(Cmp::ge, a, b); }
ilValue iliLesspN(int n, const ilValue* a) { return compareN(Cmp::lt, n, a); }
ilValue iliGreaterpN(int n, const ilValue* a) { return compareN(Cmp::gt, n, a); }
ilValue iliLeqpN(int n, const ilValue* a) { return compareN(Cmp::le, n, a); }
ilValue iliGeqpN(int n, const ilValue* a) { return compareN(Cmp::ge, n, a); }

ilValue iliZerop(ilValue a) {
  if (is_num(a)) return t_or_nil(is_zero(a));
  // A value that is not a number is simply not zero unless a handler says otherwise; no error is
  // raised.
  return offer_or_nil("zerop", a);
}

ilValue iliAdd1(ilValue a) {
  // Adding in unsigned arithmetic makes the largest integer wrap to the smallest without undefined
  // overflow.
  if (is_int(a)) return make_uint(uint32_t(int_of(a)) + 1u);
  if (is_float(a)) return ilMakeFloat(ilGetDouble(a) + 1.0);
  return offer_or_fail("add1", 1, &a);
}

ilValue iliSub1(ilValue a) {
  if (is_int(a)) return make_uint(uint32_t(int_of(a)) - 1u);
  if (is_float(a)) return ilMakeFloat(ilGetDouble(a) - 1.0);
  return offer_or_fail("sub1", 1, &a);
}

ilValue iliSetBitField(ilValue x, ilValue v, ilValue m, ilValue n, bool has_n) {
  // Without n, the single position m serves as both ends of the field, which makes it one bit
  // wide.
  ilValue hi_arg = m, lo_arg = has_n ? n : m;
  if (!is_int(x) || !is_int(v) || !is_int(hi_arg) || !is_int(lo_arg)) {
    // The fourth entry is filled in both forms, but the count of 3 keeps handlers from being told
    // of it in the one-bit form.
    ilValue ops[4] = {x, v, m, n};
    ilValue result = ilNil;
    // Both forms share the table of setqbitfield; the report names the form.
    if (iliOverloadTry(ilIntern("setqbitfield"), has_n ? 4 : 3, ops, &result)) return result;
    cannot_handle(ilIntern(has_n ? "setqbitfield" : "setqbitfield1"), has_n ? 4 : 3, ops);
  }
  int hi = int_of(hi_arg) & 31, lo = int_of(lo_arg) & 31;
  uint32_t mask = field_mask(hi, lo);
  // Bits of v that do not fit the field are dropped, so neighbouring bits of x stay intact. With x
  // = 0xFF, v = 5 and bits 5 to 2, 0xC3 joined with 0x14 gives 0xD7. An empty mask returns x
  // unchanged.
  uint32_t bits = (uint32_t(int_of(v)) << lo) & mask;
  return make_uint((uint32_t(int_of(x)) & ~mask) | bits);
}

bool iliOverloadEqual(ilValue a, ilValue b) {
  ilValue ab[2] = {a, b}, result = ilNil;
  // False covers both no handler and a handler that answered nil, so the caller cannot tell the
  // two apart.
  return iliOverloadTry(ilIntern("equal"), 2, ab, &result) && result != ilNil;
}

void register_arith_builtins() { ilAddFuncArray(kRows); }
