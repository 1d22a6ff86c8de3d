// The foundation's leveled printers, pending warnings, hooks, terminating
// reports, the exit list and the start-up flags.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"
#include "support/capture.h"

namespace {

// Leaves no switch, hook or pending warning behind for the next test.
struct KwPrinters : ::testing::Test {
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    kwInstallHooks(kw_hooks{});
    kwSetPrintFile(false);
    kwSetPrintDebug(false);
    kwReportLocation.line = 0;
    kwFree(kwTakeWarning());
  }
};

TEST_F(KwPrinters, EachLevelPrintsWhereItShould) {
  struct level_case {
    const char* name;
    void (*emit)();
    bool debug_on;
    const char* out;
    const char* err;
  };
  const level_case cases[] = {
      {"print", [] { kwPrint("plain %d\n", 1); }, false, "plain 1\n", ""},
      {"debug off", [] { kwDebug("hidden %s\n", "x"); }, false, "", ""},
      {"debug on", [] { kwDebug("shown %s\n", "x"); }, true, "*DEBUG* shown x\n", ""},
      // A warning waits for the flush.
      {"warn", [] { kwWarn("careful %d\n", 2); }, false, "", ""},
      {"warn and flush",
       [] {
         kwWarn("careful %d\n", 3);
         kwFlushWarning();
       },
       false, "*WARNING* careful 3\n", ""},
  };
  for (const level_case& c : cases) {
    reset();
    kwSetPrintDebug(c.debug_on);
    output_capture cap;
    c.emit();
    EXPECT_EQ(cap.out(), c.out) << c.name;
    EXPECT_EQ(cap.err(), c.err) << c.name;
  }
}

TEST_F(KwPrinters, AWarningStaysPendingUntilTheNextOne) {
  output_capture cap;
  kwWarn("first\n");
  kwWarn("second\n");
  std::string out = cap.out();
  EXPECT_EQ(out, "*WARNING* first\n");
  char* pending = kwTakeWarning();
  ASSERT_NE(pending, nullptr);
  EXPECT_STREQ(pending, "second\n");
  kwFree(pending);
  EXPECT_EQ(kwTakeWarning(), nullptr);
}

TEST_F(KwPrinters, TheLocationIsPrintedOnce) {
  kwSetPrintFile(true);
  output_capture cap;
  kwReportLocation = kw_report_location{"unitA", 12, "noname"};
  kwPrint("one\n");
  kwPrint("two\n");
  EXPECT_EQ(cap.out(), "File unitA, Line 12, Function noname one\ntwo\n");
}

TEST_F(KwPrinters, DebugForcesTheLocationAndNegativeLinesPrintAsZero) {
  kwSetPrintDebug(true);
  output_capture cap;
  kwReportLocation = kw_report_location{"script.il", -1, "*<toplevel>*"};
  kwDebug("d\n");
  EXPECT_EQ(cap.out(), "File script.il, Line 0, Function *<toplevel>* *DEBUG* d\n");
}

std::string hooked;
int record_hook(const char* format, va_list args) {
  char b[256];
  std::vsnprintf(b, sizeof b, format, args);
  hooked += b;
  return static_cast<int>(std::strlen(b));
}

TEST_F(KwPrinters, InstalledHooksTakeThePrintersOver) {
  kw_hooks h;
  h.print = record_hook;
  h.warn = record_hook;
  kwInstallHooks(h);
  hooked.clear();
  output_capture cap;
  EXPECT_EQ(kwPrint("p%d ", 1), 3);
  kwWarn("w%d ", 2);
  EXPECT_EQ(cap.out(), "");
  EXPECT_EQ(hooked, "p1 w2 ");
}

int push_calls = 0;
TEST_F(KwPrinters, StackServicesWithoutAnImplementationWarnAndFail) {
  struct service_case {
    const char* warning;
    int (*call)();
  };
  const service_case cases[] = {
      {"kwPushCleanup: no implementation installed.", [] { return kwPushCleanup(nullptr, nullptr); }},
      {"kwPopCleanup: no implementation installed.", [] { return kwPopCleanup(nullptr); }},
      {"kwPushErrSet: no implementation installed.", [] { return kwPushErrSet(nullptr, 0); }},
      {"kwPopErrSet: no implementation installed.", [] { return kwPopErrSet(nullptr); }},
  };
  for (const service_case& c : cases) {
    output_capture cap;
    EXPECT_EQ(c.call(), 1) << c.warning;
    EXPECT_EQ(cap.out(), std::string("*WARNING* ") + c.warning) << c.warning;
  }
  EXPECT_EQ(kwInterrupted(), 0);

  kw_hooks h;
  h.push_error_set = [](void** slot, int print) {
    ++push_calls;
    *slot = nullptr;
    return 0;
  };
  h.interrupted = [] { return 7; };
  kwInstallHooks(h);
  kw_error_set trap;
  trap.result = &trap;
  EXPECT_EQ(kwPushErrSet(&trap.result, 1), 0);
  EXPECT_EQ(trap.result, nullptr);
  EXPECT_EQ(push_calls, 1);
  EXPECT_EQ(kwInterruptPending(), 7);
}

