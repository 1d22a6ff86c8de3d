#include <gtest/gtest.h>

#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "shell/floor_hooks.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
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
