// The v-code compiler: the words it emits for forms of both modes, the
// function objects it makes (heads, counts, shapes, defaults blocks,
// deferred bodies), call kinds and compile errors.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "support/capture.h"
#include "lang/core/compiler.h"
#include "lang/core/eval.h"
#include "lang/core/il.h"
#include "lang/core/native_call.h"
#include "lang/core/vcode.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"

namespace {

// A small reader for fixtures: lists, strings, integers and symbols.
ilValue read_form(const char*& p);

void skip_blanks(const char*& p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

ilValue read_form(const char*& p) {
  skip_blanks(p);
  if (*p == '(') {
    ++p;
    // Held on the machine stack, where the collector finds it.
    ilValue reversed = ilNil;
    for (skip_blanks(p); *p && *p != ')'; skip_blanks(p)) {
      ilValue item = read_form(p);
      reversed = ilCons(item, reversed);
    }
    if (*p) ++p;
    return ilReverse(reversed);
  }
  if (*p == '\'') {
    ++p;
    return ilList2(ilIntern("quote"), read_form(p));
  }
  if (*p == '"') {
    const char* s = ++p;
    while (*p && *p != '"') ++p;
    ilValue v = ilMakeStringN(s, size_t(p - s));
    if (*p) ++p;
    return v;
  }
  const char* s = p;
  while (*p && !std::isspace(static_cast<unsigned char>(*p)) && *p != '(' && *p != ')') ++p;
  std::string tok(s, p);
  char* end = nullptr;
  long long n = std::strtoll(tok.c_str(), &end, 10);
  if (!tok.empty() && *end == 0 && (std::isdigit(static_cast<unsigned char>(tok[0])) || tok.size() > 1)) return ilMakeInt(n);
  if (tok == "nil") return ilNil;
  return ilIntern(tok.c_str());
}

ilValue form_of(const char* text) { return read_form(text); }

// One word per entry: an instruction as Name(b,w), an in-line integer by its
// value, a literal as =printed.
std::string show_word(ilValue w) {
  if (!(w & 1)) {
    if (ilIsCellOf(w, IL_FUNOBJ)) return "=<fn>";
    return "=" + ilPrintToString(w);
  }
  ilVWord word = ilVWord(w);
  if (word == ilVOptionalMarker) return "Marker";
  int op = ilVOpcode(word);
  if (ilVBaseOpcode(op) == V_InlineFixnum)
    return ilVOpName(op) + "(" + std::to_string(ilVInlineFixnumValue(word)) + ")";
  return ilVOpName(op) + "(" + std::to_string(ilVByte(word)) + "," + std::to_string(ilVOperand(word)) + ")";
}

// Words before the entry (names, defaults) and after the end of the code
// (literals) are values even when odd.
std::string listing(const ilValue* words, int n) {
  std::string out;
  bool values = true;
  for (int i = 0; i < n; ++i) {
    ilValue w = words[i];
    int op = (w & 1) ? ilVBaseOpcode(ilVOpcode(ilVWord(w))) : -1;
    if (op == V_CodeBegin) values = false;
    std::string shown = values && w != ilVOptionalMarker ? "=" + ilPrintToString(w) : show_word(w);
    if (values && ilIsCellOf(w, IL_FUNOBJ)) shown = "=<fn>";
    out += (i ? " " : "") + shown;
    if (op == V_CodeEnd || op == V_FunEnd) values = true;
  }
  return out;
}

std::string compile_listing(const char* text, int mode = ilModeDrevo) {
  ilValue code = iliCompileForm(form_of(text), mode);
  return listing(ilArrayElements(code), int(ilArraySize(code)));
}

// The error message a compile raises, or "no error".
std::string compile_error(const char* text, int mode = ilModeDrevo) {
  ilValue form = form_of(text);
  ilValue result;
  if (ilErrSet([&] { return iliCompileForm(form, mode); }, false, &result)) return "no error";
  return ilPrintToString(ilGetProp(ilIntern("errset"), ilIntern("errset")));
}

// The first function object the top-level code of the form loads.
ilValue first_function(const char* text, int mode = ilModeDrevo) {
  ilValue code = iliCompileForm(form_of(text), mode);
  for (int64_t i = 0; i < ilArraySize(code); ++i)
    if (ilIsCellOf(ilArrayElements(code)[i], IL_FUNOBJ)) return ilArrayElements(code)[i];
  return ilNil;
}

std::string function_listing(ilValue fun) { return listing(ilFunObjCode(fun), ilFunObjLength(fun)); }


// The value a form evaluates to, printed, or the error it raised.
std::string value_of(const char* text, int mode = ilModeDrevo) {
  ilValue form = form_of(text);
  ilValue result;
  bool ok = ilErrSet([&] { return mode == ilModeScheme ? scEval(form, ilNil) : ilEval(form); }, false, &result);
  if (!ok) return "error " + ilPrintToString(ilGetProp(ilIntern("errset"), ilIntern("errset")));
  return ilPrintToString(ilCar(result));
}

class lang_compiler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ilInitLisp();
    // A function known at compile time, so that calls of it need no check.
    ilDefineBuiltin("knownFn", reinterpret_cast<void*>(+[](ilValue) -> ilValue { return ilNil; }), 0,
                    ilUnlimited, "");
    iliDefaultCompContext()->lazy_off = true;
    // Forms are compared as lists, not in the printer's infix notation.
    ilPrinterSwitchState().printinfix = false;
  }
};

struct Case {
  const char* form;
  const char* words;
};

