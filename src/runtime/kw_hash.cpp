/*
 * Keeps caller-owned entries in chained buckets, interns strings on top of such a table, and
 * records marked memory pages in a sparse bitmap. An insertion hashes the entry to a bucket,
 * pushes it at the head of the chain and enlarges the bucket array once the count reaches
 * capacity. Permanent strings are records cut from large chunks whose pages are marked in a page
 * map, so asking whether an address is permanent needs no table search. Other tables need
 * kwHashInit first, while the string table sets itself up on the first lookup of a nonempty text.
 */
#include "runtime/kw_hash.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "runtime/kw.h"
#include "runtime/kw_memory.h"
#include "runtime/kw_posix.h"

namespace {
void*& link_of(const kw_hash_table* t, void* entry) {
  return *reinterpret_cast<void**>(static_cast<char*>(entry) + t->link_offset);
}

// Masking equals a modulo because the bucket count is a power of two: with 64 buckets the mask is
// 63 and hash 200 lands in bucket 8. The cast keeps negative hashes in range.
unsigned bucket_of(const kw_hash_table* t, const void* entry) {
  return static_cast<unsigned>(t->hash(entry, t)) & t->mask;
}

int log2_of(int n) {
  int k = 0;
  while ((1 << k) < n) ++k;
  return k;
}

bool usable(const kw_hash_table* t) { return t && t->buckets; }

void grow_if_full(kw_hash_table* t) {
  if (t->entries >= t->capacity) kwHashGrow(t);
}
}  // namespace

// Rounds the bucket request up to a power of two, at least 2: 100 becomes 128, and load factor 3
// makes the capacity 384. An existing bucket array is not released, so a table in use goes through
// kwHashDestroy first.
void kwHashInit(kw_hash_table* t, int buckets, int load_factor, int link_offset, kw_hash_compare compare,
                kw_hash_function hash) {
  if (!t) return;
  if (buckets <= 0) buckets = 64;
  int count = 2;
  while (count < buckets) count *= 2;
  if (load_factor <= 0) load_factor = 3;
  t->bucket_count = count;
  t->capacity = count * load_factor;
  t->entries = 0;
  t->link_offset = link_offset;
  t->compare = compare;
  t->hash = hash;
  t->observer = nullptr;
  t->mask = static_cast<unsigned>(count - 1);
  // kwHashString shifts by this amount and then masks, which selects the bits just below bit 30:
  // 64 buckets give shift 24 and use bits 24 to 29.
  t->shift = static_cast<int16_t>(30 - log2_of(count));
  t->open_iterators = 0;
  t->remembered = nullptr;
  t->buckets = static_cast<void**>(kwCalloc(static_cast<size_t>(count), sizeof(void*)));
}

// Only the bucket array is freed; entries and the table struct stay with the caller. The null
// buckets pointer makes usable() refuse the table until it is initialised again.
void kwHashDestroy(kw_hash_table* t) {
  if (!t) return;
  kwFree(t->buckets);
  t->buckets = nullptr;
  t->bucket_count = 0;
  t->entries = 0;
  t->open_iterators = 0;
  t->remembered = nullptr;
}

// On a duplicate nothing is linked and the caller gets back its own entry, not the stored one. A
// null entry or unusable table also yields null.
void* kwHashAdd(kw_hash_table* t, void* entry) {
  if (!usable(t) || !entry) return nullptr;
  void** slot = &t->buckets[bucket_of(t, entry)];
  for (void* e = *slot; e; e = link_of(t, e))
    if (t->compare(e, entry)) return entry;
  link_of(t, entry) = *slot;
  *slot = entry;
  ++t->entries;
  grow_if_full(t);
  return nullptr;
}

void* kwHashRemove(kw_hash_table* t, const void* probe) {
  if (!usable(t) || !probe) return nullptr;
  void** slot = &t->buckets[bucket_of(t, probe)];
  void* before = nullptr;
  for (void* e = *slot; e; before = e, e = link_of(t, e)) {
    if (!t->compare(e, probe)) continue;
    if (before) {
      // The observer runs before the link changes and still sees the whole chain. Removing a
      // chain's head rewrites no other entry's link, so it is not announced.
      if (t->observer) t->observer(2, t, before);
      link_of(t, before) = link_of(t, e);
    } else {
      *slot = link_of(t, e);
    }
    --t->entries;
    return e;
  }
  return nullptr;
}

