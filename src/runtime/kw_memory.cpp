/*
 * Allocates memory in three layers. The raw calls pass to the C allocator and return null on
 * failure, while kwAlloc, kwRealloc and kwCalloc hand each failure to kwLowMemory, which waits a
 * few times and then throws or ends the process. Pools cut pages into equal elements and recycle
 * them through a free list; live pools are chained in all_pools, which the calls that work by name
 * or address search. An arena is a list of pools sorted by element size, each created when its
 * size is first requested. Pool pages go back only on destruction.
 */
#include "runtime/kw_memory.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/kw_posix.h"

namespace {
constexpr uint32_t kPoolMagic = 0x98FEDCBAu;
constexpr uint32_t kPageMagic = 0xEDCBA98Fu;
constexpr uint32_t kArenaMagic = 0xBA98FEDCu;
constexpr unsigned kPageHeader = 16;

// The page header.  The owning pool is found through the pool list, so the
// header keeps its 16 bytes with 64-bit links.
struct pool_page {
  uint32_t magic;
  uint32_t reserved;
  pool_page* next;
};
// The first element starts kPageHeader bytes into a page, so the header must fill exactly that
// space: 4 + 4 + 8 bytes.
static_assert(sizeof(pool_page) == kPageHeader);

kw_mem_pool* all_pools = nullptr;
int termination_attempts = 0;

unsigned round_up(unsigned value, unsigned step) { return (value + step - 1) / step * step; }

// A negative length converted to size_t lands above PTRDIFF_MAX, so -1 is refused instead of
// becoming a huge request.
bool size_is_negative(size_t size) { return size > static_cast<size_t>(PTRDIFF_MAX); }

// The unbuffered write of one escalation line: nothing may allocate here.
void write_line(const char* format, unsigned long value) {
  char line[256];
  int n = std::snprintf(line, sizeof line, format, value);
  if (n > 0) {
    ssize_t ignored = ::write(2, line, static_cast<size_t>(n < 256 ? n : 255));
    (void)ignored;
  }
}

bool pool_is_usable(kw_mem_pool* pool) {
  KW_AT(".\\fwMemory\\kwMemPool");
  if (!pool || (reinterpret_cast<uintptr_t>(pool) & 3) != 0) {
    kwInternalError("Given pool is not initialized for use.\n");
    return false;
  }
  if (pool->magic != kPoolMagic) {
    kwInternalError("Given pool has bad magic in pool header.\n");
    return false;
  }
  kwReportLocation.line = 0;
  return true;
}

bool arena_is_usable(kw_arena* arena) {
  KW_AT(".\\fwMemory\\kwMemPool");
  if (!arena || (reinterpret_cast<uintptr_t>(arena) & 3) != 0) {
    kwInternalError("Given arena is not initialized for use.\n");
    return false;
  }
  if (arena->magic != kArenaMagic) {
    kwInternalError("Given arena has bad magic in arena header.\n");
    return false;
  }
  kwReportLocation.line = 0;
  return true;
}

// A free element stores the list link in its first bytes, hence the minimum of 8. Requests of 17
// to 24 bytes all become 24.
unsigned pool_element_size(unsigned size) { return size < 8 ? 8 : round_up(size, 8); }

template <class Fn>
void for_each_named_pool(const char* name, Fn fn) {
  if (!name) return;
  bool every = std::strcmp(name, "all") == 0;
  for (kw_mem_pool* p = all_pools; p;) {
    kw_mem_pool* next = p->next;
    if (every || std::strcmp(p->name, name) == 0) fn(p);
    p = next;
  }
}
}  // namespace

// Zero bytes become one, so that null means failure and never an empty request.
void* kwMalloc(size_t size) {
  if (size_is_negative(size)) return nullptr;
  return std::malloc(size ? size : 1);
}

void* kwMallocPlain(size_t size) { return std::malloc(size ? size : 1); }

void* kwCallocRaw(long count, long size) {
  if (count < 0 || size < 0) return nullptr;
  return std::calloc(count ? count : 1, size ? size : 1);
}