TEST_F(lang_compiler, TopLevelFormsOfDrevoMode) {
  const Case cases[] = {
      // Constants: in-line integers to the limit of 22 bits, literals beyond.
      {"5", "CodeBegin(0,0) InlineFixnum(5) CodeEnd(0,1)"},
      {"2097151", "CodeBegin(0,0) InlineFixnum(2097151) CodeEnd(0,1)"},
      {"-2097152", "CodeBegin(0,0) InlineFixnum(-2097152) CodeEnd(0,1)"},
      {"2097152", "CodeBegin(0,0) LoadLiteral(0,2) CodeEnd(0,1) =2097152"},
      // A written nil or t has no implicit mark (that is for the values
      // the compiler supplies), so that it reads back.
      {"nil", "CodeBegin(0,0) LoadNil(0,0) CodeEnd(0,1)"},
      {"t", "CodeBegin(0,0) LoadT(0,0) CodeEnd(0,1)"},
      {"\"s\"", "CodeBegin(0,0) LoadLiteral(0,2) CodeEnd(0,1) =\"s\""},
      {"?key", "CodeBegin(0,0) LoadLiteral(0,2) CodeEnd(0,1) =?key"},
      {"'a", "CodeBegin(0,0) LoadLiteral(33,2) CodeEnd(0,1) =a"},
      {"x", "CodeBegin(0,0) RefKGloVar(0,2) CodeEnd(0,1) =x"},
      // Calls: a known function, one not yet known (checked when run), an
      // inline primitive and one with a wrong count; the arguments fuse
      // with the pushes before them, a string argument stands in line.
      {"(knownFn x 1)",
       "CodeBegin(0,3) RefKGloFun(0,5) Push&RefKGloVar(0,5) Push&InlineFixnum(1) Push&Call(3,2) CodeEnd(0,1)"
       " =knownFn =x"},
      {"(later x \"s\")",
       "CodeBegin(0,3) RefKGloFun(0,6) VerifyFun(0,3) Push&RefKGloVar(0,5) =\"s\" Push&Call(8,2) CodeEnd(0,1)"
       " =later =x"},
      {"(eq a b)", "CodeBegin(0,2) RefKGloVar(0,4) Push&RefKGloVar(0,4) Push&PCall(21,2) CodeEnd(0,1) =a =b"},
      {"(eq a)", "CodeBegin(0,1) RefKGloVar(0,3) Push&PCall(149,1) CodeEnd(0,1) =a"},
      {"(car x)",
       "CodeBegin(0,2) RefKGloFun(0,4) Push&RefKGloVar(0,4) Push&Call(3,1) CodeEnd(0,1) =car =x"},
      // A literal referred to twice is stored once.
      {"(eq x x)", "CodeBegin(0,2) RefKGloVar(0,4) Push&RefKGloVar(0,3) Push&PCall(21,2) CodeEnd(0,1) =x"},
      {"(knownFn)", "CodeBegin(0,1) RefKGloFun(0,3) Push&Call(3,0) CodeEnd(0,1) =knownFn"},
      // Conditionals and their form ends; branch targets lie after the end.
      {"(if a b)",
       "CodeBegin(0,0) RefKGloVar(0,7) BranchIfNil(0,3) RefKGloVar(0,6) BranchForward(0,3) LoadNil(81,0)"
       " FormEnd(10,2) CodeEnd(0,1) =a =b"},
      {"(if a b c)",
       "CodeBegin(0,0) RefKGloVar(0,7) BranchIfNil(0,3) RefKGloVar(0,6) BranchForward(0,3) RefKGloVar(0,5)"
       " FormEnd(10,3) CodeEnd(0,1) =a =b =c"},
      {"(if a then b c else d)",
       "CodeBegin(0,0) RefKGloVar(0,8) BranchIfNil(11,4) RefKGloVar(0,7) RefKGloVar(0,7) BranchForward(12,3)"
       " RefKGloVar(0,6) FormEnd(10,6) CodeEnd(0,1) =a =b =c =d"},
      {"(and)", "CodeBegin(0,0) LoadT(20,0) FormEnd(20,0) CodeEnd(0,1)"},
      {"(or)", "CodeBegin(0,0) LoadNil(21,0) FormEnd(21,0) CodeEnd(0,1)"},
      {"(and a b)",
       "CodeBegin(0,0) RefKGloVar(0,5) BranchIfNil(0,3) RefKGloVar(0,4) FormEnd(20,2) CodeEnd(0,1) =a =b"},
      {"(or a b)",
       "CodeBegin(0,0) RefKGloVar(0,5) BranchIfNonNil(0,3) RefKGloVar(0,4) FormEnd(21,2) CodeEnd(0,1) =a =b"},
      {"(when a b)",
       "CodeBegin(0,0) RefKGloVar(0,5) BranchIfNil(0,3) RefKGloVar(0,4) FormEnd(14,2) CodeEnd(0,1) =a =b"},
      {"(unless a b)",
       "CodeBegin(0,0) RefKGloVar(0,5) BranchIfNonNilLoadNil(0,3) RefKGloVar(0,4) FormEnd(15,2) CodeEnd(0,1)"
       " =a =b"},
      {"(while a b)",
       "CodeBegin(0,0) RefKGloVar(0,6) BranchIfNilLoadT(0,4) RefKGloVar(0,5) BranchBackward(0,-3)"
       " FormEnd(13,2) CodeEnd(0,1) =a =b"},
      {"(cond (a b) (c))",
       "CodeBegin(0,0) RefKGloVar(0,11) BranchIfNil(0,4) RefKGloVar(0,10) BranchForward(0,7) FormEnd(82,2)"
       " RefKGloVar(0,8) BranchIfNil(0,3) BranchForward(0,3) FormEnd(82,1) FormEnd(19,2) CodeEnd(0,1)"
       " =a =b =c"},
      // An empty clause ends the cond with nil.
      {"(cond (a) () (b))",
       "CodeBegin(0,0) RefKGloVar(0,9) BranchIfNil(0,3) BranchForward(0,6) FormEnd(82,1) LoadNil(81,0)"
       " BranchForward(0,3) FormEnd(82,0) FormEnd(19,3) CodeEnd(0,1) =a"},
      {"(progn a 1)", "CodeBegin(0,0) RefKGloVar(0,4) InlineFixnum(1) FormEnd(29,2) CodeEnd(0,1) =a"},
      {"(prog1 a b)",
       "CodeBegin(0,1) RefKGloVar(0,5) Push&RefKGloVar(0,5) PopVS(0,0) FormEnd(27,2) CodeEnd(0,1)"
       " =a =b"},
      // Assignment and dynamic binding.
      {"(setq x 1)", "CodeBegin(0,0) InlineFixnum(1) SetKGloVar(32,2) CodeEnd(0,1) =x"},
      {"(let ((a 1) b) a)",
       "CodeBegin(0,2) InlineFixnum(1) Push&LoadNil(81,0) Push&KLetBegin(2,4) RefKGloVar(0,3)"
       " KLetEnd(2,2) CodeEnd(0,1) =a =b"},
      {"(let () 1)", "CodeBegin(0,0) InlineFixnum(1) FormEnd(78,2) CodeEnd(0,1)"},
      // Loops: the loop variable is assigned at the top of each round; the
      // exit lies after the form end, which the check skips.
      {"(for i 1 10 x)",
       "CodeBegin(0,2) InlineFixnum(10) Push&InlineFixnum(1) ForBegin(0,5) SetKGloVar(22,5) RefKGloVar(0,5)"
       " ForCheck(0,-2) FormEnd(22,4) CodeEnd(0,1) =i =x"},
      {"(foreach e l e)",
       "CodeBegin(0,2) RefKGloVar(0,7) ForeachBegin(0,5) SetKGloVar(23,6) RefKGloVar(0,5) ForeachCheck(0,-2)"
       " FormEnd(23,3) CodeEnd(0,1) =l =e"},
      // case: in-line integers, comparator blocks, atoms in line, the
      // catch-all clause; caseq: an integer beyond the in-line range.
      {"(case k (1 a) ((x y) b) (\"s\" c) (t d))",
       "CodeBegin(0,0) RefKGloVar(0,23) BranchIfNeqx(0,5) InlineFixnum(1) RefKGloVar(0,21) BranchForward(0,18)"
       " FormEnd(82,2) BranchIfNmember(0,5) LitBlock(2,18) RefKGloVar(0,19) BranchForward(0,13) FormEnd(82,2)"
       " BranchIfNequal(0,5) =\"s\" RefKGloVar(0,15) BranchForward(0,8) FormEnd(82,2) LoadT(0,0)"
       " RefKGloVar(0,12) BranchForward(0,4) FormEnd(82,2) LoadNil(81,0) FormEnd(16,5) CodeEnd(0,1)"
       " =k =a =x =y =b =c =d"},
      {"(caseq k (x a) (4000000 b))",
       "CodeBegin(0,0) RefKGloVar(0,14) BranchIfNeq(0,5) =x RefKGloVar(0,12) BranchForward(0,9) FormEnd(82,2)"
       " BranchIfNequalx(0,5) LoadLiteral(0,9) RefKGloVar(0,9) BranchForward(0,4) FormEnd(82,2) LoadNil(81,0)"
       " FormEnd(17,3) CodeEnd(0,1) =k =a =4000000 =b"},
      // Properties, increments and the calls that take arguments as written.
      {"(getq o p)", "CodeBegin(0,0) RefKGloVar(0,3) GetProp(44,3) CodeEnd(0,1) =o =p"},
      {"(putpropq o 1 p)", "CodeBegin(0,1) RefKGloVar(0,4) Push&InlineFixnum(1) PutProp(46,3) CodeEnd(0,1) =o =p"},
      {"(postdecrement x)", "CodeBegin(0,0) LRefGloVar(69,3) AssignOp(50,-1) CodeEnd(0,1) =x"},
      {"(defprop s v p)", "CodeBegin(0,4) RefKGloFun(0,6) =s =v =p Push&Call(58,3) CodeEnd(0,1) =defprop"},
      {"(errset (knownFn) t)",
       "CodeBegin(0,3) RefKGloFun(0,5) Push&LoadFunction(37,5) Push&LoadT(0,0) Push&Call(67,2) CodeEnd(0,1)"
       " =errset =<fn>"},
      // Sequential and recursive lets call a function over their variables.
      {"(letseq ((a 1) (b a)) b)",
       "CodeBegin(0,3) LoadFunction(78,4) Push&ArgsOriginal(0,2) Call(76,2) CodeEnd(0,1) =<fn>"},
      {"(letrec ((a 1)) a)", "CodeBegin(0,2) LoadFunction(78,4) Push&ArgsUnbound(0,1) Call(77,1) CodeEnd(0,1) =<fn>"},
      // A prog: its variables, the label chain and the exit for return.
      {"(prog (i) top (go top))",
       "CodeBegin(0,0) ProgBegin(1,8) ProgLabel(0,2) BranchForward(0,5) ProgLabel(0,0) =top ProgGo(31,4)"
       " ProgEnd(1,3) CodeEnd(0,1) =i =top"},
  };
  for (const Case& c : cases) EXPECT_EQ(compile_listing(c.form), c.words) << c.form;
}

