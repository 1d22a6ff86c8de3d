/*
 * Asks the spatial tree and its slab index which items overlap a query box and compares the
 * answers with a plain scan of the same items. The fixture creates one memory group and takes the
 * AVL and list packages from it. Trees and lists hold the addresses of items in a vector, so that
 * vector must be complete before a tree is built and must outlive it. Fixed seeds make the
 * generated items and queries the same in each run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "runtime/access_lists.h"
#include "runtime/avl_tree.h"
#include "runtime/memory_groups.h"
#include "runtime/spatial_tree.h"

namespace {

// Items begin with their box, as a tree without box callback reads them.
struct item {
  hppBox box;
  int marked;
};

int mark(void* i) { return static_cast<item*>(i)->marked = 1; }
int unmark(void* i) { return static_cast<item*>(i)->marked = 0; }
int is_marked(void* i) { return static_cast<item*>(i)->marked; }

// The strict comparisons leave out boxes that share only an edge, yet an item of zero width inside
// the query counts: x from 10 to 10 against 0 to 20 passes, since 10 < 20 and 0 < 10.
bool strictly_overlap(const hppBox& a, const hppBox& b) {
  return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi;
}

class SpatialTree : public testing::Test {
 protected:
  void SetUp() override {
    group_ = memCreateGroup("spatial test");
    avl_ = avlCreatePackage(group_);
    lists_ = lstCreatePackage(group_);
  }
  void TearDown() override {
    // The list package was made from the group, so it is freed first.
    lstFreePackage(lists_);
    memFreeGroup(group_);
  }

  // lstAddHead puts each item in front, so the vector is walked backwards to give the list the
  // vector's order. Testing before the decrement ends the unsigned count at 0 and gives an empty
  // list for an empty vector.
  lstList* list_of(std::vector<item>& items) {
    lstList* list = lstCreateList(lists_);
    for (size_t i = items.size(); i-- > 0;) lstAddHead(list, &items[i]);
    return list;
  }

  hshTree* build(std::vector<item>& items, bool marks) {
    lstList* list = list_of(items);
    hshTree* tree = hshCreateTree(group_, nullptr, nullptr, nullptr, nullptr, avl_, list, nullptr,
                                  marks ? mark : nullptr, marks ? unmark : nullptr,
                                  marks ? is_marked : nullptr);
    lstFreeList(list);
    return tree;
  }

  memGroup* group_ = nullptr;
  avlPackage* avl_ = nullptr;
  lstPackage* lists_ = nullptr;
};

// A query that finds nothing leaves a null list, which becomes an empty vector here.
std::vector<void*> members(const lstList* list) {
  std::vector<void*> v;
  if (list)
    for (lstMember* m = list->first; m; m = m->next) v.push_back(m->item);
  return v;
}

std::vector<void*> brute(std::vector<item>& items, const hppBox& query) {
  std::vector<void*> v;
  for (item& i : items)
    if (strictly_overlap(i.box, query)) v.push_back(&i);
  std::sort(v.begin(), v.end());
  return v;
}

using generator = std::vector<item> (*)(std::mt19937&);

std::vector<item> scattered(std::mt19937& rng) {
  std::vector<item> v;
  for (int i = 0; i < 800; ++i) {
    int x = static_cast<int>(rng() % 2000), y = static_cast<int>(rng() % 2000);
    // Roughly one item in six gets zero width and, independently, one in six zero height.
    int w = static_cast<int>(rng() % 6 == 0 ? 0 : rng() % 120);
    int h = static_cast<int>(rng() % 6 == 0 ? 0 : rng() % 120);
    v.push_back({{x, y, x + w, y + h}, 0});
  }
  return v;
}

// Long items that straddle every split: crowded nodes with slab indexes.
std::vector<item> crowded(std::mt19937& rng) {
  std::vector<item> v;
  for (int i = 0; i < 500; ++i) {
    // Everything lies on a grid of ten units, so edges often coincide. Wide items run from x = 0
    // to 400 or more; the others run from y = 0 to 400 and may have zero width.
    int x = static_cast<int>(rng() % 40) * 10, y = static_cast<int>(rng() % 40) * 10;
    bool wide = rng() % 2 == 0;
    if (wide)
      v.push_back({{0, y, 400 + static_cast<int>(rng() % 3) * 10, y + 10 * static_cast<int>(1 + rng() % 3)}, 0});
    else
      v.push_back({{x, 0, x + 10 * static_cast<int>(rng() % 3), 400}, 0});
  }
  return v;
}

// Few distinct coordinates, many equal boxes.
std::vector<item> stacked(std::mt19937& rng) {
  std::vector<item> v;
  for (int i = 0; i < 400; ++i) {
    int x = static_cast<int>(rng() % 4) * 50, y = static_cast<int>(rng() % 4) * 50;
    // 16 corners, 3 widths and 2 heights allow 96 different boxes, so 400 items must repeat many
    // of them.
    v.push_back({{x, y, x + 50 * static_cast<int>(rng() % 3), y + 50 * static_cast<int>(1 + rng() % 2)}, 0});
  }
  return v;
}

TEST_F(SpatialTree, QueriesMatchBruteForce) {
  for (generator make : {scattered, crowded, stacked}) {
    for (bool marks : {false, true}) {
      std::mt19937 rng(marks ? 13 : 17);
      std::vector<item> items = make(rng);
      hshTree* tree = build(items, marks);
      for (int q = 0; q < 400; ++q) {
        int x = static_cast<int>(rng() % 2100) - 50, y = static_cast<int>(rng() % 2100) - 50;
        int scale = q % 2 ? 60 : 600;
        hppBox query{x, y, x + static_cast<int>(rng() % scale), y + static_cast<int>(rng() % scale)};
        // Every seventh query is a 50 by 50 cell whose edges fall on the multiples used by
        // stacked: x = 130 gives 100 to 150. Division truncates toward zero, so x = -30 gives 0 to
        // 50.
        if (q % 7 == 0) query = {x / 50 * 50, y / 50 * 50, x / 50 * 50 + 50, y / 50 * 50 + 50};
        std::vector<void*> expected = brute(items, query);
        lstList* fresh = nullptr;
        hshFindOverlaps(tree, &fresh, &query);
        std::vector<void*> got = members(fresh);
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, expected) << "a list made by the query holds each item once";
        // Into an existing list: the same items, perhaps more than once.
        lstList* mine = lstCreateList(tree->package);
        hshFindOverlaps(tree, &mine, &query);
        got = members(mine);
        std::sort(got.begin(), got.end());
        got.erase(std::unique(got.begin(), got.end()), got.end());
        ASSERT_EQ(got, expected);
        lstFreeList(mine);
        lstFreeList(fresh);
      }
      hshFreeTree(tree);
    }
  }
}

TEST_F(SpatialTree, ThreeItemsMakeOneLeaf) {
  std::vector<item> items = {{{0, 0, 10, 10}, 0}, {{20, 0, 30, 10}, 0}, {{40, 0, 50, 10}, 0}};
  hshTree* tree = build(items, false);
  EXPECT_EQ(tree->root->low, nullptr);
  EXPECT_EQ(tree->root->slab, nullptr);
  EXPECT_EQ(lstCount(tree->root->items), 3);
  // Fills the gap between the first two items and touches both.
  hppBox touching{10, 0, 20, 10};
  lstList* found = nullptr;
  hshFindOverlaps(tree, &found, &touching);
  EXPECT_EQ(found, nullptr) << "edge contact is no overlap";
  // From 5 to 25 it crosses the first two items and ends short of the third at 40.
  hppBox inside{5, 5, 25, 6};
  hshFindOverlaps(tree, &found, &inside);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(lstCount(found), 2);
  lstFreeList(found);
  hshFreeTree(tree);
}

TEST_F(SpatialTree, ItemsSharingOneIntervalGetASlabIndex) {
  std::vector<item> items(12, item{{0, 0, 100, 100}, 0});
  hshTree* tree = build(items, false);
  // No split can part twelve equal boxes, so the root keeps them all and gets no children.
  EXPECT_EQ(tree->root->low, nullptr);
  ASSERT_NE(tree->root->slab, nullptr);
  hppBox query{99, 99, 200, 200};
  lstList* found = nullptr;
  hshFindOverlaps(tree, &found, &query);
  EXPECT_EQ(lstCount(found), 12);
  lstFreeList(found);
  hshFreeTree(tree);
}

TEST_F(SpatialTree, ZeroWidthItemStaysAtTheSplitNode) {
  std::vector<item> items;
  for (int i = 0; i < 8; ++i) items.push_back({{i * 100, 0, i * 100 + 50, 50}, 0});
  items.push_back({{10, 0, 10, 40}, 0});  // zero width, wholly on the low side
  hshTree* tree = build(items, false);
  ASSERT_NE(tree->root->low, nullptr);
  std::vector<void*> kept = members(tree->root->items);
  EXPECT_EQ(kept, std::vector<void*>{&items.back()});
  // Meets the first box and the zero-width item, one below the root and one at it, so the query
  // has to look in both places.
  hppBox query{0, 10, 20, 20};
  lstList* found = nullptr;
  hshFindOverlaps(tree, &found, &query);
  std::vector<void*> got = members(found);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, brute(items, query));
  lstFreeList(found);
  hshFreeTree(tree);
}

TEST_F(SpatialTree, MarksDropDuplicatesFromSlabResults) {
  std::vector<item> items;
  // All thirty boxes share the band from y = 290 to 500 and the same x interval.
  for (int i = 0; i < 30; ++i) items.push_back({{0, i * 10, 1000, i * 10 + 500}, 0});
  hshTree* tree = build(items, true);
  ASSERT_NE(tree->root->slab, nullptr);
  hppBox query{100, 0, 900, 1000};
  lstList* found = nullptr;
  hshFindOverlaps(tree, &found, &query);
  EXPECT_EQ(lstCount(found), 30);
  for (item& i : items) EXPECT_EQ(i.marked, 1);
  lstFreeList(found);
  hshFreeTree(tree);
}

// Places each item 1000 to the right of its stored box. In the slab test the stored boxes end at x
// = 250 at most and the moved queries start at 970 or later, so an index that ignored this
// callback would find nothing.
void shifted_box(hppBox* box, const void* i) {
  const hppBox& b = static_cast<const item*>(i)->box;
  *box = {b.xlo + 1000, b.ylo, b.xhi + 1000, b.yhi};
}

TEST_F(SpatialTree, SlabIndexStandsAloneOnEitherAxis) {
  std::mt19937 rng(23);
  std::vector<item> items = stacked(rng);
  lstList* list = list_of(items);
  // This tree is given no items; it lends its packages and box callback to the slab index.
  hshTree* context = hshCreateTree(group_, nullptr, nullptr, nullptr, lists_, avl_, nullptr,
                                   shifted_box, nullptr, nullptr, nullptr);
  for (int mode : {0, 1, 2}) {
    hshSlabIndex* slab = hshCreateSlabIndex(context, list, mode);
    // Modes 0 and 1 fix the axis; mode 2 is not held to one.
    if (mode < 2) {
      EXPECT_EQ(slab->axis, mode);
    }
    for (int q = 0; q < 200; ++q) {
      int x = static_cast<int>(rng() % 260) - 30, y = static_cast<int>(rng() % 260) - 30;
      hppBox query{x, y, x + static_cast<int>(rng() % 120), y + static_cast<int>(rng() % 120)};
      std::vector<void*> expected = brute(items, query);
      hppBox moved{query.xlo + 1000, query.ylo, query.xhi + 1000, query.yhi};
      lstList* found = nullptr;
      hshSlabFindOverlaps(context, slab, &found, &moved);
      std::vector<void*> got = members(found);
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << "mode " << mode;
      if (found) lstFreeList(found);
    }
    hshFreeSlabIndex(context, slab);
  }
  hshFreeTree(context);
  lstFreeList(list);
}

TEST_F(SpatialTree, FreeingTheTreeGivesItsMemoryBack) {
  std::mt19937 rng(29);
  std::vector<item> items = scattered(rng);
  // A group of its own keeps the list, which comes from lists_, out of the byte counts.
  memGroup* own = memCreateGroup("tree memory");
  avlPackage* avl = avlCreatePackage(own);
  lstList* list = list_of(items);
  memAllocator* records = memCreateAllocator(own, sizeof(hshTree), 4, "trees");
  // Done before the rounds; otherwise round 2, the only one to use records, would add this block
  // to bytes[2].
  memFree(records, memAlloc(records));  // its first block
  std::vector<long long> bytes;
  for (int round = 0; round < 3; ++round) {
    hshTree* tree = hshCreateTree(own, round == 2 ? records : nullptr, nullptr, nullptr, nullptr,
                                  avl, list, nullptr, nullptr, nullptr, nullptr);
    hshFreeTree(tree);
    bytes.push_back(memGroupBytes(own));
  }
  // The first round leaves the tracking records it needed; later rounds
  // reuse them and leave nothing behind.
  EXPECT_EQ(bytes[1], bytes[0]);
  EXPECT_EQ(bytes[2], bytes[0]);
  memFreeAllocator(records);
  lstFreeList(list);
  memFreeGroup(own);
}

}  // namespace
