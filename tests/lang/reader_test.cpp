// The reader through its entry points: texts and the lists they read to,
// the tokens of the spacing-sensitive rules, the end of input inside
// strings, comments and brackets, and the syntax-error and warning reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/capture.h"
#include "lang/core/il.h"
#include "lang/core/reader.h"
#include "lang/lib/ports.h"
#include "runtime/kw.h"

namespace {

// The fixture starts Lisp once for the whole suite and, before a test runs, puts back the two
// pieces of reader state that tests change most freely. Other global state (the completeness
// check, the interrupt and exit hooks, _echo, piport) is not reset here, so a test that changes it
// has to put it back itself.
class lang_reader : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ilInitLisp(); }
  void SetUp() override {
    // Assigning a freshly constructed switch set restores the defaults even after a test that
    // stopped half way, which is why a test may leave improper_lists on when it ends.
    iliReaderSwitches() = ilReaderSwitches();
    iliSetReadEvalHook(nullptr);
  }
};

// Plain list notation, so that what is compared is the structure the reader
// built and not how a printer chooses to show it.
std::string plain(ilValue v) {
  // An empty list is nil to the reader, so the () in "(a (b c) ())" is compared as nil.
  if (ilIsNil(v)) return "nil";
  if (ilIsListWord(v)) {
    std::string out = "(";
    // Walks the cdr chain until it meets nil or a tail that is not a list. For (a b . c) it writes
    // "(a", a space, "b", then finds the symbol c as the tail and writes " . c" before the closing
    // bracket.
    for (;;) {
      out += plain(ilCar(v));
      v = ilCdr(v);
      if (ilIsNil(v)) break;
      if (!ilIsListWord(v)) {
        out += " . " + plain(v);
        break;
      }
      out += ' ';
    }
    return out + ")";
  }
  // The bare print name is used, without the escapes the source needed, so x\-1 is compared as
  // x-1.
  if (ilIsSymbol(v)) return ilGetPName(v);
  if (ilIsFixnum(v)) return std::to_string(ilGetInt(v));
  // The length is passed along rather than relying on a terminating null. Quotes inside the string
  // are not escaped here.
  if (ilIsString(v)) return "\"" + std::string(ilGetString(v), ilGetStringLength(v)) + "\"";
  if (ilIsFloat(v)) {
    char b[64];
    // %g keeps six significant digits, which is enough for comparing structure; the number test
    // compares the double itself instead.
    std::snprintf(b, sizeof b, "%g", ilGetDouble(v));
    return b;
  }
  return ilPrintToString(v);
}

// What one read gives, with the warnings it left on standard output and
// the reports on standard error.
struct Outcome {
  // Stays empty when the read failed, so a test that expects failure looks at failed and the
  // reports.
  std::string value;
  std::string out;
  std::string err;
  bool failed = false;
};

// Runs one read inside an error trap with both streams captured. The line mode comes before the
// syntax mode here, the reverse of iliReadString, so the two must not be swapped when a call is
// moved from one to the other.
Outcome read_text(const char* text, int line_mode = IL_READ_LINE, int syntax_mode = IL_SYNTAX_PLAIN,
                  bool quiet = false) {
  Outcome o;
  capture_stdout();
  capture_stderr();
  ilValue result = ilNil;
  // The trap's second argument says whether an error is reported, hence the negation: a quiet read
  // still returns false but leaves err empty.
  bool ok = ilErrSet([&] { return iliReadString(text, syntax_mode, line_mode); }, !quiet, &result);
  // Flushing has to come before the capture ends, or a warning still held back would be missing
  // from out and could turn up in a later test's output.
  kwFlushWarning();
  o.out = captured_stdout();
  o.err = captured_stderr();
  o.failed = !ok;
  // The trap wraps a successful value in a list, and ilCar takes that wrapper off. What remains is
  // the list of expressions on the line, so "a b c" gives "(a b c)" and a single call f(x) gives
  // "((f x))".
  if (ok) o.value = plain(ilCar(result));
  return o;
}

// Reads every line of a file-like source in turn.
std::vector<std::string> read_all(const char* text, const char* name, std::string* err = nullptr) {
  ilStringSource s;
  iliInitStringSource(&s, text, name);
  // With is_string cleared, reports name the source as "file prog.il" instead of quoting the text
  // as a string.
  s.source.is_string = false;
  iliResetReaderCounters();
  std::vector<std::string> out;
  capture_stderr();
  // The bound ends the loop even if the reader keeps failing without reaching the end of the text.
  // After an error the next read goes on with the following line, which is why one bad line costs
  // one "<error>" entry.
  for (int i = 0; i < 20; ++i) {
    ilValue result = ilNil;
    bool ok = ilErrSet([&] { return iliReadFrom(&s.source, IL_SYNTAX_PLAIN, IL_READ_LINE); }, true, &result);
    if (!ok) {
      out.push_back("<error>");
      continue;
    }
    ilValue v = ilCar(result);
    // nil by itself means the end of input. An empty line gives t and a line holding the word nil
    // gives (nil), so neither stops the loop early.
    if (ilIsNil(v)) break;
    out.push_back(plain(v));
  }
  std::string e = captured_stderr();
  if (err) *err = e;
  // Standard output is not captured here; the flush keeps warnings about this text out of the next
  // capture.
  kwFlushWarning();
  return out;
}

