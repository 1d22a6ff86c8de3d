// The language's arithmetic, math constants, static copies, strings and
// regular expressions, called through their registered built-ins (and the
// native routines of the arithmetic primops) with evaluated arguments.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/capture.h"
#include "lang/core/il.h"
#include "lang/lib/arith.h"
#include "lang/lib/regex.h"
#include "runtime/kw.h"

namespace {

// Checks the language's built-ins through text: read_args reads an argument string into values,
// call or call_native runs the routine under ilErrSet, and show or last_error turns the outcome
// back into text for comparison. Where text can't tell, as with the identity of a cell, tests call
// the il functions directly. Interpreter state outlasts a call and a test: overload handlers, the
// last compiled pattern, the magic setting, cons hashing. Several tests therefore depend on the
// order of their calls.
class lang_arith : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ilInitLisp(); }
};

// Fixtures are written as text: integers, floats (with a point or an
// exponent), "strings", nil, symbols and lists.
ilValue read_form(const char*& p);

void skip_blanks(const char*& p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// Expects p just behind the opening parenthesis and leaves it behind the closing one. The end of
// the text closes the list as well, with p left on the zero.
ilValue read_list(const char*& p) {
  std::vector<ilValue> items;
  for (;;) {
    skip_blanks(p);
    if (*p == ')' || *p == 0) {
      if (*p) ++p;
      break;
    }
    items.push_back(read_form(p));
  }
  ilValue out = ilNil;
  for (size_t i = items.size(); i-- > 0;) out = ilCons(items[i], out);
  return out;
}

// Reads one form and leaves p behind it. A token is tried as nil, as an integer and as a float, in
// that order, and becomes a symbol when none of them takes it whole.
ilValue read_form(const char*& p) {
  skip_blanks(p);
  // ++p is p itself, so read_list moves the caller's pointer on by reference.
  if (*p == '(') return read_list(++p);
  if (*p == '"') {
    std::string s;
    for (++p; *p && *p != '"'; ++p) {
      // The backslash is dropped and the next character taken as it is: \" gives a quote, but \t
      // gives the letter t, not a tab, which a blankstrp case relies on.
      if (*p == '\\' && p[1]) ++p;
      s += *p;
    }
    if (*p) ++p;
    return ilMakeStringN(s.data(), s.size());
  }
  std::string tok;
  while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')') tok += *p++;
  if (tok == "nil") return ilNil;
  char* end = nullptr;
  // Base 0 follows the C prefixes, so 0xF0 reads as 240. The token is an integer only if end
  // reaches its closing zero; 2.5 stops at the point and goes on to strtod.
  long long n = std::strtoll(tok.c_str(), &end, 0);
  if (!tok.empty() && *end == 0) return ilMakeInt(n);
  // Takes what strtoll left over: 1e10 becomes a float, abc a symbol. strtod also reads nan and
  // inf, so these can't be written as symbols.
  double d = std::strtod(tok.c_str(), &end);
  if (!tok.empty() && *end == 0) return ilMakeFloat(d);
  return ilIntern(tok.c_str());
}

// The text is a list without its parentheses; the added one closes it. An empty text gives nil, a
// call without arguments.
ilValue read_args(const char* text) {
  std::string wrapped = std::string(text) + ")";
  const char* p = wrapped.c_str();
  return read_list(p);
}

// Floats always show a point or an exponent, so 3 and 3.0 differ.
std::string show(ilValue v) {
  if (ilIsFloat(v)) {
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", ilGetDouble(v));
    std::string s = b;
    // An e marks an exponent, n and i are found in nan and inf. A text with none of these gets the
    // ending: 4 becomes 4.0, 1e+20 stays.
    if (s.find_first_of(".eni") == std::string::npos) s += ".0";
    return s;
  }
  if (ilIsListWord(v)) {
    std::string s = "(";
    for (ilValue l = v; ilIsListWord(l); l = ilCdr(l)) {
      if (s.size() > 1) s += " ";
      s += show(ilCar(l));
    }
    return s + ")";
  }
  return ilPrintToString(v);
}

// After a failed ilErrSet the errset property of the symbol errset describes the error. Its fifth
// element is a list of the message and, for some errors, the value complained of, which is added
// after a dash.
std::string last_error() {
  ilValue e = ilGetProp(ilIntern("errset"), ilIntern("errset"));
  ilValue m = ilCar(ilCdr(ilCdr(ilCdr(ilCdr(e)))));
  std::string text = ilGetString(ilCar(m));
  if (text.rfind("*Error* ", 0) == 0) text.erase(0, 8);
  if (ilCdr(m)) text += " - " + show(ilCar(ilCdr(m)));
  return text;
}

// ilErrSet hands back the result inside a list, hence the ilCar. An error becomes text too, so
// tables compare both outcomes alike. What ends the process isn't caught here and needs
// EXPECT_EXIT.
std::string run(const std::function<ilValue()>& fn) {
  ilValue result;
  if (ilErrSet(fn, false, &result)) return show(ilCar(result));
  return "error " + last_error();
}

std::string call(const char* fn, const char* args) {
  ilValue a = read_args(args);
  return run([&] { return ilCallBuiltinList(ilIntern(fn), a); });
}

struct call_case {
  const char* fn;
  const char* args;
  const char* expected;
};

// Rows run from top to bottom and may build on each other: in the replace test a rexCompile row
// sets the pattern for the rows below it.
void expect_calls(const std::vector<call_case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(call(c.fn, c.args), c.expected) << "(" << c.fn << " " << c.args << ")";
}

