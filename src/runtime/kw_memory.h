// Foundation memory beyond the plain calls of kw.h: the other raw heap calls,
// the low-memory escalation, fixed-size memory pools carved from pages, and
// arenas (a name with one pool per element size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/kw.h"

// Raw calls: the runtime heap, null on failure.
void* kwCallocRaw(long count, long size);
void* kwReallocRaw(void* block, size_t size);
void* kwMallocPlain(size_t size);
// Alignment above 8: a block of at least one system page.
void* kwMemAlignRaw(size_t alignment, size_t size);
// A block aligned as asked; it cannot be freed.
void* kwMemAlign(size_t alignment, size_t size);

// Guarded calls (never null).
void* kwCalloc(size_t count, size_t size);
void* kwAllocBytes(size_t size);
char* kwAllocString(size_t length);

// One step of the escalation: levels 0 to 3 wait a second (an interrupt ends
// the wait early), level 4 and above end the run with status 1.
void kwLowMemory(int level, size_t size);

// A pool of equal-sized elements; elements are not cleared on get or free.
struct kw_mem_pool {
  uint32_t magic;
  char* name;
  unsigned char raw_pages;
  unsigned element_size;
  unsigned page_size;
  unsigned payload;
  unsigned pages;
  unsigned in_use;
  unsigned free_count;
  unsigned gets;
  unsigned frees;
  void* debug;
  void* free_list;
  void* page_list;
  kw_mem_pool* next;
};

// The six counters kwMemPoolStats adds to.
struct kw_mem_pool_stats {
  unsigned long frees = 0;
  unsigned long gets = 0;
  unsigned long in_use = 0;
  unsigned long free_count = 0;
  unsigned long pages = 0;
  unsigned long bytes = 0;
};

kw_mem_pool* kwMemPoolCreate(const char* name, unsigned element_size);
void* kwMemPoolGet(kw_mem_pool* pool);
void kwMemPoolFree(kw_mem_pool* pool, void* element);
void kwMemPoolDestroy(kw_mem_pool* pool);
void kwMemPoolSetPageSize(kw_mem_pool* pool, unsigned size);
int kwMemPoolCheck(kw_mem_pool* pool);
void kwMemPoolStats(const char* name, kw_mem_pool_stats* stats);
// "all" names every pool.
void kwMemPoolCheckNamed(const char* name);
void kwMemPoolValidateNamed(const char* name);
// Prints "name size bytes" for an address inside a pool page.
bool kwMemPoolDescribe(const void* address, void* unused, FILE* file);

struct kw_arena_node {
  kw_mem_pool* pool;
  kw_arena_node* next;
};
struct kw_arena {
  uint32_t magic;
  char* name;
  kw_arena_node* pools;  // ascending element size
};

kw_arena* kwArenaCreate(const char* name);
void* kwArenaGet(kw_arena* arena, unsigned size);
void kwArenaFree(kw_arena* arena, unsigned size, void* element);
void kwArenaDestroy(kw_arena* arena);
void kwArenaCheck(kw_arena* arena);
