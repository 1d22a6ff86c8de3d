/*
 * Supplies the polygon engine with element pools, a hash table, a heap, large buffers and sorts. A
 * pool threads its free elements through their first word, and the hash table, which takes its
 * records from such a pool, uses that same word as the chain link. A key therefore has the layout
 * of a whole record, its first word left for the link. Each lookup leaves behind the bucket and
 * position it reached, which insertion and removal then use. The heap and the sorts handle
 * pointers and order them through a compare function.
 */
#include "geometry/boolean/bm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "runtime/kw.h"
#include "verify/drc_services.h"

namespace {
// Every header made by bmCreate and not yet destroyed.  A standard set keeps
// the registry free of the bootstrapping a registry on block memory needs.
std::unordered_set<const bm_header*>& registry() {
  static auto* r = new std::unordered_set<const bm_header*>();
  return *r;
}
constexpr int kAlign = sizeof(void*);
}  // namespace

void bmCreate(bm_header* h, int s, int n) {
  // Headers are known by address, so one has to be destroyed before its memory is reused for
  // another.
  if (registry().count(h)) kwFatal("Overwriting a valid bmhdr.\n");
  int c = (s + kAlign - 1) / kAlign * kAlign;
  if (c < kAlign) c = kAlign;
  if (n < 1) n = 1;
  // With 8-byte pointers, s 20 and n 100 give c 24 and d 2415; k becomes 11, e is (4096 - 16) / 24
  // = 170, and a block takes 4088 bytes.
  long long d = static_cast<long long>(c) * n + 15;
  int k = 0;
  while (d > 1) {
    d /= 2;
    ++k;
  }
  long long e = ((1LL << (k + 1)) - 16) / c;
  h->blocks = nullptr;
  h->free_list = nullptr;
  h->per_block = static_cast<int>(e);
  h->requested_size = s;
  h->element_size = c;
  h->block_size = static_cast<int>(c * e + 8);
  registry().insert(h);
}

void* bmAlloc(bm_header* h) {
  char* block = static_cast<char*>(kwMalloc(h->block_size));
  if (!block) {
    std::fputs("Sorry .. you ran out of memory in bmAlloc.\n", stdout);
    std::exit(1);
  }
  *reinterpret_cast<void**>(block) = h->blocks;
  h->blocks = block;
  char* first = block + 8;
  void* last = nullptr;
  // Going from the last element down leaves the free list in ascending address order. The returned
  // element is still on that list.
  for (int i = h->per_block - 1; i >= 0; --i) {
    void* e = first + static_cast<size_t>(i) * h->element_size;
    *static_cast<void**>(e) = h->free_list;
    h->free_list = e;
    if (!last) last = e;
  }
  return last;
}

bool bmHeaderOk(const bm_header* h) {
  if (!registry().count(h)) kwFatal("Invalid header.\n");
  return true;
}

void bmDestroy(bm_header* h) {
  bmHeaderOk(h);
  registry().erase(h);
  void* b = h->blocks;
  while (b) {
    void* next = *static_cast<void**>(b);
    kwFree(b);
    b = next;
  }
  h->blocks = nullptr;
  h->free_list = nullptr;
}

// -- hash table --------------------------------------------------------------

namespace {
int bucket_of(hash_tab* t, const void* key) {
  // A negative hash leaves a negative remainder: -7 with 5 buckets gives -2, which becomes bucket
  // 3.
  int b = t->hash(key) % t->buckets;
  return b < 0 ? b + t->buckets : b;
}
bool matches(hash_tab* t, const void* element, const void* key) {
  return t->compare(element, key) == 0;
}
void** link_of(void* e) { return static_cast<void**>(e); }

void grow(hash_tab* t) {
  long long want = static_cast<long long>(t->buckets) * t->growth;
  if (want >= t->max_buckets) {
    want = t->max_buckets;
    t->growable = false;
  }
  void** fresh = static_cast<void**>(kwMalloc(sizeof(void*) * want));
  // Without memory for a bigger table the old one stays in use and its chains just grow longer.
  if (!fresh) {
    t->growable = false;
    return;
  }
  std::memset(fresh, 0, sizeof(void*) * want);
  int old = t->buckets;
  void** old_table = t->table;
  t->buckets = static_cast<int>(want);
  t->table = fresh;
  for (int i = 0; i < old; ++i) {
    void* e = old_table[i];
    while (e) {
      void* next = *link_of(e);
      int b = bucket_of(t, e);
      *link_of(e) = t->table[b];
      t->table[b] = e;
      e = next;
    }
  }
  kwFree(old_table);
  // The rehash changed the chains, so a remembered position would unlink the wrong record.
  t->found = t->found_prev = nullptr;
}
}  // namespace