void* kwHashReplace(kw_hash_table* t, void* entry) {
  if (!usable(t) || !entry) return nullptr;
  void** slot = &t->buckets[bucket_of(t, entry)];
  void* before = nullptr;
  for (void* e = *slot; e; before = e, e = link_of(t, e)) {
    if (!t->compare(e, entry)) continue;
    // The new entry takes over the old one's position and successor, so the count stays the same
    // and no growth check is needed.
    link_of(t, entry) = link_of(t, e);
    if (before) {
      if (t->observer) t->observer(2, t, before);
      link_of(t, before) = entry;
    } else {
      *slot = entry;
    }
    return e;
  }
  link_of(t, entry) = *slot;
  *slot = entry;
  ++t->entries;
  grow_if_full(t);
  return nullptr;
}

void* kwHashFind(kw_hash_table* t, const void* probe) {
  if (!usable(t) || !probe) return nullptr;
  void** slot = &t->buckets[bucket_of(t, probe)];
  for (void* e = *slot; e; e = link_of(t, e)) {
    if (t->compare(e, probe)) {
      t->remembered = nullptr;
      return e;
    }
  }
  // Stores the bucket's address, which stays valid while the chain changes and goes stale only
  // when the bucket array is replaced.
  t->remembered = slot;
  return nullptr;
}

void* kwHashInsert(kw_hash_table* t, void* entry) {
  if (!usable(t) || !entry) return nullptr;
  if (!t->remembered) return entry;
  // Neither hashes nor compares: the entry must match the probe of the preceding fruitless find,
  // otherwise it lands in a bucket where lookups will not reach it.
  link_of(t, entry) = *t->remembered;
  *t->remembered = entry;
  ++t->entries;
  grow_if_full(t);
  return nullptr;
}

void kwHashGrow(kw_hash_table* t) {
  if (!t || t->bucket_count <= 0 || !t->buckets) return;
  if (t->capacity <= 0) t->capacity = 3 * t->bucket_count;
  if (t->observer) t->observer(0, t, nullptr);
  void** old = t->buckets;
  int old_count = t->bucket_count;
  t->bucket_count *= 4;
  t->capacity *= 4;
  // Four times the buckets means two more mask bits, so the shift drops by two and kwHashString
  // still takes its top bit from bit 29. Both must be set before the loop, since rehashing reads
  // them through the table.
  t->shift = static_cast<int16_t>(t->shift - 2);
  t->mask = static_cast<unsigned>(t->bucket_count - 1);
  t->buckets = static_cast<void**>(kwCalloc(static_cast<size_t>(t->bucket_count), sizeof(void*)));
  t->remembered = nullptr;
  for (int i = 0; i < old_count; ++i) {
    for (void* e = old[i]; e;) {
      // Saved first because pushing the entry onto its new chain overwrites its link.
      void* next = link_of(t, e);
      void** slot = &t->buckets[bucket_of(t, e)];
      link_of(t, e) = *slot;
      *slot = e;
      e = next;
    }
  }
  if (t->observer) t->observer(1, t, nullptr);
  kwFree(old);
}

kw_hash_iterator* kwHashIterNew(kw_hash_table* t) {
  kw_hash_iterator* it = static_cast<kw_hash_iterator*>(kwAlloc(sizeof(kw_hash_iterator)));
  it->table = t;
  it->spare = nullptr;
  it->bucket = 0;
  it->current = usable(t) ? t->buckets[0] : nullptr;
  if (t) ++t->open_iterators;
  return it;
}

bool kwHashIterNext(kw_hash_iterator* it, void** entry) {
  if (!it || !usable(it->table)) return false;
  kw_hash_table* t = it->table;
  while (!it->current) {
    if (++it->bucket >= t->bucket_count) return false;
    it->current = t->buckets[it->bucket];
  }
  if (entry) *entry = it->current;
  // Stepping on before returning means the caller may remove the entry it was just given. The
  // iterator already holds the following entry, which must therefore stay in place.
  it->current = link_of(t, it->current);
  return true;
}

