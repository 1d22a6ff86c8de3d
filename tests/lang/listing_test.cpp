// Code vectors read back: the decompiler on hand-assembled functions, the
// instruction listing, the form scanners, debug names and coverage counters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/capture.h"
#include "lang/lib/printer.h"
#include "lang/core/cells.h"
#include "lang/core/compiler.h"
#include "lang/core/il.h"
#include "lang/core/listing.h"
#include "lang/core/toplevel.h"
#include "lang/core/vcode.h"
#include "lang/lib/protect.h"
#include "lang/lib/system.h"

namespace {

class lang_listing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ilInitLisp();
    // Forms are compared as lists, not in the printer's infix notation.
    ilPrinterSwitchState().printinfix = false;
  }
};

// Syntax codes used by the fixtures.
enum { kIf = 10, kThen = 11, kElse = 12, kCond = 19, kFor = 22, kSetq = 32, kQuote = 33,
       kLet = 78, kClause = 82 };

ilValue I(int op, int b = 0, int w = 0) { return ilValue(ilVMakeWord(op, b, w)); }
ilValue P(int op, int b = 0, int w = 0) { return ilValue(ilVPushForm(ilVMakeWord(op, b, w))); }
ilValue Fix(int64_t n) { return ilValue(ilVMakeInlineFixnum(n)); }
ilValue PFix(int64_t n) { return ilValue(ilVPushForm(ilVMakeInlineFixnum(n))); }
ilValue Cov(int n) { return ilValue(ilVMakeWord(V_TCovHitCount, 0, 0) + (uint32_t(n) << 8)); }
ilValue S(const char* name) { return ilIntern(name); }

// A function object of the kind and shape over the words; the entry is the
// given index.
ilValue make_fn(int kind, int shape, int required, int optional, const std::vector<ilValue>& words,
                int entry) {
  ilValue f = ilMakeFunObj(kind, 0);
  auto* c = reinterpret_cast<il::FunObjCell*>(f);
  c->kind_shape = uint8_t(c->kind_shape | shape);
  c->required = uint16_t(required);
  c->optional = uint8_t(optional);
  ilSetFunObjCode(f, int(words.size()), words.data());
  c->entry = c->code + entry;
  return f;
}

std::string show(ilValue v) { return ilPrintToString(v); }

std::string error_of(const std::function<ilValue()>& fn) {
  ilValue result;
  if (ilErrSet(fn, false, &result)) return "no error: " + show(result);
  ilValue e = ilGetProp(S("errset"), S("errset"));
  ilValue m = ilCar(ilCdr(ilCdr(ilCdr(ilCdr(e)))));
  return ilGetString(ilCar(m));
}

constexpr int kRequiredOnly = 0x10, kOptional = 0x20, kRest = 0x40, kTemplate = 0x80;

struct DecompCase {
  const char* what;
  std::function<ilValue()> make;
  const char* source;
};

TEST_F(lang_listing, DecompilingGivesBackTheSourceForms) {
  const DecompCase cases[] = {
      {"if with two arms",
       [] {
         return make_fn(FK_KLambda, kRequiredOnly, 1, 0,
                        {ilNil, S("x"), I(V_CodeBegin, 0, 2), I(V_RefKLclVar, 0, -2),
                         I(V_BranchIfNil, 0, 3), Fix(1), I(V_BranchForward, 0, 2), Fix(2),
                         I(V_EndReturn, kIf, 3), I(V_FunEnd, 0, 1)},
                        2);
       },
       "(lambda (x) (if x 1 2))"},
      {"then and else come back in place",
       [] {
         return make_fn(FK_KLambda, kRequiredOnly, 1, 0,
                        {ilNil, S("x"), I(V_CodeBegin, 0, 2), I(V_RefKLclVar, 0, -2),
                         I(V_BranchIfNil, kThen, 3), Fix(1), I(V_BranchForward, kElse, 2), Fix(2),
                         I(V_EndReturn, kIf, 5), I(V_FunEnd, 0, 1)},
                        2);
       },
       "(lambda (x) (if x then 1 else 2))"},
      {"call with a quoted literal, pushes fused",
       [] {
         return make_fn(FK_KLambda, kRequiredOnly, 1, 0,
                        {ilNil, S("x"), I(V_CodeBegin, 0, 3), I(V_RefKGloFun, 0, 5),
                         P(V_RefKLclVar, 0, -3), P(V_LoadLiteral, kQuote, 4), I(V_TailCall, 0, 2),
                         I(V_FunEnd, 0, 1), S("foo"), S("a")},
                        2);
       },
       "(lambda (x) (foo x (quote a)))"},
      {"for loop restored from its assignment",
       [] {
         return make_fn(FK_KLambda, 0, 0, 0,
                        {ilNil, I(V_CodeBegin, 0, 3), Fix(10), PFix(1),
                         I(V_ForBegin, 0, 6), I(V_SetKGloVar, kSetq, 7), I(V_RefKGloFun, 0, 7),
                         P(V_RefKGloVar, 0, 5), I(V_Call, 0, 1), I(V_ForCheck, 0, -4),
                         I(V_EndReturn, kFor, 3), I(V_FunEnd, 0, 1), S("i"), S("print")},
                        1);
       },
       "(lambda nil (for i 1 10 (print i)))"},
      {"cond clauses are plain lists",
       [] {
         return make_fn(FK_KLambda, kRequiredOnly, 1, 0,
                        {ilNil, S("x"), I(V_CodeBegin, 0, 1), I(V_RefKLclVar, 0, -2),
                         I(V_BranchIfNil, 0, 3), Fix(1), I(V_FormEnd, kClause, 2),
                         I(V_LoadT, 0, 0), Fix(2), I(V_FormEnd, kClause, 2),
                         I(V_EndReturn, kCond, 2), I(V_FunEnd, 0, 1)},
                        2);
       },
       "(lambda (x) (cond (x 1) (t 2)))"},
      {"optional defaults, rest and template",
       [] {
         return make_fn(FK_KLambda, kOptional | kRest | kTemplate, 1, 2,
                        {ilNil, S("x"), S("y"), S("z"), S("r"), ilValue(ilVOptionalMarker), ilNil,
                         S("s"), ilMakeString("xgg"), I(V_CodeBegin, 2, 1),
                         I(V_KDefaultsEnd, 0, 4), I(V_LoadNil, 0, 0), I(V_FunEnd, 0, 1)},
                        9);
       },
       "(lambda (x \\@optional y (z (quote s)) \\@rest r \"xgg\") nil)"},
      {"a macro takes the whole form",
       [] {
         return make_fn(FK_Macro, 0, 0, 0,
                        {ilNil, S("form"), I(V_CodeBegin, 0, 1), I(V_RefKLclVar, 0, -2),
                         I(V_FunEnd, 0, 1)},
                        2);
       },
       "(macro (form) form)"},
      {"an implicit nil leaves no form",
       [] {
         return make_fn(FK_KLambda, 0, 0, 0,
                        {ilNil, I(V_CodeBegin, 0, 1), Fix(3), I(V_LoadNil, 81, 0),
                         I(V_FunEnd, 0, 1)},
                        1);
       },
       "(lambda nil 3)"},
  };
  // Under the gcstress switch every cons collects, so a form the decompiler
  // holds only while it builds the enclosing one must still be reachable.
  for (bool stress : {false, true}) {
    for (const auto& c : cases) {
      ilValue fn = c.make();
      ilSetGCStress(stress);
      std::string got = show(iliVcodeDecomp(fn, -1, -1, false));
      ilSetGCStress(false);
      EXPECT_EQ(got, c.source) << c.what << (stress ? " (collecting on every cons)" : "");
    }
  }
}

