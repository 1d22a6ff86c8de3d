/*
 * Keeps named values in singly linked lists and applies them to design objects through an object
 * pointer paired with a kind number. A set looks the name up in the built-in table for that kind,
 * runs its checker if it has one, and only then writes to the object's list; terminals go through
 * their own methods instead of a list head. A find reads the object's own list first and may then
 * fall back to its image, image pin or padstack. The built-in tables fill themselves on the first
 * lookup, according to the mode at that moment.
 */
#include "database/properties.h"

#include <cstring>
#include <new>
#include <vector>

#include "database/library.h"
#include "database/term.h"
#include "runtime/pool.h"
#include "runtime/strings.h"

namespace {
// All records come from this one pool, so they must go back through property_pool().free and not
// through delete.
typed_pool& property_pool() {
  static typed_pool* pool = new typed_pool("user_property_typ", sizeof(user_property_typ), 1024, true);
  return *pool;
}

// Relies on the kind still stored in flags, so it must run before a new kind is written. Zeroing
// the double then wipes the union, which leaves no pointer to the freed text.
void release_value(user_property_typ* p) {
  if (p->kind() == prop_kind::kText) free_string(p->text);
  p->real_value = 0.0;
}
}  // namespace

user_property_typ* property_list_find(user_property_typ* head, const char* name) {
  for (user_property_typ* p = head; p; p = p->next)
    if (p->name && name && std::strcmp(p->name, name) == 0) return p;
  return nullptr;
}

// An existing record keeps its place in the list and its name; a new one goes to the front. Bad
// arguments return 0 before anything is touched.
int property_list_set(user_property_typ** head, const char* name, const prop_value& value, int kind) {
  if (!head || !name || kind < prop_kind::kInteger || kind > prop_kind::kText) return 0;
  user_property_typ* p = property_list_find(*head, name);
  if (p) {
    release_value(p);
  } else {
    p = new (property_pool().alloc()) user_property_typ;
    p->name = dup_string(name);
    p->next = *head;
    *head = p;
  }
  switch (kind) {
    case prop_kind::kInteger: p->int_value = value.int_value; break;
    case prop_kind::kReal: p->real_value = value.real_value; break;
    // A null text is stored as an owned empty string.
    default: p->text = dup_string(value.text ? value.text : ""); break;
  }
  // Replaces the low three bits and keeps the rest: flags 13 (8+4+1) set to text becomes 8|3 = 11.
  // This comes after release_value, which needs the old kind.
  p->flags = (p->flags & ~7u) | static_cast<uint32_t>(kind);
  return 1;
}

int property_list_remove(user_property_typ** head, const char* name) {
  if (!head || !name) return 1;
  // Walks the links rather than the records, so that unlinking the first record updates the
  // caller's head in the same way as any other.
  for (user_property_typ** l = head; *l; l = &(*l)->next) {
    user_property_typ* p = *l;
    if (!p->name || std::strcmp(p->name, name) != 0) continue;
    *l = p->next;
    release_value(p);
    free_string(p->name);
    property_pool().free(p);
    return 0;
  }
  return 1;
}

// The caller's own head pointer is left as it was and must not be used afterwards.
void free_property_list(user_property_typ* head) {
  while (head) {
    // Read before the record goes back to the pool.
    user_property_typ* next = head->next;
    release_value(head);
    free_string(head->name);
    property_pool().free(head);
    head = next;
  }
}

// ---------------------------------------------------------------------------
// Records, object lists and the built-in properties

#include <cstdio>
#include <strings.h>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/variables.h"

bool force_to_terminal_point_default = false;

// Returns a reference, so that list_of can hand out the address of the head and a set can put a
// new first record there.
user_property_typ*& design_properties() {
  static user_property_typ* list = nullptr;
  return list;
}

