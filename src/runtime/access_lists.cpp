/*
 * Provides singly linked lists of item pointers, drawn from the allocators of a package, and a
 * separate ordered tree that holds copies of its items. A list can carry an access table, an array
 * of its items in list order, which is built when an indexed or binary search needs it. Adding or
 * removing members drops that table, while reordering rewrites it, so code that edits the chain
 * directly must do the same. Lists own their members but not the items. The tree keeps its
 * smallest item at the root; inserting, popping and merging work along right spines, and all trees
 * share one node pool.
 */
#include "runtime/access_lists.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "runtime/links.h"
#include "runtime/heaps.h"
#include "runtime/memory_groups.h"
#include "runtime/output.h"
#include "runtime/pool.h"

namespace {

// Without a compare function the items are ordered by their addresses.
int compare(const lstList* list, const void* a, const void* b) {
  if (list->compare) return list->compare(a, b, list->compare_data);
  return utlComparePointers(a, b);
}

lstMember* new_member(lstPackage* package, void* item) {
  auto* m = static_cast<lstMember*>(memAlloc(package->member_allocator));
  m->next = nullptr;
  m->item = item;
  return m;
}

// Rewrites the items of an existing access table in list order.
void refresh_access(lstList* list) {
  if (!list->access) return;
  int i = 0;
  for (lstMember* m = list->first; m && i < list->access->count; m = m->next)
    list->access->items[i++] = m->item;
}

lstMember* merge_sorted(lstMember* a, lstMember* b, const lstList* list) {
  lstMember* head = nullptr;
  lstMember** tail = &head;
  while (a && b) {
    // On a tie the member from a goes first, which keeps equal items in their former order.
    if (compare(list, a->item, b->item) <= 0) {
      *tail = a;
      a = a->next;
    } else {
      *tail = b;
      b = b->next;
    }
    tail = &(*tail)->next;
  }
  *tail = a ? a : b;
  return head;
}

// Sorts the first n members starting at head; the rest of the chain is cut
// off and returned through rest.
lstMember* sort_run(lstMember* head, int n, const lstList* list, lstMember** rest) {
  if (n <= 1) {
    if (n == 1) {
      *rest = head->next;
      head->next = nullptr;
    } else {
      *rest = head;
      return nullptr;
    }
    return head;
  }
  int left_count = n / 2;
  lstMember* middle = nullptr;
  // The left half reports where it was cut off, so the middle is found without a separate walk.
  // With n = 5 the halves have 2 and 3 members.
  lstMember* left = sort_run(head, left_count, list, &middle);
  lstMember* right = sort_run(middle, n - left_count, list, rest);
  return merge_sorted(left, right, list);
}

}  // namespace

lstPackage* lstCreatePackage(memGroup* group) {
  auto* p = static_cast<lstPackage*>(memGroupAlloc(sizeof(lstPackage), group));
  p->group = group;
  // The arrays of the access tables are kept in a group of their own, apart from the lists and
  // members.
  p->access_group = memCreateGroup("listAccessGroup");
  p->heap_allocator = memCreateAllocator(group, sizeof(hppArray), 128, "freedHeap");
  p->list_allocator = memCreateAllocator(group, sizeof(lstList), 128, "freedList");
  p->member_allocator = memCreateAllocator(group, sizeof(lstMember), 1024, "freedMember");
  p->dmember_allocator = memCreateAllocator(group, 3 * sizeof(void*), 1024, "freedDMember");
  return p;
}

void lstFreePackage(lstPackage* package) {
  if (!package) return;
  memFreeGroup(package->access_group);
  memFreeAllocator(package->heap_allocator);
  memFreeAllocator(package->list_allocator);
  memFreeAllocator(package->member_allocator);
  memFreeAllocator(package->dmember_allocator);
  // The package goes last, since its own fields name the allocators and groups released above. Its
  // lists must not be used afterwards.
  memFreeToGroup(package, package->group);
}

