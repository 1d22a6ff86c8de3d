// The memory package of the C utility units: named memory groups that own
// every block allocated in them (so that a whole working set is dropped at
// once), fixed-size allocators inside a group with their own free lists, and
// the sorted index `ndx` that keeps (value, key) pairs in a group.
//
// Every function that reports success returns 0.  Report lines go to standard
// error with "# " or "# Error: " in front.
#pragma once

#include <cstddef>
#include <cstdint>

struct avlTree;
struct memTrackingBlock;
struct memTrackingRecord;
struct memItemBlock;

struct memGroup {
  memGroup* next;  // link of the list of user groups
  int id;
  int key;
  int control;  // set for the package control group only
  memTrackingBlock* tracking_blocks;
  memTrackingRecord* free_records;
  avlTree* tracking_tree;  // built on first need, never for the control group
  avlTree* allocator_tree;
  struct memAllocator* allocator_list;  // while no allocator tree exists
  long long bytes_used;
  char* name;
};

struct memAllocator {
  memAllocator* next;
  memGroup* group;
  int id;
  int item_size;
  int items_per_block;
  int free_items;  // items that can be handed out without a new block
  int blocks;
  memItemBlock* block_list;
  void* free_list;
  char* name;
};

// The order of two pointers by address (-1, 0, 1): how every C utility unit
// compares items when it has no compare function.
int utlComparePointers(const void* a, const void* b);

// Starts the package once per run; a second start does nothing.  Every other
// operation starts it when needed.
int memInitPackage();
// Frees every user group, then the control and the data group.
void memFreePackage();

memGroup* memCreateGroup(const char* name);
// Raises the current group key by one and returns it.
int memNewGroupKey();
int memCurrentGroupKey();
// Unlinks and destroys the group; 1 with an error line when it is not a user group.
int memFreeGroup(memGroup* group);
// Destroys every user group made under the key.
void memFreeGroupsOfKey(int key);
// Frees every block of the group and the group record; with the full flag
// also its name and its trees.  A group still in the user list is unlinked first.
void memDestroyGroup(memGroup* group, int full);

// Zero-filled block of size rounded up to a multiple of 4; none for size 0.
// A null group means the package data group.
void* memGroupAlloc(size_t size, memGroup* group);
void* memGroupAllocZero(size_t size, memGroup* group);
// Gives a block back; an error line when the group does not hold it.
void memFreeToGroup(void* block, memGroup* group);

memAllocator* memCreateAllocator(memGroup* group, int item_size, int items_per_block,
                                 const char* name);
// 1 with an error line when the allocator's group does not hold it.
int memFreeAllocator(memAllocator* allocator);
void* memAlloc(memAllocator* allocator);
void* memAllocZero(memAllocator* allocator);
void memFree(memAllocator* allocator, void* item);

// The one permanent copy of the text.
const char* memInternName(const char* text);

void memPrintGroup(memGroup* group);
void memPrintAll();

// Statistics.
long long memPackageBytes();
long long memGroupBytes(memGroup* group);
long long memKeyBytes(int key);
// Bytes reserved and in use by the allocator; returns its number of blocks.
int memAllocatorUsage(const memAllocator* allocator, long long* reserved, long long* in_use);

// Sorted index: (value, key) pairs with binary search once sorted.
using ndxCompareFn = int (*)(intptr_t key1, intptr_t key2);

struct ndxItem {
  void* value;
  intptr_t key;
};

struct ndx {
  memGroup* group;
  int count;
  int sorted;
  ndxCompareFn compare;
  ndxItem* items;
};

// The default compare: the sign-preserving difference of the keys, limited
// to the 32-bit range so that it never wraps.
int ndxCompareKeys(intptr_t key1, intptr_t key2);
int ndxCreate(ndx** out, int count, memGroup* group);
void ndxSetCompare(ndx* index, ndxCompareFn compare);
void ndxSort(ndx* index);
void ndxFree(ndx* index);
void ndxSetValue(ndx* index, int i, void* value);
void ndxSetKey(ndx* index, int i, intptr_t key);
intptr_t ndxKeyOf(const ndx* index, int i);
// 0 and the value of a matching item, else 1 (see the unit for what is given then).
int ndxFind(void** value, const ndx* index, const void* key);
int ndxFindInt(void** value, const ndx* index, int key);