// The native routines behind the evaluator's arithmetic primops.
using NativeN = ilValue (*)(int, const ilValue*);
// A name used in a native table must be listed here; others give nullptr, and call_native calls
// the result as it comes.
NativeN native(const std::string& name) {
  if (name == "plus") return iliPlusN;
  if (name == "difference") return iliDifferenceN;
  if (name == "times") return iliTimesN;
  if (name == "quotient") return iliQuotientN;
  if (name == "lessp") return iliLesspN;
  if (name == "greaterp") return iliGreaterpN;
  if (name == "leqp") return iliLeqpN;
  if (name == "geqp") return iliGeqpN;
  return nullptr;
}

std::string call_native(const char* fn, const char* args) {
  std::vector<ilValue> v;
  for (ilValue l = read_args(args); l; l = ilCdr(l)) v.push_back(ilCar(l));
  NativeN f = native(fn);
  return run([&] { return f(int(v.size()), v.data()); });
}

// ---- arithmetic -----------------------------------------------------------------------

TEST_F(lang_arith, GenericArithmeticWrapsIn32BitsAndFloatsAreContagious) {
  // Integers wrap modulo 2^32: 65536 times 65536 is 2^32 and gives 0. An integer quotient is cut
  // towards zero, and further arguments go on from the left: 100 by 5 by 2 is 20, then 10. One
  // float makes the result a float. A comparison must hold for each neighbouring pair, so lessp 1
  // 2 2 is nil.
  const std::vector<call_case> cases = {
      {"plus", "1 2", "3"},
      {"plus", "1 2.0", "3.0"},
      {"plus", "2147483647 1", "-2147483648"},
      {"plus", "536870911 1", "536870912"},
      {"plus", "1 2 3.5 4", "10.5"},
      {"plus", "7", "7"},
      {"difference", "10 3 2", "5"},
      {"difference", "-2147483648 1", "2147483647"},
      {"difference", "1 0.5", "0.5"},
      {"times", "65536 65536", "0"},
      {"times", "3 2.5", "7.5"},
      {"times", "-3 4", "-12"},
      {"quotient", "7 2", "3"},
      {"quotient", "-7 2", "-3"},
      {"quotient", "7 -2", "-3"},
      {"quotient", "7 2.0", "3.5"},
      {"quotient", "100 5 2", "10"},
      {"quotient", "-2147483648 -1", "-2147483648"},
      {"quotient", "1 0", "error quotient: Attempted to divide by zero"},
      {"quotient", "1.0 0", "error quotient: Attempted to divide by zero"},
      {"quotient", "1 0.0", "error quotient: Attempted to divide by zero"},
      {"lessp", "1 2", "t"},
      {"lessp", "1 2 2", "nil"},
      {"leqp", "1 2 2", "t"},
      {"greaterp", "3 2.5 1", "t"},
      {"greaterp", "3 2.5 2.5", "nil"},
      {"geqp", "2.0 2", "t"},
      {"lessp", "-2147483648 2147483647", "t"},
  };
  for (const auto& c : cases) EXPECT_EQ(call_native(c.fn, c.args), c.expected) << c.fn << " " << c.args;
  // The sum is 2^29 and must not come back as an immediate value. The table above compares text
  // and can't tell how a number is stored.
  EXPECT_FALSE(ilIsImmediate(iliPlus2(ilMakeInt(536870911), ilMakeInt(1))));
  EXPECT_EQ(show(iliZerop(ilMakeFloat(0.0))), "t");
  EXPECT_EQ(show(iliZerop(ilMakeInt(3))), "nil");
  EXPECT_EQ(show(iliZerop(ilMakeString("0"))), "nil");
  EXPECT_EQ(show(iliAdd1(ilMakeInt(2147483647))), "-2147483648");
  EXPECT_EQ(show(iliSub1(ilMakeFloat(0.5))), "-0.5");
}

// Rounding differs by function: fix goes down, -1.5 to -2, while round takes halves away from
// zero, -2.5 to -3, and stops at 2147483647 for 1e10. mod keeps the sign of its first argument: -7
// by 2 leaves -1, 7 by -2 leaves 1.
TEST_F(lang_arith, IntegerOnlyAndUnaryBuiltins) {
  // expt on integers wraps as times does: 3 to the 2147483647 is the inverse of 3 modulo 2^32,
  // 2863311531, shown as the signed -1431655765. 0 to the 0 is a float, 5 to the 0 an integer. max
  // 1 3 2.5 is 3.0, since a float argument turns the winning integer into a float.
  expect_calls({
      {"add1", "1.5", "2.5"},
      {"sub1", "-536870912", "-536870913"},
      {"abs", "-5", "5"},
      {"abs", "-2.5", "2.5"},
      {"abs", "-2147483648", "-2147483648"},
      {"minus", "3", "-3"},
      {"minus", "0.5", "-0.5"},
      {"xplus", "2147483647 1", "-2147483648"},
      {"xdifference", "10 1 2 3", "4"},
      {"xtimes", "2 3 4", "24"},
      {"xquotient", "100 3 2", "16"},
      {"xquotient", "-7 2", "-3"},
      {"xquotient", "7 0", "error quotient: Attempted to divide by zero"},
      {"xplus", "1 2.0",
       "error xplus: argument #2 should be an integer (type template = \"x\") - 2.0"},
      {"mod", "-7 2", "-1"},
      {"mod", "7 -2", "1"},
      {"mod", "7 0", "error mod: 2nd argument cannot be 0"},
      {"expt", "2 10", "1024"},
      {"expt", "2 31", "-2147483648"},
      {"expt", "3 2147483647", "-1431655765"},
      {"expt", "-1 2147483647", "-1"},
      {"expt", "2 -1", "0.5"},
      {"expt", "2.0 0", "1.0"},
      {"expt", "5 0", "1"},
      {"expt", "0 0", "1.0"},
      {"expt", "-8 3", "-512"},
      {"expt", "-2.0 3", "-8.0"},
      {"expt", "4 0.5", "2.0"},
      {"max", "1 3 2", "3"},
      {"max", "1 2.5 2", "2.5"},
      {"max", "1 3 2.5", "3.0"},
      {"min", "3 1 2", "1"},
      {"min", "1.5 3 2", "1.5"},
      {"numberp", "1.5", "t"},
      {"numberp", "\"1\"", "nil"},
      {"onep", "1.0", "t"},
      {"onep", "2", "nil"},
      {"evenp", "4", "t"},
      {"evenp", "-3", "nil"},
      {"evenp", "4.0", "nil"},
      {"oddp", "-3", "t"},
      {"plusp", "0", "nil"},
      {"plusp", "0.1", "t"},
      {"minusp", "-0.1", "t"},
      {"fix", "-1.5", "-2"},
      {"fix", "2.9", "2"},
      {"fix", "7", "7"},
      {"round", "2.5", "3"},
      {"round", "-2.5", "-3"},
      {"round", "1e10", "2147483647"},
      {"float", "3", "3.0"},
      {"fix", "\"1\"", "error fix: argument #1 should be a number (type template = \"n\") - \"1\""},
  });
}

