#include "checks/script_file.h"

#include <cstdio>
#include <string>

#include "checks/report_output.h"
#include "runtime/messages.h"
#include "runtime/paths.h"

namespace {
// The script file is the current report stream while it is open, but keeps
// its own handle too: a report written between "create" and "close" takes
// the current stream over and closes its own file, and the script's lines
// must not follow it there.
FILE* script_stream = nullptr;
}  // namespace

int script_file_create(const char* name) {
  script_file_close();
  std::string path;
  if (!name || !*name) {
    path = run_temporary_path("windows.scr");
    if (path.empty()) return 1;
  } else {
    path = expand_file_name(name);
  }
  script_stream = std::fopen(path.c_str(), "w");
  if (!script_stream) {
    emit_message("fileOpenFail", path.c_str());
    return 1;
  }
  report_file = script_stream;
  return 0;
}

void script_file_append(const char* line) {
  if (!script_stream) return;
  std::fputs(line, script_stream);
  std::fputc('\n', script_stream);
  std::fflush(script_stream);
}

void script_file_close() {
  if (!script_stream) return;
  if (report_file == script_stream) report_file = nullptr;
  std::fclose(script_stream);
  script_stream = nullptr;
}

bool script_file_is_open() { return script_stream != nullptr; }
