// The command-line window: the one-line field at the foot of the main
// window into which command lines are typed.  Each entered line goes into
// the history and runs as every other command line does; Up and Down walk
// the history.  Keys typed over the drawing window are offered to the key
// bindings first and otherwise land here, so that a user can type a command
// without clicking into the field.
#pragma once

#include <string>

struct key_event;

// A name or value as one word of a command line the GUI builds: quoted when
// a blank, a parenthesis, "#", ";" or a quote in it would break the line or
// add a command to it (quotes inside are dropped).
std::string command_word(const char* name);

// The history of entered lines, oldest first; a line entered twice is kept
// twice, and nothing is ever taken out.
void command_history_add(const std::string& line);
// The i-th line counted from the newest (0) or the oldest; none (nullptr)
// out of range.
const std::string* command_history_newest(long i);
const std::string* command_history_oldest(long i);
size_t command_history_count();

// The field itself: its text and its selection (start <= end; both at the
// caret when nothing is selected).
struct command_line_state {
  bool exists = false;
  std::string text;
  size_t start = 0, end = 0;
};
command_line_state& command_line();
// Makes the field (once); false when it was there already.
bool create_command_line();
// The text, put as it is with the caret at its end; what the field reports
// as an edit unless a history walk put it there.
void set_command_line_text(const std::string& text);

// No field and no history, as before the main window (tests).
void reset_command_line();

// Enter: the line goes into the history, runs, and the field is emptied.
void command_line_entered(const std::string& line);
// An edit by the user ends a history walk; the walk's own writes do not.
bool command_line_edited();
// The history position counted from the newest line; -1 when not walking.
long history_cursor();
// Up and Down: the next older or newer line; beyond either end a beep,
// and the field and the position stay.  0, or the argument-count error.
int prev_cmd(int count = 0);
int next_cmd(int count = 0);
// 0 when the counts agree; otherwise the complaint on standard error, 1.
int check_action_arg_count(int seen, int expected, const char* action);

// Which of the two windows has the keyboard: the command line or the
// drawing window.  Focusing the one focused last does nothing.
enum class keyboard_owner { none, command_line, drawing };
keyboard_owner keyboard_focus();
void focus_command_line();
void focus_drawing_window();
// Forgets which window was focused (a new main window, and tests).
void reset_keyboard_focus();

// A key pressed while the command line has the keyboard: Up, Down, Tab,
// Escape, Return and a space into an empty field are its own; the rest
// edits the text.
void command_line_key(const key_event& e);
// A key pressed over the drawing window: typed into the command line, run
// by its binding, or dropped.  Always handled.
bool drawing_key_typed(const key_event& e);
// Edits the field for a key that the drawing window passed on: Backspace
// and Delete take a character, any other character replaces the selection.
void command_line_insert_char(const key_event& e, char c);

// The set_focus command and the other words of the command line.
void register_command_line_commands();