// Runs the lexer without the parser and joins the token names with spaces, adding the text in
// brackets for names, numbers and the like. This shows decisions that the finished lists hide,
// such as whether a SPACE token was produced.
std::string tokens(const char* text) {
  ilStringSource s;
  iliInitStringSource(&s, text);
  il::rd::ReadState& r = il::rd::read_state();
  ilReaderSource* saved = r.source;
  // The lexer takes its characters from the shared read state, so that state is pointed at the
  // local source for the run. The saved pointer has to go back before returning, since s ends with
  // this function.
  r.source = &s.source;
  r.explicit_port = true;
  iliResetReaderCounters();
  iliResetLexer();
  // Cleared so that the first token is not judged by one left over from an earlier read.
  il::rd::scan().last_token = 0;
  std::string out;
  capture_stdout();
  for (int i = 0; i < 40; ++i) {
    int t = ilYYLex();
    if (!out.empty()) out += ' ';
    out += iliTokenName(t);
    // The range test relies on the number tokens having consecutive codes from T_DECIMAL_INT to
    // T_SCALED_FLOAT; a token placed between them would be shown with its text too.
    if (t == T_SPECIAL_ID || t == T_FUNCTION_ID || t == T_IDENTIFIER || t == T_UNQUOTED_STRING ||
        (t >= T_DECIMAL_INT && t <= T_SCALED_FLOAT) || t == T_BITFIELD)
      out += std::string("(") + iliTokenText() + ")";
    if (t == T_LEXEOF) break;
  }
  kwFlushWarning();
  // Ends the capture and drops the text, because callers compare tokens and not warnings.
  captured_stdout();
  r.source = saved;
  iliResetReaderCounters();
  return out;
}

// The expected text is the list for the whole line, so a single expression has one more pair of
// brackets than its own form.
struct Case {
  const char* text;
  const char* expected;
};

// Uses checks that do not stop the test, so one wrong case does not hide the ones after it.
void expect_reads(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Outcome o = read_text(c.text);
    EXPECT_FALSE(o.failed) << c.text << "\n" << o.err;
    EXPECT_EQ(o.value, c.expected) << "reading: " << c.text;
  }
}

// A comma has two meanings here: inside a backquote ",b" becomes (_comma b), while in a plain list
// it merely separates, so "(a ,b)" is (a b).
TEST_F(lang_reader, ListsAtomsQuotesAndComments) {
  expect_reads({
      {"abc", "(abc)"},
      {"a b c", "(a b c)"},
      {"(a (b c) ())", "((a (b c) nil))"},
      {"(a\n  b)", "((a b))"},
      {"nil", "(nil)"},
      {"'a", "((quote a))"},
      {"'(a b)", "((quote (a b)))"},
      {"`(a ,b ,@c)", "((_backquote (a (_comma b) (_commaAt c))))"},
      {"(a ,b)", "((a b))"},
      {"a ; the rest\n", "(a)"},
      {"a /* in between */ b", "(a b)"},
      {"a /* over\n lines */ b", "(a b)"},
      {"@rest", "(@rest)"},
      {"f(@optional x)", "((f @optional x))"},
      {"x\\-1 a\\ b", "(x-1 a b)"},
      {"...  =>", "(... =>)"},
  });
}

// Chains of one operator may merge into a single form, as a - b - c does, but a - b + c nests
// because the operators differ. ** groups to the left and = to the right. Unary minus binds
// tighter than ** but looser than a subscript: -a**b negates a first, while -a[i] negates the
// element.
TEST_F(lang_reader, InfixOperatorsByPrecedenceAndAssociativity) {
  expect_reads({
      {"x = 1 + 2 * 3", "((setq x (plus 1 (times 2 3))))"},
      {"a - b - c", "((difference a b c))"},
      {"a - b + c", "((plus (difference a b) c))"},
      {"a / b * c", "((times (quotient a b) c))"},
      {"a**b**c", "((expt (expt a b) c))"},
      {"-a**b", "((expt (minus a) b))"},
      {"-a[i]", "((minus (arrayref a i)))"},
      {"a.b[i]", "((arrayref (getqq a b) i))"},
      {"'a.b", "((quote (getqq a b)))"},
      {"x = y = z", "((setq x (setq y z)))"},
      {"a || b && c", "((or a (and b c)))"},
      {"a || b || c", "((or a b c))"},
      {"a | b ^ c & d", "((bor a (bxor b (band c d))))"},
      {"a ~| b ~^ c ~& d", "((bnor a (bxnor b (bnand c d))))"},
      {"a == b != c", "((nequal (equal a b) c))"},
      {"a < b == c >= d", "((equal (lessp a b) (geqp c d)))"},
      {"a <= b > c", "((greaterp (leqp a b) c))"},
      {"a << 1 + 2 >> b", "((rightshift (leftshift a (plus 1 2)) b))"},
      {"a : b + 1", "((range a (plus b 1)))"},
      {"!a && ~b", "((and (null a) (bnot b)))"},
      {"x++ (++y) (--z) w--", "((postincrement x) (preincrement y) (predecrement z) (postdecrement w))"},
      {"a ~> b", "((getSGq a b))"},
      {"a.b.c", "((getqq (getqq a b) c))"},
  });
}

