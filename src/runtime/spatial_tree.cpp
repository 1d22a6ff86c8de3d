#include "runtime/spatial_tree.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/access_lists.h"
#include "runtime/avl_tree.h"
#include "runtime/memory_groups.h"
#include "runtime/ptrset.h"

namespace {

constexpr hppBox kEmptyBox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

hppBox box_of(const hshTree* tree, const void* item) {
  hppBox box;
  if (tree->box_callback)
    tree->box_callback(&box, item);
  else
    std::memcpy(&box, item, sizeof(box));
  return box;
}

bool overlaps(const hppBox& a, const hppBox& b) {
  return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi;
}

void grow(hppBox* box, const hppBox& b) {
  box->xlo = std::min(box->xlo, b.xlo);
  box->ylo = std::min(box->ylo, b.ylo);
  box->xhi = std::max(box->xhi, b.xhi);
  box->yhi = std::max(box->yhi, b.yhi);
}

int low_of(const hppBox& b, int axis) { return axis == 0 ? b.xlo : b.ylo; }
int high_of(const hppBox& b, int axis) { return axis == 0 ? b.xhi : b.yhi; }

// The distinct low and high coordinates of the items along an axis, in an
// AVL tree of "DBU" value records.
avlTree* coordinate_tree(hshTree* tree, const std::vector<void*>& items, int axis) {
  avlTree* t = avlCreateTree(tree->avl);
  avlSetCompare(t, avlCompareInts);
  for (void* item : items) {
    hppBox b = box_of(tree, item);
    for (int v : {low_of(b, axis), high_of(b, axis)}) {
      auto* value = static_cast<int32_t*>(memAlloc(tree->value_allocator));
      *value = v;
      int found = 0;
      avlInsert(t, value, &found, 0);
      if (found) memFree(tree->value_allocator, value);
    }
  }
  return t;
}

void free_value_nodes(hshTree* tree, const avlNode* node) {
  while (node) {
    free_value_nodes(tree, node->left);
    memFree(tree->value_allocator, node->element);
    node = node->right;
  }
}

void free_coordinate_tree(hshTree* tree, avlTree* t) {
  free_value_nodes(tree, avlGetRoot(t));
  avlFreeTree(t);
}

// The tree's coordinates as an ascending list with an access table.
lstList* coordinate_list(hshTree* tree, avlTree* t) {
  lstList* list = lstCreateList(tree->package);
  lstSetCompare(list, avlCompareInts);
  avlTreeToList(t, list);
  lstAccessTable(list);
  avlFreeTree(t);
  return list;
}

void free_coordinate_list(hshTree* tree, lstList* list) {
  if (!list) return;
  for (lstMember* m = list->first; m; m = m->next) memFree(tree->value_allocator, m->item);
  lstFreeList(list);
}

int coordinate(const hppArray* table, int i) {
  return *static_cast<const int32_t*>(table->items[i]);
}

// Position of an exact coordinate.
int position_of(const hppArray* table, int v) {
  int lo = 0, hi = table->count - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = coordinate(table, mid);
    if (c == v) return mid;
    if (v < c)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return lo < table->count ? lo : table->count - 1;
}

// Index of the last coordinate below v, or -1.
int last_below(const hppArray* table, int v) {
  int lo = 0, hi = table->count - 1, found = -1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (coordinate(table, mid) < v) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

// The slabs an item from lo to hi is filed in: from its low coordinate up
// to, not including, its high one, and at least the first.
void slab_span(const hppArray* table, int slabs, int lo, int hi, int* first, int* last) {
  int a = position_of(table, lo);
  int b = position_of(table, hi) - 1;
  if (a > slabs - 1) a = slabs - 1;
  if (b > slabs - 1) b = slabs - 1;
  if (b < a) b = a;
  *first = a;
  *last = b;
}

// The slabs whose interval meets the query's interval.
bool query_span(const hppArray* table, int slabs, int lo, int hi, int* first, int* last) {
  int b = last_below(table, hi);
  if (b < 0) return false;
  int a = last_below(table, lo);
  if (a < 0) a = 0;
  if (b > slabs - 1) b = slabs - 1;
  if (a > b) return false;
  *first = a;
  *last = b;
  return true;
}

std::vector<void*> items_of(const lstList* list) {
  std::vector<void*> v;
  if (!list) return v;
  v.reserve(static_cast<size_t>(list->count));
  for (lstMember* m = list->first; m; m = m->next) v.push_back(m->item);
  return v;
}

void fill_slab(hshTree* tree, hshSlab* slab, const std::vector<void*>& items, int axis) {
  slab->box = kEmptyBox;
  slab->coords = coordinate_list(tree, coordinate_tree(tree, items, axis));
  hppArray* table = slab->coords->access;
  slab->count = std::max(1, table->count - 1);
  slab->items = static_cast<lstList**>(
      memGroupAlloc(sizeof(lstList*) * static_cast<size_t>(slab->count), tree->group));
  for (void* item : items) {
    hppBox b = box_of(tree, item);
    grow(&slab->box, b);
    int first, last;
    slab_span(table, slab->count, low_of(b, axis), high_of(b, axis), &first, &last);
    for (int i = first; i <= last; ++i) {
      if (!slab->items[i]) slab->items[i] = lstCreateList(tree->package);
      lstAddHead(slab->items[i], item);
    }
  }
}

hshNode* new_node(hshTree* tree, lstList* items) {
  auto* node = static_cast<hshNode*>(memAllocZero(tree->node_allocator));
  node->items = items;
  node->box = kEmptyBox;
  return node;
}

// Splits a node at the better median; false when it cannot be split.
bool build_tree(hshTree* tree, hshNode* node) {
  std::vector<void*> items = items_of(node->items);
  int n = static_cast<int>(items.size());
  std::vector<hppBox> boxes(items.size());
  for (size_t i = 0; i < items.size(); ++i) boxes[i] = box_of(tree, items[i]);
  int median[2], low_side[2], straddle[2];
  auto straddles = [&](const hppBox& b, int axis) {
    int lo = low_of(b, axis), hi = high_of(b, axis), m = median[axis];
    return (lo < m && m < hi) || (lo == hi && hi == m);
  };
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<int> values;
    values.reserve(2 * items.size());
    for (const hppBox& b : boxes) {
      values.push_back(low_of(b, axis));
      values.push_back(high_of(b, axis));
    }
    std::sort(values.begin(), values.end());
    median[axis] = values[static_cast<size_t>(n - 1)];
    low_side[axis] = straddle[axis] = 0;
    for (const hppBox& b : boxes) {
      if (high_of(b, axis) <= median[axis]) ++low_side[axis];
      if (straddles(b, axis)) ++straddle[axis];
    }
    if (low_side[axis] == 0 || low_side[axis] == n) straddle[axis] = n;
  }
  if (straddle[0] == n && straddle[1] == n) return false;
  int cost[2];
  for (int axis = 0; axis < 2; ++axis)
    cost[axis] = std::abs(n - 2 * low_side[axis]) + straddle[axis];
  int axis = cost[1] < cost[0] ? 1 : 0;

  lstList* low = lstCreateList(tree->package);
  lstList* high = lstCreateList(tree->package);
  lstList* stay = lstCreateList(tree->package);
  for (size_t i = items.size(); i-- > 0;) {
    const hppBox& b = boxes[i];
    if (straddles(b, axis) || b.xlo == b.xhi || b.ylo == b.yhi)
      lstAddHead(stay, items[i]);
    else if (median[axis] < high_of(b, axis))
      lstAddHead(high, items[i]);
    else
      lstAddHead(low, items[i]);
  }
  lstFreeList(node->items);
  node->items = stay;
  node->low = new_node(tree, low);
  node->high = new_node(tree, high);
  if (stay->count > 9) node->slab = hshCreateSlabIndex(tree, stay, 2);
  return true;
}

void add_found(hshTree* tree, lstList** list, void* item) {
  if (!*list) *list = lstCreateList(tree->package);
  lstAddHead(*list, item);
}

}  // namespace