TEST_F(lang_listing, LetComesBackFromItsInnerLambda) {
  ilValue inner = make_fn(FK_SLambda, kRequiredOnly, 2, 0,
                          {ilNil, S("a"), S("b"), I(V_CodeBegin, 0, 1), I(V_RefSLclVar, 0, 2),
                           I(V_FunEnd, 0, 1)},
                          3);
  ilValue outer = make_fn(FK_SLambda, 0, 0, 0,
                          {ilNil, I(V_CodeBegin, 0, 3), I(V_LoadFunction, 0, 5), PFix(1),
                           P(V_LoadNil, 0, 0), I(V_Call, kLet, 2), I(V_FunEnd, 0, 1), inner},
                          1);
  for (bool stress : {false, true}) {
    ilSetGCStress(stress);
    std::string got = show(iliVcodeDecomp(outer, -1, -1, false));
    ilSetGCStress(false);
    EXPECT_EQ(got, "(lambda nil (let ((a 1) b) b))") << (stress ? "collecting on every cons" : "");
  }
}

// A decompiling tool's callback may collect outright (gc), which no holding
// off prevents: the computed defaults, rebuilt before the body whose forms
// the callback sees, must still be whole when the cells the collection
// freed are made again.
TEST_F(lang_listing, ACollectionInADecompilationCallbackKeepsTheDefaults) {
  ilEvalString("(defun lsDefaulted (x @optional (y (list x (list x 2))) (z (list (list y 3) x))) (list (list y z) (list x y)))");
  ilEvalString("(lsDefaulted 1)");  // compiles the deferred body
  ilValue got = ilEvalString(
      "(_ilCustomDecomp 'lsDefaulted (lambda (d i o w form) (gc) (for i 1 300 (list i i i)) form) 732807390)");
  EXPECT_EQ(show(got),
            "((lambda (x \\@optional (y (list x (list x 2))) (z (list (list y 3) x))) (list (list y z) (list x y))))");
}

TEST_F(lang_listing, BrokenCodeIsReportedAndLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::vector<ilValue> words;
    const char* error;
  } cases[] = {
      {"a call without its operands", {ilNil, I(V_CodeBegin, 0, 1), I(V_TailCall, 0, 1), I(V_FunEnd, 0, 1)},
       "*Error* iliVcodeDecomp: 2 forms expected but 0 available on VS (TailCall)"},
      {"a push form names its prefix",
       {ilNil, I(V_CodeBegin, 0, 1), Fix(1), P(V_PCall, 1, 3),
        I(V_FunEnd, 0, 1)},
       "*Error* iliVcodeDecomp: 3 forms expected but 1 available on VS (Push&PCall)"},
      {"two forms left for one body", {ilNil, I(V_CodeBegin, 0, 1), Fix(1), Fix(2), I(V_FunEnd, 0, 1)},
       "*Error* iliVcodeDecomp: other than one form left on VS"},
  };
  for (auto& c : cases) {
    ilValue fn = make_fn(FK_KLambda, 0, 0, 0, c.words, 1);
    EXPECT_EQ(error_of([&] { return iliVcodeDecomp(fn, -1, -1, false); }), c.error) << c.what;
    // The collector, held off while forms are rebuilt, is free again.
    EXPECT_EQ(ilGetValue(S("gcdisable")), ilNil) << c.what;
  }
  ilValue constructor = make_fn(FK_CLambda, 0, 0, 0, {ilNil, I(V_CodeBegin), I(V_FunEnd, 0, 0)}, 1);
  EXPECT_EQ(error_of([&] { return iliVcodeDecomp(constructor, -1, -1, false); }),
            "*Error* iliVcodeDecomp: decompilation of class constructor is not supported");
  // A failure part-way leaves the next decompilation unaffected.
  ilValue good = make_fn(FK_KLambda, 0, 0, 0, {ilNil, I(V_CodeBegin, 0, 1), Fix(7), I(V_FunEnd, 0, 1)}, 1);
  EXPECT_EQ(show(iliVcodeDecomp(good, -1, -1, false)), "(lambda nil 7)");
  EXPECT_EQ(ilGetValue(S("gcdisable")), ilNil) << "after a decompilation that succeeded";
}

TEST_F(lang_listing, ListingPrintsOneLinePerWordByClass) {
  ilValue fn = make_fn(FK_KLambda, 0, 0, 0,
                       {ilNil, I(V_CodeBegin, 0, 4), I(V_BranchIfNil, kThen, 3), Fix(-5),
                        P(V_Call, 0, 2), I(V_TCovHitCount) + (7 << 8), I(V_FunEnd, 0, 1),
                        S("lit")},
                       1);
  std::string out;
  iliVcodeListRange(fn, 0, 7, out);
  EXPECT_EQ(out,
            "     0: Literal                  nil\n"
            "     1: CodeBegin                0           4         \n"
            "     2: BranchIfNil              then        3         \n"
            "     3: InlineFixnum             -5\n"
            "     4: Push&Call                            2         \n"
            "     5: TCovHitCount             7         \n"
            "     6: FunEnd                   0           1         \n"
            "     7: Literal                  lit\n");
}

