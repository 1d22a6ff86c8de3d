// Context files: a build made in a child process (a fresh copy of the
// interpreter) is saved, and this process loads the file and must find the
// same environment; damaged files are refused with their messages.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/capture.h"
#include "lang/core/cells.h"
#include "lang/core/context_toc.h"
#include "lang/core/il.h"
#include "lang/core/listing.h"
#include "lang/core/messages.h"
#include "lang/core/toplevel.h"
#include "lang/core/vcode.h"
#include "lang/lib/context.h"
#include "lang/lib/native_units.h"
#include "runtime/kw.h"
#include "lang_test_support.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A user type holding a count and a label, saved as two pairs.
struct counter {
  uint8_t type, id;
  uint8_t pad[6];
  long count;
  ilValue label;
};
int counter_type = 0;

long save_counter(ilValue obj, ilValue* pairs) {
  auto* raw = reinterpret_cast<counter*>(obj);
  pairs[0] = ilIntern("count");
  pairs[1] = ilMakeInt(raw->count);
  pairs[2] = ilIntern("label");
  pairs[3] = raw->label;
  return 2;
}

bool restore_counter(ilValue obj, long count, const ilValue* pairs) {
  auto* raw = reinterpret_cast<counter*>(obj);
  for (long i = 0; i < count; ++i) {
    std::string key = ilGetPName(pairs[2 * i]);
    if (key == "count") raw->count = long(ilGetInt(pairs[2 * i + 1]));
    if (key == "label") raw->label = pairs[2 * i + 1];
  }
  return count == 2;
}

void mark_counter(ilValue obj) { ilMark(reinterpret_cast<counter*>(obj)->label); }

std::vector<char> saved_before_any_case(const std::string& p);

class lang_context : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ilInitLisp();
    ilMethodTable* m = ilMakeMethodTable(0);
    m->slot[IL_M_SAVE] = reinterpret_cast<ilMethod>(save_counter);
    m->slot[IL_M_RESTORE] = reinterpret_cast<ilMethod>(restore_counter);
    m->slot[IL_M_MARK] = reinterpret_cast<ilMethod>(mark_counter);
    counter_type = ilRegisterType("cxCounter", sizeof(counter), m);
    fuzz_original = saved_before_any_case("cxFuzz");
  }
  void SetUp() override {
    dir = make_temp_folder("kvcxt").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string dir;
  // The file the fuzzing damages.  A build carries the symbols the process
  // has made so far, so one saved in a case would differ with the cases a
  // shuffled run put before it; saved here, every run damages the same bytes.
  static std::vector<char> fuzz_original;
};
std::vector<char> lang_context::fuzz_original;

std::string show(ilValue v) { return ilPrintToString(v); }

using lang_test::last_error;

std::string trapped(const std::function<ilValue()>& fn) {
  ilValue result;
  if (ilErrSet(fn, false, &result)) return "no error: " + show(ilCar(result));
  return last_error();
}

ilValue call1(const char* fn, ilValue arg) { return ilCallBuiltin(ilIntern(fn), 1, &arg); }
ilValue call_s(const char* fn, const std::string& s) { return call1(fn, ilMakeString(s.c_str())); }

// Runs the build in a child process; the child's status tells whether the
// build and its save ended without an error.
bool in_child(const std::function<void()>& build) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    ilValue r;
    bool ok = ilErrSet([&] { build(); return ilNil; }, true, &r);
    std::fflush(nullptr);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<char> bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
void write_bytes(const std::string& path, const std::vector<char>& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(b.data(), std::streamsize(b.size()));
}

ilValue value_of(const char* name) { return ilGetValue(ilIntern(name)); }

// Makes every kind of value under the prefix's symbols.
void build_values(const std::string& p) {
  auto set = [&](const char* name, ilValue v) { ilSetValue(ilIntern((p + name).c_str()), v); };
  set("Imm", ilMakeInt(-12345));
  set("Boxed", ilMakeInt(int64_t(1) << 30));
  set("BoxedNeg", ilMakeInt(-(int64_t(1) << 30) - 7));
  set("Float", ilMakeFloat(-0.1));
  set("Tiny", ilMakeFloat(4.9e-324));
  set("Str", ilMakeStringN("two\0parts", 9));
  set("Empty", ilMakeString(""));
  ilValue target = ilIntern((p + "Target").c_str());
  ilSetValue(target, ilMakeInt(5));
  set("Sym", target);
  ilPutProp(target, ilMakeString("red"), ilIntern("color"));
  ilPutProp(target, ilMakeFloat(2.5), ilIntern("size"));
  // car is a symbol of the core, which the file carries as an exported copy.
  ilValue shared = ilList2(ilIntern("car"), ilMakeInt(1));
  set("Shared", ilList2(shared, shared));
  ilValue ring = ilList3(ilMakeInt(1), ilMakeInt(2), ilMakeInt(3));
  ilRplacd(ilCdr(ilCdr(ring)), ring);
  set("Ring", ring);
  // Cells made after a collection in the build belong to the build too.
  ilGC();
  ilValue arr = ilMakeArray(ilNil, ilNil, 3);
  ilArrayElements(arr)[0] = ilMakeString("first");
  ilArrayElements(arr)[1] = arr;
  ilArrayElements(arr)[2] = ilEmptyVector();
  set("Arr", arr);
  // A defstruct and an instance of it.
  ilValue point = ilIntern((p + "Point").c_str());
  ilValue master = ilMakeArray(point, ilNil, 4);
  ilValue* m = ilArrayElements(master);
  m[0] = point, m[1] = ilMakeInt(2), m[2] = ilIntern("x"), m[3] = ilIntern("y");
  ilSetValue(point, master);
  ilValue masters = ilIntern("_defstructMaster");
  ilSetValue(masters, ilCons(point, ilIsList(ilGetValue(masters)) ? ilGetValue(masters) : ilNil));
  ilValue form = ilList3(point, ilIntern("x"), ilMakeInt(7));
  set("Inst", ilCallBuiltinList(ilIntern("iliMakeDefstruct"), ilCons(form, ilNil)));
  // A function object whose code holds an instruction with a negative
  // operand, a symbol and a string; and a closure over an environment.
  ilValue fn = ilMakeFunObj(FK_SLambda, 4);
  ilValue* code = ilFunObjCode(fn);
  code[0] = ilValue(0xFFFE0000u | (V_BranchBackward << 1) | 1);
  code[1] = target;
  code[2] = ilMakeString("in code");
  code[3] = ilMakeInt(-3);
  ilPutd(ilIntern((p + "Fn").c_str()), fn);
  ilValue env_words[2] = {ilMakeInt(8), ilMakeString("env")};
  ilValue env = ilMakeEnv(2, ilNil, env_words);
  set("Closure", ilMakeClosure(env, fn));
  ilValue obj = ilMakeStdObj(2, ilNil);
  set("Obj", obj);
  // A user-type object and a port, which no context file carries.
  ilValue c = ilMakeUserObject(counter_type);
  reinterpret_cast<counter*>(c)->count = 41;
  reinterpret_cast<counter*>(c)->label = ilList2(ilMakeString("lbl"), target);
  set("Counter", c);
  set("Port", ilGetValue(ilIntern("poport")));
}


// Saves the values of build_values under the prefix into a file.
// The build saves into the folder under a name of its own: the path is a
// string of the build, and the file's bytes would otherwise change with the
// length of $TMPDIR and the folder's random letters.
std::string save_build(const std::string& dir, const std::string& p) {
  std::string file = dir + "/" + p + ".cxt";
  bool ok = in_child([&] {
    if (::chdir(dir.c_str()) != 0) ilError("save_build", "cannot enter the folder");
    call_s("setContext", p);
    build_values(p);
    // A list made before the build cannot be carried: it reads as nil.
    call_s("saveContext", p + ".cxt");
  });
  return ok ? file : "";
}

// The bytes of a build saved as the first thing the process does; empty
// when the build failed.
std::vector<char> saved_before_any_case(const std::string& p) {
  const fs::path dir = make_temp_folder("kvcxt");
  std::string file = save_build(dir.string(), p);
  std::vector<char> bytes = file.empty() ? std::vector<char>() : bytes_of(file);
  fs::remove_all(dir);
  return bytes;
}