hash_tab* hashCreate(int buckets, int element_size, bm_hash_fn hash, bm_compare_fn compare) {
  hash_tab* t = new hash_tab();
  if (buckets < 1) buckets = 1;
  bmCreate(&t->pool, element_size, 100);
  t->buckets = buckets;
  t->element_size = element_size;
  t->hash = hash;
  t->compare = compare;
  t->table = static_cast<void**>(kwAlloc(sizeof(void*) * buckets));
  std::memset(t->table, 0, sizeof(void*) * buckets);
  return t;
}

void* hashFind(hash_tab* t, const void* key) {
  int b = bucket_of(t, key);
  t->last_bucket = b;
  void* prev = nullptr;
  for (void* e = t->table[b]; e; prev = e, e = *link_of(e)) {
    if (matches(t, e, key)) {
      t->found_prev = prev;
      t->found = e;
      return e;
    }
  }
  t->found_prev = t->found = nullptr;
  return nullptr;
}

// Works on the last hashFind, provided nothing was inserted, cleared or removed since; those reset
// the position and the result is then 0.
int hashRemoveFound(hash_tab* t) {
  if (!t->found) return 0;
  if (t->found_prev)
    *link_of(t->found_prev) = *link_of(t->found);
  else
    t->table[t->last_bucket] = *link_of(t->found);
  bmGive(&t->pool, t->found);
  t->found = t->found_prev = nullptr;
  --t->count;
  return 1;
}

int hashInsert(hash_tab* t, const void* key, void** out) {
  // Growing has to come before the lookup, whose last_bucket is used for linking below. With the
  // default limit of 4, a table of 100 buckets grows once it holds more than 400 records.
  if (t->growable && t->count > t->load_limit * t->buckets) grow(t);
  void* existing = hashFind(t, key);
  if (existing) {
    if (out) *out = existing;
    return 0;
  }
  void* e = bmTake(&t->pool);
  std::memcpy(static_cast<char*>(e) + sizeof(void*), static_cast<const char*>(key) + sizeof(void*),
              t->element_size - sizeof(void*));
  int b = t->last_bucket;
  *link_of(e) = t->table[b];
  t->table[b] = e;
  ++t->count;
  t->found = t->found_prev = nullptr;
  if (out) *out = e;
  return 1;
}

int hashRemove(hash_tab* t, const void* key) {
  if (!hashFind(t, key)) return 0;
  return hashRemoveFound(t);
}

void hashClear(hash_tab* t) {
  for (int i = 0; i < t->buckets; ++i) {
    void* e = t->table[i];
    while (e) {
      // The link is read first, as bmGive overwrites the same word.
      void* next = *link_of(e);
      bmGive(&t->pool, e);
      e = next;
    }
    t->table[i] = nullptr;
  }
  t->count = 0;
  t->found = t->found_prev = nullptr;
}

void hashFree(hash_tab* t) {
  if (!t) return;
  bmDestroy(&t->pool);
  kwFree(t->table);
  delete t;
}

// -- heap --------------------------------------------------------------------

bool bmHeapInit(bm_heap* h, int capacity, bm_order_fn compare) {
  if (capacity < 1) capacity = 1;
  h->items = static_cast<void**>(kwMalloc(sizeof(void*) * capacity));
  if (!h->items) return false;
  h->compare = compare;
  h->capacity = capacity;
  // The array grows by its first capacity each time: 10, 20, 30.
  h->increment = capacity;
  h->count = 0;
  return true;
}

void bmHeapPush(bm_heap* h, void* item) {
  // Null is not stored, because bmHeapPop returns it for an empty heap.
  if (!item) return;
  if (h->count == h->capacity) {
    h->capacity += h->increment;
    h->items = static_cast<void**>(kwRealloc(h->items, sizeof(void*) * h->capacity));
  }
  int i = h->count++;
  h->items[i] = item;
  while (i > 0) {
    int parent = (i - 1) / 2;
    if (h->compare(h->items[i], h->items[parent]) >= 0) break;
    std::swap(h->items[i], h->items[parent]);
    i = parent;
  }
}

void* bmHeapPop(bm_heap* h) {
  if (h->count == 0) return nullptr;
  void* top = h->items[0];
  // The last item fills the root and sinks; the smaller child moves up each time, so both subtrees
  // stay in order.
  h->items[0] = h->items[--h->count];
  int i = 0;
  for (;;) {
    int l = 2 * i + 1, r = l + 1;
    if (l >= h->count) break;
    int c = (r < h->count && h->compare(h->items[r], h->items[l]) < 0) ? r : l;
    if (h->compare(h->items[c], h->items[i]) >= 0) break;
    std::swap(h->items[c], h->items[i]);
    i = c;
  }
  return top;
}

void* bmHeapTop(bm_heap* h) { return h->count ? h->items[0] : nullptr; }
bool bmHeapEmpty(const bm_heap* h) { return h->count == 0; }