// A minus with a space before it but none after starts a new expression, so "a -b" is two
// expressions and the other three spacings are one subtraction. In the same way "f(x)" is a call
// and "f (x)" is a symbol followed by a list. A "<" reads as a bit field when a closing ">"
// follows its bounds, otherwise as a comparison.
TEST_F(lang_reader, SpacingDecidesBetweenOneExpressionAndTwo) {
  expect_reads({
      {"a -b", "(a (minus b))"},
      {"a - b", "((difference a b))"},
      {"a-b", "((difference a b))"},
      {"a- b", "((difference a b))"},
      {"f(x)", "((f x))"},
      {"f (x)", "(f (x))"},
      {"f(a, b)", "((f a b))"},
      {"f()", "((f))"},
      {"(a)(b)", "((a) (b))"},
      {"x +\n1", "((plus x 1))"},
      {"x<3:4>", "((bitfield x 3 4))"},
      {"x <3:4>", "((bitfield x 3 4))"},
      {"a <b> c", "((bitfield1 a b) c)"},
      {"a < b", "((lessp a b))"},
      {"a<b", "((lessp a b))"},
      {"a.b<3>", "((getqq a (bitfield1 b 3)))"},
  });
  // The difference lies in the SPACE token: it appears before the minus in "a -b" and is left out
  // in "a - b", where the operator has space on both sides.
  EXPECT_EQ(tokens("a -b"), "SPECIAL_ID(a) SPACE MINUS SPECIAL_ID(b) LEXEOF");
  EXPECT_EQ(tokens("a - b"), "SPECIAL_ID(a) MINUS SPECIAL_ID(b) LEXEOF");
  // Without a hexadecimal digit after it, 0x is not a number prefix, and the text splits into 0
  // and the symbol x.
  EXPECT_EQ(tokens("0x"), "DECIMAL_INT(0) SPECIAL_ID(x) LEXEOF");
  // At the start of a line #include takes the rest of the line as one unquoted string. Later in a
  // line, as in the next check, it yields the ordinary symbol include.
  EXPECT_EQ(tokens("#include foo bar\n"), "IDENTIFIER(#include) SPACE UNQUOTED_STRING(foo bar) EOL LEXEOF");
  EXPECT_EQ(tokens("x #include"), "SPECIAL_ID(x) SPACE SPECIAL_ID(include) LEXEOF");
}

// Brackets around one infix expression just group, so "(a + b)" and "((a + b))" both give (plus a
// b); with a second element they make a list. An assignment takes its form from the target: a
// subscript gives setarray, -> gives putpropq, . gives putpropqq and ~> gives setSGq. A "]" closes
// the open round brackets together, so d in "(a (b c] d" is a separate expression.
TEST_F(lang_reader, GroupingParenthesesBracesAndCalls) {
  expect_reads({
      {"(a + b)", "((plus a b))"},
      {"(x = 1)", "((setq x 1))"},
      {"((a + b))", "((plus a b))"},
      {"(a b)", "((a b))"},
      {"(a)", "((a))"},
      {"(f(x))", "(((f x)))"},
      {"(a+b c)", "(((plus a b) c))"},
      {"{ a b }", "((progn a b))"},
      {"{ x = 1\n y = 2 }", "((progn (setq x 1) (setq y 2)))"},
      {"a[1][2]", "((arrayref (arrayref a 1) 2))"},
      {"a[1] = 5", "((setarray a 1 5))"},
      {"obj->slot = 3", "((putpropq obj 3 slot))"},
      {"obj.slot = 3", "((putpropqq obj 3 slot))"},
      {"obj~>slot = 3", "((setSGq obj 3 slot))"},
      {"x<3:4> = 1", "((setqbitfield x 1 3 4))"},
      {"x<n> = 1", "((setqbitfield1 x 1 n))"},
      {"obj->m(1 2)", "((funcall (getq obj m) 1 2))"},
      {"(a (b c] d", "((a (b c)) d)"},
  });
}

