// Command-language variables: named integers, reals and strings that do
// files read and set, and through which the program publishes its state to
// the forms ("GUI variables"), with watches that react to every change.
#pragma once

#include <cstdint>

enum value_kind { VALUE_INT = 0, VALUE_REAL = 1, VALUE_STRING = 2 };

// A typed value; a string value owns its text (possibly absent).
struct typed_value {
  int kind = VALUE_STRING;
  int32_t i = 0;
  double r = 0.0;
  char* s = nullptr;

  typed_value() = default;
  typed_value(const typed_value& o);
  typed_value& operator=(const typed_value& o);
  ~typed_value();
  void set_int(int32_t v);
  void set_real(double v);
  void set_string(const char* text);
};

using variable_watch_fn = void (*)(const char* name, const char* value, const char* default_value, void* data);

struct gui_variable;

// kind 0 declares the name known; 1 a user setting (refused for a known
// name); 2 the code publishing (the "@" entry of an unknown name); 3 the code
// publishing under the plain name.
void gui_set_variable(const char* name, const char* value, const char* default_value, int kind);
void gui_set_variable_int(const char* name, int32_t value);
void gui_set_variable_real(const char* name, double value);
// The typed result of an expression; a known name is refused unless allowed.
int gui_set_variable_value(const char* name, const typed_value& value, bool allow_known);
void gui_set_variable_quietly(const char* name, const char* text);
void gui_set_variable_expanded(const char* name, const char* value, const char* default_value, int kind);
void gui_set_companion_quietly(const char* name, const char* text);
// A copy (free_string) of the companion's text, or none.
char* gui_companion_text(const char* name);
void gui_refresh_companion(const char* name);
void gui_refresh_variable(const char* name);
// gui_set_variable kind 2, ignored while another guarded set runs.
void gui_guarded_set(const char* name, const char* text);
void gui_declare_known_names(const char* const* names, int count);

gui_variable* gui_find_variable(const char* name);
gui_variable* gui_find_at_variable(const char* name, bool create);
// The entry of that name, else its "@" form (where a name the code sets
// without declaring it is kept), else none.
gui_variable* gui_find_variable_or_at(const char* name);
gui_variable* gui_variable_entry(const char* name);
gui_variable* gui_lookup_variable(const char* name, int mode, bool create);
// The typed current value of the plain entry, or none.
const typed_value* gui_variable_value(const char* name);
// New text of a typed value ("%d", "%g" or a copy), none for an absent string.
char* gui_value_text(const typed_value& value);
// Text of the current value, else of the default, or none; a *file or
// *filename variable whose text holds a blank reads back within quotes.  A
// new string (free_string).
char* gui_get_variable_string(const char* name, int mode);
bool gui_variable_has_value(const char* name, int mode);
// The texts of the value and of the second (default) value, each a new
// string (free_string) or none; the variable is made when absent.
void gui_variable_texts(const char* name, int mode, char** value, char** second);
bool gui_variable_is_known(const gui_variable* v);
const char* gui_variable_name(const gui_variable* v);

void gui_watch_variable(const char* name, variable_watch_fn fn, void* data, int mode);
void gui_unwatch_variable(const char* name, variable_watch_fn fn, void* data, int mode);
void gui_watch_current_value(const char* name, variable_watch_fn fn, void* data, int mode);
void gui_unwatch_current_value(const char* name, variable_watch_fn fn, void* data, int mode);
int gui_watch_count(const char* name, int mode);

// 1 when the variable defines a preprocessor symbol (its text is not empty
// and not "off"), 0 when it does not, -1 when there is no such variable.
int variable_defines_symbol(const char* name);
// Sets msg_area to the text unless it equals the text shown last.
void show_in_message_area(const char* text);
// "-1" for -1, else the length in user units; returns buffer (40 bytes).
char* format_int_or_none(int32_t length, char* buffer);
// Watches are called only while the main window exists.
extern bool variable_watches_enabled;