// The zeroed record is already a valid empty list, with no compare function and no access table.
lstList* lstCreateList(lstPackage* package) {
  auto* list = static_cast<lstList*>(memAllocZero(package->list_allocator));
  list->package = package;
  return list;
}

// Changes the rule only; neither the members nor the table are put into the new order. Sort again
// before lstFindSorted.
void lstSetCompare(lstList* list, lstCompareFn compare) {
  list->compare = compare;
  if (list->access) hppSetCompare(list->access, compare);
}

void lstSetCompareData(lstList* list, void* data) {
  list->compare_data = data;
  if (list->access) hppSetCompareData(list->access, data);
}

int lstCount(const lstList* list) { return list->count; }
lstPackage* lstGetPackage(const lstList* list) { return list->package; }

// The table belongs to the list and is freed by the next change that drops it, so don't keep the
// pointer across edits. Items are copied in list order and not sorted here.
hppArray* lstAccessTable(lstList* list) {
  if (list->access) return list->access;
  auto* table = static_cast<hppArray*>(memAllocZero(list->package->heap_allocator));
  table->group = list->package->access_group;
  hppInit(table, list->count);
  hppSetCompare(table, list->compare);
  hppSetCompareData(table, list->compare_data);
  int i = 0;
  for (lstMember* m = list->first; m && i < list->count; m = m->next) table->items[i++] = m->item;
  list->access = table;
  return table;
}

void lstDropAccessTable(lstList* list) {
  if (!list->access) return;
  // The item array is released first, while the record that points to it still exists.
  hppFreeItems(list->access);
  memFree(list->package->heap_allocator, list->access);
  list->access = nullptr;
}

lstMember* lstAddHead(lstList* list, void* item) {
  lstMember* m = new_member(list->package, item);
  lstAddNodeHead(list, m);
  return m;
}

// Walks the whole list to find its end, so building a long list this way takes quadratic time;
// adding at the head and calling lstReverse once is linear.
lstMember* lstAddTail(lstList* list, void* item) {
  lstMember* m = new_member(list->package, item);
  lstMember* tail = lstGetTailOfList(list);
  if (tail)
    tail->next = m;
  else
    list->first = m;
  ++list->count;
  lstDropAccessTable(list);
  return m;
}

lstMember* lstInsertSorted(lstList* list, void* item) {
  lstMember* m = new_member(list->package, item);
  lstInsertNodeSorted(list, m);
  return m;
}

void lstAddNodeHead(lstList* list, lstMember* node) {
  node->next = list->first;
  list->first = node;
  ++list->count;
  lstDropAccessTable(list);
}

// The list must already be in order. The walk passes only items that sort before the new one, so
// it lands in front of its equals: a new 5 in 2, 5, 5 becomes the second member.
void lstInsertNodeSorted(lstList* list, lstMember* node) {
  lstMember** link = &list->first;
  while (*link && compare(list, node->item, (*link)->item) > 0) link = &(*link)->next;
  node->next = *link;
  *link = node;
  ++list->count;
  lstDropAccessTable(list);
}

// Puts the members of b in front of those of a: a = 1, 2 and b = 3, 4 give a = 3, 4, 1, 2, and b
// is left empty but usable. They must be two different lists, and share a package because members
// are later freed through the package of their list.
void lstConcat(lstList* a, lstList* b) {
  if (!b->first) return;
  lstMember* tail = lstGetTailOfList(b);
  tail->next = a->first;
  a->first = b->first;
  a->count += b->count;
  b->first = nullptr;
  b->count = 0;
  lstDropAccessTable(a);
  lstDropAccessTable(b);
}

// Moves the items between members while the members stay in place, so a held lstMember pointer may
// show another item afterwards. lstSortMembers moves the members together with their items. A list
// already in order is left untouched and gets no table.
void lstSort(lstList* list) {
  if (list->count <= 1) return;
  bool ordered = true;
  for (lstMember* m = list->first; m && m->next; m = m->next)
    if (compare(list, m->item, m->next->item) > 0) {
      ordered = false;
      break;
    }
  if (ordered) return;
  hppArray* table = lstAccessTable(list);
  hppSetCompare(table, list->compare);
  hppSetCompareData(table, list->compare_data);
  hppSort(table);
  // The table is now sorted, and copying it back makes the chain agree with it, so it can stay for
  // later searches.
  int i = 0;
  for (lstMember* m = list->first; m && i < table->count; m = m->next) m->item = table->items[i++];
}

