#include "runtime/batch_answers.h"

#include <unistd.h>

#include <string>

#include "runtime/messages.h"
#include "runtime/shell_state.h"

bool someone_to_answer() { return do_file_depth == 0 && ::isatty(STDIN_FILENO) == 1; }

void take_default_answer(const char* question, const char* answer) {
  std::string line = question ? question : "";
  for (char& c : line)
    if (c == '\n') c = ' ';
  emit_message("batchDefaultAnswer", line.c_str(), answer ? answer : "");
}