TEST_F(lang_arith, MinTakesTheLaterOfEqualArgumentsAndMaxTheEarlier) {
  // Equal numbers in two cells: comparing the returned value with a or b tells which argument came
  // back, as its text could not.
  ilValue a = ilMakeFloat(2.0), b = ilMakeFloat(2.0);
  ilValue args[2] = {a, b};
  EXPECT_EQ(ilCallBuiltin(ilIntern("max"), 2, args), a);
  EXPECT_EQ(ilCallBuiltin(ilIntern("min"), 2, args), b);
  // Larger than 536870912, which already is no immediate value, so the equality below means that
  // abs returns its argument's own cell.
  ilValue positive = ilMakeInt(600000000);
  EXPECT_EQ(ilCallBuiltin(ilIntern("abs"), 1, &positive), positive);
}

TEST_F(lang_arith, BitOperationsAndFields) {
  // Shift counts are taken modulo 32, so leftshift by 33 moves by 1. rightshift fills with zeros:
  // -1 by 28 leaves 15. lsh with a negative count goes right in the same way. Fields are given by
  // high and low bit: _setbitfield 0 3 7 4 is 3 shifted by 4, 48. sxtd takes the top bit of the
  // width as the sign: 0x80 in 8 bits is 128 - 256 = -128.
  expect_calls({
      {"bnot", "0", "-1"},
      {"band", "12 10 8", "8"},
      {"bor", "12 3", "15"},
      {"bxor", "12 10", "6"},
      {"bnand", "12 10", "-9"},
      {"bnor", "1 2", "-4"},
      {"bxnor", "12 10", "-7"},
      {"leftshift", "1 31", "-2147483648"},
      {"leftshift", "1 33", "2"},
      {"rightshift", "-1 28", "15"},
      {"lsh", "1 4", "16"},
      {"lsh", "-16 -28", "15"},
      {"bitfield1", "5 2", "1"},
      {"bitfield1", "5 33", "0"},
      {"bitfield", "0xF0 7 4", "15"},
      {"bitfield", "-1 31 0", "-1"},
      {"_setbitfield", "0 3 7 4", "48"},
      {"_setbitfield", "0xFF 0 7 4", "15"},
      {"_setbitfield", "0 1 5", "32"},
      {"zxtd", "-1 8", "255"},
      {"zxtd", "-1 0", "0"},
      {"sxtd", "0x80 8", "-128"},
      {"sxtd", "0x7F 8", "127"},
  });
  // nil in the place of the low bit means a single position: setting bit 3 of 0 gives 8.
  EXPECT_EQ(show(iliSetBitField(ilMakeInt(0), ilMakeInt(1), ilMakeInt(3), ilNil, false)), "8");
}

TEST_F(lang_arith, MathFunctionsAndTheirDomainErrors) {
  // sqrt takes 0 but the logarithms refuse it with the same message. asin beyond its range gives
  // nan, not an error. isNaN wants a float, so the integer 1 is an error.
  expect_calls({
      {"sqrt", "16", "4.0"},
      {"sqrt", "0", "0.0"},
      {"sqrt", "-1", "error sqrt: argument must be positive"},
      {"log", "1", "0.0"},
      {"log", "0", "error log: argument must be positive"},
      {"log10", "1000", "3.0"},
      {"log10", "-1.0", "error log10: argument must be positive"},
      {"exp", "0", "1.0"},
      {"sin", "0", "0.0"},
      {"cos", "0.0", "1.0"},
      {"atan2", "0 0", "0.0"},
      {"atan2", "1 0", "1.5707963267949"},
      {"asin", "2.0", "nan"},
      {"acos", "1", "0.0"},
      {"atanh", "0", "0.0"},
      {"asinh", "1", "0.881373587019543"},
      {"isNaN", "1.0", "nil"},
      {"isInfinity", "1e308", "nil"},
      {"isNaN", "1",
       "error isNaN: argument #1 should be a floating point number (type template = \"f\") - 1"},
  });
  ilValue two = ilMakeFloat(2.0);
  ilValue nan = ilCallBuiltin(ilIntern("asin"), 1, &two);
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("isNaN"), 1, &nan)), "t");
  // The square is beyond the largest double, about 1.8e308, and becomes infinity; 1e308 itself is
  // still finite.
  ilValue big = ilMakeFloat(1e308);
  ilValue square = iliTimes2(big, big);
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("isInfinity"), 1, &square)), "t");
}

