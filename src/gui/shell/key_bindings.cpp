#include "gui/shell/key_bindings.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database/library.h"
#include "output/output_files.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/product.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

constexpr int kNoModifier = 16, kShift = 1, kCtrl = 2, kBadMode = 8;
constexpr size_t kLongestCommandGroup = 1000;

const char* const kKeyNames[] = {
    "backspace", "break", "delete", "down", "end",  "f1",   "f10",    "f11",      "f12",    "f2",
    "f3",        "f4",    "f5",     "f6",   "f7",   "f8",   "f9",     "home",     "insert", "left",
    "num0",      "num1",  "num2",   "num3", "num4", "num5", "num6",   "num7",     "num8",   "num9",
    "num*",      "num+",  "num-",   "num/", "numdel", "pagedown", "pageup", "pause", "right", "up"};

bool single_upper(const char* name) { return name[0] && !name[1] && std::isupper(static_cast<unsigned char>(name[0])); }

// A mode word gives ctrl or shift; without one a single upper-case letter
// means that letter with shift.
int key_mode_of(const char* name, const char* mode, bool& implied_shift) {
  implied_shift = false;
  if (mode) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(mode[0])));
    if (c == 'c') return kCtrl;
    if (c == 's') return kShift;
    emit_message("unRecognizeKeyMode", mode);
    return kBadMode;
  }
  if (single_upper(name)) {
    implied_shift = true;
    return kShift;
  }
  return kNoModifier;
}

// A single character that is no letter carries its shift already.
const char* modifier_word(const char* name, int code) {
  if (code & kCtrl) return "ctrl";
  if (code & kShift) {
    const bool single = name[0] && (!name[1] || name[1] == ' ');
    return single && !std::isalpha(static_cast<unsigned char>(name[0])) ? " " : "shift";
  }
  return code & kNoModifier ? " " : "";
}

bool next_key_token(std::string& token) {
  int code = 0;
  return read_token_text(&code, token) == 0;
}

// The command group's text without its parentheses, its lines joined by
// ";" and its outer blanks dropped.
std::string command_of_group(const std::string& group) {
  std::string text = group.substr(1, group.size() >= 2 ? group.size() - 2 : 0);
  std::replace(text.begin(), text.end(), '\n', ';');
  const size_t first = text.find_first_not_of(" \t;");
  const size_t last = text.find_last_not_of(" \t;");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The line that replays the binding goes to the log and the journal.
void record_defkey(const char* name, const char* modifier, const std::string& command) {
  out_printf("defkey (%s %s) (%s)\n", name, modifier, command.c_str());
  journal_command("defkey");
}

void list_key_bindings() {
  emit_message("introKeyDef");
  std::vector<const key_binding_typ*> sorted;
  for (const key_binding_typ* b = first_key_binding(); b; b = b->next) sorted.push_back(b);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return strcasecmp(a->key, b->key) < 0; });
  for (const key_binding_typ* b : sorted) emit_message("keyDefAlias", b->key, b->command);
  emit_message("keyDefGenNotice");
}

void set_key_binding(const std::string& key, const std::string& command) {
  if (key_binding_typ* b = find_key_binding(key.c_str())) remove_key_binding(b->key);
  add_key_binding(key.c_str(), command.c_str());
}

int defkey_command(const char*) {
  std::string token;
  if (!next_key_token(token) || token != "(") {
    if (!token.empty()) unread_token();
    list_key_bindings();
    return 0;
  }
  std::vector<std::string> words;
  while (next_key_token(token) && token != ")") words.push_back(token);
  if (token != ")") {
    emit_message("expectedParens", token.c_str(), "defkey");
    return 1;
  }
  if (words.empty()) return 1;
  std::string name = words[0];
  if (name.size() >= 2 && !is_valid_key_name(name.c_str())) {
    emit_message("noSuchKeyString", name.c_str());
    return 1;
  }
  bool implied_shift = false;
  int code = key_mode_of(name.c_str(), words.size() > 1 ? words[1].c_str() : nullptr, implied_shift);
  if (words.size() > 2) {
    emit_message("badDefKeySyntax", words[2].c_str());
    code = kBadMode;
  }
  if (implied_shift) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  // A mode reported as bad binds nothing: the key it meant is not known.
  if (!next_key_token(token)) return 1;
  if (token != "(") {
    emit_message("badDefKeySyntax", token.c_str());
    return 1;
  }
  unread_token();
  char* raw = read_paren_group(true);
  if (!raw) return 1;
  const std::string group = raw;
  delete[] raw;
  if (group.size() > kLongestCommandGroup) {
    emit_message("defkeyCmdTooLong", "1000");
    emit_message("defkeyCmd", (group.substr(0, 252) + "...").c_str());
    return 0;
  }
  if (code == kBadMode) return 1;
  const std::string command = command_of_group(group);
  const char* modifier = modifier_word(name.c_str(), code);
  const std::string key = key_string(name.c_str(), modifier);
  if (command.empty()) {
    if (!remove_key_binding(key.c_str())) emit_message("failDeleteKey", key.c_str());
  } else {
    set_key_binding(key, command);
  }
  record_defkey(name.c_str(), modifier, command);
  return 0;
}

void register_key_commands() {
  add_cmd("defkey", 0, defkey_command, 1);
  install_builtin_key_bindings();
}

}  // namespace

bool is_valid_key_name(const char* name) {
  if (!name || !*name) return false;
  if (!name[1]) return !std::strchr(" ();", name[0]);
  for (const char* k : kKeyNames)
    if (strcasecmp(k, name) == 0) return true;
  return false;
}

std::string key_string(const char* name, const char* modifier) {
  char text[32];
  std::snprintf(text, sizeof text, "%-15.15s %5.5s", name, modifier);
  return text;
}

void install_builtin_key_bindings() {
  struct row {
    const char* key;
    const char* modifier;
    const char* command;
  };
  static const row rows[] = {
      {"F3", " ", "undo"},
      {"F3", "shift", "redo"},
      {"F5", " ", "edit_shift_layer_down"},
      {"F6", " ", "edit_shift_layer_up"},
      {"F8", " ", "set_focus toggle"},
      {"a", "ctrl", "repeat_last_menu"},
      {"c", "ctrl", "quit -c"},
      {"n", "ctrl", "popup_form select_nets"},
      {"p", "ctrl", "popup_form initplace_comps"},
      {"q", "ctrl", "set gfx_filter 10; repaint; set gfx_filter 0"},
      {"r", "ctrl", "popup_form route"},
      {"z", "ctrl", "undo"},
      {"Break", "ctrl", "quit -c"},
  };
  for (const row& r : rows) set_key_binding(key_string(r.key, r.modifier), r.command);
}

int write_defkey_file(const char* path) {
  return write_named_file(
      path, "$/defkey.std", false,
      [](FILE* f) {
        std::vector<const key_binding_typ*> sorted;
        for (const key_binding_typ* b = first_key_binding(); b; b = b->next)
          if (b->key && *b->key && b->command && *b->command) sorted.push_back(b);
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return strcasecmp(a->key, b->key) < 0; });
        bool failed = std::fprintf(f, "# Keyboard-definition file created by %s\n", version_line()) < 0;
        for (const key_binding_typ* b : sorted) failed |= std::fprintf(f, "defkey (%s) (%s)\n", b->key, b->command) < 0;
        return failed ? 1 : 0;
      },
      "infoWriteFile", "Bindkey");
}

void install_key_commands() { add_command_family(register_key_commands); }