// Walks the list a second time to return the record, because property_list_set reports only
// success or failure.
user_property_typ* set_user_property(user_property_typ** head, const char* name, const prop_value& value, int kind) {
  if (!property_list_set(head, name, value, kind)) return nullptr;
  return property_list_find(*head, name);
}

// The copy owns its name and text, belongs to no list yet, and keeps all flag bits. Unlike
// property_list_set, a null text stays null here. Without a source the record is blank, with kind
// 0.
user_property_typ* new_user_property(const user_property_typ* copy) {
  auto* p = new (property_pool().alloc()) user_property_typ;
  if (!copy) return p;
  p->name = copy->name ? dup_string(copy->name) : nullptr;
  p->flags = copy->flags;
  if (copy->kind() == prop_kind::kText) p->text = copy->text ? dup_string(copy->text) : nullptr;
  else p->real_value = copy->real_value;
  return p;
}

void free_user_properties(user_property_typ* list) { free_property_list(list); }

namespace {

using prop_checker = bool (*)(const char* name, const prop_value& value, int kind);

// A built-in property: a named record (link, then name) of its kind's table.
struct prop_list_func_typ {
  prop_list_func_typ* next;
  const char* name;
  const char* object_word;
  int code;
  prop_checker checker;
};

// Used for messages only. Reals are padded to nine characters, so 2.5 gives four spaces and
// "2.500"; a number too long for the buffer is cut off by snprintf.
std::string value_as_text(const prop_value& v, int kind) {
  char buffer[64];
  if (kind == prop_kind::kInteger) std::snprintf(buffer, sizeof buffer, "%d", v.int_value);
  else if (kind == prop_kind::kReal) std::snprintf(buffer, sizeof buffer, "%9.3f", v.real_value);
  else return v.text ? v.text : "";
  return buffer;
}

// The result is false in every case, so a checker can report and refuse in a single return.
bool reject(const char* name, const prop_value& v, int kind, const char* known) {
  emit_message("unknownPropertyOption", value_as_text(v, kind).c_str(), name, known);
  return false;
}

bool check_on_off(const char* name, const prop_value& v, int kind) {
  if (kind == prop_kind::kText && v.text && (strcasecmp(v.text, "on") == 0 || strcasecmp(v.text, "off") == 0))
    return true;
  return reject(name, v, kind, "on or off");
}

// Zero passes, for integers as well as reals. Text is refused even when it spells a number.
bool check_positive(const char* name, const prop_value& v, int kind) {
  if (kind == prop_kind::kInteger && v.int_value >= 0) return true;
  if (kind == prop_kind::kReal && v.real_value >= 0.0) return true;
  return reject(name, v, kind, "positive number");
}

// Splits at spaces only and ignores case. With the directions as known words, "left  TOP" is
// accepted, while "left middle" fails at the second word, and "left,top" fails as one unknown
// word. Empty or blank text gives false, because no word was seen.
bool words_among(const char* text, const char* const* known, int count) {
  std::string s = text ? text : "";
  size_t i = 0;
  bool any = false;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) {
      const std::string word = s.substr(i, j - i);
      bool found = false;
      for (int k = 0; k < count && !found; ++k) found = strcasecmp(word.c_str(), known[k]) == 0;
      if (!found) return false;
      any = true;
    }
    i = j;
  }
  return any;
}

const char* const kDirections[] = {"left", "right", "bottom", "top", "up", "down"};

// Starts at 0 and only goes up; holders of derived data compare it with the value they saw last.
unsigned exit_direction_changes = 0;

bool check_exit_direction(const char* name, const prop_value& v, int kind) {
  if (kind == prop_kind::kText && words_among(v.text, kDirections, 6)) {
    // Counted on acceptance, which happens before the value is stored.
    ++exit_direction_changes;
    return true;
  }
  return reject(name, v, kind, "[left|right|bottom|top|up|down]");
}