void kwHashIterFree(kw_hash_iterator* it) {
  if (!it) return;
  if (it->table) --it->table->open_iterators;
  kwFree(it);
}

int kwHashString(const char* text, const kw_hash_table* t) {
  if (!text || !t) return 0;
  int32_t h = 0;
  for (const signed char* c = reinterpret_cast<const signed char*>(text); *c; ++c)
    h = (h >> 13) ^ static_cast<int32_t>(static_cast<uint32_t>(h) << 7) ^ *c;
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(h) * 1103515245u);
  return (product >> t->shift) & static_cast<int32_t>(t->mask);
}

// Takes two characters per round with differing mixes and stops if the text ends between them. For
// "a" h is 97, the product 65092335, and folding in its top bits gives 65092383, which is bucket
// 799 of 1024.
int kwStringHash(const char* text) {
  if (!text) return 0;
  int32_t h = 0;
  const signed char* c = reinterpret_cast<const signed char*>(text);
  while (*c) {
    h = static_cast<int32_t>(static_cast<uint32_t>(h) << 3) ^ *c++;
    if (!*c) break;
    h = (h >> 19) ^ static_cast<int32_t>(static_cast<uint32_t>(h) << 3) ^ *c++;
  }
  h = static_cast<int32_t>(static_cast<uint32_t>(h) * 671055u);
  return h ^ (h >> 17);
}

int kwHashWords(int a, int b) {
  int32_t x = a ^ b;
  x ^= x >> 16;
  return (x >> 9) ^ x;
}

// Walks the whole table and reports through kwWarn. Overfull buckets are only reported; false
// comes from pending growth, a bad size, a misplaced entry or a wrong total. A table without
// buckets passes.
bool kwHashCheck(kw_hash_table* t, const char* name, kw_hash_describer describe) {
  if (!usable(t)) return true;
  KW_AT(".\\fwHash\\HashCheck");
  kwReportLocation.line = 0;
  bool good = true;
  if (t->entries > t->capacity) {
    kwWarn("hash %s has %d entries & needs reorg\n", name, t->entries);
    good = false;
  }
  // Four times the average chain, rounded up, plus 15: 192 entries in 64 buckets allow 12 + 15 =
  // 27.
  long limit = t->bucket_count ? (4L * t->entries + t->bucket_count - 1) / t->bucket_count + 15 : 1;
  if (t->bucket_count - 1 != static_cast<int>(t->mask) || (t->bucket_count & (t->bucket_count - 1)) != 0) {
    kwWarn("hash %s 0x%lx size is bad -- %ld\n", name, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(t)),
           static_cast<long>(t->bucket_count));
    return false;
  }
  long counted = 0;
  long remembered_bucket[10], remembered_count[10];
  int remembered = 0;
  bool remembering = true;
  int reports = 0;
  auto report = [&](long bucket, long count, long over) {
    if (reports < 4) {
      if (reports == 0) kwWarn(" hashtable buckets are not uniformly used\n");
      kwWarn("%s[%ld] is too full -- %ld > %ld entries\n", name, bucket, count, over);
    }
    ++reports;
  };
  for (int i = 0; i < t->bucket_count; ++i) {
    long in_bucket = 0;
    for (void* e = t->buckets[i]; e; e = link_of(t, e)) {
      if (in_bucket == 1001) break;
      ++in_bucket;
      unsigned should = bucket_of(t, e);
      if (should != static_cast<unsigned>(i)) {
        char text[256];
        if (describe)
          describe(e, text, sizeof text);
        else
          std::snprintf(text, sizeof text, "entry 0x%p\n", e);
        kwWarn("%s %s hash should be 0x%x not 0x%x\n", name, text, static_cast<unsigned>(i), should);
        good = false;
      }
    }
    if (in_bucket > 1000) in_bucket = 1000;
    counted += in_bucket;
    if (in_bucket <= limit) continue;
    if (in_bucket > 3 * limit || !remembering) {
      report(i, in_bucket, 3 * limit);
    } else if (remembered < 10) {
      // Up to ten moderately full buckets are held back without a message; they are reported only
      // when one more turns up.
      remembered_bucket[remembered] = i;
      remembered_count[remembered] = in_bucket;
      ++remembered;
    } else {
      for (int r = 0; r < 10; ++r) report(remembered_bucket[r], remembered_count[r], limit);
      remembering = false;
    }
  }
  if (counted != t->entries) {
    kwWarn("hash %s had %d entries not %d\n", name, static_cast<int>(counted), t->entries);
    good = false;
  }
  return good;
}