TEST_F(lang_arith, RandomNumbersRepeatAfterReseeding) {
  // Each run seeds with 7 again, so the second must repeat the first. Which numbers come is left
  // open.
  auto draws = [] {
    call("srandom", "7");
    std::vector<std::string> out;
    for (int i = 0; i < 5; ++i) out.push_back(call("random", "10"));
    return out;
  };
  std::vector<std::string> first = draws();
  EXPECT_EQ(draws(), first);
  for (const auto& d : first) EXPECT_TRUE(d.size() == 1 && std::isdigit(static_cast<unsigned char>(d[0]))) << d;
  EXPECT_EQ(call("random", "0"), "error random: argument must be a positive integer - 0");
  EXPECT_EQ(call("srandom", "1"), "t");
}

// A handler that gives strings a sum and claims equality between a symbol
// and the string of its name, while its test runs (tables cannot be
// emptied, and the other tests expect no handlers).
bool handlers_on = false;
// Returns true when it has filled in *result and false to decline. One function serves three
// operators and tells them apart by the name of op.
bool string_handler(int n, const ilValue* a, ilValue* result, ilValue op) {
  if (!handlers_on) return false;
  std::string name = ilGetPName(op);
  if (name == "plus" && n == 2 && ilIsString(a[0]) && ilIsString(a[1])) {
    *result = ilMakeString((std::string(ilGetString(a[0])) + ilGetString(a[1])).c_str());
    return true;
  }
  if (name == "numberp" && ilIsString(a[0])) {
    *result = ilIntern("maybe");
    return true;
  }
  if (name == "equal" && n == 2 && ilIsSymbol(a[0]) && ilIsString(a[1])) {
    *result = std::strcmp(ilGetString(a[0]), ilGetString(a[1])) == 0 ? ilSymT() : ilNil;
    return true;
  }
  return false;
}

TEST_F(lang_arith, OverloadHandlersTakeWhatIsNotANumber) {
  ilAddOverloadHandler(ilIntern("plus"), string_handler);
  ilAddOverloadHandler(ilIntern("numberp"), string_handler);
  ilAddOverloadHandler(ilIntern("equal"), string_handler);
  handlers_on = true;
  // The handler accepts exactly two strings, so three give "abc" only because plus works in pairs,
  // handing one result on to the next step.
  EXPECT_EQ(call_native("plus", "\"a\" \"b\" \"c\""), "\"abc\"");
  EXPECT_EQ(call("numberp", "\"x\""), "maybe");
  EXPECT_EQ(call("numberp", "x"), "nil");
  EXPECT_TRUE(ilEqual(ilIntern("abc"), ilMakeString("abc")));
  EXPECT_FALSE(ilEqual(ilIntern("abc"), ilMakeString("abd")));
  EXPECT_FALSE(ilEqual(ilMakeString("abc"), ilIntern("abc")));
  EXPECT_FALSE(ilEqual(ilNil, ilMakeString("")));
  EXPECT_TRUE(ilEqual(ilMakeInt(2), ilMakeFloat(2.0)));
  // Turns the handler off for the last check and for later tests. The checks above are EXPECTs,
  // which go on after a failure, so this line is reached.
  handlers_on = false;
  EXPECT_FALSE(ilEqual(ilIntern("abc"), ilMakeString("abc")));
}

TEST_F(lang_arith, OperationsNoHandlerTakesEndTheRun) {
  handlers_on = false;
  // The process ends with code 1 here, so gtest runs the statement in a child process. The message
  // is matched as a regular expression, hence the escaped parentheses and plus.
  EXPECT_EXIT(call_native("plus", "1 x"), ::testing::ExitedWithCode(1), "can't handle \\(1 \\+ x\\)");
  // The form is printed in the printer's infix notation.
  EXPECT_EXIT(call("bitfield", "x 3 1"), ::testing::ExitedWithCode(1), "can't handle x<3:1>");
  EXPECT_EXIT(ilAddOverloadHandler(ilIntern("strcat"), string_handler), ::testing::ExitedWithCode(1),
              "'strcat' is not overloadable.");
  // One of the five registrations must find the table full, so it holds at most four handlers.
  // They are made in the child process, so this one's table doesn't change.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 5; ++i) ilAddOverloadHandler(ilIntern("minus"), string_handler);
      },
      ::testing::ExitedWithCode(1), "handler table for 'minus' is full, request ignored.");
}

// ---- math constants and static copies ------------------------------------------------------

TEST_F(lang_arith, MathConstantsHangOnTheSymbol) {
  EXPECT_EQ(call("defMathConstants", "m"), "m");
  ilValue m = ilIntern("m");
  struct row {
    const char* name;
    const char* value;
  };
  for (const row& r : {row{"PI", "3.14159265358979"}, row{"INT_MIN", "-2147483648"},
                       row{"INT_MAX", "2147483647"}, row{"SHRT_MIN", "-32768"},
                       row{"SQRT_POINT_FIVE", "0.707106781186548"}, row{"LN10", "2.30258509299405"},
                       row{"DBL_MIN", "2.2250738585072e-308"}})
    EXPECT_EQ(show(ilGetPropNamed(m, r.name)), r.value) << r.name;
  // The table above compares fifteen digits, this line the whole double.
  EXPECT_EQ(ilGetDouble(ilGetPropNamed(m, "PI")), M_PI);
  EXPECT_EQ(ilGetDouble(ilGetPropNamed(m, "TWO_OVER_SQRTPI")), M_2_SQRTPI);
  EXPECT_FALSE(ilIsImmediate(ilGetPropNamed(m, "INT_MIN")));
  EXPECT_EQ(call("defMathConstants", "\"m\""), "error defMathConstants: argument not a symbol - \"m\"");
}