// The sides of device placement.
bool check_side(const char* name, const prop_value& v, int kind) {
  // Only a value that is not text is refused. Text with an unknown word is reported below but
  // still accepted.
  if (kind != prop_kind::kText) return reject(name, v, kind, "[left|right|bottom|top|up|down]");
  if (words_among(v.text, kDirections, 6)) return true;
  emit_message("unknownPropertyOption", value_as_text(v, kind).c_str(), name, "[left|right|bottom|top|up|down]");
  return true;  // the value stays
}

// Indexed by the results of table_of_word and table_of_kind, which must agree with each other and
// with the order of kTableNames. Entries 4 and 5 (design and net) stay null, since no built-in is
// registered for them.
hash_table* tables[8] = {};
const char* const kTableNames[8] = {"prop image", "prop component", "prop pin", "prop port",
                                    "prop design", "prop net ", "prop layer", "prop via"};
bool registered = false;

// Gives the table index for an object word, ignoring case, or -1.
int table_of_word(const char* word) {
  if (!word) return -1;
  if (strncasecmp(word, "image", 8) == 0 && std::strlen(word) <= 8 && strncasecmp(word, "image", 5) == 0) return 0;
  // Compares eight characters only, so "components" is taken as well as "component".
  if (strncasecmp(word, "component", 8) == 0) return 1;
  const char* const rest[] = {"pin", "port", "design", "net", "layer", "via"};
  // The list starts at table 2: "pin" is at position 0 and gives 2, "via" at position 5 gives 7.
  for (int i = 0; i < 6; ++i)
    if (strcasecmp(word, rest[i]) == 0) return i + 2;
  return -1;
}

// The numbering differs from the object kinds: PROP_LAYER is 4 but its table is 6. Image pins and
// component pins share table 2, so a built-in pin name holds for both.
int table_of_kind(int object_kind) {
  switch (object_kind) {
    case PROP_IMAGE: return 0;
    case PROP_COMPONENT: return 1;
    case PROP_IMAGE_PIN:
    case PROP_COMPONENT_PIN: return 2;
    case PROP_IO_PORT: return 3;
    case PROP_DESIGN: return 4;
    case PROP_NET: return 5;
    case PROP_LAYER: return 6;
    case PROP_VIA: return 7;
    default: return -1;
  }
}

// The name pointer is kept, not copied, so it must outlive the table; the callers pass string
// literals.
void add_builtin(const char* word, const char* name, int code, prop_checker checker) {
  static auto* entries = new std::vector<prop_list_func_typ*>;
  auto* e = new prop_list_func_typ{nullptr, name, word, code, checker};
  entries->push_back(e);
  const int t = table_of_word(word);
  if (t < 0) {
    emit_message("unknownObjectType", "property_object", word);
    return;
  }
  // A table is created with its first entry, which is why lookups must expect a null one.
  if (!tables[t]) tables[t] = new hash_table(kTableNames[t], 8191, true);
  tables[t]->insert(e);
}

