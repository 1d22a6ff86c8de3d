// The client build's message buffers, from the pool both builds share.
#include "messaging/buffer_pool.h"
#include "messaging/mpsc.h"
#include "runtime/pool.h"

namespace mpsc {

namespace {
message_buffer_pool client_pool;
}  // namespace

void mpsc_buffer_init() {
  if (!client_pool.init()) mpscError("MPSC buffer init", "no more memory");
}

char* mpsGetBuffer(size_t size) {
  using source = message_buffer_pool::source;
  source how;
  char* b = client_pool.take(size, &how);
  if (!b) {
    mpscError("mpsGetBuffer", "no more memory");
    // Without a marker to return to, nothing can be built.
    program_allocation_failure(size);
  }
  const auto& c = client_pool.tally();
  if (how == source::too_large)
    mpscLog(5, "mpsGetBuffer", " (size:%zu)\n", size);
  else if (how == source::table_full)
    mpscLog(5, "mpsGetBuffer", " table size exceeded (size:%zu) (a:%d) (ru:%d) (rt:%d) \n", size, c.allocated,
            c.reuses, c.returns);
  else
    mpscLog(5, "mpsGetBuffer", " (size:%zu) (alloc:%d) (reuse:%d) (retrn:%d) (t:%zu)\n", size, c.allocated,
            c.reuses, c.returns, c.total);
  return b;
}

void mpsFreeBuffer(char* buffer) { client_pool.give(buffer); }

bool mpscIsPooled(const char* buffer) { return client_pool.pooled(buffer); }

mpsc_buffer_counts mpscBufferCounts() {
  const auto& c = client_pool.tally();
  return {c.allocated, c.reuses, c.returns, c.total};
}

namespace {
void log_counts(const char* name) {
  const auto& c = client_pool.tally();
  mpscLog(1, name, " (alloc:%d) (reuse:%d) (retrn:%d) (t:%zu)\n", c.allocated, c.reuses, c.returns, c.total);
}
}  // namespace

void mpsBufferPurge() {
  log_counts("mpsBufferPurge");
  client_pool.purge();
  log_counts("mpsBufferPurge");
}

void mpsBufferCheck() {
  log_counts("mpsBufferCheck");
  client_pool.each_in_use([](size_t i, size_t size, bool has_buffer) {
    mpscLog(1, "mpsBufferCheck", " (ii:%zu) (size:%zu)\n", i, size);
    if (!has_buffer) mpscLog(1, "mpsBufferCheck", " BAD entry\n");
  });
}

}  // namespace mpsc