TEST_F(lang_context, EveryValueKindReadsBackTheSame) {
  std::string p = "cxAll";
  std::string file = save_build(dir, p);
  ASSERT_FALSE(file.empty());
  // Symbols that exist here when the file is loaded decide what the merge
  // keeps.
  ilSetValue(ilIntern("cxAllImm"), ilMakeInt(99));  // kept: it has a value
  ilAddSymbolUnbound("cxAllFloat");                 // unbound: takes the saved one
  EXPECT_EQ(show(call_s("loadContext", file)), "t");
  EXPECT_EQ(show(call_s("isContextLoaded", p)), "t");

  EXPECT_EQ(show(value_of("cxAllImm")), "99");
  EXPECT_EQ(ilGetInt(value_of("cxAllBoxed")), int64_t(1) << 30);
  EXPECT_EQ(ilGetInt(value_of("cxAllBoxedNeg")), -(int64_t(1) << 30) - 7);
  EXPECT_EQ(ilGetDouble(value_of("cxAllFloat")), -0.1);
  EXPECT_EQ(ilGetDouble(value_of("cxAllTiny")), 4.9e-324);
  ilValue str = value_of("cxAllStr");
  ASSERT_EQ(ilGetStringLength(str), 9u);
  EXPECT_EQ(std::memcmp(ilGetString(str), "two\0parts", 9), 0);
  EXPECT_EQ(std::string(ilGetString(value_of("cxAllEmpty"))), "");

  ilValue target = ilFindSymbol("cxAllTarget");
  ASSERT_NE(target, ilNil);
  EXPECT_EQ(value_of("cxAllSym"), target);
  EXPECT_EQ(show(ilGetValue(target)), "5");
  EXPECT_EQ(show(ilGetProp(target, ilIntern("color"))), "\"red\"");
  EXPECT_EQ(show(ilGetProp(target, ilIntern("size"))), "2.5");
  EXPECT_EQ(ilGetProp(target, ilIntern("context")), ilNil);

  ilValue shared = value_of("cxAllShared");
  EXPECT_EQ(ilCar(shared), ilCar(ilCdr(shared)));
  EXPECT_EQ(ilCar(ilCar(shared)), ilIntern("car"));
  ilValue ring = value_of("cxAllRing");
  EXPECT_EQ(ilCdr(ilCdr(ilCdr(ring))), ring);
  EXPECT_EQ(show(ilCar(ilCdr(ring))), "2");

  ilValue arr = value_of("cxAllArr");
  ASSERT_TRUE(ilIsArray(arr));
  ASSERT_EQ(ilArraySize(arr), 3);
  EXPECT_EQ(show(ilArrayRef(arr, 0)), "\"first\"");
  EXPECT_EQ(ilArrayRef(arr, 1), arr);
  EXPECT_EQ(ilArrayRef(arr, 2), ilEmptyVector());

  ilValue inst = value_of("cxAllInst");
  ASSERT_TRUE(ilIsDefstruct(inst));
  EXPECT_EQ(show(ilGetProp(inst, ilIntern("x"))), "7");
  EXPECT_NE(ilMemq(ilFindSymbol("cxAllPoint"), value_of("_defstructMaster")), ilNil);

  ilValue fn = ilGetFunction(ilFindSymbol("cxAllFn"));
  ASSERT_TRUE(ilIsCellOf(fn, IL_FUNOBJ));
  ASSERT_EQ(ilFunObjLength(fn), 4);
  ilValue* code = ilFunObjCode(fn);
  EXPECT_EQ(ilVWord(code[0]), 0xFFFE0000u | (V_BranchBackward << 1) | 1);
  EXPECT_EQ(code[1], target);
  EXPECT_EQ(show(code[2]), "\"in code\"");
  EXPECT_EQ(code[3], ilMakeInt(-3));
  auto* closure = reinterpret_cast<il::FunObjCell*>(value_of("cxAllClosure"));
  ASSERT_TRUE(ilIsCellOf(value_of("cxAllClosure"), IL_FUNOBJ));
  EXPECT_EQ(reinterpret_cast<ilValue>(closure->code), fn);
  auto* env = reinterpret_cast<il::SlotsCell*>(closure->entry);
  ASSERT_TRUE(ilIsCellOf(reinterpret_cast<ilValue>(env), IL_ENVOBJ));
  ASSERT_EQ(env->count, 2);
  EXPECT_EQ(show(env->slots[0]), "8");
  EXPECT_EQ(show(env->slots[1]), "\"env\"");
  auto* obj = reinterpret_cast<il::SlotsCell*>(value_of("cxAllObj"));
  ASSERT_TRUE(ilIsCellOf(value_of("cxAllObj"), IL_STDOBJ));
  ASSERT_EQ(obj->count, 2);
  EXPECT_EQ(obj->slots[1], ilSymUnbound());

  ilValue c = value_of("cxAllCounter");
  ASSERT_TRUE(ilIsUserObject(c));
  EXPECT_EQ(ilUserObjectId(c), counter_type);
  EXPECT_EQ(reinterpret_cast<counter*>(c)->count, 41);
  ilValue label = reinterpret_cast<counter*>(c)->label;
  EXPECT_EQ(show(ilCar(label)), "\"lbl\"");
  EXPECT_EQ(ilCar(ilCdr(label)), target);
  // Ports are not carried.
  EXPECT_EQ(value_of("cxAllPort"), ilNil);

  // The loaded cells survive collections.
  ilGC();
  ilGC();
  EXPECT_EQ(ilCdr(ilCdr(ilCdr(value_of("cxAllRing")))), value_of("cxAllRing"));
  EXPECT_EQ(reinterpret_cast<counter*>(value_of("cxAllCounter"))->count, 41);

  // A second load of the same context changes nothing.
  ilSetValue(ilIntern("cxAllBoxed"), ilNil);
  EXPECT_EQ(show(call_s("loadContext", file)), "nil");
  EXPECT_EQ(value_of("cxAllBoxed"), ilNil);
}

TEST_F(lang_context, ExistingFunctionsAreKeptAndMissingOnesTaken) {
  std::string file = save_build(dir, "cxFnKept");
  ASSERT_FALSE(file.empty());
  ilValue mine = ilMakeFunObj(FK_SLambda, 1);
  ilPutd(ilIntern("cxFnKeptFn"), mine);
  ASSERT_EQ(show(call_s("loadContext", file)), "t");
  EXPECT_EQ(ilGetFunction(ilIntern("cxFnKeptFn")), mine);

  // A symbol made before a build, given its function in the build, carries
  // that function; one made here without a function takes it.
  file = dir + "/cxFnEarly.cxt";
  bool ok = in_child([&] {
    ilValue early = ilIntern("cxFnEarlySym");
    call_s("setContext", "cxFnEarly");
    ilValue f = ilMakeFunObj(FK_SLambda, 1);
    ilFunObjCode(f)[0] = ilMakeString("body");
    ilPutd(early, f);
    ilSetValue(ilIntern("cxFnEarlyRef"), ilList2(early, ilIntern("car")));
    call_s("saveContext", file);
  });
  ASSERT_TRUE(ok);
  ilValue early = ilIntern("cxFnEarlySym");
  ASSERT_EQ(show(call_s("loadContext", file)), "t");
  ilValue f = ilGetFunction(early);
  ASSERT_TRUE(ilIsCellOf(f, IL_FUNOBJ));
  EXPECT_EQ(show(ilFunObjCode(f)[0]), "\"body\"");
  EXPECT_EQ(show(value_of("cxFnEarlyRef")), "(cxFnEarlySym car)");
  // The built-in function of car was not carried over the existing one.
  EXPECT_TRUE(ilIsCellOf(ilGetFunction(ilIntern("car")), IL_BINARY));
}

TEST_F(lang_context, SavingWithoutABuildIsRefused) {
  const std::string expected =
      "*Error* saveContext: context not set using setContext command before calling saveContext - \"" + dir +
      "/x.cxt\"";
  bool ok = in_child([&] {
    if (trapped([&] { return call_s("saveContext", dir + "/x.cxt"); }) != expected) std::exit(2);
    call_s("setContext", "cxOnce");
    call_s("saveContext", dir + "/x.cxt");
    // The build was saved: a second save has no build to write.
    if (trapped([&] { return call_s("saveContext", dir + "/x.cxt"); }) != expected) std::exit(3);
  });
  EXPECT_TRUE(ok);
}