void register_builtins() {
  if (registered) return;
  registered = true;
  // The mode is read once, at the first lookup. A later change of mode does not swap the built-in
  // names.
  if (is_ic_mode()) {
    add_builtin("component", "type", 1, nullptr);
    add_builtin("component", "io_ring_min", 3, nullptr);
    add_builtin("component", "io_ring_max", 3, nullptr);
    for (const char* n : {"type", "signature"}) add_builtin("image", n, 1, nullptr);
    for (const char* n : {"io_ring_min", "io_ring_max"}) add_builtin("image", n, 3, nullptr);
    add_builtin("layer", "side_wall_capacitance_coeff", 3, check_positive);
    add_builtin("layer", "sheet_resistance", 1, nullptr);
    add_builtin("layer", "reserve_track", 3, check_positive);
    add_builtin("layer", "max_pin_overlap", 3, nullptr);
    add_builtin("layer", "capacitance_per_length", 1, nullptr);
    add_builtin("layer", "area_capacitance_coeff", 3, check_positive);
    add_builtin("layer", "antenna_area_coeff", 1, nullptr);
    add_builtin("layer", "antenna_perimeter_coeff", 1, nullptr);
    for (const char* n : {"signal_direction", "serial_node", "resistance_l", "resistance_h", "noise_margin_ol",
                          "noise_margin_oh", "noise_margin_l", "noise_margin_h", "input_capacitance"})
      add_builtin("pin", n, 1, nullptr);
    add_builtin("pin", "force_to_terminal_point", 1, check_on_off);
    add_builtin("pin", "exit_direction", 1, check_exit_direction);
    for (const char* n : {"current", "io_pin"}) add_builtin("pin", n, 1, nullptr);
    for (const char* n : {"auto_insert", "place_type"}) add_builtin("port", n, 1, nullptr);
    add_builtin("port", "allow_type", 1, check_side);
    add_builtin("port", "exit_direction", 1, check_exit_direction);
    for (const char* n : {"overhang_by_wire", "overhang_by_array"}) add_builtin("via", n, 1, check_on_off);
    for (const char* n : {"antenna_capacity", "via_resistance"}) add_builtin("via", n, 3, check_positive);
    const char* const vars[][2] = {{"num_comp_prop", "2"}, {"num_image_prop", "2"}, {"num_layer_prop", "4"},
                                   {"num_pin_prop", "4"},  {"num_port_prop", "2"},  {"num_via_prop", "2"}};
    for (auto& v : vars) gui_set_variable(v[0], v[1], v[1], 3);
  } else {
    for (const char* n : {"value", "type"}) add_builtin("component", n, 1, nullptr);
    add_builtin("component", "power_dissipation", 3, nullptr);
    add_builtin("component", "pin_model_name", 1, nullptr);
    add_builtin("component", "height", 3, nullptr);
    add_builtin("image", "type", 1, nullptr);
    add_builtin("image", "power_dissipation", 3, nullptr);
    for (const char* n : {"pin_model_name", "family"}) add_builtin("image", n, 1, nullptr);
    add_builtin("layer", "reserve_track", 3, check_positive);
    add_builtin("pin", "pin_model_name", 1, nullptr);
    add_builtin("pin", "force_to_terminal_point", 1, check_on_off);
    add_builtin("pin", "exit_direction", 1, check_exit_direction);
    // The IR-drop analysis reads the load currents and the drivers of a
    // board's nets from these two.
    for (const char* n : {"signal_direction", "current"}) add_builtin("pin", n, 1, nullptr);
    const char* const vars[][2] = {
        {"num_comp_prop", "4"}, {"num_image_prop", "3"}, {"num_layer_prop", "1"}, {"num_pin_prop", "1"}};
    for (auto& v : vars) gui_set_variable(v[0], v[1], v[1], 3);
  }
}

// Registers the built-ins on demand, so no start-up call has to come first. Null means the kind
// has no table or the name is not in it.
const prop_list_func_typ* lookup_builtin(int object_kind, const char* name) {
  register_builtins();
  const int t = table_of_kind(object_kind);
  if (t < 0 || !tables[t] || !name) return nullptr;
  return static_cast<const prop_list_func_typ*>(tables[t]->find(name));
}

const char* kind_message_name(int kind) {
  // In the order of prop_object_kind, not in table order; a new kind needs an entry here and a
  // wider range check.
  static const char* const names[9] = {"Image", "Component", "Image pin", "Component pin", "Layer",
                                       "Net",   "IO Port",   "Design",    "Via"};
  return kind >= 0 && kind <= 8 ? names[kind] : "?";
}