// ---- Permanent strings ------------------------------------------------------------

namespace {
constexpr size_t kChunkBytes = 16384;
constexpr size_t kLinkBytes = sizeof(void*);
const char static_empty[1] = {0};

kw_hash_table perm_table;
kw_page_map perm_pages;
char* chunk_next = nullptr;
size_t chunk_left = 0;
bool have_chunk = false;

const char* perm_text(const void* record) { return static_cast<const char*>(record) + kLinkBytes; }

int perm_compare(const void* entry, const void* probe) { return std::strcmp(perm_text(entry), perm_text(probe)) == 0; }
int perm_hash(const void* entry, const kw_hash_table*) { return kwStringHash(perm_text(entry)); }

void perm_describe(const void* entry, char* buffer, size_t size) {
  std::snprintf(buffer, size, "\"%s\" @ 0x%lx", perm_text(entry),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(perm_text(entry))));
}

void perm_setup() {
  if (!perm_table.buckets) kwHashInit(&perm_table, 1024, 4, 0, perm_compare, perm_hash);
}
}  // namespace

const char* kwPermStringLookup(const char* text, int create) {
  if (!text) return nullptr;
  if (!*text) return static_empty;
  perm_setup();
  // Hashes the bare text instead of building a record to probe with. This has to stay the same
  // function as perm_hash, or growth would move records to buckets this lookup does not search.
  unsigned bucket = static_cast<unsigned>(kwStringHash(text)) & perm_table.mask;
  for (void* e = perm_table.buckets[bucket]; e; e = link_of(&perm_table, e)) {
    const char* stored = perm_text(e);
    if (stored[0] == text[0] && std::strcmp(stored, text) == 0) return stored;
  }
  if (!create) return nullptr;
  size_t length = std::strlen(text);
  // The limit is that of a record with a 4-byte link: a 16376-byte record.
  size_t limit_size = (length + 5 + 3) / 4 * 4;
  if (limit_size > 16376) kwErrorExit("can't create a perm string of %d bytes\n", static_cast<int>(limit_size));
  // Rounding to whole links keeps the next record's link aligned: with 8-byte links "abc" needs 8
  // + 4 bytes and takes 16. The longest accepted text, 16371 characters, takes 16384, exactly one
  // chunk.
  size_t size = (length + 1 + kLinkBytes + kLinkBytes - 1) / kLinkBytes * kLinkBytes;
  if (size >= chunk_left) {
    size_t page = static_cast<size_t>(kwGetPageSize());
    if (page < 4096) page = 4096;
    if (!have_chunk) {
      pageMap(&perm_pages, static_cast<unsigned>(page));
      have_chunk = true;
    }
    // The rest of the previous chunk is abandoned.
    chunk_next = static_cast<char*>(kwMemAlign(page, kChunkBytes));
    chunk_left = kChunkBytes;
    for (size_t off = 0; off < kChunkBytes; off += page) kwPageMapSet(&perm_pages, chunk_next + off);
  }
  char* record = chunk_next;
  chunk_next += size;
  chunk_left -= size;
  // The text goes in before the growth check, because growing hashes the text of each linked
  // record. Growth rewrites links only, so addresses already handed out stay valid.
  std::memcpy(record + kLinkBytes, text, length + 1);
  link_of(&perm_table, record) = perm_table.buckets[bucket];
  perm_table.buckets[bucket] = record;
  ++perm_table.entries;
  grow_if_full(&perm_table);
  return record + kLinkBytes;
}

