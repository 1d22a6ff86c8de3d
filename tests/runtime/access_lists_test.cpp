/*
 * Drives the lst lists and the ordered node tree and checks them against standard containers put
 * through the same steps. The fixture gives each list test a new memory group and package, and
 * small helpers flatten a list into item pointers or keys so that a whole state is compared at
 * once. The random tests keep a model beside the real structure and compare sizes after every
 * step, contents when due. The short tests pin single behaviours: order of equal items, return
 * codes, printed text. The tests own the entries and the lists hold pointers to them, so an entry
 * must outlive its list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "database/links.h"
#include "runtime/access_lists.h"
#include "runtime/heaps.h"
#include "runtime/memory_groups.h"
#include "support/capture.h"

namespace {

struct entry {
  int key;
  int seq;
};

// Looks at key alone, so two entries with different seq count as equal and a test can tell from
// seq how equal items were ordered. Comparing instead of subtracting avoids overflow for keys far
// apart.
int by_key(const void* a, const void* b, void*) {
  int x = static_cast<const entry*>(a)->key, y = static_cast<const entry*>(b)->key;
  return x < y ? -1 : (x > y ? 1 : 0);
}

class Lists : public testing::Test {
 protected:
  void SetUp() override {
    group_ = memCreateGroup("list test");
    package_ = lstCreatePackage(group_);
  }
  // The package was made from the group, so it goes first.
  void TearDown() override {
    lstFreePackage(package_);
    memFreeGroup(group_);
  }

  // The compare function is set before any item arrives, because sorted insertion, sorting, sorted
  // search and duplicate removal are all tested in key order.
  lstList* keyed_list() {
    lstList* list = lstCreateList(package_);
    lstSetCompare(list, by_key);
    return list;
  }

  memGroup* group_ = nullptr;
  lstPackage* package_ = nullptr;
};

// Follows the next links and never reads the access table, which makes the result an independent
// reference for checking that table.
std::vector<void*> items(const lstList* list) {
  std::vector<void*> v;
  for (lstMember* m = list->first; m; m = m->next) v.push_back(m->item);
  return v;
}

std::vector<int> keys(const lstList* list) {
  std::vector<int> v;
  for (void* e : items(list)) v.push_back(static_cast<entry*>(e)->key);
  return v;
}

// Gives the address as bare lower-case hex without a 0x prefix, the form lstCheckAccessTable() is
// expected to print.
std::string format_hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

int is_odd(void* item, void*) { return static_cast<entry*>(item)->key % 2 != 0; }
// data points to the wanted key as an int, not to an entry.
int has_key(void* item, void* data) {
  return static_cast<entry*>(item)->key == *static_cast<int*>(data);
}

// Random operations against a vector model; whenever the list keeps an
// access table, the table must match the members.
TEST_F(Lists, RandomOperationsMatchAVectorModel) {
  lstList* list = keyed_list();
  std::vector<void*> model;
  // A deque keeps earlier elements where they are on push_back. The list and the model both store
  // these addresses, which a growing vector would invalidate.
  std::deque<entry> storage;
  // The fixed seed repeats the same operations on each run, so a step number in a failure message
  // can be reached again.
  std::mt19937 rng(31);
  auto stable_sort_model = [&] {
    std::stable_sort(model.begin(), model.end(), [](void* a, void* b) {
      return static_cast<entry*>(a)->key < static_cast<entry*>(b)->key;
    });
  };
  for (int step = 0; step < 20000; ++step) {
    int op = static_cast<int>(rng() % 16);
    // An entry is made on every step, even if the operation ends up not inserting it. With only 60
    // possible keys, equal keys are common.
    storage.push_back({static_cast<int>(rng() % 60), step});
    entry* e = &storage.back();
    switch (op) {
      case 0:
      case 1:
        lstAddHead(list, e);
        model.insert(model.begin(), e);
        break;
      case 2:
        lstAddTail(list, e);
        model.push_back(e);
        break;
      case 3: {
        lstInsertSorted(list, e);
        // The model inserts before the first member whose key is not less than the new one. With
        // keys 1, 3, 3 a new 3 goes to index 1, ahead of its equals. The scan is linear, so it
        // also gives a definite place when earlier operations left the list unsorted.
        auto at = std::find_if(model.begin(), model.end(),
                               [&](void* m) { return e->key <= static_cast<entry*>(m)->key; });
        model.insert(at, e);
        break;
      }
      case 4:
        if (!model.empty()) {
          void* victim = model[rng() % model.size()];
          EXPECT_EQ(lstRemoveItem(list, victim), 0);
          // Removal goes by address, and an entry enters the list at most once, so exactly one
          // element leaves the model.
          model.erase(std::remove(model.begin(), model.end(), victim), model.end());
        } else {
          // The list is empty here and e was never added, so the call must report 1 for not found.
          EXPECT_EQ(lstRemoveItem(list, e), 1);
        }
        break;
      case 5: {
        int key = e->key;
        lstMember* node = nullptr;
        // On success the member is unlinked but not freed: it comes back through node, and the
        // caller reads its item and then frees it.
        int r = lstRemoveFirstIf(list, has_key, &key, &node);
        auto it = std::find_if(model.begin(), model.end(),
                               [&](void* m) { return static_cast<entry*>(m)->key == key; });
        ASSERT_EQ(r, it == model.end() ? 1 : 0);
        if (it != model.end()) {
          ASSERT_EQ(node->item, *it);
          model.erase(it);
          lstFreeMember(package_, node);
        }
        break;
      }
      case 6:
        // The bulk operations act on only a fraction of their turns, otherwise the list would
        // rarely grow long or stay unsorted.
        if (rng() % 8 == 0) {
          lstRemoveIf(list, is_odd, nullptr);
          model.erase(std::remove_if(model.begin(), model.end(),
                                     [](void* m) { return static_cast<entry*>(m)->key % 2 != 0; }),
                      model.end());
        }
        break;
      case 7:
        lstReverse(list);
        std::reverse(model.begin(), model.end());
        break;
      case 8:
        if (rng() % 4 == 0) {
          lstSortMembers(list);
          stable_sort_model();
        }
        break;
      case 9:
        if (rng() % 4 == 0) {
          // The heap sort does not keep equal items in order: compare keys.
          lstSort(list);
          stable_sort_model();
          std::vector<int> model_keys;
          for (void* m : model) model_keys.push_back(static_cast<entry*>(m)->key);
          ASSERT_EQ(keys(list), model_keys);
          // Equal items may now stand in another order than in the model. The model takes over the
          // list's order, or the address comparison at a later step would fail without a real
          // difference.
          model = items(list);
        }
        break;
      case 10:
        // Nothing is checked on the spot; the table is compared with the model at the end of this
        // step and of every later step in which it still exists.
        lstAccessTable(list);
        break;
      case 11: {
        // Yields -1 up to and including the size. With 3 items that is -1 to 3, so both
        // out-of-range ends are tried along with the valid indexes 0 to 2.
        int index = static_cast<int>(rng() % (model.size() + 2)) - 1;
        void* got = nullptr;
        int r = lstGetNth(list, index, &got);
        if (index >= 0 && index < static_cast<int>(model.size())) {
          ASSERT_EQ(r, 0);
          ASSERT_EQ(got, model[static_cast<size_t>(index)]);
        } else {
          ASSERT_EQ(r, 1);
        }
        break;
      }
      case 12: {
        bool head = rng() % 2 == 0;
        // Both calls return null on an empty list. Otherwise the removed member now belongs to the
        // caller, who must free it.
        lstMember* m = head ? lstRemoveHead(list) : lstRemoveTail(list);
        if (model.empty()) {
          ASSERT_EQ(m, nullptr);
        } else {
          ASSERT_EQ(m->item, head ? model.front() : model.back());
          if (head)
            model.erase(model.begin());
          else
            model.pop_back();
          lstFreeMember(package_, m);
        }
        break;
      }
      case 13:
        if (rng() % 20 == 0 && !model.empty()) {
          // keep is the index of the last member that stays, so keep + 1 members remain and the
          // list never becomes empty here. The emptiness test above also guards the modulus
          // against zero.
          size_t keep = rng() % model.size();
          lstMember* node = list->first;
          for (size_t i = 0; i < keep; ++i) node = node->next;
          lstTruncate(list, node);
          model.resize(keep + 1);
        }
        break;
      case 14:
        if (rng() % 10 == 0) {
          lstList* other = keyed_list();
          std::vector<void*> front;
          for (int k = 0; k < 3; ++k) {
            storage.push_back({static_cast<int>(rng() % 60), -k});
            lstAddTail(other, &storage.back());
            front.push_back(&storage.back());
          }
          // The members of other move to the front of list and keep their order. The emptied list
          // object still exists and has to be freed on its own.
          lstConcat(list, other);
          model.insert(model.begin(), front.begin(), front.end());
          ASSERT_EQ(lstCount(other), 0);
          lstFreeList(other);
        }
        break;
      default:
        if (rng() % 10 == 0) {
          // Duplicate removal leaves the list sorted as well. The model sorts stably first and
          // then unique keeps the first of each run, so of equal items the one that stood earliest
          // in the list must survive.
          lstRemoveDuplicates(list);
          stable_sort_model();
          model.erase(std::unique(model.begin(), model.end(),
                                  [](void* a, void* b) {
                                    return static_cast<entry*>(a)->key ==
                                           static_cast<entry*>(b)->key;
                                  }),
                      model.end());
        }
        break;
    }
    ASSERT_EQ(lstCount(list), static_cast<int>(model.size())) << "step " << step << " op " << op;
    // A full comparison costs time proportional to the length, so it runs on every 50th step.
    // While a table exists it runs on every step, since any operation could leave the table stale.
    if (step % 50 == 0 || list->access) {
      ASSERT_EQ(items(list), model) << "step " << step << " op " << op;
      if (list->access) {
        ASSERT_EQ(list->access->count, lstCount(list));
        for (int i = 0; i < lstCount(list); ++i)
          ASSERT_EQ(list->access->items[i], model[static_cast<size_t>(i)]);
      }
    }
  }
  lstFreeList(list);
}

// Keys go in as 3, 2, 1, 2. The second 2, which is c, stops in front of b, giving a, c, b, d.
TEST_F(Lists, InsertSortedPutsEqualItemsFirst) {
  lstList* list = keyed_list();
  entry a{1, 0}, b{2, 1}, c{2, 2}, d{3, 3};
  lstInsertSorted(list, &d);
  lstInsertSorted(list, &b);
  lstInsertSorted(list, &a);
  lstInsertSorted(list, &c);
  EXPECT_EQ(items(list), (std::vector<void*>{&a, &c, &b, &d}));
  lstFreeList(list);
}

TEST_F(Lists, ConcatMovesTheSecondListInFront) {
  lstList* a = keyed_list();
  lstList* b = keyed_list();
  entry e[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  lstAddTail(a, &e[0]);
  lstAddTail(a, &e[1]);
  lstAddTail(b, &e[2]);
  lstAddTail(b, &e[3]);
  lstConcat(a, b);
  EXPECT_EQ(keys(a), (std::vector<int>{3, 4, 1, 2}));
  EXPECT_EQ(lstCount(b), 0);
  EXPECT_EQ(b->first, nullptr);
  // The second list is empty by now, so this call must leave the four members as they are.
  lstConcat(a, b);
  EXPECT_EQ(lstCount(a), 4);
  lstFreeList(a);
  lstFreeList(b);
}

TEST_F(Lists, AccessTableComesAndGoesWithChanges) {
  lstList* list = keyed_list();
  entry e[3] = {{1, 0}, {2, 0}, {3, 0}};
  for (entry& x : e) lstAddTail(list, &x);
  lstSort(list);
  EXPECT_EQ(list->access, nullptr) << "a sorted list needs no table to sort";
  lstAccessTable(list);
  void* got = nullptr;
  EXPECT_EQ(lstGetNth(list, 2, &got), 0);
  EXPECT_EQ(got, &e[2]);
  lstMember* tail = lstRemoveTail(list);
  EXPECT_EQ(list->access, nullptr) << "removing a member drops the table";
  // Lookup by index still works without a table. An index past the end returns 1 and also resets
  // the output to null, so the old pointer does not linger.
  EXPECT_EQ(lstGetNth(list, 1, &got), 0);
  EXPECT_EQ(got, &e[1]);
  EXPECT_EQ(lstGetNth(list, 2, &got), 1);
  EXPECT_EQ(got, nullptr);
  lstFreeMember(package_, tail);
  // The table is rebuilt over the two remaining members. The check then prints one line for each,
  // with equal addresses on both sides of the dash.
  lstAccessTable(list);
  {
    output_capture cap;
    EXPECT_EQ(lstCheckAccessTable(list), 0);
    EXPECT_EQ(cap.out(), format_hex(&e[0]) + " - " + format_hex(&e[0]) + "\n" +
                             format_hex(&e[1]) + " - " + format_hex(&e[1]) + "\n");
  }
  lstDropAccessTable(list);
  {
    output_capture cap;
    EXPECT_EQ(lstCheckAccessTable(list), 0);
    EXPECT_EQ(cap.out(), "No access table.\n");
  }
  lstFreeList(list);
}

TEST_F(Lists, SortsKeepOrReorderEqualItemsAsDocumented) {
  std::deque<entry> storage;
  lstList* list = keyed_list();
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    // 500 entries share 20 keys, and seq rises in insertion order, so a stable sort must leave seq
    // rising within each key.
    storage.push_back({static_cast<int>(rng() % 20), i});
    lstAddTail(list, &storage.back());
  }
  lstSortMembers(list);
  std::vector<void*> sorted = items(list);
  for (size_t i = 1; i < sorted.size(); ++i) {
    auto* a = static_cast<entry*>(sorted[i - 1]);
    auto* b = static_cast<entry*>(sorted[i]);
    ASSERT_TRUE(a->key < b->key || (a->key == b->key && a->seq < b->seq)) << "stable";
  }
  // Reversing puts the keys in descending order, so lstSort() has real work to do. Afterwards only
  // keys are compared, as equal items may be reordered.
  lstReverse(list);
  lstSort(list);
  std::vector<int> k = keys(list);
  EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
  entry probe{7, 0};
  void* found = nullptr;
  // Any entry with key 7 is a valid hit, so the key is checked and not the address. Key 99 lies
  // above the largest possible key, 19, and must give 1.
  EXPECT_EQ(lstFindSorted(list, &probe, &found), 0);
  EXPECT_EQ(static_cast<entry*>(found)->key, 7);
  probe.key = 99;
  EXPECT_EQ(lstFindSorted(list, &probe, &found), 1);
  // The result says whether anything was removed, not how many: 480 entries go and the call
  // returns 1, and the second call finds nothing and returns 0.
  EXPECT_EQ(lstRemoveDuplicates(list), 1);
  EXPECT_EQ(lstCount(list), 20);
  EXPECT_EQ(lstRemoveDuplicates(list), 0);
  lstFreeList(list);
}

TEST_F(Lists, WalkKeepsRemovesOrStops) {
  lstList* list = keyed_list();
  entry e[5] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
  for (entry& x : e) lstAddTail(list, &x);
  // The callback's result steers the walk: 4 removes the item and 2 keeps it. Keys 1, 3 and 5 go,
  // 2 and 4 stay, and a walk that reaches the end returns 0.
  EXPECT_EQ(lstWalk(list, [](void* item, void*) { return is_odd(item, nullptr) ? 4 : 2; }, nullptr), 0);
  EXPECT_EQ(keys(list), (std::vector<int>{2, 4}));
  // The lambda must convert to a plain function pointer and so cannot capture. A static local is
  // reachable without a capture, but is initialised only once, hence the separate reset.
  static int seen;
  seen = 0;
  // Result 1 stops the walk after the first item, which stays in the list, and lstWalk() reports
  // the early stop as 3.
  EXPECT_EQ(lstWalk(list, [](void*, void*) { ++seen; return 1; }, nullptr), 3);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(lstCount(list), 2);
  lstFreeList(list);
}

TEST_F(Lists, TailOfALoopedListIsReported) {
  lstList* list = keyed_list();
  entry e[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  for (entry& x : e) lstAddTail(list, &x);
  EXPECT_EQ(lstGetTailOfList(list)->item, &e[3]);
  lstMember* last = lstGetTailOfList(list);
  last->next = list->first->next;  // 4 -> 2
  {
    output_capture cap;
    lstMember* met = lstGetTailOfList(list);
    // Which member comes back from a looped list is left open; it only must not be null.
    EXPECT_NE(met, nullptr);
    EXPECT_EQ(cap.err(), "# Error: There is a loop in the list. lstGetTailOfList()\n");
  }
  // The chain must end in null again before the list is freed.
  last->next = nullptr;
  lstFreeList(list);
}

TEST_F(Lists, CopiesIterationAndPlainChains) {
  lstList* list = keyed_list();
  entry e[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  for (entry& x : e) lstAddTail(list, &x);
  // The second argument is the member to stop before. Passing the third one copies 1 and 2.
  lstList* copy = lstCopy(list, list->first->next->next);
  EXPECT_EQ(keys(copy), (std::vector<int>{1, 2}));
  EXPECT_EQ(copy->compare, list->compare);
  std::vector<int> iterated;
  lstMember* cursor;
  // The end shows in the cursor turning null, not in the returned item.
  for (void* item = lstFirst(list, &cursor); cursor; item = lstNext(&cursor))
    iterated.push_back(static_cast<entry*>(item)->key);
  EXPECT_EQ(iterated, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(lstGetLastItem(list), &e[3]);
  link_typ* chain = nullptr;
  // Each push goes to the front of the chain, so counting down from 3 leaves the chain in the
  // order e[0] to e[3].
  for (int i = 3; i >= 0; --i) push_link(&chain, &e[i]);
  lstMember* members = lstCopyChain(package_, chain);
  int n = 0;
  for (lstMember* m = members; m; m = m->next, ++n) EXPECT_EQ(m->item, &e[n]);
  EXPECT_EQ(n, 4);
  // These members belong to no list and are freed one by one. next has to be read before its
  // member is given back.
  while (members) {
    lstMember* next = members->next;
    lstFreeMember(package_, members);
    members = next;
  }
  free_links(chain);
  // With null in place of a member, only the first member is kept.
  lstTruncate(list, nullptr);
  EXPECT_EQ(keys(list), std::vector<int>{1});
  lstFreeList(copy);
  lstFreeList(list);
}

// ---------------------------------------------------------------------------
// Ordered node tree.

int compare_ints(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

TEST(OrderedNodeTree, PopsTheLeastFirst) {
  lstTree* tree = lstTreeCreate(sizeof(int), compare_ints, nullptr, nullptr);
  // The tree copies sizeof(int) bytes from the given address, which is why passing the loop
  // variable works although it changes each round.
  for (int v : {5, 1, 3}) lstTreeInsert(tree, &v);
  std::vector<int> popped;
  int v;
  while (lstTreePeek(tree, &v)) {
    popped.push_back(v);
    EXPECT_TRUE(lstTreePop(tree));
  }
  EXPECT_EQ(popped, (std::vector<int>{1, 3, 5}));
  EXPECT_FALSE(lstTreePop(tree));
  lstTreeDelete(tree);
}

// Counts item copies not yet given back. It is a global because the allocation callbacks receive
// no context argument.
int live_items = 0;
void* counted_alloc(size_t n) {
  ++live_items;
  return ::operator new(n);
}
void counted_free(void* p) {
  --live_items;
  ::operator delete(p);
}

TEST(OrderedNodeTree, RandomOperationsMatchAPriorityQueue) {
  lstTree* a = lstTreeCreate(sizeof(int), compare_ints, counted_alloc, counted_free);
  lstTree* b = lstTreeCreate(sizeof(int), compare_ints, counted_alloc, counted_free);
  // std::greater turns the queue into one with the least value on top, matching the order of the
  // tree.
  std::priority_queue<int, std::vector<int>, std::greater<int>> model_a, model_b;
  std::mt19937 rng(77);
  for (int step = 0; step < 30000; ++step) {
    int op = static_cast<int>(rng() % 20);
    if (op < 9) {
      int v = static_cast<int>(rng() % 1000);
      lstTreeInsert(a, &v);
      model_a.push(v);
    } else if (op < 12) {
      int v = static_cast<int>(rng() % 1000);
      lstTreeInsert(b, &v);
      model_b.push(v);
    } else if (op < 19) {
      int v = -1;
      // Peek returns false on an empty tree, and the model must agree before its top may be read.
      ASSERT_EQ(lstTreePeek(a, &v), !model_a.empty());
      if (!model_a.empty()) {
        ASSERT_EQ(v, model_a.top());
        model_a.pop();
        ASSERT_TRUE(lstTreePop(a));
      }
    } else {
      // The merge takes over everything in b and leaves it empty but usable: later steps insert
      // into it again.
      lstTreeMerge(a, b);
      while (!model_b.empty()) {
        model_a.push(model_b.top());
        model_b.pop();
      }
      ASSERT_EQ(b->root, nullptr);
    }
    // Every stored value accounts for exactly one counted allocation. A merge must therefore leave
    // the figure unchanged, and a pop must lower it by one.
    ASSERT_EQ(live_items, static_cast<int>(model_a.size() + model_b.size()));
  }
  std::vector<int> drained;
  int v;
  while (lstTreePeek(a, &v)) {
    drained.push_back(v);
    lstTreePop(a);
  }
  std::vector<int> expected;
  while (!model_a.empty()) {
    expected.push_back(model_a.top());
    model_a.pop();
  }
  EXPECT_EQ(drained, expected);
  lstTreeDelete(a);
  lstTreeDelete(b);
  EXPECT_EQ(live_items, 0) << "every item copy given back";
}

TEST(OrderedNodeTree, LongSortedRunsNeedNoDeepRecursion) {
  lstTree* tree = lstTreeCreate(sizeof(int), compare_ints, nullptr, nullptr);
  lstTree* other = lstTreeCreate(sizeof(int), compare_ints, nullptr, nullptr);
  // Descending insertions build one long chain of left children, and
  // alternate values two interleaved right spines, which the merge walks.
  for (int i = 200000; i > 0; --i) lstTreeInsert(tree, &i);
  // Empties the tree but keeps the tree itself, which is filled again below.
  lstTreeFreeAll(tree);
  for (int i = 0; i < 3000; ++i) {
    // One tree gets 0, 2, 4 and so on, the other 1, 3, 5, up to 5999. Merged, they must pop as
    // every number from 0 to 5999 without a gap.
    int even = 2 * i, odd = 2 * i + 1;
    lstTreeInsert(tree, &even);
    lstTreeInsert(other, &odd);
  }
  lstTreeMerge(tree, other);
  int v = -1;
  for (int expected = 0; expected < 6000; ++expected) {
    ASSERT_TRUE(lstTreePeek(tree, &v));
    ASSERT_EQ(v, expected);
    lstTreePop(tree);
  }
  lstTreeDelete(tree);
  lstTreeDelete(other);
}

}  // namespace