// The kind alone decides the cast, so a kind that does not match the object reads the wrong type.
// The name may be null, which the caller must handle.
const char* object_name(void* object, int kind) {
  switch (kind) {
    case PROP_IMAGE: return static_cast<image_typ*>(object)->name;
    case PROP_COMPONENT: return static_cast<place_typ*>(object)->name();
    case PROP_IMAGE_PIN:
    case PROP_COMPONENT_PIN:
    case PROP_IO_PORT:
    case PROP_VIA: return static_cast<term_typ*>(object)->pname;
    case PROP_LAYER: return static_cast<layer_typ*>(object)->name;
    case PROP_NET: return static_cast<net_typ*>(object)->name;
    default: return "design";
  }
}

// The list head of the object, or null for terminals (their class keeps it).
user_property_typ** list_of(void* object, int kind) {
  switch (kind) {
    case PROP_IMAGE: return &static_cast<image_typ*>(object)->properties;
    case PROP_COMPONENT: return &static_cast<place_typ*>(object)->properties;
    case PROP_LAYER: return &static_cast<layer_typ*>(object)->properties;
    case PROP_NET: return &static_cast<net_typ*>(object)->properties;
    case PROP_DESIGN: return &design_properties();
    default: return nullptr;
  }
}

bool is_term_kind(int kind) {
  return kind == PROP_IMAGE_PIN || kind == PROP_COMPONENT_PIN || kind == PROP_IO_PORT || kind == PROP_VIA;
}

// Only the design may come without an object, as its list is global.
user_property_typ* stored_list(void* object, int kind) {
  if (!object && kind != PROP_DESIGN) return nullptr;
  if (is_term_kind(kind)) return static_cast<term_typ*>(object)->properties();
  user_property_typ** head = list_of(object, kind);
  return head ? *head : nullptr;
}

// Follows the result convention of property_list_remove: 0 for removed, 1 for nothing to remove.
int remove_from(void* object, int kind, const char* name) {
  if (is_term_kind(kind)) return static_cast<term_typ*>(object)->removeProperty(name);
  user_property_typ** head = list_of(object, kind);
  return head ? property_list_remove(head, name) : 1;
}

}  // namespace

// The code is written only when the name is found; otherwise the caller's variable keeps its
// value.
bool builtin_property(int object_kind, const char* name, int* code) {
  const prop_list_func_typ* e = lookup_builtin(object_kind, name);
  if (e && code) *code = e->code;
  return e != nullptr;
}

user_property_typ* set_object_property_value(void* object, int object_kind, const char* name,
                                             const prop_value& value, int value_kind, bool report) {
  if (!name || object_kind < 0 || object_kind > 8) return nullptr;
  if (!object && object_kind != PROP_DESIGN) return nullptr;
  const prop_list_func_typ* builtin = lookup_builtin(object_kind, name);
  // A checked built-in is checked before it is stored, so that a rejected
  // value never replaces a good one (the object stays as it was).
  if (builtin && builtin->checker && !builtin->checker(name, value, value_kind)) return nullptr;
  // An unknown name is only reported, and the value is stored all the same.
  if (!builtin && report) {
    const char* oname = object_name(object, object_kind);
    emit_message("unknownPropertyName", kind_message_name(object_kind), name, oname ? oname : "");
  }
  if (is_term_kind(object_kind)) {
    auto* t = static_cast<term_typ*>(object);
    // Terminals keep their own list, so the record is looked up again after the set succeeds.
    if (!t->setProperty(name, value, value_kind)) return nullptr;
    return property_list_find(t->properties(), name);
  }
  user_property_typ** head = list_of(object, object_kind);
  return head ? set_user_property(head, name, value, value_kind) : nullptr;
}

// Goes through the same checks as a direct set, with unknown names reported, so a stored property
// can still be refused for another object. The text is passed by pointer and remains owned by the
// source record.
user_property_typ* apply_user_property(void* object, int object_kind, const user_property_typ* p) {
  if (!p) return nullptr;
  prop_value v;
  if (p->kind() == prop_kind::kInteger) v.int_value = p->int_value;
  else if (p->kind() == prop_kind::kReal) v.real_value = p->real_value;
  else v.text = p->text;
  return set_object_property_value(object, object_kind, p->name, v, p->kind(), true);
}

