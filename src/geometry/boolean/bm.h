// Block memory, the engine's chained hash table, the merge heap, the cache of
// big sort buffers and the interruptible pointer sorts of the polygon engine.
#pragma once

#include <cstddef>
#include <cstdint>

// One pool of fixed-size elements carved from power-of-two blocks.
struct bm_header {
  void* blocks = nullptr;     // list of blocks (first word: next block)
  void* free_list = nullptr;  // free elements (first word: next free)
  int per_block = 0;          // elements per block
  int requested_size = 0;
  int element_size = 0;       // rounded up to the platform's pointer alignment
  int block_size = 0;         // bytes per block
};

void bmCreate(bm_header* h, int element_size, int wanted_per_block);
void* bmAlloc(bm_header* h);
void bmDestroy(bm_header* h);
bool bmHeaderOk(const bm_header* h);

// Taking and giving back one element of a pool.
inline void* bmTake(bm_header* h) {
  if (!h->free_list) bmAlloc(h);
  void* e = h->free_list;
  h->free_list = *static_cast<void**>(e);
  return e;
}
inline void bmGive(bm_header* h, void* e) {
  *static_cast<void**>(e) = h->free_list;
  h->free_list = e;
}

// Chained hash table of records whose first word is the chain link.
typedef int (*bm_hash_fn)(const void* key);
typedef int (*bm_compare_fn)(const void* a, const void* b);  // 0 when they match
struct hash_tab {
  bm_header pool;
  int buckets = 0;
  int element_size = 0;
  int count = 0;
  int last_bucket = -1;
  bool growable = true;
  int max_buckets = 1000000;
  int load_limit = 4;
  int growth = 2;
  bm_hash_fn hash = nullptr;
  bm_compare_fn compare = nullptr;
  void* found_prev = nullptr;
  void* found = nullptr;
  void** table = nullptr;
};
hash_tab* hashCreate(int buckets, int element_size, bm_hash_fn hash, bm_compare_fn compare);
void* hashFind(hash_tab* t, const void* key);
int hashRemoveFound(hash_tab* t);
int hashInsert(hash_tab* t, const void* key, void** out);
int hashRemove(hash_tab* t, const void* key);
void hashClear(hash_tab* t);
void hashFree(hash_tab* t);

// Binary heap of pointers ordered by a compare function (negative: first).
typedef int (*bm_order_fn)(const void* a, const void* b);
struct bm_heap {
  void** items = nullptr;
  bm_order_fn compare = nullptr;
  int capacity = 0;
  int count = 0;
  int increment = 0;
};
bool bmHeapInit(bm_heap* h, int capacity, bm_order_fn compare);
void bmHeapPush(bm_heap* h, void* item);
void* bmHeapPop(bm_heap* h);
void* bmHeapTop(bm_heap* h);
bool bmHeapEmpty(const bm_heap* h);
void bmHeapFree(bm_heap* h);

// Big sort buffers from a cache of four.
void* bmBigAlloc(size_t size);
void bmBigFree(void* buffer);

// Pointer sorts; with the poll flag they give up (result 0) on an interrupt.
int sortQuick(void** a, int n, bm_order_fn compare, bool poll);
int sortInsertion(void** a, int n, bm_order_fn compare, bool poll);
int sortInsertionStrided(void** a, int n, bm_order_fn compare, int stride, bool poll);
