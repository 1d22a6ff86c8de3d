#include "runtime/avl_tree.h"

#include <cstdint>

#include "runtime/access_lists.h"
#include "runtime/memory_groups.h"
#include "runtime/output.h"

namespace {

int compare(const avlTree* tree, const void* key, const void* element) {
  if (tree->compare) return tree->compare(key, element, tree->compare_data);
  return utlComparePointers(key, element);
}

int height(const avlNode* node) { return node ? node->height : -1; }

int max_int(int a, int b) { return a > b ? a : b; }

void update_height(avlNode* node) {
  node->height = max_int(height(node->left), height(node->right)) + 1;
}

void rotate_right(avlNode** link) {
  avlNode* n = *link;
  avlNode* l = n->left;
  n->left = l->right;
  l->right = n;
  update_height(n);
  update_height(l);
  *link = l;
}

void rotate_left(avlNode** link) {
  avlNode* n = *link;
  avlNode* r = n->right;
  n->right = r->left;
  r->left = n;
  update_height(n);
  update_height(r);
  *link = r;
}

// Rebalances the nodes at path[from] up to path[to], deepest first, and
// stops at the first node whose height does not change.
void rebalance(avlNode** path[], int from, int to) {
  for (int i = from; i >= to; --i) {
    avlNode** link = path[i];
    avlNode* node = *link;
    if (!node) continue;
    int a = height(node->left), b = height(node->right);
    if (b - a < -1) {
      avlNode* l = node->left;
      if (height(l->right) > height(l->left)) rotate_left(&node->left);
      rotate_right(link);
    } else if (b - a > 1) {
      avlNode* r = node->right;
      if (height(r->left) > height(r->right)) rotate_right(&node->right);
      rotate_left(link);
    } else {
      int h = max_int(a, b) + 1;
      if (h == node->height) return;
      node->height = h;
    }
  }
}

void report_too_deep(const char* operation) {
  out_fprintf(stderr, "# Error: Tree is deeper than %d levels. %s()\n", kAvlMaxPath, operation);
}

void walk(const avlNode* node, avlWalkFn fn, void* data) {
  while (node) {
    walk(node->left, fn, data);
    fn(node->element, data);
    node = node->right;
  }
}

void walk_reverse(const avlNode* node, avlWalkFn fn, void* data) {
  while (node) {
    walk_reverse(node->right, fn, data);
    fn(node->element, data);
    node = node->left;
  }
}

void free_nodes(avlNode* node, memAllocator* allocator) {
  while (node) {
    free_nodes(node->left, allocator);
    avlNode* right = node->right;
    memFree(allocator, node);
    node = right;
  }
}

unsigned long address(const void* p) {
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p));
}

int check(const avlTree* tree, const avlNode* node, int* faults) {
  if (!node) return -1;
  int a = check(tree, node->left, faults);
  int b = check(tree, node->right, faults);
  int h = max_int(a, b) + 1;
  if (h != node->height) {
    out_printf("Bad height for 0x%08lx: computed=%d stored=%d\n", address(node), h, node->height);
    ++*faults;
  }
  if (b - a < -1 || b - a > 1) {
    out_printf("Out of balance at node 0x%08lx, balance = %d\n", address(node), b - a);
    ++*faults;
  }
  if (node->left && compare(tree, node->left->element, node->element) > 0) {
    out_printf("Bad ordering between 0x%08lx and 0x%08lx", address(node), address(node->left));
    ++*faults;
  }
  if (node->right && compare(tree, node->element, node->right->element) > 0) {
    out_printf("Bad ordering between 0x%08lx and 0x%08lx", address(node), address(node->right));
    ++*faults;
  }
  return h;
}

void add_at_head(void* element, void* list) { lstAddHead(static_cast<lstList*>(list), element); }

}  // namespace

avlPackage* avlCreatePackage(memGroup* group) {
  auto* p = static_cast<avlPackage*>(memGroupAlloc(sizeof(avlPackage), group));
  p->group = group;
  p->tree_allocator = memCreateAllocator(group, sizeof(avlTree), 128, "freedTree");
  p->node_allocator = memCreateAllocator(group, sizeof(avlNode), 1024, "freedTreeNode");
  return p;
}

void avlFreePackage(avlPackage* package) {
  if (!package) return;
  memFreeAllocator(package->tree_allocator);
  memFreeAllocator(package->node_allocator);
  memFreeToGroup(package, package->group);
}