TEST_F(lang_arith, StaticCopiesShareEqualConstants) {
  ilValue s1 = ilMakeString("shared text");
  ilGC();  // a new string cell with the same text
  ilValue s2 = ilMakeStringN("shared text", 11);
  ilValue c1 = ilCopyToStatic(s1), c2 = ilCopyToStatic(s2);
  EXPECT_TRUE(ilIsOnStaticPage(c1));
  EXPECT_EQ(c1, c2);
  EXPECT_STREQ(ilGetString(c1), "shared text");
  EXPECT_EQ(iliCheckHashTable(s2), c1);

  ilValue list = read_args("1 2.5 \"x\" (a 7)");
  ilValue copy = ilCopyToStatic(list);
  EXPECT_TRUE(ilIsOnStaticPage(copy));
  EXPECT_TRUE(ilEqual(copy, list));
  // Read again from text, the list consists of new cells, so identity with the first copy shows
  // that whole lists are shared.
  EXPECT_EQ(ilCopyToStatic(read_args("1 2.5 \"x\" (a 7)")), copy);

  ilValue symbol = ilIntern("alone");
  EXPECT_EQ(ilCopyToStatic(symbol), symbol);
  EXPECT_EQ(ilCopyToStatic(ilMakeInt(5)), ilMakeInt(5));

  // With hashing off a lookup finds nothing, even for a text already in the table. The setting
  // outlasts the test and has to be turned on again.
  ilSetConsHashing(false);
  EXPECT_EQ(iliCheckHashTable(s2), ilValue(0));
  ilSetConsHashing(true);
}

TEST_F(lang_arith, StaticCopiesOfArraysAndTooDeepLists) {
  ilValue array = ilMakeArray(ilNil, ilNil, 3);
  ilArrayElements(array)[0] = ilMakeFloat(1.5);
  ilArrayElements(array)[1] = ilMakeString("e");
  ilValue copy = ilCopyToStatic(array);
  ASSERT_TRUE(ilIsArray(copy));
  EXPECT_NE(copy, array);
  EXPECT_EQ(ilArraySize(copy), 3);
  EXPECT_EQ(show(ilArrayRef(copy, 0)), "1.5");
  EXPECT_TRUE(ilIsOnStaticPage(ilArrayRef(copy, 1)));

  auto nested = [](int depth) {
    ilValue v = ilNil;
    for (int i = 0; i < depth; ++i) v = ilCons(v, ilNil);
    return v;
  };
  // Nesting beyond the limit gives nil for the whole copy, with no error raised. The two depths
  // bracket the limit without fixing it.
  EXPECT_EQ(ilCopyToStatic(nested(10001)), ilNil);
  EXPECT_NE(ilCopyToStatic(nested(5000)), ilNil);
}

// Static lists that refer to environment objects, made where no local
// variable of the caller keeps the environments alive.
__attribute__((noinline)) ilValue static_lists_with_environments(int n) {
  ilValue lists = ilNil;
  for (int i = 0; i < n; ++i)
    lists = ilCons(ilCopyToStatic(ilCons(ilMakeEnvEmpty(2), ilCons(ilMakeInt(i), ilNil))), lists);
  return lists;
}

TEST_F(lang_arith, DynamicCellsThatStaticCopiesKeepSurviveCollection) {
  ilValue lists = static_lists_with_environments(50);
  // By now only the static lists refer to the environments. A collection that didn't follow them
  // would free the cells, and the count below would fall short of 50.
  for (int i = 0; i < 3; ++i) ilGC();
  int kept = 0;
  for (ilValue l = lists; l; l = ilCdr(l)) kept += ilTypeOf(ilCar(ilCar(l))) == IL_ENVOBJ;
  EXPECT_EQ(kept, 50);
}

// ---- strings ------------------------------------------------------------------------

