/*
 * Turns key definitions and key presses into the same fixed-width key text, which is what bindings
 * are stored and looked up under. The defkey command, typed or read from the user's keys file,
 * parses a key and a command group and adds, replaces or removes a binding. On a key press the
 * event is named and classified, and its name and modifiers are reduced to that key text to find
 * the command to run. The key form takes the same path but only shows the binding. Both sides must
 * treat case and shift alike, or a stored binding is not found.
 */
#include "gui/shell/key_bindings.h"

#include "gui/shell/command_line.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "database/library.h"
#include "output/output_files.h"
#include "reader/design_reader.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/product.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"

namespace {

// modifier_word and show_key_binding test these bits in flags built from the kKey constants, so
// kNoModifier, kShift and kCtrl have to agree with kKeyBase, kKeyShift and kKeyCtrl.
constexpr int kNoModifier = 16, kShift = 1, kCtrl = 2, kBadMode = 8;
// Compared with the group as read, before command_of_group drops its first and last character, so
// a command itself can have 998 characters.
constexpr size_t kLongestCommandGroup = 1000;

// The names are compared without regard to case, so "F3" matches "f3". The search goes through the
// whole table, and the order of the entries does not matter.
const char* const kKeyNames[] = {
    "backspace", "break", "delete", "down", "end",  "f1",   "f10",    "f11",      "f12",    "f2",
    "f3",        "f4",    "f5",     "f6",   "f7",   "f8",   "f9",     "home",     "insert", "left",
    "num0",      "num1",  "num2",   "num3", "num4", "num5", "num6",   "num7",     "num8",   "num9",
    "num*",      "num+",  "num-",   "num/", "numdel", "pagedown", "pageup", "pause", "right", "up"};

bool single_upper(const char* name) { return name[0] && !name[1] && std::isupper(static_cast<unsigned char>(name[0])); }

// A mode word gives ctrl or shift; without one a single upper-case letter
// means that letter with shift.
int key_mode_of(const char* name, const char* mode, bool& implied_shift) {
  // Only the first letter of the mode word counts: "c", "Ctrl" and "control" all give ctrl. With
  // implied_shift set the caller must lower the letter, so that (A) and (a shift) name the same
  // key.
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
  // Ctrl is tested first, so ctrl with shift is looked up as plain ctrl. The results " " and ""
  // make the same key, because key_string pads both to five blanks.
  if (code & kCtrl) return "ctrl";
  if (code & kShift) {
    // The name may also be a padded one, where a blank follows its single character.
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
  // For the group "( undo\nredo\n)" the inner text becomes " undo;redo;" and, once trimmed,
  // "undo;redo". A group of nothing but blanks and separators gives an empty command, which defkey
  // takes as a removal.
  std::string text = group.substr(1, group.size() >= 2 ? group.size() - 2 : 0);
  std::replace(text.begin(), text.end(), '\n', ';');
  const size_t first = text.find_first_not_of(" \t;");
  const size_t last = text.find_last_not_of(" \t;");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// While the user's keys file is read its lines are not echoed or
// journalled: the next run reads the file again.
bool loading_keys_file = false;

// The line that replays the binding goes to the log and the journal.
void record_defkey(const char* name, const char* modifier, const std::string& command) {
  if (loading_keys_file) return;
  out_printf("defkey (%s %s) (%s)\n", name, modifier, command.c_str());
  journal_command("defkey");
}

// Sorts pointers to the bindings, so the linked list itself keeps its order.
void list_key_bindings() {
  emit_message("introKeyDef");
  std::vector<const key_binding_typ*> sorted;
  for (const key_binding_typ* b = first_key_binding(); b; b = b->next) sorted.push_back(b);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return strcasecmp(a->key, b->key) < 0; });
  for (const key_binding_typ* b : sorted) emit_message("keyDefAlias", b->key, b->command);
  emit_message("keyDefGenNotice");
}

// True when the key had no binding before.
bool set_key_binding(const std::string& key, const std::string& command) {
  // The old binding is removed first, so that a key does not end up with two. The result lets the
  // caller count new keys without counting a replacement.
  const bool existed = find_key_binding(key.c_str()) != nullptr;
  if (existed) remove_key_binding(key.c_str());
  add_key_binding(key.c_str(), command.c_str());
  return !existed;
}

// Counts the single-character keys bound by defkey without ctrl. The built-in bindings bypass the
// count, but none of them would qualify: their one-character keys all use ctrl.
int single_keys = 0;

void count_single_key(const std::string& name, int code, bool removing) {
  if (name.size() != 1 || !(code & (kNoModifier | kShift))) return;
  if (!removing) ++single_keys;
  else if (single_keys > 0) --single_keys;
}

// Returns 0 to go on and 1 for a definition that cannot be used; load_user_key_bindings stops
// reading the file at the first 1. Without an opening parenthesis it lists the bindings.
int defkey_command(const char*) {
  std::string token;
  if (!next_key_token(token) || token != "(") {
    // The token read ahead is not part of this command and goes back for the next reader.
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
  // A third word spoils the definition, but parsing goes on so that the command group is read too.
  if (words.size() > 2) {
    emit_message("badDefKeySyntax", words[2].c_str());
    code = kBadMode;
  }
  // The key is stored in lower case with "shift" as its modifier, the form dispatch_key_binding
  // looks up.
  if (implied_shift) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  // A mode reported as bad binds nothing: the key it meant is not known.
  if (!next_key_token(token)) return 1;
  if (token != "(") {
    emit_message("badDefKeySyntax", token.c_str());
    return 1;
  }
  // The parenthesis was only looked at; read_paren_group needs it as the start of the group.
  unread_token();
  char* raw = read_paren_group(true);
  if (!raw) return 1;
  // With the text copied, the raw buffer can be freed here once, ahead of the several returns
  // below.
  const std::string group = raw;
  delete[] raw;
  if (group.size() > kLongestCommandGroup) {
    emit_message("defkeyCmdTooLong", "1000");
    emit_message("defkeyCmd", (group.substr(0, 252) + "...").c_str());
    // A command that is too long is reported and skipped with 0, so the rest of a keys file is
    // still read.
    return 0;
  }
  // Tested only now, after the group has been consumed; returning earlier would leave the group in
  // the input to be read as something else.
  if (code == kBadMode) return 1;
  const std::string command = command_of_group(group);
  const char* modifier = modifier_word(name.c_str(), code);
  const std::string key = key_string(name.c_str(), modifier);
  // An empty group removes the binding: "defkey (F3) ()" takes away the undo on F3. Removing a key
  // that has no binding is reported, yet the line is still recorded.
  if (command.empty()) {
    if (remove_key_binding(key.c_str())) count_single_key(name, code, true);
    else emit_message("failDeleteKey", key.c_str());
  } else if (set_key_binding(key, command)) {
    count_single_key(name, code, false);
  }
  // Records the name and modifier as they were resolved, not as typed: "(A)" is written as "(a
  // shift)", which gives the same key when replayed.
  record_defkey(name.c_str(), modifier, command);
  return 0;
}

void register_key_commands() {
  add_cmd("defkey", 0, defkey_command, 1);
  register_command_line_commands();
  // A later definition of the same key replaces the built-in one, as set_key_binding removes the
  // old entry.
  install_builtin_key_bindings();
}

}  // namespace

bool is_valid_key_name(const char* name) {
  if (!name || !*name) return false;
  // A blank, parentheses and the semicolon are refused, being the characters that separate words,
  // groups and commands.
  if (!name[1]) return !std::strchr(" ();", name[0]);
  for (const char* k : kKeyNames)
    if (strcasecmp(k, name) == 0) return true;
  return false;
}

// The one format for keys, so each lookup has to build its key here. The name is cut or padded to
// 15 on the left, then come a blank and the modifier set right in 5: "F3" with "ctrl" is F3, 15
// blanks, ctrl. That makes 21 characters for ASCII names, well within the buffer.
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
  // Goes past defkey_command, so the built-in keys are neither logged nor journalled.
  for (const row& r : rows) set_key_binding(key_string(r.key, r.modifier), r.command);
}

