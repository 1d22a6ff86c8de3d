// Singly linked lists of items (untyped pointers) for the C utility units,
// with a compare function per list, sorted insertion, two sorting methods and
// an optional access table (the items in list order, for indexed access and
// binary search while the list is unchanged).  Lists, members and access
// tables come from block allocators of a memory group.
//
// The same unit gives the ordered node tree: a priority queue of item copies
// ordered by a compare function, with its nodes in the pool "ltnode_typ".
#pragma once

#include <cstddef>

struct memGroup;
struct memAllocator;
struct hppArray;
struct link_typ;

// (a, b, data) -> negative when a orders before b.
using lstCompareFn = int (*)(const void* a, const void* b, void* data);
// A test on one item: non-zero when it passes.
using lstTestFn = int (*)(void* item, void* data);
// The action of a walk: 2 keeps the item, 4 removes it, anything else stops.
using lstActionFn = int (*)(void* item, void* data);

struct lstPackage {
  memGroup* group;
  memGroup* access_group;       // "listAccessGroup"
  memAllocator* heap_allocator;  // "freedHeap": access-table headers
  memAllocator* list_allocator;  // "freedList"
  memAllocator* member_allocator;  // "freedMember"
  memAllocator* dmember_allocator;  // "freedDMember"
};

struct lstMember {
  lstMember* next;
  void* item;
};

struct lstList {
  lstPackage* package;
  lstMember* first;
  lstCompareFn compare;  // none: the items in address order
  int count;
  hppArray* access;
  void* compare_data;
};

lstPackage* lstCreatePackage(memGroup* group);
void lstFreePackage(lstPackage* package);

lstList* lstCreateList(lstPackage* package);
void lstSetCompare(lstList* list, lstCompareFn compare);
void lstSetCompareData(lstList* list, void* data);
int lstCount(const lstList* list);
lstPackage* lstGetPackage(const lstList* list);

lstMember* lstAddHead(lstList* list, void* item);
lstMember* lstAddTail(lstList* list, void* item);
// Before the first member m with compare(item, m) <= 0.
lstMember* lstInsertSorted(lstList* list, void* item);
// The same for a member node the caller holds.
void lstAddNodeHead(lstList* list, lstMember* node);
void lstInsertNodeSorted(lstList* list, lstMember* node);
// Moves all members of b in front of those of a; b becomes empty.
void lstConcat(lstList* a, lstList* b);

void lstSort(lstList* list);
// Stable merge sort of the member nodes.
void lstSortMembers(lstList* list);
void lstReverse(lstList* list);

// Whether any member was removed.
int lstRemoveIf(lstList* list, lstTestFn test, void* data);
// 0 and the unlinked node, or 1 and none.
int lstRemoveFirstIf(lstList* list, lstTestFn test, void* data, lstMember** node);
// Removes every member holding exactly the item; 1 when none was removed.
int lstRemoveItem(lstList* list, const void* item);
// 0 and the first member whose item passes, or 1 and none.
int lstFindFirst(const lstList* list, lstTestFn test, void* data, lstMember** node);
// Whether any member was removed.
int lstRemoveDuplicates(lstList* list);
// 0 at the end, 3 when an action stopped the walk.
int lstWalk(lstList* list, lstActionFn action, void* data);

// The last member node; a loop in the list is reported and the walk ends
// where the two cursors met.
lstMember* lstGetTailOfList(const lstList* list);
// Unlinked nodes go back with lstFreeMember.
lstMember* lstRemoveHead(lstList* list);
lstMember* lstRemoveTail(lstList* list);
lstMember* lstRemoveAfter(lstList* list, lstMember* node);
void lstFreeMember(lstPackage* package, lstMember* node);
void* lstGetLastItem(lstList* list);
// 0 and the item at the index, or 1 and none.
int lstGetNth(const lstList* list, int index, void** item);
// Binary search of the key in the access table (built when missing); 0 and
// the item when found, else 1.
int lstFindSorted(lstList* list, const void* key, void** item);

void* lstFirst(const lstList* list, lstMember** cursor);
void* lstNext(lstMember** cursor);

// A new list with the same compare function and data holding the items up to
// (not including) the stop node, or all of them.
lstList* lstCopy(const lstList* list, const lstMember* stop);
// A member chain holding the items of a plain {next, item} chain.
lstMember* lstCopyChain(lstPackage* package, const link_typ* chain);

void lstClear(lstList* list);
void lstFreeList(lstList* list);
// Frees every member after the node (after the first member when none is given).
void lstTruncate(lstList* list, lstMember* node);

// Builds the access table when missing; the table, or none for an empty list.
hppArray* lstAccessTable(lstList* list);
void lstDropAccessTable(lstList* list);
// Prints the table against the members; 1 when they differ.
int lstCheckAccessTable(const lstList* list);

// Ordered node tree.
using lstTreeCompareFn = int (*)(const void* a, const void* b);
using lstTreeAllocFn = void* (*)(size_t size);
using lstTreeFreeFn = void (*)(void* item);

struct ltnode_typ {
  void* item;
  ltnode_typ* left;
  ltnode_typ* right;
  int rank;
};

struct lstTree {
  ltnode_typ* root;
  size_t item_size;
  lstTreeCompareFn compare;
  lstTreeAllocFn alloc;  // none: operator new
  lstTreeFreeFn free;    // none: operator delete
};

lstTree* lstTreeCreate(size_t item_size, lstTreeCompareFn compare, lstTreeAllocFn alloc,
                       lstTreeFreeFn free);
void lstTreeInsert(lstTree* tree, const void* item);
// Copies the least item out; false when the tree is empty.
bool lstTreePeek(const lstTree* tree, void* item);
// Removes the least item; false when the tree is empty.
bool lstTreePop(lstTree* tree);
// The first tree receives the result, the second becomes empty.
void lstTreeMerge(lstTree* a, lstTree* b);
// Frees every item and node; the header stays (empty) until lstTreeDelete.
void lstTreeFreeAll(lstTree* tree);
void lstTreeDelete(lstTree* tree);