void lstSortMembers(lstList* list) {
  if (list->count <= 1) return;
  lstMember* rest = nullptr;
  // The sort goes by the count, which must therefore match the real length of the chain.
  list->first = sort_run(list->first, list->count, list, &rest);
  refresh_access(list);
}

void lstReverse(lstList* list) {
  lstMember* reversed = nullptr;
  lstMember* m = list->first;
  while (m) {
    lstMember* next = m->next;
    m->next = reversed;
    reversed = m;
    m = next;
  }
  list->first = reversed;
  refresh_access(list);
}

// Returns 1 when something was removed, the reverse of lstRemoveFirstIf and lstRemoveItem, where 0
// means success.
int lstRemoveIf(lstList* list, lstTestFn test, void* data) {
  int removed = 0;
  // Points at the link that leads to the current member, so the first member is removed in the
  // same way as any other.
  lstMember** link = &list->first;
  while (lstMember* m = *link) {
    if (test(m->item, data)) {
      *link = m->next;
      lstFreeMember(list->package, m);
      --list->count;
      removed = 1;
    } else {
      link = &m->next;
    }
  }
  if (removed) lstDropAccessTable(list);
  return removed;
}

// Unlinks the first match but does not free it; the member passes to the caller through node and
// goes back with lstFreeMember.
int lstRemoveFirstIf(lstList* list, lstTestFn test, void* data, lstMember** node) {
  for (lstMember** link = &list->first; *link; link = &(*link)->next) {
    lstMember* m = *link;
    if (test(m->item, data)) {
      *link = m->next;
      m->next = nullptr;
      --list->count;
      lstDropAccessTable(list);
      if (node) *node = m;
      return 0;
    }
  }
  if (node) *node = nullptr;
  return 1;
}

// Compares addresses, not the list's compare function, and removes every member that holds this
// pointer.
int lstRemoveItem(lstList* list, const void* item) {
  bool removed = false;
  lstMember** link = &list->first;
  while (lstMember* m = *link) {
    if (m->item == item) {
      *link = m->next;
      lstFreeMember(list->package, m);
      --list->count;
      removed = true;
    } else {
      link = &m->next;
    }
  }
  if (!removed) return 1;
  lstDropAccessTable(list);
  return 0;
}

int lstFindFirst(const lstList* list, lstTestFn test, void* data, lstMember** node) {
  for (lstMember* m = list->first; m; m = m->next)
    if (test(m->item, data)) {
      if (node) *node = m;
      return 0;
    }
  if (node) *node = nullptr;
  return 1;
}

// Leaves the list sorted when it had more than two members: 3, 1, 3 becomes 1, 3. Two members are
// neighbours anyway, so they are compared without sorting and keep their order.
int lstRemoveDuplicates(lstList* list) {
  if (list->count > 2) lstSortMembers(list);
  int removed = 0;
  lstMember* previous = list->first;
  while (previous && previous->next) {
    lstMember* m = previous->next;
    if (compare(list, previous->item, m->item) == 0) {
      // The kept member stays the point of comparison, so a run of three equal items shrinks to
      // its first.
      previous->next = m->next;
      lstFreeMember(list->package, m);
      --list->count;
      removed = 1;
    } else {
      previous = m;
    }
  }
  if (removed) lstDropAccessTable(list);
  return removed;
}

