#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/memory_groups.h"
#include "support/capture.h"

namespace {

const std::string kNotFound = "# Error: Freed data is not found in memory group. memFreeToGroup()\n";

// A group made for one test and freed with it.
struct scoped_group {
  explicit scoped_group(const char* name) : g(memCreateGroup(name)) {}
  ~scoped_group() { memFreeGroup(g); }
  memGroup* g;
};

TEST(MemoryGroup, AllocationRoundsToFourAndIsCounted) {
  scoped_group sg("rounding");
  long long before = memGroupBytes(sg.g), total = memPackageBytes();
  auto* first = static_cast<unsigned char*>(memGroupAlloc(5, sg.g));
  long long with_tracking = memGroupBytes(sg.g) - before;
  EXPECT_GT(with_tracking, 8) << "the first block also brings the group's first tracking block";
  EXPECT_EQ(memPackageBytes() - total, with_tracking);
  long long mid = memGroupBytes(sg.g);
  auto* second = static_cast<unsigned char*>(memGroupAlloc(5, sg.g));
  EXPECT_EQ(memGroupBytes(sg.g) - mid, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(first[i] | second[i], 0) << "blocks come zero-filled";
  EXPECT_EQ(memGroupAlloc(0, sg.g), nullptr);
  EXPECT_EQ(memGroupBytes(sg.g) - mid, 8);
  memFreeToGroup(second, sg.g);
  EXPECT_EQ(memGroupBytes(sg.g), mid);
}

TEST(MemoryGroup, ForeignOrRepeatedFreeIsReportedAndChangesNothing) {
  scoped_group a("a"), b("b");
  char* kept = static_cast<char*>(memGroupAlloc(16, a.g));
  std::strcpy(kept, "still here");
  char* block = static_cast<char*>(memGroupAlloc(16, a.g));
  char* other = static_cast<char*>(memGroupAlloc(16, b.g));
  int on_stack = 0;
  long long bytes_a = memGroupBytes(a.g), bytes_b = memGroupBytes(b.g);
  {
    // Before any successful free the group searches its tracking blocks.
    output_capture cap;
    memFreeToGroup(other, a.g);
    memFreeToGroup(&on_stack, a.g);
    EXPECT_EQ(cap.err(), kNotFound + kNotFound);
  }
  EXPECT_EQ(memGroupBytes(a.g), bytes_a);
  memFreeToGroup(block, a.g);
  EXPECT_EQ(memGroupBytes(a.g), bytes_a - 16);
  {
    // Now the group looks blocks up in its tree.
    output_capture cap;
    memFreeToGroup(block, a.g);
    memFreeToGroup(other, a.g);
    EXPECT_EQ(cap.err(), kNotFound + kNotFound);
  }
  EXPECT_EQ(memGroupBytes(a.g), bytes_a - 16);
  EXPECT_STREQ(kept, "still here");
  {
    output_capture cap;
    memFreeToGroup(other, b.g);
    memFreeToGroup(kept, a.g);
    EXPECT_EQ(cap.err(), "");
  }
  EXPECT_EQ(memGroupBytes(b.g), bytes_b - 16);
}

// Random allocations and frees, with foreign frees mixed in, against a model
// of the live blocks and their contents.
TEST(MemoryGroup, RandomAllocateAndFreeKeepsBlocksAndCounts) {
  scoped_group sg("random");
  std::mt19937 rng(7);
  struct live_block {
    unsigned char* p;
    size_t size;
    unsigned char fill;
  };
  std::vector<live_block> live;
  long long tracking_block = -1;
  int expected_errors = 0;
  output_capture cap;
  for (int step = 0; step < 6000; ++step) {
    int op = static_cast<int>(rng() % 10);
    long long before = memGroupBytes(sg.g);
    // Many blocks are held when the first free builds the group's tree.
    if (op < 6 || live.size() < 100) {
      size_t size = 1 + rng() % 40;
      auto* p = static_cast<unsigned char*>(memGroupAlloc(size, sg.g));
      auto fill = static_cast<unsigned char>(rng());
      std::memset(p, fill, size);
      live.push_back({p, size, fill});
      long long extra = memGroupBytes(sg.g) - before - static_cast<long long>((size + 3) / 4 * 4);
      if (extra != 0) {
        if (tracking_block < 0) tracking_block = extra;
        ASSERT_EQ(extra, tracking_block);
      }
    } else if (op < 9) {
      size_t i = rng() % live.size();
      live_block b = live[i];
      live[i] = live.back();
      live.pop_back();
      for (size_t k = 0; k < b.size; ++k) ASSERT_EQ(b.p[k], b.fill) << "block corrupted";
      memFreeToGroup(b.p, sg.g);
      ASSERT_EQ(before - memGroupBytes(sg.g), static_cast<long long>((b.size + 3) / 4 * 4));
    } else {
      unsigned char foreign[8];
      memFreeToGroup(foreign, sg.g);
      ++expected_errors;
      ASSERT_EQ(memGroupBytes(sg.g), before);
    }
  }
  // Every block still held goes back without complaint.
  for (const live_block& b : live) {
    for (size_t k = 0; k < b.size; ++k) ASSERT_EQ(b.p[k], b.fill);
    memFreeToGroup(b.p, sg.g);
  }
  std::string err = cap.err();
  size_t count = 0;
  for (size_t at = err.find(kNotFound); at != std::string::npos; at = err.find(kNotFound, at + 1))
    ++count;
  EXPECT_EQ(count, static_cast<size_t>(expected_errors));
  EXPECT_EQ(err.size(), count * kNotFound.size());
}

TEST(MemoryGroup, AllocatorsHandOutBlocksAndReuseFreedItems) {
  scoped_group sg("allocators");
  memAllocator* a = memCreateAllocator(sg.g, 12, 4, "items");
  std::vector<void*> items;
  for (int i = 0; i < 10; ++i) items.push_back(memAlloc(a));
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) ASSERT_NE(items[i], items[j]);
  long long reserved = 0, in_use = 0;
  EXPECT_EQ(memAllocatorUsage(a, &reserved, &in_use), 3);
  EXPECT_EQ(reserved, 12LL * a->item_size);
  EXPECT_EQ(in_use, 10LL * a->item_size);
  memFree(a, items[3]);
  memFree(a, items[7]);
  EXPECT_EQ(memAlloc(a), items[7]) << "the free list hands back the last freed item first";
  std::memset(items[3], 0xAB, 12);
  auto* cleared = static_cast<unsigned char*>(memAllocZero(a));
  EXPECT_EQ(static_cast<void*>(cleared), items[3]);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(cleared[i], 0);
  memAllocator* b = memCreateAllocator(sg.g, 8, 2, "second");
  memAlloc(b);
  EXPECT_EQ(memFreeAllocator(a), 0);
  EXPECT_EQ(memFreeAllocator(b), 0);
  // An allocator the group does not hold.
  memAllocator stray{};
  stray.group = sg.g;
  output_capture cap;
  EXPECT_EQ(memFreeAllocator(&stray), 1);
  EXPECT_EQ(cap.err(), "# Error: Could not find allocator to free.\n");
}

TEST(MemoryGroup, FreeingAllocatorsGivesEveryByteBack) {
  scoped_group sg("give back");
  memGroupAlloc(4, sg.g);  // the group's first tracking block
  long long before = memGroupBytes(sg.g);
  std::vector<memAllocator*> allocators;
  for (int i = 0; i < 6; ++i) {
    allocators.push_back(memCreateAllocator(sg.g, 4 + i, 3, "many"));
    for (int k = 0; k < 7 * i; ++k) memAlloc(allocators.back());
  }
  // Freed in an order that exercises both the list and the tree lookup.
  for (int i : {3, 0, 5, 1, 4, 2}) EXPECT_EQ(memFreeAllocator(allocators[static_cast<size_t>(i)]), 0);
  EXPECT_EQ(memGroupBytes(sg.g), before);
}

TEST(MemoryGroup, KeysGroupGroupsForFreeingTogether) {
  memInternName("package trees made");  // the package's own trees cost bytes once
  int key = memNewGroupKey();
  EXPECT_EQ(memCurrentGroupKey(), key);
  memGroup* one = memCreateGroup("one");
  memGroup* two = memCreateGroup("two");
  EXPECT_EQ(one->key, key);
  memGroupAlloc(100, one);
  memGroupAlloc(100, two);
  EXPECT_GT(memKeyBytes(key), 200);
  long long total = memPackageBytes();
  long long held = memKeyBytes(key);
  memFreeGroupsOfKey(key);
  EXPECT_EQ(memKeyBytes(key), 0);
  EXPECT_EQ(memCurrentGroupKey(), key - 1);
  EXPECT_LE(memPackageBytes(), total - held);
  output_capture cap;
  EXPECT_EQ(memFreeGroup(one), 1) << "already freed with its key";
  EXPECT_EQ(cap.err(), "# Error: Could not find group to free.\n");
}

TEST(MemoryGroup, InternedNamesAreShared) {
  std::string a = "shared name", b = "shared name";
  const char* first = memInternName(a.c_str());
  EXPECT_EQ(memInternName(b.c_str()), first);
  EXPECT_STREQ(first, "shared name");
  EXPECT_NE(memInternName("other"), first);
}

TEST(MemoryGroup, ReportsListGroupsAndAllocators) {
  scoped_group sg("reported");
  memCreateAllocator(sg.g, 16, 8, "cells");
  output_capture cap;
  memPrintGroup(sg.g);
  std::string err = cap.err();
  std::string head = "# Current memory used in memGroup " + std::to_string(sg.g->key) + "." +
                     std::to_string(sg.g->id) + " : reported = " +
                     std::to_string(memGroupBytes(sg.g)) + "\n";
  EXPECT_EQ(err.substr(0, head.size()), head);
  EXPECT_NE(err.find("\tAllocator : cells (id "), std::string::npos);
  EXPECT_NE(err.find("(itemSize, blockSize) = (16, 8)\n\t\t(freed items, totalBlocks) = (0, 0)\n"),
            std::string::npos);
}

TEST(MemoryGroup, ReportOfAllEndsWithThePackageTotal) {
  output_capture cap;
  memPrintAll();
  std::string err = cap.err();
  std::string tail = "# Current memory used in memorypackage = " + std::to_string(memPackageBytes()) + "\n";
  ASSERT_GE(err.size(), tail.size());
  EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
  EXPECT_NE(err.find(" : memPackageControlGroup = "), std::string::npos);
  EXPECT_NE(err.find(" : memPackageDataGroup = "), std::string::npos);
}

TEST(SortedIndex, FindsKeysSortedAndUnsorted) {
  scoped_group sg("index");
  ndx* index = nullptr;
  ASSERT_EQ(ndxCreate(&index, 3, sg.g), 0);
  int values[3];
  int keys[3] = {30, 10, 20};
  for (int i = 0; i < 3; ++i) {
    ndxSetKey(index, i, keys[i]);
    ndxSetValue(index, i, &values[i]);
  }
  void* v = nullptr;
  // Unsorted: a scan; a miss gives the item with the least compare result.
  EXPECT_EQ(ndxFindInt(&v, index, 10), 0);
  EXPECT_EQ(v, &values[1]);
  EXPECT_EQ(ndxFindInt(&v, index, 25), 1);
  EXPECT_EQ(v, &values[0]);
  ndxSort(index);
  EXPECT_EQ(ndxKeyOf(index, 0), 10);
  EXPECT_EQ(ndxFindInt(&v, index, 20), 0);
  EXPECT_EQ(v, &values[2]);
  EXPECT_EQ(ndxFindInt(&v, index, 25), 1);
  EXPECT_EQ(v, &values[0]) << "the value of the last item probed (key 30)";
  ndxFree(index);
  ndx* empty = nullptr;
  ndxCreate(&empty, 0, sg.g);
  v = nullptr;
  EXPECT_EQ(ndxFind(&v, empty, nullptr), 1);
  EXPECT_EQ(v, nullptr);
  ndxFree(empty);
}

TEST(SortedIndex, PointerKeysOrderByAddressOn64Bits) {
  // Keys that differ above bit 31: a 32-bit difference would order them wrongly.
  const intptr_t high = static_cast<intptr_t>(0x100000000LL);
  EXPECT_GT(ndxCompareKeys(high, 1), 0);
  EXPECT_LT(ndxCompareKeys(1, high), 0);
  EXPECT_GT(ndxCompareKeys(high + 0x10, high - 0x7FFFFFF0), 0);
  scoped_group sg("pointer keys");
  std::mt19937_64 rng(11);
  std::map<intptr_t, int> model;
  std::vector<int> values(400);
  ndx* index = nullptr;
  ndxCreate(&index, 400, sg.g);
  for (int i = 0; i < 400; ++i) {
    intptr_t key;
    do key = static_cast<intptr_t>(rng() & 0x7FFFFFFFFFF0LL);
    while (model.count(key));
    model[key] = i;
    ndxSetKey(index, i, key);
    ndxSetValue(index, i, &values[static_cast<size_t>(i)]);
  }
  ndxSort(index);
  for (const auto& [key, i] : model) {
    void* v = nullptr;
    ASSERT_EQ(ndxFind(&v, index, reinterpret_cast<const void*>(key)), 0);
    ASSERT_EQ(v, &values[static_cast<size_t>(i)]);
  }
  void* v = nullptr;
  EXPECT_EQ(ndxFind(&v, index, reinterpret_cast<const void*>(static_cast<intptr_t>(1))), 1);
  ndxFree(index);
}

TEST(MemoryPackage, RestartsAfterShutDown) {
  memGroup* g = memCreateGroup("before restart");
  memGroupAlloc(64, g);
  memFreePackage();
  EXPECT_EQ(memInitPackage(), 0);
  EXPECT_EQ(memInitPackage(), 0) << "a second start does nothing";
  int key = memCurrentGroupKey();
  EXPECT_EQ(key, 1);
  memGroup* again = memCreateGroup("after restart");
  EXPECT_NE(memGroupAlloc(8, again), nullptr);
  EXPECT_EQ(memFreeGroup(again), 0);
}

}  // namespace