void* kwReallocRaw(void* block, size_t size) {
  if (size_is_negative(size)) return nullptr;
  return std::realloc(block, size ? size : 1);
}

void* kwFree(void* block) {
  std::free(block);
  return nullptr;
}

void kwMemFree(void* block) { std::free(block); }

void* kwMemAlignRaw(size_t alignment, size_t size) {
  if (alignment <= 8) return kwMalloc(size);
  size_t page = static_cast<size_t>(kwGetPageSize());
  return kwMalloc(size > page ? size : page);
}

// Over-allocates by alignment - 1 bytes and rounds the address up: for alignment 4096 a block at
// 0x10010 yields 0x11000, and the requested size still fits behind it. The result can differ from
// the address malloc gave, so it must not be passed to kwFree.
void* kwMemAlign(size_t alignment, size_t size) {
  if (alignment == 0) alignment = 1;
  char* block = static_cast<char*>(kwAlloc(alignment + size - 1));
  uintptr_t at = (reinterpret_cast<uintptr_t>(block) + alignment - 1) / alignment * alignment;
  KW_AT(".\\fwMalloc2\\kwMemory");
  if (at < reinterpret_cast<uintptr_t>(block)) kwAssertFail(".\\fwMalloc2\\kwMemory", __LINE__);
  if (at % alignment != 0) kwAssertFail(".\\fwMalloc2\\kwMemory", __LINE__);
  kwReportLocation.line = 0;
  return reinterpret_cast<void*>(at);
}

// Returning means try again; levels 0 to 3 do so after a sleep. From level 4 on control does not
// come back: bad_alloc is thrown inside a recovery scope, otherwise the process ends.
void kwLowMemory(int level, size_t size) {
  if (level < 4) {
    kwSleep(1);
    return;
  }
  // Inside an engine operation only that operation fails.
  if (kw_recovery_scope::active()) throw std::bad_alloc();
  write_line("Insufficient memory to continue.\n", 0);
  write_line("Cannot satisfy request for %lu more bytes of memory.\n", static_cast<unsigned long>(size));
  write_line("Terminating process.\n", 0);
  // An exit function may run out of memory again.
  ++termination_attempts;
  // The counter has already been raised, so a nested call from an exit function sees the higher
  // value. The first two attempts run exit functions, the third skips them.
  if (termination_attempts <= 2) std::exit(1);
  if (termination_attempts == 3) std::_Exit(1);
  std::abort();
}

// Returns only with a block, so callers need no null test but must allow for bad_alloc. A request
// is tried five times in all, once at first and once after each of four waits.
void* kwAlloc(size_t size) {
  void* p = kwMalloc(size);
  for (int level = 0; !p; ++level) {
    kwLowMemory(level, size);
    p = kwMalloc(size);
  }
  return p;
}

// Unlike realloc it does not create a block from null; a first block has to come from kwAlloc. A
// failed realloc leaves the old block intact, which is what makes the retries possible.
void* kwRealloc(void* block, size_t size) {
  if (!block) {
    KW_AT(".\\fwMemory\\kwMemAlloc2");
    kwWarn("Attempt to realloc a NULL pointer.\n");
    kwFlushWarning();
    return nullptr;
  }
  void* p = kwReallocRaw(block, size);
  for (int level = 0; !p; ++level) {
    kwLowMemory(level, size);
    p = kwReallocRaw(block, size);
  }
  return p;
}

void* kwCalloc(size_t count, size_t size) {
  size_t bytes = count * size;
  // Detects a wrapped product: 2^61 * 8 gives 0 in 64 bits, and 0 / 8 is not 2^61. SIZE_MAX is a
  // size kwMalloc refuses, so the request takes the failure path and the memset is not reached.
  if (size != 0 && bytes / size != count) bytes = SIZE_MAX;
  void* p = kwAlloc(bytes);
  std::memset(p, 0, bytes);
  return p;
}

