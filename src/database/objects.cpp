/*
 * Looks an object up by walking the list through its virtual operations; the first match wins.
 */
#include "database/object_base.h"
#include "runtime/strings.h"

wire_base* find_named_in_list(const char* name, wire_base* first, bool case_sensitive) {
  if (!name) return nullptr;
  for (wire_base* o = first; o; o = o->nextInList()) {
    const char* n = o->name();
    if (n && strings_equal(n, name, case_sensitive)) return o;
  }
  return nullptr;
}
