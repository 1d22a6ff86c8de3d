// The kestrove program.
#include <cstdio>

#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "runtime/termination.h"

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    register_builtin_definition("msg_txt", builtin_message_catalogue);
    load_message_file();
    throw ZORTerminationReason(0);
  } catch (const ZORTerminationReason& end) {
    return end.code;
  }
}

#if defined(__SANITIZE_ADDRESS__)
// An allocation the heap cannot serve must reach the program's own failure
// path, as it does without the checker.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif
