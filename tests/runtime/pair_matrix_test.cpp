/*
 * Checks two containers: a matrix holding one cell per unordered pair of indices, and singly
 * linked lists of pointer cells. The matrix tests fix the index formula first, then fill cells
 * through it and walk them in storage order. The list tests build lists through a head pointer and
 * compare their contents with data_of. Cells made one by one and links from the pool share the
 * reading operations but are given back by different calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "database/links.h"
#include "runtime/pair_matrix.h"

namespace {

TEST(PairMatrix, IndexesUnorderedPairs) {
  // The larger index picks the row and the smaller the place in it: 3 * 2 / 2 + 2 = 5 for the pair
  // 2 and 3, in either order. Equal or out-of-range indices give -1.
  EXPECT_EQ(pair_matrix_index(2, 3, 5), 5);
  EXPECT_EQ(pair_matrix_index(3, 2, 5), 5);
  EXPECT_EQ(pair_matrix_index(0, 1, 5), 0);
  EXPECT_EQ(pair_matrix_index(1, 2, 5), 2);
  EXPECT_EQ(pair_matrix_index(4, 4, 5), -1);
  EXPECT_EQ(pair_matrix_index(0, 5, 5), -1);
  EXPECT_EQ(pair_matrix_index(-1, 2, 5), -1);
  EXPECT_EQ(pair_matrix(0, 4), nullptr);
  EXPECT_EQ(pair_matrix(3, 0), nullptr);
  // 100000 * 99999 / 2 is about 5.0e9 pairs, above the largest int.
  EXPECT_EQ(pair_matrix(100000, 4), nullptr) << "more pairs than an int numbers";
}

TEST(PairMatrix, CellsFollowStorageOrderAndStartZeroed) {
  const int n = 6;
  struct pair_matrix* m = pair_matrix(n, sizeof(int32_t));
  ASSERT_NE(m, nullptr);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (i == j) {
        EXPECT_EQ(pair_matrix_cell(m, i, j), nullptr);
        continue;
      }
      EXPECT_EQ(*static_cast<int32_t*>(pair_matrix_cell(m, i, j)), 0);
      EXPECT_EQ(pair_matrix_cell(m, i, j), pair_matrix_cell(m, j, i));
    }
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      // The value spells out its pair with the smaller index first, though the cell is set with
      // the larger first. The visitor can then check each cell against the indices it is handed.
      int32_t v = 10 * i + j;
      pair_matrix_set(m, j, i, &v);
    }
  pair_matrix_set(m, 1, 1, nullptr);
  std::vector<std::pair<int, int>> visited;
  struct seen {
    std::vector<std::pair<int, int>>* pairs;
  } data{&visited};
  // The return value is the number of indices, 6, and not the 15 pairs visited. A matrix of one
  // index likewise returns 1 without calling the visitor.
  EXPECT_EQ(pair_matrix_for_each(
                m,
                [](int j, int i, void* cell, void* d) {
                  EXPECT_EQ(*static_cast<int32_t*>(cell), 10 * j + i);
                  static_cast<seen*>(d)->pairs->push_back({j, i});
                },
                &data),
            n);
  std::vector<std::pair<int, int>> expected;
  // The order of rising index: (0,1), (0,2), (1,2), (0,3) and so on.
  for (int i = 1; i < n; ++i)
    for (int j = 0; j < i; ++j) expected.push_back({j, i});
  EXPECT_EQ(visited, expected);
  ::operator delete(m);
  EXPECT_EQ(pair_matrix_cell(nullptr, 0, 1), nullptr);
  EXPECT_EQ(pair_matrix_for_each(nullptr, nullptr, nullptr), 0);
  struct pair_matrix* single = pair_matrix(1, 8);
  EXPECT_EQ(pair_matrix_for_each(single, [](int, int, void*, void*) { FAIL(); }, nullptr), 1);
  ::operator delete(single);
}

std::vector<void*> data_of(const ptr_cell* list) {
  std::vector<void*> v;
  for (; list; list = list->next) v.push_back(list->item);
  return v;
}

TEST(ListCells, BuildCopyReverseAndConcat) {
  int a, b, c;
  ptr_cell* list = nullptr;
  // EXPECT_EQ takes its operands by reference, so list is read after the append has changed it.
  EXPECT_EQ(cell_append(&list, &a), list) << "the new cell of an empty list";
  ptr_cell* first = list;
  EXPECT_EQ(cell_append(&list, &b), first);
  cell_append(&list, &c);
  EXPECT_EQ(data_of(list), (std::vector<void*>{&a, &b, &c}));
  EXPECT_EQ(cell_count(list), 3);
  EXPECT_EQ(cell_last(list)->item, &c);
  EXPECT_EQ(cell_last(nullptr), nullptr);
  EXPECT_TRUE(cell_member(list, &b));
  EXPECT_FALSE(cell_member(list, nullptr));
  ptr_cell* copy = cell_copy(list);
  EXPECT_EQ(data_of(copy), data_of(list));
  EXPECT_NE(copy, list);
  copy = cell_reverse(copy);
  EXPECT_EQ(data_of(copy), (std::vector<void*>{&c, &b, &a}));
  ptr_cell* one = cell_new(nullptr, &a);
  EXPECT_EQ(cell_reverse(one), one);
  EXPECT_EQ(cell_concat(nullptr, one), one);
  // The cells of copy now hang on the end of list, so freeing list below releases all six and copy
  // must not be freed again.
  list = cell_concat(list, copy);
  EXPECT_EQ(cell_count(list), 6);
  cell_free_list(list);
  cell_free_list(one);
}

TEST(ListCells, AddUniqueTagsNewCells) {
  int a, b;
  ptr_cell* list = nullptr;
  ptr_cell* added = cell_add_unique(&list, &a);
  // The lowest bit of the returned pointer says that a cell was added. Cells lie at even
  // addresses, which leaves the bit free, but the pointer must go through cell_untag before it is
  // followed.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(added) & 1u, 1u);
  EXPECT_EQ(cell_untag(added), list);
  ptr_cell* again = cell_add_unique(&list, &a);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(again) & 1u, 0u);
  EXPECT_EQ(again, list);
  ptr_cell* second = cell_untag(cell_add_unique(&list, &b));
  EXPECT_EQ(list->next, second);
  cell_free_list(list);
}

TEST(ListCells, RemoveKeepsTheFirstCell) {
  int a, b;
  ptr_cell* list = nullptr;
  for (int* p : {&a, &b, &a, &a, &b}) cell_append(&list, p);
  // The list is passed by value, so the caller's head cannot move. The first cell stays even
  // though it matches, and only later matches go: a b a a b becomes a b b.
  cell_remove(list, &a);
  EXPECT_EQ(data_of(list), (std::vector<void*>{&a, &b, &b}));
  cell_remove(list, &b);
  EXPECT_EQ(data_of(list), (std::vector<void*>{&a}));
  cell_free_list(list);
}

TEST(ListCells, ReadingOperationsServePooledLinks) {
  int a, b;
  link_typ* pooled = nullptr;
  // push_link adds at the front, so pushing b and then a gives the order a, b.
  push_link(&pooled, &b);
  push_link(&pooled, &a);
  EXPECT_EQ(cell_count(pooled), 2);
  EXPECT_EQ(cell_last(pooled)->item, &b);
  pooled = cell_reverse(pooled);
  EXPECT_EQ(data_of(pooled), (std::vector<void*>{&b, &a}));
  free_links(pooled);
}

}  // namespace
