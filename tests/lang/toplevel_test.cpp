// The top level, start-up, native calls, messages, context tables of
// contents and the loader; and the conformance runner, which feeds each
// tests/lang/conformance/*.il file to a fresh interpreter's read-eval-print
// loop and compares everything it prints with the .out file beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/context_toc.h"
#include "lang/core/il.h"
#include "lang/core/messages.h"
#include "lang/core/native_call.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "lang/lib/assoc.h"
#include "lang/lib/loader.h"
#include "lang/lib/regex.h"
#include "runtime/kw.h"
#include "support/temp_folder.h"

namespace {

const char* const kMarker = "--- the interpreter starts ---\n";

// Started with KV_LANG_REPL set, this case is the interpreter itself: it
// reads its standard input at the top level until the input ends.  A
// start-up option may come in KV_LANG_REPL_OPTION.
TEST(lang_repl_child, run) {
  if (!std::getenv("KV_LANG_REPL")) GTEST_SKIP();
  char name[] = "kv_lang_repl";
  std::string option = std::getenv("KV_LANG_REPL_OPTION") ? std::getenv("KV_LANG_REPL_OPTION") : "";
  int argc = option.empty() ? 1 : 2;
  char* argv[] = {name, option.empty() ? nullptr : option.data(), nullptr};
  std::fputs(kMarker, stdout);
  std::fflush(stdout);
  ilInitLisp(&argc, argv);
  ilTopLevel('\'', 0, ilNil, 0);
  std::exit(0);
}

namespace fs = std::filesystem;

std::string self_path() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return std::string(buffer, n > 0 ? size_t(n) : 0);
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the interpreter on a program file as its standard input, in the
// program's folder; what it prints on both streams, in order.
std::string run_program(const fs::path& program, const std::string& option = "") {
  int out_pipe[2];
  if (::pipe(out_pipe) != 0) return "pipe failed";
  int in = ::open(program.c_str(), O_RDONLY);
  if (in < 0) return "cannot open " + program.string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  posix_spawn_file_actions_addchdir_np(&actions, program.parent_path().c_str());
  std::string self = self_path();
  std::string filter = "--gtest_filter=lang_repl_child.run";
  char* argv[] = {self.data(), filter.data(), nullptr};
  std::vector<std::string> env_text{"KV_LANG_REPL=1"};
  if (!option.empty()) env_text.push_back("KV_LANG_REPL_OPTION=" + option);
  for (char** e = environ; *e; ++e) env_text.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in);
  ::close(out_pipe[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while (rc == 0 && (n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  ::close(out_pipe[0]);
  if (rc != 0) return "spawn failed";
  int status = 0;
  ::waitpid(pid, &status, 0);
  size_t start = out.find(kMarker);
  return start == std::string::npos ? out : out.substr(start + std::strlen(kMarker));
}

TEST(lang_conformance, every_program_prints_its_expected_output) {
  fs::path dir = fs::path(KV_SOURCE_DIR) / "tests/lang/conformance";
  std::vector<fs::path> programs;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".il") programs.push_back(e.path());
  ASSERT_FALSE(programs.empty());
  for (const fs::path& program : programs) {
    fs::path expected = program;
    expected.replace_extension(".out");
    SCOPED_TRACE(program.filename().string());
    ASSERT_TRUE(fs::exists(expected));
    EXPECT_EQ(read_all(expected), run_program(program));
  }
}

// Started with -ilDebug, an error enters the debugger, whose top level
// (one debugger level deeper, as its prompt says) reads the next lines
// until resume gives it a value.
TEST(lang_conformance, started_in_debug_mode_an_error_enters_the_debugger) {
  temp_folder dir("kv_lang_debug_");
  fs::path program = dir / "debug.il";
  std::ofstream(program) << "car(5)\n1 + 2\nresume(9)\nlist(1)\n";
  std::string out = run_program(program, "-ilDebug");
  EXPECT_EQ(out,
            "1> *** Error in routine car:\n"
            "Message: *Error* car: argument #1 should be a list (type template = \"l\") - 5\n"
            "Entering new debug toplevel due to error:\n"
            "Type (help \"debug\") for a list of commands or debugQuit to exit the toplevel.\n"
            "<<< Stack Trace >>>\n"
            "stacktrace()\n"
            "errorHandler(\"car\" 0 t nil (\"*Error* car: argument #1 should be a list (type template = \\\"l\\\")\" 5))\n"
            "car(5)\n"
            "Debug 2> 3\n"
            "Debug 2> 1> (1)\n"
            "1> ");
}

// Started with -ilTest, dbx tests the clean-up of an error: the clean-up
// it registers runs while its error unwinds, and the top level goes on.
TEST(lang_conformance, started_in_test_mode_dbx_runs_its_clean_up_on_its_error) {
  temp_folder dir("kv_lang_dbx_");
  fs::path program = dir / "dbx.il";
  std::ofstream(program) << "dbx()\n1 + 2\n";
  EXPECT_EQ(run_program(program, "-ilTest"),
            "> *Error* causeError: Testing Cleanup Functions\n"
            "Cleanup Function called.\n"
            "> 3\n"
            "> ");
}

// A break met while a file loads reads its commands where the load was
// typed, not from the file; with the replay switch on it reads on in the
// file.
TEST(lang_conformance, a_break_inside_a_load_reads_from_the_outer_input_unless_replaying) {
  temp_folder dir("kv_lang_break_");
  dir.write("inner.il",
            "procedure(bkHalf(x) break() x / 2)\n"
            "printf(\"half %L\\n\" bkHalf(8))\n"
            "printf(\"from the file\\n\")\n"
            "continue()\n");
  fs::path program = dir / "outer.il";
  std::ofstream(program) << "load(\"inner.il\")\nprintf(\"typed\\n\")\ncontinue()\n"
                            "_ilTestSingleStepping()\nload(\"inner.il\")\n";
  EXPECT_EQ(run_program(program),
            "> <<< Break >>> on explicit 'break' request\n"
            "Entering new debug toplevel due to breakpoint:\n"
            "Type (help \"debug\") for a list of commands or debugQuit to exit the toplevel.\n"
            "<2> typed\n"
            "t\n"
            "<2> half 4\n"
            "from the file\n"
            "t\n"
            "*WARNING* Can only continue from a break point.\n"
            "> t\n"
            "> function bkHalf redefined\n"
            "<<< Break >>> on explicit 'break' request\n"
            "Entering new debug toplevel due to breakpoint:\n"
            "<2> from the file\n"
            "t\n"
            "<2> half 4\n"
            "t\n"
            "> ");
}

// At a break in lexically scoped code, where lists each frame's
// environment and its own slots: the let's frame runs in its own
// environment, whose parent is the function's, so the two print as
// different objects; a closure's frame lists its parameter, not the
// variable it closes over.  Environments print by address, so each
// distinct one is numbered in order of appearance.  Forms typed at the
// break see every level of the chain, and an assignment there is what the
// code goes on with.
TEST(lang_conformance, where_lists_the_environment_and_slots_of_lexical_frames) {
  temp_folder dir("kv_lang_where_");
  fs::path program = dir / "lexical.il";
  std::ofstream(program) << "scEval('(define (wlLex a b) (let ((s (plus a b))) (break) s)) nil)\n"
                            "scEval('(wlLex 1 2) nil)\nwhere()\nlist(s a b)\ns = a + 10\ncontinue()\n"
                            "scEval('(define (wlMake y) (lambda (x) (break) (plus x y))) nil)\n"
                            "scEval('((wlMake 5) 7) nil)\nwhere()\nlist(x y)\ncontinue()\n";
  std::string out = run_program(program);
  std::vector<std::string> seen;
  std::string numbered;
  std::regex address("envobj@0x[0-9a-f]+");
  size_t from = 0;
  for (std::sregex_iterator m(out.begin(), out.end(), address), end; m != end; ++m) {
    std::string text = m->str();
    size_t k = std::find(seen.begin(), seen.end(), text) - seen.begin();
    if (k == seen.size()) seen.push_back(text);
    numbered += out.substr(from, size_t(m->position()) - from) + "envobj#" + std::to_string(k + 1);
    from = size_t(m->position() + m->length());
  }
  numbered += out.substr(from);
  EXPECT_EQ(numbered,
            "> wlLex\n"
            "> <<< Break >>> on explicit 'break' request\n"
            "Entering new debug toplevel due to breakpoint:\n"
            "Type (help \"debug\") for a list of commands or debugQuit to exit the toplevel.\n"
            "ILS-<2> <<< Stack Trace >>>\n"
            "where()\n"
            "(breakHandler)\n"
            "break()\n"
            "\tenv: envobj#1\n"
            "\ts = 3\n"
            "let(((s (a + b))) break() s)\n"
            "\tenv: envobj#2\n"
            "\ta = 1\n"
            "\tb = 2\n"
            "wlLex(1 2)\n"
            "scEval('wlLex(1 2) nil)\n"
            "6\n"
            "ILS-<2> (3 1 2)\n"
            "ILS-<2> 11\n"
            "ILS-<2> 11\n"
            "> wlMake\n"
            "> <<< Break >>> on explicit 'break' request\n"
            "Entering new debug toplevel due to breakpoint:\n"
            "ILS-<2> <<< Stack Trace >>>\n"
            "where()\n"
            "(breakHandler)\n"
            "break()\n"
            "\tenv: envobj#3\n"
            "\tx = 7\n"
            "(wlMake(5) 7)\n"
            "scEval('(wlMake(5) 7) nil)\n"
            "5\n"
            "ILS-<2> (7 5)\n"
            "ILS-<2> 12\n"
            "> ");
}

// A capability context built from its sources with definition trapping on:
// the build reads "startup.il" along its source folder, writes the context
// file with a sorted table of contents (prefix line first) and auxiliary
// file, and a second build finds the file up to date.  A fresh interpreter
// loads it with its class linked to the start-up class it extends; a
// context built over it that adds a method to its generic carries the
// method, which loading it without the first cannot make again.
TEST(lang_conformance, a_capability_context_is_built_from_its_sources_and_loads_in_a_fresh_interpreter) {
  temp_folder dir("kv_lang_cap_");
  std::string root = dir.path().string();
  fs::create_directories(dir / "src");
  dir.write("src/startup.il",
            "procedure(capHello(who) \"greets\" sprintf(nil \"hello %s\" who))\n"
            "procedure(capTwice(x) x * 2)\n"
            "mprocedure(capMac(form) list('quote cadr(form)))\n"
            "loadi(\"more.il\")\n");
  dir.write("src/more.il",
            "procedure(capMake(cls @rest values) apply(cls values))\n"
            "_iliEnsureClass('capPoint '(standardObject) 'capMake '((x)) nil)\n"
            "_iliEnsureGeneric('capShow lambda((o) 'any) makeTable('capShow nil) t)\n"
            "_iliEnsureMethod('capShow 'capPoint lambda((o) 'point))\n"
            "putd('capPut lambda((x) x))\n");
  std::string build_call = "makeCapContext(\"capDemo\" \"" + root + "/cxt\" \"" + root + "/src\")\n";
  dir.write("build.il", "sstatus(trapDefs t)\n" + build_call + "capHello(\"you\")\n" + build_call +
                            "let(((n \"\")) for(i 1 1000 n = strcat(n \"a\")) errset(makeCapContext(n) t))\n");
  std::string built = run_program(dir / "build.il");
  const std::string heading = "Building context for capDemo (" + root + "/src " + root + "/cxt)\n";
  for (const std::string& line :
       {heading + "     Reading Drevo files for capDemo\n     Writing context file for capDemo\n",
        std::string("Function prefixes Used in Context \ncap \nt\n> \"hello you\"\n> ") + heading,
        std::string("     Context file capDemo.cxt uptodate\nt\n"),
        std::string("> *Error* makeCapContext: Capability name too long - \"aaaa")})
    EXPECT_NE(built.find(line), std::string::npos) << line << "\nin:\n" << built;
  EXPECT_EQ(built.find("INTER-CONTEXT"), std::string::npos) << built;
  EXPECT_EQ(read_all(dir / "cxt/capDemo.toc"), " cap \ncapHello\ncapMac\ncapMake\ncapPut \ncapShow\ncapTwice\n");
  EXPECT_EQ(read_all(dir / "cxt/capDemo.aux"),
            "capHello 1 0 \"startup.il\" (who) \"greets\"\n"
            "capMac 3 91 \"startup.il\" (form) M\n"
            "capMake 1 0 \"more.il\" (cls \\@rest values)\n"
            "capPoint c\n"
            "capPut p\n"
            "capShow capPoint m\n"
            "capShow g\n"
            "capTwice 2 62 \"startup.il\" (x)\n");

  dir.write("extend.il", "loadContext(\"" + root + "/cxt/capDemo.cxt\")\n"
                         "setContext(\"capBox\")\n"
                         "_iliEnsureClass('boxThing '(capPoint) 'capMake '((x) (y)) nil)\n"
                         "_iliEnsureMethod('capShow 'boxThing lambda((o) list('box callNextMethod())))\n"
                         "capShow(makeInstance('boxThing 1 2))\n"
                         "saveContext(\"" + root + "/capBox.cxt\")\n");
  std::string extended = run_program(dir / "extend.il");
  EXPECT_NE(extended.find("> (box point)\n"), std::string::npos) << extended;
  EXPECT_EQ(extended.find("INTER-CONTEXT"), std::string::npos) << extended;
  dir.write("use.il", "loadContext(\"" + root + "/cxt/capDemo.cxt\")\n"
                      "loadContext(\"" + root + "/capBox.cxt\")\n"
                      "list(capTwice(21) capHello(\"me\") capMac(x))\n"
                      "capShow(makeInstance('boxThing 1 2))\n"
                      "capShow(makeInstance('capPoint 1))\n"
                      "capShow(3)\n"
                      "list(className(classSuper(findClass('capPoint))) "
                      "memq(findClass('capPoint) _iliGetSubclasses('standardObject)) && t)\n");
  EXPECT_EQ(run_program(dir / "use.il"),
            "> t\n> t\n> (42 \"hello me\" x)\n> (box point)\n> point\n> any\n> (standardObject t)\n> ");
  dir.write("alone.il", "loadContext(\"" + root + "/capBox.cxt\")\n");
  EXPECT_EQ(run_program(dir / "alone.il"),
            "> t\n*WARNING* (loadContext): could not restore method, undefined generic capShow boxThing\n\n> ");
}

// An included enciphered file is read deciphered, and one with a password
// is refused (include takes none), as load refuses it without one.
TEST(lang_conformance, an_included_enciphered_file_is_deciphered_and_its_password_kept) {
  temp_folder dir("kv_lang_inc_");
  dir.write("plain.il", "x = 1.0/3\nprocedure(incSecret() 42)\n");
  dir.write("make.il", "encrypt(\"plain.il\" \"open.ile\")\nencrypt(\"plain.il\" \"locked.ile\" \"secret\")\n");
  ASSERT_EQ(run_program(dir / "make.il"), "> t\n> t\n> ");
  dir.write("use.il", "include(\"locked.ile\")\nx\ninclude(\"open.ile\")\nlist(x incSecret() getFnReadProtect('incSecret))\n");
  EXPECT_EQ(run_program(dir / "use.il"),
            "> *Error* include: password required for reading file - \"locked.ile\"\n"
            "> *Error* toplevel: undefined variable - x\n"
            "> t\n> 0.3333333\n> incSecret\n> \n> (0.3333333 42 t)\n> ");
}

class lang_toplevel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int argc = 1;
    char name[] = "kv_test_lang_toplevel";
    char* argv[] = {name, nullptr};
    ilInitLisp(&argc, argv);
  }
};

}  // namespace

