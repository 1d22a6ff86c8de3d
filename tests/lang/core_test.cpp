// The interpreter core through its native interface and its registered
// built-ins: values, symbols, registration, lists, property lists,
// defstructs, user types, errors and traps, templates and the collector.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/capture.h"
#include "lang/core/il.h"
#include "lang/core/vcode.h"
#include "runtime/kw.h"
#include "lang_test_support.h"

namespace {

// The interpreter is started once for the whole suite, so tests running in one process share its
// symbols, registered types, switches and heap. A test that flips a switch or rebinds a built-in
// has to put it back, or later tests run under the changed state.
class lang_core : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ilInitLisp(); }
};

// A small reader for fixtures: lists, dotted pairs, strings, integers,
// floats, nil and symbols.
ilValue read_form(const char*& p);

// Casting to unsigned char matters because isspace is undefined for negative values, which a plain
// char can hold. The loop also stops at the terminator, so p never runs past the text.
void skip_blanks(const char*& p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// Expects p just past the opening parenthesis and leaves it past the closing one. The end of the
// text closes the list too, so unterminated input gives the items read so far. Cells are added at
// the tail to keep the order of the text without a final reverse.
ilValue read_rest_of_list(const char*& p) {
  ilValue head = ilNil, tail = ilNil;
  for (;;) {
    skip_blanks(p);
    if (*p == ')' || *p == 0) {
      if (*p) ++p;
      return head;
    }
    // A dot marks a pair only when a blank follows it, so ".5" still reaches read_form and reads
    // as a float. For "(a . 5)" the tail is the cell holding a, and its cdr becomes 5. An item
    // must come before the dot, because tail is nil until then.
    if (*p == '.' && std::isspace(static_cast<unsigned char>(p[1]))) {
      ++p;
      ilValue rest = read_form(p);
      ilRplacd(tail, rest);
      skip_blanks(p);
      if (*p == ')') ++p;
      return head;
    }
    ilValue item = read_form(p);
    ilValue cell = ilCons(item, ilNil);
    // Nil tests false, so the first item sets head and later ones are linked behind the previous
    // cell.
    if (tail)
      ilRplacd(tail, cell);
    else
      head = cell;
    tail = cell;
  }
}

// Tries the token as nil, then integer, then float, and falls back to a symbol. "12" is consumed
// whole by strtoll; "2.5" stops it at the dot and goes on to strtod; "1abc" satisfies neither and
// is interned. Since strtod also accepts "inf", "nan" and hexadecimal, those spellings come out as
// floats, not symbols. Symbol case is kept as written.
ilValue read_form(const char*& p) {
  skip_blanks(p);
  if (*p == '(') {
    ++p;
    return read_rest_of_list(p);
  }
  if (*p == '"') {
    std::string s;
    // A backslash has no special meaning here, so a fixture string cannot contain a double quote.
    // A string without its closing quote ends with the text.
    for (++p; *p && *p != '"'; ++p) s += *p;
    if (*p) ++p;
    return ilMakeString(s.c_str());
  }
  std::string tok;
  while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')') tok += *p++;
  if (tok == "nil") return ilNil;
  char* end = nullptr;
  long long n = std::strtoll(tok.c_str(), &end, 10);
  // On an empty token strtoll leaves end at the terminator, which would look like a complete
  // number and yield 0. The emptiness test prevents that, here and for the float below.
  if (!tok.empty() && *end == 0) return ilMakeInt(n);
  double d = std::strtod(tok.c_str(), &end);
  if (!tok.empty() && *end == 0) return ilMakeFloat(d);
  return ilIntern(tok.c_str());
}

// The values of a text as a list.
ilValue read_all(const char* text) {
  // The added parenthesis lets the list reader handle the text as if an opening one had just been
  // consumed: "ab 12" becomes (ab 12), and an empty text becomes nil, meaning no arguments.
  std::string wrapped = std::string(text) + ")";
  const char* p = wrapped.c_str();
  return read_rest_of_list(p);
}

ilValue read1(const char* text) {
  const char* p = text;
  return read_form(p);
}

std::string show(ilValue v) { return ilPrintToString(v); }

// Runs without a trap of its own, so it suits calls that are expected to succeed. Use error_of
// where the message is what matters.
std::string call(const char* fn, const char* args) {
  ilValue a = read_all(args);
  return show(ilCallBuiltinList(ilIntern(fn), a));
}

using lang_test::last_error;

// A successful trap hands back its value inside a one-element list, so a function returning 5
// gives "no error: (5)". That text can never equal an expected message, which makes a missing
// error show up as a plain mismatch.
std::string trapped(const std::function<ilValue()>& fn) {
  ilValue result;
  if (ilErrSet(fn, false, &result)) return "no error: " + show(result);
  return last_error();
}

// Arguments are read before the trap is set, so a failure while building the fixture is not
// mistaken for the error under test.
std::string error_of(const char* fn, const char* args) {
  ilValue a = read_all(args);
  return trapped([&] { return ilCallBuiltinList(ilIntern(fn), a); });
}

// Passes existing values straight through, for tests that care which cell is passed and not only
// how it prints; text arguments would be read into fresh cells. The copy into a vector is needed
// because an initializer list is read-only and the call takes a mutable pointer.
ilValue callv(const char* fn, std::initializer_list<ilValue> args) {
  std::vector<ilValue> v(args);
  return ilCallBuiltin(ilIntern(fn), int(v.size()), v.data());
}

struct call_case {
  const char* fn;
  const char* args;
  const char* expected;
};

// Runs a table of calls, turning an unexpected error into "error: ..." text so that one bad row is
// reported and the rest still run. The ilCar strips the one-element list that a successful trap
// puts around the value.
void expect_calls(const std::vector<call_case>& cases) {
  for (const auto& c : cases) {
    ilValue result;
    ilValue a = read_all(c.args);
    bool ok = ilErrSet([&] { return ilCallBuiltinList(ilIntern(c.fn), a); }, false, &result);
    std::string got = ok ? show(ilCar(result)) : "error: " + last_error();
    EXPECT_EQ(got, c.expected) << c.fn << " " << c.args;
  }
}

void expect_errors(const std::vector<call_case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(error_of(c.fn, c.args), c.expected) << c.fn << " " << c.args;
}

// ---- values -------------------------------------------------------------

TEST_F(lang_core, IntegersAreImmediateInThirtyBitsAndBoxedBeyond) {
  struct row {
    int64_t n;
    bool immediate;
  };
  // The limits are those of a signed 30-bit number: 2^29 - 1 = 536870911 and -2^29 = -536870912
  // are immediate, and one step beyond either is boxed. Both forms must read back the same number
  // and answer fixnum to typep; only _ilIsImx tells them apart.
  for (const row& r : {row{536870911, true}, row{-536870912, true}, row{536870912, false},
                       row{-536870913, false}, row{0, true}, row{2147483647, false}}) {
    ilValue v = ilMakeInt(r.n);
    EXPECT_EQ(ilIsImmediate(v), r.immediate) << r.n;
    EXPECT_EQ(ilGetInt(v), r.n);
    EXPECT_TRUE(ilIsFixnum(v));
    EXPECT_EQ(show(ilCallBuiltin(ilIntern("typep"), 1, &v)), "fixnum");
    EXPECT_EQ(show(ilCallBuiltin(ilIntern("_ilIsImx"), 1, &v)), r.immediate ? "t" : "nil");
  }
}

TEST_F(lang_core, TypepNamesEveryKindOfValue) {
  int local = 0;
  // Nil and a cons share the name list, so typep alone cannot tell an empty list from a full one.
  std::vector<std::pair<ilValue, const char*>> cases = {
      {ilNil, "list"},
      {read1("(a b)"), "list"},
      {ilMakeFloat(1.5), "flonum"},
      {ilMakeString("s"), "string"},
      {ilIntern("a"), "symbol"},
      {ilMakeArray(ilNil, ilNil, 3), "array"},
      {ilMakePtr(&local), "ptrnum"},
      {ilGetFunction(ilIntern("length")), "binary"},
      {ilMakeEnvEmpty(2), "envobj"},
  };
  for (auto& [v, name] : cases) {
    ilValue arg = v;
    EXPECT_EQ(show(ilCallBuiltin(ilIntern("typep"), 1, &arg)), name);
  }
}

TEST_F(lang_core, StringsAreSharedWhileRecentAndKeepTheirLength) {
  // These compare the values themselves, not their text: making a recent string again returns the
  // same object. Code that compares strings by identity must not lean on this, since it holds only
  // while the string is recent.
  EXPECT_EQ(ilMakeString(""), ilMakeString(""));
  ilValue a = ilMakeString("abc");
  EXPECT_EQ(ilMakeString("abc"), a);
  // 70000 is more than 65535, so a length kept in sixteen bits would come back wrong here.
  std::string big(70000, 'q');
  ilValue b = ilMakeString(big.c_str());
  EXPECT_EQ(ilGetStringLength(b), 70000u);
  EXPECT_EQ(call("length", "nil"), "0");
  // After a collection only the type and text are checked, not identity, because the earlier
  // object may have been dropped and made anew.
  ilGC();
  ilValue again = ilMakeString("abc");
  EXPECT_TRUE(ilIsString(again));
  EXPECT_STREQ(ilGetString(again), "abc");
  capture_stdout();
  EXPECT_STREQ(ilGetString(ilMakeString(nullptr)), "");
  kwFlushWarning();  // a warning waits for the next one or a flush
  EXPECT_NE(captured_stdout().find("ilMakeString: NULL String, changed to \"\"."),
            std::string::npos);
}

