#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "shell/floor_hooks.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

// Set for the programs a test process starts.
constexpr const char* kStartedByTest = "KV_TEST_STARTED_BY_TEST";

// A report file named on the command line ("xml:out.xml") is meant beside
// the caller, not in the folder the process moves into.
void anchor_report_path(const std::filesystem::path& started_in) {
  std::string flag = GTEST_FLAG_GET(output);
  const size_t colon = flag.find(':');
  if (colon == std::string::npos || colon + 1 == flag.size()) return;
  const std::filesystem::path where = flag.substr(colon + 1);
  if (where.is_absolute()) return;
  std::string anchored = (started_in / where).string();
  if (flag.back() == '/' && anchored.back() != '/') anchored += '/';
  GTEST_FLAG_SET(output, flag.substr(0, colon + 1) + anchored);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // A design built in memory has no folder of its own, so the program's
  // output folder is the working folder, and the reports of a route
  // ("status.rpt", "groute.fail", ...) land there.  A test process works in
  // a folder of its own, so that it leaves nothing where it was started (a
  // source or build folder), and takes the folder away when it ends.
  const temp_folder own_working("kv_test_cwd_");
  // The program leaves files in the temporary folder for its user (the
  // error log of a load); a test process gives it a folder of its own under
  // the one it was given, and takes the folder away when it ends.
  const temp_folder own_tmp("kv_test_run_");
  const tmpdir_setting tmpdir(own_tmp.str());
  // Captured output goes into a folder of its own there, so that a test
  // looking over its temporary folder meets none of it.
  const temp_folder captures("kv_captures_");
  set_capture_folder(captures.path());
  // A process that never reaches the end of main (killed at a time limit,
  // stopped by the memory checker) still takes its folders away.
  remove_when_process_ends({own_working.path(), own_tmp.path()});
  anchor_report_path(std::filesystem::current_path());
  // A test that starts its own program as a child gives it a working folder
  // on purpose (the folder of the files it hands over); such a child stays
  // where it was put.
  const char* by_test = std::getenv(kStartedByTest);
  std::optional<working_folder_setting> working;
  if (!by_test || !*by_test) working.emplace(own_working.path());
  ::setenv(kStartedByTest, "1", 1);
  // The program opens its window wherever a display is reachable; a test
  // runs it as in batch, in its own process and in the programs it starts,
  // whatever display the machine has.  A test that shows a window starts a
  // server of its own and names it.
  ::unsetenv("DISPLAY");
  install_floor_hooks();
  register_builtin_definition("msg_txt", builtin_message_catalogue);
  if (load_message_file() != 0) return 2;
  return RUN_ALL_TESTS();
}

#if defined(__SANITIZE_ADDRESS__)
// An allocation the heap cannot serve must reach the program's own failure
// path, as it does without the checker.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
