// The v-code machine run on hand-assembled code vectors: calls of built-ins
// and of compiled functions with their parameter forms, returns, tail
// calls, dynamic bindings, closures, prog labels, loops, the primops and
// assignment, and the errors and stack overflows that unwind through them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/capture.h"
#include "lang/core/cells.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/vcode.h"
#include "lang_test_support.h"

namespace {

class lang_eval : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ilInitLisp(); }
};

// ---- a small reader for fixtures ------------------------------------------

ilValue read_form(const char*& p);

// The items read so far stay on a list held on the machine stack, which
// the collector scans: kept in a heap vector they could be collected while
// the next item is read, and a later cons then reused their cells.
ilValue read_list(const char*& p) {
  ilValue reversed = ilNil;
  for (;;) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == ')' || !*p) {
      if (*p) ++p;
      break;
    }
    ilValue item = read_form(p);
    reversed = ilCons(item, reversed);
  }
  return ilReverse(reversed);
}

ilValue read_form(const char*& p) {
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '(') return read_list(++p);
  std::string tok;
  while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')') tok += *p++;
  if (tok == "nil") return ilNil;
  char* end = nullptr;
  long long n = std::strtoll(tok.c_str(), &end, 10);
  if (end && !*end && !tok.empty()) return ilMakeInt(n);
  return ilIntern(tok.c_str());
}

ilValue rd(const char* text) { return read_form(text); }
std::string show(ilValue v) { return ilPrintToString(v); }

using lang_test::last_error;

// The value as text, or the message of the error it raised.
std::string outcome(const std::function<ilValue()>& fn) {
  ilValue result;
  if (ilErrSet(fn, false, &result)) return show(ilCar(result));
  return last_error();
}

// ---- an assembler -------------------------------------------------------

ilVWord W(int op, int b = 0, int w = 0) { return ilVMakeWord(op, b, w); }
ilVWord P(int op, int b = 0, int w = 0) { return ilVPushForm(ilVMakeWord(op, b, w)); }

// Builds a code vector: head words, then instructions whose operands may
// name a literal (resolved when the literals are laid out after the code),
// a head word, or a label.
struct Asm {
  std::vector<ilValue> words;
  std::vector<ilValue> literals;
  std::vector<std::pair<int, int>> literal_refs;  // word, literal index
  std::vector<std::pair<int, std::string>> label_refs;
  std::vector<std::pair<std::string, int>> labels;
  int entry = -1;

  int here() const { return int(words.size()); }
  void head(ilValue v) { words.push_back(v); }
  void begin(int optional = 0, int depth = 16) {
    entry = here();
    words.push_back(W(V_CodeBegin, optional, depth));
  }
  void op(ilVWord w) { words.push_back(w); }
  void lit(ilVWord w, ilValue literal) {
    // The code lives in heap vectors the collector does not scan.
    ilProtectValue(literal);
    literal_refs.push_back({here(), int(literals.size())});
    literals.push_back(literal);
    words.push_back(w);
  }
  // An instruction whose operand is the distance to head word i.
  void head_ref(ilVWord w, int i) { words.push_back(with_operand(w, i - here())); }
  void jump(ilVWord w, const std::string& label) {
    label_refs.push_back({here(), label});
    words.push_back(w);
  }
  void label(const std::string& name) { labels.push_back({name, here()}); }
  static ilVWord with_operand(ilVWord w, int operand) {
    return (w & 0xFFFF) | (uint32_t(uint16_t(operand)) << 16);
  }
  std::vector<ilValue> finish() {
    std::vector<ilValue> out = words;
    int base = int(out.size());
    for (ilValue l : literals) out.push_back(l);
    for (auto [at, index] : literal_refs)
      out[at] = with_operand(ilVWord(out[at]), base + index - at);
    for (auto& [at, name] : label_refs)
      for (auto& [n, pos] : labels)
        if (n == name) out[at] = with_operand(ilVWord(out[at]), pos - at);
    return out;
  }
};

// Shape bits of a function object: arity 0 none, 1 exact, 2 optional, 3 key.
ilValue make_function(int kind, int arity, bool rest, int required, int optional, Asm& a,
                      int flags = 0) {
  std::vector<ilValue> code = a.finish();
  ilValue fn = ilMakeFunObj(kind, int(code.size()));
  auto* f = reinterpret_cast<il::FunObjCell*>(fn);
  for (size_t i = 0; i < code.size(); ++i) f->code[i] = code[i];
  f->kind_shape = uint8_t(f->kind_shape | (arity << 4) | (rest ? 0x40 : 0));
  f->required = uint16_t(required);
  f->optional = uint8_t(optional);
  f->flags = uint8_t(flags);
  f->entry = f->code + a.entry;
  return fn;
}

ilValue define(const char* name, ilValue fn) {
  ilValue s = ilIntern(name);
  il::symbol_cell(s)->function = fn;
  return s;
}

// Calls a function from native code: a native-call frame, the function and
// its arguments on the VS, and the machine entered on a Call word.
ilValue call(ilValue fn, std::vector<ilValue> args) {
  if (ilIsSymbol(fn)) fn = ilGetFunction(fn);
  iliPushKS(KS_NATIVE_CALL, 0, fn);
  iliPushVS(fn);
  for (ilValue v : args) iliPushVS(v);
  return iliVEval(&iliES, nullptr, ilVMakeWord(V_Call, 0, int(args.size())), iliModeCall);
}

// Runs top-level code the way an evaluation does.
ilValue run(Asm& a) {
  static std::vector<std::vector<ilValue>> kept;  // code of earlier runs
  kept.push_back(a.finish());
  iliPushKS(KS_NATIVE_EVAL, reinterpret_cast<uintptr_t>(iliES.ls_top), 0);
  return iliVEval(&iliES, kept.back().data() + a.entry, 0, KS_CALL_NOLOCALS);
}