void* kwAllocBytes(size_t size) { return kwAlloc(size); }
char* kwAllocString(size_t length) { return static_cast<char*>(kwAlloc(length + 1)); }

char* kwStrdup(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* d = static_cast<char*>(kwAlloc(n));
  std::memcpy(d, s, n);
  return d;
}

// The name is copied behind the header in the same block, so one free releases both.
kw_mem_pool* kwMemPoolCreate(const char* name, unsigned element_size) {
  if (!name) {
    KW_AT(".\\fwMemory\\kwMemPool");
    kwInternalError("Unable to decipher garbage string name.\n");
    return nullptr;
  }
  size_t name_bytes = std::strlen(name) + 1;
  kw_mem_pool* pool = static_cast<kw_mem_pool*>(kwMalloc(sizeof(kw_mem_pool) + name_bytes));
  if (!pool) kwErrorExit("Failed to allocate memory for %s pool.\n", name);
  std::memset(pool, 0, sizeof *pool);
  pool->name = reinterpret_cast<char*>(pool + 1);
  std::memcpy(pool->name, name, name_bytes);
  pool->raw_pages = 1;
  pool->element_size = pool_element_size(element_size);
  // Elements of 24 bytes get a 4096-byte page with 4080 usable, room for 170. An element of 4088
  // needs 4104 with the header, so its page becomes 8192.
  pool->page_size = pool->element_size + kPageHeader <= 4096 ? 4096 : round_up(pool->element_size + kPageHeader, 4096);
  pool->payload = pool->page_size - kPageHeader;
  pool->magic = kPoolMagic;
  pool->next = all_pools;
  all_pools = pool;
  return pool;
}

void* kwMemPoolGet(kw_mem_pool* pool) {
  if (!pool_is_usable(pool)) return nullptr;
  if (!pool->free_list) {
    unsigned count = pool->payload / pool->element_size;
    // A page size set below the element size would give an empty page.
    if (count == 0) return nullptr;
    void* raw = pool->raw_pages ? std::malloc(pool->page_size) : kwMalloc(pool->page_size);
    if (!raw) return nullptr;
    pool_page* page = static_cast<pool_page*>(raw);
    char* first = static_cast<char*>(raw) + kPageHeader;
    for (unsigned i = 0; i < count; ++i) {
      char* element = first + static_cast<size_t>(i) * pool->element_size;
      *reinterpret_cast<void**>(element) = i + 1 < count ? element + pool->element_size : nullptr;
    }
    pool->free_list = first;
    pool->free_count = count;
    page->magic = kPageMagic;
    page->reserved = 0;
    page->next = static_cast<pool_page*>(pool->page_list);
    pool->page_list = page;
    ++pool->pages;
  }
  // The element is handed out uncleared; its first bytes still hold the old link.
  void* element = pool->free_list;
  pool->free_list = *static_cast<void**>(element);
  ++pool->gets;
  ++pool->in_use;
  --pool->free_count;
  return element;
}

// The element becomes the head of the list and is the next one handed out. It must come from this
// pool and be in use, since list and counters are updated without checking that.
void kwMemPoolFree(kw_mem_pool* pool, void* element) {
  if (!pool_is_usable(pool) || !element) return;
  *static_cast<void**>(element) = pool->free_list;
  pool->free_list = element;
  ++pool->frees;
  ++pool->free_count;
  --pool->in_use;
}

// Frees the pages whether or not elements are still in use, so every pointer obtained from the
// pool becomes invalid, and so does the pool's name.
void kwMemPoolDestroy(kw_mem_pool* pool) {
  if (!pool_is_usable(pool)) return;
  for (pool_page* page = static_cast<pool_page*>(pool->page_list); page;) {
    pool_page* next = page->next;
    page->magic = 0;
    page->next = nullptr;
    std::free(page);
    page = next;
  }
  pool->page_list = nullptr;
  pool->free_list = nullptr;
  pool->magic = 0;
  for (kw_mem_pool** link = &all_pools; *link; link = &(*link)->next) {
    if (*link == pool) {
      *link = pool->next;
      break;
    }
  }
  std::free(pool);
}

