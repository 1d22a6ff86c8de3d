/*
 * Checks a linked-list radix sort on signed keys, for both key order and stability. Each item's
 * order field holds its starting position, which tells equal keys apart afterwards. sorted() links
 * a vector's items, sorts the list through callbacks and returns pointers into that same vector,
 * so the vector must outlive the result and not reallocate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "output/radix_sort.h"

namespace {

struct item {
  int key;
  int order;
  item* next = nullptr;
};

std::vector<item*> sorted(std::vector<item>& items, int passes) {
  // Written as i + 1 < size() because size() - 1 would wrap around on an empty vector.
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i].next = &items[i + 1];
  if (!items.empty()) items.back().next = nullptr;
  item* head = radix_sort_list(
      items.empty() ? nullptr : &items[0], passes, [](item* r) { return r->key; },
      [](item* r, item* n) { r->next = n; }, [](item* r) { return r->next; });
  std::vector<item*> out;
  for (item* r = head; r; r = r->next) out.push_back(r);
  return out;
}

TEST(RadixSort, SignedKeysComeOutInOrderAndEqualKeysKeepTheirOrder) {
  struct sort_case {
    std::vector<int> keys;
    std::vector<int> expected;
  };
  const sort_case cases[] = {
      {{}, {}},
      {{5}, {5}},
      {{-1, 0, 5, -7}, {-7, -1, 0, 5}},
      {{-3, -1, -2}, {-3, -2, -1}},
      {{256, 1, 65536, 255, -256, 2147483647, -2147483647 - 1}, {-2147483647 - 1, -256, 1, 255, 256, 65536, 2147483647}},
  };
  for (const sort_case& c : cases) {
    std::vector<item> items;
    for (size_t i = 0; i < c.keys.size(); ++i) items.push_back({c.keys[i], static_cast<int>(i)});
    std::vector<int> keys;
    for (item* r : sorted(items, 4)) keys.push_back(r->key);
    EXPECT_EQ(keys, c.expected);
  }
  std::vector<item> same = {{7, 0}, {3, 1}, {7, 2}, {3, 3}, {7, 4}};
  std::vector<int> orders;
  for (item* r : sorted(same, 4)) orders.push_back(r->order);
  EXPECT_EQ(orders, (std::vector<int>{1, 3, 0, 2, 4}));
}

TEST(RadixSort, AgreesWithAStableSortOnRandomKeys) {
  std::mt19937 random(11);
  std::vector<item> items;
  // The remainder is unsigned, so keys run from -300 to 299; 2000 items over 600 values guarantee
  // ties.
  for (int i = 0; i < 2000; ++i) items.push_back({static_cast<int>(random() % 600) - 300, i});
  std::vector<item> expected = items;
  std::stable_sort(expected.begin(), expected.end(), [](const item& a, const item& b) { return a.key < b.key; });
  const std::vector<item*> got = sorted(items, 4);
  ASSERT_EQ(got.size(), expected.size());
  // Comparing order, not key, makes a swap of equal keys fail.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i]->order, expected[i].order);
}

}  // namespace
