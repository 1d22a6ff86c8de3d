/*
 * Keeps two linked lists, integer controls and string options, whose records come from one pool
 * that is also lent out through new_ctrl and free_ctrl. Readers walk a list from its first record;
 * setters find or insert a record and then write its value.
 */
#include "runtime/controls.h"

#include "runtime/pool.h"
#include "runtime/strings.h"

namespace {
typed_pool& ctrl_pool() {
  static typed_pool* pool = new typed_pool("ctrl_typ", 48, 512, true);
  return *pool;
}

struct ctrl_list {
  ctrl_typ* first = nullptr;
  ctrl_typ* last = nullptr;
};
ctrl_list controls;
ctrl_list string_options;

ctrl_typ* find_ctrl(const ctrl_list& list, const char* name) {
  for (ctrl_typ* c = list.first; c; c = c->next)
    if (strings_equal(c->name, name, false)) return c;
  return nullptr;
}

// Lists are kept in byte order of the names while lookups ignore case.
ctrl_typ* enter_ctrl(ctrl_list& list, const char* name) {
  ctrl_typ* fresh = new_ctrl();
  name_record* found = nullptr;
  // The casts rely on ctrl_typ starting with the link and name as name_record does. When the name
  // is already there, the fresh record goes back to the pool and the existing one is used.
  insert_name_sorted(name, reinterpret_cast<name_record**>(&list.first),
                     reinterpret_cast<name_record**>(&list.last),
                     reinterpret_cast<name_record*>(fresh), &found);
  if (found) {
    ctrl_pool().free(fresh);
    return reinterpret_cast<ctrl_typ*>(found);
  }
  return fresh;
}
}  // namespace

int get_ctrl_value(const char* name) {
  ctrl_typ* c = find_ctrl(controls, name);
  return c ? c->value : -1;
}

void set_ctrl_value(const char* name, int value) {
  ctrl_typ* c = find_ctrl(controls, name);
  // The lookup ignoring case comes first, so setting "Abc" after "ABC" changes the one record
  // instead of adding a second.
  if (!c) c = enter_ctrl(controls, name);
  c->value = value;
}

const char* get_string_option(const char* name) {
  ctrl_typ* c = find_ctrl(string_options, name);
  return c ? c->text : nullptr;
}

void set_string_option(const char* name, const char* value) {
  ctrl_typ* c = enter_ctrl(string_options, name);
  c->text = string_arena_add(value);
}

const ctrl_typ* first_ctrl() { return controls.first; }

void remove_ctrl(const char* name) {
  ctrl_typ* previous = nullptr;
  for (ctrl_typ* c = controls.first; c; previous = c, c = c->next) {
    if (!strings_equal(c->name, name, false)) continue;
    (previous ? previous->next : controls.first) = c->next;
    // Removing the last record moves the tail back, or to null when the list is now empty.
    if (controls.last == c) controls.last = previous;
    c->next = nullptr;
    ctrl_pool().free(c);
    return;
  }
}

ctrl_typ* new_ctrl() { return static_cast<ctrl_typ*>(ctrl_pool().alloc()); }

void free_ctrl(ctrl_typ* first) { ctrl_pool().free_chain(first); }