TEST_F(lang_core, AccessorsRefuseOtherKinds) {
  ilValue s = ilMakeString("x");
  struct row {
    std::function<ilValue()> fn;
    const char* message;
  };
  std::vector<row> rows = {
      {[&] { return ilMakeInt(ilGetInt(s)); }, "*Error* ilGetInt: arg must be fixnum - \"x\""},
      {[&] { return ilMakeFloat(ilGetDouble(ilMakeInt(1))); }, "*Error* ilGetDouble: arg must be flonum - 1"},
      {[&] { return ilMakeFloat(ilGetNumber(s)); }, "*Error* ilGetNumber: arg must be a number - \"x\""},
      {[&] { return ilMakeString(ilGetString(ilMakeInt(2))); },
       "*Error* ilGetString: arg must be symbol or string - 2"},
      {[&] { return ilGetValue(ilNil); }, "*Error* ilGetValue: nil argument, must be a symbol - nil"},
      {[&] { return ilGetValue(s); }, "*Error* ilGetValue: arg must be a symbol - \"x\""},
      {[&] { return ilCar(ilMakeInt(5)); }, "*Error* car: Can't take car of atom  - 5"},
      {[&] { return ilCdr(ilMakeInt(5)); }, "*Error* cdr: Can't take cdr of atom  - 5"},
      {[&] { return ilMakeArray(ilNil, ilNil, 0); }, "*Error* array: size of array must be > 0 - 0"},
      {[&] { return ilMakePtr(ilGetPtr(ilMakeRemotePtr("r"))); },
       "*Error* ilGetPtr: arg is not a local pointer - ptrnum"},
  };
  // Only as many characters as the expected text has are compared, so a row may stop before a part
  // it does not want to fix, as the pointer row does by ending at "ptrnum".
  for (auto& r : rows) {
    std::string got = trapped(r.fn);
    EXPECT_EQ(got.substr(0, std::strlen(r.message)), r.message);
  }
  // Nil is the exception among atoms: its car and cdr are nil, while those of the number 5 above
  // raise an error. Loops over lists depend on this.
  EXPECT_EQ(ilCar(ilNil), ilNil);
  EXPECT_EQ(ilCdr(ilNil), ilNil);
}

TEST_F(lang_core, VectorsOfSizeZeroAreTheSharedEmptyVector) {
  EXPECT_EQ(read1("x"), ilIntern("x"));
  // Asking for zero elements yields the one shared empty vector by either route, whereas
  // ilMakeArray with size 0 is an error. Comparing by identity proves that no new array is made.
  ilValue z = ilCallBuiltinList(ilIntern("makeVector"), read_all("0"));
  EXPECT_EQ(z, ilEmptyVector());
  EXPECT_EQ(ilCallBuiltin(ilIntern("vector"), 0, nullptr), ilEmptyVector());
  EXPECT_EQ(ilLength(z), 0);
  EXPECT_EQ(ilCallBuiltin(ilIntern("vectorToList"), 1, &z), ilNil);
  ilValue v = ilCallBuiltinList(ilIntern("listToVector"), read_all("(a b c)"));
  EXPECT_EQ(ilLength(v), 3);
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("vectorToList"), 1, &v)), "(a b c)");
  ilValue w = ilCallBuiltinList(ilIntern("makeVector"), read_all("2 q"));
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("vectorToList"), 1, &w)), "(q q)");
  // Growing from 2 to 4 keeps the array and fills the new slots with the unbound marker, not nil.
  // Index 3 is then the last valid one and 4 is refused.
  ilResizeArray(w, 4);
  EXPECT_EQ(ilArrayRef(w, 3), ilSymUnbound());
  EXPECT_EQ(trapped([&] { return ilArrayRef(w, 4); }), "*Error* arrayref: array index out of bounds - (" +
                                                          show(w) + " 4)");
}

// ---- symbols --------------------------------------------------------------

TEST_F(lang_core, SymbolNamesUpTo255CharactersIntern) {
  // The two names sit on either side of the limit: 255 characters intern and come back unchanged,
  // 256 raise an error that quotes the whole name.
  std::string n255(255, 'k'), n256(256, 'k');
  EXPECT_STREQ(ilGetPName(ilIntern(n255.c_str())), n255.c_str());
  EXPECT_EQ(trapped([&] { return ilIntern(n256.c_str()); }),
            "*Error* lookup: Given symbol name is longer than 255 characters - \"" + n256 + "\"");
  EXPECT_NE(ilIntern(""), ilNil);
  ilValue abc = ilIntern("abc");
  EXPECT_EQ(ilFindSymbol("abc"), abc);
  // Looking up a name does not create it. Nil is the answer for an absent name, whereas ilIntern
  // would add it to the table.
  EXPECT_EQ(ilFindSymbol("never-interned-name"), ilNil);
  EXPECT_EQ(ilCallBuiltinList(ilIntern("makeSymbol"), read_all("\"abc\"")), ilIntern("abc"));
  EXPECT_EQ(ilCallBuiltinList(ilIntern("makeSymbol"), read_all("abc")), ilIntern("abc"));
  EXPECT_TRUE(ilCheckSymbolTable());
}

TEST_F(lang_core, SymbolBuiltins) {
  expect_calls({
      {"concat", "ab 12 \"cd\"", "ab12cd"},
      {"get_pname", "abc", "\"abc\""},
      {"charToInt", "abc", "97"},
      {"intToChar", "65", "A"},
      {"getFunType", "car", "primop"},
      {"getFunType", "length", "lambda"},
      {"_iliSymbolNamed", "\"no-such-symbol-here\"", "nil"},
  });
  // Where char is signed this byte is negative, so charToInt has to widen it as unsigned to give
  // 200 and not -56.
  char high[] = {char(200), 'x', 0};
  ilValue hs = ilIntern(high);
  EXPECT_EQ(ilGetInt(ilCallBuiltin(ilIntern("charToInt"), 1, &hs)), 200);
  expect_errors({
      {"concat", "ab nil", "*Error* concat: illegal argument type - nil"},
      {"get_pname", "1", "*Error* get_pname: arg must be symbol - 1"},
      {"getdisc", "nil", "*Error* getFunType: argument #1 should be a function"},
  });
}

TEST_F(lang_core, GensymSkipsNamesThatExist) {
  std::string first = ilGetPName(ilGensym("Zq"));
  // Dropping the two prefix letters leaves the counter. If the first name is Zq5, k is 5 and Zq7
  // is interned by hand; the next calls must give Zq6 and then Zq8, stepping over the name already
  // taken.
  long k = std::stol(first.substr(2));
  ilIntern(("Zq" + std::to_string(k + 2)).c_str());
  EXPECT_EQ(std::string(ilGetPName(ilGensym("Zq"))), "Zq" + std::to_string(k + 1));
  EXPECT_EQ(std::string(ilGetPName(ilGensym("Zq"))), "Zq" + std::to_string(k + 3));
  std::string long_prefix(247, 'p');
  EXPECT_EQ(trapped([&] { return ilGensym(long_prefix.c_str()); }), "*Error* gensym: Prefix string is too long");
}

// A stand-alone function with the count-and-vector signature, used where a test needs some valid
// code address and the result does not matter.
ilValue noop_vec(int, ilValue*) { return ilSymT(); }