// Performs a primop from native code on evaluated arguments.
ilValue primop(int code, const char* args_text) {
  ilValue args = rd(args_text);
  int n = int(ilLength(args));
  ilVWord word = ilVMakeWord(V_PCall, code, n);
  iliPushKS(KS_NATIVE_CALL, word, 0);
  for (ilValue l = args; l; l = ilCdr(l)) iliPushVS(ilCar(l));
  return iliVEval(&iliES, nullptr, word, iliModePCall);
}

struct Depths {
  int ks = iliKSDepth(), vs = iliVSIndex();
  bool operator==(const Depths& o) const { return ks == o.ks && vs == o.vs; }
};

// ---- built-ins of every call class, for the call dispatch ---------------

ilValue bi_pair(ilValue a, ilValue b) { return ilCons(a, b); }
ilValue bi_args(ilValue args) { return ilCons(ilIntern("got"), args); }
ilValue bi_count(int n, ilValue*) { return ilMakeInt(n); }
ilValue bi_double(int, ilValue* a) { return ilMakeInt(ilGetInt(a[1]) * 2); }
ilValue bi_quoted(ilValue args) { return ilCons(ilIntern("quoted"), args); }

const ilBuiltinRow kTestRows[] = {
    {"evtPair", 0, nullptr, IL_LAMBDA1, 2, 2, nullptr, (void*)bi_pair, 0},
    {"evtArgs", 0, nullptr, IL_LAMBDA, 1, 2, "x", (void*)bi_args, 0},
    {"evtCount", 0, nullptr, IL_LAMBDA_VEC, 0, ilUnlimited, nullptr, (void*)bi_count, 0},
    {"evtDouble", 0, nullptr, IL_LAMBDA_VEC, 2, 2, nullptr, (void*)bi_double, 0},
    {"evtQuoted", 0, nullptr, IL_NLAMBDA, 0, ilUnlimited, nullptr, (void*)bi_quoted, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

// Top-level code that calls the named function with in-line integers.
std::string call_builtin(const char* name, std::vector<int> args) {
  Asm a;
  a.head(ilNil);
  a.begin();
  a.lit(W(V_RefKGloFun), ilIntern(name));
  for (int v : args) a.op(ilVPushForm(ilVMakeInlineFixnum(v)));
  a.op(P(V_Call, 0, int(args.size())));
  a.op(W(V_CodeEnd, 0, 1));
  return outcome([&] { return run(a); });
}

TEST_F(lang_eval, BuiltinsAreCalledByTheirCallClass) {
  ilAddFuncArray(kTestRows);
  struct Case {
    const char* name;
    std::vector<int> args;
    const char* expected;
  } cases[] = {
      {"evtPair", {1, 2}, "(1 . 2)"},
      {"evtArgs", {7}, "(got 7)"},
      {"evtCount", {1, 2, 3, 4}, "4"},
      {"list", {}, "nil"},
      {"list", {5, 6}, "(5 6)"},
      {"car", {5}, "*Error* car: argument #1 should be a list (type template = \"l\") - 5"},
      {"evtPair", {1}, "*Error* evtPair: too few arguments (2 expected, 1 given) - (1)"},
      {"evtArgs", {1, 2, 3}, "*Error* evtArgs: too many arguments (at most 2 expected, 3 given) - (1 2 3)"},
      {"evtQuoted", {1}, "*Error* evtQuoted: a nlambda must be defined or declared before its use - evtQuoted"},
  };
  Depths before;
  for (const Case& c : cases) EXPECT_EQ(call_builtin(c.name, c.args), c.expected) << c.name;
  EXPECT_TRUE(Depths() == before);
}

TEST_F(lang_eval, AnNlambdaGetsItsArgumentsUnevaluated) {
  ilAddFuncArray(kTestRows);
  Asm a;
  a.head(ilNil);
  a.begin();
  a.lit(W(V_RefKGloFun), ilIntern("evtQuoted"));
  a.lit(P(V_LoadLiteral, 33), rd("(a (b c))"));
  a.op(P(V_NCall, 0, 2));
  a.op(W(V_CodeEnd, 0, 1));
  EXPECT_EQ(outcome([&] { return run(a); }), "(quoted a (b c))");
}

TEST_F(lang_eval, InstructionsWithoutARunTimeMeaningAreReported) {
  struct Case {
    ilVWord word;
    const char* expected;
  } cases[] = {
      {W(V_InLineLiteral), "*Error* unknown: Unimplemented V-code op - 0"},
      {W(V_LitBlock), "*Error* unknown: Unimplemented V-code op - 46"},
      {P(V_Reserved0F), "*Error* unknown: Unimplemented V-code op - 79"},
      {W(V_NativeCall), "*Error* INTERNAL: hit on obsoleted NativeCall instruction"},
  };
  for (const Case& c : cases) {
    Asm a;
    a.head(ilNil);
    a.begin();
    a.op(c.word);
    a.op(W(V_CodeEnd, 0, 1));
    Depths before;
    EXPECT_EQ(outcome([&] { return run(a); }), c.expected);
    EXPECT_TRUE(Depths() == before);
  }
}

TEST_F(lang_eval, CallingAValueThatIsNotAFunctionIsAnError) {
  Asm a;
  a.head(ilNil);
  a.begin();
  a.op(ilVMakeInlineFixnum(5));
  a.op(P(V_Call, 0, 0));
  a.op(W(V_CodeEnd, 0, 1));
  EXPECT_EQ(outcome([&] { return run(a); }), "*Error* eval: not a function - 5");
  Asm b;
  b.head(ilNil);
  b.begin();
  b.lit(W(V_RefKGloFun), ilIntern("evtNoSuchFunction"));
  b.op(W(V_CodeEnd, 0, 1));
  EXPECT_EQ(outcome([&] { return run(b); }), "*Error* eval: undefined function - evtNoSuchFunction");
}

// (defun evtSwap (x y) (list y x)) and a body that reads a shadowed global.
ilValue klambda_swap() {
  Asm a;
  a.head(ilIntern("evtSwap"));
  a.head(ilIntern("evtX"));
  a.head(ilIntern("evtY"));
  a.begin();
  a.lit(W(V_RefKGloFun), ilIntern("list"));
  a.head_ref(P(V_RefKLclVar), 2);
  a.head_ref(P(V_RefKLclVar), 1);
  a.op(P(V_Call, 0, 2));
  a.op(W(V_FunEnd, 0, 1));
  return make_function(FK_KLambda, 1, false, 2, 0, a);
}

TEST_F(lang_eval, KLambdaParametersAreBoundDynamicallyAndRestored) {
  ilValue swap = define("evtSwap", klambda_swap());
  ilValue x = ilIntern("evtX");
  ilSetValue(x, ilIntern("outer"));
  ilSetValue(ilIntern("evtY"), il::sym.unbound);
  Depths before;
  EXPECT_EQ(show(call(swap, {ilMakeInt(1), ilMakeInt(2)})), "(2 1)");
  EXPECT_EQ(show(ilGetValue(x)), "outer");
  EXPECT_EQ(ilGetValue(ilIntern("evtY")), il::sym.unbound);
  EXPECT_TRUE(Depths() == before);

  // A body that fails unwinds through the bindings.
  Asm a;
  a.head(ilIntern("evtFails"));
  a.head(x);
  a.begin();
  a.head_ref(W(V_RefKLclVar), 1);
  a.op(P(V_PCall, 18, 1));  // car of the parameter
  a.op(W(V_FunEnd, 0, 1));
  ilValue fails = define("evtFails", make_function(FK_KLambda, 1, false, 1, 0, a));
  EXPECT_EQ(outcome([&] { return call(fails, {ilMakeInt(5)}); }),
            "*Error* car: argument #1 should be a list (type template = \"l\") - 5");
  EXPECT_EQ(show(ilGetValue(x)), "outer");
  EXPECT_EQ(outcome([&] { return call(fails, {rd("(9)")}); }), "9");
  EXPECT_TRUE(Depths() == before);
  EXPECT_EQ(outcome([&] { return call(swap, {ilMakeInt(1)}); }),
            "*Error* evtSwap: too few arguments (2 expected, 1 given) - (1)");
}

// Undoing several bindings at once restores them innermost first; a frame
// left above them stops it as an internal fault, and the error's unwinding
// still restores what was bound.
TEST_F(lang_eval, SeveralBindingsAreUndoneOnlyWhenTheyAreTheTopFrames) {
  ilValue x = ilIntern("evtUnX"), y = ilIntern("evtUnY");
  ilSetValue(x, ilIntern("outer"));
  ilSetValue(y, ilIntern("outer"));
  Depths before;
  iliBindSymbol(x, ilMakeInt(1));
  iliBindSymbol(y, ilMakeInt(2));
  iliBindSymbol(x, ilMakeInt(3));
  EXPECT_EQ(iliUnbindSymbols(2), y);
  EXPECT_EQ(show(ilGetValue(x)), "1");
  EXPECT_EQ(iliUnbindSymbols(1), x);
  EXPECT_EQ(show(ilGetValue(x)), "outer");
  EXPECT_EQ(show(ilGetValue(y)), "outer");
  EXPECT_EQ(iliUnbindSymbols(0), ilNil);
  EXPECT_TRUE(Depths() == before);
  EXPECT_EQ(outcome([&] {
              iliBindSymbol(x, ilMakeInt(4));
              iliPushKS(KS_MARKER, 0, 0);
              return iliUnbindSymbols(1);
            }),
            "*Error* ilAssert: Assertion Failure");
  EXPECT_EQ(show(ilGetValue(x)), "outer");
  EXPECT_TRUE(Depths() == before);
}

// (lambda (a @optional (b 10) (c 20)) (list a b c)), Scheme or DREVO.
ilValue optional_function(int kind) {
  Asm a;
  a.head(ilIntern("evtOpt"));
  a.head(ilIntern("evtA"));
  a.head(ilIntern("evtB"));
  a.head(ilIntern("evtC"));
  a.head(ilVOptionalMarker);
  a.head(ilMakeInt(10));
  a.head(ilMakeInt(20));
  a.head(ilNil);  // no template
  a.begin(2);
  a.op(W(kind == FK_KLambda ? V_KDefaultsEnd : V_SDefaultsEnd, 0, 3));
  a.lit(W(V_RefKGloFun), ilIntern("list"));
  for (int i = 1; i <= 3; ++i) {
    if (kind == FK_KLambda)
      a.head_ref(P(V_RefKLclVar), i);
    else
      a.op(P(V_RefSLclVar, 0, i));
  }
  a.op(P(V_Call, 0, 3));
  a.op(W(V_FunEnd, 0, 1));
  return make_function(kind, 2, false, 1, 2, a);
}

TEST_F(lang_eval, OptionalParametersTakeTheirDefaultsAndCountsAreChecked) {
  ilSetValue(ilIntern("evtB"), ilIntern("outerB"));
  for (int kind : {FK_SLambda, FK_KLambda}) {
    ilValue fn = optional_function(kind);
    struct Case {
      std::vector<int> args;
      const char* expected;
    } cases[] = {
        {{1}, "(1 10 20)"},
        {{1, 2}, "(1 2 20)"},
        {{1, 2, 3}, "(1 2 3)"},
        {{}, "*Error* evtOpt: too few arguments (at least 1 expected, 0 given) - nil"},
        {{1, 2, 3, 4}, "*Error* evtOpt: too many arguments (at most 3 expected, 4 given) - (1 2 3 4)"},
    };
    Depths before;
    for (const Case& c : cases) {
      std::vector<ilValue> args;
      for (int v : c.args) args.push_back(ilMakeInt(v));
      EXPECT_EQ(outcome([&] { return call(fn, args); }), c.expected) << kind;
    }
    EXPECT_TRUE(Depths() == before);
    EXPECT_EQ(show(ilGetValue(ilIntern("evtB"))), "outerB");
  }
}

TEST_F(lang_eval, KeywordParametersAreMatchedByName) {
  Asm a;
  a.head(ilIntern("evtKey"));
  a.head(ilIntern("evtA"));
  a.head(ilIntern("evtB"));
  a.head(ilIntern("evtC"));
  a.head(ilVOptionalMarker);
  a.head(ilIntern("?b"));
  a.head(ilIntern("?c"));
  a.head(ilMakeInt(1));
  a.head(ilMakeInt(2));
  a.head(ilNil);
  a.begin(2);
  a.op(W(V_SDefaultsEnd, 0, 3));
  a.lit(W(V_RefKGloFun), ilIntern("list"));
  for (int i = 1; i <= 3; ++i) a.op(P(V_RefSLclVar, 0, i));
  a.op(P(V_Call, 0, 3));
  a.op(W(V_FunEnd, 0, 1));
  ilValue fn = make_function(FK_SLambda, 3, false, 1, 2, a);
  struct Case {
    const char* args;
    const char* expected;
  } cases[] = {
      {"(0)", "(0 1 2)"},
      {"(0 ?c 9)", "(0 1 9)"},
      {"(0 ?c 8 ?b 7)", "(0 7 8)"},
      {"(0 ?b)", "*Error* evtKey: value expected after keyword - ?b"},
      {"(0 ?d 1)", "*Error* evtKey: unrecognized keyword - ?d"},
      {"(0 ?b 1 5)", "*Error* evtKey: extra arguments or keyword missing - (5)"},
      {"()", "*Error* evtKey: too few arguments (at least 1 expected, 0 given) - nil"},
  };
  for (const Case& c : cases) {
    std::vector<ilValue> args;
    for (ilValue l = rd(c.args); l; l = ilCdr(l)) args.push_back(ilCar(l));
    EXPECT_EQ(outcome([&] { return call(fn, args); }), c.expected) << c.args;
  }
}

TEST_F(lang_eval, ARestParameterCollectsTheArgumentsAfterTheRequiredOnes) {
  Asm a;
  a.head(ilIntern("evtRest"));
  a.head(ilIntern("evtA"));
  a.head(ilIntern("evtMore"));
  a.begin();
  a.lit(W(V_RefKGloFun), ilIntern("list"));
  a.op(P(V_RefSLclVar, 0, 1));
  a.op(P(V_RefSLclVar, 0, 2));
  a.op(P(V_Call, 0, 2));
  a.op(W(V_FunEnd, 0, 1));
  ilValue fn = make_function(FK_SLambda, 1, true, 1, 0, a);
  EXPECT_EQ(show(call(fn, {ilMakeInt(1)})), "(1 nil)");
  EXPECT_EQ(show(call(fn, {ilMakeInt(1), ilMakeInt(2), ilMakeInt(3)})), "(1 (2 3))");
}

// (defun evtLoop (n acc) (if (zerop n) acc (evtLoop (n - 1) (acc + 1)))) as
// an SLambda whose recursive call is a tail call.
ilValue tail_loop() {
  Asm a;
  a.head(ilIntern("evtLoop"));
  a.head(ilIntern("evtN"));
  a.head(ilIntern("evtAcc"));
  a.begin();
  a.op(W(V_RefSLclVar, 0, 1));
  a.op(P(V_PCall, 39, 1));
  a.jump(W(V_BranchIfNil, 10), "recur");
  a.op(W(V_RefSLclVar, 0, 2));
  a.op(W(V_FunReturn));
  a.label("recur");
  a.lit(W(V_RefKGloFun), ilIntern("evtLoop"));
  a.op(P(V_RefSLclVar, 0, 1));
  a.op(ilVPushForm(ilVMakeInlineFixnum(1)));
  a.op(P(V_PCall, 8, 2));
  a.op(P(V_RefSLclVar, 0, 2));
  a.op(ilVPushForm(ilVMakeInlineFixnum(1)));
  a.op(P(V_PCall, 7, 2));
  a.op(P(V_TailCall, 0, 2));
  a.op(W(V_FunEnd, 0, 1));
  return make_function(FK_SLambda, 1, false, 2, 0, a);
}

TEST_F(lang_eval, TailCallsReuseTheFrameOnlyWhenAsked) {
  ilValue loop = define("evtLoop", tail_loop());
  Depths before;
  iliES.optimize_tail_call = 1;
  EXPECT_EQ(outcome([&] { return call(loop, {ilMakeInt(100000), ilMakeInt(0)}); }), "100000");
  EXPECT_TRUE(Depths() == before);

  // Without the switch each call keeps its frame: the control stack
  // overflows, and once the error has landed its reserve closes again.
  iliES.optimize_tail_call = 0;
  EXPECT_EQ(outcome([&] { return call(loop, {ilMakeInt(100000), ilMakeInt(0)}); }),
            "*Error* Runtime Stack Overflow!!!");
  EXPECT_EQ(iliES.ks_limit, iliES.ks_soft);
  EXPECT_TRUE(Depths() == before);
  EXPECT_EQ(outcome([&] { return call(loop, {ilMakeInt(1000), ilMakeInt(5)}); }), "1005");
  EXPECT_EQ(outcome([&] { return call(loop, {ilMakeInt(100000), ilMakeInt(0)}); }),
            "*Error* Runtime Stack Overflow!!!");
}

TEST_F(lang_eval, ClosuresKeepTheirEnvironmentsOnTheHeap) {
  // (lambda (n) (lambda (k) n = n + k)): the inner function finds n one
  // environment out.
  Asm inner;
  inner.head(ilNil);
  inner.head(ilIntern("evtK"));
  inner.begin();
  inner.op(W(V_RefSLexVar, 1, 1));
  inner.op(P(V_RefSLclVar, 0, 1));
  inner.op(P(V_PCall, 7, 2));
  inner.op(W(V_SetSLexVar, 1, 1));
  inner.op(W(V_FunEnd, 0, 1));
  ilValue add = make_function(FK_SLambda, 1, false, 1, 0, inner, 0x20);
  Asm outer;
  outer.head(ilIntern("evtCounter"));
  outer.head(ilIntern("evtN"));
  outer.begin();
  outer.lit(W(V_MakeClosure), add);
  outer.op(W(V_FunEnd, 0, 1));
  ilValue counter = make_function(FK_SLambda, 1, false, 1, 0, outer, 0x10);
  // The machine stack is scanned, so the locals keep the closures.
  Depths before;
  ilValue c1 = call(counter, {ilMakeInt(10)});
  ilValue c2 = call(counter, {ilMakeInt(100)});
  ilGC();
  EXPECT_EQ(show(call(c1, {ilMakeInt(1)})), "11");
  EXPECT_EQ(show(call(c1, {ilMakeInt(5)})), "16");
  EXPECT_EQ(show(call(c2, {ilMakeInt(1)})), "101");
  EXPECT_EQ(show(iliEnvToList(reinterpret_cast<ilValue>(reinterpret_cast<il::FunObjCell*>(c1)->entry))),
            "(((evtN 16)))");
  EXPECT_TRUE(Depths() == before);
}

// (prog (i) (setq i 0) loop (setq i i+1) (if (lessp i limit) (go loop))
//   (return i)) in a KLambda of one parameter, the limit; with a label
// of another name to go to, the go fails.
ilValue prog_function(const char* go_label) {
  ilValue i = ilIntern("evtI");
  Asm a;
  a.head(ilIntern("evtProg"));
  a.head(ilIntern("evtLimit"));
  a.begin();
  a.lit(W(V_ProgBegin, 1), i);
  a.jump(W(V_ProgLabel), "loop");
  a.jump(W(V_BranchForward), "end");
  a.op(ilVMakeInlineFixnum(0));
  a.lit(W(V_SetKGloVar, 32), i);
  a.label("loop");
  a.op(W(V_ProgLabel));
  a.head(ilIntern("loop"));
  a.lit(W(V_RefKGloVar), i);
  a.op(ilVPushForm(ilVMakeInlineFixnum(1)));
  a.op(P(V_PCall, 7, 2));
  a.lit(W(V_SetKGloVar, 32), i);
  a.head_ref(P(V_RefKLclVar), 1);
  a.op(P(V_PCall, 11, 2));
  a.jump(W(V_BranchIfNil, 10), "done");
  a.lit(W(V_ProgGo, 31), ilIntern(go_label));
  a.label("done");
  a.lit(W(V_RefKGloVar), i);
  a.op(P(V_PCall, 63, 1));
  a.op(W(V_ProgEnd, 1, 4));
  a.label("end");
  a.op(W(V_FunEnd, 0, 1));
  return make_function(FK_KLambda, 1, false, 1, 0, a);
}

TEST_F(lang_eval, ProgLabelsGoAndReturn) {
  ilValue i = ilIntern("evtI");
  ilSetValue(i, ilIntern("outer"));
  Depths before;
  EXPECT_EQ(outcome([&] { return call(prog_function("loop"), {ilMakeInt(5)}); }), "5");
  EXPECT_EQ(show(ilGetValue(i)), "outer");
  EXPECT_EQ(outcome([&] { return call(prog_function("nowhere"), {ilMakeInt(5)}); }),
            "*Error* go: label does not exist - nowhere");
  EXPECT_EQ(show(ilGetValue(i)), "outer");
  EXPECT_TRUE(Depths() == before);

  Asm go;
  go.head(ilNil);
  go.begin();
  go.lit(W(V_ProgGo, 31), ilIntern("loop"));
  go.op(W(V_CodeEnd, 0, 1));
  EXPECT_EQ(outcome([&] { return run(go); }), "*Error* go: go can only be used within a prog");
  EXPECT_EQ(outcome([&] { return primop(63, "(1)"); }),
            "*Error* return: return can only be used within a prog");
}

TEST_F(lang_eval, LoopsBindTheirVariableAndRestoreIt) {
  ilValue v = ilIntern("evtV"), sum = ilIntern("evtSum");
  ilSetValue(v, ilIntern("outer"));
  // sum = 0; (<loop> v <list or range> sum = sum + v); answers the loop's value and sum.
  auto loop = [&](int begin_op, int check_op, ilValue over, bool range) {
    Asm a;
    a.head(ilNil);
    a.begin();
    a.op(ilVMakeInlineFixnum(0));
    a.lit(W(V_SetKGloVar, 32), sum);
    if (range) {
      a.op(ilVMakeInlineFixnum(4));  // the final value, below the initial one
      a.op(ilVPushForm(ilVMakeInlineFixnum(1)));
    } else {
      a.lit(W(V_LoadLiteral), over);
    }
    a.jump(W(begin_op), "exit");
    a.label("body");
    a.lit(W(V_SetKGloVar, 32), v);
    a.lit(W(V_RefKGloVar), sum);
    a.lit(P(V_RefKGloVar), v);
    a.op(P(V_PCall, 7, 2));
    a.lit(W(V_SetKGloVar, 32), sum);
    if (check_op == V_ExistsCheck || check_op == V_SetofCheck) {
      // the body's value: whether v is 2
      a.lit(W(V_RefKGloVar), v);
      a.op(ilVPushForm(ilVMakeInlineFixnum(2)));
      a.op(P(V_PCall, 21, 2));
    }
    a.jump(W(check_op), "body");
    a.op(W(V_FormEnd, 23, 3));
    a.label("exit");
    a.op(W(V_CodeEnd, 0, 1));
    ilValue r = run(a);
    return show(r) + " " + show(ilGetValue(sum));
  };
  ilValue list = rd("(1 2 3)");
  EXPECT_EQ(loop(V_ForBegin, V_ForCheck, 0, true), "t 10");
  EXPECT_EQ(loop(V_ForeachBegin, V_ForeachCheck, list, false), "(1 2 3) 6");
  EXPECT_EQ(loop(V_ExistsBegin, V_ExistsCheck, list, false), "(2 3) 3");
  EXPECT_EQ(loop(V_SetofBegin, V_SetofCheck, list, false), "(2) 6");
  EXPECT_EQ(loop(V_ForeachBegin, V_ForeachCheck, ilNil, false), "nil 0");
  EXPECT_EQ(show(ilGetValue(v)), "outer");
}

TEST_F(lang_eval, PrimopsByCode) {
  struct Case {
    int code;
    const char* args;
    const char* expected;
  } cases[] = {
      {18, "((1 2))", "1"},
      {18, "(nil)", "nil"},
      {18, "(5)", "*Error* car: argument #1 should be a list (type template = \"l\") - 5"},
      {19, "((1 2))", "(2)"},
      {20, "(1 (2))", "(1 2)"},
      {20, "(1 2)", "*Error* cons: argument #2 should be a list (type template = \"gl\") - 2"},
      {21, "(a a)", "t"},
      {22, "(a a)", "nil"},
      {23, "((1 (2)) (1 (2)))", "t"},
      {24, "((1) (1))", "nil"},
      {25, "(nil)", "t"},
      {26, "(b ((a 1) (b 2)))", "(b 2)"},
      {26, "(b (x))", "*Error* assq: illegal assoc list element - x"},
      {27, "(b (a b c))", "(b c)"},
      {28, "(nil)", "nil"},
      {28, "(a)", "t"},
      {29, "(nil)", "t"},
      {32, "(nil)", "nil"},
      {36, "(nil)", "t"},
      {36, "((1))", "nil"},
      {37, "(5)", "t"},
      {7, "(2 3)", "5"},
      {7, "(1 2 3 4)", "10"},
      {7, "(536870911 1)", "536870912"},
      {8, "(2 5)", "-3"},
      {9, "(6 7)", "42"},
      {10, "(7 -2)", "-3"},
      {11, "(1 2)", "t"},
      {12, "(2 2)", "t"},
      {13, "(1 2)", "nil"},
      {14, "(3 2)", "t"},
      {39, "(0)", "t"},
      {7, "(1 a)", "*Error* plus: argument #2 should be a number (type template = \"n\") - a"},
      {41, "(1)", "*Error* INTERNAL: Unknown primop call code - 41"},
      {0, "(list 1 2)", "(1 2)"},
      {6, "(list 1 (2 3))", "(1 2 3)"},
      {6, "(list 1 2)", "*Error* apply: the last argument to apply must be a list - 2"},
      {6, "(evtNoSuchFunction (1))", "*Error* apply: undefined function - evtNoSuchFunction"},
      {3, "(list (4 5) (1 2 3))", "((4 1) (5 2))"},
      {3, "(list (1 2 3) (4 5))", "*Error* mapcar: multiple arg lists should be the same length - nil"},
      {3, "(list nil)", "nil"},
      {2, "(list (1 2))", "(1 2)"},
      {5, "(list (1 2))", "(((1 2)) ((2)))"},
      {4, "(list (1 2))", "(1 2)"},
      {4, "(car ((1) (2)))", "*Error* mapcan: individual result must be list - 1"},
      {1, "(car (1 2))", "(1 2)"},
  };
  Depths before;
  for (const Case& c : cases) EXPECT_EQ(outcome([&] { return primop(c.code, c.args); }), c.expected)
      << c.code << " " << c.args;
  EXPECT_TRUE(Depths() == before);
  EXPECT_FALSE(ilIsImmediate(primop(7, "(536870911 1)")));
}

TEST_F(lang_eval, ArraysAreIndexedWithinTheirBounds) {
  ilValue array = ilMakeArray(ilNil, ilNil, 10);
  ilValue a = ilIntern("evtArray");
  ilSetValue(a, array);
  auto ref = [&](const char* index) {
    return outcome([&] {
      ilVWord word = ilVMakeWord(V_PCall, 16, 2);
      iliPushKS(KS_NATIVE_CALL, word, 0);
      iliPushVS(array);
      iliPushVS(rd(index));
      return iliVEval(&iliES, nullptr, word, iliModePCall);
    });
  };
  EXPECT_EQ(ref("9"), "unbound");
  EXPECT_EQ(ref("10").substr(0, 45), "*Error* arrayref: array index out of bounds -");
  EXPECT_EQ(ref("x"), "*Error* arrayref: array index should be an integer - x");
}

TEST_F(lang_eval, MappingCallsCompiledFunctionsThroughItsFrame) {
  ilValue swap = define("evtSwap", klambda_swap());
  (void)swap;
  EXPECT_EQ(outcome([&] { return primop(3, "(evtSwap (1 2) (3 4))"); }), "((3 1) (4 2))");
  EXPECT_EQ(outcome([&] { return primop(0, "(evtSwap 1 2)"); }), "(2 1)");
  EXPECT_EQ(outcome([&] { return primop(6, "(evtSwap (1 2))"); }), "(2 1)");
  EXPECT_EQ(outcome([&] { return primop(3, "(evtSwap (1 2))"); }),
            "*Error* evtSwap: too few arguments (2 expected, 1 given) - (1)");
}

// Top-level code that assigns the in-line integer to the symbol.
std::string assign(ilValue symbol, int value) {
  Asm a;
  a.head(ilNil);
  a.begin();
  a.op(ilVMakeInlineFixnum(value));
  a.lit(W(V_SetKGloVar, 32), symbol);
  a.op(W(V_CodeEnd, 0, 1));
  return outcome([&] { return run(a); });
}

TEST_F(lang_eval, AssignmentHonoursProtectionAndGuards) {
  ilAddFuncArray(kTestRows);
  ilValue v = ilIntern("evtProtected");
  ilSetValue(v, rd("(1 2)"));
  EXPECT_EQ(assign(v, 4), "4");
  ilValue args[2] = {v, ilNil};
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("getVarWriteProtect"), 1, args)), "nil");
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("setVarWriteProtect"), 1, args)), "t");
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("setVarWriteProtect"), 1, args)), "nil");
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("getVarWriteProtect"), 1, args)), "t");
  EXPECT_EQ(assign(v, 5), "*Error* setq/set: Variable is protected and cannot be assigned to - evtProtected");
  EXPECT_EQ(show(ilGetValue(v)), "4");

  // A protected list moves to static space with the same elements.
  ilValue listed = ilIntern("evtProtectedList");
  ilSetValue(listed, rd("(1 (2 two))"));
  EXPECT_FALSE(ilIsOnStaticPage(ilGetValue(listed)));
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("setVarWriteProtect"), 1, &listed)), "t");
  EXPECT_TRUE(ilIsOnStaticPage(ilGetValue(listed)));
  EXPECT_EQ(show(ilGetValue(listed)), "(1 (2 two))");

  ilValue unbound = ilIntern("evtNeverSet");
  EXPECT_EQ(outcome([&] { return ilCallBuiltin(ilIntern("setVarWriteProtect"), 1, &unbound); }),
            "*Error* setVarWriteProtect: variable not bound - evtNeverSet");

  ilValue g = ilIntern("evtGuarded");
  ilValue guard_args[2] = {g, ilIntern("evtDouble")};
  ilCallBuiltin(ilIntern("setguard"), 2, guard_args);
  EXPECT_EQ(assign(g, 3), "6");
  EXPECT_EQ(show(ilGetValue(g)), "6");
  ilRemProp(g, ilIntern("__guard__"));
  EXPECT_EQ(assign(g, 3), "3");
  EXPECT_EQ(il::symbol_cell(g)->var_flags & 0x08, 0);
}

