// Foundation hash tables, permanent strings and the page map.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "runtime/kw.h"
#include "runtime/kw_hash.h"
#include "support/capture.h"

namespace {

// Table entry. The chain link sits in the middle, so the table must reach it through the offset
// given at initialisation and not assume that it comes first.
struct item {
  int value;
  item* link;  // the table's chain, deliberately not first
  std::string key;
};

// Returns nonzero for equal keys, the reverse of a three-way compare. The value is ignored, so
// entries with one key and different values count as duplicates.
int item_equal(const void* a, const void* b) {
  return static_cast<const item*>(a)->key == static_cast<const item*>(b)->key;
}
// Returns the full hash; the table reduces it to a bucket with its mask.
int item_hash(const void* e, const kw_hash_table*) { return kwStringHash(static_cast<const item*>(e)->key.c_str()); }

// The table links entries that the fixture owns, and the deque keeps their addresses fixed as more
// are made. Destroying at teardown also covers tests that already destroyed the table themselves.
struct KwHash : ::testing::Test {
  kw_hash_table table;
  std::deque<item> items;
  item* make(const std::string& key, int value = 0) {
    items.push_back(item{value, nullptr, key});
    return &items.back();
  }
  void init(int buckets, int load = 0) { kwHashInit(&table, buckets, load, offsetof(item, link), item_equal, item_hash); }
  void TearDown() override {
    kwHashDestroy(&table);
    // Takes and drops any warning text still pending, so that it cannot appear in a later test's
    // captured output.
    kwFree(kwTakeWarning());
  }
};

TEST_F(KwHash, BucketCountsShiftAndCapacity) {
  struct init_case {
    int asked, load, buckets, shift, capacity;
  };
  // Bucket counts round up to a power of two with a minimum of 2, and zero or negative requests
  // give 64. The shift is 30 minus the power, so 128 = 2^7 gives 23. Capacity is buckets times
  // load, with load 3 when none is given: 128 * 3 = 384.
  const init_case cases[] = {{100, 0, 128, 23, 384}, {0, 0, 64, 24, 192}, {1, 2, 2, 29, 4}, {-5, -1, 64, 24, 192},
                             {64, 4, 64, 24, 256}};
  for (const init_case& c : cases) {
    init(c.asked, c.load);
    EXPECT_EQ(table.bucket_count, c.buckets) << c.asked;
    EXPECT_EQ(table.shift, c.shift) << c.asked;
    EXPECT_EQ(table.capacity, c.capacity) << c.asked;
    EXPECT_EQ(table.mask, static_cast<unsigned>(c.buckets - 1)) << c.asked;
    kwHashDestroy(&table);
  }
}

TEST_F(KwHash, GrowsFourfoldAndKeepsEveryEntry) {
  // Gives 64 buckets with load 3, a capacity of 192.
  init(0);
  std::vector<int> observed;
  // The observer is a plain function pointer and cannot capture, so it reaches the local vector
  // through a static pointer.
  static std::vector<int>* seen;
  seen = &observed;
  table.observer = [](int code, kw_hash_table*, void*) { seen->push_back(code); };
  for (int i = 0; i < 192; ++i) EXPECT_EQ(kwHashAdd(&table, make("k" + std::to_string(i), i)), nullptr);
  // Reaching the capacity is enough to grow: the 192nd add takes the table from 64 to 256 buckets,
  // and 256 * 3 = 768 is the new capacity.
  EXPECT_EQ(table.bucket_count, 256);
  EXPECT_EQ(table.capacity, 768);
  EXPECT_EQ(table.shift, 22);
  // The one growth reports code 0 and then 1. The 192 adds report nothing themselves.
  EXPECT_EQ(observed, (std::vector<int>{0, 1}));
  for (int i = 0; i < 192; ++i) {
    // A lookup needs just a key to hash and compare, so a temporary entry on the stack serves as
    // the probe.
    item probe{0, nullptr, "k" + std::to_string(i)};
    item* found = static_cast<item*>(kwHashFind(&table, &probe));
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(found->value, i);
  }
  EXPECT_TRUE(kwHashCheck(&table, "grown", nullptr));
}

TEST_F(KwHash, InsertGoesWhereTheLastFruitlessFindLooked) {
  init(8);
  item* absent = make("absent");
  // Insert returns null on success and hands the entry back when refused. It does no search itself
  // and needs the bucket remembered by a failed find.
  EXPECT_EQ(kwHashInsert(&table, absent), absent);  // no find yet
  EXPECT_EQ(kwHashFind(&table, absent), nullptr);
  EXPECT_EQ(kwHashInsert(&table, absent), nullptr);
  EXPECT_EQ(kwHashFind(&table, absent), absent);
  // A successful find forgets the bucket; a fruitless one is used by every
  // insert after it, whatever the inserted entry's key.
  item* twin = make("absent", 2);
  // The find just above succeeded, so no bucket is remembered and the insert is refused.
  EXPECT_EQ(kwHashInsert(&table, twin), twin);
  item* other = make("other");
  EXPECT_EQ(kwHashFind(&table, other), nullptr);
  EXPECT_EQ(kwHashInsert(&table, other), nullptr);
  // Nothing compares keys here: a second "absent" entry goes into the bucket remembered for
  // "other". Callers must therefore insert just the entry they looked up last, or it lands in a
  // chain its hash does not lead to.
  EXPECT_EQ(kwHashInsert(&table, twin), nullptr);
  EXPECT_EQ(table.entries, 3);
  unsigned bucket = static_cast<unsigned>(item_hash(other, &table)) & table.mask;
  // Inserts go to the head of the chain, so the later entry points to the earlier one.
  EXPECT_EQ(table.buckets[bucket], twin);
  EXPECT_EQ(twin->link, other);
}

TEST_F(KwHash, AddRemoveReplaceAndIterate) {
  // Everything in one chain, so that entries sit at its head and inside it.
  kwHashInit(&table, 2, 100, offsetof(item, link), item_equal, [](const void*, const kw_hash_table*) { return 0; });
  item* a = make("a", 1);
  item* b = make("b", 2);
  item* c = make("c", 3);
  // New entries go to the chain's head, leaving it as c, b, a.
  for (item* e : {a, b, c}) EXPECT_EQ(kwHashAdd(&table, e), nullptr);
  item* dup = make("b", 20);
  // An equal key is refused: the rejected entry comes back and the count stays at 3.
  EXPECT_EQ(kwHashAdd(&table, dup), dup);
  EXPECT_EQ(table.entries, 3);

  std::vector<void*> relinked;
  static std::vector<void*>* changes;
  changes = &relinked;
  table.observer = [](int code, kw_hash_table*, void* e) {
    // Code 2 names an entry whose link was rewritten because its successor changed.
    if (code == 2) changes->push_back(e);
  };
  // The new entry takes the old one's place in the chain, so c must point to it and is announced.
  // The replaced entry is returned and the count does not change.
  EXPECT_EQ(kwHashReplace(&table, dup), b);  // the chain is c b a
  EXPECT_EQ(relinked, (std::vector<void*>{c}));
  EXPECT_EQ(table.entries, 3);
  item probe{0, nullptr, "b"};
  EXPECT_EQ(static_cast<item*>(kwHashFind(&table, &probe))->value, 20);
  item* fresh = make("d", 4);
  // With no equal entry to replace, the call adds at the head and returns null.
  EXPECT_EQ(kwHashReplace(&table, fresh), nullptr);
  EXPECT_EQ(table.entries, 4);

  std::set<int> values;
  kw_hash_iterator* it = kwHashIterNew(&table);
  // The table counts its open iterators, so each one obtained must be given back.
  EXPECT_EQ(table.open_iterators, 1);
  void* e;
  while (kwHashIterNext(it, &e)) values.insert(static_cast<item*>(e)->value);
  kwHashIterFree(it);
  EXPECT_EQ(table.open_iterators, 0);
  EXPECT_EQ(values, (std::set<int>{1, 20, 3, 4}));

  // Removing every entry of the chain d c b a.
  relinked.clear();
  // From d c b a, removing c relinks d, and removing a relinks the new b. Then d and b are each at
  // the head when removed, so no entry before them is announced.
  for (const char* k : {"c", "a", "d", "b"}) {
    item p{0, nullptr, k};
    item* gone = static_cast<item*>(kwHashRemove(&table, &p));
    ASSERT_NE(gone, nullptr) << k;
    EXPECT_EQ(gone->key, k);
    EXPECT_EQ(kwHashRemove(&table, &p), nullptr) << k;
  }
  EXPECT_EQ(table.entries, 0);
  EXPECT_TRUE(kwHashCheck(&table, "emptied", nullptr));
  // Each removal inside the chain announced the entry before it.
  EXPECT_EQ(relinked, (std::vector<void*>{fresh, dup}));

  kw_hash_table blank;
  // On a table that was never initialised, add returns null although nothing is stored, so null
  // alone does not prove that the entry went in.
  EXPECT_EQ(kwHashAdd(&blank, a), nullptr);
  EXPECT_EQ(kwHashFind(&blank, a), nullptr);
  EXPECT_EQ(kwHashFind(&table, nullptr), nullptr);
}

TEST_F(KwHash, CheckFindsMisplacedEntriesAndWrongCounts) {
  init(4);
  item* a = make("alpha");
  kwHashAdd(&table, a);
  output_capture cap;
  // Falsifies the recorded count, giving 2 against the 1 entry found by walking the chains; it is
  // restored before the next fault is set up.
  ++table.entries;
  EXPECT_FALSE(kwHashCheck(&table, "t", nullptr));
  --table.entries;
  // Move the entry into a bucket its hash does not lead to.
  unsigned right = static_cast<unsigned>(item_hash(a, &table)) & table.mask;
  // The mask wraps the last bucket round to the first, so the wrong bucket is always a valid one.
  unsigned wrong = (right + 1) & table.mask;
  table.buckets[right] = nullptr;
  table.buckets[wrong] = a;
  // The callback writes an entry's text into the given buffer for use in the report, here as
  // <alpha>.
  EXPECT_FALSE(kwHashCheck(&table, "t", [](const void* e, char* b, size_t n) {
    std::snprintf(b, n, "<%s>", static_cast<const item*>(e)->key.c_str());
  }));
  // Reports are held until flushed, so the output has to be read after this.
  kwFlushWarning();
  std::string out = cap.out();
  EXPECT_NE(out.find("hash t had 1 entries not 2\n"), std::string::npos) << out;
  char expected[80];
  // The first number is the bucket where the entry was found, the second the one its hash gives.
  std::snprintf(expected, sizeof expected, "t <alpha> hash should be 0x%x not 0x%x\n", wrong, right);
  EXPECT_NE(out.find(expected), std::string::npos) << out;
}

TEST_F(KwHash, CheckReportsCrowdedBucketsButStillPasses) {
  // Eleven crowded buckets of 52 entries: the limit is 4 * 572 / 64 + 15 = 51.
  kwHashInit(&table, 64, 100, offsetof(item, link), item_equal,
             [](const void* e, const kw_hash_table*) { return static_cast<const item*>(e)->value % 11; });
  // 572 entries over 11 hash values put 52 in each of buckets 0 to 10. The load of 100 gives a
  // capacity of 6400, so the table does not grow and spread them. In the limit, 2288 / 64 = 35.75
  // counts as 36.
  for (int i = 0; i < 11 * 52; ++i) kwHashAdd(&table, make("k" + std::to_string(i), i));
  output_capture cap;
  // Crowding slows lookups but breaks nothing, so it is reported while the check still returns
  // true.
  EXPECT_TRUE(kwHashCheck(&table, "t", nullptr));
  kwFlushWarning();
  // The first ten are held back until the eleventh; only four reports print.
  EXPECT_EQ(cap.out(),
            "*WARNING*  hashtable buckets are not uniformly used\n"
            "*WARNING* t[0] is too full -- 52 > 51 entries\n"
            "*WARNING* t[1] is too full -- 52 > 51 entries\n"
            "*WARNING* t[2] is too full -- 52 > 51 entries\n"
            "*WARNING* t[3] is too full -- 52 > 51 entries\n");
  kwHashDestroy(&table);

  // One bucket far above the limit is reported at once, against three times it.
  kwHashInit(&table, 64, 0, offsetof(item, link), item_equal, [](const void*, const kw_hash_table*) { return 5; });
  for (int i = 0; i < 100; ++i) kwHashAdd(&table, make("j" + std::to_string(i), i));
  output_capture again;
  EXPECT_TRUE(kwHashCheck(&table, "u", nullptr));
  kwFlushWarning();
  // For 100 entries in 64 buckets, 400 / 64 counts as 7, the limit is 7 + 15 = 22, and three times
  // that is 66.
  EXPECT_EQ(again.out(),
            "*WARNING*  hashtable buckets are not uniformly used\n"
            "*WARNING* u[5] is too full -- 100 > 66 entries\n");
}

TEST(KwHashFunctions, StringAndWordHashes) {
  struct text_case {
    const char* text;
    int string_hash;
    // The bucket in the smaller table is the one in the larger table without its two lowest bits:
    // 353 >> 2 = 88. The index thus comes from the high end of the mixed value.
    int in_128, in_512;
  };
  // Signed characters matter: the last text has bytes above 127.
  const text_case cases[] = {{"a", 65092383, 88, 353},
                             {"ab", 586505932, 127, 510},
                             {"abc", 377585917, 33, 134},
                             {"perm strings", 458176448, 14, 59},
                             {"\xe9t\xe9", 1040805540, 74, 297}};
  // The string hash needs just the table's size, so neither table has callbacks or entries.
  kw_hash_table t128, t512;
  kwHashInit(&t128, 128, 0, 0, nullptr, nullptr);
  kwHashInit(&t512, 512, 0, 0, nullptr, nullptr);
  for (const text_case& c : cases) {
    EXPECT_EQ(kwStringHash(c.text), c.string_hash) << c.text;
    EXPECT_EQ(kwHashString(c.text, &t128), c.in_128) << c.text;
    EXPECT_EQ(kwHashString(c.text, &t512), c.in_512) << c.text;
  }
  EXPECT_EQ(kwStringHash(nullptr), 0);
  EXPECT_EQ(kwHashString(nullptr, &t128), 0);
  kwHashDestroy(&t128);
  kwHashDestroy(&t512);
  // Shifts of negative words are arithmetic.
  EXPECT_EQ(kwHashWords(-1, 0), 0);
  // 65665 is 65536 + 128 + 1: the single set bit also appears moved right by 9 and by 16.
  EXPECT_EQ(kwHashWords(1 << 16, 0), 65665);
  EXPECT_EQ(kwHashWords(5, 5), 0);
}

TEST(KwPermStrings, EqualTextsShareOneCopyForTheWholeRun) {
  // Permanent strings last for the whole run, so the text includes a local address to make it
  // unlikely to be stored already; the null lookup and the count below depend on that.
  std::string text = "net-name-" + std::to_string(reinterpret_cast<uintptr_t>(&text));
  int before = kwPermStringCount();
  // A lookup never stores the text; it returns null when it is absent.
  EXPECT_EQ(kwPermStringLookup(text.c_str(), 0), nullptr);
  const char* p = kwPermString(text.c_str());
  EXPECT_STREQ(p, text.c_str());
  EXPECT_NE(p, text.c_str());
  // The temporary has another address, so getting the same pointer back shows that texts are
  // matched by content.
  EXPECT_EQ(kwPermString(std::string(text).c_str()), p);
  EXPECT_EQ(kwPermStringLookup(text.c_str(), 0), p);
  EXPECT_EQ(kwPermStringCount(), before + 1);
  EXPECT_TRUE(kwIsPermString(p));
  // Membership goes by address: an equal text held elsewhere is not permanent.
  EXPECT_FALSE(kwIsPermString(text.c_str()));
  const char* empty = kwPermString("");
  EXPECT_EQ(empty, kwPermString(""));
  EXPECT_TRUE(kwIsPermString(empty));
  // Null counts as permanent and maps to itself, so optional names need no special case.
  EXPECT_TRUE(kwIsPermString(nullptr));
  EXPECT_EQ(kwPermString(nullptr), nullptr);
  EXPECT_EQ(stream_text([&](FILE* f) { EXPECT_TRUE(kwDescribePermString(p, nullptr, f)); }), "perm-string\n");
  EXPECT_FALSE(kwDescribePermString(text.c_str(), nullptr, nullptr));
  std::string dump = stream_text([](FILE* f) { kwDumpPermStrings(f); });
  EXPECT_NE(dump.find("] " + text + "\n"), std::string::npos);
}

TEST(KwPermStrings, ManyAndLongStringsSpanChunks) {
  std::vector<const char*> kept;
  // The source string dies at the end of the statement, so the pointer kept must refer to the
  // stored copy.
  for (int i = 0; i < 3000; ++i) kept.push_back(kwPermString(("chunked-" + std::to_string(i)).c_str()));
  // The longest text accepted. One character more is refused below, where the message gives the
  // length plus 8: 16372 + 8 = 16380.
  std::string longest(16371, 'q');
  const char* big = kwPermString(longest.c_str());
  EXPECT_EQ(std::string(big), longest);
  for (int i = 0; i < 3000; ++i) {
    EXPECT_EQ(kwPermStringLookup(("chunked-" + std::to_string(i)).c_str(), 0), kept[i]) << i;
    EXPECT_TRUE(kwIsPermString(kept[i])) << i;
  }
  // An address inside a stored string is recognised too, not just its start.
  EXPECT_TRUE(kwIsPermString(big + 16000));
  EXPECT_TRUE(kwPermStringCheck());
  EXPECT_TRUE(kwCheckMemory());

  std::string too_long(16372, 'q');
  output_capture cap;
  // While this scope is open an engine failure is thrown as an exception that the test can catch.
  kw_recovery_scope scope;
  try {
    kwPermString(too_long.c_str());
    ADD_FAILURE() << "accepted";
  } catch (const kw_engine_failure& f) {
    EXPECT_EQ(f.message, "can't create a perm string of 16380 bytes\n");
  }
}

TEST(KwPageMap, SetTestClearAndNext) {
  kw_page_map map;
  pageMap(&map, 4096);
  EXPECT_EQ(kwPageMapTopEntries(&map), 256);
  // Makes pointers from plain numbers. The map uses them just as addresses and never reads through
  // them.
  auto at = [](uint64_t a) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(a)); };
  EXPECT_EQ(kwPageMapNext(&map, at(0)), nullptr);
  // Pages in two leaves of one region and in a region above 4 GiB.
  const uint64_t marked[] = {0x10000, 0x10000 + 4096 * 5000, 0x7'0000'3000};
  // Any address within a page marks the whole page, so the offset of 17 makes no difference. The
  // loop below checks the first and last byte, and that the following page stays unmarked.
  for (uint64_t m : marked) kwPageMapSet(&map, at(m + 17));
  for (uint64_t m : marked) {
    EXPECT_EQ(kwPageMapTest(&map, at(m)), 1) << m;
    EXPECT_EQ(kwPageMapTest(&map, at(m + 4095)), 1) << m;
    EXPECT_EQ(kwPageMapTest(&map, at(m + 4096)), 0) << m;
  }
  EXPECT_EQ(kwPageMapNext(&map, at(0)), at(marked[0]));
  // The search starts after the page containing the given address, so a marked page does not find
  // itself and a loop can pass in the last result.
  EXPECT_EQ(kwPageMapNext(&map, at(marked[0] + 100)), at(marked[1]));
  EXPECT_EQ(kwPageMapNext(&map, at(marked[1])), at(marked[2]));
  EXPECT_EQ(kwPageMapNext(&map, at(marked[2])), nullptr);
  kwPageMapClear(&map, at(marked[1] + 1));
  kwPageMapClear(&map, at(0x5000));  // in a zero leaf: nothing to do
  EXPECT_EQ(kwPageMapTest(&map, at(marked[1])), 0);
  // With the middle page cleared, the search has to cross from the low region into the one above 4
  // GiB.
  EXPECT_EQ(kwPageMapNext(&map, at(marked[0])), at(marked[2]));
  kwPageMapDestroy(&map);
  // A destroyed map answers as an empty one.
  EXPECT_EQ(kwPageMapNext(&map, at(0)), nullptr);

  struct size_case {
    unsigned size;
    int top;
  };
  // The top level has 2^20 / size entries and at least one: 256 gives 4096, 4096 gives 256, and
  // both 2^20 and 2^23 give 1.
  for (size_case c : {size_case{256, 4096}, size_case{1 << 20, 1}, size_case{1 << 23, 1}}) {
    pageMap(&map, c.size);
    EXPECT_EQ(kwPageMapTopEntries(&map), c.top) << c.size;
    kwPageMapSet(&map, at(3ull * c.size));
    EXPECT_EQ(kwPageMapNext(&map, at(0)), at(3ull * c.size)) << c.size;
    kwPageMapDestroy(&map);
  }
}

TEST(KwPageMap, BadPageSizesEndTheRun) {
  // A size must be a power of two from 256 to 2^23. These are one that is no power of two, one too
  // small, one too large, and zero.
  for (unsigned bad : {4095u, 128u, 1u << 24, 0u}) {
    output_capture cap;
    kw_recovery_scope scope;
    kw_page_map map;
    try {
      pageMap(&map, bad);
      ADD_FAILURE() << bad;
    } catch (const kw_engine_failure& f) {
      EXPECT_EQ(f.message, "pageMap: bad page size " + std::to_string(static_cast<int>(bad)) + "\n");
    }
  }
}

}  // namespace