// The table is handed over without a count, so the row with a null name has to stay last to mark
// its end.
const ilBuiltinRow kProtectedRows[] = {
    {"testInternalFn", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)noop_vec, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

TEST_F(lang_core, PutdRefusesInternalBuiltinsUnlessTheOwnerCodeRuns) {
  ASSERT_TRUE(ilAddFuncArray(kProtectedRows));
  ilValue s = ilIntern("testInternalFn");
  ilValue other = ilGetFunction(ilIntern("length"));
  EXPECT_EQ(trapped([&] { return ilPutd(s, other); }),
            "*Error* putd: given function is internal and can not be redefined - testInternalFn");
  // Putting the owner text in this symbol's value lifts the refusal seen just above. The original
  // function goes back before the symbol is unbound again, since afterwards putd would refuse the
  // repair as well.
  ilValue owner = ilIntern("_reentrant_p1");
  ilSetValue(owner, ilMakeString(ilOwnerText()));
  ilValue original = ilGetFunction(s);
  EXPECT_EQ(ilPutd(s, other), other);
  ilPutd(s, original);
  ilSetValue(owner, ilSymUnbound());
  EXPECT_EQ(trapped([&] { return ilPutd(ilIntern("fresh"), ilMakeInt(3)); }),
            "*Error* putd: not a function - 3");
  // Nil is accepted where the number 3 was refused, so a symbol's function can be cleared through
  // the same call.
  EXPECT_EQ(ilPutd(ilIntern("fresh"), ilNil), ilNil);
}

// ---- registration ---------------------------------------------------------

TEST_F(lang_core, CallClassesEncodeTheirArity) {
  struct row {
    int cls;
    long lo, hi;
    int byte, optional, maximum;
  };
  // The optional count is the upper limit less the lower: 1 to 3 arguments give 2 optional and a
  // maximum of 3. An unlimited upper end is stored as 0xFFFF with an optional count of 0, so that
  // count alone does not show whether more arguments may follow. The class byte depends on the
  // arity too: IL_LAMBDA gives 0x31 when fixed, 0x21 with optional arguments and 0x01 when
  // unlimited.
  for (const row& r : {row{IL_LAMBDA, 2, 2, 0x31, 0, 2}, row{IL_LAMBDA, 1, 3, 0x21, 2, 3},
                       row{IL_LAMBDA, 0, ilUnlimited, 0x01, 0, 0xFFFF},
                       row{IL_LAMBDA_VEC, 2, ilUnlimited, 0x13, 0, 0xFFFF},
                       row{IL_LAMBDA1, 3, 3, 0x35, 0, 3}, row{IL_NLAMBDA1, 2, 2, 0x62, 0, 2},
                       row{IL_LAMBDA1X, 2, 2, 0x75, 0, 2}, row{IL_LAMBDA_VEC_B, 1, 1, 0x73, 0, 1}}) {
    ilValue cell = ilMakeBinary((void*)noop_vec, IL_LAMBDA, 0, 0, nullptr);
    ilSetFunCellClass(ilNil, cell, r.cls, r.lo, r.hi);
    EXPECT_EQ(ilBinaryClassByte(cell), r.byte) << r.cls << " " << r.lo << " " << r.hi;
    EXPECT_EQ(ilBinaryOptional(cell), r.optional);
    EXPECT_EQ(ilBinaryMaximum(cell), r.maximum);
    EXPECT_EQ(ilBinaryRequired(cell), r.lo);
  }
  // A primop has a small negative number in place of a code address, and ilPrimopCell finds the
  // cell again by that number.
  ilValue primop = ilMakeBinary(reinterpret_cast<void*>(intptr_t(-3)), IL_PRIMOP, 1, 1, nullptr);
  EXPECT_EQ(ilBinaryClassByte(primop), 0xD0);
  EXPECT_EQ(ilPrimopCell(-3), primop);
  ilValue cell = ilMakeBinary((void*)noop_vec, IL_LAMBDA, 0, 0, nullptr);
  // The messages say "unknown" because nil was passed where the function's symbol would go. Seven
  // arguments exceed the six allowed for this class; below, 400 - 1 = 399 optional arguments
  // exceed 255.
  EXPECT_EQ(trapped([&] { ilSetFunCellClass(ilNil, cell, IL_LAMBDA1, 7, 7); return ilNil; }),
            "*Error* unknown: Lambda1 only takes fixed number (<= 6) of args - 7");
  EXPECT_EQ(trapped([&] { ilSetFunCellClass(ilNil, cell, IL_LAMBDA, 1, 400); return ilNil; }),
            "*Error* unknown: too many optional arguments (255 max) - 399");
}

// Offers a new definition for length, which is already bound, to provoke the clash. The null-named
// row ends the table.
const ilBuiltinRow kClashRows[] = {
    {"length", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)noop_vec, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

TEST_F(lang_core, AnArrayRegistersOnceAndKeepsFirstDefinitions) {
  ilValue before = ilGetFunction(ilIntern("length"));
  capture_stdout();
  EXPECT_TRUE(ilAddFuncArray(kClashRows));
  kwFlushWarning();
  std::string out = captured_stdout();
  EXPECT_NE(out.find("length already has function binding, new definition ignored"), std::string::npos);
  EXPECT_EQ(ilGetFunction(ilIntern("length")), before);
  // Registering the same array again still reports success and must leave the binding alone, so
  // callers may repeat the call without checking first.
  EXPECT_TRUE(ilAddFuncArray(kClashRows));
  EXPECT_EQ(ilGetFunction(ilIntern("length")), before);
}

TEST_F(lang_core, DeviceNames) {
  // The whole name must match: the ports take a single digit, so COM1 and LPT9 pass while COM0,
  // COM10 and a bare LPT do not, and extra letters as in CONX disqualify a name.
  for (const char* yes : {"COM1", "LPT9", "NUL", "AUX", "CON", "PRN"}) EXPECT_TRUE(ilIsDeviceName(yes)) << yes;
  for (const char* no : {"COM0", "COM10", "CONX", "NU", "LPT", "PRNA"}) EXPECT_FALSE(ilIsDeviceName(no)) << no;
}

// ---- lists ------------------------------------------------------------------

TEST_F(lang_core, ListBuiltinsThroughTheTable) {
  // The middle text is the argument list, so "a (b)" is two arguments. Some rows fix conventions
  // that are easy to mix up: nthelem counts from 1 but nth from 0, nthcdr with -1 puts a nil in
  // front, and equal treats 3 and 3.0 as the same. The tconc result ((a) a) is a header whose car
  // is the list and whose cdr is its last cell.
  expect_calls({
      {"car", "nil", "nil"},
      {"cons", "a (b)", "(a b)"},
      {"cadr", "(a b c)", "b"},
      {"cdar", "((a b) c)", "(b)"},
      {"caddr", "(a b c)", "c"},
      {"cadddr", "(1 2 3 4 5)", "4"},
      {"cddddr", "(1 2 3 4 5)", "(5)"},
      {"nthcdr", "-1 (a b)", "(nil a b)"},
      {"nthcdr", "1 (a b)", "(b)"},
      {"nthcdr", "5 (a b)", "nil"},
      {"nthelem", "0 (a b)", "nil"},
      {"nthelem", "2 (a b)", "b"},
      {"nth", "0 (a b)", "a"},
      {"nth", "2 (a b)", "nil"},
      {"last", "(a b c)", "(c)"},
      {"length", "(a b c)", "3"},
      {"xcons", "(a) b", "(b a)"},
      {"ncons", "a", "(a)"},
      {"copy", "(a b)", "(a b)"},
      {"append", "nil 5", "5"},
      {"append", "(a b) (c)", "(a b c)"},
      {"append1", "(a b) c", "(a b c)"},
      {"append1", "nil c", "(c)"},
      {"list", "a 1 \"s\" 2.5", "(a 1 \"s\" 2.5)"},
      {"list", "", "nil"},
      {"remove", "\"x\" (\"x\" y \"x\")", "(y)"},
      {"remq", "a (a b a c)", "(b c)"},
      {"remd", "(1) ((1) b (1))", "(b)"},
      {"reverse", "(1 2 3)", "(3 2 1)"},
      {"subst", "x (a) (b (a) ((a)))", "(b x (x))"},
      {"tconc", "nil a", "((a) a)"},
      {"lconc", "nil (a b)", "((a b) b)"},
      {"nconc", "(a) nil (b c)", "(a b c)"},
      {"nconc", "nil nil", "nil"},
      {"alphalessp", "\"abc\" \"abd\"", "t"},
      {"alphalessp", "\"abc\" \"abc\"", "nil"},
      {"alphalessp", "b a", "nil"},
      {"member", "(1) (a (1) b)", "((1) b)"},
      {"memq", "b (a b c)", "(b c)"},
      {"memberOf", "c (a (b c d) e)", "(c d)"},
      {"assoc", "\"k\" ((\"j\" 1) (\"k\" 2))", "(\"k\" 2)"},
      {"assq", "b ((a 1) (b 2))", "(b 2)"},
      {"sort", "(b a) nil", "(a b)"},
      {"sort", "(d b e c a) alphalessp", "(a b c d e)"},
      {"sortcar", "((b 1) (a 2) (c 3)) nil", "((a 2) (b 1) (c 3))"},
      {"mergesort", "(a c) (b d) alphalessp", "(a b c d)"},
      {"equal", "3 3.0", "t"},
      {"equal", "\"ab\" \"ab\"", "t"},
      {"equal", "a b", "nil"},
      {"equal", "(1 (2 \"x\")) (1 (2 \"x\"))", "t"},
      {"nequal", "(1) (2)", "t"},
      {"signp", "l -1", "t"},
      {"signp", "ge 0", "t"},
      {"signp", "g a", "nil"},
      {"range", "1 2", "(1 2)"},
      {"null", "nil", "t"},
      {"atom", "(a)", "nil"},
      {"dtpr", "(a)", "t"},
      {"symstrp", "\"s\"", "t"},
      {"eq", "a a", "t"},
  });
}

TEST_F(lang_core, ListBuiltinErrors) {
  // Messages come from two levels. Those naming a type template or an argument count reject the
  // call as a whole, while the others are worded by the operation itself: cadr of (a . 5) is given
  // a proper cons and fails only on reaching the 5.
  expect_errors({
      {"car", "5", "*Error* car: argument #1 should be a list (type template = \"l\") - 5"},
      {"cadr", "(a . 5)", "*Error* car: Can't take car of atom  - 5"},
      {"append", "(a) 5", "*Error* append: argument #2 should be a list - 5"},
      {"append", "5 (a)", "*Error* append: argument #1 should be a list or another acceptable type - 5"},
      {"copy", "abc", "*Error* copy: can only copy lists\n - abc"},
      {"assoc", "a (b)", "*Error* assoc: illegal assoc list element - b"},
      {"assq", "a (nil)", "*Error* assq: illegal assoc list element - nil"},
      {"sortcar", "(a) nil", "*Error* sortcar: elements to be sorted must be lists - a"},
      {"sort", "(a) 5", "*Error* sort: illegal comparison function - 5"},
      {"mergesort", "(a) (b) undefinedPredicate", "*Error* mergesort: illegal comparison function - undefinedPredicate"},
      {"rplaca", "nil a", "*Error* rplaca: first arg must not be nil - nil"},
      {"signp", "x 1", "*Error* signp: illegal test - x"},
      {"length", "5", "*Error* length: argument must be a list or an array - 5"},
      {"remove", "a 5", "*Error* remove: argument must be a list or another acceptable type - 5"},
      {"tconc", "5 a", "*Error* tconc: argument #1 should be a list (type template = \"lg\") - 5"},
      {"nth", "a (b)", "*Error* nth: argument #1 should be an integer (type template = \"xl\") - a"},
      {"cons", "a", "*Error* cons: too few arguments (2 expected, 1 given) - (a)"},
      {"gensym", "a b", "*Error* gensym: too many arguments (at most 1 expected, 2 given) - (a b)"},
      {"nconc", "a", "*Error* nconc: too few arguments (at least 2 expected, 1 given) - (a)"},
      {"nconc", "(a) b (c)", "*Error* nconc: argument should be a list - b"},
  });
}

TEST_F(lang_core, DestructiveListOperationsShareCells) {
  ilValue list = read1("(a b c)");
  ilValue tail = ilCdr(list);
  // The second argument must be the very tail of the first, which is why it is taken with ilCdr. A
  // list read separately with the same text would not share cells, and ldiff and tailp work on
  // shared cells.
  ilValue args[2] = {list, tail};
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("ldiff"), 2, args)), "(a)");
  EXPECT_EQ(callv("tailp", {tail, list}), tail);
  ilValue tc = ilCallBuiltinList(ilIntern("tconc"), read_all("nil a"));
  // The return value is ignored on purpose: tconc changes the header in place, so tc must show the
  // longer list and the new last cell.
  callv("tconc", {tc, ilIntern("b")});
  EXPECT_EQ(show(tc), "((a b) b)");
  // Appending nil still copies the first list, which gives a quick way to get a top-level copy. A
  // string, by contrast, comes back from copy as the same object.
  ilValue copy = callv("append", {list, ilNil});
  EXPECT_NE(copy, list);
  ilValue s = ilMakeString("q");
  EXPECT_EQ(ilCallBuiltin(ilIntern("copy"), 1, &s), s);
  // Equal elements of the second half come first under a strict predicate.
  EXPECT_EQ(call("sortcar", "((a 1) (a 2)) alphalessp"), "((a 2) (a 1))");
  EXPECT_EQ(call("sort", "(\"b\" \"a\" \"c\") alphalessp"), "(\"a\" \"b\" \"c\")");
  // The text starts with a kept element, so the head cell survives and rest still names the
  // shortened list. Had x come first, the caller would need the returned value.
  ilValue rest = read1("(a x b x)");
  EXPECT_EQ(show(callv("remdq", {ilIntern("x"), rest})), "(a b)");
  EXPECT_EQ(show(rest), "(a b)");
}