TEST_F(KwPrinters, TerminatingReportsEndOnlyTheOperationInsideARecoveryScope) {
  struct end_case {
    const char* label;
    void (*report)();
  };
  const end_case cases[] = {
      {"*ERROR* ", [] { kwErrorExit("bad %d\n", 1); }},
      {"*INTERNAL ERROR* ", [] { kwInternalError("bad %d\n", 1); }},
      {"*FATAL* ", [] { kwFatal("bad %d\n", 1); }},
  };
  for (const end_case& c : cases) {
    kwWarn("before\n");
    output_capture cap;
    {
      kw_recovery_scope scope;
      try {
        c.report();
        ADD_FAILURE() << "did not end: " << c.label;
      } catch (const kw_engine_failure& f) {
        EXPECT_EQ(f.status, 1);
        EXPECT_EQ(f.message, "bad 1\n");
      }
    }
    // The pending warning comes out first.
    EXPECT_EQ(cap.out(), "*WARNING* before\n") << c.label;
    EXPECT_NE(cap.err().find(std::string(c.label) + "bad 1\n"), std::string::npos) << c.label;
  }
}

TEST(KwPrintersDeathTest, TerminatingReportsEndTheRunOutsideARecoveryScope) {
  EXPECT_EXIT(kwErrorExit("gone %s\n", "now"), testing::ExitedWithCode(1), "\\*ERROR\\* gone now");
  EXPECT_EXIT(kwInternalError("inner\n"), testing::ExitedWithCode(1), "\\*INTERNAL ERROR\\* inner");
  EXPECT_EXIT(kwFatal("worse\n"), testing::KilledBySignal(SIGABRT), "\\*FATAL\\* worse");
  EXPECT_EXIT(kwAssertFail("file.c", 7), testing::KilledBySignal(SIGABRT),
              "\\*FATAL\\* FAILED ASSERTION at \"file.c\" line 7");
  EXPECT_EXIT(kwAssertFail(nullptr, 7), testing::KilledBySignal(SIGABRT), "FAILED ASSERTION\n");
}

std::vector<std::string> ran;
TEST(KwExitList, RunsByPriorityThenRegistration) {
  kwExit2();  // whatever earlier tests left
  ran.clear();
  EXPECT_EQ(kwAtExit(nullptr, 5), 1);
  EXPECT_EQ(kwAtExit([] { ran.push_back("x"); }, 100), 1);
  EXPECT_EQ(kwAtExit([] { ran.push_back("x"); }, -1), 1);
  EXPECT_EQ(kwAtExit([] { ran.push_back("b1"); }, 50), 0);
  EXPECT_EQ(kwAtExit([] { ran.push_back("c"); }, 99), 0);
  EXPECT_EQ(kwAtExit([] { ran.push_back("a"); }, 0), 0);
  EXPECT_EQ(kwAtExit([] { ran.push_back("b2"); }, 50), 0);
  // One that adds another while the list runs.
  EXPECT_EQ(kwAtExit(
                [] {
                  ran.push_back("d");
                  kwAtExit([] { ran.push_back("late"); }, 60);
                },
                55),
            0);
  kwExit2();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b1", "b2", "d", "late", "c"}));
  ran.clear();
  kwExit2();
  EXPECT_TRUE(ran.empty());
}

TEST(KwExitListDeathTest, AWarningMadeAtExitIsPrintedLast) {
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        kwAtExit([] { kwWarn("from an exit function\n"); }, 10);
        kwWarn("early\n");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "^\\*WARNING\\* early\n\\*WARNING\\* from an exit function\n$");
}

// A mutable argument vector for the option tests.
struct argv_copy {
  std::vector<std::string> text;
  std::vector<char*> argv;
  int argc;
  explicit argv_copy(std::vector<std::string> words) : text(std::move(words)) {
    for (std::string& w : text) argv.push_back(w.data());
    argv.push_back(nullptr);
    argc = static_cast<int>(text.size());
  }
  std::vector<std::string> left() const {
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) out.push_back(argv[i] ? argv[i] : "(null)");
    return out;
  }
};