// (g (f)) in debug code, the outer form on line 10 and the inner on 11.
ilValue nested_calls_fn() {
  return make_fn(FK_KLambda, 0, 0, 0,
                 {ilNil, I(V_CodeBegin, 0, 4), I(V_DebugEnterFun, 0, 1),
                  I(V_DebugFormBegin, 0, 10), I(V_RefKGloFun, 0, 7), I(V_DebugFormBegin, 0, 11),
                  I(V_RefKGloFun, 0, 4), I(V_Call, 0, 0), I(V_Call, 0, 1),
                  I(V_DebugExitFun, 0, 1), S("f"), S("g")},
                 1);
}

TEST_F(lang_listing, FormScannersBalanceDebugMarkers) {
  // The outer form's end is the outer call.
  ilValue fn = nested_calls_fn();
  EXPECT_EQ(FindMatchingFormEnd(fn, 3), 8);
  EXPECT_EQ(FindMatchingFormEnd(fn, 5), 7);
  EXPECT_EQ(FindMatchingFormBegin(fn, 7), 5);
  EXPECT_EQ(FindMatchingFormBegin(fn, 8), 3);
  EXPECT_EQ(FindFormLevel(fn, 3), 0);
  EXPECT_EQ(FindFormLevel(fn, 5), 1);
  EXPECT_EQ(iliVcodeNextFormEnd(fn, 2, 0), 9);
  EXPECT_EQ(error_of([&] { return ilMakeInt(FindMatchingFormEnd(fn, 4)); }),
            "*Error* INTERNAL: FindMatchingFormEnd starts at bad op");
}

// A position inside a form finds that form's range and line, not the line
// of the last inner form before it.
TEST_F(lang_listing, AFramePositionFindsItsFormAndLine) {
  ilValue fn = nested_calls_fn();
  struct Case {
    int pos, first, last, line;
  };
  const Case cases[] = {
      {7, 6, 7, 11},  // the inner call: its function and itself
      {8, 4, 8, 10},  // the outer call takes the inner form as its argument
      {4, 4, 4, 10},  // a value alone is one form
      {5, 5, 6, 11},  // a form's marker: the line it carries
  };
  for (const Case& c : cases) {
    int first = -1, last = -1;
    iliVcodeFindForm(fn, c.pos, 1, &first, &last);
    EXPECT_EQ(first, c.first) << "at " << c.pos;
    EXPECT_EQ(last, c.last) << "at " << c.pos;
    EXPECT_EQ(iliVcodeLineAt(fn, c.pos), c.line) << "at " << c.pos;
  }
  // The stopped frame reads its line from its saved position.
  auto* code = reinterpret_cast<il::FunObjCell*>(fn)->code;
  iliFrame* frame = iliPushKS(0, uintptr_t(code + 8), uintptr_t(fn));
  iliPushKS(KS_BINDING, uintptr_t(S("g")), uintptr_t(ilNil));
  EXPECT_EQ(iliVcodeDecompLineNumber(nullptr), 10);
  EXPECT_EQ(show(iliVcodeFrameForm(*frame)), "(g (f))");
  frame->a = uintptr_t(code + 7);
  EXPECT_EQ(iliVcodeDecompLineNumber(frame), 11);
  EXPECT_EQ(show(iliVcodeFrameForm(*frame)), "(f)");
  iliPopKS();
  iliPopKS();
  // Above the stack's bottom there is no call frame to read.
  iliPushKS(KS_BOTTOM, 0, 0);
  capture_stdout();
  capture_stderr();
  int none = iliVcodeDecompLineNumber(nullptr);
  std::string said = captured_stdout() + captured_stderr();
  iliPopKS();
  EXPECT_EQ(none, 0);
  EXPECT_NE(said.find("iliVcodeDecompLineNumber: Not a call frame"), std::string::npos) << said;
  // Code without debug markers has no lines.
  ilValue plain = make_fn(FK_KLambda, 0, 0, 0,
                          {ilNil, I(V_CodeBegin, 0, 4), I(V_RefKGloFun, 0, 4), I(V_Call, 0, 0),
                           I(V_FunEnd, 0, 0), S("f")},
                          1);
  EXPECT_EQ(iliVcodeLineAt(plain, 3), 0);
}

TEST_F(lang_listing, DebugNamesComeFromTheOwnerWord) {
  ilValue sym_fn = make_fn(FK_KLambda, 0, 0, 0, {S("named"), I(V_CodeBegin), I(V_FunEnd)}, 1);
  ilValue pair_fn = make_fn(FK_KLambda, 0, 0, 0, {ilList2(ilNil, S("inner")), I(V_CodeBegin), I(V_FunEnd)}, 1);
  ilValue anon = make_fn(FK_KLambda, 0, 0, 0, {ilNil, I(V_CodeBegin), I(V_FunEnd)}, 1);
  EXPECT_EQ(iliGetDebugName(sym_fn), S("named"));
  EXPECT_EQ(iliGetDebugName(pair_fn), S("inner"));
  EXPECT_EQ(iliGetDebugName(anon), S("unknown"));
  EXPECT_EQ(iliSetDebugName(anon, S("given")), S("given"));
  EXPECT_EQ(iliGetDebugName(anon), S("given"));
  // A name still bound to this function is kept.
  ilPutd(S("kept_name"), sym_fn);
  ilValue kept = make_fn(FK_KLambda, 0, 0, 0, {S("kept_name"), I(V_CodeBegin), I(V_FunEnd)}, 1);
  ilPutd(S("kept_name"), kept);
  EXPECT_EQ(iliSetDebugName(kept, S("other")), S("kept_name"));
}

