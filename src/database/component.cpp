#include "database/component.h"

#include <new>

#include "runtime/pool.h"
#include "runtime/strings.h"
#include "undo/undo_ids.h"

namespace {
typed_pool& place_pool() {
  static typed_pool* pool = new typed_pool("place_typ", sizeof(place_typ), 512, true);
  return *pool;
}
place_typ* first_place = nullptr;
place_typ* last_place = nullptr;
}  // namespace

place_typ::~place_typ() {
  free_string(pname);
  pname = nullptr;
}

void place_typ::destroy() {
  undo_object_freed(this);
  this->~place_typ();
  place_pool().free(this);
}

place_typ* place_typ::firstPlace() { return first_place; }
void place_typ::setFirstPlace(place_typ* p) { first_place = p; }
place_typ* place_typ::lastPlace() { return last_place; }
void place_typ::setLastPlace(place_typ* p) { last_place = p; }

place_typ* place_typ::appendToList() {
  next = nullptr;
  if (last_place) last_place->next = this;
  else first_place = this;
  last_place = this;
  return this;
}

place_typ* new_component() { return new (place_pool().alloc()) place_typ; }

void free_component(place_typ** component, bool already_unlinked) {
  if (!component || !*component) return;
  place_typ* c = *component;
  if (!already_unlinked) {
    place_typ* previous = nullptr;
    for (place_typ* p = first_place; p; previous = p, p = p->next) {
      if (p != c) continue;
      if (previous) previous->next = c->next;
      else first_place = c->next;
      if (last_place == c) last_place = previous;
      break;
    }
  }
  c->destroy();
  *component = nullptr;
}

long long live_component_count() { return place_pool().live_count(); }