TEST_F(lang_eval, AnUnboundVariableIsReportedWithItsSymbol) {
  ilValue s = ilIntern("evtUnboundVar");
  Asm a;
  a.head(ilNil);
  a.begin();
  a.lit(W(V_RefKGloVar), s);
  a.op(W(V_CodeEnd, 0, 1));
  iliES.error_origin = 0;
  EXPECT_EQ(outcome([&] { return run(a); }), "*Error* eval: unbound variable - evtUnboundVar");
  EXPECT_EQ(iliES.error_origin, 3);
  ilValue args[1] = {s};
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("boundp"), 1, args)), "nil");
  ilSetValue(s, ilNil);
  EXPECT_EQ(show(ilCallBuiltin(ilIntern("boundp"), 1, args)), "t");
}

TEST_F(lang_eval, SchemeGlobalsLiveInFunctionCells) {
  ilValue fresh = ilIntern("evtSchemeVar");
  EXPECT_EQ(outcome([&] { return iliSetSchemeGlobal(fresh, ilMakeInt(1)); }), "1");
  EXPECT_EQ(outcome([&] { return iliSetSchemeGlobal(fresh, ilMakeInt(2)); }), "2");
  EXPECT_EQ(il::symbol_cell(fresh)->fn_flags & 0x80, 0x80);
  ilValue fn = define("evtSwap", klambda_swap());
  EXPECT_EQ(outcome([&] { return iliSetSchemeGlobal(fn, ilMakeInt(1)); }),
            "*Error* eval: can't update DREVO function in Scheme via assignment - evtSwap");
  EXPECT_EQ(outcome([&] { return iliSetSchemeGlobal(ilIntern("list"), ilMakeInt(1)); }),
            "*Error* eval: variable is write protected - list");
}