TEST_F(lang_listing, CoverageCountersAddAndSaturate) {
  ilValue fn = make_fn(FK_KLambda, 0, 0, 0,
                       {S("cov3"), I(V_CodeBegin), Cov(0), Cov(5), Cov(1), I(V_FunEnd)},
                       1);
  int total = 0, unhit = 0;
  ilValue list = ilList4(fn, ilNil, ilNil, ilNil);
  iliTCovGetCounts(list, ilNil, &total, &unhit);
  EXPECT_EQ(show(list), "(cov3 0 5 1)");
  EXPECT_EQ(total, 3);
  EXPECT_EQ(unhit, 1);
  // The old list is added; names that differ only in trailing digits agree.
  ilValue again = ilList4(fn, ilNil, ilNil, ilNil);
  ilValue old = ilList4(S("cov12"), ilMakeInt(2), ilMakeInt(0), ilMakeInt(16777215));
  iliTCovGetCounts(again, old, &total, &unhit);
  EXPECT_EQ(show(again), "(cov3 2 5 16777215)");
  EXPECT_EQ(unhit, 0);
  // A list of another function is left as it is.
  ilValue other = ilList4(fn, ilNil, ilNil, ilNil);
  capture_stderr();
  iliTCovGetCounts(other, ilList2(S("elsewhere"), ilMakeInt(1)), &total, &unhit);
  EXPECT_NE(captured_stderr().find("function names mismatch"), std::string::npos);
  EXPECT_EQ(ilCar(other), fn);
  // Stored counts saturate at the counter's limit.
  EXPECT_EQ(iliTCovAddCount(fn, 16777215, true), 16777215);
  EXPECT_EQ(iliTCovAddCount(fn, 1, true), 16777215);
  EXPECT_EQ(iliTCovAddCount(fn, 3, false), 8);
}

std::vector<std::string> walked;
ilValue record_word(ilValue args) {
  std::string line = show(args);
  walked.push_back(line.substr(1, line.size() - 2));
  return ilGetInt(ilCar(args)) >= 4 ? ilNil : ilSymT();
}

TEST_F(lang_listing, InspectionBuiltinsWalkAndReadTheCode) {
  ilValue fn = make_fn(FK_KLambda, 0, 0, 0,
                       {S("walked"), I(V_CodeBegin, 0, 2), I(V_LoadNil), P(V_LoadT, 0, 0),
                        I(V_FunEnd, 0, 1), S("never")},
                       1);
  ilValue recorder = ilDefineBuiltin("test_record_word", (void*)record_word, 0, 4, nullptr);
  (void)recorder;
  walked.clear();
  ilValue args[3] = {fn, S("test_record_word"), ilMakeInt(-1)};
  args[1] = ilGetFunction(S("test_record_word"));
  EXPECT_EQ(ilCallBuiltin(S("_ilFunVCodeWalk"), 3, args), ilSymT());
  // From the entry; a Push& form is given as minus its base opcode plus one;
  // the walk stops when the function answers nil.
  EXPECT_EQ(walked, (std::vector<std::string>{"1 32 0 2", "2 64 0 0", "3 -66 0 0", "4 34 0 1"}));
  ilValue ref[2] = {fn, ilMakeInt(5)};
  EXPECT_EQ(ilCallBuiltin(S("_ilFunVCodeRef"), 2, ref), S("never"));
  ref[1] = ilMakeInt(4);
  EXPECT_EQ(ilGetInt(ilCallBuiltin(S("_ilFunVCodeRef"), 2, ref)), int64_t(ilVMakeWord(V_FunEnd, 0, 1)));
  ref[1] = ilMakeInt(6);
  EXPECT_EQ(error_of([&] { return ilCallBuiltin(S("_ilFunVCodeRef"), 2, ref); }),
            "*Error* _ilFunVCodeRef: index out of bound");
  EXPECT_STREQ(ilFunctionName(fn), "walked");
}

TEST_F(lang_listing, ParameterWalkTakesTemplateLettersInOrder) {
  ilDefineBuiltin("test_record_param", (void*)record_word, 0, 5, nullptr);
  ilValue recorder = ilGetFunction(S("test_record_param"));
  struct Case {
    const char* what;
    int shape;
    ilValue templ;
    std::vector<std::string> walked;
  } cases[] = {
      {"no template: g, and l for the rest", kOptional | kRest, ilNil,
       {"1 t g x", "2 \\@optional g y", "3 \\@rest l r"}},
      {"a short template keeps its last letter", kOptional | kRest | kTemplate, ilMakeString("sx"),
       {"1 t s x", "2 \\@optional x y", "3 \\@rest x r"}},
      {"key parameters", 0x30, ilNil, {"1 t g x", "2 \\@key g y"}},
  };
  for (auto& c : cases) {
    bool rest = c.shape & kRest;
    std::vector<ilValue> words = {ilNil, S("x"), S("y")};
    if (rest) words.push_back(S("r"));
    words.push_back(ilValue(ilVOptionalMarker));
    if ((c.shape & 0x30) == 0x30) words.push_back(S("?y"));
    words.push_back(ilNil);
    words.push_back(c.templ);
    int entry = int(words.size());
    words.insert(words.end(), {I(V_CodeBegin, 1, 1), I(V_KDefaultsEnd, 0, 2), I(V_LoadNil), I(V_FunEnd, 0, 1)});
    ilValue fn = make_fn(FK_KLambda, c.shape, 1, 1, words, entry);
    walked.clear();
    ilValue args[2] = {fn, recorder};
    EXPECT_EQ(ilCallBuiltin(S("_ilFunCteWalk"), 2, args), ilSymT()) << c.what;
    EXPECT_EQ(walked, c.walked) << c.what;
    ilValue look[2] = {fn, S("y")};
    EXPECT_EQ(ilCallBuiltin(S("_ilFunCteLookup"), 2, look), ilMakeInt(2)) << c.what;
    look[1] = S("absent");
    EXPECT_EQ(ilCallBuiltin(S("_ilFunCteLookup"), 2, look), ilNil) << c.what;
  }
}

TEST_F(lang_listing, DumpListsTheHeadAsLiteralsBeforeTheCode) {
  ilValue fn = make_fn(FK_KLambda, 0, 0, 0, {ilNil, I(V_CodeBegin, 0, 1), Fix(4), I(V_FunEnd, 0, 1)}, 1);
  EXPECT_EQ(iliVcodeDump(fn),
            "Code vector for function '(anonymous)' (KLambda[0x9/0x0], nreq=0, nopt=0):\n\n"
            "     0: Literal                  nil\n"
            "     1: CodeBegin                0           1         \n"
            "     2: InlineFixnum             4\n"
            "     3: FunEnd                   0           1         \n");
}