// The table fixes the type as well as the value. A leading 0 means octal, so 017 is 1*8+7 = 15,
// but 08 has no octal reading and gives 8. The suffixes k and M keep an integer an integer, while
// G and the fractional suffixes give a float.
TEST_F(lang_reader, NumbersInEveryNotation) {
  struct Number {
    const char* text;
    bool is_float;
    double value;
  };
  const std::vector<Number> numbers = {
      {"42", false, 42},        {"0x1F", false, 31},       {"017", false, 15},
      {"08", false, 8},         {"0b101", false, 5},       {"-5", false, -5},
      {"1.5", true, 1.5},       {".5", true, 0.5},         {"1e3", true, 1000},
      {"2.5E-1", true, 0.25},   {"2k", false, 2000},       {"3M", false, 3000000},
      {"3G", true, 3e9},        {"1.5u", true, 1.5e-6},    {"7m", true, 0.007},
      {"5%", true, 0.05},       {"1.5k", true, 1500},      {"2p", true, 2e-12},
      {"-2.5", true, -2.5},     {"4Y", true, 4e24},
  };
  for (const Number& n : numbers) {
    Outcome o = read_text(n.text);
    ASSERT_FALSE(o.failed) << n.text;
    // Reads the text again to get the object itself, since Outcome holds just its printed form,
    // where type and precision are lost.
    ilValue v = ilCar(iliReadString(n.text, 0, IL_READ_LINE));
    EXPECT_EQ(ilIsFloat(v), n.is_float) << n.text;
    if (n.is_float)
      EXPECT_DOUBLE_EQ(ilGetDouble(v), n.value) << n.text;
    else
      EXPECT_EQ(ilGetInt(v), int64_t(n.value)) << n.text;
  }
  // A scale suffix after an exponent does not multiply: 1e3k gives infinity, not 1e6.
  ilValue inf = ilCar(iliReadString("1e3k", 0, IL_READ_LINE));
  EXPECT_TRUE(std::isinf(ilGetDouble(inf)));

  Outcome bad = read_text("0b102");
  // One wrong digit turns the whole number into 0, yet the read succeeds. The message goes to
  // standard output and its position to standard error, so both streams are checked.
  EXPECT_EQ(bad.value, "(0)");
  EXPECT_NE(bad.out.find("Illegal integer format = 0b102, 0 assumed"), std::string::npos) << bad.out;
  EXPECT_NE(bad.err.find("PARSER WARNING at line 1 column"), std::string::npos) << bad.err;
}

// The raw literals hand the backslashes to the reader untouched. "\101" is thus decoded by the
// reader as 1*64+0*8+1 = 65, the letter A. An octal value that is too large, 777, is cut to \377
// with a warning, and \000 ends the string at that point, leaving "ab".
TEST_F(lang_reader, StringsAndTheirEscapes) {
  struct Str {
    const char* text;
    std::string value;
    const char* warning;  // nullptr for none
  };
  const std::vector<Str> strings = {
      {R"("plain")", "plain", nullptr},
      {R"("a\tb\nc")", "a\tb\nc", nullptr},
      {R"("say \"hi\" \\ ok")", "say \"hi\" \\ ok", nullptr},
      {R"("\101\102")", "AB", nullptr},
      {R"("\1x")", "\001x", "3 octal digits expected after backslash but found only 1"},
      {R"("\q")", "q", "character found after backslash is not meaningful - \\q"},
      {R"("\777")", "\377", "value of 3 digit octal number following backslash must be less than 256"},
      {R"("ab\000cd")", "ab", "illegal null character (\\000) found in string/symbol"},
  };
  for (const Str& s : strings) {
    Outcome o = read_text(s.text);
    ASSERT_FALSE(o.failed) << s.text;
    ilValue v = ilCar(iliReadString(s.text, 0, IL_READ_LINE));
    ASSERT_TRUE(ilIsString(v)) << s.text;
    EXPECT_EQ(std::string(ilGetString(v), ilGetStringLength(v)), s.value) << s.text;
    if (s.warning)
      EXPECT_NE(o.out.find(s.warning), std::string::npos) << s.text << ": " << o.out;
    else
      EXPECT_EQ(o.out, "") << s.text;
  }
  // A newline inside brackets stays in the string as a space, or as itself
  // when asked; at top level it ends the string.
  EXPECT_EQ(read_text("(f \"a\nb\")").value, "((f \"a b\"))");
  // The switch is turned on by calling the builtin through its symbol, the way Lisp code would
  // reach it.
  ilValue flag = ilSymT();
  ilCallBuiltin(ilIntern("_iliKeepNLInString"), 1, &flag);
  ilValue kept = ilCar(ilCdr(ilCar(iliReadString("(f \"a\nb\")", 0, IL_READ_LINE))));
  EXPECT_STREQ(ilGetString(kept), "a\nb");
  // The call returns the setting it replaces, t, and turns the switch off again so that later
  // reads get a space for a newline.
  EXPECT_EQ(_iliKeepNLInString(ilNil), ilSymT());
  Outcome ended = read_text("\"ab\ncd\"");
  EXPECT_NE(ended.out.find("string terminated by end-of-line"), std::string::npos) << ended.out;
}

