#include "output/output_files.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "runtime/messages.h"
#include "runtime/paths.h"
#include "shell/do_files.h"

namespace {
// Names longer than this are cut, as every writer's name buffer is.
constexpr size_t kMaxOutputName = 255;
char output_name[kMaxOutputName + 1] = "";

void keep_output_name(const char* name) {
  std::strncpy(output_name, name ? name : "", kMaxOutputName);
  output_name[kMaxOutputName] = '\0';
}
}  // namespace

const char* current_output_file_name() { return output_name; }

int ok_to_overwrite_file(const char* name, bool force) {
  if (!name || !*name) return 3;
  std::string path = expand_file_name(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  if (S_ISDIR(st.st_mode)) return 1;
  if (force) return 0;
  // Without a user to ask the answer is yes.
  if (batch_mode) return 0;
  int answer = ask_message(true, "okToOverwriteFile", path.c_str());
  return answer == 0 ? 0 : 2;
}

FILE* open_write_file(const char* name, const char* mode) {
  keep_output_name(name);
  std::string path = expand_file_name(output_name);
  keep_output_name(path.c_str());
  FILE* f = std::fopen(output_name, mode);
  if (!f) emit_message("openWriteFail", output_name);
  return f;
}

int resolve_output_name(const char* name, const char* default_name, char* out_name, int out_size) {
  const char* chosen = name && *name ? name : default_name;
  std::snprintf(out_name, static_cast<size_t>(out_size), "%s", chosen);
  int verdict = ok_to_overwrite_file(out_name, false);
  if (verdict == 1) {
    const char* base = default_name;
    if (std::strncmp(base, "$/", 2) == 0) base += 2;
    std::string dir = expand_file_name(out_name);
    std::snprintf(out_name, static_cast<size_t>(out_size), "%s", make_path(dir.c_str(), base));
    verdict = ok_to_overwrite_file(out_name, false);
  }
  return verdict == 0 ? 0 : 1;
}