TEST_F(lang_core, StaticConsesRefuseDynamicValues) {
  ilValue oblist_cell = ilGetValue(ilIntern("oblist"));
  ASSERT_TRUE(ilIsOnStaticPage(oblist_cell));
  // A freshly made cons is dynamic, so storing it in a static cell is refused for the car and the
  // cdr alike.
  ilValue fresh = ilCons(ilNil, ilNil);
  EXPECT_EQ(trapped([&] { return ilRplaca(oblist_cell, fresh); }),
            "*Error* ilRplaca: Illegal operation: first argument in static space - " + show(oblist_cell));
  EXPECT_EQ(trapped([&] { return ilRplacd(oblist_cell, fresh); }).substr(0, 26), "*Error* ilRplacd: Illegal ");
}

// ---- property lists and defstructs ------------------------------------------

TEST_F(lang_core, PropertyListsOfSymbolsAndLists) {
  ilValue s = ilIntern("plistHolder");
  ilSetPlist(s, read1("(a 1 b 2)"), ilNil);
  expect_calls({
      {"get", "plistHolder b", "2"},
      {"get", "plistHolder \"a\"", "1"},
      {"get", "plistHolder ?", "(b a)"},
      {"get", "plistHolder ??", "(a 1 b 2)"},
      {"get", "plistHolder ?long", "nil"},
      {"get", "nil a", "nil"},
      {"get", "(nil a 1) a", "1"},
      {"getl", "plistHolder (b)", "(b 2)"},
      {"plist", "plistHolder", "(a 1 b 2)"},
  });
  // This is the cell that holds the value of a, kept to prove by identity that changing the
  // property stores into the same cell.
  ilValue value_cell = ilCdr(ilmGetPlist(s));
  ilPutProp(s, ilMakeInt(7), ilIntern("a"));
  EXPECT_EQ(ilCdr(ilmGetPlist(s)), value_cell) << "an existing property changes in place";
  // A new property goes to the front. Removing it then returns the old list from its value onward,
  // (3 a 7 b 2), not just the value, so a caller must take the car to get the value.
  ilPutProp(s, ilMakeInt(3), ilIntern("c"));
  EXPECT_EQ(show(ilmGetPlist(s)), "(c 3 a 7 b 2)");
  EXPECT_EQ(show(ilRemProp(s, ilIntern("c"))), "(3 a 7 b 2)");
  EXPECT_EQ(show(ilmGetPlist(s)), "(a 7 b 2)");
  EXPECT_EQ(show(ilRemProp(s, ilIntern("b"))), "(2)");
  EXPECT_EQ(show(ilmGetPlist(s)), "(a 7)");
  EXPECT_EQ(ilRemProp(s, ilIntern("zz")), ilNil);
  // A list can carry properties as well: they start after its first element, so (nil) becomes (nil
  // k 1). That spare first cell lets a property be added without the caller's reference changing.
  ilValue holder = read1("(nil)");
  ilPutProp(holder, ilMakeInt(1), ilIntern("k"));
  EXPECT_EQ(show(holder), "(nil k 1)");
  expect_errors({
      {"get", "plistHolder 5", "*Error* get/getq: second arg must be a symbol or a string - 5"},
      {"get", "5 a", "*Error* get/getq: first arg must be either symbol, list, defstruct or user type - 5"},
      {"putprop", "nil 1 a", "*Error* putprop: first arg must be either symbol, list, defstruct or user type - nil"},
      {"remprop", "5 a", "*Error* remprop: first arg must be either symbol, list, defstruct or user type - 5"},
      {"getl", "5 (a)", "*Error* getl: first arg must be either symbol, list, defstruct or user type - 5"},
      {"plist", "5", "*Error* plist: argument must be a symbol - 5"},
      {"putprop", "(nil a) 1 a", "*Error* putprop: existing property list illegal - (a)"},
  });
  // An odd number of elements is refused only while this switch is on. With it off the same list
  // is stored as given, so code reading property lists may meet a name without a value.
  ilSetCheckSwitch(true);
  EXPECT_EQ(error_of("setplist", "plistHolder (a 1 b)"),
            "*Error* setplist: property lists must have an even number of elements - (a 1 b)");
  ilSetCheckSwitch(false);
  EXPECT_EQ(call("setplist", "plistHolder (a 1 b)"), "(a 1 b)");
}

// A defstruct named point with slots x and y.
ilValue define_point() {
  // Builds the master array by hand: element 0 is the name, element 1 the slot count and the slot
  // names follow. The master is the value of the symbol point, which is how the type is found by
  // name. Its elements must agree with the count, because instances are checked against it.
  ilValue name = ilIntern("point");
  ilValue master = ilMakeArray(name, ilNil, 4);
  ilValue* m = ilArrayElements(master);
  m[0] = name;
  m[1] = ilMakeInt(2);
  m[2] = ilIntern("x");
  m[3] = ilIntern("y");
  ilSetValue(name, master);
  ilValue masters = ilIntern("_defstructMaster");
  ilValue known = ilGetValue(masters);
  // Before the first defstruct the value may be something other than a list, such as the unbound
  // marker; it is then taken as empty. The membership test below keeps repeated calls from listing
  // the name twice.
  if (!ilIsList(known)) known = ilNil;
  if (!ilMemq(name, known)) ilSetValue(masters, ilCons(name, known));
  return master;
}

TEST_F(lang_core, DefstructInstancesAnswerSlotsAndExtraProperties) {
  ilValue master = define_point();
  // A slot may be named with or without a leading question mark, so x and ?y both find their
  // slots.
  ilValue inst = ilCallBuiltinList(ilIntern("iliMakeDefstruct"), read_all("(point x 1 ?y 2)"));
  ASSERT_TRUE(ilIsDefstruct(inst));
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("typep"), 1, &inst)), "point");
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("x"))), "1");
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("y"))), "2");
  ilPutProp(inst, ilMakeInt(5), ilIntern("x"));
  ilPutProp(inst, ilMakeInt(3), ilIntern("z"));
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("x"))), "5");
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("z"))), "3");
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("?"))), "(z y x)");
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("??"))), "(y 2 x 5 z 3)");
  EXPECT_EQ(ilDefstructExtraIndex(inst), 3);
  EXPECT_EQ(show(callv("defstructp", {inst, ilIntern("point")})), "t");
  EXPECT_EQ(show(callv("defstructp", {inst, ilMakeString("point")})), "t");
  EXPECT_EQ(show(callv("defstructp", {inst, ilIntern("line")})), "nil");

  // Copying must duplicate the extra property list too. If both instances shared it, storing 9
  // under z in the copy would change the 3 seen through the original.
  ilValue copy = callv("iliCopyDefstruct", {ilIntern("point"), inst});
  ilPutProp(copy, ilMakeInt(9), ilIntern("z"));
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("z"))), "3") << "the copy's extra properties are its own";
  EXPECT_EQ(show(ilRemProp(inst, ilIntern("z"))), "(3)");
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("z"))), "nil");

  expect_errors({
      {"iliMakeDefstruct", "(point w 1)", "*Error* iliMakeDefstruct: defstruct field name not known - (point w)"},
      {"iliMakeDefstruct", "(point x)", "*Error* iliMakeDefstruct: illegal argument list - (x)"},
      {"iliMakeDefstruct", "(nosuch x 1)", "*Error* iliMakeDefstruct: Name given not a defstruct - nosuch"},
      {"iliCopyDefstruct", "point (a)", "*Error* Copy defstruct: point, bad instance  - (a)"},
  });
  // The instance was built with 2 slots, so raising the master's count to 3 makes the two disagree
  // and slot access is refused. The count is put back because the master stays bound to point
  // after this test.
  ilArrayElements(master)[1] = ilMakeInt(3);
  EXPECT_EQ(trapped([&] { return ilGetProp(inst, ilIntern("x")); }),
            "*Error* defstruct: master/instance mismatch - " + show(inst));
  ilArrayElements(master)[1] = ilMakeInt(2);
}

// ---- user types ---------------------------------------------------------------