int write_defkey_file(const char* path) {
  return write_named_file(
      path, "$/defkey.std", false,
      [](FILE* f) {
        // Bindings with an empty key or command are left out; written as a defkey line, an empty
        // command would mean a removal.
        std::vector<const key_binding_typ*> sorted;
        for (const key_binding_typ* b = first_key_binding(); b; b = b->next)
          if (b->key && *b->key && b->command && *b->command) sorted.push_back(b);
        std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return strcasecmp(a->key, b->key) < 0; });
        bool failed = std::fprintf(f, "# Keyboard-definition file created by %s\n", version_line()) < 0;
        // The stored key already holds name and modifier, so one pair of parentheses encloses both
        // words. A failed write is remembered while the loop goes on, and turns the result into 1.
        for (const key_binding_typ* b : sorted) failed |= std::fprintf(f, "defkey (%s) (%s)\n", b->key, b->command) < 0;
        return failed ? 1 : 0;
      },
      "infoWriteFile", "Bindkey");
}

void install_key_commands() { add_command_family(register_key_commands); }

int single_key_count() { return single_keys; }

void load_user_key_bindings() {
  const std::string dir = user_settings_dir(false);
  if (dir.empty()) return;
  const std::string path = dir + "/keys";
  if (!file_exists(path.c_str())) return;
  emit_message("useDefkeyMap", path.c_str());
  if (open_sexpr_file(path.c_str(), false) != 0) return;
  // Has to be reset after the loop, or later defkey commands would go unrecorded. The loop
  // therefore leaves by break and not by return.
  loading_keys_file = true;
  std::string word;
  while (next_key_token(word)) {
    if (strcasecmp(word.c_str(), "defkey") != 0) {
      emit_message("unknownOption", "defkey", word.c_str());
      break;
    }
    if (defkey_command("defkey") != 0) break;
  }
  loading_keys_file = false;
  close_sexpr_file();
}

