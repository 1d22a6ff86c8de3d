// The pool of message buffers both builds of the messaging library build
// and receive messages in: 512 entries of sizes in steps of 1 KB up to
// 16 KB, kept and reused, so that steady traffic allocates nothing; larger
// requests, and any when every entry is taken, live outside it.  Each build
// keeps one pool and does its own logging and error reporting.
#pragma once

#include <cstddef>

class message_buffer_pool {
 public:
  static constexpr size_t kEntries = 512;
  static constexpr size_t kLargest = 16384;
  static constexpr size_t kStep = 1024;

  struct counts {
    int allocated = 0, reuses = 0, returns = 0;
    size_t total = 0;
  };
  // Where a buffer came from.
  enum class source { reused, allocated, table_full, too_large };

  // False when the table cannot be allocated; later calls do nothing.
  bool init();
  // A buffer of at least the size; null only when memory ran out.
  char* take(size_t size, source* how);
  // A pooled buffer becomes free; one from outside is freed.
  void give(char* buffer);
  // Frees the buffers of the entries not in use.
  void purge();
  bool pooled(const char* buffer) const;
  const counts& tally() const { return counts_; }
  // Calls f(index, size, has buffer) for every entry in use.
  template <class F>
  void each_in_use(F f) const {
    for (size_t i = 0; table_ && i < kEntries; ++i)
      if (table_[i].in_use) f(i, table_[i].size, table_[i].data != nullptr);
  }

 private:
  struct entry {
    char* data;
    size_t size;
    bool in_use;
  };
  entry* table_ = nullptr;
  counts counts_;
};