TEST_F(lang_eval, AKLambdaRecursionWithoutEndOverflowsAndRecovers) {
  // (defun evtDeep (n) (plus 1 (evtDeep n)))
  Asm a;
  a.head(ilIntern("evtDeep"));
  a.head(ilIntern("evtN"));
  a.begin();
  a.op(ilVMakeInlineFixnum(1));
  a.lit(P(V_RefKGloFun), ilIntern("evtDeep"));
  a.head_ref(P(V_RefKLclVar), 1);
  a.op(P(V_Call, 0, 1));
  a.op(P(V_PCall, 7, 2));
  a.op(W(V_FunEnd, 0, 1));
  ilValue deep = define("evtDeep", make_function(FK_KLambda, 1, false, 1, 0, a));
  ilValue n = ilIntern("evtN");
  ilSetValue(n, ilIntern("outer"));
  Depths before;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(outcome([&] { return call(deep, {ilMakeInt(1)}); }), "*Error* Runtime Stack Overflow!!!");
    EXPECT_EQ(iliES.ks_limit, iliES.ks_soft);
    EXPECT_TRUE(Depths() == before);
    EXPECT_EQ(show(ilGetValue(n)), "outer");
  }
}

TEST_F(lang_eval, ASecondValueStackOverflowResumesAtTheTopLevel) {
  // An endless loop of pushes.
  Asm a;
  a.head(ilNil);
  a.begin();
  a.label("loop");
  a.op(W(V_PushAcc));
  a.jump(W(V_BranchBackward), "loop");
  a.op(W(V_CodeEnd, 0, 1));
  Depths before;
  EXPECT_EQ(outcome([&] { return run(a); }),
            "*Error* Value Stack Overflow!!! (possibly due to too many args in a call, too deeply "
            "nested calls, or too large a function)");
  EXPECT_EQ(iliES.vs_limit, iliES.vs_hard);
  EXPECT_TRUE(Depths() == before);
  ilValue result = ilNil;
  capture_stderr();
  EXPECT_FALSE(ilTopLevelCall([&] { return run(a); }, &result));
  EXPECT_EQ(captured_stderr(),
            "*ERROR* Value stack (second) overflow!!! Resuming at the most recent toplevel.\n");
  EXPECT_TRUE(Depths() == before);
}