int key_modifier_flags(const key_event& e) {
  // The base bit is set for every event, with the modifiers added to it. A test for "no modifier"
  // must therefore come after those for ctrl and shift.
  int flags = kKeyBase;
  if (e.modifiers & key_event::shift) flags |= kKeyShift;
  if (e.modifiers & key_event::ctrl) flags |= kKeyCtrl;
  if (e.modifiers & key_event::caps_lock) flags |= kKeyCaps;
  if (e.modifiers & key_event::alt) flags |= kKeyAlt;
  return flags;
}

namespace {

// The window system's names of the keys that have a name of their own in
// bindings.
struct sym_name {
  const char* sym;
  const char* name;
};
// A keypad key has two symbols, depending on Num Lock, and both lead to one name: KP_1 and KP_End
// are Num1.
constexpr sym_name kSymNames[] = {
    {"BackSpace", "Backspace"}, {"Delete", "Delete"},   {"Insert", "Insert"},     {"Home", "Home"},
    {"End", "End"},             {"Prior", "PageUp"},    {"Page_Up", "PageUp"},    {"Next", "PageDown"},
    {"Page_Down", "PageDown"},  {"Left", "Left"},       {"Right", "Right"},       {"Up", "Up"},
    {"Down", "Down"},           {"Pause", "Pause"},     {"Break", "Break"},       {"KP_0", "Num0"},
    {"KP_1", "Num1"},           {"KP_2", "Num2"},       {"KP_3", "Num3"},         {"KP_4", "Num4"},
    {"KP_5", "Num5"},           {"KP_6", "Num6"},       {"KP_7", "Num7"},         {"KP_8", "Num8"},
    {"KP_9", "Num9"},           {"KP_Insert", "Num0"},  {"KP_End", "Num1"},       {"KP_Down", "Num2"},
    {"KP_Next", "Num3"},        {"KP_Left", "Num4"},    {"KP_Begin", "Num5"},     {"KP_Right", "Num6"},
    {"KP_Home", "Num7"},        {"KP_Up", "Num8"},      {"KP_Prior", "Num9"},     {"KP_Multiply", "Num*"},
    {"KP_Add", "Num+"},         {"KP_Subtract", "Num-"}, {"KP_Divide", "Num/"},   {"KP_Delete", "NumDel"},
    {"KP_Decimal", "NumDel"},
};
// These keys get no name at all, so they neither run a binding nor appear in the key form.
constexpr const char* kNeverBound[] = {"Tab",     "ISO_Left_Tab", "Return",   "KP_Enter",    "Escape",
                                       "Super_L", "Super_R",      "Menu",     "Num_Lock",    "Scroll_Lock"};
constexpr const char* kModifierKeys[] = {"Shift_L", "Shift_R", "Control_L", "Control_R", "Caps_Lock"};

// Printable ASCII without the blank, which key_name_from_event handles by itself.
bool printable(char c) { return c >= 33 && c <= 126; }

}  // namespace

