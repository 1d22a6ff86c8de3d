// Named properties of design objects: integer, real or text values in a list
// per object; the tables of built-in property names with their value checks,
// and the operations that set, find and delete a property of any object.
#pragma once

#include <cstdint>
#include <string>

struct prop_value;

namespace prop_kind {
constexpr int kInteger = 1, kReal = 2, kText = 3;
}

struct user_property_typ {
  user_property_typ* next = nullptr;
  char* name = nullptr;  // owned copy
  union {
    int32_t int_value;
    double real_value = 0.0;
    char* text;  // owned copy
  };
  uint32_t flags = 0;  // bits 0-1 the value kind; bit 2 cleared whenever the value is set

  int kind() const { return static_cast<int>(flags & 3u); }
};

// Sets the property of that name in the list (names compare exactly),
// replacing its value; 1 when set, 0 for a kind outside 1-3.
int property_list_set(user_property_typ** head, const char* name, const prop_value& value, int kind);
// 0 when the property was removed, 1 when the list has none of that name.
int property_list_remove(user_property_typ** head, const char* name);
user_property_typ* property_list_find(user_property_typ* head, const char* name);
void free_property_list(user_property_typ* head);

// The record of that name after setting its value, or null for a kind
// outside 1-3.
user_property_typ* set_user_property(user_property_typ** head, const char* name, const prop_value& value, int kind);
user_property_typ* new_user_property(const user_property_typ* copy);
void free_user_properties(user_property_typ* list);

// Object kinds of the property operations.
enum prop_object_kind {
  PROP_IMAGE = 0,
  PROP_COMPONENT = 1,
  PROP_IMAGE_PIN = 2,
  PROP_COMPONENT_PIN = 3,
  PROP_LAYER = 4,
  PROP_NET = 5,
  PROP_IO_PORT = 6,
  PROP_DESIGN = 7,
  PROP_VIA = 8,
};

// A value read for a property: the kind beside it; texts of any length.
struct property_value_text {
  int int_value = 0;
  double real_value = 0.0;
  std::string text;
};

// Stores the value in the object's list (reporting a name no table knows
// when report is set); a built-in whose checker rejects the value is removed
// again (null then).
user_property_typ* set_object_property_value(void* object, int object_kind, const char* name,
                                             const prop_value& value, int value_kind, bool report);
user_property_typ* apply_user_property(void* object, int object_kind, const user_property_typ* property);
// 0 when found (object_kind may change to where it was found), 1 when not.
int find_object_property(void* object, int* object_kind, const char* name, property_value_text* value, int* kind,
                         bool no_fallback);
int delete_object_property(void* object, int object_kind, const char* name);
// Raised whenever an "exit_direction" value is accepted or removed, so that
// what was derived from the old value is known to be stale.
unsigned exit_direction_generation();
bool force_to_terminal_point_of(const struct term_typ* t);
// The design-wide default of force_to_terminal_point.
extern bool force_to_terminal_point_default;
// The design-wide property list.
user_property_typ*& design_properties();
// The built-in property of that name for the object kind, or null; its kind code.
bool builtin_property(int object_kind, const char* name, int* code);