TEST_F(lang_eval, IsCallableKnowsFunctionsByEveryDesignator) {
  ilValue no_function = ilIntern("evtNotAFunction");
  ilValue autoloaded = ilIntern("evtAutoloaded");
  ilPutPropNamed(autoloaded, ilMakeString("evt.il"), "autoload");
  struct Case {
    ilValue value;
    const char* expected;
  } cases[] = {
      {ilIntern("list"), "t"},
      {ilGetFunction(ilIntern("list")), "t"},
      {rd("(lambda (x) x)"), "t"},
      {rd("(1 2)"), "nil"},
      {no_function, "nil"},
      {autoloaded, "t"},
      {ilMakeInt(3), "nil"},
  };
  for (const Case& c : cases) {
    ilValue arg = c.value;
    EXPECT_EQ(show(ilCallBuiltin(ilIntern("isCallable"), 1, &arg)), c.expected) << show(c.value);
  }
}

TEST_F(lang_eval, ANamedArrayIsAssignedWithTheVariablesProtection) {
  ilValue v = ilIntern("evtArrayName");
  ilSetValue(v, ilNil);
  ilValue protect = v;
  ilCallBuiltin(ilIntern("setVarWriteProtect"), 1, &protect);
  EXPECT_EQ(outcome([&] { return ilMakeArrayNamed(v, ilNil, 3); }),
            "*Error* setq/set: Variable is protected and cannot be assigned to - evtArrayName");
  EXPECT_EQ(ilGetValue(v), ilNil);
}

