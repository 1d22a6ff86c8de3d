#include "runtime/ptrset.h"

#include <cmath>
#include <utility>

#include "runtime/fasthash.h"
#include "runtime/output.h"

const double kSin45 = std::sin(M_PI / 4);

// ---------------------------------------------------------------------------

ptrset::ptrset() : table_(take_fasthash_table()) {}
ptrset::~ptrset() { give_back_fasthash_table(table_); }
bool ptrset::insert(const void* p) { return table_->insert(p); }
bool ptrset::remove(const void* p) { return table_->erase(p); }
bool ptrset::contains(const void* p) const { return table_->contains(p); }
void ptrset::clear() { table_->clear(); }
uint32_t ptrset::size() const { return table_->size(); }

ptrdict::ptrdict() : table_(take_fasthash_table()) {}
ptrdict::~ptrdict() { give_back_fasthash_table(table_); }
void* ptrdict::insert(const void* key, void* value) { return table_->insertWithData(key, value); }
bool ptrdict::remove(const void* key) { return table_->erase(key); }
bool ptrdict::contains(const void* key) const { return table_->contains(key); }
void* ptrdict::find(const void* key) const {
  FastHash::Node* n = table_->lookup(reinterpret_cast<uintptr_t>(key));
  return n ? reinterpret_cast<void*>(n->value) : nullptr;
}
void ptrdict::clear() { table_->clear(); }
uint32_t ptrdict::size() const { return table_->size(); }

scalardict::scalardict() : table_(take_fasthash_table()) {}
scalardict::~scalardict() { give_back_fasthash_table(table_); }
int32_t scalardict::insert(int32_t key, int32_t value) {
  return static_cast<int32_t>(
      table_->insertScalar(static_cast<uint32_t>(key), static_cast<uint32_t>(value)));
}
bool scalardict::remove(int32_t key) { return table_->erase(static_cast<uint32_t>(key)); }
bool scalardict::contains(int32_t key) const { return table_->contains(static_cast<uint32_t>(key)); }
int32_t scalardict::find(int32_t key) const {
  FastHash::Node* n = table_->lookup(static_cast<uint32_t>(key));
  return n ? static_cast<int32_t>(n->value) : 0;
}
void scalardict::clear() { table_->clear(); }
uint32_t scalardict::size() const { return table_->size(); }

bool fasthash_walk::advance() {
  auto* n = static_cast<FastHash::Node*>(next_);
  while (!n) {
    if (bucket_ + 1 >= static_cast<int>(FastHash::kBuckets)) {
      current_ = nullptr;
      return false;
    }
    ++bucket_;
    n = table_->bucket_chain(static_cast<uint32_t>(bucket_));
  }
  current_ = n;
  next_ = n->next;
  return true;
}

void fasthash_walk::reset() {
  next_ = current_ = nullptr;
  bucket_ = -1;
}

uintptr_t fasthash_walk::key() const { return static_cast<FastHash::Node*>(current_)->key; }
uintptr_t fasthash_walk::value() const { return static_cast<FastHash::Node*>(current_)->value; }

// ---------------------------------------------------------------------------
// qsort4: a quicksort that leaves stretches below 20 elements to one final
// insertion sort.

namespace {
constexpr int kStretch = 20;

void quick_pass(void** first, void** last, qsort4_compare f) {
  while (last - first + 1 >= kStretch) {
    long count = last - first + 1;
    void** mid = first + count / 2;
    if (count > 5) {
      // Median of three into the middle.
      if (f(*mid, *first) < 0) std::swap(*mid, *first);
      if (f(*last, *mid) < 0) {
        std::swap(*last, *mid);
        if (f(*mid, *first) < 0) std::swap(*mid, *first);
      }
    }
    std::swap(*mid, *last);
    void* pivot = *last;
    void** store = first;
    for (void** p = first; p < last; ++p) {
      if (f(*p, pivot) < 0) {
        std::swap(*p, *store);
        ++store;
      }
    }
    std::swap(*store, *last);
    // Recurse into the smaller part, loop on the larger.
    if (store - first < last - store) {
      if (store - first >= kStretch) quick_pass(first, store - 1, f);
      first = store + 1;
    } else {
      if (last - store >= kStretch) quick_pass(store + 1, last, f);
      last = store - 1;
    }
  }
}
}  // namespace

void qsort4(void** a, int n, qsort4_compare f) {
  if (n < 2) return;
  if (n >= kStretch) quick_pass(a, a + n - 1, f);
  int limit = n < kStretch ? n : kStretch;
  int least = 0;
  for (int i = 1; i < limit; ++i)
    if (f(a[i], a[least]) < 0) least = i;
  std::swap(a[0], a[least]);
  for (int i = 1; i < n; ++i) {
    void* v = a[i];
    int j = i;
    while (f(a[j - 1], v) > 0) {
      a[j] = a[j - 1];
      --j;
    }
    a[j] = v;
  }
}

// ---------------------------------------------------------------------------

double randomizer::next() {
  if (seed_ < 1 || seed_ > 2147483646) seed_ = 2836;
  constexpr int32_t a = 16807, m = 2147483647, q = 127773, r = 2836;
  if (seed_ < q) {
    seed_ = (a * seed_) % m;
  } else {
    int32_t hi = seed_ / q;
    int32_t lo = seed_ % q;
    int32_t t = a * lo - r * hi;
    seed_ = t > 0 ? t : t + m;
  }
  return seed_ / 2147483647.0;
}

int randomizer::self_test() {
  struct range {
    int lo, hi;
    unsigned least;
  };
  const range ranges[] = {{0, 1, 4800}, {0, 2, 3200}, {1, 3, 3200}};
  constexpr unsigned kDraws = 10000;
  int faults = 0;
  for (const range& rg : ranges) {
    unsigned counts[3] = {0, 0, 0};
    bool stopped = false;
    for (unsigned i = 0; i < kDraws; ++i) {
      int v = next_in(rg.lo, rg.hi);
      if (v < rg.lo || v > rg.hi) {
        out_fprintf(stderr, "### getDBU(%d, %d) returned %d\n", rg.lo, rg.hi, v);
        ++faults;
        stopped = true;
        break;
      }
      ++counts[v - rg.lo];
    }
    if (stopped) continue;
    for (int v = rg.lo; v <= rg.hi; ++v) {
      if (counts[v - rg.lo] < rg.least) {
        out_fprintf(stderr, "### getDBU(%d,%d) %u times generated %d only %u times\n", rg.lo, rg.hi,
                    kDraws, v, counts[v - rg.lo]);
        ++faults;
      }
    }
  }
  return faults;
}