// The action steers the walk by its result: 2 goes on, 4 removes the member and goes on, and other
// values stop with a return of 3. The member is read again after the action returns, so the action
// must not free it itself.
int lstWalk(lstList* list, lstActionFn action, void* data) {
  lstMember** link = &list->first;
  int result = 0;
  while (lstMember* m = *link) {
    int r = action(m->item, data);
    if (r == 2) {
      link = &m->next;
    } else if (r == 4) {
      *link = m->next;
      lstFreeMember(list->package, m);
      --list->count;
      // Dropped at each removal and not after the walk, so the next action never meets a stale
      // table.
      lstDropAccessTable(list);
    } else {
      result = 3;
      break;
    }
  }
  return result;
}

// Returns null for an empty list. The walk also detects a chain that runs into itself, which would
// otherwise never end.
lstMember* lstGetTailOfList(const lstList* list) {
  lstMember* slow = list->first;
  lstMember* fast = list->first;
  if (!fast) return nullptr;
  for (;;) {
    if (!fast->next) return fast;
    fast = fast->next;
    if (!fast->next) return fast;
    fast = fast->next;
    slow = slow->next;
    // The fast pointer takes two steps for each one of the slow pointer, so they can meet only
    // inside a loop. The member returned then is just the meeting point, not a tail.
    if (slow == fast) {
      msgError("There is a loop in the list. lstGetTailOfList()\n");
      return fast;
    }
  }
}

lstMember* lstRemoveHead(lstList* list) {
  lstMember* m = list->first;
  if (!m) return nullptr;
  list->first = m->next;
  m->next = nullptr;
  --list->count;
  lstDropAccessTable(list);
  return m;
}

// Holding the link rather than the member lets the same write empty a list of one, where the link
// is list->first.
lstMember* lstRemoveTail(lstList* list) {
  lstMember** link = &list->first;
  if (!*link) return nullptr;
  while ((*link)->next) link = &(*link)->next;
  lstMember* m = *link;
  *link = nullptr;
  --list->count;
  lstDropAccessTable(list);
  return m;
}

// The node must belong to this list, which isn't checked; the count goes down regardless.
lstMember* lstRemoveAfter(lstList* list, lstMember* node) {
  if (!node || !node->next) return nullptr;
  lstMember* m = node->next;
  node->next = m->next;
  m->next = nullptr;
  --list->count;
  lstDropAccessTable(list);
  return m;
}

// Returns only the member record to its allocator; the item stays with whoever owns it.
void lstFreeMember(lstPackage* package, lstMember* node) {
  if (node) memFree(package->member_allocator, node);
}

void* lstGetLastItem(lstList* list) {
  if (list->access && list->access->count > 0) return list->access->items[list->access->count - 1];
  lstMember* tail = lstGetTailOfList(list);
  return tail ? tail->item : nullptr;
}

// The index starts at 0. An existing table gives the item directly, but none is built here, so
// repeated calls without one walk from the head each time.
int lstGetNth(const lstList* list, int index, void** item) {
  if (index < 0 || index >= list->count) {
    if (item) *item = nullptr;
    return 1;
  }
  if (list->access) {
    if (item) *item = list->access->items[index];
    return 0;
  }
  lstMember* m = list->first;
  for (int i = 0; i < index && m; ++i) m = m->next;
  if (item) *item = m ? m->item : nullptr;
  return m ? 0 : 1;
}

// The list must already be sorted by its own compare function, because the table takes over the
// list order. The item is cleared first, so each failing return leaves it null.
int lstFindSorted(lstList* list, const void* key, void** item) {
  if (item) *item = nullptr;
  if (list->count == 0) return 1;
  hppArray* table = lstAccessTable(list);
  int position = -1;
  if (hppBinarySearch(&position, table, key) != 0) return 1;
  if (item) *item = table->items[position];
  return 0;
}

void* lstFirst(const lstList* list, lstMember** cursor) {
  *cursor = list->first;
  // Null also comes back for a member that holds a null item; test the cursor to tell that from
  // the end.
  return *cursor ? (*cursor)->item : nullptr;
}

void* lstNext(lstMember** cursor) {
  // Reads the current member's link, so that member must not be freed before the step.
  if (*cursor) *cursor = (*cursor)->next;
  return *cursor ? (*cursor)->item : nullptr;
}