ilValue plain_fn(const char* owner) {
  return make_fn(FK_KLambda, 0, 0, 0, {S(owner), I(V_CodeBegin, 0, 1), Fix(1), I(V_FunEnd, 0, 1)}, 1);
}

ilValue call1(const char* fn, ilValue arg) { return ilCallBuiltin(S(fn), 1, &arg); }

// A status switch as a case found it, set again when the case ends however
// it ends: the cases of this program share one interpreter, in any order.
// Keep debugMode after writeProtectAll, which it sets: it goes back first.
struct kept_switch {
  const char* name;
  ilValue found;
  explicit kept_switch(const char* n) : name(n), found(ilStatus(n)) {}
  ~kept_switch() { iliSetStatus(name, found); }
};

TEST_F(lang_listing, WriteProtectionGuardsRedefinition) {
  kept_switch protect_all("writeProtectAll");
  ilValue f = S("guarded_fn");
  iliCheckedDefine(f, plain_fn("guarded_fn"), ilNil, 0);
  EXPECT_EQ(call1("getFnWriteProtect", f), ilNil);
  EXPECT_EQ(call1("setFnWriteProtect", f), ilSymT());
  EXPECT_EQ(call1("getFnWriteProtect", f), ilSymT());
  // Already protected: nothing changes.
  ilValue held = ilGetFunction(f);
  EXPECT_EQ(call1("setFnWriteProtect", f), ilNil);
  EXPECT_EQ(ilGetFunction(f), held);
  // The switch's value is what a definition meets, def and putd alike:
  // with writeProtectAll off the redefinition goes through (def with its
  // note), with it on both are refused and the function stays.
  for (bool enforced : {false, true}) {
    iliSetStatus("writeProtectAll", enforced ? ilSymT() : ilNil);
    ASSERT_EQ(iliGetEnforceProtect(), enforced);
    ilValue before = ilGetFunction(f);
    capture_stdout();
    std::string def_error = error_of([&] { return iliCheckedDefine(f, plain_fn("guarded_fn"), ilNil, 0); });
    std::string def_said = captured_stdout();
    ilValue put_args[2] = {f, plain_fn("guarded_fn")};
    std::string putd_error = error_of([&] { return ilCallBuiltin(S("putd"), 2, put_args); });
    if (enforced) {
      EXPECT_EQ(def_error, "*Error* def: function is write protected and cannot be redefined");
      EXPECT_EQ(putd_error, "*Error* putd: function is write protected and cannot be redefined");
      EXPECT_EQ(ilGetFunction(f), before);
    } else {
      EXPECT_EQ(def_error.rfind("no error", 0), 0u) << def_error;
      EXPECT_EQ(def_said, "function guarded_fn redefined\n");
      EXPECT_EQ(putd_error.rfind("no error", 0), 0u) << putd_error;
      EXPECT_EQ(ilGetFunction(f), put_args[1]);
    }
    EXPECT_EQ(call1("getFnWriteProtect", f), ilSymT()) << "enforced " << enforced;
  }
  // A protected built-in cannot be replaced, whatever the switches say.
  EXPECT_EQ(call1("setFnWriteProtect", S("car")), ilNil);
  EXPECT_EQ(error_of([&] { return iliCheckedDefine(S("car"), plain_fn("car"), ilNil, 0); }),
            "*Error* def: given function is internal and cannot be redefined");
  EXPECT_EQ(error_of([&] { return call1("clearFnWriteProtect", S("car")); }),
            "*Error* clearFnWriteProtect: given function is internal and can not be redefined");
  EXPECT_EQ(call1("clearFnWriteProtect", f), ilSymT());
  EXPECT_EQ(call1("getFnWriteProtect", f), ilNil);
  // An autoloadable symbol without a function can be protected.
  ilValue lazy = S("lazy_fn");
  EXPECT_EQ(error_of([&] { return call1("setFnWriteProtect", lazy); }),
            "*Error* setFnWriteProtect: function not defined or autoloadable");
  ilPutProp(lazy, ilMakeString("lazy.il"), S("autoload"));
  EXPECT_EQ(call1("setFnWriteProtect", lazy), ilSymT());
  EXPECT_EQ(error_of([&] { return call1("clearFnWriteProtect", ilMakeInt(3)); }),
            "*Error* clearFnWriteProtect: argument not a symbol");
}

TEST_F(lang_listing, DefineMovesBetweenFunctionsAndSchemeVariables) {
  ilValue v = S("shared_name");
  iliCheckedDefine(v, plain_fn("shared_name"), ilNil, 0);
  capture_stdout();
  iliCheckedDefine(v, ilMakeInt(42), ilNil, 1);
  std::string warned = captured_stdout();
  EXPECT_NE(warned.find("redefining DREVO function shared_name to be Scheme variable"), std::string::npos);
  EXPECT_EQ(ilGetInt(ilGetFunction(v)), 42);
  capture_stdout();
  iliCheckedDefine(v, ilMakeInt(43), ilNil, 1);
  EXPECT_EQ(captured_stdout(), "variable shared_name redefined\n");
  EXPECT_EQ(error_of([&] { return iliCheckedDefine(v, ilMakeInt(1), ilNil, 0); }),
            "*Error* def: not a function object");
  // A definition names its function.
  ilValue fn = plain_fn("other");
  capture_stdout();
  iliCheckedDefine(v, fn, ilNil, 0);
  EXPECT_NE(captured_stdout().find("redefining Scheme variable shared_name to be DREVO function"),
            std::string::npos);
  EXPECT_EQ(iliGetDebugName(ilGetFunction(v)), v);
  EXPECT_EQ(ilGetFunction(v), fn);
}