// None of these texts makes the read fail. A refused assignment is replaced by the symbol ERROR
// and minus nil by nil, so the warning is what tells the user of the mistake.
TEST_F(lang_reader, AssignmentChecksAndUnaryMinusOfNil) {
  struct Warned {
    const char* text;
    const char* value;
    const char* warning;
  };
  const std::vector<Warned> cases = {
      {"t = 1", "(ERROR)", "t is a reserved name and cannot be assigned to"},
      {"nil = 1", "(ERROR)", "nil cannot be assigned to"},
      {"oblist = 1", "(ERROR)", "oblist is a reserved name and cannot be assigned to"},
      {"(f x) = 1", "(ERROR)", "illegal left hand side of assignment operator - (f x)"},
      {"-nil", "(nil)", "nil is an illegal argument for unary minus"},
  };
  for (const Warned& w : cases) {
    Outcome o = read_text(w.text);
    ASSERT_FALSE(o.failed) << w.text;
    EXPECT_EQ(o.value, w.value) << w.text;
    EXPECT_NE(o.out.find(std::string("*WARNING* (Parser): ") + w.warning), std::string::npos) << o.out;
    EXPECT_NE(o.err.find("PARSER WARNING at line 1 column "), std::string::npos) << o.err;
  }
}

// Integer mode changes comparison as well as arithmetic: + becomes xplus and == becomes eq. A
// dotted pair is a syntax error until improper_lists is set.
TEST_F(lang_reader, SwitchesChangeTheForms) {
  iliReaderSwitches().merge_mode = false;
  EXPECT_EQ(read_text("a - b - c").value, "((difference (difference a b) c))");
  iliReaderSwitches().merge_mode = true;
  iliReaderSwitches().integer_mode = true;
  EXPECT_EQ(read_text("a + b == c").value, "((eq (xplus a b) c))");
  iliReaderSwitches().integer_mode = false;

  Outcome dotted = read_text("(a . b)");
  EXPECT_TRUE(dotted.failed);
  iliReaderSwitches().improper_lists = true;
  EXPECT_EQ(read_text("(a b . c)").value, "((a b . c))");
}

// The hook is a plain function with no context argument, so what it was called with is left in
// these globals for the test to inspect.
std::string eval_hook_seen;
bool eval_hook_scheme = false;
// Returns 7 whatever the form is, so a 7 in the list shows that the reader inserted the hook's
// result.
ilValue fake_eval(ilValue form, bool scheme) {
  eval_hook_seen = plain(form);
  eval_hook_scheme = scheme;
  return ilMakeInt(7);
}

TEST_F(lang_reader, ReadTimeEvaluationAndSchemeMode) {
  // With no hook set, "#." leaves its form in place unevaluated.
  EXPECT_EQ(read_text("(a #.(f 1))").value, "((a (f 1)))");
  iliSetReadEvalHook(fake_eval);
  EXPECT_EQ(read_text("(a #.(f 1))").value, "((a 7))");
  EXPECT_EQ(eval_hook_seen, "(f 1)");
  EXPECT_FALSE(eval_hook_scheme);
  // The syntax mode of the read is what reaches the hook as its scheme flag.
  EXPECT_EQ(read_text("#.x", IL_READ_LINE, IL_SYNTAX_SCM).value, "(7)");
  EXPECT_TRUE(eval_hook_scheme);
  // Scheme mode reads the same syntax.
  EXPECT_EQ(read_text("(define (f x) (times x 2))", IL_READ_LINE, IL_SYNTAX_SCM).value,
            "((define (f x) (times x 2)))");
}

// sstatus reaches the reader and the printer: integermode reads
// arithmetic as the integer operators, mergemode off keeps a chain of one
// operator nested, and printinfix off prints forms as lists.
TEST_F(lang_reader, StatusSwitchesSetTheReaderAndPrinterModes) {
  auto sstatus = [](const char* name, ilValue v) {
    ilValue a[2] = {ilIntern(name), v};
    ilCallBuiltin(ilIntern("sstatus"), 2, a);
  };
  sstatus("integermode", ilSymT());
  EXPECT_EQ(read_text("a + b").value, "((xplus a b))");
  sstatus("integermode", ilNil);
  EXPECT_EQ(read_text("a + b").value, "((plus a b))");
  sstatus("mergemode", ilNil);
  EXPECT_EQ(read_text("a + b + c").value, "((plus (plus a b) c))");
  sstatus("mergemode", ilSymT());
  EXPECT_EQ(read_text("a + b + c").value, "((plus a b c))");
  // The form is read once and printed twice, so any difference comes from the printer mode and not
  // from the reader.
  ilValue sum = ilCar(iliReadString("a + b", 0, IL_READ_LINE));
  sstatus("printinfix", ilNil);
  EXPECT_EQ(ilPrintToString(sum), "(plus a b)");
  sstatus("printinfix", ilSymT());
  EXPECT_EQ(ilPrintToString(sum), "(a + b)");
}

TEST_F(lang_reader, VectorsPointersAndCommandLines) {
  ilValue v = ilCar(iliReadString("#(1 2 3)", 0, IL_READ_LINE));
  ASSERT_TRUE(ilIsArray(v));
  EXPECT_EQ(ilArraySize(v), 3);
  EXPECT_EQ(ilGetInt(ilArrayRef(v, 2)), 3);
  // Compares identity, not contents: "#()" must give the very object that ilEmptyVector returns.
  EXPECT_EQ(ilCar(iliReadString("#()", 0, IL_READ_LINE)), ilEmptyVector());
  // Compares the first 25 characters, up to the space after (quote s), and leaves the form of the
  // address argument open.
  EXPECT_EQ(read_text("s@0x1f").value.substr(0, 25), "((_ilAddrToObj (quote s) ");
  EXPECT_EQ(read_text("#include foo bar\n").value, "(#include \"foo bar\")");
}