int inits = 0, frees = 0;
// Counts calls in a global because a method receives only the object and returns nothing to the
// test.
void count_init(ilValue) { ++inits; }
void count_free(ilValue) { ++frees; }
// The object's data begins with one value, which the collector reaches through this method.
// Marking passes the reference itself, so the data must hold a proper value by the time a
// collection runs.
void mark_held(ilValue obj) { ilMark(*static_cast<ilValue*>(ilUserObjectData(obj))); }
ilValue widget_type_name(ilValue) { return ilIntern("widget"); }

TEST_F(lang_core, UserTypesRegisterWithPlatformSizes) {
  struct row {
    int size, registered;
  };
  int n = 0;
  // Sizes are rounded up to a multiple of 8 and never go below 16: 9 becomes 16, 17 becomes 24,
  // and 4064 is already a multiple and also the largest accepted.
  for (const row& r : {row{1, 16}, row{7, 16}, row{9, 16}, row{17, 24}, row{4064, 4064}}) {
    std::string name = "sizeType" + std::to_string(n++);
    int id = ilRegisterType(name.c_str(), r.size, ilMakeMethodTable(0));
    // Ids of registered types start at 20. An unknown name answers 19 and a repeated registration
    // returns 0, so a caller has to check for both before using the result as a type.
    ASSERT_GE(id, 20);
    EXPECT_EQ(ilUserTypeSize(id), r.registered) << r.size;
  }
  static ilMethodTable* refused = ilMakeMethodTable(0);
  EXPECT_EQ(trapped([&] { return ilMakeInt(ilRegisterType("tooBig", 4065, refused)); }),
            "*Error* ilRegisterType: given UT size is greater than Drevo page size - \"tooBig\"");
  capture_stdout();
  EXPECT_EQ(ilRegisterType("sizeType0", 8, refused), 0);
  EXPECT_NE(captured_stdout().find("given UT is already registered - sizeType0"),
            std::string::npos);
  EXPECT_EQ(ilUserTypeId("never registered"), 19);
}

TEST_F(lang_core, UserObjectsDispatchTheirMethods) {
  ilMethodTable* plain = ilMakeMethodTable(0);
  // Slots have one generic function type, so a method is cast on the way in. The function's real
  // signature must be the one that slot is called with, as the compiler can no longer check it.
  plain->slot[IL_M_INIT] = reinterpret_cast<ilMethod>(count_init);
  int plain_id = ilRegisterType("plainObj", 24, plain);
  ilMethodTable* named = ilMakeMethodTable(2);
  named->slot[IL_M_TYPENAME] = reinterpret_cast<ilMethod>(widget_type_name);
  int named_id = ilRegisterTypeWithLetter("widgetObj", 24, 'W', named);
  int before = inits;
  ilValue a = ilMakeUserObject(plain_id);
  // With an id of 0 the type is found by name. Only plainObj has an init method, which is why two
  // new objects raise the counter by one.
  ilValue b = ilMakeUserObject(0, "widgetObj");
  EXPECT_EQ(inits, before + 1);
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("typep"), 1, &a)), "other");
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("typep"), 1, &b)), "widget");
  EXPECT_EQ(ilUserObjectId(b), named_id);
  EXPECT_FALSE(ilSameUserType(a, b));
  // Zero means accepted. The letter W was tied to widgetObj at registration, so it admits b and
  // rejects a, although both are user objects of the same size.
  EXPECT_EQ(iliTestArgVector(1, &b, "W"), 0u);
  EXPECT_NE(iliTestArgVector(1, &a, "W"), 0u);
  EXPECT_STREQ(iliTypeLetterName('W'), "widgetObj");
  // Nothing was set in this type's property slot, and asking for a property then gives nil without
  // an error.
  EXPECT_EQ(trapped([&] { return ilGetProp(a, ilIntern("k")); }), "no error: (nil)");
}

ilValue held_by_object = ilNil;

// Kept out of line so that pointers to the new objects live in a frame that is gone on return. If
// it were inlined, they could remain in the caller's frame, where the collector's scan of the C
// stack would keep the objects alive.
__attribute__((noinline)) void make_garbage_objects(int id, int count) {
  for (int i = 0; i < count; ++i) ilMakeUserObject(id);
}

// Overwrites 16 KB of stack below the caller, where returned functions may have left old pointers.
// The volatile buffer stops the compiler from dropping writes that are never read.
__attribute__((noinline)) void clobber_stack() {
  volatile char buffer[16384];
  for (size_t i = 0; i < sizeof buffer; ++i) buffer[i] = 0;
}

TEST_F(lang_core, UserObjectsAreMarkedThroughTheirTypeAndFreedWhenUnreachable) {
  ilMethodTable* methods = ilMakeMethodTable(0);
  methods->slot[IL_M_MARK] = reinterpret_cast<ilMethod>(mark_held);
  methods->slot[IL_M_FREE] = reinterpret_cast<ilMethod>(count_free);
  int id = ilRegisterType("holderObj", 16, methods);
  ilValue holder = ilMakeUserObject(id);
  *static_cast<ilValue*>(ilUserObjectData(holder)) = ilCons(ilMakeInt(1234), ilNil);
  int before = frees;
  make_garbage_objects(id, 1000);
  clobber_stack();
  ilGC();
  // Asks for more than 900 of the 1000, since a leftover word on the stack or in a register can
  // still keep a few objects alive.
  EXPECT_GT(frees - before, 900);
  // The cons is referred to only from inside the object, so finding it intact shows that the
  // type's mark method ran during the collection.
  ilValue held = *static_cast<ilValue*>(ilUserObjectData(holder));
  EXPECT_TRUE(ilIsLegalCell(held));
  EXPECT_EQ(ilGetInt(ilCar(held)), 1234);
}

TEST_F(lang_core, UserTypesGrowByTwoPagesAtATime) {
  int id = ilRegisterType("fortyBytes", 40, ilMakeMethodTable(0));
  ilValue gcdisable = ilIntern("gcdisable");
  // With collection off, new objects must come from new pages, which makes the page counts exact.
  // A page has 4064 usable bytes, so 40-byte cells fit 101 times and two pages hold 202; the
  // object after that brings the next two pages.
  ilSetValue(gcdisable, ilSymT());
  long pages = ilDynamicPageCount();
  ilMakeUserObject(id);
  EXPECT_EQ(ilDynamicPageCount(), pages + 2);
  for (int i = 1; i < 202; ++i) ilMakeUserObject(id);
  EXPECT_EQ(ilDynamicPageCount(), pages + 2);
  ilMakeUserObject(id);
  EXPECT_EQ(ilDynamicPageCount(), pages + 4);
  ilSetValue(gcdisable, ilNil);
}

TEST_F(lang_core, PreemptiveCollectionActsOnlyBelowATypesThreshold) {
  int id = ilRegisterType("preemptiveObj", 16, ilMakeMethodTable(0));
  ilValue first = ilMakeUserObject(id);  // two pages: 508 cells
  long count = ilGCCount();
  ilPreemptiveGC();
  // Only one of 508 cells is in use, so plenty are free and the request does nothing.
  EXPECT_EQ(ilGCCount(), count);
  ilValue gcdisable = ilIntern("gcdisable");
  ilSetValue(gcdisable, ilSymT());
  // Fills 491 of the 508 cells, leaving 17, which is few enough for a preemptive collection.
  // Collection is disabled meanwhile so that the loop cannot trigger an ordinary one and spoil the
  // count.
  for (int i = 0; i < 490; ++i) ilMakeUserObject(id);
  ilSetValue(gcdisable, ilNil);
  ilSetHiddenGC(false);
  ilPreemptiveGC();
  EXPECT_EQ(ilGCCount(), count) << "the hiddenGC switch is off";
  ilSetHiddenGC(true);
  ilPreemptiveGC();
  EXPECT_EQ(ilGCCount(), count + 1);
  EXPECT_TRUE(ilIsUserObject(first));
}

// ---- errors and traps --------------------------------------------------------

TEST_F(lang_core, ErrorsInsideATrapLeaveTheirValueOnTheErrsetSymbol) {
  ilValue x = ilIntern("x");
  ilValue result = ilMakeInt(1);
  capture_stderr();
  // The lambda states its return type because its body only raises an error and returns nothing to
  // deduce it from. The result starts as 1, so finding nil afterwards shows that a failed trap
  // overwrites it.
  EXPECT_FALSE(ilErrSet([&]() -> ilValue { ilErrorWithValue("eval", "unbound variable", x); }, false, &result));
  EXPECT_EQ(captured_stderr(), "");
  EXPECT_EQ(result, ilNil);
  // The caught error stays behind as a property of the symbol errset: a list of 5 with the
  // function name first. This outlives the trap, so a later reader may see an old error.
  ilValue e = ilGetProp(ilIntern("errset"), ilIntern("errset"));
  EXPECT_EQ(ilLength(e), 5);
  EXPECT_STREQ(ilGetString(ilCar(e)), "eval");
  EXPECT_EQ(show(ilGetProp(ilIntern("errset"), ilIntern("err"))), "\"eval\"");
  EXPECT_EQ(last_error(), "*Error* eval: unbound variable - x");

  capture_stderr();
  // The second argument decides whether a trapped error is also printed; with false the error port
  // stays silent unless the trace switch, tried next, is on.
  ilErrSet([&]() -> ilValue { ilErrorWithValue("eval", "unbound variable", x); }, true, &result);
  EXPECT_EQ(captured_stderr(), "*Error* eval: unbound variable - x\n");

  ilSetErrsetTrace(true);
  capture_stderr();
  ilErrSet([&]() -> ilValue { ilError("f", "traced"); }, false, &result);
  EXPECT_EQ(captured_stderr(), "*Error* f: traced\n");
  ilSetErrsetTrace(false);
}

