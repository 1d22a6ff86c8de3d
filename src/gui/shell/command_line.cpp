#include "gui/shell/command_line.h"

#include <cctype>
#include <cstdio>
#include <strings.h>
#include <vector>

#include "gui/shell/canvas_events.h"
#include "gui/shell/key_bindings.h"
#include "lang/core/toplevel.h"
#include "messaging/board_link.h"
#include "runtime/command_registry.h"
#include "runtime/display_hooks.h"
#include "runtime/shell_state.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

std::vector<std::string>& history() {
  static auto* h = new std::vector<std::string>;
  return *h;
}

long cursor = -1;
bool browsing_in_progress = false;
keyboard_owner last_focused = keyboard_owner::none;

// A walk's own write, which must not count as the user's edit.
void show_history_line(const std::string& line) {
  browsing_in_progress = true;
  set_command_line_text(line);
  browsing_in_progress = false;
}

// Escape and an entered line empty the field.
void clear_field() {
  command_line_state& c = command_line();
  c.text.clear();
  c.start = c.end = 0;
}

int set_focus_command(const char*) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return 1;
  switch (std::tolower(static_cast<unsigned char>(word[0]))) {
    case 'w':
      focus_drawing_window();
      return 0;
    case 'c':
      focus_command_line();
      return 0;
    case 't':
      // Nothing focused yet counts as the command line.
      if (keyboard_focus() == keyboard_owner::drawing) focus_command_line();
      else focus_drawing_window();
      return 0;
    default:
      return 1;
  }
}

}  // namespace

void command_history_add(const std::string& line) {
  std::vector<std::string>& h = history();
  // The storage grows by fours from 25 lines, as a long session would
  // otherwise copy its history line by line.
  if (h.capacity() == 0) h.reserve(25);
  else if (h.size() == h.capacity()) h.reserve(h.capacity() * 4);
  h.push_back(line);
}

const std::string* command_history_newest(long i) {
  const std::vector<std::string>& h = history();
  if (i < 0 || static_cast<size_t>(i) >= h.size()) return nullptr;
  return &h[h.size() - 1 - static_cast<size_t>(i)];
}

const std::string* command_history_oldest(long i) {
  const std::vector<std::string>& h = history();
  if (i < 0 || static_cast<size_t>(i) >= h.size()) return nullptr;
  return &h[static_cast<size_t>(i)];
}

size_t command_history_count() { return history().size(); }

command_line_state& command_line() {
  static command_line_state state;
  return state;
}

void reset_command_line() {
  history() = std::vector<std::string>();
  command_line() = command_line_state{};
  cursor = -1;
}

bool create_command_line() {
  if (command_line().exists) return false;
  command_line().exists = true;
  return true;
}

void set_command_line_text(const std::string& text) {
  command_line_state& c = command_line();
  c.text = text;
  c.start = c.end = text.size();
  command_line_edited();
}

bool command_line_edited() {
  if (!browsing_in_progress) cursor = -1;
  return browsing_in_progress;
}

long history_cursor() { return cursor; }

void command_line_entered(const std::string& line) {
  command_history_add(line);
  cursor = -1;
  // In the extension language's mode a typed line is language text; the
  // check reports what it refuses.
  if (!drevo_mode_flag) run_command(line.c_str());
  else if (check_extension_expression(line.c_str())) ilEvalString(line.c_str());
  clear_field();
}

int check_action_arg_count(int seen, int expected, const char* action) {
  if (seen == expected) return 0;
  std::fprintf(stderr, "## Wrong number of arguments to action function <%s>:  expected %d, saw %d\n", action,
               expected, seen);
  return 1;
}

int prev_cmd(int count) {
  const long a = cursor++;
  const std::string* s = command_history_newest(a + 1);
  const std::string current = command_line().text;
  if (int bad = check_action_arg_count(count, 0, "prev_cmd")) {
    --cursor;
    return bad;
  }
  // The field holding the newest line already: the first Up goes past it.
  if (cursor == 0 && s && *s == current) {
    cursor = 1;
    s = command_history_newest(1);
  }
  if (s) {
    show_history_line(*s);
    return 0;
  }
  gui_beep();
  --cursor;
  return 0;
}