// A compiler of calls (f integer...) for the evaluation entries: the code
// goes on the VS where it runs, and a literal-stack entry is used.
ilValue* compile_call(ilValue form, ilValue, int) {
  iliPushLiteral(ilCar(form), 0);
  int n = int(ilLength(form)) - 1;
  ilValue* start = iliES.vs_top + 1;
  iliPushVS(W(V_CodeBegin, 0, n + 4));
  iliPushVS(W(V_RefKGloFun, 0, n + 3));
  for (ilValue l = ilCdr(form); l; l = ilCdr(l)) iliPushVS(ilVPushForm(ilVMakeInlineFixnum(ilGetInt(ilCar(l)))));
  iliPushVS(P(V_Call, 0, n));
  iliPushVS(W(V_CodeEnd, 0, 1));
  iliPushVS(ilCar(form));
  return start;
}

ilValue bi_eval_arg(int, ilValue* a) { return ilEval(a[0]); }

const ilBuiltinRow kEvalRows[] = {
    {"evtEvalArg", 0, nullptr, IL_LAMBDA_VEC, 1, 1, nullptr, (void*)bi_eval_arg, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

TEST_F(lang_eval, EvaluationsRunTheirCodeWhereItWasCompiled) {
  ilAddFuncArray(kEvalRows);
  iliCompileFormFn saved = iliGetCompileForm();
  iliSetCompileForm(compile_call);
  iliLiteral* literal_top = iliES.ls_top;
  Depths before;
  EXPECT_EQ(outcome([&] { return ilEval(rd("(list 1 2)")); }), "(1 2)");
  EXPECT_EQ(outcome([&] { return primop(15, "((list 3))"); }), "(3)");
  EXPECT_EQ(outcome([&] { return primop(15, "(7)"); }), "7");
  EXPECT_EQ(outcome([&] { return ilEval(ilIntern("?key")); }), "?key");
  EXPECT_EQ(outcome([&] { return ilEval(rd("(car 5)")); }),
            "*Error* car: argument #1 should be a list (type template = \"l\") - 5");
  EXPECT_TRUE(Depths() == before);
  EXPECT_EQ(iliES.ls_top, literal_top);

  // A go inside a nested evaluation cannot reach a prog of the outer one.
  Asm goer;
  goer.head(ilIntern("evtGoer"));
  goer.begin();
  goer.lit(W(V_ProgGo, 31), ilIntern("there"));
  goer.op(W(V_FunEnd, 0, 1));
  define("evtGoer", make_function(FK_KLambda, 0, false, 0, 0, goer));
  Asm outer;
  outer.head(ilIntern("evtOuterProg"));
  outer.begin();
  outer.op(W(V_ProgBegin, 0, 0));
  outer.jump(W(V_ProgLabel), "there");
  outer.jump(W(V_BranchForward), "end");
  outer.label("there");
  outer.op(W(V_ProgLabel));
  outer.head(ilIntern("there"));
  outer.lit(W(V_RefKGloFun), ilIntern("evtEvalArg"));
  outer.lit(P(V_LoadLiteral, 33), rd("(evtGoer)"));
  outer.op(P(V_Call, 0, 1));
  outer.op(W(V_ProgEnd, 0, 2));
  outer.label("end");
  outer.op(W(V_FunEnd, 0, 1));
  ilValue fn = make_function(FK_KLambda, 0, false, 0, 0, outer);
  EXPECT_EQ(outcome([&] { return call(fn, {}); }),
            "*Error* go: target label cannot be in a different eval activation - there");
  EXPECT_TRUE(Depths() == before);
  iliSetCompileForm(saved);
}

}  // namespace
