// Undo ids: records name objects by even 32-bit numbers bound to them in
// two hash tables, never by address, so that an object deleted and made
// again by an undo is found under its old id.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZORUndoPreservePtrRec;

// An id's binding: its object (a tombstone once the object went while the
// id was pinned), the id with bit 0 set while pinned, and the pin count.
struct undo_id_entry {
  const void* object;
  uint32_t id_word;
  int32_t pins;
};
// A command records and undoes the same few objects over and over: the
// entries found last, in small tables by object and by id, are asked before
// the hash tables (inline, below).  A slot holds an entry only while the
// entry lives and, in the object table, only while the entry still names
// that object.
constexpr size_t kUndoRecentSlots = 256;
extern undo_id_entry* undo_recent_by_object[kUndoRecentSlots];
extern undo_id_entry* undo_recent_by_id[kUndoRecentSlots];
inline size_t undo_recent_object_slot(const void* object) {
  const auto a = reinterpret_cast<uintptr_t>(object);
  return ((a >> 4) ^ (a >> 12)) % kUndoRecentSlots;
}
inline size_t undo_recent_id_slot(uint32_t id) { return ((id & ~1u) >> 1) % kUndoRecentSlots; }
constexpr uintptr_t kUndoIdTombstone = 0xBAD5BAD5u;

// The object's id (made on first use); with a non-zero id, binds that id to
// the object and re-points the preserved pointers of the list that hold it.
uint32_t ptr_to_undo_id(const void* object, uint32_t id = 0, ZORUndoPreservePtrRec* list = nullptr);
// The object bound to the id, or null when unknown or gone.
void* undo_id_to_ptr(uint32_t id);
// The same two questions with the recent entries asked inline first, for
// the recorders and the records' undo operations (in line wherever they are
// asked: a call costs as much as the question).
[[gnu::always_inline]] inline uint32_t undo_id_of(const void* object) {
  if (const undo_id_entry* e = object ? undo_recent_by_object[undo_recent_object_slot(object)] : nullptr;
      e && e->object == object)
    return e->id_word & ~1u;
  return ptr_to_undo_id(object, 0, nullptr);
}
[[gnu::always_inline]] inline void* undo_object_of_id(uint32_t id) {
  if (const undo_id_entry* e = id ? undo_recent_by_id[undo_recent_id_slot(id)] : nullptr;
      e && (e->id_word & ~1u) == (id & ~1u))
    return reinterpret_cast<uintptr_t>(e->object) == kUndoIdTombstone ? nullptr : const_cast<void*>(e->object);
  return undo_id_to_ptr(id);
}
template <typename T>
[[gnu::always_inline]] inline T* undo_object(uint32_t id) {
  return static_cast<T*>(undo_object_of_id(id));
}
// The id for a deletion record; the binding is dropped.  Null object: 0.
uint32_t retire_undo_id(const void* object, uint32_t id = 0);
void forget_undo_id(uint32_t id);
uint32_t pin_undo_id(const void* object);
void unpin_undo_id(uint32_t id);
void forget_all_undo_ids();
uint32_t new_undo_id();
// Called whenever a database object is freed, undoably or not: the object
// loses its binding, so that no record reaches a freed or reused object.
void undo_object_freed(const void* object);
// Entries in the id table (bound and pinned ids).
uint32_t undo_id_count();