TEST_F(lang_listing, CheckedListLengths) {
  ilValue circular = ilList3(ilMakeInt(1), ilMakeInt(2), ilMakeInt(3));
  ilValue last = ilCdr(ilCdr(circular));
  const struct {
    const char* what;
    ilValue list;
    long length;
  } cases[] = {
      {"empty", ilNil, 0},
      {"three elements", ilList3(ilMakeInt(1), ilMakeInt(2), ilMakeInt(3)), 3},
      {"dotted pair", ilCons(ilMakeInt(1), ilMakeInt(2)), -1},
      {"dotted after two", ilCons(ilMakeInt(1), ilCons(ilMakeInt(2), ilMakeInt(3))), -1},
      {"not a list", ilMakeInt(5), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ilListLengthChecked(c.list), c.length) << c.what;
  ilRplacd(last, circular);
  EXPECT_EQ(ilListLengthChecked(circular), -2);
  ilRplacd(last, ilNil);
  ilValue self = ilCons(ilNil, ilNil);
  ilRplacd(self, self);
  EXPECT_EQ(ilListLengthChecked(self), -2);
}

ilValue damaged = ilNil;

TEST_F(lang_listing, HeapCheckOfAFreshInterpreterIsQuiet) {
  capture_stdout();
  capture_stderr();
  EXPECT_EQ(ilCallBuiltin(S("ilCheck"), 0, nullptr), ilSymT());
  EXPECT_EQ(captured_stderr(), "");
  EXPECT_EQ(captured_stdout(), "");
  // A damaged cell is reported and fails the check, which goes on.
  damaged = ilMakeString("soon without text");
  IL_PROTECT(damaged);
  char* text = il::string_cell(damaged)->chars;
  il::string_cell(damaged)->chars = nullptr;
  capture_stdout();
  EXPECT_EQ(ilCallBuiltin(S("ilCheck"), 0, nullptr), ilNil);
  EXPECT_NE(captured_stdout().find("has NULL value"), std::string::npos);
  il::string_cell(damaged)->chars = text;
  IL_UNPROTECT(damaged);
  EXPECT_EQ(call1("_iliClosurep", plain_fn("x")), ilNil);
  EXPECT_EQ(call1("_iliFunObjectp", plain_fn("x")), ilSymT());
}

// A user type whose check, run by the heap check after its collection, plants
// one fault in the free lists, as a type's native code writing through a
// pointer to an object already collected would; the free-list step must name
// it.  Each fault is taken back before the next one.
std::function<void()> plant_fault;

bool planting_check(ilValue) {
  if (plant_fault) std::exchange(plant_fault, nullptr)();
  return true;
}

std::string text_of(const char* format, unsigned long a, long b = 0, long c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

ilValue free_list_witness = ilNil;

TEST_F(lang_listing, HeapCheckNamesEachFaultOfAUserTypesFreeList) {
  ilMethodTable* planting = ilMakeMethodTable(0);
  planting->slot[IL_M_CHECK] = reinterpret_cast<ilMethod>(planting_check);
  const int a = ilRegisterType("freeListPlanted", 24, planting);
  const int b = ilRegisterType("freeListOther", 24, ilMakeMethodTable(0));
  free_list_witness = ilMakeUserObject(a);
  IL_PROTECT(free_list_witness);
  for (int i = 0; i < 4; ++i) ilMakeUserObject(a), ilMakeUserObject(b);
  il::TypeRecord& ra = il::heap.users[a];
  il::TypeRecord& rb = il::heap.users[b];
  auto last_of = [](il::TypeRecord& r) {
    il::FreeCell* f = r.free_list;
    while (f->next) f = f->next;
    return f;
  };
  il::FreeCell off_heap{};
  off_heap.type = IL_FREE;
  il::FreeCell* linked = nullptr;
  uint8_t kept_id = uint8_t(a);
  // The first free cell of one list moves to the head of the other, counts and all.
  auto move_head = [](il::TypeRecord& from, il::TypeRecord& to) {
    il::FreeCell* moved = from.free_list;
    from.free_list = moved->next, --from.free_count;
    moved->next = to.free_list, to.free_list = moved, ++to.free_count;
  };
  // The list's last cell links back to its first.
  auto run_back = [&](il::TypeRecord& r, long type) {
    linked = last_of(r);
    linked->next = r.free_list;
    return text_of("IL free count %ld is wrong -- %ld:", r.free_count, type);
  };
  auto address = [](const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); };
  const struct {
    const char* what;
    std::function<std::string()> plant;  // answers the line it expects
    std::function<void()> repair;
  } cases[] = {
      {"a live cell on the free list",
       [&] {
         // Written as the type's code would fill an object of its own.
         ra.free_list->type = IL_OTHER;
         std::swap(ra.free_list->pad[0], kept_id);
         return text_of("good UT cell? %lx is on free list", address(ra.free_list));
       },
       [&] {
         ra.free_list->type = IL_FREE;
         std::swap(ra.free_list->pad[0], kept_id);
       }},
      {"a link off the heap",
       [&] {
         linked = last_of(ra);
         linked->next = &off_heap;
         return text_of("UT free list out of range %lx (%lx)", address(&off_heap), a);
       },
       [&] { linked->next = nullptr; }},
      {"a cell of another type",
       [&] {
         move_head(rb, ra);
         return text_of("wrong UT type in free list %ld %ld", a, b);
       },
       [&] { move_head(ra, rb); }},
      {"a list that runs back into itself", [&] { return run_back(ra, a); }, [&] { linked->next = nullptr; }},
      {"a built-in type's list that runs back into itself", [&] { return run_back(il::heap.types[IL_LIST], IL_LIST); },
       [&] { linked->next = nullptr; }},
      {"a count the list does not hold",
       [&] {
         ++ra.free_count;
         long walked = ra.free_count - 1;
         return text_of("IL free count %ld is wrong -- %ld:%ld", ra.free_count, a, walked);
       },
       [&] { --ra.free_count; }},
  };
  for (const auto& c : cases) {
    std::string expected;
    plant_fault = [&] { expected = c.plant(); };
    capture_stdout();
    capture_stderr();
    ilValue answer = ilCallBuiltin(S("ilCheck"), 0, nullptr);
    std::string printed = captured_stdout() + captured_stderr();
    c.repair();
    EXPECT_EQ(answer, ilNil) << c.what;
    ASSERT_FALSE(expected.empty()) << c.what;
    EXPECT_NE(printed.find(expected), std::string::npos) << c.what << "\n" << printed;
    EXPECT_EQ(printed.find("WARNING", printed.find("WARNING") + 1), std::string::npos) << c.what << "\n" << printed;
    // Sound again once the fault is taken back.
    capture_stdout();
    capture_stderr();
    EXPECT_EQ(ilCallBuiltin(S("ilCheck"), 0, nullptr), ilSymT()) << c.what;
    EXPECT_EQ(captured_stdout() + captured_stderr(), "") << c.what;
  }
  IL_UNPROTECT(free_list_witness);
}

// Each row damages one thing the heap check walks; the check must fail and
// name it, and pass again once the damage is undone.
ilValue kept = ilNil;
ilValue keep(ilValue v) {
  kept = ilCons(v, kept);
  return v;
}
int not_a_cell[4];

struct Damage {
  const char* what;
  std::function<std::function<void()>()> damage;  // returns the repair
  const char* report;
};

TEST_F(lang_listing, HeapCheckFindsDamageInClosuresEnvironmentsObjectsAndStacks) {
  IL_PROTECT(kept);
  const ilValue stray = reinterpret_cast<ilValue>(&not_a_cell[0]);
  // A Scheme function of one argument: its environments hold two slots.
  auto scheme_fn = [] { return keep(make_fn(2, kRequiredOnly, 1, 0, {S("x"), I(V_CodeBegin), I(V_FunEnd)}, 1)); };
  auto closure = [&] { return keep(ilMakeClosure(keep(ilMakeEnvSized(1, scheme_fn(), ilNil)), scheme_fn())); };
  auto word = [](ilValue v, int at) -> ilValue& {
    return reinterpret_cast<ilValue*>(&reinterpret_cast<il::FunObjCell*>(v)->code)[at];
  };
  auto env_of = [](ilValue e) { return reinterpret_cast<il::SlotsCell*>(e); };
  const Damage rows[] = {
      {"closure without an environment",
       [&] {
         ilValue c = closure();
         ilValue was = word(c, 1);
         word(c, 1) = keep(ilMakeString("no env"));
         return [=] { word(c, 1) = was; };
       },
       "has bad env object"},
      {"closure over DREVO code",
       [&] {
         ilValue c = closure();
         ilValue was = word(c, 0);
         word(c, 0) = keep(plain_fn("x"));
         return [=] { word(c, 0) = was; };
       },
       "has non-slambda code object"},
      {"function holding a stray word",
       [&] {
         ilValue f = scheme_fn();
         ilValue* code = reinterpret_cast<il::FunObjCell*>(f)->code;
         ilValue was = code[2];
         code[2] = stray;
         return [=] { code[2] = was; };
       },
       "has a bad data object (2)"},
      {"environment of the wrong size",
       [&] {
         ilValue e = keep(ilMakeEnvSized(1, scheme_fn(), ilNil));
         env_of(e)->count = 1;
         return [=] { env_of(e)->count = 2; };
       },
       "frame size (1) differs from parent's (2)"},
      {"environment whose outer one is a string",
       [&] {
         ilValue e = keep(ilMakeEnvSized(1, scheme_fn(), keep(ilMakeString("outer"))));
         return [=] { env_of(e)->slots[0] = ilNil; };
       },
       "has bad outer env"},
      {"environment holding a stray word",
       [&] {
         ilValue e = keep(ilMakeEnvSized(1, scheme_fn(), ilNil));
         env_of(e)->slots[1] = stray;
         return [=] { env_of(e)->slots[1] = ilNil; };
       },
       "#1 has bad object"},
      {"a second top-level environment",
       [&] {
         ilValue e = keep(ilMakeEnvSized(0, ilNil, ilNil));
         ilValue thunk = keep(make_fn(2, kRequiredOnly, 0, 0, {ilNil, I(V_CodeBegin), I(V_FunEnd)}, 1));
         return [=] { env_of(e)->owner = thunk; };
       },
       "corrupted/cloned top-level env obj"},
      {"object holding a stray word",
       [&] {
         ilValue o = keep(ilMakeStdObj(2, ilGetProp(S("standardObject"), S("*class*"))));
         ilValue was = env_of(o)->slots[1];
         env_of(o)->slots[1] = stray;
         return [=] { env_of(o)->slots[1] = was; };
       },
       "slot #1 invalid cell"},
      {"call frame outside its function's code",
       [&] {
         iliPushKS(KS_CALL, reinterpret_cast<uintptr_t>(&not_a_cell[0]), scheme_fn());
         return [] { --iliES.ks_top; };
       },
       "Call frame pp is out of bounds"},
      {"call frame of a string",
       [&] {
         iliPushKS(KS_CALL, 0, keep(ilMakeString("not a function")));
         return [] { --iliES.ks_top; };
       },
       "Call frame fp points to non-function object - \"not a function\""},
  };
  for (const Damage& d : rows) {
    std::function<void()> repair = d.damage();
    capture_stdout();
    capture_stderr();
    ilValue result = ilCallBuiltin(S("ilCheck"), 0, nullptr);
    std::string out = captured_stdout() + captured_stderr();
    repair();
    EXPECT_EQ(result, ilNil) << d.what;
    EXPECT_NE(out.find(d.report), std::string::npos) << d.what << ": " << out;
    capture_stdout();
    capture_stderr();
    result = ilCallBuiltin(S("ilCheck"), 0, nullptr);
    out = captured_stdout() + captured_stderr();
    EXPECT_EQ(result, ilSymT()) << d.what << " repaired: " << out;
  }
  kept = ilNil;
  IL_UNPROTECT(kept);
}

}  // namespace

