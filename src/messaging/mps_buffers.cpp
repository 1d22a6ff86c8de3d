// The interpreter-bound build's message buffers, from the pool both builds
// share.
#include "messaging/buffer_pool.h"
#include "messaging/mps_internal.h"

namespace {
message_buffer_pool server_pool;
}  // namespace

// A failed set-up is raised as a library error instead of being returned.
void mpssBufferInit() {
  if (!server_pool.init()) mpssRaiseError2("mpssBufferInit", "no more memory");
}

// A null from the pool is raised as an error here, so callers do not test the result.
char* mpssGetBuffer(size_t size) {
  using source = message_buffer_pool::source;
  source how;
  char* b = server_pool.take(size, &how);
  if (!b) mpssRaiseError2("mpssGetBuffer", "no more memory");
  const auto& c = server_pool.tally();
  // The log text follows the way the pool met the request: an oversized one shows its size alone,
  // the others add the running counts.
  if (how == source::too_large)
    mpssLog(5, "mpssGetBuffer", " (size:%zu)\n", size);
  else if (how == source::table_full)
    mpssLog(5, "mpssGetBuffer", " table size exceeded (size:%zu) (a:%d) (ru:%d) (rt:%d) \n", size, c.allocated,
            c.reuses, c.returns);
  else
    mpssLog(5, "mpssGetBuffer", " (size:%zu) (allocd:%d) (reuse:%d) (retrn:%d) (t:%zu)\n", size, c.allocated,
            c.reuses, c.returns, c.total);
  return b;
}

void mpssFreeBuffer(char* buffer) { server_pool.give(buffer); }

// Returns a copy, so the caller's numbers stay as they were while the pool goes on working.
mps_buffer_counts mpssBufferCounts() {
  const auto& c = server_pool.tally();
  return {c.allocated, c.reuses, c.returns, c.total};
}

bool mpssIsPooled(const char* buffer) { return server_pool.pooled(buffer); }

void mpssBufferCheck() {
  const auto& c = server_pool.tally();
  mpssLog(1, "mpssBufferCheck", " (allocd:%d) (reuse:%d) (retrn:%d) (t:%zu)\n", c.allocated, c.reuses, c.returns,
          c.total);
  // Lists the entries still in use after the totals; one that has no buffer gets a second line
  // marking it bad.
  server_pool.each_in_use([](size_t i, size_t size, bool has_buffer) {
    mpssLog(1, "mpssBufferCheck", " (ii:%zu) (size:%zu)\n", i, size);
    if (!has_buffer) mpssLog(1, "mpssBufferCheck", " BAD entry\n");
  });
}