TEST_F(lang_arith, StringBuiltins) {
  // alphaNumCmp compares runs of digits by value, so a10 comes after a9; for a09 and a9, equal in
  // value, the characters decide. With t each text counts as one number: 2e1 is 20 and above 19.
  // An empty separator makes parseString split into single characters.
  expect_calls({
      {"getchar", "\"abc\" 2", "b"},
      {"getchar", "\"abc\" 4", "nil"},
      {"getchar", "\"abc\" 0", "nil"},
      {"substring", "\"abcdef\" 2 3", "\"bcd\""},
      {"substring", "\"abcdef\" -2", "\"ef\""},
      {"substring", "\"abcdef\" -3 2", "\"de\""},
      {"substring", "\"abc\" 4", "nil"},
      {"substring", "\"abc\" -4", "nil"},
      {"substring", "\"abc\" 2 0", "\"\""},
      {"substring", "\"abc\" 2 10", "\"bc\""},
      {"substring", "abc 2", "\"bc\""},
      {"substring", "\"abc\" 0", "error substring: second argument (i.e., index) must not be 0"},
      {"substring", "\"abc\" 1 -1",
       "error substring: third argument (i.e., length) must be a positive integer - -1"},
      {"parseString", "\"  a  b  \"", "(\"a\" \"b\")"},
      {"parseString", "\"a,b\" \"\"", "(\"a\" \",\" \"b\")"},
      {"parseString", "\"a,b;;c\" \",;\"", "(\"a\" \"b\" \"c\")"},
      {"parseString", "\"   \"", "nil"},
      {"buildString", "nil", "\"\""},
      {"buildString", "(\"a\" \"b\") \"\"", "\"ab\""},
      {"buildString", "(\"a\" b \"c\")", "\"a b c\""},
      {"buildString", "(\"a\" \"b\") \", \"", "\"a, b\""},
      {"upperCase", "\"abC1z\"", "\"ABC1Z\""},
      {"stringToUpper", "sym", "\"SYM\""},
      {"lowerCase", "\"AbC\"", "\"abc\""},
      {"stringToLower", "\"X-Y\"", "\"x-y\""},
      {"index", "\"abcbc\" \"bc\"", "\"bcbc\""},
      {"rindex", "\"abcbc\" \"bc\"", "\"bc\""},
      {"nindex", "\"abcbc\" \"c\"", "3"},
      {"index", "\"abc\" \"x\"", "nil"},
      {"index", "\"abc\" \"\"", "nil"},
      {"nindex", "\"\" \"a\"", "nil"},
      {"strlen", "\"hello\"", "5"},
      {"strcat", "\"a\" b \"cd\"", "\"abcd\""},
      {"strncat", "\"ab\" \"cdef\" 2", "\"abcd\""},
      {"strncat", "\"ab\" \"cd\" 9", "\"abcd\""},
      {"strncat", "\"ab\" \"cd\" -1", "error strncat: third arg to strncat must be non-negative - -1"},
      {"strcmp", "\"abc\" \"abd\"", "-1"},
      {"strcmp", "\"abc\" \"abc\"", "0"},
      {"strcmp", "\"b\" \"abc\"", "1"},
      {"strcmp", "\"ab\" \"abc\"", "-1"},
      {"strncmp", "\"abcx\" \"abcy\" 3", "0"},
      {"strncmp", "\"abcx\" \"abcy\" 4", "-1"},
      {"alphaNumCmp", "\"a10\" \"a9\"", "1"},
      {"alphaNumCmp", "\"a09\" \"a9\"", "-1"},
      {"alphaNumCmp", "\"a9\" \"a9\"", "0"},
      {"alphaNumCmp", "\"abc\" \"abd\"", "-1"},
      {"alphaNumCmp", "\"x12y\" \"x12z\"", "-1"},
      {"alphaNumCmp", "\"1.50\" \"1.5\" t", "0"},
      {"alphaNumCmp", "\"2e1\" \"19\" t", "1"},
      {"blankstrp", "\"   \"", "t"},
      {"blankstrp", "\"\"", "t"},
      {"blankstrp", "\" \\t \"", "nil"},
      {"atoi", "\"12abc\"", "12"},
      {"atoi", "\"  -7\"", "-7"},
      {"atoi", "\"abc\"", "nil"},
      {"atof", "\"2.5x\"", "2.5"},
      {"atof", "\"x\"", "nil"},
      {"strlen", "abc", "error strlen: argument #1 should be a string (type template = \"t\") - abc"},
  });
}

TEST_F(lang_arith, StringLimitsOfTheMessageBuffer) {
  std::string fits(8187, 'a'), over(8188, 'a');
  ilValue arg = ilMakeString(fits.c_str());
  EXPECT_EQ(ilGetStringLength(ilCallBuiltin(ilIntern("upperCase"), 1, &arg)), 8187u);
  arg = ilMakeString(over.c_str());
  EXPECT_EQ(run([&] { return ilCallBuiltin(ilIntern("lowerCase"), 1, &arg); }),
            "error lowerCase: input string too long");
  EXPECT_EQ(run([&] { return ilCallBuiltin(ilIntern("stringToUpper"), 1, &arg); }),
            "error upperCase: input string too long");

  std::string s1(8180, 'q');
  // 8180 and 6 characters make 8186 and fit, one more makes 8187 and doesn't: strncat stops one
  // character earlier than upperCase.
  ilValue args[3] = {ilMakeString(s1.c_str()), ilMakeString("123456789"), ilMakeInt(6)};
  EXPECT_EQ(ilGetStringLength(ilCallBuiltin(ilIntern("strncat"), 3, args)), 8186u);
  args[2] = ilMakeInt(7);
  EXPECT_EQ(run([&] { return ilCallBuiltin(ilIntern("strncat"), 3, args); }),
            "error strncat: result string exceeds buffer length - \"" + std::string(40, 'q') + "...\"");
}

TEST_F(lang_arith, ShellEnvironmentVariables) {
  EXPECT_EQ(call("setShellEnvVar", "\"KV_ARITH_TEST=one two\""), "t");
  EXPECT_EQ(call("getShellEnvVar", "\"KV_ARITH_TEST\""), "\"one two\"");
  EXPECT_EQ(call("getShellEnvVar", "\"KV_ARITH_TEST_UNSET\""), "nil");
  // The two refused settings answer nil and print a warning. Both streams are captured, so the
  // test doesn't depend on which one carries it.
  capture_stdout();
  capture_stderr();
  EXPECT_EQ(call("setShellEnvVar", "\"KV_ARITH_TEST =x\""), "nil");
  EXPECT_EQ(call("setShellEnvVar", "\"KV_ARITH_TEST\""), "nil");
  kwFlushWarning();
  std::string printed = captured_stdout() + captured_stderr();
  EXPECT_NE(printed.find("setShellEnvVar: must not have a space before the equal sign - \"KV_ARITH_TEST =x\""),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("setShellEnvVar: must have an equal sign to set a value - \"KV_ARITH_TEST\""),
            std::string::npos)
      << printed;
  EXPECT_EQ(call("getShellEnvVar", "\"KV_ARITH_TEST\""), "\"one two\"");
}