TEST_F(lang_compiler, FunctionBodiesAndTailPositions) {
  const Case cases[] = {
      // A tail if: the then branch returns, the form end returns.
      {"(lambda (c a) (if c a))",
       "=nil =c =a CodeBegin(0,0) RefKLclVar(0,-3) BranchIfNil(0,3) RefKLclVar(0,-4) FunReturn(0,0)"
       " LoadNil(81,0) EndReturn(10,2) FunEnd(0,1)"},
      // A call there becomes the tail call and no return follows it.
      {"(lambda (c) (if c (knownFn c) 1))",
       "=nil =c CodeBegin(0,2) RefKLclVar(0,-2) BranchIfNil(0,4) RefKGloFun(0,6) Push&RefKLclVar(0,-5)"
       " Push&TailCall(3,1) InlineFixnum(1) EndReturn(10,3) FunEnd(0,1) =knownFn"},
      {"(lambda (c) (cond (c (eq c 1))))",
       "=nil =c CodeBegin(0,2) RefKLclVar(0,-2) BranchIfNil(0,5) RefKLclVar(0,-4) Push&InlineFixnum(1)"
       " Push&TailPCall(21,2) FormEnd(82,2) EndReturn(19,1) FunEnd(0,1)"},
      // The last call of a body is left as an ordinary call.
      {"(lambda (x) (setq x 2) (knownFn x))",
       "=nil =x CodeBegin(0,2) InlineFixnum(2) SetKLclVar(32,-3) RefKGloFun(0,4) Push&RefKLclVar(0,-5)"
       " Push&Call(3,1) FunEnd(0,2) =knownFn"},
      {"(lambda () (let ((a 1)) a))",
       "=nil CodeBegin(0,1) InlineFixnum(1) Push&KLetBegin(1,4) RefKGloVar(0,3) EndReturn(78,2) FunEnd(0,1)"
       " =a"},
      {"(lambda (x) (preincrement x))", "=nil =x CodeBegin(0,0) LRefGloVar(68,-2) AssignOp(49,1) FunEnd(0,1)"},
      // The values of a sequential let are stored in order.
      {"(letseq ((a 1) (b a)) b)",
       "=nil =a =b CodeBegin(0,0) InlineFixnum(1) SetKLclVar(74,-4) RefKLclVar(0,-5) SetKLclVar(74,-5)"
       " RefKLclVar(0,-6) FunEnd(0,1)"},
      {"(lambda () (prog () 1))",
       "=nil CodeBegin(0,0) ProgBegin(0,0) ProgLabel(0,0) BranchForward(0,3) InlineFixnum(1)"
       " TailProgEnd(0,2) FunEnd(0,1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(function_listing(first_function(c.form)), c.words) << c.form;
}

TEST_F(lang_compiler, DefinitionsAndParameterLists) {
  // defun: the function, then the definition with its name and document.
  EXPECT_EQ(compile_listing("(defun f (x) \"doc\" x)"),
            "CodeBegin(0,0) LoadFunction(34,3) DefKGloFun(34,3) CodeEnd(0,1) =<fn> =f =\"doc\"");
  ilValue f = first_function("(defun f (x) \"doc\" x)");
  EXPECT_EQ(function_listing(f), "=f =x CodeBegin(0,0) RefKLclVar(0,-2) FunEnd(0,1)");

  // Optional parameters: constant defaults stay in the head, computed ones
  // get a defaults block; the template is the word before the entry.
  ilValue g = first_function("(lambda (a @optional (b 1) (c (later)) @rest r \"gxg\") c)");
  EXPECT_EQ(function_listing(g),
            "=nil =a =b =c =r Marker =1 =unbound =\"gxg\" CodeBegin(2,1)"
            " RefSLclVar(0,3) BranchIfBound(0,5) RefKGloFun(0,7) VerifyFun(0,1) Push&Call(8,0)"
            " SetSLclVar(0,3) KDefaultsEnd(1,4) RefKLclVar(0,-14) FunEnd(0,1) =later");
  EXPECT_EQ(ilGetInt(ilCallBuiltin(ilIntern("_ilCheckFormType"), 2,
                                    std::vector<ilValue>{ilIntern("if"), form_of("(if a b)")}.data())),
            10);
  // Key parameters carry their keywords; constant defaults only: the
  // defaults end alone.
  ilValue k = first_function("(lambda (@key (x 'q) y) y)");
  EXPECT_EQ(function_listing(k),
            "=nil =x =y Marker =?x =?y =q =nil =nil CodeBegin(2,0) KDefaultsEnd(0,2)"
            " RefKLclVar(0,-9) FunEnd(0,1)");
}

TEST_F(lang_compiler, ADefinitionsOwnNameIsKnownInItsBody) {
  // The recursive call needs no check of what the name will be.
  ilValue f = first_function("(defun cpSelf (n) (cpSelf n))");
  EXPECT_EQ(function_listing(f),
            "=cpSelf =n CodeBegin(0,2) RefKGloFun(0,4) Push&RefKLclVar(0,-3) Push&Call(3,1) FunEnd(0,1) =cpSelf");
  // A definition that fails to compile leaves its name undeclared.
  EXPECT_NE(compile_error("(defun cpBroken (n) (setq ?k n))").find("keyword"), std::string::npos);
  EXPECT_EQ(iliCheckFormType(ilIntern("cpBroken"), form_of("(cpBroken 1)")), 8);
}

TEST_F(lang_compiler, SourceLinesOfAFunctionsForms) {
  // Lines as the reader keeps them on its lists: the body's forms on lines
  // 3 and 5; a form on an earlier line than the last recorded adds nothing.
  ilValue form = form_of("(lambda (x) (knownFn x) (eq x 1) (knownFn 2))");
  ilValue body = ilCdr(ilCdr(form));
  reinterpret_cast<uint16_t*>(ilCar(body) - 2)[1] = 3;
  reinterpret_cast<uint16_t*>(ilCar(ilCdr(body)) - 2)[1] = 5;
  reinterpret_cast<uint16_t*>(ilCar(ilCdr(ilCdr(body))) - 2)[1] = 4;
  iliCompContext* cx = iliDefaultCompContext();
  cx->source_info = true;
  // The table starts with the name of the file being read.
  ilValue piport = ilIntern("piport");
  ilValue reading = ilGetValue(piport);
  std::string file = std::string(KV_SOURCE_DIR) + "/tests/lang/conformance/toplevel.il";
  ilValue port = ilOpenInfile(file.c_str());
  ASSERT_TRUE(ilIsPort(port));
  ilSetValue(piport, port);
  ilValue code = iliCompileForm(form, ilModeDrevo);
  ilSetValue(piport, reading);
  ilClosePort(port);
  cx->source_info = false;
  ilValue f = ilNil;
  for (int64_t i = 0; i < ilArraySize(code); ++i)
    if (ilIsCellOf(ilArrayElements(code)[i], IL_FUNOBJ)) f = ilArrayElements(code)[i];
  ASSERT_TRUE(ilIsCellOf(f, IL_FUNOBJ));
  // The first form's code starts after the owner, the name and CodeBegin.
  ilValue table = ilCallBuiltin(ilIntern("_ilGetSrcInfo"), 1, &f);
  ASSERT_TRUE(ilIsArray(table));
  ASSERT_EQ(ilArraySize(table), 3);
  ASSERT_TRUE(ilIsString(ilArrayElements(table)[0]));
  std::string named = ilGetString(ilArrayElements(table)[0]);
  EXPECT_NE(named.find("tests/lang/conformance/toplevel.il"), std::string::npos) << named;
  EXPECT_EQ(ilGetInt(ilArrayElements(table)[1]), (3 << 16) + 3);
  EXPECT_EQ(ilGetInt(ilArrayElements(table)[2]), (5 << 16) + 6);
  ilValue at[2] = {f, ilMakeInt(7)};
  EXPECT_EQ(ilPrintToString(ilCallBuiltin(ilIntern("_ilFindSrcLine"), 2, at)), "(\"" + named + "\" 5)");
  at[1] = ilMakeInt(2);
  EXPECT_EQ(ilPrintToString(ilCallBuiltin(ilIntern("_ilFindSrcLine"), 2, at)), "(\"" + named + "\" 0)");
}

TEST_F(lang_compiler, FunctionShapesAndCounts) {
  struct Shape {
    const char* form;
    int kind_shape, required, optional;
  };
  const Shape shapes[] = {
      {"(lambda () 1)", 0x09, 0, 0},
      {"(lambda (a b) 1)", 0x19, 2, 0},
      {"(lambda (a @optional (b 1) (c (f)) @rest r \"gxg\") 1)", 0xE9, 1, 2},
      {"(lambda (@key x) 1)", 0x39, 0, 1},
      {"(lambda args 1)", 0x49, 0, 0},
      {"(nlambda (a) 1)", 0x0F, 0, 0},
      {"(nlambda (a (1 3)) 1)", 0x2F, 1, 2},
      {"(nlambda (a (2 2 \"gg\")) 1)", 0xBF, 2, 0},
      {"(macro (a (1 \"g\")) 1)", 0x9E, 1, 0},
  };
  for (const Shape& s : shapes) {
    ilValue f = first_function(s.form);
    ASSERT_TRUE(ilIsCellOf(f, IL_FUNOBJ)) << s.form;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(f);
    EXPECT_EQ(bytes[1], s.kind_shape) << s.form;
    EXPECT_EQ(bytes[3], s.optional) << s.form;
    EXPECT_EQ(*reinterpret_cast<const uint16_t*>(bytes + 4), s.required) << s.form;
  }
}

TEST_F(lang_compiler, SchemeModeLexicalVariablesAndDefinitions) {
  const Case tops[] = {
      {"(define x 1)", "CodeBegin(0,0) InlineFixnum(1) DefSGloVar(70,2) CodeEnd(0,1) =x"},
      {"(define (f a) a)", "CodeBegin(0,0) LoadFunction(70,3) DefSGloVar(70,3) CodeEnd(0,1) =<fn> =f"},
      {"y", "CodeBegin(0,0) RefSGloVar(0,2) CodeEnd(0,1) =y"},
      {"(set! y 2)", "CodeBegin(0,0) InlineFixnum(2) SetSGloVar(32,2) CodeEnd(0,1) =y"},
      {"(g 1)", "CodeBegin(0,2) RefSGloFun(0,4) Push&InlineFixnum(1) Push&Call(8,1) CodeEnd(0,1) =g"},
      {"(let ((a 1)) a)", "CodeBegin(0,2) LoadFunction(78,4) Push&InlineFixnum(1) Push&ICall(78,1) CodeEnd(0,1) =<fn>"},
      {"(let* ((a 1) (b a)) b)",
       "CodeBegin(0,3) LoadFunction(78,4) Push&ArgsUnbound(0,2) ICall(76,2) CodeEnd(0,1) =<fn>"},
  };
  for (const Case& c : tops) EXPECT_EQ(compile_listing(c.form, ilModeScheme), c.words) << c.form;
  // Each variable of let* sees the ones before it, as slots of its frame.
  EXPECT_EQ(function_listing(first_function("(let* ((a 1) (b a)) b)", ilModeScheme)),
            "=nil =a =b CodeBegin(0,0) InlineFixnum(1) SetSLclVar(74,1) RefSLclVar(0,1) SetSLclVar(74,2)"
            " RefSLclVar(0,2) FunEnd(0,1)");

  // An inner lambda reads and sets its own slots and the outer function's
  // slots one level out; it is made as a closure, and the outer function
  // keeps its variables in a heap environment.
  ilValue outer = first_function("(lambda (a b) (lambda (c) (set! b c) a))", ilModeScheme);
  const uint8_t* ob = reinterpret_cast<const uint8_t*>(outer);
  EXPECT_EQ(ob[2] & 0x30, 0x10);
  EXPECT_EQ(function_listing(outer), "=nil =a =b CodeBegin(0,0) MakeClosure(0,2) FunEnd(0,1) =<fn>");
  ilValue inner = ilFunObjCode(outer)[4 + 2];
  ASSERT_TRUE(ilIsCellOf(inner, IL_FUNOBJ));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(inner)[2] & 0x30, 0x20);
  EXPECT_EQ(function_listing(inner),
            "=<fn> =c CodeBegin(0,0) RefSLclVar(0,1) SetSLexVar(1,2) RefSLexVar(1,1) FunEnd(0,2)");
  EXPECT_EQ(SVarGetName(inner, ilVMakeWord(V_RefSLexVar, 1, 2)), ilIntern("b"));
  EXPECT_EQ(iliLookupLexVar(inner, ilIntern("a"), false), ilVMakeWord(V_RefSLexVar, 1, 1));
  EXPECT_EQ(iliLookupLexVar(inner, ilIntern("zz"), false), 0u);
  // A function without names of its own has no frame of slots: the
  // variable of the function around it is one environment out, as it is
  // from a function with names.
  ilValue holder = first_function("(lambda (a) (lambda () a))", ilModeScheme);
  ilValue nameless = ilFunObjCode(holder)[3 + 2];
  ASSERT_TRUE(ilIsCellOf(nameless, IL_FUNOBJ));
  EXPECT_EQ(function_listing(nameless), "=<fn> CodeBegin(0,0) RefSLexVar(1,1) FunEnd(0,1)");
  EXPECT_EQ(SVarGetName(nameless, ilVMakeWord(V_RefSLexVar, 1, 1)), ilIntern("a"));
  // A body with internal definitions runs in a function over the defined
  // names, which the definitions store into.
  ilValue definer = first_function("(lambda (x) (define y 1) y)", ilModeScheme);
  EXPECT_EQ(function_listing(definer),
            "=nil =x CodeBegin(0,2) LoadFunction(78,4) Push&ArgsUnbound(0,1) ICall(71,1) FunEnd(0,2) =<fn>");
  EXPECT_EQ(function_listing(ilFunObjCode(definer)[7]),
            "=<fn> =y CodeBegin(0,0) InlineFixnum(1) DefSLclVar(70,1) RefSLclVar(0,1) FunEnd(0,2)");
  // A function that refers to nothing outside is loaded plainly.
  ilValue plain = first_function("(lambda (a) (lambda (c) c))", ilModeScheme);
  EXPECT_EQ(function_listing(plain), "=nil =a CodeBegin(0,0) LoadFunction(37,2) FunEnd(0,1) =<fn>");
}

TEST_F(lang_compiler, DeferredBodiesAreCompiledOnDemand) {
  iliCompContext* cx = iliDefaultCompContext();
  cx->lazy_off = false;
  ilValue f = first_function("(lambda (a @optional (b (later))) (knownFn a b))");
  cx->lazy_off = true;
  ASSERT_TRUE(ilIsCellOf(f, IL_FUNOBJ));
  EXPECT_EQ(function_listing(f),
            "=nil =a =b Marker =unbound =nil CodeBegin(1,0) KCompile(1,1)"
            " =((knownFn a b)) =((later)) FunEnd(0,1)");
  ilValue ensure = ilIntern("_iliEnsureNotLazyFun");
  EXPECT_EQ(ilCallBuiltin(ensure, 1, &f), ilSymT());
  // Compiled on demand, the function has the code compiled at once would give.
  ilValue eager = first_function("(lambda (a @optional (b (later))) (knownFn a b))");
  EXPECT_EQ(function_listing(f), function_listing(eager));
  EXPECT_NE(function_listing(f).find("KDefaultsEnd(1,2)"), std::string::npos);
  EXPECT_EQ(ilCallBuiltin(ensure, 1, &f), ilNil);

  // A deferred body is compiled by its first call and runs at once.
  cx->lazy_off = false;
  EXPECT_EQ(value_of("(defun cpLazy (a @optional (b (plus 1 2))) (list a b))"), "cpLazy");
  cx->lazy_off = true;
  ilValue lazy = ilGetFunction(ilIntern("cpLazy"));
  EXPECT_NE(function_listing(lazy).find("KCompile(1,1)"), std::string::npos);
  EXPECT_EQ(value_of("(cpLazy 1)"), "(1 3)");
  EXPECT_EQ(function_listing(ilGetFunction(ilIntern("cpLazy"))).find("KCompile"), std::string::npos);
  EXPECT_EQ(value_of("(cpLazy 1 2)"), "(1 2)");

  // The callee list of a deferred function comes from the code its body
  // compiles to.
  cx->lazy_off = false;
  EXPECT_EQ(value_of("(defun cpLazyCaller (a) (knownFn a))"), "cpLazyCaller");
  cx->lazy_off = true;
  ilValue caller = ilIntern("cpLazyCaller");
  EXPECT_EQ(ilPrintToString(ilCallBuiltin(ilIntern("_ilGetFns"), 1, &caller)), "(knownFn)");
}

TEST_F(lang_compiler, CallKindsOfSymbols) {
  struct Kind {
    const char* symbol;
    const char* form;
    int kind;
  };
  const Kind kinds[] = {
      {"knownFn", "(knownFn 1)", 3},  {"car", "(car x)", 3},        {"eq", "(eq a b)", 4},
      {"eq", "(eq a)", 5},            {"neverDefined", "(neverDefined)", 8},
      {"while", "(while a b)", 13},   {"setq", "(setq a 1)", 32},   {"set!", "(set! a 1)", 32},
      {"let*", "(let* () 1)", 76},
  };
  for (const Kind& k : kinds) EXPECT_EQ(iliCheckFormType(ilIntern(k.symbol), form_of(k.form)), k.kind) << k.form;
}

TEST_F(lang_compiler, CompileErrors) {
  struct Err {
    const char* form;
    int mode;
    const char* message;
  };
  const Err errors[] = {
      {"(setq ?k 1)", ilModeDrevo, "keyword cannot be used as variable"},
      {"(setq t 1)", ilModeDrevo, "illegal variable name"},
      {"(if a b c d)", ilModeDrevo, "too many arguments (missing then?)"},
      {"(if a then else b)", ilModeDrevo, "empty then clause"},
      {"(lambda (a @optional) 1)", ilModeDrevo, "@optional/@key given but no variables follow"},
      {"(lambda (@optional a @key b) 1)", ilModeDrevo, "can't have more than one @optional/@key in an argument list"},
      {"(lambda (a @rest) 1)", ilModeDrevo, "@rest must be followed by a formal parameter"},
      {"(lambda (nil) 1)", ilModeDrevo, "nil cannot be used as a variable"},
      {"(lambda (t) 1)", ilModeDrevo, "t is reserved and cannot be used as a variable"},
      {"(lambda (?a) 1)", ilModeDrevo, "keyword cannot be used as a variable"},
      {"(lambda (1) 1)", ilModeDrevo, "formal argument must be a symbol"},
      {"(lambda (@optional (a 1 2)) 1)", ilModeDrevo, "bad default form in an argument list"},
      {"(lambda (@optional (a '(1 2) 3)) 1)", ilModeDrevo, "bad default form in an argument list"},
      {"(lambda (a \"\") 1)", ilModeDrevo, "type template must not be empty string"},
      {"(lambda (a \"g\" b) 1)", ilModeDrevo, "type template in a formal arg list must be string"},
      {"(lambda (a \"#\") 1)", ilModeDrevo, "illegal type character found in type template"},
      {"(nlambda (a b) 1)", ilModeDrevo, "nlambda/macro must have only one formal argument"},
      {"(nlambda (a (1)) 1)", ilModeDrevo, "too few entries in argument spec"},
      {"(nlambda (a (1 2 \"g\" 4)) 1)", ilModeDrevo, "too many entries in argument spec"},
      {"(nlambda (a (3 2)) 1)", ilModeDrevo, "upper limit in argument spec. must be >= lower limit"},
      {"(nlambda (a (-1 2)) 1)", ilModeDrevo, "lower limit in argument spec. must be >=0"},
      {"(nlambda (a 5) 1)", ilModeDrevo, "argument spec. for nlambda/macro must be a list"},
      {"(nlambda () 1)", ilModeDrevo, "a formal argument list is required"},
      {"(go (x))", ilModeDrevo, "computed go in prog is not supported"},
      {"(go x)", ilModeScheme, "not supported in Scheme"},
      {"(nlambda (a) 1)", ilModeScheme, "Scheme does not allow NLambdas"},
      {"(prog (1) 1)", ilModeDrevo, "local vars must be symbol"},
      {"(define 1 2)", ilModeScheme, "bad syntax"},
      {"(procedure f 1)", ilModeDrevo, "illegal formal list"},
      {"(let a 1)", ilModeDrevo, "local bindings must be a proper list"},
      {"(let ((a 1 2)) 1)", ilModeDrevo, "bad variable binding form"},
      {"(let ((a)) 1)", ilModeScheme, "illegal binding form"},
      {"(setq a)", ilModeDrevo, "too few arguments"},
  };
  for (const Err& e : errors) EXPECT_NE(compile_error(e.form, e.mode).find(e.message), std::string::npos)
        << e.form << ": " << compile_error(e.form, e.mode);
  // A form that is not a proper list.
  ilValue improper = ilCons(ilIntern("knownFn"), ilMakeInt(1));
  ilValue result;
  EXPECT_FALSE(ilErrSet([&] { return iliCompileForm(improper, ilModeDrevo); }, false, &result));
}

TEST_F(lang_compiler, TopLevelCodeGoesOnTheEvaluatorsValueStack) {
  iliEvalState* st = iliGetEvalState();
  ilValue* before = st->vs_top;
  ilValue* start = VcodeComp(nullptr, form_of("(eq x 1)"), nullptr, ilModeDrevo, ilNil);
  EXPECT_EQ(start, before + 1);
  EXPECT_EQ(listing(start, int(st->vs_top - before)),
            "CodeBegin(0,2) RefKGloVar(0,4) Push&InlineFixnum(1) Push&PCall(21,2) CodeEnd(0,1) =x");
  st->vs_top = before;
}


const Case kDrevoForms[] = {
    {"(progn (setq cpX 5) cpX)", "5"},
    {"(if (eq cpX 5) 'yes 'no)", "yes"},
    {"(if nil 1)", "nil"},
    {"(if cpX then 1 2 else 3)", "2"},
    {"(and 1 2 3)", "3"},
    {"(and 1 nil 3)", "nil"},
    {"(and)", "t"},
    {"(or nil 2)", "2"},
    {"(or)", "nil"},
    {"(when cpX 7)", "7"},
    {"(unless cpX 7)", "nil"},
    {"(cond ((eq cpX 4) 'four) ((eq cpX 5) 'five))", "five"},
    {"(cond ((eq cpX 4) 'four) ((eq cpX 6) 'six))", "nil"},
    {"(cond (nil 1) () (t 2))", "nil"},
    {"(prog1 1 2 3)", "1"},
    {"(prog2 1 2 3)", "2"},
    {"(let ((cpA 1) (cpB 2)) (eq cpA cpB))", "nil"},
    {"(progn (let ((cpX 9)) cpX) cpX)", "5"},
    {"(prog (cpI) (setq cpI nil) top (if cpI (return 'again)) (setq cpI t) (go top))", "again"},
    {"(prog () 1)", "nil"},
    {"(progn (setq cpN 0) (while (lessp cpN 3) (setq cpN (plus cpN 1))) cpN)", "3"},
    {"(progn (defun cpF (a @optional (b 10) (c (plus 5 6))) (list a b c)) (cpF 1))", "(1 10 11)"},
    {"(cpF 1 2)", "(1 2 11)"},
    {"(cpF 1 2 4)", "(1 2 4)"},
    {"(progn (defun cpK (@key (a 1) b) (list a b)) (cpK ?b 3))", "(1 3)"},
    {"(progn (defun cpR (a @rest r) r) (cpR 1 2 3))", "(2 3)"},
    {"(progn (defun cpFact (n) (if (leqp n 1) 1 (times n (cpFact (difference n 1))))) (cpFact 10))",
     "3628800"},
    {"((lambda (x) (cons x (cons x nil))) 4)", "(4 4)"},
    {"(case 2 (1 'one) ((2 3) 'few) (t 'many))", "few"},
    {"(caseq 'b (a 1) (b 2))", "2"},
    {"(case 9 (1 'one))", "nil"},
    {"(progn (setq cpS 0) (for cpI 1 4 (setq cpS cpI)) cpS)", "4"},
    {"(for cpI 2 1 cpI)", "t"},
    {"(progn (setq cpS nil) (foreach cpE '(1 2 3) (setq cpS cpE)) cpS)", "3"},
    {"(foreach cpE '(1 2) cpE)", "(1 2)"},
    {"(exists cpE '(1 2 3) (eq cpE 2))", "(2 3)"},
    {"(letseq ((cpA 1) (cpB (plus cpA 1))) cpB)", "2"},
};


TEST_F(lang_compiler, CompiledFormsEvaluate) {
  for (const Case& c : kDrevoForms) EXPECT_EQ(value_of(c.form), c.words) << c.form;
}

TEST_F(lang_compiler, MacrosExpandBeforeTheyCompile) {
  // Each form runs alone, so that the macro exists when the next compiles.
  EXPECT_EQ(value_of("(mprocedure (cpTwice form) (list 'progn (cadr form) (cadr form)))"), "cpTwice");
  EXPECT_EQ(value_of("(progn (setq cpT 0) (cpTwice (setq cpT (plus cpT 1))) cpT)"), "2");
  EXPECT_EQ(ilPrintToString(iliExpand1(form_of("(cpTwice x)"))), "(progn x x)");
  EXPECT_EQ(iliCheckFormType(ilIntern("cpTwice"), form_of("(cpTwice x)")), 7);
  EXPECT_EQ(value_of("(isMacro 'cpTwice)"), "t");
  // A macro that hands back its own form would expand for ever.
  EXPECT_EQ(value_of("(mprocedure (cpSame form) form)"), "cpSame");
  EXPECT_NE(value_of("(cpSame 1)").find("possibly infinite macro expansion"), std::string::npos);
  // putd takes a lambda expression as the function it makes.
  EXPECT_EQ(value_of("(progn (putd 'cpPut '(lambda (x) (list x x))) (cpPut 3))"), "(3 3)");
}

// A call compiled before its function was defined guards itself: when the
// function turns out to be an nlambda or a macro, the call is rebuilt from
// the code and run the way that kind wants, and the code after the call
// still sees the value stack it expects.
TEST_F(lang_compiler, LateDefinedNlambdasAndMacrosStillWorkInsideFunctions) {
  // Each form runs alone, so that the callee is unknown when the caller compiles.
  const Case steps[] = {
      {"(procedure (cpLateN x) (list x (cpQuoteAll x (car y)) x))", "cpLateN"},
      {"(procedure (cpLateM x) (list x (cpSwap x 7) x))", "cpLateM"},
      {"(procedure (cpLateNested) (list (cpSwap 1 (cpSwap 2 3)) 'end))", "cpLateNested"},
      // Written nil and t arguments are part of the rebuilt call.
      {"(procedure (cpLateConstants) (cpQuoteAll nil t 1))", "cpLateConstants"},
      {"(nprocedure (cpQuoteAll args) (cons 'got args))", "cpQuoteAll"},
      {"(mprocedure (cpSwap form) (list 'list (caddr form) (cadr form)))", "cpSwap"},
      {"(cpLateN 5)", "(5 (got x (car y)) 5)"},
      {"(cpLateM 5)", "(5 (7 5) 5)"},
      {"(cpLateM 6)", "(6 (7 6) 6)"},
      {"(cpLateNested)", "(((3 2) 1) end)"},
      {"(cpLateConstants)", "(got nil t 1)"},
  };
  for (const Case& c : steps) EXPECT_EQ(value_of(c.form), c.words) << c.form;
}

// With the warning switch on, each run of such a call names the callee and
// its kind; the switch off, the same calls stay silent.
TEST_F(lang_compiler, LateDefinedNlambdasAndMacrosWarnOnlyWhenAsked) {
  EXPECT_EQ(value_of("(procedure (cpWarnN) (cpWarnQ a))"), "cpWarnN");
  EXPECT_EQ(value_of("(procedure (cpWarnM) (cpWarnMac 4))"), "cpWarnM");
  EXPECT_EQ(value_of("(nprocedure (cpWarnQ args) args)"), "cpWarnQ");
  EXPECT_EQ(value_of("(mprocedure (cpWarnMac form) (cadr form))"), "cpWarnMac");
  struct Run {
    bool warn;
    const char* expected;
  } runs[] = {
      {false, ""},
      {true,
       "*WARNING* cpWarnQ is an NLambda, which should be defined/declared before its use\n"
       "*WARNING* cpWarnMac is a Macro, which should be defined/loaded before its use\n"},
  };
  for (const Run& r : runs) {
    value_of(r.warn ? "(sstatus warnUseBeforeDef t)" : "(sstatus warnUseBeforeDef nil)");
    capture_stdout();
    capture_stderr();
    std::string n = value_of("(cpWarnN)"), m = value_of("(cpWarnM)");
    kwFlushWarning();
    std::string printed = captured_stdout() + captured_stderr();
    EXPECT_EQ(n, "(a)");
    EXPECT_EQ(m, "4");
    if (r.warn)
      EXPECT_NE(printed.find(r.expected), std::string::npos) << printed;
    else
      EXPECT_EQ(printed.find("which should be"), std::string::npos) << printed;
  }
  value_of("(sstatus warnUseBeforeDef nil)");
}

TEST_F(lang_compiler, BackquoteBuildsItsTemplate) {
  struct Quote {
    const char* form;
    const char* expansion;
    const char* value;
  };
  const Quote cases[] = {
      {"(_backquote (a (_comma cpQ) c))", "(list 'a cpQ 'c)", "(a 5 c)"},
      {"(_backquote (a (_commaAt cpL)))", "(cons\\* 'a cpL)", "(a 1 2)"},
      {"(_backquote ((_commaAt cpL) b))", "(append cpL (list 'b))", "(1 2 b)"},
      {"(_backquote (x 1 \"s\"))", "(list 'x 1 \"s\")", "(x 1 \"s\")"},
      {"(_backquote sym)", "'sym", "sym"},
      {"(_backquote (a (_backquote (b (_comma (_comma cpQ))))))",
       "(list 'a (list '_backquote (list 'b (list '_comma cpQ))))", "(a (_backquote (b (_comma 5))))"},
  };
  value_of("(setq cpQ 5)");
  value_of("(setq cpL '(1 2))");
  for (const Quote& q : cases) {
    std::string expanded = ilPrintToString(iliExpand1(form_of(q.form)));
    for (size_t at; (at = expanded.find("(quote ")) != std::string::npos;) {
      size_t end = expanded.find(')', at);
      expanded = expanded.substr(0, at) + "'" + expanded.substr(at + 7, end - at - 7) + expanded.substr(end + 1);
    }
    EXPECT_EQ(expanded, q.expansion) << q.form;
    EXPECT_EQ(value_of(q.form), q.value) << q.form;
  }
}

const Case kSchemeForms[] = {
    {"(begin (define cpY 3) cpY)", "3"},
    {"(begin (define (cpAdd a b) (plus a b)) (cpAdd 2 3))", "5"},
    {"(let ((a 1) (b 2)) (cons a (cons b nil)))", "(1 2)"},
    {"(let* ((a 1) (b (plus a 1))) b)", "2"},
    {"((lambda (a) ((lambda (b) (plus a b)) 10)) 1)", "11"},
    // Internal definitions become slots of a function around the body.
    {"(begin (define (cpInner x) (define y (plus x 1)) (define (twice z) (times z 2)) (twice y)) (cpInner 4))",
     "10"},
    {"(let cpLoop ((i 0) (acc nil)) (if (eq i 3) acc (cpLoop (plus i 1) (cons i acc))))", "(2 1 0)"},
    {"(do ((i 0 (plus i 1)) (acc nil (cons i acc))) ((eq i 3) acc))", "(2 1 0)"},
    {"(begin (define (cpCounter) (let ((n 0)) (lambda (k) (set! n (plus n k)) n)))"
     " (define cpC (cpCounter)) (cpC 1) (cpC 2))",
     "3"},
};


TEST_F(lang_compiler, CompiledSchemeFormsEvaluate) {
  for (const Case& c : kSchemeForms) EXPECT_EQ(value_of(c.form, ilModeScheme), c.words) << c.form;
}

// Debug code (debugMode on) gives every form the same value, also while
// the hooks are active and its points are run.
TEST_F(lang_compiler, DebugCodeEvaluatesAsPlainCode) {
  // debugMode sets writeProtectAll: both go back to what the case found,
  // debugMode first.
  const ilValue protect_all = ilStatus("writeProtectAll"), debug_mode = ilStatus("debugMode");
  iliSetStatus("debugMode", ilSymT());
  EXPECT_TRUE(iliDefaultCompContext()->debug);
  value_of("(breakpt cpNeverCalled)");
  for (const Case& c : kDrevoForms) EXPECT_EQ(value_of(c.form), c.words) << c.form << " (debug code)";
  for (const Case& c : kSchemeForms) EXPECT_EQ(value_of(c.form, ilModeScheme), c.words) << c.form << " (debug code)";
  value_of("(unbreakpt)");
  iliSetStatus("debugMode", ilNil);
  EXPECT_FALSE(iliDefaultCompContext()->debug);
  iliSetStatus("debugMode", debug_mode);
  iliSetStatus("writeProtectAll", protect_all);
}

// Native code assigns a variable of an environment the program captured:
// the slot of that name changes, and a name the chain does not bind is
// left alone.
TEST_F(lang_compiler, ANativeAssignmentReachesTheSlotOfAnEnvironment) {
  ilValue form = form_of("((lambda (a) (theEnvironment)) 1)");
  ilValue result;
  ASSERT_TRUE(ilErrSet([&] { return scEval(form, ilNil); }, false, &result));
  ilValue env = ilCar(result);
  ASSERT_TRUE(ilIsCellOf(env, IL_ENVOBJ));
  EXPECT_EQ(iliEnvSetLocal(ilIntern("a"), ilMakeInt(5), env), ilMakeInt(5));
  ASSERT_NE(iliEnvSlot(ilIntern("a"), env), nullptr);
  EXPECT_EQ(*iliEnvSlot(ilIntern("a"), env), ilMakeInt(5));
  EXPECT_EQ(iliEnvSetLocal(ilIntern("cpNotBound"), ilMakeInt(6), env), ilNil);
  // fscanf in Scheme mode passes the environment: the value read lands in
  // the slot, not in the symbol's global value.
  ilSetValue(ilIntern("a"), ilNil);
  ilValue scan[4] = {ilMakeStringInPort("42", true), ilMakeString("%d"), ilCons(ilIntern("a"), ilNil), env};
  EXPECT_EQ(ilCallBuiltin(ilIntern("_fscanf"), 4, scan), ilMakeInt(1));
  EXPECT_EQ(*iliEnvSlot(ilIntern("a"), env), ilMakeInt(42));
  EXPECT_EQ(ilGetValue(ilIntern("a")), ilNil);
}

// An environment is a property holder: its variables are the properties, the
// question-mark keys list its own frame, and putprop assigns the variable so
// that the code running in it sees the new value.
TEST_F(lang_compiler, AnEnvironmentAnswersPropertyOperationsWithItsVariables) {
  struct Case {
    const char* form;
    const char* value;
  };
  const Case cases[] = {
      {"(get ((lambda (a b) (theEnvironment)) 1 2) 'b)", "2"},
      {"(get ((lambda (a b) (theEnvironment)) 1 2) 'cpNeverBound)", "nil"},
      {"(get ((lambda (a b) (theEnvironment)) 1 2) '?)", "(a b)"},
      {"(get ((lambda (a b) (theEnvironment)) 1 2) '??)", "((a 1) (b 2))"},
      {"(get ((lambda (a) ((lambda (b) (theEnvironment)) 2)) 1) 'a)", "1"},
      {"((lambda (a) (putprop (theEnvironment) 9 'a) a) 1)", "9"},
      {"((lambda (a) ((lambda (b) (putprop (theEnvironment) 7 'a)) 2) a) 1)", "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.form, ilModeScheme), c.value) << c.form;
}
// The loop forms walk a user-type object that iterates (an association
// table iterates over its keys) as they walk a list; the loop variable is
// restored and the iterator freed however the loop ends.
TEST_F(lang_compiler, LoopFormsWalkAUserTypeObjectsIterator) {
  ASSERT_EQ(value_of("(progn (setq cpTable (makeTable \"cp\" nil)) (setarray cpTable 1 10) (setarray cpTable 2 20)"
                     " (setarray cpTable 3 30) (setq cpEmpty (makeTable \"cpEmpty\" nil)) (setq cpKey 'before) t)"),
            "t");
  struct Case {
    const char* form;
    const char* value;
  };
  const Case cases[] = {
      {"(let ((n 0)) (foreach cpKey cpTable (setq n (plus n cpKey))) n)", "6"},
      {"(eq (foreach cpKey cpTable nil) cpTable)", "t"},
      {"(forall cpKey cpTable (lessp cpKey 4))", "t"},
      {"(forall cpKey cpTable (lessp cpKey 3))", "nil"},
      {"(exists cpKey cpTable (eq cpKey 2))", "t"},
      {"(exists cpKey cpTable (eq cpKey 7))", "nil"},
      {"(sort (setof cpKey cpTable (greaterp cpKey 1)) 'lessp)", "(2 3)"},
      {"(foreach cpKey cpEmpty (error \"never\"))", "nil"},
      {"(forall cpKey cpEmpty nil)", "t"},
      {"(setof cpKey cpEmpty t)", "nil"},
      // A loop over a list inside a loop over the table, and the reverse.
      {"(let ((n 0)) (foreach cpKey cpTable (foreach j '(1 2) (setq n (plus n (times cpKey j))))) n)", "18"},
      {"(let ((n 0)) (foreach j '(1 2) (foreach cpKey cpTable (setq n (plus n (times cpKey j))))) n)", "18"},
      // A function called from the body returns into the loop.
      {"(progn (defun cpIdentity (x) x) (let ((n 0)) (foreach cpKey cpTable (setq n (plus n (cpIdentity cpKey))))"
       " n))",
       "6"},
      // Left by a return from the enclosing prog, or by an error that a trap
      // catches: the iterator is freed either way.
      {"(prog () (foreach cpKey cpTable (when (eq cpKey 2) (return (list 'left cpKey)))))", "(left 2)"},
      {"(car (errset (foreach cpKey cpTable (when (eq cpKey 2) (error \"stop\"))) nil))", "nil"},
      {"cpKey", "before"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.form), c.value) << c.form;
}

}  // namespace

// The stack trace shows, frame by frame from the innermost, the form each
// compiled function is evaluating, then the form evaluated at the top; the
// count, skip and where arguments shape it.  Output goes to the error port.
TEST_F(lang_compiler, TheStackTraceShowsTheFormsOfCompiledFrames) {
  struct Trace {
    const char* inner;  // the body of stInner, which is called as (stInner (plus x 1) x)
    const char* top;
    const char* value;
    const char* printed;
  } cases[] = {
      {"(stacktrace 10 1)", "(stOuter 4)", "2", "<<< Stack Trace >>>\n(stInner (plus x 1) x)\n(stOuter 4)\n"},
      {"(stacktrace 1 1)", "(stOuter 4)", "1", "<<< Stack Trace >>>\n(stInner (plus x 1) x)\n...\n"},
      {"(stacktrace 10 2)", "(stOuter 4)", "1", "<<< Stack Trace >>>\n(stOuter 4)\n"},
      // A count of -1 lists every frame with a title of its kind.
      // (The addresses in it are masked.)
      {"(stacktrace -1 1)", "(stOuter 4)", "6",
       "<<< Stack Trace >>>\nLocal Variable: name = y, value = 5\nLocal Variable: name = z, value = 4\n"
       "Call Frame: stOuter points to (stInner (plus x 1) x)\nLocal Variable: name = x, value = 4\n"
       "C Eval Frame: (stOuter 4)\nErrSet Level Frame: addr = 0x?\n"},
      {"(progn (setq _stacktrace 0) (stacktrace 0))", "(stOuter 4)", "0", ""},
      // The skipped frame's parameters are its own: the line of stOuter's
      // frame lists stOuter's.
      {"(where 10 1)", "(stOuter 4)", "2",
       "<<< Stack Trace >>>\n(stInner (plus x 1) x)\n\tx = 4\n(stOuter 4)\n"},
      {"(where 10 0)", "(stOuter 4)", "3",
       "<<< Stack Trace >>>\n(where 10 0)\n\ty = 5\n\tz = 4\n(stInner (plus x 1) x)\n\tx = 4\n(stOuter 4)\n"},
      // Calls made through mapping and native entries show those too.
      {"(stacktrace 10 1)", "(mapcar 'stOuter '(4))", "(4)",
       "<<< Stack Trace >>>\n(stInner (plus x 1) x)\nmapcar\nfuncall\n(mapcar (quote stOuter) (quote (4)))\n"},
      {"(stacktrace 10 1)", "(apply 'stOuter '(4))", "3",
       "<<< Stack Trace >>>\n(stInner (plus x 1) x)\nfuncall\n(apply (quote stOuter) (quote (4)))\n"},
      // Forms print within tracelevel and tracelength (3 when not a number).
      {"(stacktrace 10 1)", "(stOuter (cadr '((4 (5 (6))) 7 8 9)))", "2",
       "<<< Stack Trace >>>\n(stInner (plus x 1) x)\n(stOuter (cadr (quote &)))\n"},
      {"(progn (setq tracelevel 4) (setq tracelength 2) (stacktrace 10 1))", "(stOuter (cadr '((4 (5 (6))) 7 8 9)))",
       "2", "<<< Stack Trace >>>\n(stInner (plus x ... ) ... )\n(stOuter (cadr (quote (& 7 ... ))))\n"},
  };
  value_of("(procedure (stOuter x) (stInner (plus x 1) x))");
  for (const Trace& c : cases) {
    std::string define = std::string("(procedure (stInner y z) ") + c.inner + ")";
    value_of(define.c_str());
    capture_stderr();
    std::string value = value_of(c.top);
    value_of("(drain errport)");
    std::string printed = std::regex_replace(captured_stderr(), std::regex("0x[0-9a-f]+"), "0x?");
    EXPECT_EQ(value.substr(0, value.find(' ')), c.value) << c.inner << value;
    EXPECT_EQ(printed, c.printed) << c.inner;
  }
  value_of("(progn (setq tracelevel nil) (setq tracelength nil))");
  // A read-protected function keeps its code out of the trace.
  value_of("(procedure (stInner y z) (stacktrace 10 1))");
  ilSetFnReadProtected(ilIntern("stOuter"));
  capture_stderr();
  value_of("(stOuter 4)");
  value_of("(drain errport)");
  std::string printed = captured_stderr();
  ilClearFnReadProtected(ilIntern("stOuter"));
  EXPECT_EQ(printed, "<<< Stack Trace >>>\n(... in stOuter ...)\n(stOuter 4)\n");
}

// _ilCustomEval compiles a form among the parameter names it is given (a
// list, or a function's own): in an environment they are its slots in
// order, so a tool reads and sets a frame's variables by them.
TEST_F(lang_compiler, CustomEvalSeesTheSlotsOfAnEnvironmentByTheGivenNames) {
  value_of("(define (ceMake a b) (theEnvironment))", ilModeScheme);
  value_of("(setq ceEnv (ceMake 3 4))");
  const Case cases[] = {
      {"(_ilCustomEval '(list b a) '(a b) ceEnv)", "(4 3)"},
      {"(_ilCustomEval '(list y x) '(x y) ceEnv)", "(4 3)"},
      {"(_ilCustomEval '(times a b) (getd 'ceMake) ceEnv)", "12"},
      {"(_ilCustomEval '(setq a 10) '(a) ceEnv)", "10"},
      {"(_ilCustomEval '(list a b) (getd 'ceMake) ceEnv)", "(10 4)"},
      // Without an environment the names are the dynamic variables.
      {"(progn (setq ceG 5) (_ilCustomEval '(plus ceG 1) '(ceG)))", "6"},
      {"(_ilCustomEval '(plus 1 2) nil)", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.form), c.words) << c.form;
  EXPECT_NE(value_of("(_ilCustomEval 'x 3)").find("second argument must be a list or function"), std::string::npos);
}
