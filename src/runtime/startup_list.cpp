#include "runtime/startup_list.h"

#include <string>
#include <vector>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"

bool startup_command_running = false;

namespace {
struct entry {
  std::string text;
  int kind;
};
std::vector<entry>& list() {
  static auto* l = new std::vector<entry>;
  return *l;
}
int (*do_runner)(const char*) = nullptr;
}  // namespace

void add_startup_item(const char* text, int kind) { list().push_back({text ? text : "", kind}); }
void prepend_startup_item(const char* text, int kind) { list().insert(list().begin(), {text ? text : "", kind}); }
int startup_list_size() { return static_cast<int>(list().size()); }
void set_startup_do_runner(int (*runner)(const char*)) { do_runner = runner; }

int run_startup_list() {
  int failures = 0;
  while (!list().empty()) {
    entry e = list().front();
    list().erase(list().begin());
    if (e.kind == STARTUP_COMMAND) {
      startup_command_running = true;
      if (run_command(e.text.c_str()) != 0) ++failures;
      startup_command_running = false;
    } else if (e.kind == STARTUP_DO_FILE) {
      if (do_runner && do_runner(e.text.c_str()) != 0) ++failures;
    } else if (view_engr) {
      out_printf("## Bad doType\n");
    }
  }
  echo_off_flag = false;
  return failures;
}

void batch_file_name() {
  for (const entry& e : list())
    if (e.kind == STARTUP_DO_FILE) emit_message("batchFileName", expand_file_name(e.text.c_str()).c_str());
}

void print_init_options(FILE* file) {
  out_fprintf(file, "# Initialization options:\n");
  if (list().empty()) {
    out_fprintf(file, "# No \"-do\" or \"-docmd\" switches specified on command line.\n");
    return;
  }
  for (const entry& e : list()) {
    if (e.kind == STARTUP_DO_FILE) out_fprintf(file, "#   -do %s\n", e.text.c_str());
    else out_fprintf(file, "#   -docmd \"%s\"\n", e.text.c_str());
  }
}

bool check_startup_do_files(bool report) {
  bool missing = false;
  for (const entry& e : list()) {
    if (e.kind != STARTUP_DO_FILE || file_exists(e.text.c_str())) continue;
    missing = true;
    if (report) emit_message("fileNotFound", expand_file_name(e.text.c_str()).c_str());
  }
  return missing;
}

void free_startup_list() { list().clear(); }

void for_each_startup_entry(void (*fn)(const char*, int, void*), void* data) {
  for (const entry& e : list()) fn(e.text.c_str(), e.kind, data);
}