// Typed text comes before the symbol: a keypad 1 that arrives with the text "1" is named "1", and
// Num1 is reached only when the event has no single printable character. On a false return for a
// key in kNeverBound, out holds the defaults.
bool key_name_from_event(const key_event& e, named_key* out) {
  *out = named_key{};
  for (const char* never : kNeverBound)
    if (e.sym == never) return false;
  out->flags = key_modifier_flags(e);
  if (e.text.size() == 1 && printable(e.text[0])) {
    out->character = e.text[0];
    out->name = e.text;
    return true;
  }
  if (e.text == " ") out->character = ' ';
  // Also the way for ctrl combinations whose text is a control character: it is not printable, so
  // the symbol gives the name.
  out->name = e.sym;
  for (const sym_name& s : kSymNames)
    if (e.sym == s.sym) out->name = s.name;
  // Ctrl with Pause is the cancel key.
  if (out->name == "Pause" && (e.modifiers & key_event::ctrl)) out->name = "Break";
  if (e.sym == "space") out->name = " ";
  return !out->name.empty();
}

// The tests run from special to general, and the first match decides. With strict, a key that
// cannot be bound gives false, though out is already filled in.
bool classify_key_event(const key_event& e, named_key* out, bool strict) {
  if (!key_name_from_event(e, out)) return false;
  const std::string& n = out->name;
  key_class& k = out->kind;
  bool modifier = false;
  for (const char* m : kModifierKeys) modifier |= e.sym == m;
  // Only F1 to F10 count here: "F12" gives 12, fails the range and ends up as non_standard.
  const bool function_key = n.size() >= 2 && n.size() <= 3 && n[0] == 'F' && std::isdigit(static_cast<unsigned char>(n[1])) &&
                            std::atoi(n.c_str() + 1) >= 1 && std::atoi(n.c_str() + 1) <= 10;
  if (modifier) {
    k = key_class::modifier_only;
  } else if (n == "Pause") {
    // Pause without ctrl, since key_name_from_event has already renamed ctrl with Pause to
    // "Break".
    k = key_class::unsupported_modifier;
  } else if (n.size() == 1 && std::strchr(" ();", n[0])) {
    k = key_class::unsupported;
  } else if (function_key) {
    k = key_class::ordinary;
  } else if (n.size() == 1 && std::isalpha(static_cast<unsigned char>(n[0]))) {
    k = key_class::ordinary;
    // Caps Lock can deliver a capital letter although shift is not held; lowering it keeps ctrl
    // combinations on one name.
    if ((out->flags & kKeyCtrl) && !(out->flags & kKeyShift))
      out->name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[0])));
  } else if (n.size() == 1 && printable(n[0])) {
    k = key_class::printable;
  } else if (n == "Break" && (out->flags & kKeyCtrl)) {
    k = key_class::ordinary;
  } else {
    k = key_class::non_standard;
  }
  if (!strict) return true;
  return k == key_class::ordinary || k == key_class::printable || k == key_class::non_standard;
}

