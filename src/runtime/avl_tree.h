// Height-balanced binary search trees of pointers, with their trees and
// nodes taken from block allocators of a memory group.
#pragma once

struct memGroup;
struct memAllocator;
struct lstList;

// (key, element, data) -> negative when the key orders before the element.
using avlCompareFn = int (*)(const void* key, const void* element, void* data);
using avlWalkFn = void (*)(void* element, void* data);

struct avlPackage {
  memGroup* group;
  memAllocator* tree_allocator;  // "freedTree"
  memAllocator* node_allocator;  // "freedTreeNode"
};

struct avlNode {
  avlNode* left;
  avlNode* right;
  void* element;
  int height;  // a leaf has 0, a missing child counts as -1
};

struct avlTree {
  avlPackage* package;
  avlNode* root;
  avlCompareFn compare;  // none: the two pointers in address order
  void* compare_data;
  int count;
};

// The insertion and deletion paths hold this many links, which bounds the
// depth of a tree; a balanced tree reaches it only beyond 5.7 million elements.
constexpr int kAvlMaxPath = 32;

avlPackage* avlCreatePackage(memGroup* group);
void avlFreePackage(avlPackage* package);

avlTree* avlCreateTree(avlPackage* package);
void avlSetCompare(avlTree* tree, avlCompareFn compare);
void avlSetCompareData(avlTree* tree, void* data);
avlCompareFn avlGetCompare(const avlTree* tree);
avlNode* avlGetRoot(const avlTree* tree);
int avlCount(const avlTree* tree);
avlPackage* avlGetPackage(const avlTree* tree);

avlNode* avlFind(const avlTree* tree, const void* key);
// found is set to 1 when an equal element exists (0 otherwise).  Without
// duplicates the existing node is returned; with them the new element goes to
// the right of its equals.  A tree that would grow beyond kAvlMaxPath levels
// gets an error line and no new node: the result is null.
avlNode* avlInsert(avlTree* tree, void* element, int* found, int allow_duplicates);
// The removed element, or null when none compares equal.
void* avlDelete(avlTree* tree, const void* key);

void avlWalk(const avlTree* tree, avlWalkFn fn);
void avlWalkReverse(const avlTree* tree, avlWalkFn fn);
// Adds every element at the head of the list in descending order, so that
// the list ends up ascending.
void avlTreeToList(const avlTree* tree, lstList* list);

void avlClearTree(avlTree* tree);
void avlFreeTree(avlTree* tree);

// Number of faults found; each is printed.
int avlCheckTree(const avlTree* tree);
avlNode* avlGetSmallest(const avlTree* tree);
avlNode* avlLeftmost(avlNode* node);

// For trees of pointers to integers.
int avlCompareInts(const void* a, const void* b, void* data);
