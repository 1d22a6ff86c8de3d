/*
 * Stores the GUI variables in one hash table and calls the watches registered on them. A name can
 * have two entries, the plain one and "@name": code that publishes a value uses the plain entry
 * only if it is marked known, so a user's own variable of the same name is not overwritten.
 * gui_set_variable chooses the entry, updates a companion "_name_CurrentValue", then the default
 * and the value, and calls the watches last, once everything is stored. The functions named
 * quietly store text without calling watches, and the refresh functions call watches without
 * storing.
 */
#include "runtime/variables.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/units.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/shell_state.h"

// While this is false, changes are stored but not announced, and they are not caught up later;
// gui_refresh_variable can announce the present value.
bool variable_watches_enabled = false;

// One registration in a variable's list, identified by fn and data together. count says how often
// the pair was added, and at is true when the watch asked for a plain name but sits on the "@name"
// entry. data is not owned.
struct variable_watch {
  variable_watch_fn fn;
  void* data;
  int count;
  bool at;
  variable_watch* next;
};

// An entry owns its name and its watches. No code here takes an entry out of the table, so
// pointers to entries can be kept.
struct gui_variable {
  variable_watch* watches = nullptr;
  char* name = nullptr;
  typed_value value;
  typed_value default_value;
  // Marks a name that belongs to the program: gui_set_variable with kind 1 refuses to set it, as
  // does gui_set_variable_value unless allow_known is given.
  bool known = false;
};

// ---------------------------------------------------------------------------
// Typed values

typed_value::typed_value(const typed_value& o) : kind(o.kind), i(o.i), r(o.r), s(dup_string(o.s)) {}
typed_value& typed_value::operator=(const typed_value& o) {
  if (this != &o) {
    // The copy is made before the old text is released, so a failed allocation that throws leaves
    // the value intact.
    char* copy = dup_string(o.s);
    free_string(s);
    kind = o.kind;
    i = o.i;
    r = o.r;
    s = copy;
  }
  return *this;
}
typed_value::~typed_value() { free_string(s); }
void typed_value::set_int(int32_t v) {
  free_string(s);
  // Cleared so that neither the destructor nor a later set frees the same text twice.
  s = nullptr;
  kind = VALUE_INT;
  i = v;
}
void typed_value::set_real(double v) {
  free_string(s);
  s = nullptr;
  kind = VALUE_REAL;
  r = v;
}
void typed_value::set_string(const char* text) {
  // Copying first allows text to point into this value's own string.
  char* copy = dup_string(text);
  free_string(s);
  s = copy;
  kind = VALUE_STRING;
}

namespace {

const char* entry_name(const void* record) { return static_cast<const gui_variable*>(record)->name; }
// Must hash exactly as key_hash does, with the same seed, bucket count and case rule, or a search
// by name would look in the wrong bucket.
uint32_t entry_hash(const void* record, const hash_table* t) {
  return hash_string(entry_name(record), t->seed(), t->bucket_count(), t->effective_case_sensitive());
}
uint32_t key_hash(const void* key, const hash_table* t) {
  return hash_string(static_cast<const char*>(key), t->seed(), t->bucket_count(), t->effective_case_sensitive());
}
bool entry_equal(const void* a, const void* b, bool cs) { return strings_equal(entry_name(a), entry_name(b), cs); }
bool key_equal(const void* key, const void* b, bool cs) {
  return strings_equal(static_cast<const char*>(key), entry_name(b), cs);
}

// Built at the first call and never deleted, so static objects elsewhere may use variables at any
// time.
hash_table& table() {
  static auto* t = new hash_table("gui_var", 509, false, entry_hash, key_hash, entry_equal, key_equal);
  return *t;
}

gui_variable* make_entry(const char* name) {
  auto* v = new gui_variable;
  v->name = dup_string(name);
  table().insert(v);
  return v;
}

std::string at_name(const char* name) { return std::string("@") + name; }

// "grid" becomes "_grid_CurrentValue"; longer results are cut to 255 characters.
std::string companion_name(const char* name) {
  std::string n = std::string("_") + name + "_CurrentValue";
  if (n.size() > 255) n.resize(255);
  return n;
}

// Null equals only null, which keeps "no value" apart from an empty text.
bool texts_equal(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}


// The entry a code-published name uses: the plain one when known, else "@name".
gui_variable* published_entry(const char* name) {
  gui_variable* v = gui_find_variable(name);
  if (v && v->known) return v;
  return gui_find_at_variable(name, true);
}

// The texts are made once, shared by all calls and freed afterwards, so a watch function must copy
// what it wants to keep.
void call_watches(gui_variable* v, const char* given_name) {
  if (!variable_watches_enabled) return;
  char* value = gui_value_text(v->value);
  char* def = gui_value_text(v->default_value);
  for (variable_watch* w = v->watches; w;) {
    // Read before the call, because the function may remove its own watch and so delete w.
    variable_watch* next = w->next;
    // A watch placed through the plain name gets "grid" even though its entry is "@grid".
    const char* shown = w->at && v->name[0] == '@' ? v->name + 1 : given_name;
    w->fn(shown, value, def, w->data);
    w = next;
  }
  free_string(value);
  free_string(def);
}

// True while gui_guarded_set runs; a nested call, made from a watch for instance, is dropped.
bool guarded_running = false;
std::string last_message_area;

}  // namespace

