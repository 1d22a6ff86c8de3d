/*
 * Drives the command reader in two ways. run_command_line executes a whole line under an
 * output_capture, and run_line wraps it for std::string callers. run_after_command_word has step()
 * consume the first word and then calls the given body, which reads on from there.
 */
#include "support/command_line.h"

#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"

std::string run_command_line(const char* line, int* result) {
  // A test program may have built the table already.
  if (!first_command_entry()) register_all_commands();
  output_capture cap;
  const int r = execute_command_string(line);
  std::string all = cap.out() + cap.err();
  const std::string echo = std::string(line) + "\n";
  // The echo is dropped only when it leads the output: for the line "undo" that is the five
  // characters "undo\n".
  if (all.compare(0, echo.size(), echo) == 0) all.erase(0, echo.size());
  if (result) *result = r;
  return all;
}

namespace {

// step() takes no arguments, so the body and its result pass through these two variables.
int (*current_body)() = nullptr;
int body_result = 0;

int step() {
  char word[kTokenBuffer];
  int code = 0;
  set_command_syntax(SEMICOLON_SEPARATES | COMMAND_MODE, current_quote_char(), '#', "# ();", nullptr);
  // With no word to read the body is not called, and body_result keeps the 0 set beforehand.
  if (read_token(&code, word) != 0) return 0;
  set_command_syntax(SINGLE_STATEMENT | SEMICOLON_SEPARATES | COMMAND_MODE, current_quote_char(), '#', "# ();",
                     nullptr);
  body_result = current_body();
  return 0;
}

}  // namespace

int run_after_command_word(const char* line, int (*body)()) {
  current_body = body;
  body_result = 0;
  run_command_text(line, step);
  return body_result;
}

int run_line(const std::string& line, std::string* out) {
  int result = -9;
  const std::string printed = run_command_line(line.c_str(), &result);
  if (out) *out = printed;
  return result;
}