// Debug code brackets each form with markers and the body with entry and
// exit points, none of which stands for a form of its own: a function made
// in debug mode reads back as the same function made without it.
TEST_F(lang_listing, DebugCodeReadsBackAsThePlainCode) {
  const char* const definitions[] = {
      "(defun ldOne (a b) (let ((s (plus a b))) (if (greaterp s 2) (times s 2) (list s 'small))))",
      "(defun ldTwo (l) (when (cdr l) (setq l (cdr l))) (cond ((null l) 0) ((cdr l) (length l))))",
      "(defun ldThree (n) (prog (k) (setq k 0) loop (when (lessp k n) (setq k (add1 k)) (go loop)) (return k)))",
  };
  kept_switch protect_all("writeProtectAll"), debug_mode("debugMode");
  for (const char* text : definitions) {
    std::string name(text + 7, std::strchr(text + 7, ' '));
    std::string shown[2];
    for (int debug = 0; debug < 2; ++debug) {
      iliSetStatus("debugMode", debug ? ilSymT() : ilNil);
      ilErrSetString(text, true);
      iliSetStatus("debugMode", ilNil);
      ilValue fn = ilGetFunction(ilIntern(name.c_str()));
      ASSERT_TRUE(ilIsCellOf(fn, IL_FUNOBJ)) << name;
      auto* c = reinterpret_cast<il::FunObjCell*>(fn);
      int entry_points = 0, form_marks = 0;
      for (int i = iliFunEntryIndex(fn); i < int(c->length); ++i) {
        if (!(c->code[i] & 1)) continue;
        int op = ilVBaseOpcode(ilVOpcode(ilVWord(c->code[i])));
        entry_points += op == V_DebugEnterFun || op == V_DebugExitFun;
        form_marks += op == V_DebugFormBegin;
      }
      EXPECT_EQ(entry_points, debug ? 2 : 0) << name;
      EXPECT_EQ(form_marks > 0, debug == 1) << name;
      shown[debug] = show(iliVcodeDecomp(fn, -1, -1, false));
    }
    EXPECT_EQ(shown[1], shown[0]) << name;
  }
}