// True means that the key has a binding, even one with an empty command, for which nothing is run.
bool dispatch_key_binding(const std::string& name_in, const key_event& e) {
  if (graphics_level <= 0 || name_in.empty()) return false;
  int flags = key_modifier_flags(e);
  std::string name = name_in;
  const bool single = name.size() == 1;
  const bool letter = single && std::isalpha(static_cast<unsigned char>(name[0]));
  if (single && !letter && e.text == name && printable(name[0])) {
    // The character already carries its shift.
    flags &= ~kKeyShift;
  } else if (letter && (std::isupper(static_cast<unsigned char>(name[0])) || (flags & kKeyCaps))) {
    // A typed "A" becomes "a" with shift, the same key that "defkey (A)" stores. Caps Lock counts
    // as shift for letters, and ctrl still wins in modifier_word.
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    flags = (flags & ~kKeyCaps) | kKeyShift;
  }
  const std::string key = key_string(name.c_str(), modifier_word(name.c_str(), flags));
  const key_binding_typ* b = find_key_binding(key.c_str());
  if (!b) return false;
  if (b->command && *b->command) run_command(b->command);
  return true;
}

// Puts the command bound to the key into the form's field, or clears the field when there is no
// binding, so no earlier key's command stays visible.
void show_key_binding(const char* key, int flags) {
  if (flags == 7 || !key || !*key) {
    gui_set_variable("add_keybind_cmd", "", nullptr, 2);
    return;
  }
  std::string name = key;
  const char* modifier = "";
  if (flags & kCtrl) {
    modifier = "ctrl";
  } else if (flags & kShift) {
    // A shifted sign such as "!" is stored without a modifier, so shift is dropped for single
    // characters that are not letters.
    modifier = name.size() == 1 && !std::isalpha(static_cast<unsigned char>(name[0])) ? "" : "shift";
  } else if ((flags & kNoModifier) && single_upper(name.c_str())) {
    modifier = "shift";
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  }
  const key_binding_typ* b = find_key_binding(key_string(name.c_str(), modifier).c_str());
  gui_set_variable("add_keybind_cmd", b && b->command ? b->command : "", nullptr, 2);
}

bool show_keybind_info(const key_event& e) {
  named_key k;
  // Not strict, so that a key that cannot be bound still reaches the form with a note explaining
  // it.
  if (!classify_key_event(e, &k, false)) return false;
  // Pressing shift or ctrl on the way to a combination leaves the fields as they are.
  if (k.kind == key_class::modifier_only) return false;
  int flags = k.flags;
  std::string name = k.name;
  if (k.kind == key_class::printable) {
    // The character carries its shift already.
    flags &= ~kKeyShift;
  } else if (k.kind == key_class::ordinary || k.kind == key_class::non_standard) {
    // "A" is shown as "a" with the shift switch on, matching the stored form.
    if (single_upper(name.c_str())) {
      name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
      flags |= kKeyShift;
    }
  }
  const char* note = k.kind == key_class::unsupported || k.kind == key_class::none ? "keyUnsupport"
                     : k.kind == key_class::non_standard                            ? "nonStandardKey"
                     : k.kind == key_class::unsupported_modifier                    ? "unsupportModifierKey"
                                                                                    : nullptr;
  char* text = note ? message_text(note) : nullptr;
  gui_set_variable("keybind_info", text ? text : " ", nullptr, 2);
  // Freed only after the variable has been set from it.
  free_string(text);
  gui_set_variable("kb_key", name.c_str(), nullptr, 2);
  // All three switches go off before one is set, so exactly one is on afterwards; ctrl comes
  // before shift, as in modifier_word.
  for (const char* v : {"mk_shift", "mk_ctrl", "mk_none"}) gui_set_variable(v, "off", nullptr, 2);
  gui_set_variable((flags & kKeyCtrl) ? "mk_ctrl" : (flags & kKeyShift) ? "mk_shift" : "mk_none", "on", nullptr, 2);
  // The Caps Lock and Alt bits are masked out, as the key text has no modifier word for them.
  show_key_binding(name.c_str(), flags & (kKeyBase | kKeyShift | kKeyCtrl));
  return true;
}

// Packs the separate values into an event, so a press in the form's key field is named and
// classified like any other; modifiers must use the key_event bits.
bool key_field_pressed(const std::string& sym, const std::string& text, unsigned modifiers) {
  key_event e;
  e.sym = sym, e.text = text, e.modifiers = modifiers;
  return show_keybind_info(e);
}