// Round 0 searches the object itself, round 1 the place it inherits from. The kind may already be
// switched to the image or image pin when the search fails, so callers should pass a local copy
// and use it only after a result of 0.
int find_object_property(void* object, int* object_kind, const char* name, property_value_text* value, int* kind,
                         bool no_fallback) {
  if (!object_kind || !name) return 1;
  for (int round = 0; round < 2; ++round) {
    user_property_typ* p = property_list_find(stored_list(object, *object_kind), name);
    // A via found without a value of its own takes its padstack's: first
    // what the via command gave the padstack's via definition, then what the
    // design file gave the padstack.
    if (!p && round == 1 && *object_kind == PROP_VIA && object) {
      const padstack_typ* pads = static_cast<term_typ*>(object)->p_pads;
      // A via that is itself its padstack's definition was already searched by stored_list, so it
      // is skipped.
      if (pads && pads->via && pads->via != object) p = property_list_find(pads->via->properties(), name);
      if (!p && pads) p = property_list_find(pads->properties, name);
    }
    if (p) {
      if (kind) *kind = p->kind();
      // Only the member that matches the kind is written; the others keep what the caller had in
      // them.
      if (value) {
        if (p->kind() == prop_kind::kInteger) value->int_value = p->int_value;
        else if (p->kind() == prop_kind::kReal) value->real_value = p->real_value;
        else value->text = p->text ? p->text : "";
      }
      return 0;
    }
    if (no_fallback || round == 1) return 1;
    if (*object_kind == PROP_COMPONENT && object) {
      object = static_cast<place_typ*>(object)->pimage;
      *object_kind = PROP_IMAGE;
    } else if (*object_kind == PROP_COMPONENT_PIN && object) {
      auto* t = static_cast<term_typ*>(object);
      // Other terminals, or pins without a component, have no image pin to inherit from.
      if (!t->isPinOrSmd() || !t->component()) return 1;
      object = t->imagePin();
      *object_kind = PROP_IMAGE_PIN;
    } else if (*object_kind == PROP_VIA && object) {
      // A via keeps both object and kind for round 1, where the padstack lists are tried as well.
      if (!static_cast<term_typ*>(object)->p_pads) return 1;
    } else {
      return 1;
    }
    if (!object) return 1;
  }
  return 1;
}

int delete_object_property(void* object, int object_kind, const char* name) {
  if (object_kind < 0 || object_kind > 8 || !name) return 1;
  if (!object && object_kind != PROP_DESIGN) return 1;
  // Raised even if nothing turns out to be removed, which costs at most a needless refresh. Case
  // is ignored here, while a list handled by property_list_remove needs the exact name.
  if (strcasecmp(name, "exit_direction") == 0) ++exit_direction_changes;
  return remove_from(object, object_kind, name);
}

unsigned exit_direction_generation() { return exit_direction_changes; }

// The order of precedence is a null terminal (the default), the dirty flag (false), the pin's own
// value, its image pin's value, and last the default.
bool force_to_terminal_point_of(const term_typ* t) {
  if (!t) return force_to_terminal_point_default;
  if (t->flags2 & term_flags2::kDirty) return false;
  int kind = PROP_COMPONENT_PIN;
  property_value_text v;
  int vk = 0;
  // The cast only satisfies the void pointer parameter. A value that is not text, or is neither
  // "on" nor "off", falls through to the default.
  if (find_object_property(const_cast<term_typ*>(t), &kind, "force_to_terminal_point", &v, &vk, false) == 0 &&
      vk == prop_kind::kText) {
    if (strcasecmp(v.text.c_str(), "on") == 0) return true;
    if (strcasecmp(v.text.c_str(), "off") == 0) return false;
  }
  return force_to_terminal_point_default;
}
