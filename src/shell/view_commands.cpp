#include "shell/view_commands.h"

#include <cstring>

#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/do_files.h"
#include "shell/shell_state.h"

namespace {

bool exact(const char* word, const char* name) { return strings_equal(word, name, false); }

bool prefix(const char* word, const char* name, size_t n) {
  return std::strlen(word) >= n && strncasecmp(word, name, n) == 0 &&
         strncasecmp(word, name, std::strlen(word)) == 0;
}

int cmd_repaint() {
  // Without a view there is nothing to repaint.
  return 0;
}

int cmd_regression_test() {
  char word[kTokenBuffer];
  int code;
  return read_token(&code, word, 0) == 0 ? 0 : 1;
}

}  // namespace

int cmd_parse_view_command(const char* word) {
  if (prefix(word, "continue", 4)) {
    pause_mode = false;
    return 0;
  }
  if (exact(word, "echo")) {
    skip_rest_of_line();
    return 0;
  }
  if (exact(word, "quit")) {
    char arg[kTokenBuffer];
    int code;
    bool ask = read_token(&code, arg, 0) == 0 && std::strcmp(arg, "-c") == 0;
    return cmd_quit(ask && graphics_level > 0);
  }
  if (exact(word, "repaint")) return cmd_repaint();
  if (exact(word, "regression_test")) return cmd_regression_test();
  return -2;
}
