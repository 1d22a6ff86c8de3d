/*
 * Allocates conduit records whose per-layer arrays carry one extra slot, so layer numbers from 1
 * index them directly, and frees whole lists.
 */
#include "route/global/conduit_pool.h"

#include <cstddef>

conduit_typ* global_conduits = nullptr;

conduit_typ* alloc_conduit(int layers) {
  auto* c = new conduit_typ;
  c->directions.assign(static_cast<std::size_t>(layers > 0 ? layers : 0) + 1, 0);
  c->values.assign(static_cast<std::size_t>(layers > 0 ? layers : 0) + 1, 0);
  return c;
}

void free_conduit_list(conduit_typ* first) {
  while (first) {
    conduit_typ* next = first->next;
    delete first;
    first = next;
  }
}