// Copies the members in front of stop, without stop itself; a null stop copies them all. The copy
// has its own members but shares the items, and starts without an access table.
lstList* lstCopy(const lstList* list, const lstMember* stop) {
  lstList* copy = lstCreateList(list->package);
  copy->compare = list->compare;
  copy->compare_data = list->compare_data;
  lstMember** tail = &copy->first;
  for (lstMember* m = list->first; m && m != stop; m = m->next) {
    *tail = new_member(list->package, m->item);
    tail = &(*tail)->next;
    ++copy->count;
  }
  return copy;
}

// The result is a bare chain outside any list, so no count is kept and the caller must free the
// members. A null chain gives null.
lstMember* lstCopyChain(lstPackage* package, const link_typ* chain) {
  lstMember* head = nullptr;
  lstMember** tail = &head;
  for (; chain; chain = chain->next) {
    *tail = new_member(package, chain->item);
    tail = &(*tail)->next;
  }
  return head;
}

void lstClear(lstList* list) {
  lstMember* m = list->first;
  while (m) {
    // Read before the member is freed, since its link can't be used afterwards.
    lstMember* next = m->next;
    lstFreeMember(list->package, m);
    m = next;
  }
  list->first = nullptr;
  list->count = 0;
  lstDropAccessTable(list);
}

void lstFreeList(lstList* list) {
  if (!list) return;
  lstClear(list);
  memFree(list->package->list_allocator, list);
}

// Keeps everything up to and including node; a null node keeps just the first member. The node
// must be in this list.
void lstTruncate(lstList* list, lstMember* node) {
  if (!node) node = list->first;
  if (!node) return;
  lstMember* m = node->next;
  node->next = nullptr;
  int kept = 0;
  // The position of node is unknown, so the kept part is counted after the cut: cutting five
  // members at the third gives 3.
  for (lstMember* k = list->first; k; k = k->next) ++kept;
  while (m) {
    lstMember* next = m->next;
    lstFreeMember(list->package, m);
    m = next;
  }
  list->count = kept;
  lstDropAccessTable(list);
}

// Prints each item beside its table entry and returns 1 on a mismatch; a list without a table
// gives 0.
int lstCheckAccessTable(const lstList* list) {
  if (!list->access) {
    out_printf("No access table.\n");
    return 0;
  }
  // Catches a table longer than the list, whose extra entries the loop below doesn't reach.
  int differ = list->access->count != list->count ? 1 : 0;
  int i = 0;
  for (lstMember* m = list->first; m; m = m->next, ++i) {
    void* table_item = i < list->access->count ? list->access->items[i] : nullptr;
    out_printf("%lx - %lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m->item)),
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(table_item)));
    if (table_item != m->item) differ = 1;
  }
  return differ;
}

// ---------------------------------------------------------------------------
// Ordered node tree.  The item at a node orders not after any item below it;
// the right spine of every subtree is a sorted chain, along which insertion
// and merging walk.  Both walk iteratively, since a spine can be as long as
// the tree is large.

namespace {

typed_pool& ltnode_pool() {
  // Created on first use and never destroyed, so nodes can still be returned while static objects
  // are torn down at exit.
  static typed_pool* pool = new typed_pool("ltnode_typ", sizeof(ltnode_typ), 4096, true);
  return *pool;
}

int rank_of(const ltnode_typ* node) { return node ? node->rank : 0; }

// Interleaves the two right spines in order and leaves left subtrees attached where they were.
// Both inputs are consumed.
ltnode_typ* merge_nodes(const lstTree* tree, ltnode_typ* p, ltnode_typ* q) {
  ltnode_typ* result = nullptr;
  ltnode_typ** link = &result;
  std::vector<ltnode_typ*> tops;
  while (p && q) {
    ltnode_typ* top;
    if (tree->compare(p->item, q->item) > 0) {
      top = q;
      q = q->right;
    } else {
      top = p;
      p = p->right;
    }
    *link = top;
    link = &top->right;
    tops.push_back(top);
  }
  *link = p ? p : q;
  // Each rank depends on the right child's, so they are set from the bottom up; a rank is the
  // number of nodes on the right spine.
  for (size_t i = tops.size(); i-- > 0;) tops[i]->rank = rank_of(tops[i]->right) + 1;
  return result;
}

// Mirrors the allocation in lstTreeInsert, so alloc and free must be given as a matching pair or
// both left out.
void free_item(const lstTree* tree, void* item) {
  if (tree->free)
    tree->free(item);
  else
    ::operator delete(item);
}

}  // namespace

