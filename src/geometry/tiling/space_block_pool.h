// A fixed-size block allocator of the records of free-space planes and their
// tile index: blocks of 10,000 records kept until the owner dies, a free list
// and a rewind that forgets every record at once.  Listed in the memory
// report under its name.  The records link their free list through their
// `next` field.
#pragma once

#include <cstring>

#include "runtime/pool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KV_POISON_RECORD(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KV_UNPOISON_RECORD(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KV_POISON_RECORD(p, n) ((void)(p), (void)(n))
#define KV_UNPOISON_RECORD(p, n) ((void)(p), (void)(n))
#endif

template <class T>
class space_block_pool : public pool_base {
 public:
  static constexpr int kPerBlock = 10000;
  explicit space_block_pool(const char* name) : name_(name) {}
  ~space_block_pool() override { release_all(); }

  // A zeroed record.
  T* alloc() {
    T* t;
    if (free_) {
      t = free_;
      KV_UNPOISON_RECORD(t, sizeof(T));
      free_ = t->next;
    } else {
      if (!current_ || used_ == kPerBlock) nextBlock();
      t = &current_->records[used_++];
      KV_UNPOISON_RECORD(t, sizeof(T));
    }
    std::memset(static_cast<void*>(t), 0, sizeof(T));
    ++live_;
    return t;
  }
  // Freed records stay poisoned under the address checker until reused, so
  // that a stale pointer shows at once.
  void free(T* t) {
    t->next = free_;
    free_ = t;
    --live_;
    KV_POISON_RECORD(t, sizeof(T));
  }
  void rewind() {
    current_ = first_;
    used_ = 0;
    free_ = nullptr;
    live_ = 0;
  }
  long long live() const { return live_; }
  // The record that the first allocation after a rewind hands out.
  const T* firstRecord() const { return first_ ? &first_->records[0] : nullptr; }
  size_t blockCount() const {
    size_t n = 0;
    for (block* b = first_; b; b = b->next) ++n;
    return n;
  }

  void reset() override { rewind(); }
  void release_all() override {
    while (first_) {
      block* n = first_->next;
      KV_UNPOISON_RECORD(first_, sizeof(block));
      ::operator delete(first_);
      first_ = n;
    }
    current_ = nullptr;
    used_ = 0;
    free_ = nullptr;
    live_ = 0;
  }
  const char* name() const override { return name_; }
  void usage(pool_usage& u) override {
    u.resize(1);
    u.row_name[0] = name_;
    u.size[0] = sizeof(T);
    u.live[0] = live_;
    long long freed = 0;
    for (T* t = free_; t;) {
      ++freed;
      KV_UNPOISON_RECORD(t, sizeof(T));
      T* n = t->next;
      KV_POISON_RECORD(t, sizeof(T));
      t = n;
    }
    u.freed[0] = freed * static_cast<long long>(sizeof(T));
    u.unused[0] = current_ ? static_cast<long long>(kPerBlock - used_) * static_cast<long long>(sizeof(T)) : 0;
  }

 private:
  struct block {
    block* next;
    T records[kPerBlock];
  };
  // The next kept block, or a new one chained at the end.
  void nextBlock() {
    block* b = current_ ? current_->next : first_;
    if (!b) {
      b = static_cast<block*>(::operator new(sizeof(block)));
      b->next = nullptr;
      if (current_) current_->next = b;
      else first_ = b;
    }
    current_ = b;
    used_ = 0;
  }

  const char* name_;
  block* first_ = nullptr;
  block* current_ = nullptr;
  int used_ = 0;
  T* free_ = nullptr;
  long long live_ = 0;
};