// Reading one expression gives the expression itself, not a list for the line, and leaves the
// source just behind it. Repeated calls on the same source therefore cross from d to e over the
// newline and end with nil.
TEST_F(lang_reader, OneExpressionAtATimeLeavesTheRestOfTheLine) {
  ilStringSource s;
  iliInitStringSource(&s, "a (b c) d\ne");
  iliResetReaderCounters();
  std::vector<std::string> got;
  for (int i = 0; i < 5; ++i) got.push_back(plain(iliReadFrom(&s.source, 0, IL_READ_ONE)));
  EXPECT_EQ(got, (std::vector<std::string>{"a", "(b c)", "d", "e", "nil"}));
  // Empty input and an empty line differ: the first gives nil, the second t.
  EXPECT_EQ(plain(iliReadString("", 0, IL_READ_LINE)), "nil");
  EXPECT_EQ(plain(iliReadString("\n", 0, IL_READ_LINE)), "t");
}

// Both leading newlines are lines of their own and give t, so it takes a third read to reach the
// form. The recorded line is where the bracketed form begins: 3 for f and 4 for the nested g.
TEST_F(lang_reader, LinesAreRecordedOnTheForms) {
  ilStringSource s;
  iliInitStringSource(&s, "\n\n(f\n (g x))");
  iliResetReaderCounters();
  ilValue line = iliReadFrom(&s.source, 0, IL_READ_LINE);
  ASSERT_EQ(line, ilSymT());
  line = iliReadFrom(&s.source, 0, IL_READ_LINE);
  line = iliReadFrom(&s.source, 0, IL_READ_LINE);
  ilValue f = ilCar(line);
  EXPECT_EQ(iliListLine(f), 3);
  EXPECT_EQ(iliListLine(ilCar(ilCdr(f))), 4);
}

// Unfinished brackets, strings and block comments are completed with a warning and the read
// succeeds. A line comment may end at the end of input, so that case expects no output at all.
TEST_F(lang_reader, EndOfInputClosesWhatIsOpen) {
  struct Eof {
    const char* text;
    const char* value;
    std::vector<const char*> warnings;
  };
  const std::vector<Eof> cases = {
      {"(a (b", "((a (b)))",
       {"a '(' at line 1 was still unclosed on EOF, ')' added\n                    at line 1 of string \"(a (b\"",
        "a '(' at line 1 was still unclosed on EOF, ')' added"}},
      {"{ a", "((progn a))", {"a '{' at line 1 was still unclosed on EOF, '}' added"}},
      {"\"abc", "(\"abc\")",
       {"string at line 1 was not terminated on EOF, '\"' added\n                    at line 1 of string \"\"abc\""}},
      {"a /* never closed", "(a)", {"\"/*\" comment at line 1 was implicitly terminated by EOF"}},
      {"a ; comment to the end", "(a)", {}},
  };
  for (const Eof& e : cases) {
    Outcome o = read_text(e.text);
    ASSERT_FALSE(o.failed) << e.text << o.err;
    EXPECT_EQ(o.value, e.value) << e.text;
    for (const char* w : e.warnings) EXPECT_NE(o.out.find(w), std::string::npos) << e.text << ": " << o.out;
    if (e.warnings.empty()) {
      EXPECT_EQ(o.out, "") << e.text;
    }
  }
  // An operator without its right operand cannot be completed like a bracket, so this read fails.
  Outcome dangling = read_text("x +");
  EXPECT_TRUE(dangling.failed);
  EXPECT_NE(dangling.out.find("expression was improperly terminated by EOF"), std::string::npos) << dangling.out;
}

// Extra closing brackets and illegal characters are dropped with a warning and reading goes on, so
// "a $ b" still gives both symbols.
TEST_F(lang_reader, ClosingBracketWarnings) {
  Outcome extra = read_text("a )");
  EXPECT_EQ(extra.value, "(a)");
  EXPECT_NE(extra.out.find("extra ')' ignored"), std::string::npos) << extra.out;
  Outcome extra_bracket = read_text("a ]");
  EXPECT_NE(extra_bracket.out.find("extra ']' ignored"), std::string::npos) << extra_bracket.out;
  Outcome illegal = read_text("a $ b");
  EXPECT_EQ(illegal.value, "(a b)");
  EXPECT_NE(illegal.out.find("illegal character '$' ignored"), std::string::npos) << illegal.out;
  Outcome suspicious = read_text("(a '\nb)");
  EXPECT_NE(suspicious.out.find("suspicious newline found after the operator '"), std::string::npos)
      << suspicious.out;
}

