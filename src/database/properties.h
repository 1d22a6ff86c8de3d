// Named properties of design objects: integer, real or text values in a list
// per object.  The lists and their records; the tables of built-in property
// names grow here.
#pragma once

#include <cstdint>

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
