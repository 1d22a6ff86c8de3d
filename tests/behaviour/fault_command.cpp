// The command that faults on purpose, for the program the crash cases run:
// it checks that a fault still ends the run with its record.  It lives here,
// outside the program's own sources, so that no user's build carries it.
#include <strings.h>

#include <cstdint>

#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

volatile int crash_sink = 0;
volatile int never_reached_depth = -1;

__attribute__((noinline)) int recurse_without_end(int depth) {
  if (depth == never_reached_depth) return 0;
  volatile char frame[256];
  frame[depth & 255] = static_cast<char>(depth);
  return recurse_without_end(depth + 1) + frame[(depth * 7) & 255];
}

// "crash_test overflow" recurses until the stack overflows; "crash_test
// access" writes to an address in the unmapped first page.
int cmd_crash_test(const char* word) {
  char what[kTokenBuffer];
  int code = 0;
  if (read_token(&code, what, TOKEN_STRIP_QUOTES) != 0) {
    report_unexpected_eof(word);
    return 1;
  }
  if (strcasecmp(what, "overflow") == 0) {
    crash_sink = recurse_without_end(0);
  } else if (strcasecmp(what, "access") == 0) {
    volatile int* volatile nowhere = reinterpret_cast<volatile int*>(uintptr_t{16});
    *nowhere = 1;
  } else {
    emit_message("unrecognizedToken", what, word);
    return 1;
  }
  return 0;
}

void register_crash_test_command() { add_cmd("crash_test", 0, cmd_crash_test, 1); }
const bool crash_test_family_added = (add_command_family(register_crash_test_command), true);

}  // namespace