// The reported column is the number of characters read, and the caret stands after that many: 9
// for "foo = = 1". A tab counts as one column and is copied into the caret line, so "\tx = )"
// gives a tab, five spaces and the caret for column 6.
TEST_F(lang_reader, SyntaxErrorsEchoTheLineWithACaret) {
  std::string err;
  std::vector<std::string> lines = read_all("a\nb c\nfoo = = 1\nd\n", "prog.il", &err);
  EXPECT_EQ(lines, (std::vector<std::string>{"(a)", "(b c)", "<error>", "(d)"}));
  EXPECT_NE(err.find("\nfoo = = 1\n         ^\nSYNTAX ERROR found at line 3 column 9 of file prog.il\n"), std::string::npos)
      << err;
  EXPECT_NE(err.find("syntax error encountered in input"), std::string::npos) << err;

  // An error found at the newline shows the line it ends; tabs stay tabs
  // under the caret.
  lines = read_all("\tx = )\n", "tabs.il", &err);
  EXPECT_NE(err.find("\n\tx = )\n\t     ^\nSYNTAX ERROR found at line 1 column 6 of file tabs.il\n"), std::string::npos)
      << err;

  // Under a quiet trap nothing is printed, but the read still fails.
  Outcome quiet = read_text("a = = b", IL_READ_LINE, IL_SYNTAX_PLAIN, true);
  EXPECT_TRUE(quiet.failed);
  EXPECT_EQ(quiet.err, "");
}

// The limit lies between the two depths: 200 levels must read and 1100 must not.
TEST_F(lang_reader, DeepNestingIsRefused) {
  std::string deep(1100, '(');
  Outcome o = read_text(deep.c_str(), IL_READ_LINE, IL_SYNTAX_PLAIN, true);
  EXPECT_TRUE(o.failed);
  std::string fine = std::string(200, '(') + "x" + std::string(200, ')');
  EXPECT_FALSE(read_text(fine.c_str()).failed);
}

// The "#!" line counts as an empty line and gives t. A backslash before a newline joins the lines,
// and the space before c keeps it apart from b.
TEST_F(lang_reader, FirstLineInterpreterCommentAndContinuation) {
  std::vector<std::string> lines = read_all("#!/usr/bin/env drevo\na b\\\n c\n", "script.il");
  EXPECT_EQ(lines, (std::vector<std::string>{"t", "(a b c)"}));
}

}  // namespace

namespace {

// Limits are handled in two ways: a string that is too long is cut and the read goes on, while an
// overlong keyword or too deep a nesting fails the read. The string of 9000 characters comes back
// with 8191.
TEST_F(lang_reader, LimitsOnStringsKeywordsAndNesting) {
  std::string long_string = "\"" + std::string(9000, 'x') + "\"";
  Outcome o = read_text(long_string.c_str());
  ASSERT_FALSE(o.failed);
  ilValue v = ilCar(iliReadString(long_string.c_str(), 0, IL_READ_LINE));
  EXPECT_EQ(ilGetStringLength(v), 8191u);
  EXPECT_NE(o.out.find("*WARNING* (parser): string truncated because it is longer than 8191 characters"),
            std::string::npos);

  std::string keyword = "@" + std::string(257, 'k');
  Outcome too_long = read_text(keyword.c_str());
  EXPECT_TRUE(too_long.failed);
  EXPECT_NE(too_long.err.find("SYNTAX ERROR found at line 1"), std::string::npos) << too_long.err;
  keyword = "@" + std::string(200, 'k');
  EXPECT_EQ(read_text(keyword.c_str()).value, "(" + keyword + ")");

  std::string deep(1100, '(');
  Outcome overflow = read_text(deep.c_str());
  EXPECT_TRUE(overflow.failed);
  EXPECT_NE(overflow.err.find("YACC Parser Stack Overflow - list contains too many elements"), std::string::npos);
}

// "#;" closes the open brackets and discards the rest of its line, so "rest" does not become a
// list element. With nothing open it acts as a plain comment.
TEST_F(lang_reader, CommentMarkInsideBracketsClosesThem) {
  Outcome o = read_text("(a b #; rest\n");
  EXPECT_EQ(o.value, "((a b))");
  EXPECT_NE(o.out.find("'(' at line 1 was implicitly closed by '#;'"), std::string::npos) << o.out;
  EXPECT_EQ(read_text("a #; rest").value, "(a)");
}

// The low three bits of the state tell what is open: an unclosed bracket gives 3, and an
// unfinished string or block comment gives 7, even outside brackets. While the check is on, the
// usual warnings at the end of input are held back.
TEST_F(lang_reader, CompletenessCheckReportsWhatIsUnfinished) {
  struct Check {
    const char* text;
    int state;
  };
  for (const Check& c : std::vector<Check>{{"(a b", 3}, {"(a \"b", 7}, {"a /* b", 7}}) {
    iliSetCompletenessCheck(1);
    Outcome o = read_text(c.text, IL_READ_LINE, IL_SYNTAX_PLAIN, true);
    EXPECT_EQ(iliCompletenessState() & 7, c.state) << c.text;
    EXPECT_EQ(o.out, "") << c.text;
  }
  // Has to be switched off again, since the fixture does not do it and the setting would carry
  // over to later tests.
  iliSetCompletenessCheck(0);
}

int pending_signal = 0;
// Clears the signal as it hands it over, so one signal interrupts one read.
int take_signal() {
  int s = pending_signal;
  pending_signal = 0;
  return s;
}

TEST_F(lang_reader, InterruptWhileReadingBecomesAnError) {
  iliSetTakeInterruptHook(take_signal);
  for (auto [signal, text] : std::vector<std::pair<int, std::string>>{
           {2, "interrupted while reading input"},
           {8, "*** FLOATING POINT EXCEPTION *** while reading input"},
           {15, "terminated by signal while reading input"}}) {
    pending_signal = signal;
    // The text itself is valid, so the failure can come from nothing but the pending signal.
    Outcome o = read_text("a b");
    EXPECT_TRUE(o.failed);
    EXPECT_NE(o.err.find(text), std::string::npos) << o.err;
  }
  iliSetTakeInterruptHook(nullptr);
  EXPECT_EQ(read_text("a b").value, "(a b)");
}

// The echo repeats the input as it stands, including the backslash and newline that the reader
// drops when it joins the two halves into ab.
TEST_F(lang_reader, EchoWritesWhatIsRead) {
  ilSetValue(ilIntern("_echo"), ilSymT());
  Outcome o = read_text("a\\\nb\n");
  ilSetValue(ilIntern("_echo"), ilNil);
  EXPECT_EQ(o.value, "(ab)");
  EXPECT_EQ(o.out, "a\\\nb\n");
}

}  // namespace