TEST_F(lang_core, ErrReturnsToTheInnermostTrap) {
  ilValue result;
  // A trap left through err returns false, but its result is still a list, (42), just as a normal
  // return gives (5). The boolean therefore has to be checked to tell the two apart.
  EXPECT_FALSE(ilErrSet([&] { return ilCallBuiltinList(ilIntern("err"), read_all("42")); }, false, &result));
  EXPECT_EQ(show(result), "(42)");
  EXPECT_FALSE(ilErrSet([&] { return ilCallBuiltin(ilIntern("err"), 0, nullptr); }, false, &result));
  EXPECT_EQ(result, ilNil);
  EXPECT_TRUE(ilErrSet([&] { return ilMakeInt(5); }, false, &result));
  EXPECT_EQ(show(result), "(5)");

  // A top level between err and the trap stops the search.
  ilValue outer;
  capture_stderr();
  // The top-level call sits between err and the outer trap and ends the search for a marker. The
  // error is reported there, the inner call yields ERROR, and the outer function carries on to
  // return its own value.
  bool outer_ok = ilErrSet([&] {
    ilValue top_result;
    EXPECT_FALSE(ilTopLevelCall([&] { return ilCallBuiltin(ilIntern("err"), 0, nullptr); }, &top_result));
    EXPECT_EQ(top_result, ilIntern("ERROR"));
    return ilIntern("after");
  }, false, &outer);
  std::string err = captured_stderr();
  EXPECT_TRUE(outer_ok);
  EXPECT_EQ(show(outer), "(after)");
  EXPECT_EQ(err, "*Error* err: no error marker on top of stack\n");
}

TEST_F(lang_core, StrictTrapsReportInnerErrors) {
  // Traps an error of its own and then returns normally, so an ordinary outer trap sees nothing
  // wrong.
  auto inner_then_five = [] {
    ilValue inner;
    ilErrSet([]() -> ilValue { ilError("g", "inner"); }, false, &inner);
    return ilMakeInt(5);
  };
  ilValue result;
  ilErrSet(inner_then_five, false, &result);
  EXPECT_EQ(show(result), "(5)");
  // With the last argument true, the outer trap fails because an error happened inside it, even
  // though it was already caught and the function returned 5. The result is nil instead of (5).
  ilErrSet(inner_then_five, false, &result, true);
  EXPECT_EQ(result, ilNil);
  long count = ilErrorCount();
  // A trapped error still adds to the error count, so that count says how many were raised, not
  // how many got away.
  ilErrSet([]() -> ilValue { ilError("g", "again"); }, false, &result);
  EXPECT_EQ(ilErrorCount(), count + 1);
}

TEST_F(lang_core, LongMessagesAreCutToFitTheBuffer) {
  std::string text(9000, 'm');
  std::string msg = trapped([&]() -> ilValue { ilError("fname", text.c_str()); });
  EXPECT_LE(msg.size(), 8192u);
  EXPECT_EQ(msg.substr(0, 15), "*Error* fname: ");
  // The 9000 characters are cut to 8158, and with the 15-character heading the message is 8173
  // long, inside the 8192 limit. The name counts against the space, so a longer one leaves less
  // for the text.
  EXPECT_EQ(msg.size(), std::string("*Error* fname: ").size() + 8168 - 5 - 5);
}

// The empty name asks the error routine to fill in the running function, which works only while a
// built-in is being called.
ilValue raise_unnamed(ilValue) { ilError("", "oops"); }
ilValue raise_in_handler(ilValue) { ilError("handler", "fails too"); }

TEST_F(lang_core, AnUnnamedErrorTakesTheRunningFunctionsName) {
  ilDefineBuiltin("raisesUnnamed", (void*)raise_unnamed, 0, 0, nullptr);
  EXPECT_EQ(error_of("raisesUnnamed", ""), "*Error* raisesUnnamed: oops");
  EXPECT_EQ(trapped([]() -> ilValue { ilError(nullptr, "outside"); }), "*Error* unknown: outside");
}

// Writes to stderr because a death test matches its pattern against what the dying process wrote
// there.
ilValue exit_probe(ilValue) {
  std::fputs("exit function ran\n", stderr);
  return ilNil;
}

// A fatal report goes to the error port and leaves through the exit
// routine, so the program's exit functions still run.
TEST_F(lang_core, AFatalReportLeavesThroughTheExitFunctions) {
  // The block runs in a child process, so the exitafter binding and the new function do not reach
  // other tests. The pattern also fixes the order: the report first, then the line from the exit
  // function.
  EXPECT_DEATH(
      {
        ilDefineBuiltin("fatalExitProbe", (void*)exit_probe, 0, ilUnlimited, nullptr);
        ilSetValue(ilIntern("exitafter"), ilCons(ilIntern("fatalExitProbe"), ilNil));
        ilFatal("probe", "broken %d\n", 3);
      },
      "\\*Fatal Error\\* \\(probe\\): broken 3.*exit function ran");
}

TEST_F(lang_core, AnErrorWhileDeliveringAnErrorAbortsTheProcess) {
  // Replacing errorHandler is acceptable only because this happens in a child process. The first
  // error calls the handler, the handler raises another, and the process must stop there instead
  // of reporting without end.
  EXPECT_DEATH(
      {
        ilDefineBuiltin("failingHandler", (void*)raise_in_handler, 0, ilUnlimited, nullptr);
        ilPutd(ilIntern("errorHandler"), ilGetFunction(ilIntern("failingHandler")));
        ilValue r;
        ilTopLevelCall([]() -> ilValue { ilError("f", "first"); }, &r);
      },
      "error while reporting error");
}

// ---- templates ---------------------------------------------------------------

TEST_F(lang_core, TemplatesAcceptByLetter) {
  struct row {
    const char* templ;
    const char* args;
    int failing_arg;  // 0 when accepted
  };
  // The last letter of a template covers the arguments beyond it: with "sx" the third argument of
  // "a 1 b" is checked as x and fails. The letter l takes nil while x and S refuse it.
  for (const row& r : {row{"sg", "a 1 2", 0}, row{"sx", "a 1 2", 0}, row{"sx", "a 1 b", 3},
                       row{"x", "nil", 1}, row{"l", "nil", 0}, row{"S", "nil", 1},
                       row{"S", "\"abc\"", 0}, row{"S", "abc", 0}, row{"n", "1 2.5 a", 3},
                       row{"gt", "1 \"a\" 2", 3}, row{"u", "car", 0}}) {
    ilValue args = read_all(r.args);
    int n = int(ilLength(args));
    std::vector<ilValue> vec;
    for (ilValue l = args; l; l = ilCdr(l)) vec.push_back(ilCar(l));
    // The same arguments are checked from a vector and from a list, and the two answers must
    // agree. The argument number, counted from 1, is in the upper sixteen bits and the refusing
    // letter in the byte above the lowest; the list form also sets the lowest bit.
    uint32_t v = iliTestArgVector(n, vec.data(), r.templ);
    uint32_t l = iliTestArgList(n, args, r.templ);
    EXPECT_EQ(int(v >> 16), r.failing_arg) << r.templ << " " << r.args;
    if (r.failing_arg) {
      EXPECT_EQ(l, v | 1);
      // Caps the index at the last letter, because that one stays in force when there are more
      // arguments than letters: "gt" failing at argument 3 must report t.
      EXPECT_EQ(char((v >> 8) & 0xFF), r.templ[std::min<size_t>(size_t(r.failing_arg - 1), std::strlen(r.templ) - 1)]);
    } else {
      EXPECT_EQ(l, 0u);
    }
  }
  // Failure is encoded as argument number times 256 plus the letter, here 2 * 256 + 115 = 627. The
  // temporary string lives until the whole call has finished, so the pointer taken from it is
  // still valid inside expect_calls.
  expect_calls({
      {"_ilFindTypeError", "\"xs\" 1 2", std::to_string(2 * 256 + 's').c_str()},
      {"_ilFindTypeError", "\"xs\" 1 a", "nil"},
  });
  EXPECT_EQ(error_of("_ilFindTypeError", "5 1"),
            "*Error* _ilFindTypeError: first arg (type template) must be a string - 5");
}

// The body never matters: these tests look at the description of the function and at calls
// rejected before it would run.
ilValue ttg_fn(ilValue) { return ilNil; }

TEST_F(lang_core, ArglistDescribesBuiltinsByTheirTemplates) {
  ilDefineBuiltin("ttgFunction", (void*)ttg_fn, 1, 3, "ttg");
  // Symbols print with their escapes: a space and "@" take a backslash.
  EXPECT_EQ(call("arglist", "ttgFunction"), "(a\\ string \\@optional a\\ string anything \"ttg\")");
  // Without a template the function is described as if it took general values, "gg", with a rest
  // marker for its unlimited maximum.
  ilDefineBuiltin("untemplated", (void*)ttg_fn, 1, ilUnlimited, nullptr);
  EXPECT_EQ(call("arglist", "untemplated"), "(g_general g_general \\@rest g_general \"gg\")");
  EXPECT_EQ(call("_ilGetFuncTemplate", "ttgFunction"),
            "(nil name ttgFunction type lambda builtIn t min 1 max 3 template \"ttg\")");
  EXPECT_EQ(error_of("ttgFunction", "\"a\" 1"),
            "*Error* ttgFunction: argument #2 should be a string (type template = \"ttg\") - 1");
  // The switch changes only the wording of the count error, from "at most 3 expected, 5 given" to
  // "maximum is 3". It is turned off again at once because other tests compare the default text.
  ilSetErrorCompat(true);
  EXPECT_EQ(error_of("ttgFunction", "\"a\" \"b\" 3 4"), "*Error* ttgFunction: too many arguments (maximum is 3) - (\"a\" \"b\" 3 4)");
  ilSetErrorCompat(false);
  EXPECT_EQ(error_of("ttgFunction", "\"a\" \"b\" 3 4 5"),
            "*Error* ttgFunction: too many arguments (at most 3 expected, 5 given) - (\"a\" \"b\" 3 4 5)");
}