int next_cmd(int count) {
  const long a = cursor--;
  const std::string* q = command_history_newest(a - 1);
  if (int bad = check_action_arg_count(count, 0, "next_cmd")) {
    ++cursor;
    return bad;
  }
  if (q) {
    show_history_line(*q);
    return 0;
  }
  gui_beep();
  ++cursor;
  return 0;
}

keyboard_owner keyboard_focus() { return last_focused; }

void focus_command_line() {
  if (graphics_level <= 0 || !command_line().exists) return;
  last_focused = keyboard_owner::command_line;
}

void focus_drawing_window() {
  if (graphics_level <= 0) return;
  last_focused = keyboard_owner::drawing;
}

void reset_keyboard_focus() { last_focused = keyboard_owner::none; }

void command_line_insert_char(const key_event& e, char c) {
  command_line_state& f = command_line();
  size_t start = std::min(f.start, f.text.size()), end = std::min(std::max(f.end, start), f.text.size());
  std::string text;
  if (e.sym == "BackSpace" || e.sym == "Delete") {
    if (e.sym == "BackSpace" && start == end && start > 0) --start;
    if (e.sym == "Delete" && start == end && end < f.text.size()) ++end;
    text = f.text.substr(0, start) + f.text.substr(end);
  } else {
    text = f.text.substr(0, start) + c + f.text.substr(end);
    ++start;
  }
  f.text = text;
  command_line_edited();
  if (keyboard_focus() != keyboard_owner::command_line) focus_command_line();
  f.start = f.end = start;
}

bool drawing_key_typed(const key_event& e) {
  named_key k;
  if (!classify_key_event(e, &k, true)) return false;
  const bool ctrl = (k.flags & kKeyCtrl) != 0;
  const bool shift = (k.flags & kKeyShift) != 0;
  if (k.character && single_key_count() == 0 && command_line().exists && !ctrl) {
    command_line_insert_char(e, k.character);
    return true;
  }
  if (dispatch_key_binding(k.name, e)) return true;
  const bool erase = k.name == "Backspace" || k.name == "Delete";
  if (erase && !shift && !ctrl) command_line_insert_char(e, 0);
  return true;
}

void command_line_key(const key_event& e) {
  command_line_state& f = command_line();
  if (e.sym == "Up") {
    prev_cmd();
  } else if (e.sym == "Down") {
    next_cmd();
  } else if (e.sym == "Tab" || e.sym == "ISO_Left_Tab") {
    focus_drawing_window();
  } else if (e.sym == "Escape") {
    clear_field();
    command_line_edited();
  } else if (e.sym == "Return" || e.sym == "KP_Enter") {
    command_line_entered(f.text);
  } else if (e.text == " " && f.text.empty()) {
    // A blank is no command's start: it is the drawing window's space.
    canvas_event space;
    space.type = canvas_event::key_press;
    space.pixel = true;
    space.modifiers = e.modifiers & 7u;
    gui_space_action(space);
  } else if (e.sym == "Left") {
    f.start = f.end = f.start > 0 ? std::min(f.start, f.text.size()) - 1 : 0;
  } else if (e.sym == "Right") {
    f.start = f.end = std::min(f.end + 1, f.text.size());
  } else if (e.sym == "Home") {
    f.start = f.end = 0;
  } else if (e.sym == "End") {
    f.start = f.end = f.text.size();
  } else if (e.sym == "BackSpace" || e.sym == "Delete") {
    command_line_insert_char(e, 0);
  } else if (e.text.size() == 1 && static_cast<unsigned char>(e.text[0]) >= 32 && e.text[0] != 127 &&
             !(e.modifiers & key_event::ctrl)) {
    command_line_insert_char(e, e.text[0]);
  }
}

void register_command_line_commands() { add_cmd("set_focus", 0, set_focus_command, 1); }

std::string command_word(const char* name) {
  const std::string s = name ? name : "";
  if (!s.empty() && s.find_first_of(" \t()#;\"") == std::string::npos) return s;
  std::string out = "\"";
  for (char ch : s)
    if (ch != '"') out += ch;
  return out + "\"";
}
