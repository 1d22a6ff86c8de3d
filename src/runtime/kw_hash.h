// Foundation hash tables (intrusive chains: each entry carries its own link
// field at a fixed offset; bucket counts are powers of two), permanent
// strings (interned texts that live for the whole run) and the page map (one
// bit per memory page, to recognise addresses of a kind).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct kw_hash_table;
// Non-zero when the table's entry and the probe are equal.
using kw_hash_compare = int (*)(const void* entry, const void* probe);
// Any int; the table masks it.
using kw_hash_function = int (*)(const void* entry, const kw_hash_table* table);
// Code 0 before growing, 1 after, 2 when the entry's link is about to
// change because the entry after it leaves the chain.
using kw_hash_observer = void (*)(int code, kw_hash_table* table, void* entry);

struct kw_hash_table {
  void** buckets = nullptr;
  int bucket_count = 0;
  int capacity = 0;
  int entries = 0;
  int link_offset = 0;
  kw_hash_compare compare = nullptr;
  kw_hash_function hash = nullptr;
  kw_hash_observer observer = nullptr;
  unsigned mask = 0;
  int16_t shift = 0;
  int16_t open_iterators = 0;
  void** remembered = nullptr;  // bucket slot of the last fruitless find
};

struct kw_hash_iterator {
  kw_hash_table* table;
  void* spare;
  void* current;
  int bucket;
};

// Requested buckets <= 0 means 64, load factor <= 0 means 3.
void kwHashInit(kw_hash_table* table, int buckets, int load_factor, int link_offset, kw_hash_compare compare,
                kw_hash_function hash);
void kwHashDestroy(kw_hash_table* table);
// Null when inserted; the entry itself when an equal one is present.
void* kwHashAdd(kw_hash_table* table, void* entry);
void* kwHashRemove(kw_hash_table* table, const void* probe);
// The replaced entry, or null when the entry was added.
void* kwHashReplace(kw_hash_table* table, void* entry);
void* kwHashFind(kw_hash_table* table, const void* probe);
// Inserts where the last fruitless find looked; without one, inserts nothing
// and returns the entry.
void* kwHashInsert(kw_hash_table* table, void* entry);
void kwHashGrow(kw_hash_table* table);
kw_hash_iterator* kwHashIterNew(kw_hash_table* table);
bool kwHashIterNext(kw_hash_iterator* iterator, void** entry);
void kwHashIterFree(kw_hash_iterator* iterator);
int kwHashString(const char* text, const kw_hash_table* table);
int kwStringHash(const char* text);
int kwHashWords(int a, int b);
// The describer writes a short text for an entry into the buffer.
using kw_hash_describer = void (*)(const void* entry, char* buffer, size_t size);
bool kwHashCheck(kw_hash_table* table, const char* name, kw_hash_describer describe);

const char* kwPermString(const char* text);
const char* kwPermStringLookup(const char* text, int create);
bool kwIsPermString(const char* text);
int kwPermStringCount();
bool kwPermStringCheck();
bool kwDescribePermString(const void* address, void* unused, FILE* file);
bool kwDumpPermStrings(FILE* file);
bool kwCheckMemory();

// Pages of 2^k bytes, 8 <= k < 24.  Each 4 GiB region of the address space
// that holds a marked page has a top table of 2^(20 - k) leaves (at least
// one) of 4096 bits; untouched leaves share one all-zero leaf.
struct kw_page_map_region;
struct kw_page_map {
  unsigned page_size = 0;
  unsigned shift = 0;
  int region_count = 0;
  kw_page_map_region* regions = nullptr;  // ascending high address bits
};
void pageMap(kw_page_map* map, unsigned page_size);
int kwPageMapTest(const kw_page_map* map, const void* address);
void kwPageMapSet(kw_page_map* map, const void* address);
void kwPageMapClear(kw_page_map* map, const void* address);
// The start of the first marked page after the address's page, or null.
void* kwPageMapNext(const kw_page_map* map, const void* address);
void kwPageMapDestroy(kw_page_map* map);
// Entries in each region's top table.
int kwPageMapTopEntries(const kw_page_map* map);
