/*
 * Binds database objects to even 32-bit ids through two hash tables, one keyed by address and one
 * by id, that share the same entries. Lookups ask a small table of recent entries first and fall
 * back on the hash tables. An entry loses its object when the object is retired, forgotten or
 * freed; it is then deleted, unless it is pinned, in which case it stays in the id table as a
 * tombstone until the id is bound again or the last pin goes. The hash of an entry comes from its
 * own fields, so it must leave a table before such a field changes.
 */
#include "undo/undo_ids.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/hash_table.h"
#include "runtime/ptrset.h"
#include "undo/undo_commands.h"

undo_id_entry* undo_recent_by_object[kUndoRecentSlots];
undo_id_entry* undo_recent_by_id[kUndoRecentSlots];

namespace {

constexpr uintptr_t kTombstone = kUndoIdTombstone;

using id_entry = undo_id_entry;

// Clears the pin bit, so the id words 6 and 7 both mean id 6.
uint32_t bare(uint32_t id) { return id & ~1u; }
bool pinned(const id_entry* e) { return (e->id_word & 1u) != 0; }
bool tombstone(const id_entry* e) { return reinterpret_cast<uintptr_t>(e->object) == kTombstone; }

// Hashes the object held now, so changing it while the entry is in the table would leave the entry
// in the wrong bucket.
uint32_t ptr_object_hash(const void* record, const hash_table* t) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(static_cast<const id_entry*>(record)->object) %
                               t->bucket_count());
}
uint32_t ptr_key_hash(const void* key, const hash_table* t) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key) % t->bucket_count());
}
bool ptr_object_equal(const void* a, const void* b, bool) {
  return static_cast<const id_entry*>(a)->object == static_cast<const id_entry*>(b)->object;
}
bool ptr_key_equal(const void* key, const void* record, bool) {
  return static_cast<const id_entry*>(record)->object == key;
}
uint32_t id_object_hash(const void* record, const hash_table* t) {
  return bare(static_cast<const id_entry*>(record)->id_word) % t->bucket_count();
}
// The key is the id itself carried in a pointer, not the address of one; id_key packs it.
uint32_t id_key_hash(const void* key, const hash_table* t) {
  return bare(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key))) % t->bucket_count();
}
bool id_object_equal(const void* a, const void* b, bool) {
  return bare(static_cast<const id_entry*>(a)->id_word) == bare(static_cast<const id_entry*>(b)->id_word);
}
bool id_key_equal(const void* key, const void* record, bool) {
  return bare(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key))) ==
         bare(static_cast<const id_entry*>(record)->id_word);
}

// Made on first use and not destroyed at exit, so objects freed by late destructors can still ask
// it.
hash_table& ptr_to_id() {
  static hash_table* t =
      new hash_table("ptr to id", 1021, true, ptr_object_hash, ptr_key_hash, ptr_object_equal, ptr_key_equal);
  return *t;
}
hash_table& id_to_ptr() {
  static hash_table* t =
      new hash_table("id to ptr", 1021, true, id_object_hash, id_key_hash, id_object_equal, id_key_equal);
  return *t;
}
randomizer& id_generator() {
  static randomizer* r = new randomizer(85237);
  return *r;
}

const void* id_key(uint32_t id) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bare(id))); }

// The recent entries (undo_ids.h).
id_entry** const recent_by_object = undo_recent_by_object;
id_entry** const recent_by_id = undo_recent_by_id;
size_t object_slot(const void* object) { return undo_recent_object_slot(object); }
size_t id_slot(uint32_t id) { return undo_recent_id_slot(id); }
// Before an entry leaves its object (or is freed).
void forget_recent_object(id_entry* e) {
  // The slot is worked out from e->object, so this has to run before that field is overwritten.
  // Another entry sharing the slot is left alone.
  id_entry*& slot = recent_by_object[object_slot(e->object)];
  if (slot == e) slot = nullptr;
}
// Before an entry is freed.
void forget_recent(id_entry* e) {
  forget_recent_object(e);
  id_entry*& slot = recent_by_id[id_slot(e->id_word)];
  if (slot == e) slot = nullptr;
}

id_entry* find_by_id(uint32_t id) {
  id_entry*& slot = recent_by_id[id_slot(id)];
  // Different ids can share a slot: 2 and 514 both give slot 1, so the id is compared before the
  // entry is used.
  if (slot && bare(slot->id_word) == bare(id)) return slot;
  auto* e = static_cast<id_entry*>(id_to_ptr().find(id_key(id)));
  if (e) slot = e;
  return e;
}
id_entry* find_by_object(const void* object) {
  id_entry*& slot = recent_by_object[object_slot(object)];
  if (slot && slot->object == object) return slot;
  auto* e = static_cast<id_entry*>(ptr_to_id().find(object));
  if (e) slot = e;
  return e;
}