void bmHeapFree(bm_heap* h) {
  if (!h) kwAssertFail("h", "bmheap", 206);
  kwFree(h->items);
  *h = bm_heap();
}

// -- big buffers --------------------------------------------------------------

namespace {
struct big_slot {
  bool busy = false;
  void* buffer = nullptr;
  size_t size = 0;
};
big_slot* big_slots() {
  static big_slot* slots = [] {
    big_slot* s = new big_slot[4];
    for (int i = 0; i < 4; ++i) {
      s[i].size = 1 << 20;
      s[i].buffer = kwAlloc(s[i].size);
    }
    return s;
  }();
  return slots;
}
}  // namespace

void* bmBigAlloc(size_t size) {
  size_t budget = drcMemBudget();
  if (size > budget) return kwAlloc(size);
  big_slot* s = big_slots();
  for (int i = 0; i < 4; ++i) {
    if (s[i].busy) continue;
    s[i].busy = true;
    // The old contents are not kept. A 3 MiB request raises a 1 MiB slot to 4 MiB, while 6 MiB, if
    // within the budget, raises it to the whole budget.
    if (s[i].size < size) {
      kwFree(s[i].buffer);
      s[i].size = size < (4u << 20) ? (4u << 20) : budget;
      s[i].buffer = kwAlloc(s[i].size);
    }
    return s[i].buffer;
  }
  kwFatal("Double allocated buffer\n");
}

void bmBigFree(void* buffer) {
  big_slot* s = big_slots();
  for (int i = 0; i < 4; ++i) {
    // A buffer that came straight from kwAlloc matches no slot and is freed below.
    if (s[i].buffer == buffer) {
      s[i].busy = false;
      return;
    }
  }
  kwFree(buffer);
}

// -- sorts -------------------------------------------------------------------

int sortInsertionStrided(void** a, int n, bm_order_fn compare, int stride, bool poll) {
  for (int i = 1; i < n; ++i) {
    // The poll falls between two insertions, so an interrupted array still holds each pointer
    // once.
    if (poll && (i & 15) == 0 && kwInterruptPending()) return 0;
    void* v = a[i * stride];
    int j = i - 1;
    while (j >= 0 && compare(a[j * stride], v) > 0) {
      a[(j + 1) * stride] = a[j * stride];
      --j;
    }
    a[(j + 1) * stride] = v;
  }
  return 1;
}

int sortInsertion(void** a, int n, bm_order_fn compare, bool poll) {
  return sortInsertionStrided(a, n, compare, 1, poll);
}

namespace {
// Partitions a[0..n) around the pivot a[0]; returns the pivot's final index.
int sortPartition(void** a, int n, bm_order_fn compare) {
  void* pivot = a[0];
  int i = 0, j = n;
  for (;;) {
    do ++i; while (i < n && compare(a[i], pivot) < 0);
    // This scan needs no bound: it stops at the pivot in a[0] at the latest, as long as compare
    // gives 0 for an item against itself.
    do --j; while (compare(a[j], pivot) > 0);
    if (i >= j) break;
    std::swap(a[i], a[j]);
  }
  std::swap(a[0], a[j]);
  return j;
}
// Gathers the elements equal to the pivot a[0] right behind it; returns how
// many elements (the pivot included) are equal.
int sortPartitionEqual(void** a, int n, bm_order_fn compare) {
  int k = 1;
  for (int i = 1; i < n; ++i)
    if (compare(a[i], a[0]) == 0) std::swap(a[i], a[k++]);
  return k;
}
}  // namespace

int sortQuick(void** a, int n, bm_order_fn compare, bool poll) {
  struct range {
    int lo, n;
  };
  std::vector<range> stack;
  stack.push_back({0, n});
  int ranges = 0;
  while (!stack.empty()) {
    range r = stack.back();
    stack.pop_back();
    if (poll && (++ranges & 15) == 0 && kwInterruptPending()) return 0;
    void** b = a + r.lo;
    if (r.n < 2) continue;
    if (r.n < 15) {
      sortInsertion(b, r.n, compare, false);
      continue;
    }
    int stride = (r.n - 1) / 4;
    sortInsertionStrided(b, 5, compare, stride, false);
    // The middle one of five evenly spaced samples becomes the pivot; 17 items give stride 4 and
    // samples 0, 4, 8, 12 and 16.
    std::swap(b[0], b[2 * stride]);
    int p = sortPartition(b, r.n, compare);
    // Nothing sorts before the pivot, so it and its equals are in place and drop out; the range
    // shrinks by at least one.
    if (p == 0) {
      int eq = sortPartitionEqual(b, r.n, compare);
      stack.push_back({r.lo + eq, r.n - eq});
      continue;
    }
    stack.push_back({r.lo + p + 1, r.n - p - 1});
    stack.push_back({r.lo, p});
  }
  return 1;
}