// ---- the collector -----------------------------------------------------------

TEST_F(lang_core, TenMillionCellsKeepTheHeapFlat) {
  ilValue chain = ilNil;
  // Starting a new list whenever i is a multiple of 100 leaves at most 100 cells reachable. The
  // numbers are small enough to be immediate, so only conses use memory. This first round lets the
  // heap reach its working size before pages are counted.
  for (int i = 0; i < 100000; ++i) chain = ilCons(ilMakeInt(i), (i % 100) ? chain : ilNil);
  long pages = ilDynamicPageCount();
  long collections = ilGCCount();
  for (int i = 0; i < 10000000; ++i) chain = ilCons(ilMakeInt(i), (i % 100) ? chain : ilNil);
  EXPECT_LE(ilDynamicPageCount(), pages + 2);
  EXPECT_GT(ilGCCount(), collections + 1000);
  // The last i is 9999999, which is 99 past a multiple of 100, so the final list has exactly 100
  // elements with that number in front.
  EXPECT_EQ(ilLength(chain), 100);
  EXPECT_EQ(ilGetInt(ilCar(chain)), 9999999);
}

ilValue kept_static = ilNil, lost_static = ilNil;

// Fills the globals from a separate frame, so no copy of either list stays in the test's own
// frame, where it would keep the unregistered one alive.
__attribute__((noinline)) void fill_statics() {
  kept_static = ilCons(ilMakeString("kept text"), ilNil);
  lost_static = ilCons(ilMakeInt(77), ilNil);
}

TEST_F(lang_core, RegisteredStaticsSurviveAndOthersDoNot) {
  // Registration covers the variable, not the value it has now. It holds nil at this point, and
  // the list assigned afterwards is still kept.
  IL_PROTECT(kept_static);
  fill_statics();
  clobber_stack();
  // A local variable needs no registration, since the C stack is scanned during a collection.
  ilValue local = ilList2(ilMakeFloat(2.5), ilMakeString("local text"));
  ilGC();
  EXPECT_TRUE(ilIsLegalCell(kept_static));
  EXPECT_STREQ(ilGetString(ilCar(kept_static)), "kept text");
  EXPECT_FALSE(ilIsLegalCell(lost_static)) << "an unregistered static is not a root";
  EXPECT_EQ(show(local), "(2.5 \"local text\")");
  IL_UNPROTECT(kept_static);
  capture_stdout();
  // Removing the protection a second time is only a warning, so an unbalanced pair does not stop
  // the program.
  IL_UNPROTECT(kept_static);
  kwFlushWarning();
  EXPECT_NE(captured_stdout().find("(ilRemoveProtect): could not find pointer"),
            std::string::npos);
}

ilValue static_with_bad_pointer = ilNil;

TEST_F(lang_core, ProtectionMisuseIsAnInternalError) {
  kw_recovery_scope scope;
  // A variable on the stack may not be registered while it holds a cell, but one holding nil is
  // let through, as the next case shows.
  ilValue local_cell = ilCons(ilNil, ilNil);
  EXPECT_THROW(IL_PROTECT(local_cell), kw_engine_failure);
  ilValue local_nil = ilNil;
  EXPECT_NO_THROW(IL_PROTECT(local_nil));
  IL_UNPROTECT(local_nil);
  // Static storage gives an address that is certainly outside the cell heap, so it has the form of
  // a value but is no cell.
  static int not_a_cell[4];
  static_with_bad_pointer = reinterpret_cast<ilValue>(&not_a_cell[0]);
  EXPECT_THROW(IL_PROTECT(static_with_bad_pointer), kw_engine_failure);
  EXPECT_THROW(ilAddProtect(nullptr, "f", 1), kw_engine_failure);
  // Put back to nil so that the bad address does not stay in a global that outlives this test.
  static_with_bad_pointer = ilNil;
}

std::vector<int> mark_calls;
// The data pointer is really the small number given at registration, cast back here to record
// which entry ran.
void record_mark(void* data) { mark_calls.push_back(int(reinterpret_cast<intptr_t>(data))); }

TEST_F(lang_core, MarkFunctionsRunInOrderUpToTwenty) {
  // Takes up the whole table of 20, so the next registration fails. It relies on no earlier
  // registration in the process, and the entries are not removed, so later collections also call
  // record_mark.
  for (int i = 0; i < 20; ++i) ilRegGCMark(record_mark, reinterpret_cast<void*>(intptr_t(i)));
  EXPECT_EQ(trapped([] { ilRegGCMark(record_mark, nullptr); return ilNil; }),
            "*Error* ilRegGCMark: Number of registered functions exceeds maximum allowed");
  // Drops whatever an earlier collection may have recorded, so that the comparison sees the calls
  // of one collection only.
  mark_calls.clear();
  ilGC();
  std::vector<int> expected;
  for (int i = 0; i < 20; ++i) expected.push_back(i);
  EXPECT_EQ(mark_calls, expected);
  capture_stdout();
  // Outside the mark phase the call does nothing but complain and return 0. The text is printed
  // directly, so no flush of waiting warnings is needed before it is read.
  EXPECT_EQ(ilMark(ilCons(ilNil, ilNil)), 0);
  EXPECT_EQ(captured_stdout(), "ilMark: Called outside of GC Mark phase.\n");
}

TEST_F(lang_core, DisabledCollectionGrowsAndCollectsOnceEnabled) {
  ilValue gcdisable = ilIntern("gcdisable");
  ilSetValue(gcdisable, ilSymT());
  long count = ilGCCount();
  long pages = ilDynamicPageCount();
  ilValue keep = ilNil;
  while (ilDynamicPageCount() == pages) keep = ilCons(ilNil, keep);
  // The allocator wanted to collect when its pages ran out, but could only grow the heap. The
  // request is remembered, and the first cons after enabling carries it out.
  EXPECT_TRUE(iliGCPending());
  EXPECT_EQ(ilGCCount(), count);
  ilSetValue(gcdisable, ilNil);
  ilCons(ilNil, ilNil);
  EXPECT_EQ(ilGCCount(), count + 1);
  EXPECT_FALSE(iliGCPending());

  // Under stress an allocation brings a collection with it, so one float and one string add two.
  // The string's text must be new: a recent one would be returned without allocating.
  ilSetGCStress(true);
  count = ilGCCount();
  ilMakeFloat(1.0);
  ilMakeString("stress text");
  EXPECT_EQ(ilGCCount(), count + 2);
  ilSetGCStress(false);
}

TEST_F(lang_core, AllocateAddsWholePages) {
  struct row {
    int units;
    long pages;
  };
  // Units are divided by 4 and rounded down, but at least one page is added: 1, 4 and 7 give one
  // page, 8 gives two.
  for (const row& r : {row{1, 1}, row{4, 1}, row{7, 1}, row{8, 2}}) {
    long before = ilDynamicPageCount();
    EXPECT_EQ(call("allocate", ("list " + std::to_string(r.units)).c_str()), "t");
    EXPECT_EQ(ilDynamicPageCount(), before + r.pages) << r.units;
  }
  expect_errors({
      {"allocate", "list 0", "*Error* allocate: number of pages to be allocated must be greater than 0 - 0"},
      {"allocate", "nosuchtype 1", "*Error* allocate: illegal type - nosuchtype"},
  });
  long collections = ilGCCount();
  long before = ilDynamicPageCount();
  // Ten free cells are already there after the allocations above, so the request is met without a
  // collection or a new page.
  EXPECT_EQ(call("needNCells", "list 10"), "t");
  EXPECT_EQ(ilGCCount(), collections);
  EXPECT_EQ(ilDynamicPageCount(), before);
  // The statistics come as a list with nil in front and properties behind, so ilGetProp can read
  // them directly. The dynamic figure is in bytes, at 4096 a page.
  ilValue stats = ilCallBuiltin(ilIntern("gcstats"), 0, nullptr);
  EXPECT_EQ(ilCar(stats), ilNil);
  EXPECT_TRUE(ilIsFixnum(ilGetProp(stats, ilIntern("dynamic"))));
  EXPECT_EQ(ilGetInt(ilGetProp(stats, ilIntern("dynamic"))), ilDynamicPageCount() * 4096);
}

ilValue kept_function = ilNil, kept_closure = ilNil;

// The cons, the string, the environment and the closure's inner function are referred to only from
// inside these objects. They survive a collection only if functions, environments and closures are
// traced through.
__attribute__((noinline)) void make_functions() {
  kept_function = ilMakeFunObj(2, 0);
  ilValue words[3] = {ilCons(ilMakeInt(11), ilNil), ilMakeString("in code"), ilMakeInt(3)};
  ilSetFunObjCode(kept_function, 3, words);
  ilValue slot = ilCons(ilMakeInt(22), ilNil);
  ilValue env = ilMakeEnv(1, ilNil, &slot);
  kept_closure = ilMakeClosure(env, ilMakeFunObj(1, 0));
}

TEST_F(lang_core, FunctionObjectsAndClosuresKeepWhatTheyHold) {
  IL_PROTECT(kept_function);
  IL_PROTECT(kept_closure);
  make_functions();
  clobber_stack();
  // The second collection catches damage from the first: a cell wrongly freed or left badly marked
  // would show up here.
  ilGC();
  ilGC();
  ASSERT_EQ(ilFunObjLength(kept_function), 3);
  ilValue* code = ilFunObjCode(kept_function);
  EXPECT_TRUE(ilIsLegalCell(code[0]));
  EXPECT_EQ(show(code[0]), "(11)");
  EXPECT_STREQ(ilGetString(code[1]), "in code");
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("getdisc"), 1, &kept_closure)), "lambda");
  // In a closure the word that normally points to code holds the function cell instead, hence the
  // cast back to a value.
  EXPECT_TRUE(ilIsLegalCell(reinterpret_cast<ilValue>(ilFunObjCode(kept_closure))))
      << "a closure keeps its function";
  IL_UNPROTECT(kept_function);
  IL_UNPROTECT(kept_closure);
}

