#include "output/wire_data_index.h"

#include <cstdint>
#include <new>

#include "runtime/pool.h"

// Stand-in until the wire writers fill the record: it holds its index only.
struct wire_data_index_typ {
  wire_data_index_typ* next = nullptr;
  int32_t index = 0;
};

namespace {
typed_pool& index_pool() {
  static typed_pool* pool = new typed_pool("wireDataIndex_typ", sizeof(wire_data_index_typ), 1024, true);
  return *pool;
}
}  // namespace

wire_data_index_typ* new_wire_data_index() { return new (index_pool().alloc()) wire_data_index_typ; }
void release_wire_data_index(wire_data_index_typ* record) {
  if (record) index_pool().free(record);
}
long long live_wire_data_indexes() { return index_pool().live_count(); }
