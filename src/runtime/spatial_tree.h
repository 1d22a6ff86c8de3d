// Which items overlap a box: a binary space-partitioning tree over a fixed
// set of items with bounding boxes, built once and queried many times.  Each
// node splits its items at the median coordinate in x or y, keeps those that
// straddle the split and hands the others to two children; a node that keeps
// many items files them in a slab index (strips along the axis with fewer
// distinct coordinates, each cut into strips along the other axis), so that
// even a crowded node is searched by binary search.
#pragma once

#include "runtime/heaps.h"

struct memGroup;
struct memAllocator;
struct avlPackage;
struct lstPackage;
struct lstList;

using hshMarkFn = int (*)(void* item);

struct hshSlab {
  lstList* coords;  // distinct coordinates on the secondary axis
  hppBox box;       // of the slab's items
  int count;        // secondary slabs
  lstList** items;  // one list per secondary slab (none while empty)
};

struct hshSlabIndex {
  int axis;  // primary axis: 0 x, 1 y
  hppBox box;
  lstList* coords;  // distinct coordinates on the primary axis
  int count;        // primary slabs
  hshSlab* slabs;
};

struct hshNode {
  hppBox box;  // of every item in the subtree
  lstList* items;
  hshSlabIndex* slab;
  hshNode* low;
  hshNode* high;
};

// Flag bits of what the tree made itself.
enum : int {
  kHshOwnPackage = 1,
  kHshOwnNodeAllocator = 2,
  kHshOwnSlabAllocator = 4,
  kHshFromAllocator = 8,
  kHshOwnAvlPackage = 16,
};

struct hshTree {
  memGroup* group;
  memAllocator* owner;  // the allocator the record came from, or none
  lstPackage* package;
  memAllocator* node_allocator;   // "qNode"
  memAllocator* slab_allocator;   // "qNode"
  memAllocator* value_allocator;  // "DBU": coordinates of slab indexes
  avlPackage* avl;
  hppBoxFn box_callback;  // none: the item starts with xlo, ylo, xhi, yhi
  hshMarkFn mark, unmark, is_marked;
  hshNode* root;
  int flags;
};

hshTree* hshCreateTree(memGroup* group, memAllocator* allocator, memAllocator* node_allocator,
                       memAllocator* slab_allocator, lstPackage* package, avlPackage* avl,
                       const lstList* items, hppBoxFn box_callback, hshMarkFn mark,
                       hshMarkFn unmark, hshMarkFn is_marked);
// Adds every item whose box overlaps the query strictly; the list is made at
// the first hit when the reference is null, and then holds each item once.
void hshFindOverlaps(hshTree* tree, lstList** list, const hppBox* box);
void hshFreeTree(hshTree* tree);

// The slab index alone, with the allocators and callbacks of a tree.
// Axis mode: 0 x, 1 y, 2 the axis with fewer distinct coordinates.
hshSlabIndex* hshCreateSlabIndex(hshTree* tree, const lstList* items, int axis_mode);
void hshSlabFindOverlaps(hshTree* tree, const hshSlabIndex* slab, lstList** list,
                         const hppBox* box);
void hshFreeSlabIndex(hshTree* tree, hshSlabIndex* slab);