TEST_F(lang_core, ACollectionWithATraceFileCountsEveryRoot) {
  std::string path = testing::TempDir() + "lang_core_gc_trace.txt";
  // Passing a file name to gc makes it write its trace there. The quotes are added so that the
  // small reader takes the path as a string.
  call("gc", ("\"" + path + "\"").c_str());
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
  std::fclose(f);
  std::remove(path.c_str());
  for (const char* line : {"   SYMBOL  oblist", "   OBLIST  ", "   ADDPROTECT  ", "   ADDPROTECT TOTAL",
                           "   IL-STACK ", "   C-STACK"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

// Deletes the file after reading, so the next dump to the same path cannot be confused with old
// contents. A file that cannot be opened gives "(missing)", which makes the searches fail without
// crashing.
std::string read_file(const std::string& path) {
  std::string text;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return "(missing)";
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
  std::fclose(f);
  std::remove(path.c_str());
  return text;
}

TEST_F(lang_core, PageDumpsListTheLiveCellsOfChosenTypes) {
  std::string path = testing::TempDir() + "lang_core_pages.txt";
  ilValue s = ilMakeString("dumped text");
  ilValue c = ilCons(ilIntern("dumpedCar"), ilNil);
  ilValue f = ilMakeFloat(0.25);
  ilValue args[2] = {ilIntern("string"), ilMakeString(path.c_str())};
  ilCallBuiltin(ilIntern("ilDumpPages"), 2, args);
  std::string text = read_file(path);
  EXPECT_NE(text.find("dumped text \n"), std::string::npos);
  // Only strings were asked for, so the live float must not appear; the next dump includes its
  // type and has to show it.
  EXPECT_EQ(text.find("0.25"), std::string::npos);
  ilValue both[2] = {read1("(list flonum)"), ilMakeString(path.c_str())};
  ilCallBuiltin(ilIntern("ilDumpPages"), 2, both);
  text = read_file(path);
  EXPECT_NE(text.find("0.25 \n"), std::string::npos);
  EXPECT_NE(text.find(")   dumpedCar\n"), std::string::npos);
  ilValue symbols[4] = {ilIntern("symbol"), ilMakeString(path.c_str()), ilMakeString(""), ilIntern("static")};
  ilCallBuiltin(ilIntern("ilDumpPages"), 4, symbols);
  EXPECT_NE(read_file(path).find("dumpedCar \n"), std::string::npos);
  EXPECT_EQ(error_of("ilDumpPages", "5 \"x\""), "*Error* dumpPages: First argument must be a list or symbol - 5");
  // Using the three values after the dumps makes the compiler keep them until here, so their cells
  // stay reachable while the pages are written.
  EXPECT_EQ(ilGetString(s)[0], 'd');
  EXPECT_EQ(ilCar(c), ilIntern("dumpedCar"));
  EXPECT_EQ(ilGetDouble(f), 0.25);
}

TEST_F(lang_core, ACdrThatIsNotAListIsReportedAndKept) {
  // 2^40 is far beyond the immediate range, so the cdr is a boxed number: a real cell, but neither
  // a cons nor nil. The collector reports it and must still mark it, or the number read back below
  // would be gone.
  ilValue odd = ilCons(ilIntern("a"), ilMakeInt(int64_t(1) << 40));
  capture_stderr();
  ilGC();
  std::string err = captured_stderr();
  EXPECT_NE(err.find("** GC: non-cons/nil in cdr slot of cons cell"), std::string::npos);
  EXPECT_EQ(ilGetInt(ilCdr(odd)), int64_t(1) << 40);
}

}  // namespace

namespace {

// ---- v-code instruction words ----------------------------------------------

TEST_F(lang_core, InstructionWordsKeepTheirFields) {
  struct row {
    int op, byte, operand;
  };
  // The rows use both ends of a signed 16-bit operand, and byte values up to 0x92, so a field that
  // lost its sign or spilled into its neighbour would be caught.
  for (const row& r : {row{V_BranchBackward, 0, -32768}, row{V_LoadLiteral, 33, 32767},
                       row{V_Call, 0, 3}, row{V_FormEnd, 10, 2}, row{V_PCall, 0x92, 1}}) {
    ilVWord w = ilVMakeWord(r.op, r.byte, r.operand);
    EXPECT_TRUE(ilVIsInstruction(w));
    EXPECT_EQ(ilVOpcode(w), r.op);
    EXPECT_EQ(ilVByte(w), r.byte);
    EXPECT_EQ(ilVOperand(w), r.operand);
  }
  struct plain {
    int op, low;
  };
  for (const plain& p : {plain{V_CodeBegin, 0x41}, plain{V_CodeEnd, 0x43}, plain{V_FunEnd, 0x45},
                         plain{V_DebugExitFun, 0x7F}, plain{V_Call, 0xA1}, plain{V_NCall, 0xA5},
                         plain{V_EndDebug, 0x4F}, plain{V_DebugFormEnd, 0x51},
                         plain{V_TCovHitCount, 0xBF}, plain{V_DebugFormBegin, 0xBB},
                         plain{V_DebugEnterFun, 0xB9}}) {
    // The byte 7 and operand 9 are there to be ignored: the plain low byte must depend on the
    // opcode alone.
    ilVWord w = ilVMakeWord(p.op, 7, 9);
    EXPECT_EQ(ilVPlainLowByte(w), p.low) << ilVOpName(p.op);
    // Opcodes from 64 up have a second form that also pushes the result. It must lead back to the
    // same base opcode and plain low byte; in the names test below TailCall is 81 and its push
    // form 113, 32 apart.
    if (p.op >= 64) {
      EXPECT_TRUE(ilVIsPushForm(ilVPushForm(w)));
      EXPECT_EQ(ilVPlainLowByte(ilVPushForm(w)), p.low);
      EXPECT_EQ(ilVBaseOpcode(ilVOpcode(ilVPushForm(w))), p.op);
    }
  }
}

TEST_F(lang_core, IntegersInLineSpanTwentyTwoBits) {
  struct row {
    int64_t n;
    bool fits;
  };
  // The limits are 2^21 - 1 = 2097151 and -2^21 = -2097152. Rows just beyond them check only the
  // refusal and are then skipped, since such a number must not be packed into a word.
  for (const row& r : {row{0, true}, row{-1, true}, row{2097151, true}, row{-2097152, true},
                       row{2097152, false}, row{-2097153, false}}) {
    EXPECT_EQ(ilVFitsInline(r.n), r.fits) << r.n;
    if (!r.fits) continue;
    ilVWord w = ilVMakeInlineFixnum(r.n);
    EXPECT_EQ(ilVOpcode(w), V_InlineFixnum);
    EXPECT_EQ(ilVInlineFixnumValue(w), r.n);
    EXPECT_EQ(ilVInlineFixnumValue(ilVPushForm(w)), r.n);
  }
  // For -1 the upper 22 bits are all ones and the low ten hold 0x187. The push form changes only
  // bit 0x40, so the number is untouched.
  EXPECT_EQ(ilVMakeInlineFixnum(-1), 0xFFFFFD87u);
  EXPECT_EQ(ilVPushForm(ilVMakeInlineFixnum(-1)), 0xFFFFFDC7u);
}

TEST_F(lang_core, OpcodeNamesClassesAndSyntaxSymbols) {
  struct row {
    int op;
    const char* name;
    int cls;
  };
  for (const row& r : {row{113, "Push&TailCall", 15}, row{81, "TailCall", 15}, row{0, "InLineLiteral", 17},
                       row{V_PutProp, "PutProp", 9}, row{V_CodeBegin, "CodeBegin", 20},
                       row{V_KLetBegin, "KLetBegin", 13}, row{V_TCovHitCount, "TCovHitCount", 28},
                       row{98, "Push&LoadLiteral", 3}, row{V_NativeCall, "NativeCall", 27}}) {
    EXPECT_EQ(ilVOpName(r.op), r.name);
    EXPECT_EQ(ilVOpClass(r.op), r.cls) << r.name;
  }
  struct syntax {
    int code;
    const char* name;
  };
  // Codes without a name, such as 55 and 68, answer with an empty name and not a null pointer, so
  // callers can compare or intern the result directly.
  for (const syntax& s : {syntax{3, "call"}, syntax{10, "if"}, syntax{11, "then"}, syntax{33, "quote"},
                          syntax{55, ""}, syntax{67, "errset"}, syntax{68, ""}, syntax{83, "=>"},
                          syntax{87, "_ilNamed"}, syntax{88, ""}}) {
    EXPECT_STREQ(iliSyntaxName(s.code), s.name) << s.code;
    EXPECT_EQ(iliSyntaxSymbol(s.code), ilIntern(s.name));
  }
}

TEST_F(lang_core, CoverageCountersSaturate) {
  ilVWord w = ilVMakeWord(V_TCovHitCount, 0, 0);
  ilVCountHit(&w);
  EXPECT_EQ(ilVHitCount(w), 1);
  // Sets the count to one below the 24-bit maximum while keeping the low byte with the opcode. The
  // first hit reaches 16777215 and the second must leave it there; an ordinary addition would wrap
  // the count to 0.
  w = (ilVWord(16777214) << 8) | (w & 0xFF);
  ilVCountHit(&w);
  ilVCountHit(&w);
  EXPECT_EQ(ilVHitCount(w), 16777215);
  EXPECT_EQ(ilVOpcode(w), V_TCovHitCount);
}

}  // namespace
