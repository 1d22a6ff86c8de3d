#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "geometry/boolean/bm.h"
#include "geometry/boolean/eman.h"
#include "geometry/boolean/radix_sort.h"
#include "geometry/boolean/sla.h"
#include "support/temp_folder.h"

namespace {

// The scratch folder the engine spills into for one test; it must be empty
// again when the test ends: every spill file is gone.
struct spill_folder {
  std::string path = make_temp_folder("kv_eman_").string();
  spill_folder() { setenv("DRCTEMPDIR", path.c_str(), 1); }
  ~spill_folder() {
    unsetenv("DRCTEMPDIR");
    EXPECT_EQ(rmdir(path.c_str()), 0) << "spill files left in " << path;
  }
  spill_folder(const spill_folder&) = delete;
  spill_folder& operator=(const spill_folder&) = delete;
};

eman_edge record(int i) {
  eman_edge e{};
  e.x1 = i * 3;
  e.y1 = 1000 - i;
  e.x2 = i * 3 + 7;
  e.y2 = (i % 5 == 0) ? 100000 : 1000 - i;
  e.serial = i;
  e.ptr = 7;
  e.node = static_cast<uint32_t>(i / 10);
  e.type = static_cast<uint32_t>(i % 11);
  return e;
}

bool same(const eman_edge& a, const eman_edge& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.serial == b.serial && a.ptr == b.ptr &&
         a.node == b.node && a.type == b.type;
}

TEST(EdgeManager, BlockPackingRoundTrips) {
  std::vector<eman_edge> in;
  for (int i = 0; i < EMAN_BLOCK_RECORDS; ++i) in.push_back(record(i));
  std::vector<unsigned char> packed(EMAN_BUFFER_BYTES);
  int size = emanCompress(in.data(), static_cast<int>(in.size()), packed.data(), EMAN_PACKED_LIMIT);
  ASSERT_GT(size, 0);
  EXPECT_LT(size, 29 * EMAN_BLOCK_RECORDS / 2);  // neighbouring records pack small
  std::vector<eman_edge> out(EMAN_BLOCK_RECORDS);
  ASSERT_EQ(emanDecompress(packed.data(), size, out.data(), EMAN_BUFFER_BYTES), EMAN_BLOCK_RECORDS);
  for (int i = 0; i < EMAN_BLOCK_RECORDS; ++i) ASSERT_TRUE(same(in[i], out[i])) << i;
}

TEST(EdgeManager, SpilledLayerReadsBackBothWaysAndLeavesNoFiles) {
  spill_folder folder;
  engineInit();
  emanSetSpillThreshold(2000);
  eman_layer* l = emanNewLayer();
  for (int i = 0; i < 2001; ++i) {
    eman_edge e = record(i);
    emanWrite(l, &e);
  }
  EXPECT_EQ(emanSpillFileCount(), 0);  // 2,001 records stay in memory
  for (int i = 2001; i < 5000; ++i) {
    eman_edge e = record(i);
    emanWrite(l, &e);
  }
  EXPECT_GT(emanSpillFileCount(), 0);
  emanRewind(l, 0);
  int i = 0;
  while (const eman_edge* e = emanRead(l)) ASSERT_TRUE(same(*e, record(i++)));
  EXPECT_EQ(i, 5000);
  emanRewind(l, 1);
  while (const eman_edge* e = emanRead(l)) ASSERT_TRUE(same(*e, record(--i)));
  EXPECT_EQ(i, 0);
  emanFreeLayer(l);
  EXPECT_EQ(emanSpillFileCount(), 0);
}

// Records handed over to an empty layer stay in memory past the spill
// threshold; the layer must still read both ways, take later writes in
// their place, sort in another order and move to another layer.
TEST(EdgeManager, HandedOverLayerStaysInMemoryAndActsLikeAnyOther) {
  spill_folder folder;
  engineInit();
  emanSetSpillThreshold(2000);
  std::vector<eman_edge> recs;
  for (int i = 4999; i >= 0; --i) recs.push_back(record(i));
  auto read_all = [](eman_layer* l, int direction) {
    std::vector<eman_edge> out;
    emanRewind(l, direction);
    while (const eman_edge* e = emanRead(l)) out.push_back(*e);
    return out;
  };
  auto serials = [](const std::vector<eman_edge>& v) {
    std::vector<int> s;
    for (const eman_edge& e : v) s.push_back(e.serial);
    return s;
  };
  std::vector<int> up(5000), down(5000);
  for (int i = 0; i < 5000; ++i) up[i] = i, down[i] = 4999 - i;

  eman_layer* l = emanNewLayer();
  emanWriteSorted(l, recs.data(), recs.size());
  EXPECT_EQ(emanSpillFileCount(), 0);
  EXPECT_EQ(emanLayerEdgeCount(l), 5000);
  emanSortLayer(l);
  EXPECT_EQ(serials(read_all(l, 0)), up);
  EXPECT_EQ(serials(read_all(l, 1)), down);

  // A record written later, ahead of the others, still sorts into place.
  eman_layer* more = emanNewLayer();
  std::vector<eman_edge> copy = recs;
  emanWriteSorted(more, copy.data(), copy.size());
  eman_edge early = record(0);
  early.x1 = -10;
  early.serial = -1;
  emanWrite(more, &early);
  emanSortLayer(more);
  std::vector<int> with_early = up;
  with_early.insert(with_early.begin(), -1);
  EXPECT_EQ(serials(read_all(more, 0)), with_early);

  // Another order: greatest start first.
  eman_layer* other = emanNewLayer();
  copy = recs;
  emanWriteSorted(other, copy.data(), copy.size());
  emanSort(other, [](const eman_edge* a, const eman_edge* b) { return -emanEdgeCompare(a, b); }, nullptr);
  EXPECT_EQ(serials(read_all(other, 0)), down);

  eman_layer* to = emanNewLayer();
  emanMove(l, to);
  EXPECT_EQ(emanLayerEdgeCount(l), -1);
  EXPECT_EQ(serials(read_all(to, 0)), up);
  EXPECT_EQ(emanSpillFileCount(), 0);
  for (eman_layer* k : {l, more, other, to}) emanFreeLayer(k);
}

TEST(EdgeManager, SortOnDiskMatchesSortInMemory) {
  spill_folder folder;
  engineInit();
  eman_layer* mem = emanNewLayer();
  eman_layer* disk = emanNewLayer();
  emanSetSpillThreshold(1000000);
  unsigned seed = 7;
  std::vector<eman_edge> recs;
  for (int i = 0; i < 6000; ++i) {
    seed = seed * 1103515245u + 12345u;
    eman_edge e = record(static_cast<int>(seed % 100000));
    recs.push_back(e);
    emanWrite(mem, &e);
  }
  emanSetSpillThreshold(2000);
  for (const eman_edge& e : recs) emanWrite(disk, &e);
  emanSortLayer(mem);
  emanSortLayer(disk);
  emanRewind(mem, 0);
  emanRewind(disk, 0);
  int n = 0;
  const eman_edge* prev = nullptr;
  eman_edge last{};
  while (const eman_edge* a = emanRead(mem)) {
    const eman_edge* b = emanRead(disk);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(same(*a, *b));
    if (prev) {
      ASSERT_LE(emanEdgeCompare(&last, a), 0);
    }
    last = *a;
    prev = &last;
    ++n;
  }
  EXPECT_EQ(n, 6000);
  emanFreeLayer(mem);
  emanFreeLayer(disk);
}

// A layer found in order skips its sort; one record out of place, at the
// end or the start, must still bring the sort, in memory and spilled, and
// records handed over unsorted come back in order.
TEST(EdgeManager, LayersWrittenInOrderOrNotReadBackSorted) {
  spill_folder folder;
  engineInit();
  std::vector<eman_edge> sorted;
  for (int i = 0; i < 5000; ++i) sorted.push_back(record(i));
  std::sort(sorted.begin(), sorted.end(),
            [](const eman_edge& a, const eman_edge& b) { return emanEdgeCompare(&a, &b) < 0; });
  std::vector<eman_edge> last_early = sorted, first_late = sorted;
  std::rotate(last_early.rbegin(), last_early.rbegin() + 1, last_early.rend());
  std::rotate(first_late.begin(), first_late.begin() + 1, first_late.end());
  std::vector<eman_edge> shuffled = sorted;
  std::reverse(shuffled.begin(), shuffled.end());
  struct written {
    const char* name;
    const std::vector<eman_edge>* records;
    bool handed_over;  // through emanWriteSorted
  };
  const written cases[] = {{"in order", &sorted, false},
                           {"last record first", &last_early, false},
                           {"first record last", &first_late, false},
                           {"reversed, handed over", &shuffled, true}};
  for (int threshold : {1000000, 2000}) {
    for (const written& c : cases) {
      emanSetSpillThreshold(threshold);
      eman_layer* l = emanNewLayer();
      std::vector<eman_edge> copy = *c.records;
      if (c.handed_over)
        emanWriteSorted(l, copy.data(), copy.size());
      else
        for (const eman_edge& e : copy) emanWrite(l, &e);
      emanSortLayer(l);
      size_t n = 0;
      while (const eman_edge* e = emanRead(l)) {
        ASSERT_LT(n, sorted.size());
        ASSERT_TRUE(same(*e, sorted[n])) << c.name << " threshold " << threshold << " record " << n;
        ++n;
      }
      EXPECT_EQ(n, sorted.size()) << c.name;
      emanFreeLayer(l);
    }
  }
  emanSetSpillThreshold(2000);
}

// Records handed over in large numbers sort on their leading fields a byte
// at a time and then by the whole record: many records sharing a start,
// starts far apart and on both sides of zero, must come back in the
// engine's edge order, in memory and spilled.
TEST(EdgeManager, LargeHandedOverLayersSortByWholeRecord) {
  spill_folder folder;
  engineInit();
  const int32_t xs[] = {-2147483000, -70000, -1, 0, 5, 65536, 2147483000};
  const int32_t ys[] = {-2147483000, -300, 0, 1, 256, 2147483000};
  unsigned seed = 11;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  std::vector<eman_edge> recs;
  for (int i = 0; i < 3000; ++i) {
    eman_edge e{};
    e.x1 = xs[next(7)];
    e.y1 = ys[next(6)];
    e.x2 = e.x1 + 1 + static_cast<int32_t>(next(3));
    e.y2 = e.y1 + static_cast<int32_t>(next(5)) - 2;
    e.type = next(2);
    e.serial = static_cast<int32_t>(next(4));
    e.node = next(3);
    e.ptr = next(2);
    recs.push_back(e);
  }
  std::vector<eman_edge> expected = recs;
  std::sort(expected.begin(), expected.end(), [](const eman_edge& a, const eman_edge& b) {
    int c = emanEdgeCompare(&a, &b);
    return c != 0 ? c < 0 : a.ptr < b.ptr;
  });
  for (int threshold : {1000000, 2000}) {
    emanSetSpillThreshold(threshold);
    eman_layer* l = emanNewLayer();
    std::vector<eman_edge> copy = recs;
    emanWriteSorted(l, copy.data(), copy.size());
    emanSortLayer(l);
    size_t n = 0;
    while (const eman_edge* e = emanRead(l)) {
      ASSERT_LT(n, expected.size());
      ASSERT_TRUE(same(*e, expected[n])) << "threshold " << threshold << " record " << n;
      ++n;
    }
    EXPECT_EQ(n, expected.size());
    emanFreeLayer(l);
  }
  emanSetSpillThreshold(2000);
}

// The byte-at-a-time sort packs each key's two words by their spreads: it
// must order as the plain key does and keep equal keys in their order,
// whether the words are all equal, close together or spread over the
// whole range.
TEST(EngineSorts, ByteSortOrdersLikeTheKeyAndKeepsTies) {
  struct item {
    uint64_t key;
    int order;  // position before sorting
  };
  struct spread {
    uint32_t hi_base, hi_range, lo_base, lo_range;
  };
  const spread cases[] = {
      {7, 1, 9, 1},                         // one key throughout
      {0x80000000u, 40, 0x7FFFFF00u, 600},  // a few bits in each word
      {0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu},     // both words over their whole range
      {0xFFFFFFF0u, 16, 0, 1},              // high words only, at the top
  };
  unsigned seed = 5;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 4) ^ (seed << 20);
  };
  for (const spread& c : cases) {
    for (size_t n : {size_t{1}, size_t{2}, size_t{63}, size_t{700}}) {
      std::vector<item> items, spare;
      for (size_t i = 0; i < n; ++i) {
        // Every key drawn twice on average, so that ties are common.
        uint64_t hi = c.hi_base + next() % c.hi_range, lo = c.lo_base + next() % c.lo_range;
        if (i > 0 && next() % 2) hi = items[next() % i].key >> 32, lo = static_cast<uint32_t>(items[i - 1].key);
        items.push_back({hi << 32 | lo, static_cast<int>(i)});
      }
      std::vector<item> expected = items;
      std::stable_sort(expected.begin(), expected.end(), [](const item& a, const item& b) { return a.key < b.key; });
      radixSortByKey(items, spare, [](const item& t) { return t.key; });
      ASSERT_EQ(items.size(), n);
      for (size_t i = 0; i < n; ++i) {
        ASSERT_EQ(items[i].key, expected[i].key) << "spread " << (&c - cases) << " n " << n << " at " << i;
        ASSERT_EQ(items[i].order, expected[i].order) << "spread " << (&c - cases) << " n " << n << " at " << i;
      }
    }
  }
}

TEST(EngineMemory, BlockSizesAndHeapGrowth) {
  bm_header h;
  bmCreate(&h, 64, 200);
  EXPECT_EQ(h.per_block, 255);
  EXPECT_EQ(h.block_size, 16328);
  bmDestroy(&h);
  bm_heap heap;
  ASSERT_TRUE(bmHeapInit(&heap, 4, [](const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  }));
  int v[6] = {5, 3, 9, 1, 7, 2};
  for (int& x : v) bmHeapPush(&heap, &x);
  int out[6];
  for (int& o : out) o = *static_cast<int*>(bmHeapPop(&heap));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[5], 9);
  EXPECT_TRUE(bmHeapEmpty(&heap));
  bmHeapFree(&heap);
}

}  // namespace