avlTree* avlCreateTree(avlPackage* package) {
  auto* t = static_cast<avlTree*>(memAllocZero(package->tree_allocator));
  t->package = package;
  return t;
}

void avlSetCompare(avlTree* tree, avlCompareFn compare) { tree->compare = compare; }
void avlSetCompareData(avlTree* tree, void* data) { tree->compare_data = data; }
avlCompareFn avlGetCompare(const avlTree* tree) { return tree->compare; }
avlNode* avlGetRoot(const avlTree* tree) { return tree->root; }
int avlCount(const avlTree* tree) { return tree->count; }
avlPackage* avlGetPackage(const avlTree* tree) { return tree->package; }

avlNode* avlFind(const avlTree* tree, const void* key) {
  avlNode* node = tree->root;
  while (node) {
    int r = compare(tree, key, node->element);
    if (r == 0) return node;
    node = r < 0 ? node->left : node->right;
  }
  return nullptr;
}

avlNode* avlInsert(avlTree* tree, void* element, int* found, int allow_duplicates) {
  avlNode** path[kAvlMaxPath];
  int n = 0;
  avlNode** link = &tree->root;
  if (found) *found = 0;
  for (;;) {
    if (n == kAvlMaxPath) {
      report_too_deep("avlInsert");
      return nullptr;
    }
    path[n++] = link;
    avlNode* node = *link;
    if (!node) break;
    int r = compare(tree, element, node->element);
    if (r == 0) {
      if (found) *found = 1;
      if (!allow_duplicates) return node;
    }
    link = r < 0 ? &node->left : &node->right;
  }
  auto* node = static_cast<avlNode*>(memAlloc(tree->package->node_allocator));
  node->left = node->right = nullptr;
  node->element = element;
  node->height = 0;
  *link = node;
  rebalance(path, n - 2, 0);
  ++tree->count;
  return node;
}

void* avlDelete(avlTree* tree, const void* key) {
  avlNode** path[kAvlMaxPath];
  int n = 0;
  avlNode** link = &tree->root;
  for (;;) {
    if (n == kAvlMaxPath) {
      report_too_deep("avlDelete");
      return nullptr;
    }
    path[n++] = link;
    avlNode* node = *link;
    if (!node) return nullptr;
    int r = compare(tree, key, node->element);
    if (r == 0) break;
    link = r < 0 ? &node->left : &node->right;
  }
  int k = n - 1;
  avlNode* doomed = *path[k];
  void* element = doomed->element;
  if (!element) return nullptr;
  if (doomed->left) {
    // The rightmost node of the left subtree takes the deleted node's place.
    avlNode** down = &doomed->left;
    for (;;) {
      if (n == kAvlMaxPath) {
        report_too_deep("avlDelete");
        return nullptr;
      }
      path[n++] = down;
      if (!(*down)->right) break;
      down = &(*down)->right;
    }
    int m = n - 1;
    avlNode* replacement = *path[m];
    *path[m] = replacement->left;
    rebalance(path, m - 1, k + 1);
    replacement->left = doomed->left;
    replacement->right = doomed->right;
    replacement->height = -2;  // forces the rebalance to recompute it
    *path[k] = replacement;
    rebalance(path, k, 0);
  } else {
    *path[k] = doomed->right;
    rebalance(path, k - 1, 0);
  }
  memFree(tree->package->node_allocator, doomed);
  --tree->count;
  return element;
}

void avlWalk(const avlTree* tree, avlWalkFn fn) { walk(tree->root, fn, tree->compare_data); }

void avlWalkReverse(const avlTree* tree, avlWalkFn fn) {
  walk_reverse(tree->root, fn, tree->compare_data);
}

void avlTreeToList(const avlTree* tree, lstList* list) {
  walk_reverse(tree->root, add_at_head, list);
}

void avlClearTree(avlTree* tree) {
  free_nodes(tree->root, tree->package->node_allocator);
  tree->root = nullptr;
  tree->count = 0;
}

void avlFreeTree(avlTree* tree) {
  if (!tree) return;
  avlClearTree(tree);
  memFree(tree->package->tree_allocator, tree);
}

int avlCheckTree(const avlTree* tree) {
  int faults = 0;
  check(tree, tree->root, &faults);
  return faults;
}

avlNode* avlGetSmallest(const avlTree* tree) { return avlLeftmost(tree->root); }

avlNode* avlLeftmost(avlNode* node) {
  while (node && node->left) node = node->left;
  return node;
}

int avlCompareInts(const void* a, const void* b, void*) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}
