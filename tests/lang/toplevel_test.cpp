// The top level, start-up, native calls, messages, context tables of
// contents and the loader; and the conformance runner, which feeds each
// tests/lang/conformance/*.il file to a fresh interpreter's read-eval-print
// loop and compares everything it prints with the .out file beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "lang/core/context_toc.h"
#include "lang/core/il.h"
#include "lang/core/messages.h"
#include "lang/core/native_call.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "lang/lib/loader.h"
#include "runtime/kw.h"

namespace {

const char* const kMarker = "--- the interpreter starts ---\n";

// Started with KV_LANG_REPL set, this case is the interpreter itself: it
// reads its standard input at the top level until the input ends.
TEST(lang_repl_child, run) {
  if (!std::getenv("KV_LANG_REPL")) GTEST_SKIP();
  int argc = 1;
  char name[] = "kv_lang_repl";
  char* argv[] = {name, nullptr};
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

// Runs the interpreter on a program file as its standard input; what it
// prints on both streams, in order.
std::string run_program(const fs::path& program) {
  std::string command = "cd '" + program.parent_path().string() + "' && KV_LANG_REPL=1 '" + self_path() +
                        "' --gtest_filter=lang_repl_child.run < '" + program.string() + "' 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  ::pclose(p);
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
