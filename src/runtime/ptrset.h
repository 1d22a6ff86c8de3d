// Short-lived sets and maps keyed by pointers or integers, cleared in
// constant time and recycled without heap traffic; the pointer quicksort and
// the minimal-standard random generator.
#pragma once

#include <cstdint>

class FastHash;

class ptrset {
 public:
  ptrset();
  ~ptrset();
  ptrset(const ptrset&) = delete;
  ptrset& operator=(const ptrset&) = delete;

  // True when the pointer was already a member.
  bool insert(const void* p);
  bool remove(const void* p);
  bool contains(const void* p) const;
  void clear();
  uint32_t size() const;
  bool empty() const { return size() == 0; }
  FastHash* table() const { return table_; }

 private:
  FastHash* table_;
};

class ptrdict {
 public:
  ptrdict();
  ~ptrdict();
  ptrdict(const ptrdict&) = delete;
  ptrdict& operator=(const ptrdict&) = delete;

  // Adds key with value when absent (result none); otherwise keeps and
  // returns the stored value.
  void* insert(const void* key, void* value);
  bool remove(const void* key);
  bool contains(const void* key) const;
  void* find(const void* key) const;
  void clear();
  uint32_t size() const;
  bool empty() const { return size() == 0; }
  FastHash* table() const { return table_; }

 private:
  FastHash* table_;
};

class scalardict {
 public:
  scalardict();
  ~scalardict();
  scalardict(const scalardict&) = delete;
  scalardict& operator=(const scalardict&) = delete;

  // Adds or replaces; returns the value.
  int32_t insert(int32_t key, int32_t value);
  bool remove(int32_t key);
  bool contains(int32_t key) const;
  // The stored value, or 0 when absent.
  int32_t find(int32_t key) const;
  void clear();
  uint32_t size() const;
  bool empty() const { return size() == 0; }
  FastHash* table() const { return table_; }

 private:
  FastHash* table_;
};

// Walks a table bucket by bucket, newest first within a bucket.
class fasthash_walk {
 public:
  explicit fasthash_walk(FastHash* table) : table_(table) {}
  bool advance();
  void reset();
  uintptr_t key() const;
  uintptr_t value() const;

 private:
  FastHash* table_;
  void* next_ = nullptr;
  void* current_ = nullptr;
  int bucket_ = -1;
};

class ptrset_iter {
 public:
  explicit ptrset_iter(const ptrset& s) : walk_(s.table()) {}
  // The next member, or none.
  void* next() { return walk_.advance() ? reinterpret_cast<void*>(walk_.key()) : nullptr; }
  void reset() { walk_.reset(); }

 private:
  fasthash_walk walk_;
};

class ptrdict_iter {
 public:
  explicit ptrdict_iter(const ptrdict& d) : walk_(d.table()) {}
  bool next() { return walk_.advance(); }
  void reset() { walk_.reset(); }
  void* key() const { return reinterpret_cast<void*>(walk_.key()); }
  void* value() const { return reinterpret_cast<void*>(walk_.value()); }

 private:
  fasthash_walk walk_;
};

class scalardict_iter {
 public:
  explicit scalardict_iter(const scalardict& d) : walk_(d.table()) {}
  bool next() { return walk_.advance(); }
  void reset() { walk_.reset(); }
  int32_t key() const { return static_cast<int32_t>(walk_.key()); }
  int32_t value() const { return static_cast<int32_t>(walk_.value()); }

 private:
  fasthash_walk walk_;
};

using qsort4_compare = int (*)(const void* a, const void* b);
// Sorts an array of pointers in place, ascending by the compare function.
void qsort4(void** array, int count, qsort4_compare compare);

// The Park-Miller minimal standard generator.
class randomizer {
 public:
  explicit randomizer(int32_t seed = 85237) : seed_(seed) {}
  // A value in (0, 1).
  double next();
  // An integer in [lo, hi].
  int next_in(int lo, int hi) { return static_cast<int>(next() * (hi - lo + 1) + lo); }
  int32_t seed() const { return seed_; }
  void set_seed(int32_t s) { seed_ = s; }
  // Draws 10,000 values in [0,1], [0,2] and [1,3]; reports skew with "###"
  // lines and returns the number of faults.
  int self_test();

 private:
  int32_t seed_;
};

// sin(pi / 4).
extern const double kSin45;