// A variable defines a preprocessor symbol when its text is not empty and
// not "off".
int variable_defines_symbol(const char* name) {
  // A user's own variable is an unknown plain entry: it counts first.
  gui_variable* v = gui_find_variable_or_at(name);
  // Returns -1 for a variable that does not exist, as distinct from 0 for one that is empty or
  // "off".
  if (!v) return -1;
  // The default steps in only where the value is a null text; an empty value stays empty and
  // defines nothing.
  char* t = gui_value_text(v->value.kind == VALUE_STRING && !v->value.s ? v->default_value : v->value);
  bool defined = t && *t && !strings_equal(t, "off", false);
  free_string(t);
  return defined ? 1 : 0;
}

gui_variable* gui_find_variable(const char* name) {
  return name ? static_cast<gui_variable*>(table().find(name)) : nullptr;
}

gui_variable* gui_find_at_variable(const char* name, bool create) {
  std::string at = at_name(name);
  gui_variable* v = gui_find_variable(at.c_str());
  if (!v && create) v = make_entry(at.c_str());
  return v;
}

gui_variable* gui_variable_entry(const char* name) {
  gui_variable* v = gui_find_variable(name);
  return v ? v : make_entry(name);
}

gui_variable* gui_find_variable_or_at(const char* name) {
  gui_variable* v = gui_find_variable(name);
  return v ? v : gui_find_at_variable(name, false);
}

// Mode 1 takes the plain entry only if it is known and otherwise turns to "@name", even where a
// user's plain entry exists. Other modes take the plain entry, known or not. With a user's own
// "grid", mode 0 finds "grid" and mode 1 looks for "@grid".
gui_variable* gui_lookup_variable(const char* name, int mode, bool create) {
  gui_variable* v = gui_find_variable(name);
  if (mode == 1 && (!v || !v->known)) return gui_find_at_variable(name, create);
  if (!v && create) v = make_entry(name);
  return v;
}

bool gui_variable_is_known(const gui_variable* v) { return v && v->known; }
const char* gui_variable_name(const gui_variable* v) { return v ? v->name : nullptr; }

// Kind 0 only declares the name known and leaves its values. Kind 1 is refused for known names,
// kind 2 writes the known plain entry or else "@name", and other kinds write the plain entry and
// mark it known.
void gui_set_variable(const char* name, const char* value, const char* default_value, int kind) {
  if (!name) return;
  gui_variable* v;
  if (kind == 0) {
    v = gui_variable_entry(name);
    v->known = true;
    return;
  }
  if (kind == 1) {
    v = gui_variable_entry(name);
    if (v->known) {
      emit_message("userSetKnownName", name);
      return;
    }
  } else if (kind == 2) {
    v = published_entry(name);
  } else {
    v = gui_variable_entry(name);
    if (!v->known) {
      if (view_engr && graphics_level > 0)
        out_printf("## Variable %s is set by the code but is not in the known_variable_names[] array in gui_kv\n",
                   name);
      v->known = true;
    }
  }
  bool changed = false;
  std::string comp = companion_name(name);
  gui_variable* c = published_entry(comp.c_str());
  // A difference in the companion alone also counts as a change. If the value is "1" and
  // gui_set_companion_quietly stored "2", setting "1" again still calls the watches. The
  // companion's own watches are not called here.
  if (!(c->value.kind == VALUE_STRING && texts_equal(c->value.s, value))) {
    c->value.set_string(value);
    changed = true;
  }
  // The pointer value -1 keeps the present default and forces the watches to be called. It has to
  // be tested first, as it must not be read as text.
  if (default_value == reinterpret_cast<const char*>(-1)) {
    changed = true;
  } else if (!(v->default_value.kind == VALUE_STRING && texts_equal(v->default_value.s, default_value))) {
    v->default_value.set_string(default_value);
    changed = true;
  }
  // The kind is compared too, so replacing the integer 5 by the text "5" is a change.
  if (!(v->value.kind == VALUE_STRING && texts_equal(v->value.s, value))) {
    v->value.set_string(value);
    changed = true;
  }
  if (changed) call_watches(v, name);
}