// ---- regular expressions ----------------------------------------------------------------

struct match_case {
  const char* pattern;
  const char* subject;
  bool matches;
};

TEST_F(lang_arith, RegularExpressionsMatch) {
  // ^ and $ are special only at the ends of a pattern, so x$y and a^b match themselves. A ] first
  // in a class and a - at its edge are plain members. An empty subject is matched by ^$ but not by
  // a*. \1 needs the group's text again: \(a*\)b\1c fits aabaac with aa for the group.
  const std::vector<match_case> cases = {
      {"^a.c$", "abc", true},
      {"^a.c$", "abcd", false},
      {"b", "abc", true},
      {"x", "", false},
      {"^$", "", true},
      {"a*", "", false},
      {"a*b", "xaab", true},
      {"ab+c", "ac", false},
      {"ab+c", "abbc", true},
      {"[a-c]+x", "zzbcax", true},
      {"[^a-c]", "abc", false},
      {"[^a-c]", "abcd", true},
      {"[]x]", "]", true},
      {"[-x]", "-", true},
      {"[a-]", "-", true},
      {"a\\.c", "abc", false},
      {"a\\.c", "a.c", true},
      {"\\<is\\>", "this is it", true},
      {"\\<is\\>", "this", false},
      {"\\<th", "other", false},
      {"\\(ab\\)\\1", "xabab", true},
      {"\\(ab\\)\\1", "xabac", false},
      {"\\(a*\\)b\\1c", "aabaac", true},
      {"x$y", "x$y", true},
      {"a^b", "a^b", true},
      {"a**", "aaa", true},
      {"a\\*", "a*", true},
      {"a.*c", "abxc", true},
      {"[0-9][0-9]*$", "abc123", true},
  };
  for (const auto& c : cases) {
    // Made without read_args, whose handling of backslashes would take them out of the patterns.
    ilValue args[2] = {ilMakeString(c.pattern), ilMakeString(c.subject)};
    EXPECT_EQ(run([&] { return ilCallBuiltin(ilIntern("rexMatchp"), 2, args); }), c.matches ? "t" : "nil")
        << c.pattern << " on " << c.subject;
  }
}

TEST_F(lang_arith, BadPatternsAreRefusedWithTheirMessages) {
  struct row {
    const char* pattern;
    const char* message;
  };
  // A closure needs a single character or class before it: nothing at all is "Empty", while an
  // anchor, a group, a word mark or a reference is "Illegal". A reference is cyclical inside its
  // own group and undetermined before that group.
  const row rows[] = {
      {"*a", "Empty closure"},
      {"+a", "Empty closure"},
      {"^*", "Illegal closure"},
      {"\\(a\\)*", "Illegal closure"},
      {"\\(*a\\)", "Illegal closure"},
      {"\\<*", "Illegal closure"},
      {"\\(a\\)\\1*", "Illegal closure"},
      {"[abc", "Missing ]"},
      {"[^", "Missing ]"},
      {"a\\)", "Unmatched \\)"},
      {"\\(a", "Unmatched \\("},
      {"\\(\\)", "Null pattern inside \\(\\)"},
      {"\\<\\>", "Null pattern inside \\<\\>"},
      {"\\(a\\1\\)", "Cyclical reference"},
      {"\\2\\(a\\)", "Undetermined reference"},
      {"ab\\", "Trailing backslash"},
      {"\\(a\\)\\(a\\)\\(a\\)\\(a\\)\\(a\\)\\(a\\)\\(a\\)\\(a\\)\\(a\\)\\(a\\)", "Too many \\(\\) pairs"},
  };
  for (const row& r : rows) {
    ilValue p = ilMakeString(r.pattern);
    EXPECT_EQ(run([&] { return ilCallBuiltin(ilIntern("rexCompile"), 1, &p); }),
              std::string("error rexCompile: ") + r.message + " - " + ilPrintToString(p))
        << r.pattern;
    // A failed compilation leaves nothing that could match.
    ilValue subject = ilMakeString("a");
    EXPECT_EQ(show(ilCallBuiltin(ilIntern("rexExecute"), 1, &subject)), "nil") << r.pattern;
  }
  std::string long_pattern(513, 'a');
  EXPECT_EQ(call("rexMatchp", ("\"" + long_pattern + "\" \"a\"").c_str()),
            "error rexMatchp: pattern for regular expression exceeds buffer length - \"" +
                std::string(40, 'a') + "...\"");
  // Classes take 17 bytes, so 512 characters may still not fit the program.
  std::string classes;
  while (classes.size() + 3 <= 512) classes += "[a]";
  // 170 classes fit into 510 characters and at 17 bytes each need 2890 bytes of program.
  EXPECT_EQ(call("rexCompile", ("\"" + classes + "\"").c_str()),
            "error rexCompile: pattern for regular expression exceeds buffer length - \"" +
                classes.substr(0, 40) + "...\"");
  EXPECT_EQ(call("rexCompile", ("\"" + std::string(512, 'a') + "\"").c_str()), "error rexCompile: pattern for regular expression exceeds buffer length - \"" + std::string(40, 'a') + "...\"");
  EXPECT_EQ(call("rexCompile", ("\"" + std::string(511, 'a') + "\"").c_str()), "t");
  EXPECT_EQ(call("rexMatchList", "\"[\" (a)"), "error rexMatchList: Missing ] - \"[\"");
}

