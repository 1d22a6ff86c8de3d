/*
 * Finds and opens configuration sources and keeps the settings that steer the search. A name is
 * looked up as a file along the GUI directory list first and, unless the built-in definitions are
 * switched off, in a map of registered texts next; whichever is found goes to the command reader,
 * followed by the plain syntax. The directory list is worked out on first use unless one was set
 * before, and each change is published as the variable guidir. At start, ulib_init settles the
 * arguments, source names and executor before it loads the message catalogue.
 */
#include "runtime/config_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "runtime/lexers.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/variables.h"
#include "runtime/source_stack.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

bool no_internal_definitions = false;

namespace {
std::string gui_dirs;
// Tells a list that was set, even to an empty one, from one not worked out yet; gui_dir_list fills
// in the default only while this is false.
bool gui_dirs_set = false;
std::string msg_source = "msg_txt";
std::string main_window_source = "main_window";
std::string menubar_source = "menubar";

// Built on first use and never destroyed, so static initialisers in other files can register
// texts. Only the text pointers are kept, so a registered text must stay alive as long as it can
// be looked up.
std::map<std::string, const char*>& definitions() {
  static auto* d = new std::map<std::string, const char*>;
  return *d;
}

// access alone would also accept a directory, so the path must be a regular file as well.
bool readable(const std::string& path) {
  struct stat st;
  return ::access(path.c_str(), R_OK) == 0 && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Such a name is not searched for: "./a" is taken as it stands, while "forms/a" is still tried
// below each listed directory.
bool explicit_path(const char* name) {
  return name[0] == '/' || std::strncmp(name, "./", 2) == 0 || std::strncmp(name, "../", 3) == 0 || name[0] == '~';
}

void give_plain_syntax() { set_command_syntax(0, '"', '#', "# ();", nullptr); }

// The first readable file of that name in a directory of the ";"-separated
// list, or "".
std::string find_along(const std::string& dirs, const std::string& file) {
  size_t b = 0;
  while (b <= dirs.size()) {
    const size_t e = dirs.find(';', b);
    const std::string dir = dirs.substr(b, e == std::string::npos ? std::string::npos : e - b);
    if (!dir.empty() && readable(dir + "/" + file)) return dir + "/" + file;
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return std::string();
}

const char* (*bitmap_dir_list_hook)() = nullptr;
}  // namespace

void set_bitmap_dir_list_hook(const char* (*list)()) { bitmap_dir_list_hook = list; }

char* find_bitmap_file(const char* name, const char* suffix) {
  if (!name || !*name || !suffix || std::strcmp(suffix, ".bit") != 0) return nullptr;
  const std::string file = std::string(name) + suffix;
  // Stand-in until the GUI keeps its bitmap directory list and registers it
  // here: without it the search goes from the output directory straight to
  // the GUI directory list.
  const char* bitmap_dirs = bitmap_dir_list_hook ? bitmap_dir_list_hook() : nullptr;
  for (const char* dirs : {output_directory(), bitmap_dirs, gui_dir_list()}) {
    if (!dirs) continue;
    const std::string found = find_along(dirs, file);
    if (!found.empty()) return dup_string(found.c_str());
  }
  // Nothing was readable, so the bare file name goes back unchecked: a result does not prove that
  // the file exists.
  return dup_string(file.c_str());
}

// The pointer refers to gui_dirs itself and is good only until the list is next set. With an
// install directory /opt/t that has a cfg directory, the default is ".;/opt/t/cfg".
const char* gui_dir_list() {
  if (!gui_dirs_set) {
    gui_dirs.assign(1, '.');
    std::string cfg = install_dir();
    if (!cfg.empty()) {
      cfg += "/cfg";
      if (is_directory(cfg.c_str())) gui_dirs += ";" + cfg;
    }
    gui_dirs_set = true;
    gui_set_variable("guidir", gui_dirs.c_str(), nullptr, 2);
  }
  return gui_dirs.c_str();
}

void set_gui_dir_list(const char* list) {
  gui_dirs = list ? list : "";
  gui_dirs_set = true;
  gui_set_variable("guidir", gui_dirs.c_str(), nullptr, 2);
}

char* check_dir_list(const char* list) {
  std::string kept;
  std::string all = list ? list : "";
  size_t b = 0;
  while (b <= all.size()) {
    size_t e = all.find(';', b);
    std::string dir = all.substr(b, e == std::string::npos ? std::string::npos : e - b);
    if (!dir.empty()) {
      if (is_directory(dir.c_str())) kept += (kept.empty() ? "" : ";") + dir;
      else emit_message("dirNotExist", dir.c_str());
    }
    if (e == std::string::npos) break;
    b = e + 1;
  }
  return kept.empty() ? nullptr : dup_string(kept.c_str());
}

void gui_dir(const char* list) {
  char* kept = check_dir_list(list);
  if (kept) set_gui_dir_list(kept);
  free_string(kept);
}

void print_gui_dir() {
  // The list is published as a name the code sets: its "@" form.
  char* text = gui_get_variable_string("guidir", 1);
  if (text) out_fprintf(stderr, "## GUI directory is \"%s\"\n", text);
  else out_fprintf(stderr, "## GUI dirctory is NULL.\n");
  free_string(text);
}

// A name that is searched for gives a path that was readable, or null; an explicit one comes back
// with the suffix added but unchecked, so the caller must test it.
char* find_config_file(const char* name, const char* suffix) {
  if (!name || !*name) return nullptr;
  std::string file = std::string(name) + (suffix ? suffix : ".cfg");
  if (!explicit_path(name)) {
    std::string dirs = gui_dir_list();
    size_t b = 0;
    while (b <= dirs.size()) {
      size_t e = dirs.find(';', b);
      std::string dir = dirs.substr(b, e == std::string::npos ? std::string::npos : e - b);
      if (!dir.empty()) {
        std::string path = dir + "/" + file;
        if (readable(path)) return dup_string(path.c_str());
      }
      if (e == std::string::npos) break;
      b = e + 1;
    }
    return nullptr;
  }
  return dup_string(file.c_str());
}

const char* builtin_definition(const char* name) {
  auto it = definitions().find(name);
  return it == definitions().end() ? nullptr : it->second;
}

void register_builtin_definition(const char* name, const char* text) { definitions()[name] = text; }

char* load_form_resource(const char* name) {
  const char* text = name ? builtin_definition(name) : nullptr;
  return text ? dup_string(text) : nullptr;
}

bool alivh_set() {
  const char* v = std::getenv("ALIVH");
  return v && std::strcmp(v, "1") == 0;
}

// A readable file decides the outcome: when opening it fails, that result is returned and the
// built-in text is not tried.
int open_config_source(const char* name) {
  char* path = find_config_file(name);
  if (path && readable(path)) {
    int r = open_command_file(path);
    free_string(path);
    if (r == 0) give_plain_syntax();
    return r;
  }
  free_string(path);
  if (!no_internal_definitions) {
    if (char* text = load_form_resource(name)) {
      run_command_string(text, "# ();");
      free_string(text);
      give_plain_syntax();
      return 0;
    }
  }
  return 1;
}

void close_config_source() { pop_work_file(); }

void include_config_source(const char* name, LineBasedLexer& includer) {
  if (open_config_source(name) != 0) return;
  LineBasedLexer* included = active_line_source();
  // Without a new source on top there is nothing to adjust, and the includer must not be marked as
  // included itself.
  if (!included || included == &includer) return;
  // The included lines are read with the includer's syntax.
  included->options = includer.options;
  included->quote = includer.quote;
  included->comment = includer.comment;
  included->delimiters = includer.delimiters;
  included->keywords = includer.keywords;
  included->included = true;
}

const char* message_source_name() { return msg_source.c_str(); }
void set_message_source_name(const char* name) { msg_source = name ? name : "msg_txt"; }

const char* main_window_source_name() { return main_window_source.c_str(); }
const char* menubar_source_name() { return menubar_source.c_str(); }

// Arguments are closed up in place: prog -guidir d x with argc 4 becomes prog x with argc 2. argv
// needs a slot at index argc for the closing null, as the array given to main has.
int ulib_init(int& argc, char** argv, int (*executor)(const char* line), const char* main_window,
              const char* message_source, const char* menubar) {
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-guidir") == 0 && i + 1 < argc) {
      set_gui_dir_list(argv[++i]);
      continue;
    }
    if (std::strcmp(argv[i], "-nointgui") == 0) {
      no_internal_definitions = true;
      continue;
    }
    argv[out++] = argv[i];
  }
  argc = out;
  argv[argc] = nullptr;
  if (main_window) main_window_source = main_window;
  if (menubar) menubar_source = menubar;
  set_message_source_name(message_source);
  set_command_executor(executor);
  // A catalogue registered before this call is kept; otherwise the built-in one goes in ahead of
  // the load.
  if (!builtin_definition("msg_txt")) register_builtin_definition("msg_txt", builtin_message_catalogue);
  return load_message_file();
}