// Writes the plain entry whether known or not, leaves default and companion alone, and calls the
// watches even for an equal value.
void gui_set_variable_int(const char* name, int32_t value) {
  gui_variable* v = gui_variable_entry(name);
  v->value.set_int(value);
  call_watches(v, name);
}

void gui_set_variable_real(const char* name, double value) {
  gui_variable* v = gui_variable_entry(name);
  v->value.set_real(value);
  call_watches(v, name);
}

int gui_set_variable_value(const char* name, const typed_value& value, bool allow_known) {
  gui_variable* v = gui_variable_entry(name);
  if (v->known && !allow_known) {
    emit_message("userSetKnownName", name);
    return 1;
  }
  v->value = value;
  call_watches(v, name);
  return 0;
}

// Changes only an existing entry that already holds text; a missing or numeric variable is left as
// it is.
void gui_set_variable_quietly(const char* name, const char* text) {
  gui_variable* v = gui_find_variable(name);
  if (!v || !v->known) v = gui_find_at_variable(name, false);
  if (v && v->value.kind == VALUE_STRING) v->value.set_string(text);
}

void gui_set_variable_expanded(const char* name, const char* value, const char* default_value, int kind) {
  gui_set_variable(companion_name(name).c_str(), value, default_value, kind);
}

void gui_set_companion_quietly(const char* name, const char* text) {
  // The companion is created if it does not exist yet.
  published_entry(companion_name(name).c_str())->value.set_string(text);
}

// The caller owns the copy and releases it with free_string. Null means there is no companion or
// it holds a number.
char* gui_companion_text(const char* name) {
  std::string comp = companion_name(name);
  gui_variable* c = gui_lookup_variable(comp.c_str(), 1, false);
  return c && c->value.kind == VALUE_STRING ? dup_string(c->value.s) : nullptr;
}

void gui_refresh_companion(const char* name) {
  std::string comp = companion_name(name);
  if (gui_variable* c = gui_lookup_variable(comp.c_str(), 1, false)) call_watches(c, comp.c_str());
}

void gui_refresh_variable(const char* name) {
  if (gui_variable* v = gui_lookup_variable(name, 1, false)) call_watches(v, name);
}

void gui_guarded_set(const char* name, const char* text) {
  if (guarded_running) return;
  guarded_running = true;
  gui_set_variable(name, text, nullptr, 2);
  guarded_running = false;
}

void gui_declare_known_names(const char* const* names, int count) {
  for (int i = 0; i < count; ++i) gui_set_variable(names[i], nullptr, nullptr, 0);
}

// Points at the live value in the table, so a later set changes what the caller sees.
const typed_value* gui_variable_value(const char* name) {
  gui_variable* v = gui_find_variable(name);
  return v ? &v->value : nullptr;
}

char* gui_value_text(const typed_value& value) {
  char buf[64];
  if (value.kind == VALUE_INT) {
    std::snprintf(buf, sizeof buf, "%d", value.i);
    return dup_string(buf);
  }
  if (value.kind == VALUE_REAL) {
    // %g keeps six significant digits: 1234567.0 becomes 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", value.r);
    return dup_string(buf);
  }
  return dup_string(value.s);
}