lstTree* lstTreeCreate(size_t item_size, lstTreeCompareFn compare, lstTreeAllocFn alloc,
                       lstTreeFreeFn free) {
  auto* tree = static_cast<lstTree*>(::operator new(sizeof(lstTree)));
  tree->root = nullptr;
  tree->item_size = item_size;
  tree->compare = compare;
  tree->alloc = alloc;
  tree->free = free;
  return tree;
}

// Copies item_size bytes of the item, so it must be of a kind that can be copied bytewise; the
// caller keeps the original.
void lstTreeInsert(lstTree* tree, const void* item) {
  std::vector<ltnode_typ*> path;
  ltnode_typ** link = &tree->root;
  // Equal items are passed, so a new item goes below those it ties with on the spine.
  while (*link && tree->compare((*link)->item, item) <= 0) {
    path.push_back(*link);
    link = &(*link)->right;
  }
  auto* node = static_cast<ltnode_typ*>(ltnode_pool().alloc());
  node->item = tree->alloc ? tree->alloc(tree->item_size) : ::operator new(tree->item_size);
  std::memcpy(node->item, item, tree->item_size);
  // The rest of the spine orders after the new item and becomes its left subtree. Inserting 5, 3,
  // 4 puts 3 at the root with 5 on its left and 4 on its right.
  node->left = *link;
  node->right = nullptr;
  node->rank = 1;
  *link = node;
  for (size_t i = path.size(); i-- > 0;) path[i]->rank = rank_of(path[i]->right) + 1;
}

// The caller's buffer must have room for item_size bytes; it is untouched when the tree is empty.
bool lstTreePeek(const lstTree* tree, void* item) {
  if (!tree->root) return false;
  std::memcpy(item, tree->root->item, tree->item_size);
  return true;
}

// Discards the smallest item without handing it over, so call lstTreePeek first if it is needed.
// Popping 3 from the tree of 5, 3, 4 merges 5 and 4, leaving 4 at the root with 5 on its right.
bool lstTreePop(lstTree* tree) {
  ltnode_typ* root = tree->root;
  if (!root) return false;
  tree->root = merge_nodes(tree, root->left, root->right);
  free_item(tree, root->item);
  ltnode_pool().free(root);
  return true;
}

// Moves the nodes of b into a, ordered by a's compare function. The trees must be distinct and
// agree in order, item size and allocation, since a later frees these items. The emptied b still
// needs lstTreeDelete.
void lstTreeMerge(lstTree* a, lstTree* b) {
  a->root = merge_nodes(a, a->root, b->root);
  b->root = nullptr;
}

void lstTreeFreeAll(lstTree* tree) {
  // An explicit stack replaces recursion, since items inserted in falling order form a left chain
  // as long as the tree.
  std::vector<ltnode_typ*> pending;
  if (tree->root) pending.push_back(tree->root);
  while (!pending.empty()) {
    ltnode_typ* node = pending.back();
    pending.pop_back();
    // The children are noted before the node goes back to the pool.
    if (node->left) pending.push_back(node->left);
    if (node->right) pending.push_back(node->right);
    free_item(tree, node->item);
    ltnode_pool().free(node);
  }
  tree->root = nullptr;
}

void lstTreeDelete(lstTree* tree) {
  if (!tree) return;
  lstTreeFreeAll(tree);
  ::operator delete(tree);
}
