/*
 * Keeps the jumpers in one linked list, longest first, with pooled records.
 */
#include "database/jumper.h"

#include <new>

#include "runtime/pool.h"

namespace {
typed_pool& jumper_pool() {
  static typed_pool* pool = new typed_pool("jumper_typ", sizeof(jumper_typ), 4096, true);
  return *pool;
}
jumper_typ* first_jumper = nullptr;
}  // namespace

jumper_typ* jumper_typ::firstJumper() { return first_jumper; }
void jumper_typ::free() { free_jumper(this); }
void set_first_jumper(jumper_typ* jumper) { first_jumper = jumper; }
jumper_typ* new_jumper_record() { return new (jumper_pool().alloc()) jumper_typ; }
// Doesn't unlink the record; a listed jumper must leave the list first.
void free_jumper(jumper_typ* jumper) {
  if (jumper) jumper_pool().free(jumper);
}

void insert_jumper(jumper_typ* jumper) {
  if (!jumper) return;
  // Passing equal lengths keeps insertion order among them: a new 5 in 9, 5, 3 lands before the 3.
  jumper_typ** place = &first_jumper;
  while (*place && (*place)->length >= jumper->length) place = &(*place)->next;
  jumper->next = *place;
  *place = jumper;
}