const char* kwPermString(const char* text) { return kwPermStringLookup(text, 1); }

// Null counts as permanent, as does the shared empty text. Otherwise the test works by page, so a
// pointer into the middle of a stored text also counts.
bool kwIsPermString(const char* text) {
  if (!text || text == static_empty) return true;
  if (!have_chunk) return false;
  return kwPageMapTest(&perm_pages, text) != 0;
}

int kwPermStringCount() { return perm_table.entries; }

bool kwPermStringCheck() { return kwHashCheck(&perm_table, "perm strings", perm_describe); }

bool kwDescribePermString(const void* address, void*, FILE* file) {
  if (!have_chunk || !kwPageMapTest(&perm_pages, address)) return false;
  if (file) std::fprintf(file, "perm-string\n");
  return true;
}

bool kwDumpPermStrings(FILE* file) {
  if (!file) file = stdout;
  for (int i = 0; perm_table.buckets && i < perm_table.bucket_count; ++i)
    for (void* e = perm_table.buckets[i]; e; e = link_of(&perm_table, e)) std::fprintf(file, "[%d] %s\n", i, perm_text(e));
  return true;
}

// Covers the permanent string table and nothing else.
bool kwCheckMemory() {
  if (kwPermStringCheck()) return true;
  kwFlushWarning();
  return false;
}

// ---- Page map -------------------------------------------------------------------------

struct kw_page_map_region {
  uint32_t high;
  unsigned char** top;
};

namespace {
constexpr size_t kLeafBytes = 512;
constexpr unsigned kLeafPages = kLeafBytes * 8;
// Recognised by its address, so it must never be written or freed: a bit set here would mark a
// page in every range that shares it.
unsigned char zero_leaf[kLeafBytes];

// A leaf covers 4096 pages. With 4 KiB pages that is 16 MiB, so 256 leaves span the 4 GiB region;
// from 1 MiB pages on, one leaf is enough.
int top_entries(unsigned shift) { return shift <= 20 ? 1 << (20 - shift) : 1; }

struct page_place {
  uint32_t high;
  uint32_t page;  // within the region
};

// Address 0x123456789 with shift 12 gives high 1 and page 0x23456, which the callers split into
// leaf 0x23 and bit 0x456, that is byte 138, bit 6.
page_place place_of(const kw_page_map* map, uintptr_t at) {
  uint64_t a = at;
  return {static_cast<uint32_t>(a >> 32), static_cast<uint32_t>((a & 0xFFFFFFFFu) >> map->shift)};
}

kw_page_map_region* find_region(const kw_page_map* map, uint32_t high) {
  for (int i = 0; i < map->region_count; ++i)
    if (map->regions[i].high == high) return &map->regions[i];
  return nullptr;
}

kw_page_map_region* add_region(kw_page_map* map, uint32_t high) {
  kw_page_map_region* r = find_region(map, high);
  if (r) return r;
  int n = map->region_count;
  // The first region needs kwAlloc because kwRealloc refuses a null block.
  map->regions = static_cast<kw_page_map_region*>(
      n ? kwRealloc(map->regions, sizeof(kw_page_map_region) * (n + 1)) : kwAlloc(sizeof(kw_page_map_region)));
  int at = n;
  // Shifts higher regions up one place to keep the ascending order on which kwPageMapNext relies.
  while (at > 0 && map->regions[at - 1].high > high) {
    map->regions[at] = map->regions[at - 1];
    --at;
  }
  int entries = top_entries(map->shift);
  map->regions[at].high = high;
  map->regions[at].top = static_cast<unsigned char**>(kwAlloc(sizeof(unsigned char*) * entries));
  for (int i = 0; i < entries; ++i) map->regions[at].top[i] = zero_leaf;
  map->region_count = n + 1;
  return &map->regions[at];
}

uintptr_t page_start(const kw_page_map* map, uint32_t high, uint64_t page) {
  return static_cast<uintptr_t>((static_cast<uint64_t>(high) << 32) | (page << map->shift));
}
}  // namespace

