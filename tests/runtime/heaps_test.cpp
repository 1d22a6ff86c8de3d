/*
 * Exercises an array of item pointers used as a heap, a sorted table and a search table, and a
 * grid of cells that files items by their boxes. Random operations run beside a simple model: a
 * multiset for the heap, std::sort for sorting, a plain scan over live boxes for grid queries. The
 * fixture opens a memory group before a test and frees it afterwards, so arrays and grids are
 * freed within the test body. Items belong to the test and the containers hold just pointers to
 * them, so their storage must not move while they are filed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <queue>
#include <random>
#include <set>
#include <vector>

#include "runtime/access_lists.h"
#include "runtime/heaps.h"
#include "runtime/memory_groups.h"

namespace {

// Element of the array tests. Keys may repeat, so checks compare keys and not identities; position
// must equal the item's index in the array for a key change to find its slot again.
struct keyed {
  int key;
  int position;  // kept up to date by the index callback
  int id;
};

// Three-way order with the smaller key first, which puts the minimum at the root. Comparing
// instead of subtracting avoids overflow for keys far apart.
int compare_keyed(const void* a, const void* b, void*) {
  int x = static_cast<const keyed*>(a)->key, y = static_cast<const keyed*>(b)->key;
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Receives an item's new index from the array code. Test code that writes a slot directly must set
// the position itself.
void note_position(void* item, int index, void*) { static_cast<keyed*>(item)->position = index; }

class Heaps : public testing::Test {
 protected:
  void SetUp() override { group_ = memCreateGroup("heap test"); }
  void TearDown() override { memFreeGroup(group_); }
  memGroup* group_ = nullptr;
};

// The array as a priority queue with positions kept in the items, against
// std::priority_queue and a multiset for key changes.
TEST_F(Heaps, RandomHeapOperationsMatchAPriorityQueue) {
  hppArray* heap = hppCreate(3000, group_);
  hppSetCompare(heap, compare_keyed);
  // A new array counts its full size as used, as the sort test relies on, so the count is set to
  // zero here while the capacity stays 3000.
  hppReserve(heap, 0);
  hppSetIndexCallback(heap, note_position);
  // A deque keeps its elements in place when it grows at the end; the heap stores their addresses.
  std::deque<keyed> storage;
  std::multiset<int> model;
  std::mt19937 rng(5);
  for (int step = 0; step < 40000; ++step) {
    int op = static_cast<int>(rng() % 10);
    // Ops 0 to 4 insert, 5 to 7 take the minimum, 8 and 9 change a key. Inserting stops at the
    // capacity because growing would drop the stored items. The heap gains about 0.2 items a step,
    // so it fills after some 15000 steps, and an insert op then takes the minimum instead.
    if ((op < 5 || model.empty()) && heap->count < heap->capacity) {
      storage.push_back({static_cast<int>(rng() % 500), -1, step});
      int at = heap->count;
      // The count must include the new slot before the sift. The position is written by hand too,
      // so it is right even if the item stays where it was put.
      hppReserve(heap, at + 1);
      heap->items[at] = &storage.back();
      storage.back().position = at;
      hppSiftUp(heap, at);
      model.insert(storage.back().key);
    } else if (op < 8 && !model.empty()) {
      auto* least = static_cast<keyed*>(heap->items[0]);
      ASSERT_EQ(least->key, *model.begin());
      model.erase(model.begin());
      int last = heap->count - 1;
      // Taking the root moves the last item into its slot, shrinks the count and sifts down. With
      // one item left, last is 0: the item is copied onto itself and the sift runs on an empty
      // heap.
      heap->items[0] = heap->items[last];
      static_cast<keyed*>(heap->items[0])->position = 0;
      hppReserve(heap, last);
      hppSiftDown(heap, 0, heap->count);
    } else if (!model.empty()) {
      // Change the key of a random item and reposition it.
      auto* item = static_cast<keyed*>(heap->items[rng() % static_cast<unsigned>(heap->count)]);
      // Erasing through an iterator removes one copy. Erasing by value would remove every equal
      // key, and with 500 possible keys duplicates are common.
      model.erase(model.find(item->key));
      item->key = static_cast<int>(rng() % 500);
      model.insert(item->key);
      // The new key can be larger as well as smaller and no other call follows, so this one must
      // settle the item in either direction; the parent check below depends on it.
      hppSiftUp(heap, item->position);
    }
    ASSERT_EQ(hppCount(heap), static_cast<int>(model.size()));
    // The scan covers up to 3000 items, so it runs at every 97th step. It checks that positions
    // match slots and that no parent is greater than its child.
    if (step % 97 == 0)
      for (int i = 0; i < heap->count; ++i) {
        ASSERT_EQ(static_cast<keyed*>(heap->items[i])->position, i);
        if (i > 0) {
          ASSERT_LE(compare_keyed(heap->items[hppParent(i)], heap->items[i], nullptr), 0);
        }
      }
  }
  // Draining gives the keys in order.
  std::vector<int> drained;
  while (heap->count > 0) {
    drained.push_back(static_cast<keyed*>(heap->items[0])->key);
    heap->items[0] = heap->items[heap->count - 1];
    hppReserve(heap, heap->count - 1);
    hppSiftDown(heap, 0, heap->count);
  }
  EXPECT_EQ(drained, std::vector<int>(model.begin(), model.end()));
  hppFree(heap);
}

TEST_F(Heaps, SortMatchesStdSortAndReportsFinalPositions) {
  std::mt19937 rng(9);
  // Covers the empty array, the smallest sizes, and 1000 items with keys below 50, which gives
  // many ties.
  for (int n : {0, 1, 2, 3, 17, 1000}) {
    std::vector<keyed> items(static_cast<size_t>(n));
    hppArray* array = hppCreate(n, group_);
    hppSetCompare(array, compare_keyed);
    for (int i = 0; i < n; ++i) {
      items[static_cast<size_t>(i)] = {static_cast<int>(rng() % 50), -1, i};
      array->items[i] = &items[static_cast<size_t>(i)];
    }
    // Positions start at -1, so finding position i in slot i afterwards shows that the sort
    // reported even items that did not have to move.
    hppSetIndexCallback(array, note_position);
    hppSort(array);
    std::vector<int> sorted, expected;
    for (int i = 0; i < n; ++i) {
      auto* item = static_cast<keyed*>(array->items[i]);
      sorted.push_back(item->key);
      ASSERT_EQ(item->position, i);
    }
    // The sort rearranges pointers and leaves the vector alone, so the vector still supplies the
    // keys for the expected order.
    for (const keyed& k : items) expected.push_back(k.key);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << n << " items";
    hppFree(array);
  }
}

TEST_F(Heaps, SortingOneItemCallsTheCallbackOnceWithIndexZero) {
  hppArray* array = hppCreate(1, group_);
  keyed only{3, -1, 0};
  array->items[0] = &only;
  // A lambda passed as a plain function pointer cannot capture, hence the static counter; it is
  // reset before the sort in case the test is repeated in one process.
  static int calls;
  hppSetIndexCallback(array, [](void* item, int index, void*) {
    ++calls;
    // The offset of 100 tells a reported index 0 apart from any index stored without it: 0 + 100 =
    // 100.
    static_cast<keyed*>(item)->position = index + 100;
  });
  calls = 0;
  hppSort(array);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(only.position, 100);
  hppFree(array);
}

TEST_F(Heaps, BinarySearchFindsPresentKeysAndReportsMisses) {
  hppArray* array = hppCreate(0, group_);
  int position = 7;
  keyed probe{5, 0, 0};
  // Searching an empty array is a miss, reported as 1, and works before a compare function is set.
  EXPECT_EQ(hppBinarySearch(&position, array, &probe), 1);
  hppFree(array);

  std::vector<keyed> items;
  // The vector is complete before pointers into it are taken, as push_back may move its elements.
  // Keys are the even numbers 0 to 98.
  for (int k = 0; k < 50; ++k) items.push_back({2 * k, 0, k});
  array = hppCreate(50, group_);
  hppSetCompare(array, compare_keyed);
  for (int i = 0; i < 50; ++i) array->items[i] = &items[static_cast<size_t>(i)];
  // Runs from below the first key to beyond the last, through every odd gap. A hit returns 0 and a
  // miss 1.
  for (int key = -1; key <= 100; ++key) {
    probe.key = key;
    int r = hppBinarySearch(&position, array, &probe);
    if (key >= 0 && key < 100 && key % 2 == 0) {
      ASSERT_EQ(r, 0);
      ASSERT_EQ(static_cast<keyed*>(array->items[position])->key, key);
    } else {
      ASSERT_EQ(r, 1);
      // Even for keys -1 and 100 the position after a miss is a valid index, so it can be used to
      // look at a neighbouring item.
      ASSERT_GE(position, 0);
      ASSERT_LT(position, 50);
    }
  }
  hppFree(array);
}

TEST_F(Heaps, ReserveKeepsItemsOnlyWithinTheCapacity) {
  hppArray* array = hppCreate(4, group_);
  int a;
  array->items[0] = &a;
  void** items = array->items;
  // Within the capacity a reserve changes just the count; the array and its contents stay.
  hppReserve(array, 2);
  EXPECT_EQ(array->count, 2);
  EXPECT_EQ(array->capacity, 4);
  EXPECT_EQ(array->items, items);
  EXPECT_EQ(array->items[0], &a);
  // Asking for 9 with a capacity of 4 replaces the array without copying, so pointers to the old
  // one must not be kept.
  hppReserve(array, 9);
  EXPECT_EQ(array->capacity, 9);
  EXPECT_EQ(array->count, 9);
  EXPECT_EQ(array->items[0], nullptr) << "a new array, the old items are gone";
  hppFreeItems(array);
  EXPECT_EQ(array->capacity, 0);
  hppFree(array);
}

TEST_F(Heaps, SmallHelpers) {
  // A parent is (i - 1) / 2, so 6 gives 2. The root gives -1, where C division would give 0 and
  // make it its own parent.
  EXPECT_EQ(hppParent(0), -1);
  EXPECT_EQ(hppParent(1), 0);
  EXPECT_EQ(hppParent(2), 0);
  EXPECT_EQ(hppParent(6), 2);
  // For 1 the result is 0, not 1; from 2 on it is the largest power not above the argument, as
  // 1000 gives 512.
  EXPECT_EQ(hppLargestPowerOfTwo(1), 0);
  EXPECT_EQ(hppLargestPowerOfTwo(2), 2);
  EXPECT_EQ(hppLargestPowerOfTwo(1000), 512);
  EXPECT_EQ(hppLargestPowerOfTwo(1024), 1024);
}

TEST_F(Heaps, WithoutCompareFunctionItemsSortByFullAddress) {
  // Several values differ just above bit 31, so a comparison cut to 32 bits would see 0x300000000
  // and 0x200000000 as equal. The addresses are never dereferenced.
  std::vector<uintptr_t> addresses = {0x300000000, 0x100000010, 0x200000000, 0x80000000, 0x10};
  hppArray* array = hppCreate(static_cast<int>(addresses.size()), group_);
  for (size_t i = 0; i < addresses.size(); ++i)
    array->items[i] = reinterpret_cast<void*>(addresses[i]);
  hppSort(array);
  std::sort(addresses.begin(), addresses.end());
  for (size_t i = 0; i < addresses.size(); ++i)
    EXPECT_EQ(reinterpret_cast<uintptr_t>(array->items[i]), addresses[i]);
  hppFree(array);
}

// ---------------------------------------------------------------------------
// Bin grids.

void box_of_item(hppBox* box, const void* item) { *box = *static_cast<const hppBox*>(item); }

// Boxes that merely share an edge do not overlap. A zero-width box at x 150 does overlap 100 to
// 200, but one at x 100 does not.
bool strictly_overlap(const hppBox& a, const hppBox& b) {
  return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi;
}

std::vector<void*> list_items(const lstList* list) {
  std::vector<void*> v;
  if (list)
    for (lstMember* m = list->first; m; m = m->next) v.push_back(m->item);
  return v;
}

// Cell size and pitch are separate: cells larger than the pitch overlap, and cells asked for
// smaller than the pitch must still not lose items lying between them.
struct grid_case {
  int cell_width, cell_height, column_pitch, row_pitch;
};

// Random items (some of zero width on cell boundaries) inserted and removed,
// queried against a brute-force scan.
TEST_F(Heaps, BinGridSearchMatchesBruteForce) {
  const hppBox area{0, 0, 1000, 800};
  for (grid_case gc : {grid_case{100, 100, 100, 100}, grid_case{150, 120, 100, 80},
                       grid_case{60, 50, 100, 100}, grid_case{0, 0, 0, 0}}) {
    hppBinGrid* grid = nullptr;
    ASSERT_EQ(hppBinGridCreate(&grid, &area, gc.cell_width, gc.cell_height, gc.column_pitch,
                               gc.row_pitch, box_of_item, group_, nullptr),
              0);
    std::mt19937 rng(static_cast<unsigned>(gc.cell_width + 3));
    std::deque<hppBox> storage;
    std::set<hppBox*> live;
    for (int i = 0; i < 600; ++i) {
      // Items and queries may start up to 50 units outside the area and extend beyond it, and the
      // grid must still find them.
      int x = static_cast<int>(rng() % 1100) - 50, y = static_cast<int>(rng() % 900) - 50;
      int w = static_cast<int>(rng() % 5 == 0 ? 0 : rng() % 150);
      int h = static_cast<int>(rng() % 5 == 0 ? 0 : rng() % 150);
      // Division truncates toward zero, so 257 becomes 200 and -37 becomes 0.
      if (rng() % 4 == 0) x = x / 100 * 100;  // on a boundary
      storage.push_back({x, y, x + w, y + h});
      hppBinGridInsert(grid, &storage.back(), nullptr);
      live.insert(&storage.back());
      if (rng() % 3 == 0) {
        auto it = live.begin();
        std::advance(it, rng() % live.size());
        hppBinGridRemove(grid, *it, nullptr);
        live.erase(it);
      }
    }
    for (int q = 0; q < 300; ++q) {
      int x = static_cast<int>(rng() % 1100) - 50, y = static_cast<int>(rng() % 900) - 50;
      hppBox query{x, y, x + static_cast<int>(rng() % 300), y + static_cast<int>(rng() % 300)};
      std::vector<void*> expected;
      for (hppBox* b : live)
        if (strictly_overlap(*b, query)) expected.push_back(b);
      std::sort(expected.begin(), expected.end());
      // Passing a null list makes the search create one without duplicates, which the caller
      // frees.
      lstList* found = nullptr;
      hppBinGridSearch(grid, &query, &found);
      std::vector<void*> got = list_items(found);
      std::sort(got.begin(), got.end());
      ASSERT_EQ(got, expected) << "each item exactly once";
      lstFreeList(found);
    }
    hppBinGridFree(grid);
  }
}

// With a pitch of 0 the cell size of 5 is disregarded and the single cell spans the whole area. A
// row outside the grid yields null.
TEST_F(Heaps, BinGridWithPitchBelowOneIsOneCell) {
  const hppBox area{10, 20, 110, 70};
  hppBinGrid* grid = nullptr;
  hppBinGridCreate(&grid, &area, 5, 5, 0, 0, box_of_item, group_, nullptr);
  EXPECT_EQ(hppBinGridRows(grid), 1);
  EXPECT_EQ(hppBinGridColumns(grid), 1);
  hppCell* cell = hppBinGridCell(grid, 0, 0);
  EXPECT_EQ(cell->xlo, 10);
  EXPECT_EQ(cell->ylo, 20);
  EXPECT_EQ(cell->xhi, 110);
  EXPECT_EQ(cell->yhi, 70);
  EXPECT_EQ(hppBinGridCell(grid, 1, 0), nullptr);
  hppBinGridFree(grid);
}

TEST_F(Heaps, BinGridFilesOverlappingCellsAndSkipsEdgeContact) {
  const hppBox area{0, 0, 400, 100};
  hppBinGrid* grid = nullptr;
  // Cells 200 wide every 100: each x lies in two cells.
  hppBinGridCreate(&grid, &area, 200, 100, 100, 100, box_of_item, group_, nullptr);
  // 400 / 100 gives four columns, starting at 0, 100, 200 and 300. The last would reach 500 but is
  // cut at 400.
  ASSERT_EQ(hppBinGridColumns(grid), 4);
  EXPECT_EQ(hppBinGridCell(grid, 0, 3)->xhi, 400) << "clipped to the box";
  // From 150 to 160 the item lies in column 0, which spans 0 to 200, and in column 1, which spans
  // 100 to 300.
  hppBox item{150, 10, 160, 20};
  // No package was passed at creation, so the grid's own is used, and the lists made from it are
  // freed before the grid.
  lstPackage* lists = grid->package;
  lstList* cells = lstCreateList(lists);
  hppBinGridInsert(grid, &item, cells);
  EXPECT_EQ(lstCount(cells), 2);
  EXPECT_EQ(hppCellCount(hppBinGridCell(grid, 0, 0)), 1);
  EXPECT_EQ(hppCellCount(hppBinGridCell(grid, 0, 1)), 1);
  void* first = nullptr;
  EXPECT_EQ(hppCellItem(hppBinGridCell(grid, 0, 1), 0, &first), 0);
  EXPECT_EQ(first, &item);
  hppBox query{0, 0, 400, 100};
  lstList* found = nullptr;
  hppBinGridSearch(grid, &query, &found);
  EXPECT_EQ(list_items(found), std::vector<void*>{&item}) << "once, though filed twice";
  lstList* mine = lstCreateList(lists);
  hppBinGridSearch(grid, &query, &mine);
  EXPECT_EQ(lstCount(mine), 2) << "a caller's list gets it once per cell";
  // The query covers cells that do hold the item, so the item has to be rejected by its own box,
  // whose right edge is 160.
  hppBox touching{160, 0, 200, 100};
  lstList* none = nullptr;
  hppBinGridSearch(grid, &touching, &none);
  EXPECT_EQ(lstCount(none), 0);
  // Emptied first so that the 2 below counts just the cells reported by the removal.
  lstClear(cells);
  hppBinGridRemove(grid, &item, cells);
  EXPECT_EQ(lstCount(cells), 2);
  EXPECT_EQ(hppCellCount(hppBinGridCell(grid, 0, 0)), 0);
  lstFreeList(found);
  lstFreeList(mine);
  lstFreeList(none);
  lstFreeList(cells);
  hppBinGridFree(grid);
}

TEST_F(Heaps, BinGridTranslateMovesEveryCell) {
  const hppBox area{0, 0, 200, 200};
  lstPackage* lists = lstCreatePackage(group_);
  hppBinGrid* grid = nullptr;
  hppBinGridCreate(&grid, &area, 100, 100, 100, 100, box_of_item, group_, lists);
  hppBox item{120, 120, 130, 130};
  hppBinGridInsert(grid, &item, nullptr);
  // Translation shifts the cells but not the items. Cell (1, 1) moves from (100, 100) to (1100,
  // 50), and the caller has to move the item's box by the same amount, as is done below.
  hppBinGridTranslate(grid, 1000, -50);
  EXPECT_EQ(hppBinGridCell(grid, 1, 1)->xlo, 1100);
  EXPECT_EQ(hppBinGridCell(grid, 1, 1)->ylo, 50);
  item = {1120, 70, 1130, 80};
  hppBox query{1110, 60, 1190, 90};
  lstList* found = nullptr;
  hppBinGridSearch(grid, &query, &found);
  EXPECT_EQ(lstCount(found), 1);
  hppCellSetUser(hppBinGridCell(grid, 0, 0), 42);
  EXPECT_EQ(hppCellUser(hppBinGridCell(grid, 0, 0)), 42);
  // Afterwards a cell's list has an access structure, which the next check looks for.
  hppBinGridIndexCells(grid);
  EXPECT_NE(hppCellList(hppBinGridCell(grid, 1, 1))->access, nullptr);
  static int visited;
  visited = 0;
  hppBinGridForEachCell(grid, [](hppCell*, void*) { ++visited; }, nullptr);
  EXPECT_EQ(visited, 4);
  hppBinGridClear(grid);
  EXPECT_EQ(hppCellCount(hppBinGridCell(grid, 1, 1)), 0);
  lstFreeList(found);
  hppBinGridFree(grid);
  // The package was handed in, so the test frees it, and does so after the grid that used it.
  lstFreePackage(lists);
}

}  // namespace