void kwMemPoolSetPageSize(kw_mem_pool* pool, unsigned size) {
  if (!pool_is_usable(pool)) return;
  // One page size applies to all pages of a pool, and the range check and the address search both
  // rely on it, so it is fixed once a page exists.
  if (pool->page_list) {
    kwPrint("this pool contains valid data, cannot change size!!");
    return;
  }
  pool->raw_pages = 0;
  pool->page_size = round_up(size, 512);
  pool->payload = pool->page_size > kPageHeader ? pool->page_size - kPageHeader : 0;
}

// Compares page count, block total and free list with the counters. Findings go out through
// kwInternalError alone; the result is 0 in each case.
int kwMemPoolCheck(kw_mem_pool* pool) {
  KW_AT(".\\fwMemory\\kwMemPool");
  if (!pool || (reinterpret_cast<uintptr_t>(pool) & 3) != 0) {
    kwInternalError("Invalid pointer to pool header: %lx.\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pool)));
    return 0;
  }
  if (pool->magic != kPoolMagic) {
    kwInternalError("Bad magic in pool header: (%lx)->magic = %x.\n",
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pool)), pool->magic);
    return 0;
  }
  kwReportLocation.line = 0;
  unsigned counted = 0;
  uintptr_t lowest = UINTPTR_MAX, highest = 0;
  for (pool_page* page = static_cast<pool_page*>(pool->page_list); page; page = page->next) {
    ++counted;
    uintptr_t at = reinterpret_cast<uintptr_t>(page);
    if (at < lowest) lowest = at;
    if (at > highest) highest = at;
  }
  if (counted != pool->pages)
    kwInternalError("%s pool (%lx) has %u pages instead of %u.\n", pool->name,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pool)), pool->pages, counted);
  unsigned per_page = pool->element_size ? pool->payload / pool->element_size : 0;
  if (pool->in_use + pool->free_count != pool->pages * per_page)
    kwInternalError("%s overall block count is %u instead of %u.\n", pool->name, pool->in_use + pool->free_count,
                    pool->pages * per_page);
  uintptr_t low_end = lowest + kPageHeader;
  uintptr_t high_end = highest + pool->page_size;
  unsigned walked = 0;
  for (void* e = pool->free_list; e; e = *static_cast<void**>(e)) {
    uintptr_t at = reinterpret_cast<uintptr_t>(e);
    if (at < low_end || at >= high_end)
      kwInternalError("Block number %d in %s pool is out of range: %lx.\n", static_cast<int>(walked), pool->name,
                      static_cast<unsigned long>(at));
    // A looping list is corrupt as well; no walk goes beyond the count.
    if (++walked > pool->free_count) break;
  }
  // A looping list leaves the walk one above the count, so it is reported here too.
  if (walked != pool->free_count)
    kwInternalError("%s pool free count is corrupted (%lx)->count = %u != %u.\n", pool->name,
                    static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pool)), pool->free_count, walked);
  return 0;
}

// Adds to the caller's figures, which must be set beforehand. Several pools can share a name, as
// those of an arena do, and all of them are summed.
void kwMemPoolStats(const char* name, kw_mem_pool_stats* stats) {
  if (!name || !stats) return;
  for (kw_mem_pool* p = all_pools; p; p = p->next) {
    if (std::strcmp(p->name, name) != 0) continue;
    stats->frees += p->frees;
    stats->gets += p->gets;
    stats->in_use += p->in_use;
    stats->free_count += p->free_count;
    stats->pages += p->pages;
    stats->bytes += static_cast<unsigned long>(p->page_size) * p->pages;
  }
}

void kwMemPoolCheckNamed(const char* name) {
  for_each_named_pool(name, [](kw_mem_pool* p) { kwMemPoolCheck(p); });
}

