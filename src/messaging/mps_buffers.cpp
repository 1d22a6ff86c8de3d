// The message buffers: 512 entries of sizes in steps of 1 KB up to 16 KB,
// kept for the run and reused, so that steady traffic allocates nothing;
// larger requests, and any when every entry is taken, live outside it.
#include <cstdlib>

#include "messaging/mps_internal.h"

namespace {

struct pool_entry {
  char* data;
  size_t size;
  bool in_use;
};

pool_entry* table = nullptr;
mps_buffer_counts counts;

}  // namespace

void mpssBufferInit() {
  if (table) return;
  table = static_cast<pool_entry*>(std::calloc(kMpsPoolEntries, sizeof(pool_entry)));
  if (!table) mpssRaiseError2("mpssBufferInit", "no more memory");
  counts = {};
}

char* mpssGetBuffer(size_t size) {
  if (!table) mpssBufferInit();
  if (size <= kMsgBuffer) {
    size_t rounded = (size + 1023) / 1024 * 1024;
    if (rounded == 0) rounded = 1024;
    for (size_t i = 0; i < kMpsPoolEntries; ++i) {
      pool_entry& e = table[i];
      if (e.in_use || (e.data && e.size < rounded)) continue;
      if (e.data) {
        ++counts.reuses;
      } else {
        e.data = static_cast<char*>(std::malloc(rounded));
        if (!e.data) mpssRaiseError2("mpssGetBuffer", "no more memory");
        e.size = rounded;
        ++counts.allocated;
        counts.total += rounded;
      }
      e.in_use = true;
      mpssLog(5, "mpssGetBuffer", " (size:%zu) (allocd:%d) (reuse:%d) (retrn:%d) (t:%zu)\n", size,
              counts.allocated, counts.reuses, counts.returns, counts.total);
      return e.data;
    }
    mpssLog(5, "mpssGetBuffer", " table size exceeded (size:%zu) (a:%d) (ru:%d) (rt:%d) \n", size,
            counts.allocated, counts.reuses, counts.returns);
  } else {
    mpssLog(5, "mpssGetBuffer", " (size:%zu)\n", size);
  }
  char* outside = static_cast<char*>(std::malloc(size));
  if (!outside) mpssRaiseError2("mpssGetBuffer", "no more memory");
  return outside;
}

void mpssFreeBuffer(char* buffer) {
  if (!buffer) return;
  for (size_t i = 0; table && i < kMpsPoolEntries; ++i)
    if (table[i].data == buffer) {
      table[i].in_use = false;
      ++counts.returns;
      return;
    }
  std::free(buffer);
}

mps_buffer_counts mpssBufferCounts() { return counts; }

bool mpssIsPooled(const char* buffer) {
  for (size_t i = 0; table && i < kMpsPoolEntries; ++i)
    if (table[i].data == buffer) return true;
  return false;
}

void mpssBufferCheck() {
  mpssLog(1, "mpssBufferCheck", " (allocd:%d) (reuse:%d) (retrn:%d) (t:%zu)\n", counts.allocated, counts.reuses,
          counts.returns, counts.total);
  for (size_t i = 0; table && i < kMpsPoolEntries; ++i) {
    if (!table[i].in_use) continue;
    mpssLog(1, "mpssBufferCheck", " (ii:%zu) (size:%zu)\n", i, table[i].size);
    if (!table[i].data) mpssLog(1, "mpssBufferCheck", " BAD entry\n");
  }
}