id_entry* enter(const void* object, uint32_t id) {
  auto* e = new id_entry{object, bare(id), 0};
  id_to_ptr().insert(e);
  if (object) ptr_to_id().insert(e);
  return e;
}

// Drops the entry's object; a pinned entry stays as a tombstone.
void release_entry(id_entry* e) {
  if (pinned(e) && tombstone(e)) return;
  // A tombstone has left the address table already; a live entry must leave it while its object
  // still gives the right bucket.
  if (!tombstone(e)) ptr_to_id().remove_object(e);
  if (pinned(e)) {
    forget_recent_object(e);
    e->object = reinterpret_cast<const void*>(kTombstone);
    return;
  }
  id_to_ptr().remove_object(e);
  forget_recent(e);
  delete e;
}

}  // namespace

uint32_t new_undo_id() {
  for (;;) {
    // Scales the draw to 31 bits and clears bit 0: 0.25 gives 536870912. Zero means no object, and
    // an id in use, even by a tombstone, is drawn again.
    const uint32_t id = static_cast<uint32_t>(id_generator().next() * 2147483648.0) & ~1u;
    if (id != 0 && !find_by_id(id)) return id;
  }
}

uint32_t ptr_to_undo_id(const void* object, uint32_t id, ZORUndoPreservePtrRec* list) {
  if (!object) return 0;
  id = bare(id);
  // A bound object keeps its id unless the caller asks for another one; then the old binding is
  // dropped first, so that one object does not have two.
  if (id_entry* e = find_by_object(object)) {
    if (id == 0 || bare(e->id_word) == id) return bare(e->id_word);
    release_entry(e);
  }
  if (id == 0) {
    const uint32_t fresh = new_undo_id();
    enter(object, fresh);
    return fresh;
  }
  if (id_entry* e = find_by_id(id)) {
    // Pointers preserved under a pinned id still hold the old address and are moved to the new
    // object.
    if (pinned(e)) repoint_preserved_pointers(list, id, const_cast<void*>(object));
    if (!tombstone(e)) ptr_to_id().remove_object(e);
    forget_recent_object(e);
    e->object = object;
    ptr_to_id().insert(e);
  } else {
    enter(object, id);
  }
  return id;
}

void* undo_id_to_ptr(uint32_t id) {
  if (id == 0) return nullptr;
  id_entry* e = find_by_id(id);
  if (!e || tombstone(e)) return nullptr;
  return const_cast<void*>(e->object);
}

uint32_t retire_undo_id(const void* object, uint32_t id) {
  if (!object) return 0;
  // A given id takes precedence over the address. An object with no binding gets a fresh id that
  // is not entered in the tables.
  id_entry* e = id ? find_by_id(id) : find_by_object(object);
  if (!e) return new_undo_id();
  const uint32_t result = bare(e->id_word);
  release_entry(e);
  return result;
}

void forget_undo_id(uint32_t id) {
  if (id == 0) return;
  if (id_entry* e = find_by_id(id)) release_entry(e);
}

uint32_t pin_undo_id(const void* object) {
  if (!object) return 0;
  id_entry* e = find_by_object(object);
  if (!e) e = enter(object, new_undo_id());
  e->id_word |= 1u;
  // Pins nest: after two pins the entry stays pinned until the second unpin.
  ++e->pins;
  return bare(e->id_word);
}

void unpin_undo_id(uint32_t id) {
  if (id == 0) return;
  id_entry* e = find_by_id(id);
  if (!e) return;
  // The last pin was all that kept the tombstone, so the entry goes. A live entry merely loses its
  // pin bit below and stays bound.
  if (tombstone(e) && e->pins <= 1) {
    id_to_ptr().remove_object(e);
    forget_recent(e);
    delete e;
    return;
  }
  if (--e->pins <= 0) {
    e->pins = 0;
    e->id_word &= ~1u;
  }
}

void forget_all_undo_ids() {
  if (id_to_ptr().empty()) return;
  // Entries are gathered first because release_entry removes them from the table being walked.
  // Pinned ones remain as tombstones.
  std::vector<id_entry*> all;
  id_to_ptr().for_each([](void* record, void* user) { static_cast<std::vector<id_entry*>*>(user)->push_back(static_cast<id_entry*>(record)); }, &all);
  for (id_entry* e : all) release_entry(e);
}

void undo_object_freed(const void* object) {
  if (!object || ptr_to_id().empty()) return;
  if (id_entry* e = find_by_object(object)) release_entry(e);
}

uint32_t undo_id_count() { return id_to_ptr().size(); }
