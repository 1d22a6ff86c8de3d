// Key bindings: a key with an optional modifier runs a command line.  They
// come from the built-in layout, the user's keys file and the defkey
// command, and are written back in defkey syntax.
#pragma once

#include <string>

// A single character other than blank, "(", ")" and ";", or one of the
// named keys (case ignored).
bool is_valid_key_name(const char* name);
// The 21-character key string: the name in 15 columns, a blank, the
// modifier word right-justified in 5.
std::string key_string(const char* name, const char* modifier);
// Writes every binding in key-string order as defkey lines after a header;
// the path defaults to "$/defkey.std".  0 on success or when the user
// declined to overwrite, 1 on a write error.
int write_defkey_file(const char* path);
// Reads "keys" in the user's settings folder, when there is one, as defkey
// lines; the first line that is no defkey, or a failing one, ends it.
void load_user_key_bindings();
// The bindings of a start without layout switches.
void install_builtin_key_bindings();

// A key as the window reports it: the window system's name of the key
// ("F2", "Next", "KP_Add", "a"), the text it types (empty for none) and the
// modifiers held.
struct key_event {
  enum modifier : unsigned { shift = 1, ctrl = 2, alt = 4, caps_lock = 8 };
  std::string sym;
  std::string text;
  unsigned modifiers = 0;
};

// Modifier flags of a binding: the base bit (no modifier), shift, ctrl,
// caps lock, alt.
constexpr int kKeyBase = 16, kKeyShift = 1, kKeyCtrl = 2, kKeyCaps = 4, kKeyAlt = 8;
int key_modifier_flags(const key_event& e);

enum class key_class { none, modifier_only, unsupported_modifier, unsupported, ordinary, printable, non_standard };
struct named_key {
  std::string name;  // "F2", "PageDown", "a", "!"
  char character = 0;  // what it types, 0 for none
  int flags = 0;
  key_class kind = key_class::none;
};
// Names a key: the printable character it types, else the key's name;
// false for the keys that are never bound (Tab, Return, Escape, the system
// keys, Num Lock, Scroll Lock).
bool key_name_from_event(const key_event& e, named_key* out);
// Names and classifies; the strict form passes only ordinary, printable and
// non-standard keys.
bool classify_key_event(const key_event& e, named_key* out, bool strict);
// Runs the binding of the named key with the event's modifiers (alt
// ignored; caps lock and an upper-case letter mean shift); true when a
// binding exists, even an empty one.
bool dispatch_key_binding(const std::string& name, const key_event& e);
// Bindings of single characters without modifier or with shift: while
// there are any, printable keys over the drawing window run bindings
// instead of typing into the command line.
int single_key_count();

// The key-definition forms: "add_keybind_cmd" becomes the command bound to
// the key with the flags (2 ctrl, 1 shift, 16 none, where an upper-case
// letter means shift), the empty text when it is not bound or for flags 7
// or no key.
void show_key_binding(const char* key, int flags);
// The key press in the forms' key field ("kb_key"): shows the key's name,
// modifier switches ("mk_shift", "mk_ctrl", "mk_none"), a note on the key
// ("keybind_info") and the command bound to it; false when the press names
// no key or is a modifier alone, which leaves the fields as they were.
bool show_keybind_info(const key_event& e);
// The same as a text field's key-press callback: the window system's key
// name, its text and the modifiers (key_event's bits).
bool key_field_pressed(const std::string& sym, const std::string& text, unsigned modifiers);