namespace {

// Thrown by the exit hook in place of ending the process, so control leaves iliRead and returns to
// the test with the status.
struct ProgramEnded {
  int status;
};
void end_program(int status) { throw ProgramEnded{status}; }

TEST_F(lang_reader, PortsAndTheInputPortStack) {
  // An explicit port: its line counts on, and its end gives nil.
  ilValue port = ilMakeStringInPort("a b\nc\n", true);
  iliResetReaderCounters();
  EXPECT_EQ(plain(iliRead(port, 0, IL_READ_LINE)), "(a b)");
  EXPECT_EQ(plain(iliRead(port, 0, IL_READ_LINE)), "(c)");
  EXPECT_EQ(plain(iliRead(port, 0, IL_READ_LINE)), "nil");

  // The current input port: the end of an included text continues with the
  // text that included it, and the end of the outermost input ends the
  // program.
  ilValue saved_piport = ilGetValue(ilIntern("piport"));
  ilValue outer = ilMakeStringInPort("from outer\n", true);
  ilValue inner = ilMakeStringInPort("from inner", true);
  // Builds the state of an include: the inner text is current and the outer one waits on
  // piportlist.
  ilSetValue(ilIntern("piport"), inner);
  ilSetValue(ilIntern("piportlist"), ilCons(outer, ilNil));
  iliSetReaderExitHook(end_program);
  iliResetReaderCounters();
  EXPECT_EQ(plain(iliRead(ilNil, 0, IL_READ_LINE)), "(from inner)");
  // The inner text has no final newline, so the read that returned its line also met its end and
  // has already made the outer port current.
  EXPECT_EQ(ilGetValue(ilIntern("piport")), outer);
  EXPECT_EQ(plain(iliRead(ilNil, 0, IL_READ_LINE)), "(from outer)");
  // Starts at -1 so that the 0 checked below can only have come through the hook.
  int status = -1;
  try {
    iliRead(ilNil, 0, IL_READ_LINE);
  } catch (const ProgramEnded& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  iliSetReaderExitHook(nullptr);
  ilSetValue(ilIntern("piport"), saved_piport);
  ilSetValue(ilIntern("piportlist"), ilNil);
}

// A syntax error normally leaves the port open for the next line. With _closePortOnError set, the
// port is closed although the line "c" is still unread.
TEST_F(lang_reader, ClosePortOnErrorClosesTheExplicitPort) {
  ilValue port = ilMakeStringInPort("a = = b\nc\n", true);
  ilSetValue(ilIntern("_closePortOnError"), ilSymT());
  iliResetReaderCounters();
  ilValue result;
  capture_stderr();
  EXPECT_FALSE(ilErrSet([&] { return iliRead(port, 0, IL_READ_LINE); }, true, &result));
  captured_stderr();
  ilSetValue(ilIntern("_closePortOnError"), ilNil);
  EXPECT_EQ(ilPortOf(port)->open_state, IL_PORT_CLOSED);
}

}  // namespace

namespace {

// Ignores its form and starts a second read while the outer one is still under way.
ilValue read_inner_string(ilValue, bool) { return ilCar(iliReadString("(x y)", 0, IL_READ_LINE)); }

// The inner read opens and closes its own brackets while the outer "(" is pending. If it disturbed
// the outer count, the newline after #.b would end the line too early or a warning would appear,
// so the test checks the full list and empty output.
TEST_F(lang_reader, AReadInsideAReadLeavesTheOuterBracketsOpen) {
  iliSetReadEvalHook(read_inner_string);
  Outcome o = read_text("(a #.b\n c)");
  EXPECT_EQ(o.value, "((a (x y) c))");
  EXPECT_EQ(o.out, "");
}

}  // namespace
