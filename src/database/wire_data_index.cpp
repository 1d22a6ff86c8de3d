#include "database/wire_data_index.h"

#include <new>
#include <unordered_map>

#include "database/term.h"
#include "database/wire.h"
#include "runtime/pool.h"

struct wire_data_index_typ {
  wire_data_index_typ* next = nullptr;
  wire_data_index_typ* previous = nullptr;
  const void* object = nullptr;
  int32_t index = 0;
};

namespace {
typed_pool& index_pool() {
  static typed_pool* pool = new typed_pool("wireDataIndex_typ", sizeof(wire_data_index_typ), 256, true);
  return *pool;
}

struct index_list {
  wire_data_index_typ* head = nullptr;
  wire_data_index_typ* tail = nullptr;
  // The first record of each object (a via has no room to keep it).
  std::unordered_map<const void*, wire_data_index_typ*> first;
};
index_list& list() {
  static auto* l = new index_list;
  return *l;
}

// An object keeps its first record: a second value changes nothing that
// data_index_of answers, so none is kept.
wire_data_index_typ* append(int32_t value, const void* object) {
  auto found = list().first.find(object);
  if (found != list().first.end()) return found->second;
  auto* r = new (index_pool().alloc()) wire_data_index_typ;
  r->object = object;
  r->index = value;
  index_list& l = list();
  r->previous = l.tail;
  if (l.tail) l.tail->next = r;
  else l.head = r;
  l.tail = r;
  l.first.emplace(object, r);
  return r;
}
}  // namespace

int32_t set_data_index(int32_t value, wire_typ* wire) {
  wire->data_index = append(value, wire);
  return value;
}

int32_t set_data_index(int32_t value, term_typ* via) {
  append(value, via);
  return value;
}

int32_t data_index_of(const wire_typ* wire) {
  // The map, not the wire's own word, answers: a record forgotten with its
  // design leaves no stale word behind that would be read.
  auto it = list().first.find(wire);
  return it == list().first.end() ? 0 : it->second->index;
}

int32_t data_index_of(const term_typ* via) {
  auto it = list().first.find(via);
  return it == list().first.end() ? 0 : it->second->index;
}

bool has_data_index(const void* object) { return list().first.count(object) != 0; }

void drop_data_index(const void* object) {
  index_list& l = list();
  auto it = l.first.find(object);
  if (it == l.first.end()) return;
  wire_data_index_typ* r = it->second;
  l.first.erase(it);
  if (r->previous) r->previous->next = r->next;
  else l.head = r->next;
  if (r->next) r->next->previous = r->previous;
  else l.tail = r->previous;
  index_pool().free(r);
}

void reset_data_indexes() {
  index_list& l = list();
  for (wire_data_index_typ* r = l.head; r;) {
    wire_data_index_typ* next = r->next;
    index_pool().free(r);
    r = next;
  }
  l.head = l.tail = nullptr;
  l.first.clear();
}

long long live_wire_data_indexes() { return index_pool().live_count(); }