// What the compiler makes of a written function reads back as it was
// written: a written nil or t (unlike the ones the compiler supplies), and a
// loop's variable, global or a parameter.
TEST_F(lang_listing, CompiledFunctionsReadBackAsWritten) {
  struct Case {
    const char* definition;
    const char* source;
  };
  const Case cases[] = {
      {"(defun lrIf (x) (if x 1 2))", "(lambda (x) (if x 1 2))"},
      {"(defun lrWhileNil () (while nil (print 1)))", "(lambda nil (while nil (print 1)))"},
      {"(defun lrWhileT (x) (while t (print x)))", "(lambda (x) (while t (print x)))"},
      {"(defun lrCondT (x) (cond ((null x) 0) (t 1)))", "(lambda (x) (cond ((null x) 0) (t 1)))"},
      {"(defun lrCondNil (x) (cond (nil 0) (x 1)))", "(lambda (x) (cond (nil 0) (x 1)))"},
      {"(defun lrIfNil () (if nil 1 2))", "(lambda nil (if nil 1 2))"},
      {"(defun lrForeachLocal (l) (foreach e l (print e)))", "(lambda (l) (foreach e l (print e)))"},
      {"(defun lrForeachGlobal () (foreach lrElement lrItems (print lrElement)))",
       "(lambda nil (foreach lrElement lrItems (print lrElement)))"},
      {"(defun lrForeachList (l) (foreach lrElement l (print lrElement)))",
       "(lambda (l) (foreach lrElement l (print lrElement)))"},
      {"(defun lrForeachParameter (e l) (foreach e l (print e)))", "(lambda (e l) (foreach e l (print e)))"},
      {"(defun lrFor (n) (for lrI 1 n (print lrI)))", "(lambda (n) (for lrI 1 n (print lrI)))"},
      {"(defun lrForParameter (i) (for i 1 3 (print i)))", "(lambda (i) (for i 1 3 (print i)))"},
      {"(defun lrExists (l) (exists e l (null e)))", "(lambda (l) (exists e l (null e)))"},
      {"(defun lrSetof (l) (setof e l (null e)))", "(lambda (l) (setof e l (null e)))"},
      {"(defun lrForall (l) (forall e l (null e)))", "(lambda (l) (forall e l (null e)))"},
      {"(defun lrNilArgument () (list nil t))", "(lambda nil (list nil t))"},
      {"(defun lrCaseT (k) (case k (1 (print 1)) (t (print 2))))", "(lambda (k) (case k (1 (print 1)) (t (print 2))))"},
      {"(defun lrCaseqElse (k) (caseq k ((a b) 1) (else 2)))", "(lambda (k) (caseq k ((a b) 1) (else 2)))"},
      {"(defun lrCaseKinds (k) (case k (1 'a) ((x y) 'b) (\"s\" 'c) (4000000 'd)))",
       "(lambda (k) (case k (1 (quote a)) ((x y) (quote b)) (\"s\" (quote c)) (4000000 (quote d))))"},
  };
  kept_switch protect_all("writeProtectAll");
  for (const Case& c : cases) {
    ilErrSetString(c.definition, true);
    std::string name(c.definition + 7, std::strchr(c.definition + 7, ' '));
    ilValue fn = ilGetFunction(ilIntern(name.c_str()));
    ASSERT_TRUE(ilIsCellOf(fn, IL_FUNOBJ)) << c.definition;
    std::string got;
    ilValue result;
    if (ilErrSet([&] { return iliVcodeDecomp(fn, -1, -1, false); }, false, &result))
      got = show(ilCar(result));
    else
      got = show(ilGetProp(S("errset"), S("errset")));
    EXPECT_EQ(got, c.source) << c.definition;
  }
}

// _ilComp lists the code the compiler makes of a form, word by word, for
// the tools of the library's owner only; debug mode does not change it.
TEST_F(lang_listing, CompListsTheCodeOfAForm) {
  ilValue form = ilList3(S("plus"), S("lcX"), ilMakeInt(1));
  ilValue args[2] = {form, ilNil};
  EXPECT_EQ(ilCallBuiltin(S("_ilComp"), 1, args), ilNil);
  ilValue owner = S("_reentrant_p1");
  ilSetValue(owner, ilMakeString(ilOwnerText()));
  std::string expected = "Code generated for form '" + show(form) + "':\n\n";
  ilValue words = iliCompileForm(form, 0);
  for (int64_t i = 0; i < ilArraySize(words); ++i) iliVcodeListValue(ilArrayElements(words)[i], int(i), expected);
  {
    kept_switch protect_all("writeProtectAll"), debug_mode("debugMode");
    for (bool debug : {false, true}) {
      iliSetStatus("debugMode", debug ? ilSymT() : ilNil);
      capture_stdout();
      EXPECT_EQ(ilCallBuiltin(S("_ilComp"), 1, args), ilSymT());
      EXPECT_EQ(captured_stdout(), expected) << (debug ? "in debug mode" : "");
    }
  }
  EXPECT_EQ(error_of([&] {
              ilValue empty = ilNil;
              return ilCallBuiltin(S("_ilComp"), 1, &empty);
            }),
            "*Error* vcomp: argument must be a non-empty list form");
  ilSetValue(owner, ilSymUnbound());
}