TEST_F(lang_context, AFailedSaveKeepsTheOlderFile) {
  std::string file = dir + "/cxKeep.cxt";
  bool ok = in_child([&] {
    call_s("setContext", "cxKeep");
    ilSetValue(ilIntern("cxKeepV"), ilMakeInt(1));
    call_s("saveContext", file);
    std::vector<char> before = bytes_of(file);
    call_s("setContext", "cxKeep");
    // An integer wider than the file's words cannot be written.
    ilSetValue(ilIntern("cxKeepW"), ilMakeInt(int64_t(1) << 40));
    std::string e = trapped([&] { return call_s("saveContext", file); });
    if (e.find("integer too large") == std::string::npos) std::exit(2);
    if (bytes_of(file) != before) std::exit(3);
    if (std::distance(fs::directory_iterator(dir), fs::directory_iterator()) != 1) std::exit(4);
    // A build written whole that cannot take its name (a folder is there)
    // is a failure too, and leaves the folder as it was.
    const std::string held = dir + "/cxHeld.cxt";
    fs::create_directory(held);
    std::ofstream(held + "/inside") << "keep";
    call_s("setContext", "cxHeld");
    ilSetValue(ilIntern("cxHeldV"), ilMakeInt(2));
    e = trapped([&] { return call_s("saveContext", held); });
    if (e.find("saveContext: could not open file") == std::string::npos) std::exit(5);
    if (bytes_of(held + "/inside") != std::vector<char>{'k', 'e', 'e', 'p'}) std::exit(6);
    if (std::distance(fs::directory_iterator(dir), fs::directory_iterator()) != 2) std::exit(7);
  });
  EXPECT_TRUE(ok);
}

TEST_F(lang_context, ListsOfEarlierContextsReadAsNil) {
  std::string file = dir + "/cxEarly.cxt";
  bool ok = in_child([&] {
    ilValue early = ilList2(ilMakeInt(1), ilMakeInt(2));
    ilSetValue(ilIntern("cxEarlyOld"), early);
    call_s("setContext", "cxEarly");
    ilSetValue(ilIntern("cxEarlyNew"), ilList2(early, ilMakeString("kept")));
    call_s("saveContext", file);
  });
  ASSERT_TRUE(ok);
  ASSERT_EQ(show(call_s("loadContext", file)), "t");
  EXPECT_EQ(show(value_of("cxEarlyNew")), "(nil \"kept\")");
}

// Aliases made while a context is built work once it is loaded; a name
// that has a function of its own here keeps it and loses the saved alias.
TEST_F(lang_context, AliasesOfABuildAreMadeAgainWhenItLoads) {
  std::string file = dir + "/cxAlias.cxt";
  bool ok = in_child([&] {
    call_s("setContext", "cxAlias");
    ilEval(ilList3(ilIntern("alias"), ilIntern("cxAliasHead"), ilIntern("car")));
    ilEval(ilList3(ilIntern("alias"), ilIntern("cxAliasMine"), ilIntern("cdr")));
    call_s("saveContext", file);
  });
  ASSERT_TRUE(ok);
  ilValue mine = ilMakeFunObj(FK_SLambda, 1);
  ilPutd(ilIntern("cxAliasMine"), mine);
  ASSERT_EQ(show(call_s("loadContext", file)), "t");
  ilValue list = ilList2(ilIntern("quote"), ilList2(ilMakeInt(1), ilMakeInt(2)));
  EXPECT_EQ(trapped([&] { return ilEval(ilList2(ilIntern("cxAliasHead"), list)); }), "no error: 1");
  EXPECT_EQ(show(ilGetProp(ilIntern("cxAliasHead"), ilIntern("alias"))), "car");
  EXPECT_EQ(ilGetFunction(ilIntern("cxAliasMine")), mine);
  EXPECT_EQ(show(ilGetProp(ilIntern("cxAliasMine"), ilIntern("alias"))), "nil");
}

