/*
 * Allocates, frees and counts identical_typ records through one pool made on first use.
 */
#include "place/model/identical.h"

#include <new>

#include "runtime/pool.h"

namespace {
typed_pool& identical_pool() {
  static typed_pool* pool = new typed_pool("identical_typ", sizeof(identical_typ), 1024, true);
  return *pool;
}
}  // namespace

// Placement new runs the member initialisers, so the links start null and the numbers 0.
identical_typ* new_identical() { return new (identical_pool().alloc()) identical_typ; }

void free_identical_ref(identical_typ** slot) {
  if (!slot || !*slot) return;
  identical_pool().free(*slot);
  *slot = nullptr;
}

long long live_identical_count() { return identical_pool().live_count(); }