hshSlabIndex* hshCreateSlabIndex(hshTree* tree, const lstList* list, int axis_mode) {
  std::vector<void*> items = items_of(list);
  auto* index = static_cast<hshSlabIndex*>(memAllocZero(tree->slab_allocator));
  int axis = axis_mode == 1 ? 1 : 0;
  avlTree* chosen;
  if (axis_mode == 2) {
    avlTree* xs = coordinate_tree(tree, items, 0);
    avlTree* ys = coordinate_tree(tree, items, 1);
    if (avlCount(ys) < avlCount(xs)) {
      axis = 1;
      chosen = ys;
      free_coordinate_tree(tree, xs);
    } else {
      chosen = xs;
      free_coordinate_tree(tree, ys);
    }
  } else {
    chosen = coordinate_tree(tree, items, axis);
  }
  index->axis = axis;
  index->box = kEmptyBox;
  index->coords = coordinate_list(tree, chosen);
  hppArray* table = index->coords->access;
  index->count = std::max(1, table->count - 1);
  index->slabs = static_cast<hshSlab*>(
      memGroupAlloc(sizeof(hshSlab) * static_cast<size_t>(index->count), tree->group));
  std::vector<std::vector<void*>> primary(static_cast<size_t>(index->count));
  for (void* item : items) {
    hppBox b = box_of(tree, item);
    grow(&index->box, b);
    int first, last;
    slab_span(table, index->count, low_of(b, axis), high_of(b, axis), &first, &last);
    for (int i = first; i <= last; ++i) primary[static_cast<size_t>(i)].push_back(item);
  }
  for (int i = 0; i < index->count; ++i) {
    hshSlab* slab = &index->slabs[i];
    slab->box = kEmptyBox;
    if (!primary[static_cast<size_t>(i)].empty())
      fill_slab(tree, slab, primary[static_cast<size_t>(i)], 1 - axis);
  }
  return index;
}

