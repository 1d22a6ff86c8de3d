/*
 * Exercises pointer sets, the dictionaries, the hash table, a pointer sort and a random number
 * generator against fixed answers or the standard library. Each test makes its own objects, but
 * hash tables outlive the sets that used them: a later set can be handed an earlier set's table
 * and must see it as empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "runtime/fasthash.h"
#include "runtime/ptrset.h"

namespace {

TEST(PointerSet, InsertContainsRemove) {
  ptrset s;
  int a, b;
  // insert tells whether the pointer was already there, the reverse of std::set, so false means it
  // was added.
  EXPECT_FALSE(s.insert(&a));
  EXPECT_TRUE(s.insert(&a)) << "the second insertion finds it present";
  EXPECT_FALSE(s.insert(&b));
  EXPECT_EQ(s.size(), 2u);
  EXPECT_TRUE(s.remove(&a));
  EXPECT_FALSE(s.remove(&a));
  EXPECT_FALSE(s.contains(&a));
  EXPECT_TRUE(s.contains(&b));
}

TEST(PointerSet, ClearIsConstantTimeAndComplete) {
  ptrset s;
  std::vector<int> objects(5000);
  for (int& o : objects) s.insert(&o);
  s.clear();
  EXPECT_EQ(s.size(), 0u);
  for (int& o : objects) ASSERT_FALSE(s.contains(&o));
  // A million clears of a full set: each costs one increment.
  for (int& o : objects) s.insert(&o);
  for (int i = 0; i < 1000000; ++i) s.clear();
  EXPECT_TRUE(s.empty());
  s.insert(&objects[0]);
  EXPECT_TRUE(s.contains(&objects[0]));
}

TEST(PointerSet, TablesAreRecycledEmpty) {
  int a;
  FastHash* used;
  {
    ptrset s;
    s.insert(&a);
    // The table's address is kept only to be compared; the table itself goes back for reuse when s
    // is destroyed.
    used = s.table();
  }
  ptrset again;
  EXPECT_EQ(again.table(), used);
  EXPECT_FALSE(again.contains(&a));
}

TEST(PointerSet, IteratesEveryMemberOnce) {
  ptrset s;
  std::vector<int> objects(3000);
  for (int& o : objects) s.insert(&o);
  std::set<void*> seen;
  ptrset_iter it(s);
  while (void* p = it.next()) EXPECT_TRUE(seen.insert(p).second);
  EXPECT_EQ(seen.size(), objects.size());
}

TEST(Dictionaries, InsertSemantics) {
  ptrdict d;
  int k, v1, v2;
  EXPECT_EQ(d.insert(&k, &v1), nullptr);
  EXPECT_EQ(d.insert(&k, &v2), &v1) << "a present key keeps its first value";
  EXPECT_EQ(d.find(&k), &v1);
  scalardict s;
  s.insert(3, 30);
  s.insert(3, 31);
  EXPECT_EQ(s.find(3), 31) << "scalardict replaces";
  // find gives 0 both for a stored 0 and for an absent key, so only contains tells keys 4 and 5
  // apart.
  s.insert(4, 0);
  EXPECT_EQ(s.find(4), 0);
  EXPECT_EQ(s.find(5), 0);
  EXPECT_TRUE(s.contains(4));
  EXPECT_FALSE(s.contains(5));
  scalardict_iter it(s);
  int count = 0;
  while (it.next()) ++count;
  EXPECT_EQ(count, 2);
}

TEST(FastHashTable, SharedBucketsAndErase) {
  FastHash h;
  EXPECT_FALSE(h.insert(reinterpret_cast<void*>(1)));
  EXPECT_FALSE(h.insert(reinterpret_cast<void*>(4094)));
  EXPECT_TRUE(h.contains(1));
  EXPECT_TRUE(h.contains(4094));
  EXPECT_TRUE(h.erase(1));
  EXPECT_FALSE(h.erase(1));
  // set gives 0 for a new key, and for a present one the value just stored: 71, not the earlier
  // 70.
  EXPECT_EQ(h.set(7, 70), 0u);
  EXPECT_EQ(h.set(7, 71), 71u);
  EXPECT_EQ(h.lookup(7)->value, 71u);
  h.clear();
  EXPECT_FALSE(h.insert(reinterpret_cast<void*>(4094))) << "absent after a clear";
}

// Receives the sorted pointers themselves, not the addresses of array slots as std::qsort would
// pass.
int compare_ints(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

TEST(Qsort4, SortsLikeTheStandardLibrary) {
  randomizer r(12345);
  for (int n : {0, 1, 2, 19, 20, 21, 100, 1000, 5000}) {
    std::vector<int> values(static_cast<size_t>(n));
    for (int& v : values) v = r.next_in(0, n / 3 + 1);  // many equal keys
    std::vector<void*> ptrs;
    for (int& v : values) ptrs.push_back(&v);
    qsort4(ptrs.data(), n, compare_ints);
    std::vector<int> got;
    for (void* p : ptrs) got.push_back(*static_cast<int*>(p));
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << "n=" << n;
  }
}

TEST(Randomizer, MinimalStandardSequence) {
  randomizer r;
  // The default seed is 85237; 16807 * 85237 = 1432578259 is below the modulus, so the first
  // result is about 0.667.
  EXPECT_DOUBLE_EQ(r.next(), static_cast<double>((16807LL * 85237) % 2147483647) / 2147483647.0);
  // Ten thousand steps of the textbook generator from seed 1 give 1043618065.
  randomizer t(1);
  for (int i = 0; i < 10000; ++i) t.next();
  EXPECT_EQ(t.seed(), 1043618065);
  EXPECT_EQ(randomizer(7).self_test(), 0);
}

}  // namespace
