#include "database/properties.h"

#include <cstring>
#include <new>

#include "database/term.h"
#include "runtime/pool.h"
#include "runtime/strings.h"

namespace {
typed_pool& property_pool() {
  static typed_pool* pool = new typed_pool("user_property_typ", sizeof(user_property_typ), 1024, true);
  return *pool;
}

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
    default: p->text = dup_string(value.text ? value.text : ""); break;
  }
  p->flags = (p->flags & ~7u) | static_cast<uint32_t>(kind);
  return 1;
}

int property_list_remove(user_property_typ** head, const char* name) {
  if (!head || !name) return 1;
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

void free_property_list(user_property_typ* head) {
  while (head) {
    user_property_typ* next = head->next;
    release_value(head);
    free_string(head->name);
    property_pool().free(head);
    head = next;
  }
}