// Evaluating t in a build gives t a class object that the file does not
// carry; its property reads back with no key, and is left out rather than
// failing the whole load.
TEST_F(lang_context, APropertyTheFileCannotCarryIsLeftOut) {
  std::string file = dir + "/cxTClass.cxt";
  bool ok = in_child([&] {
    call_s("setContext", "cxTClass");
    ilErrSetStringQuiet("cxTClassValue = 5 t");
    call_s("saveContext", file);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(trapped([&] { return call_s("loadContext", file); }), "no error: t");
  EXPECT_EQ(show(value_of("cxTClassValue")), "5");
  for (ilValue p = il::symbol_cell(ilIntern("t"))->plist; p != ilNil; p = ilCdr(ilCdr(p))) EXPECT_NE(ilCar(p), ilNil);
}

// The name spaces a build makes travel with its file and are made again
// where it loads, under the bits free there: the members keep their name
// spaces, not the bits they had, and a name space the loader has already
// declared is refused.
TEST_F(lang_context, NameSpacesOfABuildAreMadeAgainWhenItLoads) {
  auto run = [](const char* text) {
    ilValue r = ilErrSetStringQuiet(text);
    return r == ilNil ? last_error() : show(ilCar(r));
  };
  std::string file = dir + "/cxSpaces.cxt";
  bool ok = in_child([&] {
    call_s("setContext", "cxSpaces");
    ilErrSetStringQuiet("makeNameSpace(\"cxNsOne\") makeNameSpace(\"cxNsTwo\")");
    ilErrSetStringQuiet("procedure(cxNsFn() 'inside) addToNameSpace(\"cxNsTwo\" 'cxNsFn)");
    call_s("saveContext", file);
  });
  ASSERT_TRUE(ok);
  // Made after the build, so it holds the bit the build gave cxNsOne.
  EXPECT_EQ(run("makeNameSpace(\"cxNsMine\")"), "t");
  ASSERT_EQ(show(call_s("loadContext", file)), "t");
  struct {
    const char* text;
    const char* expected;
  } rows[] = {
      {"isNameSpaceMember(\"cxNsTwo\" 'cxNsFn)", "t"},
      {"isNameSpaceMember(\"cxNsOne\" 'cxNsFn)", "nil"},
      {"isNameSpaceMember(\"cxNsMine\" 'cxNsFn)", "nil"},
      {"setSafeEval(\"cxNsTwo\") cxNsFn()", "inside"},
      {"cxNsFnOther()", "*Error* eval: illegal function in given safe eval name space - cxNsFnOther"},
      {"resetAllSafeEval()", "t"},
  };
  run("procedure(cxNsFnOther() 'outside)");
  for (const auto& row : rows) EXPECT_EQ(run(row.text), row.expected) << row.text;

  std::string again = dir + "/cxSpacesAgain.cxt";
  ok = in_child([&] {
    call_s("setContext", "cxSpacesAgain");
    ilErrSetStringQuiet("makeNameSpace(\"cxNsLater\")");
    call_s("saveContext", again);
  });
  ASSERT_TRUE(ok);
  EXPECT_EQ(run("makeNameSpace(\"cxNsLater\")"), "t");
  EXPECT_EQ(trapped([&] { return call_s("loadContext", again); }),
            "*Error* makeNameSpace: Name space already declared");
}

// A context named without a directory is found along the load path, as a
// program file is; a name found nowhere is refused with the name given.
TEST_F(lang_context, AContextIsFoundAlongTheLoadPath) {
  std::string file = save_build(dir, "cxOnPath");
  ASSERT_FALSE(file.empty());
  ilValue path = ilIntern("_ILPath");
  ilValue before = ilGetValue(path);
  ilSetValue(path, ilList2(ilMakeString("/nonexistent-kv-dir"), ilMakeString(dir.c_str())));
  EXPECT_EQ(trapped([&] { return call_s("loadContext", "cxOnPath.cxt"); }), "no error: t");
  EXPECT_EQ(show(call_s("isContextLoaded", "cxOnPath")), "t");
  EXPECT_EQ(trapped([&] { return call_s("loadContext", "cxNowhere.cxt"); }),
            "*Error* loadContext: could not open file - \"cxNowhere.cxt\"");
  ilSetValue(path, before);
}

// A call of a function whose autoload property names a context loads the
// context's prerequisites first, as getDepends lists them, each found along
// the load path and announced; which finds a context file the same way.
TEST_F(lang_context, AnAutoloadedContextBringsItsPrerequisites) {
  auto build = [&](const char* name, const char* program) {
    std::string file = dir + "/" + name + ".cxt";
    return in_child([&] {
      call_s("setContext", name);
      ilErrSetStringQuiet(program);
      call_s("saveContext", file);
    });
  };
  ASSERT_TRUE(build("cxDepA", "procedure(cxDepAFn() 'fromA)"));
  ASSERT_TRUE(build("cxDepB", "procedure(cxDepBFn() list('fromB cxDepAFn()))"));
  ilValue path = ilIntern("_ILPath");
  ilValue before = ilGetValue(path);
  ilSetValue(path, ilCons(ilMakeString(dir.c_str()), ilNil));
  auto run = [](const char* text) {
    ilValue r = ilErrSetStringQuiet(text);
    return r == ilNil ? last_error() : show(ilCar(r));
  };
  EXPECT_EQ(run("which(\"cxDepA.cxt\")"), "\"" + dir + "/cxDepA.cxt\"");
  EXPECT_EQ(run("which(\"cxDepNone.cxt\")"), "*Error* which: could not locate file - \"cxDepNone.cxt\"");
  run("procedure(getDepends(l) if(car(l) == \"cxDepB.cxt\" '(\"cxDepA.cxt\" \"cxDepB.cxt\") l))");
  run("putprop('cxDepBFn \"cxDepB.cxt\" 'autoload)");
  capture_stdout();
  EXPECT_EQ(run("cxDepBFn()"), "(fromB fromA)");
  EXPECT_EQ(captured_stdout(),
            "Loading cxDepB.cxt \nLoading cxDepA.cxt \nLoading cxDepB.cxt \n");
  EXPECT_EQ(run("list(isContextLoaded(\"cxDepA\") isContextLoaded(\"cxDepB\"))"), "(t t)");
  run("putd('getDepends nil)");
  ilSetValue(path, before);
}

// A function that only a context's table of contents lists is loaded with
// that context on its first call.
TEST_F(lang_context, AFunctionListedInATableOfContentsLoadsItsContext) {
  std::string file = dir + "/cxToc.cxt";
  ASSERT_TRUE(in_child([&] {
    call_s("setContext", "cxToc");
    ilErrSetStringQuiet("procedure(tcGreet(x) list('hello x))");
    call_s("saveContext", file);
  }));
  {
    std::ofstream toc(dir + "/cxToc.toc");
    toc << " tc\ntcGreet\n";
  }
  iliReadTocFiles("cxToc", dir.c_str(), "/src/cxToc");
  EXPECT_EQ(ilGetFunction(ilIntern("tcGreet")), ilNil);
  capture_stdout();
  ilValue r = ilErrSetStringQuiet("tcGreet(1)");
  std::string printed = captured_stdout();
  EXPECT_EQ(r == ilNil ? last_error() : show(ilCar(r)), "(hello 1)");
  EXPECT_EQ(printed, "Loading cxToc.cxt \n");
  // Listed but not defined there: the context is loaded already, so the
  // report names it and the call is undefined.
  {
    std::ofstream toc(dir + "/cxToc.toc");
    toc << " tc\ntcGreet\ntcMissing\n";
  }
  capture_stderr();
  r = ilErrSetStringQuiet("tcMissing()");
  std::string reported = captured_stderr();
  EXPECT_EQ(r == ilNil ? last_error() : show(ilCar(r)), "*Error* eval: undefined function - tcMissing");
  EXPECT_NE(reported.find("Autoload context " + dir + "/cxToc.cxt does not contain function tcMissing"),
            std::string::npos)
      << reported;
}

// A function loaded from a context without debug information finds where
// it was defined in the context's auxiliary file; one the file does not
// list has no source, and is not looked for again.
TEST_F(lang_context, AContextsFunctionsKnowTheirSourceFromItsAuxiliaryFile) {
  std::string file = dir + "/cxAux.cxt";
  ASSERT_TRUE(in_child([&] {
    call_s("setContext", "cxAux");
    ilErrSetStringQuiet("procedure(axGreet(x) list('hello x))");
    ilErrSetStringQuiet("procedure(axOther() t)");
    call_s("saveContext", file);
  }));
  {
    std::ofstream toc(dir + "/cxAux.toc");
    toc << " ax\naxGreet\naxOther\n";
    std::ofstream aux(dir + "/cxAux.aux");
    aux << "axGreet 7 120 \"greet.il\" (x)\n";
  }
  iliReadTocFiles("cxAux", dir.c_str(), "/src/cxAux");
  ilValue r = ilErrSetStringQuiet("axGreet(1) axOther() list(getLoadFile('axGreet) getLoadLine('axGreet) "
                                  "getLoadByte('axGreet) getLoadFile('axOther) getLoadLine('axOther))");
  EXPECT_EQ(r == ilNil ? last_error() : show(ilCar(r)), "(\"/src/cxAux/greet.il\" 7 120 nil 0)");
  EXPECT_EQ(show(ilGetProp(ilIntern("axOther"), ilIntern("_loadFile"))), "noSource");
  EXPECT_EQ(show(ilGetProp(ilIntern("axGreet"), ilIntern("_loadLine"))), "7");
}

// A context with a table of contents but no image is read from the
// "startup.il" of the source directory its table of contents recorded,
// under a load path set to that directory for the load only.
TEST_F(lang_context, AContextWithoutAnImageIsReadFromItsSources) {
  std::string src = dir + "/src";
  std::filesystem::create_directory(src);
  {
    std::ofstream toc(dir + "/cxFromSrc.toc");
    toc << " fs\nfsGreet\n";
    std::ofstream startup(src + "/startup.il");
    startup << "load(\"part.il\")\n";
    std::ofstream part(src + "/part.il");
    part << "procedure(fsGreet() 'fromSources)\n";
  }
  iliReadTocFiles("cxFromSrc", dir.c_str(), src.c_str());
  ilValue path = ilIntern("_ILPath");
  ilValue before = ilGetValue(path);
  capture_stdout();
  ilValue r = ilErrSetStringQuiet("fsGreet()");
  std::string printed = captured_stdout();
  EXPECT_EQ(r == ilNil ? last_error() : show(ilCar(r)), "fromSources");
  EXPECT_EQ(printed, "Loading Drevo files for cxFromSrc\n");
  EXPECT_EQ(ilGetValue(path), before);
}

struct damage {
  const char* what;
  std::function<void(std::vector<char>&)> change;
  const char* message;  // the error, the path following it when it ends in a blank
};

uint32_t word_at(const std::vector<char>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
void set_word(std::vector<char>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

TEST_F(lang_context, DamagedFilesAreRefusedWithTheirMessages) {
  std::string good = save_build(dir, "cxDmg");
  ASSERT_FALSE(good.empty());
  const std::vector<char> original = bytes_of(good);
  const size_t header = word_at(original, 32);
  const std::vector<damage> cases = {
      {"empty file", [](auto& b) { b.clear(); }, "context I/O failed - "},
      {"cut in the header", [](auto& b) { b.resize(50); }, "context I/O failed - "},
      {"64-bit writer", [](auto& b) { b[0] = 0; }, "context I/O failed - "},
      {"version 600", [](auto& b) { set_word(b, 24, 600); }, "incompatible version - "},
      {"header too large", [](auto& b) { set_word(b, 32, 10244); }, "header size inconsistency, rebuild context"},
      {"cut in the block table", [&](auto& b) { b.resize(std::max<size_t>(header, 2) - 2); }, "context I/O failed - "},
      {"cut in a block header", [&](auto& b) { b.resize(header + 10); }, " could not read block header # 0"},
      {"block type out of range", [&](auto& b) { b[header + 2] = 17; }, " could not read block header # 0"},
      {"used bytes beyond a page", [&](auto& b) { b[header + 4] = char(0xF0), b[header + 5] = 0x0F; },
       " could not read block header # 0"},
      {"cut in the cells", [&](auto& b) { b.resize(header + 30); }, " corrupt context file "},
      {"cut in the user-type pairs at the end", [](auto& b) { b.pop_back(); }, " could not read UT block "},
      {"array block not whole words", [](auto& b) { set_word(b, 56, word_at(b, 56) + 2); },
       "INTERNAL, incorrect byte count"},
      {"string pointer outside its block", [&](auto& b) {
         // The string block base moves, so every text address is outside it.
         set_word(b, 68, word_at(b, 68) + 0x100000);
       }, " corrupt context file "},
  };
  for (const damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::vector<char> bytes = original;
    d.change(bytes);
    std::string bad = dir + "/cxDmg.cxt";
    write_bytes(bad, bytes);
    std::string e = trapped([&] { return call_s("loadContext", bad); });
    std::string expected = std::string("*Error* loadContext: ") + d.message;
    EXPECT_EQ(e.substr(0, expected.size()), expected) << e;
    EXPECT_EQ(show(call_s("isContextLoaded", "cxDmg")), "nil");
    EXPECT_EQ(ilFindSymbol("cxDmgTarget"), ilNil);
  }
  // The intact file still loads after every refusal.
  write_bytes(good, original);
  EXPECT_EQ(show(call_s("loadContext", good)), "t");
  EXPECT_EQ(show(value_of("cxDmgBoxed")), show(ilMakeInt(int64_t(1) << 30)));
}

// Where the cells of a saved file lie: the file offset of each cell by its
// saved address, and the offset of a symbol's cell by its name.
struct saved_cells {
  std::map<uint32_t, size_t> at;
  std::map<std::string, size_t> symbol;
  explicit saved_cells(const std::vector<char>& b) {
    const uint32_t blocks = word_at(b, 80);
    size_t next = word_at(b, 32);
    for (uint32_t i = 0; i < blocks; ++i) {
      uint16_t size, used;
      std::memcpy(&size, &b[next], 2);
      std::memcpy(&used, &b[next + 4], 2);
      const uint32_t address = word_at(b, 84 + 4 * size_t(i));
      for (size_t k = 0; k * size < used; ++k) at[address + 24 + uint32_t(k * size)] = next + 24 + k * size;
      next += 24 + used;
    }
    const size_t strings = next, base = word_at(b, 68);
    for (const auto& [address, off] : at)
      if (b[off] == IL_SYMBOL) symbol[&b[strings + word_at(b, off + 4) - base]] = off;
  }
  // The file offset of the cell a list word names.
  size_t cell(const std::vector<char>&, uint32_t word) const { return at.at(word & ~3u); }
};

// The lists the loader and the interpreter walk to their end (a symbol's
// property list, the structure definitions) must be whole, and a word
// tagged as a list must name a list: a file damaged there is refused, as
// taking it would have every later putprop on the symbol fail (and every
// context build with it, which marks every symbol), a walk hang in a ring,
// or a list read a number's bytes as its car and cdr.
TEST_F(lang_context, BrokenListsAndListWordsRefuseTheFile) {
  std::string good = save_build(dir, "cxPl");
  ASSERT_FALSE(good.empty());
  const std::vector<char> original = bytes_of(good);
  const saved_cells cells(original);
  ASSERT_TRUE(cells.symbol.count("cxPlTarget") && cells.symbol.count("_defstructMaster"));
  const size_t target = cells.symbol.at("cxPlTarget");
  // The saved property list (size 2.5 color "red"): its cells in order.
  std::vector<size_t> props;
  for (uint32_t w = word_at(original, target + 8); w; w = word_at(original, props.back() + 8))
    props.push_back(cells.cell(original, w));
  ASSERT_EQ(props.size(), 4u);
  const uint32_t first_prop = word_at(original, target + 8);
  const size_t structures = cells.cell(original, word_at(original, cells.symbol.at("_defstructMaster") + 12));
  auto value_word = [&](const char* name) { return cells.symbol.at(name) + 12; };
  const std::vector<damage> cases = {
      {"a property list of odd length", [&](auto& b) { set_word(b, props[2] + 8, 0); }, ""},
      {"a property list in a ring", [&](auto& b) { set_word(b, props[3] + 8, first_prop); }, ""},
      {"a number for a property list", [&](auto& b) { set_word(b, target + 8, 0x0F); }, ""},
      {"the structure definitions in a ring",
       [&](auto& b) { set_word(b, structures + 8, word_at(b, value_word("_defstructMaster"))); }, ""},
      {"a list word naming a number",
       [&](auto& b) { set_word(b, value_word("cxPlBoxed"), word_at(b, value_word("cxPlBoxed")) | 2); }, ""},
      {"a cell word naming a list",
       [&](auto& b) { set_word(b, value_word("cxPlShared"), word_at(b, value_word("cxPlShared")) & ~3u); }, ""},
  };
  std::string bad = dir + "/cxPlBad.cxt";
  int row = 0;
  for (const damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::vector<char> bytes = original;
    d.change(bytes);
    // A name of its own, so that a file taken is not the reason the next
    // one is refused.
    const std::string name = "cxPlBad" + std::to_string(++row);
    std::memset(&bytes[0], 0, 12);
    std::memcpy(&bytes[0], name.data(), name.size());
    write_bytes(bad, bytes);
    std::string e = trapped([&] { return call_s("loadContext", bad); });
    EXPECT_EQ(e, "*Error* loadContext:  corrupt context file " + bad);
    EXPECT_EQ(show(call_s("isContextLoaded", name)), "nil");
    // Walked a step at a time: a ring taken would hang a putprop.
    ilValue target_now = ilFindSymbol("cxPlTarget");
    long length = 0;
    ilValue p = target_now ? ilmGetPlist(target_now) : ilNil;
    for (; ilIsListWord(p) && length <= 8; p = ilCdr(p)) ++length;
    EXPECT_TRUE(p == ilNil && length % 2 == 0) << length;
  }
  // Nothing of the refused files was taken: every symbol takes a property
  // again (a build marks them all), and the intact file loads.
  if (HasFailure()) return;
  EXPECT_FALSE(save_build(dir, "cxPlAfter").empty());
  EXPECT_EQ(show(call_s("loadContext", good)), "t");
  ilValue loaded = ilFindSymbol("cxPlTarget");
  EXPECT_EQ(show(ilGetProp(loaded, ilIntern("color"))), "\"red\"");
  ilPutProp(loaded, ilMakeInt(3), ilIntern("weight"));
  EXPECT_EQ(show(ilGetProp(loaded, ilIntern("size"))), "2.5");
}

TEST_F(lang_context, ContextNamesComeFromThePath) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/core.cxt", "core"},
      {"dir\\win.cxt", "win"},
      {"twelvechars1.cxt", "twelvechars1"},
      {"/x/a_much_longer_name.cxt", "a_much_longe"},
      {"plain", "plain"},
      {"/x.y/name.v1.cxt", "name.v1"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(iliContextNameFromPath(path), name) << path;
  EXPECT_EQ(show(call_s("_iliAffirmCxtPath", "/a/b//")), "\"/a/b\"");
  EXPECT_EQ(show(call_s("isContextLoaded", "cxAll.cxt")), "nil");
}


// The same file as a writer of the other byte order would have written it.
std::vector<char> to_other_byte_order(std::vector<char> b) {
  auto rev = [&](size_t at, size_t n) { std::reverse(b.begin() + long(at), b.begin() + long(at + n)); };
  const uint32_t header = word_at(b, 32), blocks = word_at(b, 80);
  const uint32_t strings = word_at(b, 64), arrays = word_at(b, 56), pairs = word_at(b, 76);
  const uint32_t spaces = word_at(b, 44);
  rev(12, 4), rev(16, 4);
  for (size_t at = 24; at < header; at += 4) rev(at, 4);
  size_t at = header;
  for (uint32_t i = 0; i < blocks; ++i) {
    uint16_t type, used;
    std::memcpy(&type, &b[at + 2], 2);
    std::memcpy(&used, &b[at + 4], 2);
    int size;
    std::memcpy(&size, &b[at], 2);
    size &= 0xFFFF;
    for (size_t f = 0; f < 8; f += 2) rev(at + f, 2);
    rev(at + 20, 4);
    at += 24;
    for (size_t c = at; c < at + used; c += size_t(size)) {
      if (b[c] == IL_FREE) continue;
      std::vector<int> shorts, words;
      switch (type) {
        case IL_FUNOBJ: shorts = {4, 6}, words = {8, 12, 16}; break;
        case IL_LIST: words = {4, 8}; break;
        case IL_FIXNUM: words = {4}; break;
        case IL_SYMBOL: words = {4, 8, 12, 16, 20, 24}; break;
        case IL_STDOBJ: case IL_ENVOBJ: shorts = {2}, words = {4, 8}; break;
        case IL_FLONUM: rev(c + 8, 8); break;
        case IL_STRING: shorts = {2}, words = {4}; break;
        case IL_ARRAY: words = {4, 8, 12}; break;
        default: shorts = {2}, words = {4}; break;
      }
      for (int f : shorts) rev(c + size_t(f), 2);
      for (int f : words) rev(c + size_t(f), 4);
    }
    at += used;
  }
  at += strings;
  for (size_t end = at + arrays + size_t(pairs) * 8; at < end; at += 4) rev(at, 4);
  for (uint32_t i = 0; i < spaces; ++i, at += 36) rev(at + 32, 4);
  return b;
}

TEST_F(lang_context, AFileOfTheOtherByteOrderLoadsTheSame) {
  std::string file = save_build(dir, "cxSwap");
  ASSERT_FALSE(file.empty());
  write_bytes(file, to_other_byte_order(bytes_of(file)));
  ASSERT_EQ(show(call_s("loadContext", file)), "t");
  EXPECT_EQ(ilGetInt(value_of("cxSwapBoxedNeg")), -(int64_t(1) << 30) - 7);
  EXPECT_EQ(ilGetDouble(value_of("cxSwapFloat")), -0.1);
  EXPECT_EQ(ilGetStringLength(value_of("cxSwapStr")), 9u);
  EXPECT_EQ(ilCdr(ilCdr(ilCdr(value_of("cxSwapRing")))), value_of("cxSwapRing"));
  EXPECT_EQ(show(ilArrayRef(value_of("cxSwapArr"), 0)), "\"first\"");
  ilValue fn = ilGetFunction(ilFindSymbol("cxSwapFn"));
  ASSERT_TRUE(ilIsCellOf(fn, IL_FUNOBJ));
  EXPECT_EQ(ilVWord(ilFunObjCode(fn)[0]), 0xFFFE0000u | (V_BranchBackward << 1) | 1);
  EXPECT_EQ(reinterpret_cast<counter*>(value_of("cxSwapCounter"))->count, 41);
  EXPECT_EQ(show(ilGetProp(ilFindSymbol("cxSwapTarget"), ilIntern("color"))), "\"red\"");
}


// The byte readers of a context's tools read words as the last context
// header read needed them converted: the same numbers come from a file in
// this machine's order after a context of this machine, and from one in
// the other order after a context of the other order.
TEST_F(lang_context, TheByteReadersConvertAsTheLastHeaderNeeded) {
  const double half = 1.5;
  std::vector<char> mine = {7, 1, 2, 1, 2, 3, 4};
  mine.resize(mine.size() + 8);
  std::memcpy(&mine[7], &half, 8);
  std::vector<char> theirs = {7, 2, 1, 4, 3, 2, 1};
  for (int i = 7; i >= 0; --i) theirs.push_back(mine[size_t(7 + i)]);
  auto read_all = [&](const std::vector<char>& bytes) {
    std::string data = dir + "/words.bin";
    write_bytes(data, bytes);
    std::string text = "let(((p infile(\"" + data +
                       "\"))) prog1(list(_ilReadByte(p) _ilReadShort(p) _ilReadInt(p) _ilReadDouble(p) "
                       "_ilReadByte(p)) close(p)))";
    ilValue r = ilErrSetStringQuiet(text.c_str());
    return r == ilNil ? last_error() : show(ilCar(r));
  };
  const std::string expected = "(7 " + std::to_string(0x0201) + " " + std::to_string(0x04030201) + " 1.5 nil)";
  std::string native = save_build(dir, "cxBytesA");
  ASSERT_FALSE(native.empty());
  ASSERT_EQ(show(call_s("loadContext", native)), "t");
  EXPECT_EQ(read_all(mine), expected);
  std::string other = save_build(dir, "cxBytesB");
  ASSERT_FALSE(other.empty());
  write_bytes(other, to_other_byte_order(bytes_of(other)));
  ASSERT_EQ(show(call_s("loadContext", other)), "t");
  EXPECT_EQ(read_all(theirs), expected);
  EXPECT_EQ(trapped([&] { return call1("_ilReadInt", ilMakeInt(3)); }).substr(0, 20), "*Error* _ilReadInt: ");
}

TEST_F(lang_context, BlockInfoNamesThePageOfACell) {
  struct row {
    ilValue value;
    const char* start;
    const char* result;
  };
  ilValue str = ilMakeString("probe");
  const row rows[] = {
      {ilMakeInt(5), "5 is not a pointer value\n", "nil"},
      {ilNil, "nil is not a pointer value\n", "nil"},
      {str, "Object \"probe\" is at 0x", "t"},
  };
  for (const row& r : rows) {
    capture_stdout();
    std::string result = show(call1("_ilShowBlockInfo", r.value));
    std::string out = captured_stdout();
    EXPECT_EQ(out.substr(0, std::strlen(r.start)), r.start);
    EXPECT_EQ(result, r.result);
  }
  // The page line of a string cell names its type and cell size.
  capture_stdout();
  call1("_ilShowBlockInfo", str);
  std::string out = captured_stdout();
  EXPECT_NE(out.find(": string     cs=16 blkSz="), std::string::npos) << out;
  capture_stdout();
  call1("_ilDumpBlocks", ilMakeInt(IL_SYMBOL));
  out = captured_stdout();
  EXPECT_EQ(out.rfind("Block size = 4096, block header size = 32\n\n0x", 0), 0u) << out.substr(0, 200);
  EXPECT_EQ(out.find("string"), std::string::npos);
}


// A file whose blocks claim the same saved addresses would have one block's
// cells filled from the other's: symbols already in the table among them.
TEST_F(lang_context, BlocksSharingAddressesAreRefusedAndTheSymbolsStayWhole) {
  std::string good = save_build(dir, "cxShare");
  ASSERT_FALSE(good.empty());
  std::vector<char> bytes = bytes_of(good);
  uint32_t header_size, count;
  std::memcpy(&header_size, &bytes[32], 4);
  std::memcpy(&count, &bytes[80], 4);
  ASSERT_GE(count, 2u);
  const size_t table = header_size - 4 * size_t(count);
  uint32_t first;
  std::memcpy(&first, &bytes[table], 4);
  for (uint32_t i = 1; i < count; ++i) std::memcpy(&bytes[table + 4 * size_t(i)], &first, 4);
  std::string bad = dir + "/shared.cxt";
  write_bytes(bad, bytes);
  EXPECT_NE(trapped([&] { return call_s("loadContext", bad); }).find("corrupt context file"), std::string::npos);
  EXPECT_EQ(show(call_s("isContextLoaded", "cxShare")), "nil");
  // Every symbol of the table still has its name and is found by it.
  for (const char* name : {"car", "cdr", "list", "setq", "loadContext", "t"}) {
    ilValue s = ilFindSymbol(name);
    ASSERT_NE(s, ilValue(0)) << name;
    EXPECT_EQ(ilIntern(name), s) << name;
  }
  EXPECT_EQ(show(ilEval(ilList3(ilIntern("list"), ilMakeInt(1), ilMakeInt(2)))), "(1 2)");
}

// A function object a file marks as native code (its flag 0x40): what is
// loaded is a code vector of the function's own, so the function runs its
// instructions and the collector frees the vector; the mark would have the
// call jump through the word before the vector, and the vector leak (the
// shuffled suite's fuzzing found that leak).
TEST_F(lang_context, AFileCannotMarkAFunctionAsNativeCode) {
  std::string file = save_build(dir, "cxNat");
  ASSERT_FALSE(file.empty());
  std::vector<char> b = bytes_of(file);
  const uint32_t blocks = word_at(b, 80);
  size_t at = word_at(b, 32);
  int marked = 0;
  for (uint32_t i = 0; i < blocks; ++i) {
    uint16_t size, type, used;
    std::memcpy(&size, &b[at], 2);
    std::memcpy(&type, &b[at + 2], 2);
    std::memcpy(&used, &b[at + 4], 2);
    at += 24;
    for (size_t c = at; type == IL_FUNOBJ && c < at + used; c += size)
      if (b[c] != IL_FREE && (b[c + 1] & il::kFunKindMask) != il::kClosureKind) b[c + 2] |= 0x40, ++marked;
    at += used;
  }
  ASSERT_GT(marked, 0);
  write_bytes(file, b);
  ASSERT_EQ(show(call_s("loadContext", file)), "t");
  ilValue fn = ilGetFunction(ilFindSymbol("cxNatFn"));
  ASSERT_TRUE(ilIsCellOf(fn, IL_FUNOBJ));
  auto* f = reinterpret_cast<il::FunObjCell*>(fn);
  EXPECT_EQ(f->flags & 0x40, 0);
  ASSERT_EQ(f->length, 4);
  EXPECT_EQ(ilVWord(f->code[0]), 0xFFFE0000u | (V_BranchBackward << 1) | 1);
  EXPECT_EQ(show(f->code[2]), "\"in code\"");
  // The words of the code are the collector's to keep: they outlive a
  // collection, and the vector goes with its function at the end.
  ilGC();
  EXPECT_EQ(show(f->code[2]), "\"in code\"");
}

TEST_F(lang_context, CorruptedFilesNeverCrashTheLoader) {
  ASSERT_FALSE(fuzz_original.empty());
  const std::vector<char>& original = fuzz_original;
  std::string bad = dir + "/fuzz.cxt";
  uint32_t state = 12345;
  auto next = [&] { return state = state * 1103515245u + 12345u; };
  for (int round = 0; round < 300; ++round) {
    std::vector<char> bytes = original;
    for (int k = 0; k < 1 + round % 4; ++k) bytes[next() % bytes.size()] = char(next() >> 16);
    // A fresh name each round, so that no round is refused as loaded.
    char name[32];
    std::snprintf(name, sizeof name, "fz%04d", round);
    std::memset(&bytes[0], 0, 12);
    std::memcpy(&bytes[0], name, std::strlen(name));
    write_bytes(bad, bytes);
    trapped([&] { return call_s("loadContext", bad); });
  }
  ilGC();
  SUCCEED();
}

}  // namespace

// The listings of the native-code tools' vectors: a patch vector's marker,
// last entry, entry header, code words and end word, and an unpatched zip
// vector's literals, unit and timestamp before the same entry.  A unit ID
// no unit was loaded for, and a value that is no vector, are refused.
TEST_F(lang_context, PatchAndZipVectorsAreListedWordByWord) {
  auto eval = [](const char* text) {
    ilValue r = ilErrSetStringQuiet(text);
    return r == ilNil ? last_error() : show(ilCar(r));
  };
  // As in the program, the foundation's error exit raises an error of the
  // interpreter rather than ending the run.
  iliInstallFoundationHooks();
  eval("procedure(nuOne() 1)");
  eval("nuLit = _ilMakeLiteralVector(1) _ilIncrVectorAdd(nuLit 'lit1)");
  eval("nuPatch = _ilMakePatchVector(1) _ilAddPatchEntry(nuPatch getd('nuOne))");
  eval("nuZip = _ilMakeZipVector(nuLit nuPatch 'nuUnit 12.5)");
  capture_stdout();
  std::string result = eval("_ilDumpPatchVector(nuPatch) == nuPatch");
  std::string patch = captured_stdout();
  EXPECT_EQ(result, "t");
  std::regex address("vector \\(0x[0-9a-f]+\\)");
  patch = std::regex_replace(patch, address, "vector (<address>)");
  // The function's own words sit between the header and the end word.
  std::string code;
  ilValue fn = ilGetFunction(ilIntern("nuOne"));
  auto* f = reinterpret_cast<il::FunObjCell*>(fn);
  for (int i = 1; i < f->length; ++i) iliVcodeListValue(f->code[i], i + 4, code);
  char header[96], end[64];
  // The last entry's size is filled in only when an entry follows or the
  // zip vector is made.
  std::snprintf(header, sizeof header, "     2: &Cfun (newftype = 0x%x, vsize = 0)\n", (f->kind_shape & 0xFB) | 3);
  std::snprintf(end, sizeof end, "%6d: FunEnd (orgftype = 0x%x)\n", f->length + 4, f->kind_shape);
  std::string zero4, zero6;
  iliVcodeListValue(ilMakeInt(0), 4, zero4);
  iliVcodeListValue(ilMakeInt(0), 6, zero6);
  std::string entry = std::string(header) + "     3: Literal                  " + show(fn) + "\n" + zero4 + code + end;
  int last = f->length + 4;
  EXPECT_EQ(patch, "Patch vector (<address>): upper = " + eval("length(nuPatch) - 1") + ", last = " +
                       std::to_string(last) + "\n     0: marker   = 0xdef\n     1: lastCfun = 2\n" + entry);
  // From a first index on, the marker and the last entry are left out.
  capture_stdout();
  eval("_ilDumpPatchVector(nuPatch 3 4)");
  EXPECT_EQ(std::regex_replace(captured_stdout(), address, "vector (<address>)"),
            "Patch vector (<address>): upper = " + eval("length(nuPatch) - 1") + ", last = " + std::to_string(last) +
                "\n     3: Literal                  " + show(fn) + "\n" + zero4);
  capture_stdout();
  result = eval("_ilDumpZipVector(nuZip)");
  std::string zip = captured_stdout();
  EXPECT_EQ(result, "nuUnit");
  // In the zip vector the entry lies two words further on (one literal
  // more than the patch vector's two leading words).
  std::string moved;
  for (int i = 1; i < f->length; ++i) iliVcodeListValue(f->code[i], i + 6, moved);
  std::snprintf(header, sizeof header, "     4: &Cfun (newftype = 0x%x, vsize = %d)\n", (f->kind_shape & 0xFB) | 3,
                f->length + 1);
  std::snprintf(end, sizeof end, "%6d: FunEnd (orgftype = 0x%x)\n", f->length + 6, f->kind_shape);
  std::string marker;
  iliVcodeListValue(ilMakeInt(0), f->length + 7, marker);
  EXPECT_EQ(zip, "\nUnpatched zip vector for nuUnit (" + show(ilGetValue(ilIntern("nuZip"))) +
                     "):\n\n=== Literal vector ===\n     0: 2\n     1: lit1\n\n===  Patch vector  ===\n"
                     "     2:    unitID = nuUnit\n     3: timestamp = 12.5\n" + header +
                     "     5: Literal                  " + show(fn) + "\n" + zero6 + moved +
                     end + marker);
  EXPECT_EQ(eval("_ilDumpZipVector('nuNoSuchUnit)"), "*Error* zip vector with unit ID nuNoSuchUnit does not exist");
  EXPECT_EQ(eval("_ilDumpZipVector(3)"), "*Error* zip vector is not an array - 3");
}

// A native code unit's library is opened by its path and its init
// procedure called with the further values; a library that cannot be
// opened, or one without the procedure, is refused with its message.
TEST_F(lang_context, ANativeUnitsLibraryIsLoadedAndItsInitProcedureCalled) {
  iliInstallFoundationHooks();
  auto eval = [](const std::string& text) {
    ilValue r = ilErrSetStringQuiet(text.c_str());
    return r == ilNil ? last_error() : show(ilCar(r));
  };
  std::string peer = std::string("\"") + KV_NATIVE_UNIT_PEER + "\"";
  EXPECT_EQ(eval("_ilLoadLibrary(" + peer + " \"kvPeerInit\" 1 'two \"three\")"), "\"three\"");
  EXPECT_EQ(eval("_ilLoadLibrary(" + peer + " \"kvPeerInit\")"), "nil");
  EXPECT_EQ(eval("_ilLoadLibrary(" + peer + " \"kvNoSuchInit\")").rfind("*Error* Failed to find init proc kvNoSuchInit (error code = ", 0), 0u);
  std::string absent = dir + "/absent.so";
  EXPECT_EQ(eval("_ilLoadLibrary(\"" + absent + "\" \"kvPeerInit\")").rfind("*Error* Failed to load " + absent + " (error code = 0x", 0), 0u);
}

// The native functions of a unit as its library would give them.
ilValue nu_triple(int argc, ilValue* args, iliEvalState*) { return argc == 1 ? ilMakeInt(3 * ilGetInt(args[0])) : ilNil; }
ilValue nu_count(int argc, ilValue*, iliEvalState*) { return ilMakeInt(argc); }

// Patched with a loaded unit's native functions, a zip vector's function
// objects become native function objects whose calls run the unit's
// functions; the registry keeps them through collections, and the faults
// of a patch end it with their messages.
TEST_F(lang_context, APatchedZipVectorsFunctionsRunTheUnitsNativeCode) {
  auto eval = [](const char* text) {
    ilValue r = ilErrSetStringQuiet(text);
    return r == ilNil ? last_error() : show(ilCar(r));
  };
  iliInstallFoundationHooks();
  eval("procedure(npTwice(x) x * 2)");
  eval("procedure(npArgs(@rest r) length(r))");
  auto build = [&](const char* unit) {
    eval("npLit = _ilMakeLiteralVector(1) _ilIncrVectorAdd(npLit 'lit1)");
    eval("npPatch = _ilMakePatchVector(1) _ilAddPatchEntry(npPatch getd('npTwice))"
         " _ilAddPatchEntry(npPatch getd('npArgs))");
    eval(("npZip = _ilMakeZipVector(npLit npPatch '" + std::string(unit) + " 2.5)").c_str());
    return ilGetValue(ilIntern("npZip"));
  };
  EXPECT_EQ(eval("list(npTwice(5) npArgs(1 2 3) _ilIsNative(getd('npTwice)))"), "(10 3 nil)");
  ilValue zip = build("npUnit");
  void* const functions[] = {reinterpret_cast<void*>(nu_triple), reinterpret_cast<void*>(nu_count), nullptr};
  static iliUnitInfo info{"npUnit", 0, 2.5, functions, ilNil};
  iliPatchZipVector(zip, &info);
  EXPECT_EQ(info.zip, zip);
  EXPECT_EQ(eval("list(npTwice(5) npArgs(1 2 3) _ilIsNative(getd('npTwice)) _ilIsNative(getd('npArgs)))"),
            "(15 3 t t)");
  // The literals are all a patched vector shows of itself.
  EXPECT_EQ(eval("length(npZip)"), "2");
  // The function objects stay when nothing but the unit holds them.
  eval("npLit = npPatch = npZip = nil");
  ilValue held = ilGetFunction(ilIntern("npArgs"));
  // Kept only as a word the collector does not see.
  uintptr_t hidden = uintptr_t(held) ^ 0x5a5a5a50;
  held = ilNil;
  eval("putd('npArgs nil)");
  capture_stderr();
  eval("gc() for(i 1 2000 lambda((x) x)) gc()");
  EXPECT_EQ(captured_stderr(), "");
  ilSetValue(ilIntern("npHeld"), ilValue(hidden ^ 0x5a5a5a50));
  EXPECT_EQ(eval("list(npTwice(7) _ilIsNative(npHeld))"), "(21 t)");
  eval("putd('npArgs npHeld)");
  EXPECT_EQ(eval("apply('npArgs '(a b))"), "2");
  capture_stdout();
  EXPECT_EQ(eval("_ilDumpZipVector('npUnit)"), "npUnit");
  std::string listing = captured_stdout();
  EXPECT_NE(listing.find("\nPatched zip vector for npUnit ("), std::string::npos) << listing;
  EXPECT_NE(listing.find("=== literal vector ===\n     0: npUnit\n     1: lit1\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("entry for "), std::string::npos) << listing;
  EXPECT_NE(listing.find(": (end marker)\n"), std::string::npos) << listing;

  // A vector already patched, a unit ID that is not the library's, a
  // timestamp of another build and too few native functions are refused.
  struct Fault {
    const char* unit;
    const char* library_id;
    double timestamp;
    int functions;
    const char* message;
  };
  const Fault faults[] = {
      {"npOther", "npElse", 0, 2, "INTERNAL: shared library ID npOther does not match runtime ID npElse"},
      {"npOther", "npOther", 3.5, 2, "INTERNAL: shared library and runtime had different timestamps"},
      {"npOther", "npOther", 0, 1, "INTERNAL: running out of C-function addresses in native code"},
  };
  for (const Fault& f : faults) {
    ilValue other = build(f.unit);
    void* const some[] = {functions[0], f.functions > 1 ? functions[1] : nullptr, nullptr};
    iliUnitInfo bad{f.library_id, 0, f.timestamp, some, ilNil};
    EXPECT_NE(trapped([&] { iliPatchZipVector(other, &bad); return ilNil; }).find(f.message), std::string::npos)
        << f.message;
  }
  EXPECT_NE(trapped([&] { iliPatchZipVector(zip, &info); return ilNil; })
                .find("INTERNAL: corrupted or already patched zip vector"),
            std::string::npos);
  // A unit loaded again replaces its vector, with a warning.
  ilValue again = build("npUnit");
  static iliUnitInfo reload{"npUnit", 0, 0, functions, ilNil};
  capture_stdout();
  iliPatchZipVector(again, &reload);
  kwFlushWarning();
  EXPECT_NE(captured_stdout().find("Native code unit npUnit is redefined/reloaded"), std::string::npos);
  EXPECT_EQ(eval("list(npTwice(2) length(npZip))"), "(6 2)");
}

// What native code calls back into: its dynamic bindings go back when it
// pops them and when an error unwinds past them, and its checks and look-ups
// fail with their messages.
TEST_F(lang_context, NativeCodesBindingsGoBackAndItsChecksFailWithTheirMessages) {
  iliInstallFoundationHooks();
  ilValue s = ilIntern("nbVar");
  ilSetValue(s, ilMakeInt(1));
  ilValue symbols[1] = {s};
  ilValue values[1] = {ilMakeInt(2)};
  iliPushBindings(1, symbols, values);
  EXPECT_EQ(show(iliSymbolValue(s)), "2");
  iliPopBindings();
  EXPECT_EQ(show(ilGetValue(s)), "1");
  EXPECT_EQ(trapped([&] {
              iliPushBindings(1, symbols, values);
              return iliCheckIntArg(ilMakeString("x"), "nbFn", 2);
            }),
            "*Error* nbFn: argument #2 should be an integer - \"x\"");
  EXPECT_EQ(show(ilGetValue(s)), "1");
  struct Check {
    std::function<ilValue()> call;
    const char* error;
  };
  ilValue list = ilList2(ilMakeInt(1), ilMakeInt(2));
  const Check checks[] = {
      {[] { return iliCheckListArg(ilMakeInt(3), "nbFn", 1); }, "*Error* nbFn: argument #1 should be a list - 3"},
      {[] { return iliCheckNonNilListArg(ilNil, "nbFn", 1); }, "*Error* nbFn: argument #1 should be a non-nil list - nil"},
      {[] { return iliCheckFloatArg(ilMakeInt(3), "nbFn", 3); },
       "*Error* nbFn: argument #3 should be a floating point number - 3"},
      {[] { return iliCheckPortArg(ilNil, "nbFn", 1); }, "*Error* nbFn: argument #1 should be an I/O port - nil"},
      {[] { return iliConsChecked(ilMakeInt(1), ilMakeInt(2)); }, "*Error* cons: argument #2 should be a list - 2"},
      {[] { return iliSymbolValue(ilIntern("nbNeverSet")); }, "*Error* eval: unbound variable - nbNeverSet"},
      {[] { return iliSymbolFunction(ilIntern("nbNeverDefined")); },
       "*Error* eval: undefined function - nbNeverDefined"},
      {[] { iliPopBindings(); return ilNil; }, "*Error* INTERNAL: pop bindings on a non-binding KS frame"},
      {[]() -> ilValue { iliNotForNative("nbFn"); }, "*Error* nbFn: not yet implemented for native code"},
      {[] { iliCheckRuntimeVersion("nbLib", 255); return ilNil; },
       "Incompatible DREVO runtime used when loading nbLib"},
  };
  for (const Check& c : checks) EXPECT_NE(trapped(c.call).find(c.error), std::string::npos) << trapped(c.call);
  // Its evaluations: the ordinary evaluator sees a classic variable, Scheme
  // without an environment does not, and in a closure's environment the
  // closed-over variable is seen.
  ilErrSetStringQuiet(
      "nbClosure = scEval(list(list('lambda '(nbY) list('lambda '(x) list('plus 'x 'nbY))) 40) schemeTopLevelEnv())");
  ilValue env = ilCar(ilErrSetStringQuiet("_iliClosureEnv(nbClosure)"));
  struct Evaluation {
    int kind;
    const char* form;
    ilValue env;
    const char* result;
  } evaluations[] = {
      {1, "(plus nbVar 1)", ilNil, "no error: 2"},
      {2, "(plus 1 2)", ilNil, "no error: 3"},
      {2, "nbVar", ilNil, "*Error* eval: unbound variable - nbVar"},
      {2, "(plus nbY 2)", env, "no error: 42"},
      {2, "nbY", ilMakeInt(5), "*Error* eval: argument #2 should be an envobj - 5"},
  };
  for (const Evaluation& e : evaluations) {
    ilValue form = ilCar(ilErrSetStringQuiet((std::string("'") + e.form).c_str()));
    std::string got = trapped([&] { return iliEvalIn(e.kind, form, e.env); });
    EXPECT_EQ(got, e.result) << e.kind << " " << e.form;
  }
  EXPECT_EQ(iliCheckListArg(list, "nbFn", 1), list);
  EXPECT_EQ(iliCheckNonNilListArg(list, "nbFn", 1), list);
  EXPECT_EQ(show(iliConsChecked(ilMakeInt(0), list)), "(0 1 2)");
  iliCheckRuntimeVersion("nbLib", 256);
}
