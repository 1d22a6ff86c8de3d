// The placement model's identical-group records.  The database borrows them
// as the entries of terminals' keyed lists (cliques of joined terminals).
#pragma once

#include <cstdint>

struct link_typ;

struct identical_typ {
  identical_typ* next = nullptr;
  link_typ* members = nullptr;  // shared by the entries of all members
  uint8_t count = 0;
  uint8_t key = 0;
};

// A zeroed record from the "identical_typ" pool.
identical_typ* new_identical();
// Gives the record in the slot back to its pool and clears the slot.
void free_identical_ref(identical_typ** slot);
long long live_identical_count();