char* gui_get_variable_string(const char* name, int mode) {
  gui_variable* v = gui_lookup_variable(name, mode, false);
  if (!v) return nullptr;
  char* t = gui_value_text(v->value);
  // Falls back to the default only when there is no text at all; an empty value is returned as
  // empty.
  if (!t) t = gui_value_text(v->default_value);
  if (!t) return nullptr;
  size_t n = std::strlen(name);
  auto ends_with = [&](const char* suffix) {
    size_t m = std::strlen(suffix);
    return n >= m && strings_equal(name + n - m, suffix, false);
  };
  // A file name with a blank is wrapped in double quotes so that it stays one word: my board
  // becomes "my board". Both endings are tested because "filename" does not end in "file".
  if ((ends_with("file") || ends_with("filename")) && std::strchr(t, ' ')) {
    std::string q = std::string("\"") + t + "\"";
    free_string(t);
    t = dup_string(q.c_str());
  }
  return t;
}

// Creates the entry when it is missing, unlike gui_get_variable_string.
void gui_variable_texts(const char* name, int mode, char** value, char** second) {
  gui_variable* v = gui_lookup_variable(name, mode, true);
  *value = v ? gui_value_text(v->value) : nullptr;
  *second = v ? gui_value_text(v->default_value) : nullptr;
}

bool gui_variable_has_value(const char* name, int mode) {
  gui_variable* v = gui_lookup_variable(name, mode, false);
  // Numbers and empty texts count as values; only a null text does not.
  return v && !(v->value.kind == VALUE_STRING && !v->value.s);
}

namespace {
// Adding the same fn and data again raises the count, so the function is still called once per
// change and needs as many removals. A new watch goes to the front and is called first.
void add_watch(gui_variable* v, const char* name, variable_watch_fn fn, void* data) {
  for (variable_watch* w = v->watches; w; w = w->next)
    if (w->fn == fn && w->data == data) {
      ++w->count;
      return;
    }
  bool at = !strings_equal(v->name, name, false);
  if (at && view_engr && !strings_equal(v->name + 1, name, false)) out_printf("## Trouble with remove_atsign\n");
  v->watches = new variable_watch{fn, data, 1, at, v->watches};
}

void remove_watch(gui_variable* v, const char* name, variable_watch_fn fn, void* data) {
  // p points at the link that leads to the watch, so the first one is unlinked in the same way as
  // the others.
  for (variable_watch** p = v ? &v->watches : nullptr; p && *p; p = &(*p)->next) {
    if ((*p)->fn == fn && (*p)->data == data) {
      if (--(*p)->count <= 0) {
        variable_watch* dead = *p;
        *p = dead->next;
        delete dead;
      }
      return;
    }
  }
  if (view_engr) out_printf("## Warning: trying to remove non-existent variable watch on variable <%s>\n", name);
}
}  // namespace

void gui_watch_variable(const char* name, variable_watch_fn fn, void* data, int mode) {
  add_watch(gui_lookup_variable(name, mode, true), name, fn, data);
}

void gui_unwatch_variable(const char* name, variable_watch_fn fn, void* data, int mode) {
  // Looks up without creating, so removing a watch never adds a variable.
  remove_watch(gui_lookup_variable(name, mode, false), name, fn, data);
}

void gui_watch_current_value(const char* name, variable_watch_fn fn, void* data, int mode) {
  std::string comp = companion_name(name);
  gui_watch_variable(comp.c_str(), fn, data, mode);
}

void gui_unwatch_current_value(const char* name, variable_watch_fn fn, void* data, int mode) {
  std::string comp = companion_name(name);
  gui_unwatch_variable(comp.c_str(), fn, data, mode);
}

// Adds up the counts, so a pair registered twice counts as two.
int gui_watch_count(const char* name, int mode) {
  gui_variable* v = gui_lookup_variable(name, mode, false);
  int n = 0;
  for (variable_watch* w = v ? v->watches : nullptr; w; w = w->next) n += w->count;
  return n;
}

void show_in_message_area(const char* text) {
  std::string t = text ? text : "";
  // A repeated message is ignored, and null compares equal to an empty text. Recording the text
  // before the set also ends a loop through a watch that shows the same message.
  if (t == last_message_area) return;
  last_message_area = t;
  gui_set_variable("msg_area", text, nullptr, 2);
}

char* format_int_or_none(int32_t length, char* buffer) {
  // -1 stands for no length and is printed as it is, without conversion to user units.
  if (length == -1) {
    std::strcpy(buffer, "-1");
    return buffer;
  }
  format_user_units(length, buffer, 12);
  return buffer;
}