namespace {

// The text of the last error an error trap caught.
std::string last_error_text() {
  ilValue e = ilGetProp(ilSym("errset"), ilSym("errset"));
  ilValue inner = ilCar(ilCdr(ilCdr(ilCdr(ilCdr(e)))));
  return ilGetString(ilCar(inner));
}

// Runs a built-in on values under a quiet trap: true when it returned.
bool call(const char* name, std::vector<ilValue> args, ilValue* result = nullptr) {
  ilValue r;
  bool ok = ilErrSet([&] { return ilCallBuiltin(ilSym(name), int(args.size()), args.data()); }, false, &r);
  if (ok && result) *result = ilCar(r);
  return ok;
}

ilValue str(const char* s) { return ilMakeString(s); }

TEST_F(lang_toplevel, function_name_prefixes) {
  struct Case {
    const char* name;
    const char* prefix;
  } cases[] = {
      {"xyGetEditView", "xy"}, {"QRSOpen", "QRSO"},           {"_abc", "abc"},
      {"x", "x"},              {"verylongprefixname", "ver"}, {"abcdefghijX", "abcdefghi"},
      {"__ab", "ab"},          {"db_open", "db"},             {"A", "A"},
  };
  for (const Case& c : cases) {
    char out[10];
    iliFunNamePrefix(c.name, out);
    EXPECT_STREQ(c.prefix, out) << c.name;
  }
}

TEST_F(lang_toplevel, context_tables_of_contents_find_functions_by_prefix_and_by_scan) {
  temp_folder dir("kv_tl_");
  // As a build writes them: sorted line by line, the prefix line first.
  dir.write("geoCxt.toc", " geo xy\ngeoOpen\nlonelyFun\nxyClose\n");
  dir.write("plainCxt.toc", "noPrefixLine\n");
  dir.write("geoCxt.aux", "geoOpen 12 300 \"geo.il\" (a)\nxyClose 40 980 \"geo.il\" (a b) U\nxyCloseAll 41 1010 \"geo.il\" nil\n");
  std::string d = dir.str();
  iliClearContextIndex();
  iliReadTocFiles("geoCxt", d.c_str(), "/src/geo");
  EXPECT_GE(iliFindContext("geoCxt"), 0);
  char* none = kwTakeWarning();
  kwFree(none);
  iliReadTocFiles("plainCxt", d.c_str(), "/src/plain");
  char* warning = kwTakeWarning();
  ASSERT_NE(warning, nullptr);
  EXPECT_NE(std::strstr(warning, "autoload file for"), nullptr);
  EXPECT_NE(std::strstr(warning, "plainCxt.toc has no prefixes"), nullptr);
  kwFree(warning);
  EXPECT_LT(iliFindContext("plainCxt"), 0);

  ilValue r;
  ASSERT_TRUE(call("_ilLookupFunc", {str("geoOpen")}, &r));
  EXPECT_EQ(ilSym("geoCxt"), r);
  ASSERT_TRUE(call("_ilLookupFunc", {str("xyClose")}, &r));
  EXPECT_EQ(ilSym("geoCxt"), r);
  // Listed, but no prefix of the context covers it: only a scan finds it.
  ASSERT_TRUE(call("_ilLookupFunc", {str("lonelyFun")}, &r));
  EXPECT_EQ(ilNil, r);
  // A function a known context defines is callable before it is loaded.
  ASSERT_TRUE(call("isCallable", {ilSym("xyClose")}, &r));
  EXPECT_EQ(ilSymT(), r);
  ASSERT_TRUE(call("isCallable", {ilSym("zzNowhere")}, &r));
  EXPECT_EQ(ilNil, r);
  ASSERT_TRUE(call("_ilLookupPrefix", {str("lonelyFun")}, &r));
  EXPECT_EQ(ilSym("geoCxt"), r);
  ASSERT_TRUE(call("_ilLookupPrefix", {str("noPrefixLine"), ilSymT()}, &r));
  EXPECT_EQ("(plainCxt)", ilPrintToString(r));
  ASSERT_TRUE(call("_ilLookupAuxData", {str("xyClose")}, &r));
  EXPECT_EQ("(40 980 \"geo.il\" (a b) U)", ilPrintToString(r));
  ASSERT_TRUE(call("_ilLookupAuxData", {str("zzNowhere")}, &r));
  EXPECT_EQ(ilNil, r);
  ASSERT_TRUE(call("_ilLookupSrcPath", {str("geoCxt")}, &r));
  EXPECT_EQ("/src/geo", std::string(ilGetString(r)));
  ASSERT_TRUE(call("_ilLookupCxtPath", {str("nowhere")}, &r));
  EXPECT_EQ(ilNil, r);
  ASSERT_TRUE(call("_iliGetContextFns", {ilSym("geoCxt")}, &r));
  EXPECT_EQ("(xyClose lonelyFun geoOpen)", ilPrintToString(r));
  // Without the all flag only the names the last compiled pattern matches
  // are added, each once.
  ASSERT_EQ(iliRexCompile("^[xg]"), nullptr);
  EXPECT_EQ("(xyClose geoOpen)", ilPrintToString(ilGetContextFns("geoCxt", ilCons(ilSym("geoOpen"), ilNil), false)));
  iliClearContextIndex();
}

TEST_F(lang_toplevel, start_up_options_are_taken_out_of_the_arguments) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> left;
    std::string prof_mode;
    bool batch, debug, replay;
    int source_mode;
    std::string load_il;
  } cases[] = {
      {{"prog", "-ilProf"}, {"prog"}, "time", false, false, false, 2, ""},
      {{"prog", "-ilProf", "-b"}, {"prog"}, "time", true, false, false, 2, ""},
      {{"prog", "-ilProf", "memory", "x.dsn"}, {"prog", "x.dsn"}, "memory", false, false, false, 2, ""},
      {{"prog", "-replay", "-ilDebug", "-ilZap"}, {"prog", "-replay"}, "", false, true, true, 2, ""},
      {{"prog", "-test", "-host"}, {"prog", "-test", "-host"}, "", false, false, true, 2, ""},
      {{"prog", "-ilLoadIL", "build.il"}, {"prog"}, "", false, false, false, 0, "build.il"},
      {{"prog", "-ilLoadIL", "-b"}, {"prog"}, "", true, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int argc = int(c.args.size());
    ilStartOptions o;
    iliScanOptions(&argc, argv.data(), o);
    std::vector<std::string> left(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(c.left, left) << c.args[1];
    EXPECT_EQ(c.prof_mode, o.prof_mode) << c.args[1];
    EXPECT_EQ(c.batch, o.batch) << c.args[1];
    EXPECT_EQ(c.debug, o.debug) << c.args[1];
    EXPECT_EQ(c.replay, o.replay) << c.args[1];
    EXPECT_EQ(c.source_mode, o.source_mode) << c.args[1];
    EXPECT_EQ(c.load_il, o.load_il) << c.args[1];
  }
}

TEST_F(lang_toplevel, file_extensions_choose_the_syntax) {
  struct Case {
    const char* name;
    int mode;
  } cases[] = {{"x.ils", 1}, {"x.ILS", 0}, {"x.il", 0}, {"dir.scm/x", 0}, {"a/b.scm", 3}, {"x.ilsx", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.mode, iliFileSyntaxMode(c.name)) << c.name;
  ilValue r;
  EXPECT_FALSE(call("load", {str("   ")}, &r));
  EXPECT_EQ("*Error* load: bad file name", last_error_text());
  EXPECT_FALSE(call("load", {str("no/such/file.il")}, &r));
  EXPECT_EQ("*Error* load: can't access file", last_error_text());
}

TEST_F(lang_toplevel, symbol_flag_bits_and_built_in_classes) {
  ilValue s = ilIntern("tl_flag_probe");
  EXPECT_EQ(4, ilSetVarTraced(s));
  EXPECT_EQ(1, ilIsVarTraced(s));
  EXPECT_EQ(12, ilSetVarGuarded(s));
  EXPECT_EQ(8, ilClearVarTraced(s));
  EXPECT_EQ(0, ilClearVarGuarded(s));
  EXPECT_EQ(1, ilSetFnWriteProtected(s));
  EXPECT_EQ(3, ilSetFnReadProtected(s));
  EXPECT_EQ(1, ilClearFnReadProtected(s));
  EXPECT_EQ(0, ilClearFnWriteProtected(s));
  // A class-2 built-in of fixed count in the NLambda1 form.
  ilValue nl1 = ilMakeBinary(nullptr, IL_NLAMBDA1, 1, 1, nullptr);
  EXPECT_EQ(10, ilBinaryClass(nl1));
  EXPECT_EQ(IL_LAMBDA_VEC, ilBinaryClass(ilGetFunction(ilSym("getWarn"))));
  ilValue shaped = iliMakeFunObjShaped(1, 8, 2, 1, 3);
  EXPECT_EQ(3, ilFunObjEntryOffset(shaped));
  EXPECT_EQ(1, ilBinaryClass(shaped));
}

// sstatus(debugMode t) gives the debugger's prompt, as -ilDebug does.
TEST_F(lang_toplevel, the_debug_mode_switch_gives_the_debug_prompt) {
  char buffer[8188];
  std::string plain = iliMakePrompt(0, buffer);
  ASSERT_TRUE(call("sstatus", {ilSym("debugMode"), ilSymT()}));
  EXPECT_EQ("1> ", std::string(iliMakePrompt(0, buffer)));
  ASSERT_TRUE(call("sstatus", {ilSym("debugMode"), ilNil}));
  EXPECT_EQ(plain, std::string(iliMakePrompt(0, buffer)));
}

TEST_F(lang_toplevel, native_puts_and_array_forms) {
  ilValue s = ilIntern("tl_putfunc_probe");
  ilSetFnReadProtected(s);
  EXPECT_EQ(ilNil, ilPutFunc(s, ilNil));
  EXPECT_EQ(ilNil, ilGetFunction(s));
  EXPECT_EQ(0, ilIsFnReadProtected(s));
  ilValue r;
  EXPECT_FALSE(ilErrSet([&] { return ilPutFunc(s, ilMakeInt(5)); }, false, &r));
  EXPECT_EQ("*Error* ilPutFunc: not a function", last_error_text());

  ilValue array = ilMakeArray(ilNil, ilNil, 3);
  EXPECT_EQ(ilNil, iliArrayRef(ilSym("tl_not_a_table"), ilMakeInt(0)));
  // A table is read and written through the array forms as arrayref and
  // setarray do it.
  ilValue table = ilMakeAssocTable("tl_table", ilNil);
  EXPECT_EQ(ilMakeInt(5), iliSetArray(table, ilSym("k"), ilMakeInt(5)));
  EXPECT_EQ(ilMakeInt(5), iliArrayRef(table, ilSym("k")));
  EXPECT_EQ(ilNil, iliArrayRef(table, ilSym("other")));
  EXPECT_EQ(ilMakeInt(7), iliSetArray(array, ilMakeInt(1), ilMakeInt(7)));
  EXPECT_EQ(ilMakeInt(7), iliArrayRef(array, ilMakeInt(1)));
  EXPECT_FALSE(ilErrSet([&] { return iliArrayRef(array, ilMakeInt(3)); }, false, &r));
  EXPECT_FALSE(ilErrSet([&] { return iliArrayRef(array, ilMakeFloat(1.0)); }, false, &r));
  EXPECT_EQ("*Error* arrayref: array index should be an integer", last_error_text());
  il::array_cell(array)->flags |= 1;  // write-protected
  EXPECT_FALSE(ilErrSet([&] { return iliSetArray(array, ilMakeInt(1), ilMakeInt(9)); }, false, &r));
  EXPECT_EQ("*Error* setarray: array is write protected and cannot be assigned to", last_error_text());
  EXPECT_EQ(ilMakeInt(7), iliArrayRef(array, ilMakeInt(1)));
  EXPECT_FALSE(ilErrSet([] { return ilPCall0(7); }, false, &r));
  EXPECT_EQ("*Error* ilPCall0: not implemented yet (really needed?)", last_error_text());
}

}  // namespace

namespace {

ilValue return_ignore_exit(ilValue) { return ilSym("ignoreExit"); }
int before_calls = 0;
ilValue count_before(ilValue line) {
  ++before_calls;
  return line;
}
ilValue length_of_line(ilValue args) { return ilMakeInt(ilLength(ilCar(args))); }

TEST_F(lang_toplevel, eval_string_takes_the_first_line_and_gives_the_value_list) {
  ilValue r = ilEvalString("tlEvalA = 1\ntlEvalB = 2");
  EXPECT_EQ("(1)", ilPrintToString(r));
  EXPECT_EQ(ilMakeInt(1), ilGetValue(ilSym("tlEvalA")));
  EXPECT_EQ(ilSymUnbound(), ilGetValue(ilSym("tlEvalB")));
  EXPECT_EQ(ilValue(0), ilEvalString(""));
  EXPECT_EQ(ilValue(0), ilEvalString(nullptr));
  // An error in an expression ends only that expression.
  EXPECT_EQ(ilSym("ERROR"), ilEvalString("tlNoSuchFunction(1)"));
  EXPECT_EQ("(3)", ilPrintToString(ilEvalString("tlNoSuchFunction(1) 3")));
  EXPECT_EQ("(2)", ilPrintToString(ilErrSetString("1 2", false)));
  EXPECT_EQ(ilNil, ilErrSetStringQuiet("tlNoSuchFunction(1)"));
  char buffer[8188];
  EXPECT_STREQ("(1 2)", ilErrSetStrToStr("list(1 2)", buffer));
  EXPECT_STREQ("\"*ERROR* (ilErrSetStrToStr) NULL result returned; possibly due to bad command syntax.\"",
               ilErrSetStrToStr("tlNoSuchFunction(1)", buffer));
}

TEST_F(lang_toplevel, before_call_hooks_see_and_may_replace_each_line) {
  before_calls = 0;
  ilRegCBeforeCall(count_before);
  ilEvalString("list(1)");
  EXPECT_EQ(1, before_calls);
  EXPECT_EQ(ilSymT(), ilUnregCCallBack(reinterpret_cast<void*>(count_before)));
  ilEvalString("list(1)");
  EXPECT_EQ(1, before_calls);
  EXPECT_EQ(ilNil, ilUnregCCallBack(reinterpret_cast<void*>(count_before)));

  // A language hook answering a number leaves the line as it is.
  ilDefineBuiltin("tlLineLength", (void*)length_of_line, 1, 1, nullptr);
  ilValue r;
  ASSERT_TRUE(call("regBeforeCall", {ilSym("tlLineLength")}));
  char* none = kwTakeWarning();
  kwFree(none);
  r = ilEvalString("list(4 5)");
  EXPECT_EQ("((4 5))", ilPrintToString(r));
  ASSERT_TRUE(call("resetCallBack", {ilSym("tlLineLength")}));
  EXPECT_FALSE(call("regBeforeCall", {ilSym("tlNotAFunction")}));
  EXPECT_EQ("*Error* regBeforeCall: arg must be an existing function", last_error_text());
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(call("regAfterCall", {ilSym("tlLineLength")}));
  EXPECT_FALSE(call("regAfterCall", {ilSym("tlLineLength")}));
  EXPECT_EQ("*Error* regAfterCall: number of functions registered exceeds limit-20", last_error_text());
  ASSERT_TRUE(call("resetCallBack", {ilSym("tlLineLength")}));
}

TEST_F(lang_toplevel, an_exit_before_function_may_cancel_the_exit) {
  ilDefineBuiltin("tlKeepRunning", (void*)return_ignore_exit, 0, 0, nullptr);
  ASSERT_TRUE(call("regExitBefore", {ilSym("tlKeepRunning")}));
  ilValue r = ilSymT();
  ASSERT_TRUE(call("exit", {ilMakeInt(3)}, &r));
  EXPECT_EQ(ilNil, r);
  ilSetValue(ilSym("exitbefore"), ilNil);
}

TEST_F(lang_toplevel, foundation_messages_become_interpreter_messages) {
  char* none = kwTakeWarning();
  kwFree(none);
  kwWarn("from a library %d\n", 7);
  ilValue r;
  ASSERT_TRUE(call("getWarn", {}, &r));
  EXPECT_EQ("from a library 7\n", std::string(ilGetString(r)));
  ASSERT_TRUE(call("getWarn", {}, &r));
  EXPECT_EQ(ilNil, r);
  // An error exit of any library is an error a trap catches.
  EXPECT_FALSE(ilErrSet([] { kwErrorExit("disk %s", "full"); return ilNil; }, false, &r));
  EXPECT_EQ("*Error* disk full", last_error_text());
  EXPECT_FALSE(call("error", {str("myfun"), str("went wrong")}));
  EXPECT_EQ("*Error* myfun: went wrong", last_error_text());
  EXPECT_FALSE(call("error", {str("bad value %d"), ilMakeInt(3)}));
  EXPECT_EQ("*Error* bad value 3", last_error_text());
  EXPECT_FALSE(call("error", {}));
  ASSERT_TRUE(call("setPrintDebug", {ilNil}, &r));
  EXPECT_EQ(ilSymT(), r);
  EXPECT_TRUE(kwPrintDebugOn());
  ASSERT_TRUE(call("setPrintDebug", {}, &r));
  EXPECT_EQ(ilNil, r);
  EXPECT_FALSE(kwPrintDebugOn());
}

TEST_F(lang_toplevel, command_evaluation_of_strings) {
  ilValue r;
  EXPECT_FALSE(ilErrSet([] { return iliDrevoEvalForms(ilCons(ilSym("tlUnboundNothing"), ilNil), false, false); },
                        false, &r));
  EXPECT_EQ("*Error* drevo: undefined variable", last_error_text());
  // f 1 2 with f a function is the call (f 1 2).
  ilValue forms = ilCons(ilSym("list"), ilCons(ilMakeInt(1), ilCons(ilMakeInt(2), ilNil)));
  ASSERT_TRUE(ilErrSet([&] { return iliDrevoEvalForms(forms, false, false); }, false, &r));
  EXPECT_EQ("((1 2))", ilPrintToString(r));
  // Neither variable nor function: each is evaluated, so f fails first.
  ilValue bare = ilCons(ilSym("tlNeither"), ilCons(ilMakeInt(1), ilNil));
  EXPECT_FALSE(ilErrSet([&] { return iliDrevoEvalForms(bare, false, false); }, false, &r));
  // Bare symbols of a call become strings where the template wants text:
  // the last letter serves for the further arguments.
  ilDefineBuiltin("tlTakesText", (void*)length_of_line, 0, 9, "gt");
  ilSetValue(ilSym("tlBoundToNumber"), ilMakeInt(4));
  ilValue call_form = ilCons(ilSym("tlTakesText"), ilList4(ilSym("tlUnboundWord"), ilSym("tlBoundToNumber"),
                                                            ilMakeInt(3), ilSym("tlOtherWord")));
  EXPECT_EQ(ilGetFunction(ilSym("tlTakesText")), iliBindStringArgs(call_form));
  EXPECT_EQ("tlTakesText(\"tlUnboundWord\" \"tlBoundToNumber\" 3 \"tlOtherWord\")",
            ilPrintToString(call_form));
}

TEST_F(lang_toplevel, sorting_a_file_in_byte_order) {
  temp_folder dir("kv_tl_");
  fs::path p = dir.write("lines.txt", "b\na\nc\nB\n");
  iliSortFile(p.c_str());
  EXPECT_EQ("B\na\nb\nc\n", read_all(p));
  ilValue r;
  std::string missing = (dir / "missing.txt").string();
  EXPECT_FALSE(ilErrSet([&] { iliSortFile(missing.c_str()); return ilNil; }, false, &r));
  EXPECT_EQ("*Error* saveContext: no such file to sort", last_error_text());
}

}  // namespace

namespace {

TEST_F(lang_toplevel, typed_input_is_complete_when_every_bracket_string_and_comment_is_closed) {
  struct Case {
    const char* text;
    bool complete;
  } cases[] = {
      {"(a b", false}, {"(a b)", true}, {"a)", true}, {"list(1 \"open", false}, {"f(x) /* open", false},
      {"x = 1", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.complete, iliCommandComplete(c.text, false)) << c.text;
  char* warning = kwTakeWarning();
  kwFree(warning);
}

TEST_F(lang_toplevel, shell_arguments_are_kept_as_strings) {
  ilValue r;
  ASSERT_TRUE(call("getShellArgs", {}, &r));
  EXPECT_EQ("(\"kv_test_lang_toplevel\")", ilPrintToString(r));
}

}  // namespace