void kwMemPoolValidateNamed(const char* name) {
  for_each_named_pool(name, [](kw_mem_pool* p) { pool_is_usable(p); });
}

// Only pages the pools hold are looked at: an arbitrary address is never
// read.
bool kwMemPoolDescribe(const void* address, void*, FILE* file) {
  uintptr_t at = reinterpret_cast<uintptr_t>(address);
  for (kw_mem_pool* p = all_pools; p; p = p->next) {
    for (pool_page* page = static_cast<pool_page*>(p->page_list); page; page = page->next) {
      uintptr_t start = reinterpret_cast<uintptr_t>(page);
      if (at < start || at >= start + p->page_size) continue;
      if (page->magic != kPageMagic || p->magic != kPoolMagic) return false;
      if (file) std::fprintf(file, "%s %u bytes\n", p->name, p->element_size);
      return true;
    }
  }
  return false;
}

kw_arena* kwArenaCreate(const char* name) {
  if (!name) {
    KW_AT(".\\fwMemory\\kwMemPool");
    kwInternalError("Unable to decipher garbage memory tag name.\n");
    return nullptr;
  }
  size_t name_bytes = std::strlen(name) + 1;
  kw_arena* arena = static_cast<kw_arena*>(kwMalloc(sizeof(kw_arena) + name_bytes));
  if (!arena) kwErrorExit("Failed to allocate memory for %s arena.\n", name);
  arena->magic = kArenaMagic;
  arena->name = reinterpret_cast<char*>(arena + 1);
  std::memcpy(arena->name, name, name_bytes);
  arena->pools = nullptr;
  return arena;
}

// The list ascends by element size. With pools of 8 and 32, a request for 20 bytes wants 24, stops
// at 32 and links a new pool in front of it.
void* kwArenaGet(kw_arena* arena, unsigned size) {
  if (!arena_is_usable(arena)) return nullptr;
  unsigned want = pool_element_size(size);
  kw_arena_node** link = &arena->pools;
  while (*link && (*link)->pool->element_size < want) link = &(*link)->next;
  if (!*link || (*link)->pool->element_size != want) {
    kw_arena_node* node = static_cast<kw_arena_node*>(kwMalloc(sizeof(kw_arena_node)));
    if (!node) kwErrorExit("Failed to allocate header for %d size blocks in arena %s.\n", static_cast<int>(want), arena->name);
    node->pool = kwMemPoolCreate(arena->name, want);
    if (!node->pool) {
      kwFree(node);
      return nullptr;
    }
    node->next = *link;
    *link = node;
  }
  return kwMemPoolGet((*link)->pool);
}

// Elements do not record their size, so the caller passes one that rounds to the same multiple of
// 8 as in kwArenaGet; 17 and 24 share a pool.
void kwArenaFree(kw_arena* arena, unsigned size, void* element) {
  if (!arena_is_usable(arena)) return;
  unsigned want = pool_element_size(size);
  kw_arena_node* node = arena->pools;
  while (node && node->pool->element_size < want) node = node->next;
  if (!node || node->pool->element_size != want) {
    KW_AT(".\\fwMemory\\kwMemPool");
    kwInternalError("Couldn't find a pool of size %d in domain\n", static_cast<int>(size));
    return;
  }
  kwMemPoolFree(node->pool, element);
}

void kwArenaDestroy(kw_arena* arena) {
  if (!arena_is_usable(arena)) return;
  // The last pool of the list first.
  while (arena->pools) {
    kw_arena_node** last = &arena->pools;
    while ((*last)->next) last = &(*last)->next;
    // The pool is destroyed before its node is freed, as the node holds the arena's only pointer
    // to it.
    kwMemPoolDestroy((*last)->pool);
    kwFree(*last);
    *last = nullptr;
  }
  arena->magic = 0;
  kwFree(arena);
}

void kwArenaCheck(kw_arena* arena) {
  if (!arena_is_usable(arena)) return;
  for (kw_arena_node* n = arena->pools; n; n = n->next) kwMemPoolCheck(n->pool);
}
