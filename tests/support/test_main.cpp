#include <gtest/gtest.h>

#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "shell/floor_hooks.h"
#include "support/temp_folder.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The program leaves files in the temporary folder for its user (the
  // error log of a load); a test process gives it a folder of its own under
  // the one it was given, and takes the folder away when it ends.
  const temp_folder own_tmp("kv_test_run_");
  const tmpdir_setting tmpdir(own_tmp.str());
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