void hshSlabFindOverlaps(hshTree* tree, const hshSlabIndex* index, lstList** list,
                         const hppBox* query) {
  if (!index || !overlaps(index->box, *query)) return;
  int axis = index->axis, other = 1 - axis;
  int first, last;
  if (!query_span(index->coords->access, index->count, low_of(*query, axis),
                  high_of(*query, axis), &first, &last))
    return;
  std::vector<void*> collected;
  for (int i = first; i <= last; ++i) {
    const hshSlab& slab = index->slabs[i];
    if (!slab.coords || !overlaps(slab.box, *query)) continue;
    int a, b;
    if (!query_span(slab.coords->access, slab.count, low_of(*query, other), high_of(*query, other),
                    &a, &b))
      continue;
    for (int j = a; j <= b; ++j)
      if (slab.items[j])
        for (lstMember* m = slab.items[j]->first; m; m = m->next)
          // A slab reaches past the query at its ends: only items that
          // overlap strictly are results.
          if (overlaps(box_of(tree, m->item), *query)) collected.push_back(m->item);
  }
  if (collected.empty()) return;
  if (*list) {
    lstList* found = lstCreateList(tree->package);
    for (size_t i = collected.size(); i-- > 0;) lstAddHead(found, collected[i]);
    lstConcat(found, *list);  // found = earlier results, then the new ones
    lstConcat(*list, found);
    lstFreeList(found);
    return;
  }
  lstList* result = lstCreateList(tree->package);
  std::vector<void*> unique;
  if (tree->mark && tree->unmark && tree->is_marked) {
    for (void* item : collected) tree->unmark(item);
    for (void* item : collected)
      if (!tree->is_marked(item)) {
        tree->mark(item);
        unique.push_back(item);
      }
  } else {
    ptrset seen;
    for (void* item : collected)
      if (!seen.insert(item)) unique.push_back(item);
  }
  for (size_t i = unique.size(); i-- > 0;) lstAddHead(result, unique[i]);
  *list = result;
}

void hshFreeSlabIndex(hshTree* tree, hshSlabIndex* index) {
  if (!index) return;
  for (int i = 0; i < index->count; ++i) {
    hshSlab& slab = index->slabs[i];
    if (slab.items) {
      for (int j = 0; j < slab.count; ++j) lstFreeList(slab.items[j]);
      memFreeToGroup(slab.items, tree->group);
    }
    free_coordinate_list(tree, slab.coords);
  }
  memFreeToGroup(index->slabs, tree->group);
  free_coordinate_list(tree, index->coords);
  memFree(tree->slab_allocator, index);
}