void pageMap(kw_page_map* map, unsigned page_size) {
  unsigned shift = 0;
  while (shift < 32 && (1u << shift) < page_size) ++shift;
  if (page_size == 0 || (1u << shift) != page_size || shift < 8 || shift >= 24)
    kwErrorExit("pageMap: bad page size %d\n", static_cast<int>(page_size));
  map->page_size = page_size;
  map->shift = shift;
  map->region_count = 0;
  map->regions = nullptr;
}

int kwPageMapTest(const kw_page_map* map, const void* address) {
  if (!map || !map->page_size) return 0;
  page_place p = place_of(map, reinterpret_cast<uintptr_t>(address));
  kw_page_map_region* r = find_region(map, p.high);
  if (!r) return 0;
  unsigned char* leaf = r->top[p.page / kLeafPages];
  unsigned bit = p.page % kLeafPages;
  return (leaf[bit / 8] >> (bit % 8)) & 1;
}

void kwPageMapSet(kw_page_map* map, const void* address) {
  if (!map || !map->page_size) return;
  page_place p = place_of(map, reinterpret_cast<uintptr_t>(address));
  kw_page_map_region* r = add_region(map, p.high);
  unsigned char*& leaf = r->top[p.page / kLeafPages];
  // The first mark in a leaf's range replaces the shared leaf by a private one; leaf is a
  // reference, so the top table is updated. kwAllocBytes does not clear memory, hence the memset.
  if (leaf == zero_leaf) {
    leaf = static_cast<unsigned char*>(kwAllocBytes(kLeafBytes));
    std::memset(leaf, 0, kLeafBytes);
  }
  unsigned bit = p.page % kLeafPages;
  leaf[bit / 8] = static_cast<unsigned char>(leaf[bit / 8] | (1u << (bit % 8)));
}

void kwPageMapClear(kw_page_map* map, const void* address) {
  if (!map || !map->page_size) return;
  page_place p = place_of(map, reinterpret_cast<uintptr_t>(address));
  kw_page_map_region* r = find_region(map, p.high);
  if (!r) return;
  unsigned char* leaf = r->top[p.page / kLeafPages];
  if (leaf == zero_leaf) return;
  unsigned bit = p.page % kLeafPages;
  leaf[bit / 8] = static_cast<unsigned char>(leaf[bit / 8] & ~(1u << (bit % 8)));
}

// Feeding each result back in visits the marked pages in ascending order.
void* kwPageMapNext(const kw_page_map* map, const void* address) {
  if (!map || !map->page_size) return nullptr;
  page_place p = place_of(map, reinterpret_cast<uintptr_t>(address));
  uint64_t pages_per_region = uint64_t{1} << (32 - map->shift);
  for (int i = 0; i < map->region_count; ++i) {
    const kw_page_map_region& r = map->regions[i];
    if (r.high < p.high) continue;
    uint64_t from = r.high == p.high ? uint64_t{p.page} + 1 : 0;
    while (from < pages_per_region) {
      unsigned char* leaf = r.top[from / kLeafPages];
      if (leaf == zero_leaf) {
        from = (from / kLeafPages + 1) * kLeafPages;
        continue;
      }
      unsigned bit = static_cast<unsigned>(from % kLeafPages);
      if (bit % 8 == 0 && leaf[bit / 8] == 0) {
        from += 8;
        continue;
      }
      if ((leaf[bit / 8] >> (bit % 8)) & 1) return reinterpret_cast<void*>(page_start(map, r.high, from));
      ++from;
    }
  }
  return nullptr;
}

void kwPageMapDestroy(kw_page_map* map) {
  if (!map) return;
  int entries = top_entries(map->shift);
  for (int i = 0; i < map->region_count; ++i) {
    for (int k = 0; k < entries; ++k)
      if (map->regions[i].top[k] != zero_leaf) kwFree(map->regions[i].top[k]);
    kwFree(map->regions[i].top);
  }
  kwFree(map->regions);
  map->regions = nullptr;
  map->region_count = 0;
  // With page size 0 the other calls treat the map as unset until pageMap runs again.
  map->page_size = 0;
  map->shift = 0;
}

int kwPageMapTopEntries(const kw_page_map* map) { return map && map->page_size ? top_entries(map->shift) : 0; }