TEST(KwOptions, ConsumedOptionsLeaveTheArgumentVector) {
  argv_copy a({"prog", "-netpage", "-help", "-size", "64", "design.dsn", "-x"});
  kwCheckFlags(&a.argc, a.argv.data(), "v1", "s1");
  EXPECT_EQ(a.left(), (std::vector<std::string>{"prog", "-help", "design.dsn", "-x"}));
}

TEST(KwOptions, GetOptTakesValuesAndReportsEachMatch) {
  static const char* const table[] = {"out:", "quiet", "help", nullptr};
  argv_copy a({"prog", "-out", "file", "-quiet", "-out", "-quiet", "-help", "keep"});
  int index = 0;
  std::vector<std::string> seen;
  for (;;) {
    char* value = nullptr;
    int e = kwGetOpt(&a.argc, a.argv.data(), table, &value, &index);
    if (e < 0) break;
    seen.push_back(std::string(table[e]) + "=" + (value ? value : "-"));
  }
  // A value that begins with "-" is not taken; "-help" stays for the program.
  EXPECT_EQ(seen, (std::vector<std::string>{"out:=file", "quiet=-", "out:=-", "quiet=-", "help=-"}));
  EXPECT_EQ(a.left(), (std::vector<std::string>{"prog", "-help", "keep"}));
  EXPECT_EQ(index, 3);

  output_capture cap;
  EXPECT_EQ(kwGetOpt(nullptr, a.argv.data(), table, nullptr, nullptr), -1);
  EXPECT_EQ(cap.out(), "*WARNING* NULL argument is not valid in first 3 positions.\n");
}

TEST(KwOptions, FlagsAndUnrecognizedArguments) {
  argv_copy a({"-quiet", "-x", "quiet", "-quiet"});
  EXPECT_TRUE(kwHasFlag(a.argc, a.argv.data(), "quiet"));
  EXPECT_FALSE(kwHasFlag(a.argc, a.argv.data(), "qu"));
  EXPECT_FALSE(kwHasFlag(1, a.argv.data(), "quiet"));  // the first argument is the program

  output_capture cap;
  argv_copy one({"prog", "-zz"});
  kwWarnUnrecognized(one.argc, one.argv.data());
  argv_copy several({"prog", "-zz", "%s%n"});
  kwWarnUnrecognized(several.argc, several.argv.data());
  EXPECT_EQ(cap.out(),
            "*WARNING* -zz is an unrecognized argument.\n"
            "*WARNING* -zz,%s%n are unrecognized arguments.\n");
}

TEST(KwOptionsDeathTest, VersionFlagsEndTheRunAtOnce) {
  auto check = [](std::vector<std::string> words) {
    kwAtExit([] { std::fprintf(stderr, "an exit function ran\n"); }, 1);
    argv_copy a(std::move(words));
    kwCheckFlags(&a.argc, a.argv.data(), "ver 1.0", nullptr);
  };
  EXPECT_EXIT(check({"prog", "-V"}), testing::ExitedWithCode(0), "^ver 1.0\n$");
  EXPECT_EXIT(check({"prog", "x", "-version"}), testing::ExitedWithCode(0), "^ver 1.0\n$");
  EXPECT_EXIT(check({"prog", "-W"}), testing::ExitedWithCode(0), "^\\(Sub-version not defined.\\)\n$");
  EXPECT_EXIT(check({"prog", "-size"}), testing::ExitedWithCode(1),
              "\\*ERROR\\* The -size option must be followed by a value in K.\nan exit function ran\n$");
}

void start_up_twice() {
  std::string prog = "prog", page = "-netpage", design = "design.dsn";
  char* argv[] = {prog.data(), page.data(), design.data(), nullptr};
  int argc = 3;
  kwInit(&argc, argv, "v1", "s1");
  kw_utsname described;
  bool ok = argc == 2 && std::strcmp(argv[1], "design.dsn") == 0 && qvdIsInitialised() &&
            *kwExecutablePath() == '/' && *kwLoginName() && kwUname(&described) == 0 &&
            std::strcmp(described.hostid, kwLibraryUtsname()->hostid) == 0;
  // A second call does nothing, not even the flags.
  std::string v = "-V";
  char* again[] = {prog.data(), v.data(), nullptr};
  int again_count = 2;
  kwInit(&again_count, again, "v1", "s1");
  std::fprintf(stderr, ok ? "started\n" : "not started\n");
  std::exit(0);
}

TEST(KwStartUpDeathTest, InitSetsTheLibraryUpOnce) {
  // In a child process: the start-up leaves state for the whole run.
  EXPECT_EXIT(start_up_twice(), testing::ExitedWithCode(0), "^started\n$");
}

}  // namespace