hshTree* hshCreateTree(memGroup* group, memAllocator* allocator, memAllocator* node_allocator,
                       memAllocator* slab_allocator, lstPackage* package, avlPackage* avl,
                       const lstList* items, hppBoxFn box_callback, hshMarkFn mark,
                       hshMarkFn unmark, hshMarkFn is_marked) {
  hshTree* tree;
  int flags = 0;
  if (allocator) {
    group = allocator->group;
    tree = static_cast<hshTree*>(memAllocZero(allocator));
    flags |= kHshFromAllocator;
  } else {
    tree = static_cast<hshTree*>(memGroupAlloc(sizeof(hshTree), group));
  }
  tree->group = group;
  tree->owner = allocator;
  if (!package) {
    package = lstCreatePackage(group);
    flags |= kHshOwnPackage;
  }
  if (!node_allocator) {
    node_allocator = memCreateAllocator(group, sizeof(hshNode), 32, "qNode");
    flags |= kHshOwnNodeAllocator;
  }
  if (!slab_allocator) {
    slab_allocator = memCreateAllocator(group, sizeof(hshSlabIndex), 16, "qNode");
    flags |= kHshOwnSlabAllocator;
  }
  if (!avl) {
    avl = avlCreatePackage(group);
    flags |= kHshOwnAvlPackage;
  }
  tree->package = package;
  tree->node_allocator = node_allocator;
  tree->slab_allocator = slab_allocator;
  tree->value_allocator = memCreateAllocator(group, sizeof(int32_t), 512, "DBU");
  tree->avl = avl;
  tree->box_callback = box_callback;
  tree->mark = mark;
  tree->unmark = unmark;
  tree->is_marked = is_marked;
  tree->flags = flags;

  lstList* copy = lstCreateList(package);
  std::vector<void*> all = items_of(items);
  for (size_t i = all.size(); i-- > 0;) lstAddHead(copy, all[i]);
  tree->root = new_node(tree, copy);
  std::vector<hshNode*> pending{tree->root};
  while (!pending.empty()) {
    hshNode* node = pending.back();
    pending.pop_back();
    node->box = kEmptyBox;
    for (lstMember* m = node->items->first; m; m = m->next) grow(&node->box, box_of(tree, m->item));
    if (node->items->count <= 3) continue;
    if (build_tree(tree, node)) {
      pending.push_back(node->high);
      pending.push_back(node->low);
    } else {
      node->slab = hshCreateSlabIndex(tree, node->items, 2);
    }
  }
  return tree;
}

void hshFindOverlaps(hshTree* tree, lstList** list, const hppBox* query) {
  hshNode* node = tree->root;
  if (!node || !overlaps(node->box, *query)) return;
  // A list made by this query holds each item once: the slab indexes then
  // deliver their own unique lists, which are appended.  Items sit at one
  // node each, so nodes never repeat each other's items.
  const bool made_here = *list == nullptr;
  std::vector<hshNode*> remembered;
  while (node) {
    if (node->slab && made_here) {
      lstList* part = nullptr;
      hshSlabFindOverlaps(tree, node->slab, &part, query);
      if (part && !*list) {
        *list = part;
      } else if (part) {
        lstConcat(part, *list);
        lstConcat(*list, part);
        lstFreeList(part);
      }
    } else if (node->slab) {
      hshSlabFindOverlaps(tree, node->slab, list, query);
    } else {
      for (lstMember* m = node->items->first; m; m = m->next)
        if (overlaps(box_of(tree, m->item), *query)) add_found(tree, list, m->item);
    }
    hshNode* low = node->low;
    hshNode* high = node->high;
    if (low && overlaps(low->box, *query)) {
      if (high && overlaps(high->box, *query)) remembered.push_back(high);
      node = low;
    } else if (high && overlaps(high->box, *query)) {
      node = high;
    } else if (!remembered.empty()) {
      node = remembered.back();
      remembered.pop_back();
    } else {
      node = nullptr;
    }
  }
}

void hshFreeTree(hshTree* tree) {
  if (!tree) return;
  std::vector<hshNode*> pending;
  if (tree->root) pending.push_back(tree->root);
  while (!pending.empty()) {
    hshNode* node = pending.back();
    pending.pop_back();
    if (node->low) pending.push_back(node->low);
    if (node->high) pending.push_back(node->high);
    lstFreeList(node->items);
    hshFreeSlabIndex(tree, node->slab);
    memFree(tree->node_allocator, node);
  }
  tree->root = nullptr;
  memFreeAllocator(tree->value_allocator);
  if (tree->flags & kHshOwnNodeAllocator) memFreeAllocator(tree->node_allocator);
  if (tree->flags & kHshOwnSlabAllocator) memFreeAllocator(tree->slab_allocator);
  if (tree->flags & kHshOwnPackage) lstFreePackage(tree->package);
  if (tree->flags & kHshOwnAvlPackage) avlFreePackage(tree->avl);
  if (tree->flags & kHshFromAllocator)
    memFree(tree->owner, tree);
  else
    memFreeToGroup(tree, tree->group);
}
