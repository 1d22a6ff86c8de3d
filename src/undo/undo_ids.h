// Undo ids: records name objects by even 32-bit numbers bound to them in
// two hash tables, never by address, so that an object deleted and made
// again by an undo is found under its old id.
#pragma once

#include <cstdint>

struct ZORUndoPreservePtrRec;

// The object's id (made on first use); with a non-zero id, binds that id to
// the object and re-points the preserved pointers of the list that hold it.
uint32_t ptr_to_undo_id(const void* object, uint32_t id = 0, ZORUndoPreservePtrRec* list = nullptr);
// The object bound to the id, or null when unknown or gone.
void* undo_id_to_ptr(uint32_t id);
template <typename T>
T* undo_object(uint32_t id) {
  return static_cast<T*>(undo_id_to_ptr(id));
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