TEST_F(lang_arith, EmptyPatternKeepsThePreviousOne) {
  // b+ survives the empty pattern, so abb still matches. The failed "[" discards it, and the next
  // empty pattern has nothing to fall back on.
  EXPECT_EQ(call("rexCompile", "\"b+\""), "t");
  EXPECT_EQ(call("rexCompile", "\"\""), "t");
  EXPECT_EQ(call("rexExecute", "\"abb\""), "t");
  EXPECT_EQ(call("rexCompile", "\"[\""), "error rexCompile: Missing ] - \"[\"");
  EXPECT_EQ(call("rexCompile", "\"\""), "error rexCompile: No previous regular expression - \"\"");
}

TEST_F(lang_arith, SubstitutionFillsInTheGroupsOfTheLastMatch) {
  // C++ halves the backslashes once and read_form again, so four here are one in the pattern:
  // \(a*\)b.
  EXPECT_EQ(call("rexCompile", "\"\\\\(a*\\\\)b\""), "t");
  EXPECT_EQ(call("rexExecute", "\"xaab\""), "t");
  EXPECT_EQ(call("rexSubstitute", "\"<\\\\1>\""), "\"<aa>\"");
  EXPECT_EQ(call("rexSubstitute", "\"[&]\""), "\"[aab]\"");
  // An escaped & is a plain one, \2 names a group the pattern doesn't have and gives nothing, and
  // \x is just x.
  EXPECT_EQ(call("rexSubstitute", "\"\\\\&\\\\2\\\\x\""), "\"&x\"");
  EXPECT_EQ(call("rexExecute", "\"xyz\""), "nil");
  // The failed match above drops the groups, so the answer is nil and not the earlier "<aa>".
  EXPECT_EQ(call("rexSubstitute", "\"<\\\\1>\""), "nil");

  // The match keeps its own copy of the subject.
  EXPECT_EQ(call("rexCompile", "\"\\\\(b.\\\\)\""), "t");
  {
    std::string subject = "abcd";
    EXPECT_TRUE(iliRexExecute(subject.c_str()));
    // Had the match kept pointers into this buffer, the group would now read zz instead of bc.
    subject.assign("zzzz");
  }
  EXPECT_EQ(call("rexSubstitute", "\"\\\\1\""), "\"bc\"");
}

TEST_F(lang_arith, ReplaceCountsItsMatches) {
  // The number picks the match to replace: 2 the second, 0 or -1 all of them; 3 with two matches
  // changes nothing. ^a replaces one a of aaa, as the others don't stand at the start. x* matches
  // the empty text before a and is replaced there once.
  expect_calls({
      {"rexCompile", "\"X\"", "t"},
      {"rexReplace", "\"aXbXc\" \"-\" 0", "\"a-b-c\""},
      {"rexReplace", "\"aXbXc\" \"-\" 1", "\"a-bXc\""},
      {"rexReplace", "\"aXbXc\" \"-\" 2", "\"aXb-c\""},
      {"rexReplace", "\"aXbXc\" \"-\" 3", "\"aXbXc\""},
      {"rexReplace", "\"abc\" \"-\" 0", "\"abc\""},
      {"rexCompile", "\"\\\\([a-z]\\\\)\\\\([0-9]\\\\)\"", "t"},
      {"rexReplace", "\"a1 b2 c3\" \"\\\\2\\\\1\" -1", "\"1a 2b 3c\""},
      {"rexCompile", "\"^a\"", "t"},
      {"rexReplace", "\"aaa\" \"-\" 0", "\"-aa\""},
      {"rexCompile", "\"x*\"", "t"},
      {"rexReplace", "\"abc\" \"-\" 0", "\"-abc\""},
  });
  ilValue subject = ilMakeString("unchanged");
  ilValue args[3] = {subject, ilMakeString("-"), ilMakeInt(0)};
  call("rexCompile", "\"Q\"");
  // Without a match the very cell of the subject comes back, not a copy.
  EXPECT_EQ(ilCallBuiltin(ilIntern("rexReplace"), 3, args), subject);
}

TEST_F(lang_arith, MagicOffMakesPatternsAndReplacementsLiteral) {
  EXPECT_EQ(call("rexMagic", ""), "t");
  EXPECT_EQ(call("rexMagic", "nil"), "nil");
  EXPECT_EQ(call("rexMatchp", "\"a.c\" \"abc\""), "nil");
  EXPECT_EQ(call("rexMatchp", "\"a.c\" \"xa.c\""), "t");
  EXPECT_EQ(call("rexMatchp", "\"*[\" \"*[\""), "t");
  // Both & and \1 stay as they are with magic off; the printer doubles the backslash in the
  // expected text.
  EXPECT_EQ(call("rexSubstitute", "\"&\\\\1\""), "\"&\\\\1\"");
  // The setting is shared with other tests and goes back on here. The call returns its argument,
  // the query below answers t.
  EXPECT_EQ(call("rexMagic", "1"), "1");
  EXPECT_EQ(call("rexMagic", ""), "t");
  // Elements that match keep their type: b1 stays a symbol and "bc" a string.
  EXPECT_EQ(call("rexMatchList", "\"^b\" (\"ab\" b1 \"bc\" c)"), "(b1 \"bc\")");
  EXPECT_EQ(call("rexMatchList", "\"b\" nil"), "nil");
  EXPECT_EQ(call("rexMatchList", "\"b\" (\"b\" 3)"), "error rexMatchList: symbol or string expected");
}

}  // namespace
