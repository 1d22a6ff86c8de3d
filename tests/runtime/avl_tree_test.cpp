/*
 * Checks the AVL tree against a multiset over a long random run, then pins its rules for
 * duplicates, balance, default ordering, damage reports and the depth limit. The tree stores
 * element pointers and not values, so each test keeps its elements in storage that does not move
 * while the tree uses it. Most checks flatten the tree through walk() and compare the result with
 * the expected order, while avlCheckTree() confirms heights, balance and ordering from the inside.
 * Some tests damage or build nodes by hand to reach states that normal insertion does not produce.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/access_lists.h"
#include "runtime/avl_tree.h"
#include "runtime/memory_groups.h"
#include "support/capture.h"

namespace {

// A memory group with an AVL package, freed with the fixture.
class AvlTree : public testing::Test {
 protected:
  void SetUp() override {
    group_ = memCreateGroup("avl test");
    package_ = avlCreatePackage(group_);
  }
  void TearDown() override { memFreeGroup(group_); }

  avlTree* int_tree() {
    avlTree* t = avlCreateTree(package_);
    avlSetCompare(t, avlCompareInts);
    return t;
  }

  memGroup* group_ = nullptr;
  avlPackage* package_ = nullptr;
};

// Records the elements of a walk.
void collect(void* element, void* data) {
  static_cast<std::vector<void*>*>(data)->push_back(element);
}

// The walk functions take no data argument and hand the tree's compare data to the callback. The
// output vector is lent through that slot, and the earlier value is put back afterwards.
std::vector<void*> walk(avlTree* t, bool reverse = false) {
  std::vector<void*> out;
  void* saved = t->compare_data;
  avlSetCompareData(t, &out);
  if (reverse)
    avlWalkReverse(t, collect);
  else
    avlWalk(t, collect);
  avlSetCompareData(t, saved);
  return out;
}

std::vector<int> values(const std::vector<void*>& elements) {
  std::vector<int> v;
  for (void* e : elements) v.push_back(*static_cast<int*>(e));
  return v;
}

TEST_F(AvlTree, RandomOperationsMatchAMultiset) {
  avlTree* t = int_tree();
  std::multiset<int> model;
  // The tree keeps the addresses of these ints, and a deque does not move its elements when it
  // grows.
  std::deque<int> storage;
  std::mt19937 rng(2024);
  for (int step = 0; step < 100000; ++step) {
    int key = static_cast<int>(rng() % 2000) - 1000;
    int op = static_cast<int>(rng() % 10);
    if (op < 4) {
      storage.push_back(key);
      int found = -1;
      avlNode* node = avlInsert(t, &storage.back(), &found, 1);
      ASSERT_NE(node, nullptr);
      // With duplicates allowed, found only tells whether an equal element was already there; the
      // new one is inserted either way.
      ASSERT_EQ(found, model.count(key) ? 1 : 0);
      model.insert(key);
    } else if (op < 6) {
      storage.push_back(key);
      int found = -1;
      avlNode* node = avlInsert(t, &storage.back(), &found, 0);
      ASSERT_EQ(*static_cast<int*>(node->element), key);
      if (model.count(key)) {
        ASSERT_EQ(found, 1);
        ASSERT_NE(node->element, &storage.back()) << "an equal element blocks the insertion";
      } else {
        ASSERT_EQ(found, 0);
        model.insert(key);
      }
    } else if (op < 9) {
      // The search goes by value, so a local key is enough, and the stored pointer comes back. Of
      // several equal elements just one is removed.
      void* removed = avlDelete(t, &key);
      auto it = model.find(key);
      if (it == model.end()) {
        ASSERT_EQ(removed, nullptr);
      } else {
        ASSERT_NE(removed, nullptr);
        ASSERT_EQ(*static_cast<int*>(removed), key);
        // Erasing by iterator drops a single copy. Erasing by key would drop all equal ones and
        // put the counts out of step.
        model.erase(it);
      }
    } else {
      avlNode* node = avlFind(t, &key);
      ASSERT_EQ(node != nullptr, model.count(key) > 0);
    }
    ASSERT_EQ(avlCount(t), static_cast<int>(model.size()));
    // Walking and checking visit the whole tree, so they run only on every 5000th of the 100000
    // steps.
    if (step % 5000 == 0) {
      ASSERT_EQ(values(walk(t)), std::vector<int>(model.begin(), model.end()));
      ASSERT_EQ(avlCheckTree(t), 0);
    }
  }
  EXPECT_EQ(values(walk(t)), std::vector<int>(model.begin(), model.end()));
  EXPECT_EQ(values(walk(t, true)), std::vector<int>(model.rbegin(), model.rend()));
  output_capture cap;
  EXPECT_EQ(avlCheckTree(t), 0);
  EXPECT_EQ(cap.out(), "");
  avlFreeTree(t);
}

TEST_F(AvlTree, DuplicatesWalkInInsertionOrder) {
  avlTree* t = int_tree();
  std::vector<int> items = {5, 3, 5, 8, 5, 3, 1, 5};
  // Iterating by reference matters: the tree must receive the address of the vector's own element,
  // not that of a loop copy.
  for (int& item : items) avlInsert(t, &item, nullptr, 1);
  std::vector<void*> order = walk(t);
  std::vector<void*> expected;
  // Builds the expected addresses key by key and, within a key, by position. For 5 these are the
  // elements at indexes 0, 2, 4 and 7.
  for (int key : {1, 3, 5, 8})
    for (int& item : items)
      if (item == key) expected.push_back(&item);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(avlCheckTree(t), 0);
  avlFreeTree(t);
}

TEST_F(AvlTree, SecondInsertionWithoutDuplicatesReturnsTheFirstNode) {
  avlTree* t = int_tree();
  int a = 4, b = 4;
  int found = -1;
  avlNode* first = avlInsert(t, &a, &found, 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(avlInsert(t, &b, &found, 0), first);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(avlCount(t), 1);
  int absent = 9;
  EXPECT_EQ(avlDelete(t, &absent), nullptr);
  EXPECT_EQ(avlCount(t), 1);
  // b was never stored but equals a, so deleting by b removes the node and returns the address of
  // a.
  EXPECT_EQ(avlDelete(t, &b), &a);
  EXPECT_EQ(avlGetRoot(t), nullptr);
  avlFreeTree(t);
}

TEST_F(AvlTree, AscendingInsertionsStayBalanced) {
  avlTree* t = int_tree();
  int items[7] = {1, 2, 3, 4, 5, 6, 7};
  for (int& item : items) avlInsert(t, &item, nullptr, 0);
  // A leaf has height 0, so seven elements in perfect balance give height 2 with 4 at the root.
  // Without rebalancing, ascending input would form a chain of height 6.
  EXPECT_EQ(avlGetRoot(t)->height, 2);
  EXPECT_EQ(*static_cast<int*>(avlGetRoot(t)->element), 4);
  EXPECT_EQ(*static_cast<int*>(avlGetSmallest(t)->element), 1);
  EXPECT_EQ(avlCheckTree(t), 0);
  lstPackage* lists = lstCreatePackage(group_);
  lstList* list = lstCreateList(lists);
  avlTreeToList(t, list);
  std::vector<int> listed;
  lstMember* cursor;
  for (void* e = lstFirst(list, &cursor); cursor; e = lstNext(&cursor))
    listed.push_back(*static_cast<int*>(e));
  EXPECT_EQ(listed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  // Clearing removes the nodes but not the tree, which still has to be freed.
  avlClearTree(t);
  EXPECT_EQ(avlCount(t), 0);
  EXPECT_EQ(avlGetRoot(t), nullptr);
  avlFreeTree(t);
  lstFreePackage(lists);
}

TEST_F(AvlTree, WithoutCompareFunctionOrdersByFullAddress) {
  // Addresses that differ above bit 31, never dereferenced: a 32-bit
  // difference of these would order them wrongly.
  std::vector<uintptr_t> addresses = {0x200000000, 0x100000010, 0x80000000, 0x1FFFFFFF0,
                                      0x300000008, 0x10};
  avlTree* t = avlCreateTree(package_);
  // For example, 0x200000000 minus 0x100000010 is 0xFFFFFFF0, which reads as -16 in 32 bits and
  // would put the larger address first.
  for (uintptr_t a : addresses) avlInsert(t, reinterpret_cast<void*>(a), nullptr, 0);
  std::vector<uintptr_t> sorted = addresses;
  std::sort(sorted.begin(), sorted.end());
  std::vector<uintptr_t> walked;
  for (void* e : walk(t)) walked.push_back(reinterpret_cast<uintptr_t>(e));
  EXPECT_EQ(walked, sorted);
  EXPECT_EQ(avlCheckTree(t), 0);
  EXPECT_NE(avlFind(t, reinterpret_cast<void*>(0x100000010)), nullptr);
  EXPECT_EQ(avlFind(t, reinterpret_cast<void*>(0x100000000)), nullptr);
  avlFreeTree(t);
}

TEST_F(AvlTree, CheckReportsBrokenHeightsBalanceAndOrder) {
  avlTree* t = int_tree();
  int items[3] = {1, 2, 3};
  for (int& item : items) avlInsert(t, &item, nullptr, 0);
  avlNode* root = avlGetRoot(t);
  {
    root->height = 5;
    output_capture cap;
    // The result counts the problems found. Only the root's stored height is wrong, as two leaves
    // below it make the computed height 1.
    EXPECT_EQ(avlCheckTree(t), 1);
    EXPECT_NE(cap.out().find("Bad height for 0x"), std::string::npos);
    EXPECT_NE(cap.out().find(": computed=1 stored=5\n"), std::string::npos);
    root->height = 1;
  }
  {
    // The walk now meets 3, 2, 1, which breaks the order at two places, hence the result 2.
    std::swap(root->left->element, root->right->element);
    output_capture cap;
    EXPECT_EQ(avlCheckTree(t), 2);
    EXPECT_NE(cap.out().find("Bad ordering between 0x"), std::string::npos);
    std::swap(root->left->element, root->right->element);
  }
  {
    avlNode* left = root->left;
    root->left = nullptr;
    output_capture cap;
    EXPECT_EQ(avlCheckTree(t), 0) << "one missing child is still in balance";
    root->right->right = left;  // 2 -> 3 -> 1: too deep on the right
    // The moved node gets value 3, so the order still holds and the reports come from depth alone.
    // The stored heights above it are wrong too, so the test asks for at least two problems and
    // not an exact number.
    left->element = &items[2];
    EXPECT_GE(avlCheckTree(t), 2);
    EXPECT_NE(cap.out().find("Out of balance at node 0x"), std::string::npos);
    root->right->right = nullptr;
    root->left = left;
    left->element = &items[0];
  }
  EXPECT_EQ(avlCheckTree(t), 0);
  avlFreeTree(t);
}

// A chain deeper than the path can hold (only a damaged or hand-made tree
// gets there) is refused, not overrun.
TEST_F(AvlTree, TreeBeyondThePathLimitIsRefusedIntact) {
  avlTree* t = int_tree();
  std::vector<int> items(kAvlMaxPath + 1);
  // link points at the empty slot that takes the next node, first the root and then each right
  // child, so the first node needs no special case.
  avlNode** link = &t->root;
  for (size_t i = 0; i < items.size(); ++i) {
    items[i] = static_cast<int>(i);
    // Nodes come zeroed from the package's own allocator, so both child links start as null and
    // the tree's own functions can give the nodes back.
    auto* node = static_cast<avlNode*>(memAllocZero(package_->node_allocator));
    node->element = &items[i];
    // Heights are stored as if the chain were regular: with 33 nodes the top gets 32 and the last
    // one 0.
    node->height = static_cast<int>(items.size() - 1 - i);
    *link = node;
    link = &node->right;
  }
  t->count = static_cast<int>(items.size());
  // Larger than every element, so the search runs down the whole chain and meets the limit.
  int beyond = 1000;
  {
    output_capture cap;
    EXPECT_EQ(avlInsert(t, &beyond, nullptr, 0), nullptr);
    EXPECT_EQ(cap.err(), "# Error: Tree is deeper than 32 levels. avlInsert()\n");
  }
  // The value of the last node, which lies one level below what the path can hold.
  int deepest = kAvlMaxPath;
  {
    output_capture cap;
    EXPECT_EQ(avlDelete(t, &deepest), nullptr);
    EXPECT_EQ(cap.err(), "# Error: Tree is deeper than 32 levels. avlDelete()\n");
  }
  EXPECT_EQ(avlCount(t), kAvlMaxPath + 1);
  std::vector<int> expected(items.begin(), items.end());
  EXPECT_EQ(values(walk(t)), expected);
  // Shallow elements still go: deleting the top of the chain works.
  int top = 0;
  // Value 0 sits at the root, so the path to it is short however deep the chain below goes.
  EXPECT_EQ(avlDelete(t, &top), &items[0]);
  avlFreeTree(t);
}

}  // namespace
