/*
 * Hands out zeroed heap blocks charged to named groups, so that everything in a group can be
 * released together. A group keeps a tracking record per block; allocators carve fixed-size items
 * out of such blocks and recycle them through a free list, and the sorted index at the end stores
 * its arrays the same way. The groups share one package state, set up on first use, with a data
 * group as the default and a control group for the package's trees and interned names. Looking up
 * a block to free starts as a scan and becomes a tree search after a group's first successful
 * free.
 */
#include "runtime/memory_groups.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/avl_tree.h"
#include "runtime/output.h"

// A tracking record describes one variable-size block of a group.
struct memTrackingRecord {
  memTrackingRecord* link;  // while free
  // Null marks a record that is not in use; the scans that build the tree or destroy the group
  // skip it.
  void* block;
  // The rounded size, so that freeing subtracts exactly what allocating added.
  size_t size;
};

constexpr int kRecordsPerTrackingBlock = 512;

// Records never move: a full block stays where it is and a new one is linked in front, so the tree
// and the free list can hold pointers to records.
struct memTrackingBlock {
  memTrackingBlock* next;
  int used;  // records handed out from this block so far
  memTrackingRecord records[kRecordsPerTrackingBlock];
};

// One block of items of an allocator.
struct memItemBlock {
  memItemBlock* next;
  // Counts items given out in sequence. Only the newest block can have untouched items left,
  // because another is made only when it is used up.
  int handed_out;
  char* items;
};

namespace {

// The initial values describe a package not yet set up; assigning a fresh package_state returns to
// that condition.
struct package_state {
  bool initialised = false;
  // Shared by groups and allocators, so an id is not reused between the two kinds.
  int id_counter = 0;
  // Stamped on new groups, so that groups made under one key can be freed or measured together.
  int current_key = 0;
  int group_count = 0;
  // The sum of bytes_used over the living groups; code that changes one must change the other.
  long long total_bytes = 0;
  memGroup* data_group = nullptr;
  memGroup* control_group = nullptr;
  memGroup* user_groups = nullptr;
  avlPackage* avl = nullptr;
  avlTree* names = nullptr;
};

package_state state;

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
size_t round4(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Null stands for the data group, which exists only after memInitPackage() has run, hence the
// order.
memGroup* data_group_or(memGroup* group) {
  memInitPackage();
  return group ? group : state.data_group;
}

char* copy_name(const char* name, memGroup* group) {
  size_t n = std::strlen(name) + 1;
  auto* copy = static_cast<char*>(memGroupAlloc(n, group));
  std::memcpy(copy, name, n);
  return copy;
}

memGroup* new_group(const char* name, bool control) {
  auto* g = static_cast<memGroup*>(::operator new(sizeof(memGroup)));
  // Zeroing leaves the group with empty lists and no trees.
  std::memset(g, 0, sizeof(memGroup));
  g->id = state.id_counter++;
  g->key = state.current_key;
  g->control = control ? 1 : 0;
  // A group is charged for its own structure from the start, so an empty group does not report 0
  // bytes.
  g->bytes_used = static_cast<long long>(sizeof(memGroup));
  state.total_bytes += g->bytes_used;
  ++state.group_count;
  // The data group's own name is kept in the data group itself.
  memGroup* name_group = state.data_group ? state.data_group : g;
  g->name = copy_name(name && *name ? name : "<No name>", name_group);
  return g;
}

avlPackage* package_avl() {
  if (!state.avl) state.avl = avlCreatePackage(state.control_group);
  return state.avl;
}

// Looks at the block address only, so a search key needs no other field filled in.
int compare_records(const void* key, const void* element, void*) {
  auto* a = static_cast<const memTrackingRecord*>(key);
  auto* b = static_cast<const memTrackingRecord*>(element);
  return utlComparePointers(a->block, b->block);
}

// Indexes the live records by block address. Control groups are left out by the caller: the tree
// package is created on the control group, so tracking that group with a tree would make the tree
// depend on itself.
void build_tracking_tree(memGroup* group) {
  group->tracking_tree = avlCreateTree(package_avl());
  avlSetCompare(group->tracking_tree, compare_records);
  for (memTrackingBlock* b = group->tracking_blocks; b; b = b->next)
    for (int i = 0; i < b->used; ++i)
      if (b->records[i].block) {
        int found = 0;
        avlInsert(group->tracking_tree, &b->records[i], &found, 0);
      }
}

// Reuses a freed record if there is one, otherwise takes the next from the newest tracking block.
// The record comes back with a null block for the caller to fill in.
memTrackingRecord* take_record(memGroup* group) {
  if (memTrackingRecord* r = group->free_records) {
    group->free_records = r->link;
    r->link = nullptr;
    return r;
  }
  memTrackingBlock* b = group->tracking_blocks;
  if (!b || b->used == kRecordsPerTrackingBlock) {
    b = static_cast<memTrackingBlock*>(::operator new(sizeof(memTrackingBlock)));
    std::memset(b, 0, sizeof(memTrackingBlock));
    b->next = group->tracking_blocks;
    group->tracking_blocks = b;
    // Tracking overhead is charged to the group as well, and is given back only when the group is
    // destroyed.
    group->bytes_used += static_cast<long long>(sizeof(memTrackingBlock));
    state.total_bytes += static_cast<long long>(sizeof(memTrackingBlock));
  }
  return &b->records[b->used++];
}

// Finds the record of the block (taking it out of the tree); none when the
// group does not track the block.
memTrackingRecord* find_record(memGroup* group, void* block) {
  if (group->tracking_tree) {
    memTrackingRecord key{nullptr, block, 0};
    // Taking the record out at once lets the caller clear its block address without disturbing the
    // order of the tree.
    return static_cast<memTrackingRecord*>(avlDelete(group->tracking_tree, &key));
  }
  for (memTrackingBlock* b = group->tracking_blocks; b; b = b->next)
    for (int i = 0; i < b->used; ++i)
      if (b->records[i].block == block) return &b->records[i];
  return nullptr;
}

// Compares addresses without reading the group sought. The data and control groups are not in this
// list, so the result for them is false.
bool unlink_user_group(memGroup* group) {
  for (memGroup** link = &state.user_groups; *link; link = &(*link)->next)
    if (*link == group) {
      *link = group->next;
      group->next = nullptr;
      return true;
    }
  return false;
}

int compare_names(const void* key, const void* element, void*) {
  return std::strcmp(static_cast<const char*>(key), static_cast<const char*>(element));
}

struct item_link {
  item_link* next;
};

}  // namespace

// Compares as integers, because ordering unrelated pointers directly is unspecified in C++; a
// subtraction could wrap.
int utlComparePointers(const void* a, const void* b) {
  auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int memInitPackage() {
  if (state.initialised) return 0;
  state = package_state();
  // Must be set before the groups are made: naming a group allocates, which calls memInitPackage()
  // again, and that call has to return at once.
  state.initialised = true;
  state.data_group = new_group("memPackageDataGroup", false);
  state.control_group = new_group("memPackageControlGroup", true);
  // The two package groups keep key 0; groups made next get key 1.
  ++state.current_key;
  state.user_groups = nullptr;
  return 0;
}

// Releases everything, interned names included, and resets the state, so a later call sets the
// package up anew. Passing 0 skips the return of trees and names, since the groups holding them
// are released here too.
void memFreePackage() {
  if (!state.initialised) return;
  while (memGroup* g = state.user_groups) {
    state.user_groups = g->next;
    g->next = nullptr;
    memDestroyGroup(g, 0);
  }
  // The trees of the data group live in the control group: both go together.
  memDestroyGroup(state.control_group, 0);
  memDestroyGroup(state.data_group, 0);
  state = package_state();
}

memGroup* memCreateGroup(const char* name) {
  memInitPackage();
  memGroup* g = new_group(name, false);
  g->next = state.user_groups;
  state.user_groups = g;
  return g;
}

int memNewGroupKey() {
  memInitPackage();
  return ++state.current_key;
}

int memCurrentGroupKey() {
  memInitPackage();
  return state.current_key;
}

int memFreeGroup(memGroup* group) {
  memInitPackage();
  // An unknown group is reported and not destroyed; the data and control groups are refused in the
  // same way.
  if (!group || !unlink_user_group(group)) {
    msgError("Could not find group to free.\n");
    return 1;
  }
  memDestroyGroup(group, 1);
  return 0;
}

void memFreeGroupsOfKey(int key) {
  memInitPackage();
  memGroup** link = &state.user_groups;
  while (memGroup* g = *link) {
    if (g->key == key) {
      *link = g->next;
      // Already unlinked here, so the search in memDestroyGroup() finds nothing and link stays
      // valid for the next round.
      g->next = nullptr;
      memDestroyGroup(g, 1);
    } else {
      link = &g->next;
    }
  }
  // Freeing the newest key steps back by one: with keys 1 and 2, freeing 2 makes 1 current, while
  // freeing 1 leaves 2 current.
  if (key == state.current_key && key > 0) --state.current_key;
}

// With full set, the trees and the name go back first, because they live in shared groups that
// outlast this one. The blocks then go in one pass over the records, which also ends the group's
// allocators and their items.
void memDestroyGroup(memGroup* group, int full) {
  if (!group) return;
  unlink_user_group(group);
  if (full) {
    if (group->tracking_tree) avlFreeTree(group->tracking_tree);
    if (group->allocator_tree) avlFreeTree(group->allocator_tree);
    group->tracking_tree = group->allocator_tree = nullptr;
    // The data group's own name is one of its tracked blocks and is released in the loop below.
    if (group != state.data_group && state.data_group)
      memFreeToGroup(group->name, state.data_group);
    group->name = nullptr;
  }
  memTrackingBlock* b = group->tracking_blocks;
  while (b) {
    for (int i = 0; i < b->used; ++i)
      if (b->records[i].block) ::operator delete(b->records[i].block);
    memTrackingBlock* next = b->next;
    ::operator delete(b);
    b = next;
  }
  // What remains in bytes_used covers the structure, the tracking blocks and the blocks just
  // released.
  state.total_bytes -= group->bytes_used;
  --state.group_count;
  if (group == state.data_group) state.data_group = nullptr;
  if (group == state.control_group) state.control_group = nullptr;
  ::operator delete(group);
}

// Sizes are rounded up to four, so a request for 10 bytes is charged as 12. Size 0 gives null and
// uses no record.
void* memGroupAlloc(size_t size, memGroup* group) {
  group = data_group_or(group);
  if (size == 0) return nullptr;
  size = round4(size);
  // Taken before the block is allocated: if operator new throws, the record still has a null block
  // and the scans pass over it.
  memTrackingRecord* r = take_record(group);
  void* block = ::operator new(size);
  r->block = block;
  r->size = size;
  group->bytes_used += static_cast<long long>(size);
  state.total_bytes += static_cast<long long>(size);
  // The record is inserted only after its block is set, since the tree orders records by that
  // address.
  if (group->tracking_tree) {
    int found = 0;
    avlInsert(group->tracking_tree, r, &found, 0);
  }
  std::memset(block, 0, size);
  return block;
}

void* memGroupAllocZero(size_t size, memGroup* group) {
  void* block = memGroupAlloc(size, group);
  if (block) std::memset(block, 0, round4(size));
  return block;
}

// Null is ignored and an unknown block is only reported. On success the record goes to the free
// list for take_record(), and the first success in a group other than a control group builds its
// tree.
void memFreeToGroup(void* block, memGroup* group) {
  group = data_group_or(group);
  if (!block) return;
  bool had_tree = group->tracking_tree != nullptr;
  memTrackingRecord* r = find_record(group, block);
  if (!r) {
    msgError("Freed data is not found in memory group. memFreeToGroup()\n");
    return;
  }
  group->bytes_used -= static_cast<long long>(r->size);
  state.total_bytes -= static_cast<long long>(r->size);
  ::operator delete(r->block);
  // Cleared before a tree may be built below, so that the freed record is not indexed.
  r->block = nullptr;
  r->size = 0;
  r->link = group->free_records;
  group->free_records = r;
  // The groups of the IC units free many blocks one by one: from the first
  // search on, the lookup is logarithmic.
  if (!had_tree && !group->control) build_tracking_tree(group);
}

// The allocator and its name are ordinary blocks of the group, so destroying the group releases
// them without memFreeAllocator().
memAllocator* memCreateAllocator(memGroup* group, int item_size, int items_per_block,
                                 const char* name) {
  group = data_group_or(group);
  auto* a = static_cast<memAllocator*>(memGroupAlloc(sizeof(memAllocator), group));
  a->group = group;
  a->id = state.id_counter++;
  // Items hold the free-list link while free, so they are at least one
  // pointer wide and stay pointer-aligned inside their blocks.
  size_t size = item_size > 0 ? static_cast<size_t>(item_size) : 1;
  // With 8-byte pointers, an item size of 12 becomes 16 and 1 becomes 8.
  size = (size + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
  a->item_size = static_cast<int>(size);
  a->items_per_block = items_per_block > 0 ? items_per_block : 1;
  a->name = copy_name(name && *name ? name : "<No name>", group);
  // Once a group has an allocator tree its list stays empty, so a new allocator must go into the
  // tree to be found later.
  if (group->allocator_tree) {
    int found = 0;
    avlInsert(group->allocator_tree, a, &found, 0);
  } else {
    a->next = group->allocator_list;
    group->allocator_list = a;
  }
  return a;
}

// Returns 0 on success and 1 for null or an allocator its group does not know. The first call for
// a group other than a control group turns its list into a tree, even if the allocator is not
// found.
int memFreeAllocator(memAllocator* allocator) {
  if (!allocator) return 1;
  memGroup* group = allocator->group;
  bool found = false;
  if (!group->allocator_tree && !group->control) {
    // The list becomes a tree, without the allocator being freed.
    group->allocator_tree = avlCreateTree(package_avl());
    for (memAllocator* a = group->allocator_list; a;) {
      memAllocator* next = a->next;
      a->next = nullptr;
      if (a == allocator) {
        found = true;
      } else {
        int dummy = 0;
        avlInsert(group->allocator_tree, a, &dummy, 0);
      }
      a = next;
    }
    group->allocator_list = nullptr;
  } else if (group->allocator_tree) {
    found = avlDelete(group->allocator_tree, allocator) != nullptr;
  } else {
    for (memAllocator** link = &group->allocator_list; *link; link = &(*link)->next)
      if (*link == allocator) {
        *link = allocator->next;
        found = true;
        break;
      }
  }
  if (!found) {
    msgError("Could not find allocator to free.\n");
    return 1;
  }
  memItemBlock* b = allocator->block_list;
  while (b) {
    memItemBlock* next = b->next;
    // The item array is a separate block and its address is stored in b, so it goes first.
    memFreeToGroup(b->items, group);
    memFreeToGroup(b, group);
    b = next;
  }
  // Freed before the allocator, which holds the pointer to it.
  memFreeToGroup(allocator->name, group);
  memFreeToGroup(allocator, group);
  return 0;
}

// Tries three sources in turn: the most recently freed item, the untouched rest of the newest
// block, then a new block. A recycled item keeps its old contents apart from its first word, which
// held the link; memAllocZero() clears it.
void* memAlloc(memAllocator* allocator) {
  if (auto* item = static_cast<item_link*>(allocator->free_list)) {
    allocator->free_list = item->next;
    --allocator->free_items;
    return item;
  }
  memItemBlock* b = allocator->block_list;
  if (b && b->handed_out < allocator->items_per_block) {
    // Items lie side by side: with item size 16, the third one starts at offset 32.
    void* item = b->items + static_cast<size_t>(b->handed_out++) * allocator->item_size;
    --allocator->free_items;
    return item;
  }
  b = static_cast<memItemBlock*>(memGroupAlloc(sizeof(memItemBlock), allocator->group));
  b->items = static_cast<char*>(memGroupAlloc(
      static_cast<size_t>(allocator->item_size) * allocator->items_per_block, allocator->group));
  b->next = allocator->block_list;
  allocator->block_list = b;
  ++allocator->blocks;
  // The first item is returned right away, so a block of 100 adds 99 free items.
  allocator->free_items += allocator->items_per_block - 1;
  b->handed_out = 1;
  return b->items;
}

void* memAllocZero(memAllocator* allocator) {
  void* item = memAlloc(allocator);
  std::memset(item, 0, static_cast<size_t>(allocator->item_size));
  return item;
}

// Puts the item at the front of the free list, overwriting its first word. The item must come from
// this allocator, which is not checked. Its memory stays with the group until the allocator or the
// group is freed.
void memFree(memAllocator* allocator, void* item) {
  if (!item) return;
  auto* link = static_cast<item_link*>(item);
  link->next = static_cast<item_link*>(allocator->free_list);
  allocator->free_list = link;
  ++allocator->free_items;
}

// Equal texts give the same pointer for as long as the package lives, so interned names can be
// compared by address. The copies sit in the control group and end with memFreePackage().
const char* memInternName(const char* text) {
  memInitPackage();
  if (!text) return nullptr;
  if (!state.names) {
    state.names = avlCreateTree(package_avl());
    // The tree's elements are the strings themselves, so the lookup text can serve directly as the
    // key.
    avlSetCompare(state.names, compare_names);
  }
  if (avlNode* node = avlFind(state.names, text)) return static_cast<const char*>(node->element);
  char* copy = copy_name(text, state.control_group);
  int found = 0;
  avlInsert(state.names, copy, &found, 0);
  return copy;
}

namespace {
void print_allocator(void* element, void*) {
  auto* a = static_cast<memAllocator*>(element);
  out_fprintf(stderr,
              "# \tAllocator : %s (id %d) (itemSize, blockSize) = (%d, %d)\n"
              "\t\t(freed items, totalBlocks) = (%d, %d)\n",
              a->name, a->id, a->item_size, a->items_per_block, a->free_items, a->blocks);
}
}  // namespace

void memPrintGroup(memGroup* group) {
  group = data_group_or(group);
  out_fprintf(stderr, "# Current memory used in memGroup %d.%d : %s = %lld\n", group->key,
              group->id, group->name ? group->name : "", group->bytes_used);
  if (group->allocator_tree) {
    avlWalk(group->allocator_tree, print_allocator);
  } else {
    for (memAllocator* a = group->allocator_list; a; a = a->next) print_allocator(a, nullptr);
  }
}

void memPrintAll() {
  memInitPackage();
  for (memGroup* g = state.user_groups; g; g = g->next) memPrintGroup(g);
  memPrintGroup(state.control_group);
  memPrintGroup(state.data_group);
  out_fprintf(stderr, "# Current memory used in memorypackage = %lld\n", state.total_bytes);
}

long long memPackageBytes() {
  memInitPackage();
  return state.total_bytes;
}

long long memGroupBytes(memGroup* group) { return data_group_or(group)->bytes_used; }

// Adds up user groups only; the data group, where the group names are kept, is not counted for any
// key.
long long memKeyBytes(int key) {
  memInitPackage();
  long long total = 0;
  for (memGroup* g = state.user_groups; g; g = g->next)
    if (g->key == key) total += g->bytes_used;
  return total;
}

int memAllocatorUsage(const memAllocator* allocator, long long* reserved, long long* in_use) {
  long long r = static_cast<long long>(allocator->items_per_block) * allocator->item_size *
                allocator->blocks;
  if (reserved) *reserved = r;
  // free_items counts both recycled and untouched items. One block of 100 items of 16 bytes
  // reserves 1600; with 99 free, 16 bytes are in use.
  if (in_use) *in_use = r - static_cast<long long>(allocator->free_items) * allocator->item_size;
  return allocator->blocks;
}

// ---------------------------------------------------------------------------
// Sorted index.

int ndxCompareKeys(intptr_t key1, intptr_t key2) {
  // A plain difference of two pointers or large integers can wrap and
  // report the wrong order: the difference is limited instead.
  long long d;
  // When even the 64-bit difference overflows, only its sign is needed, and a direct comparison
  // supplies that.
  if (__builtin_sub_overflow(static_cast<long long>(key1), static_cast<long long>(key2), &d))
    return key1 < key2 ? -2147483647 : 2147483647;
  // A difference of 3000000000 is reported as 2147483647, so narrowing to int cannot flip the
  // sign.
  if (d > 2147483647LL) return 2147483647;
  if (d < -2147483647LL) return -2147483647;
  return static_cast<int>(d);
}

int ndxCreate(ndx** out, int count, memGroup* group) {
  group = data_group_or(group);
  auto* index = static_cast<ndx*>(memGroupAlloc(sizeof(ndx), group));
  index->group = group;
  // A negative count becomes 0. The item array is then null, since a request for 0 bytes returns
  // null, and ndxFree() passes that on without harm.
  index->count = count > 0 ? count : 0;
  index->compare = ndxCompareKeys;
  index->items = static_cast<ndxItem*>(
      memGroupAlloc(sizeof(ndxItem) * static_cast<size_t>(index->count), group));
  *out = index;
  return 0;
}

// Null restores the default comparison. The sorted flag is not touched, so the comparison must be
// set before ndxSort() for searches to agree with the order.
void ndxSetCompare(ndx* index, ndxCompareFn compare) {
  index->compare = compare ? compare : ndxCompareKeys;
}

namespace {
// qsort passes no context to its comparison function, so the index's own comparison travels
// through this variable.
ndxCompareFn sorting_compare = nullptr;
int compare_items(const void* a, const void* b) {
  return sorting_compare(static_cast<const ndxItem*>(a)->key, static_cast<const ndxItem*>(b)->key);
}
}  // namespace

void ndxSort(ndx* index) {
  if (index->count > 1) {
    // Saved and restored, so a sort started from inside a comparison does not change the one used
    // by the outer sort.
    ndxCompareFn saved = sorting_compare;
    sorting_compare = index->compare;
    std::qsort(index->items, static_cast<size_t>(index->count), sizeof(ndxItem), compare_items);
    sorting_compare = saved;
  }
  // Set for 0 or 1 items too, as these are already in order.
  index->sorted = 1;
}

void ndxFree(ndx* index) {
  if (!index) return;
  // The items go first, because the index holds both their address and the group.
  memFreeToGroup(index->items, index->group);
  memFreeToGroup(index, index->group);
}

void ndxSetValue(ndx* index, int i, void* value) {
  if (i >= 0 && i < index->count) index->items[i].value = value;
}

// A changed key may break the order, so searches scan the items until ndxSort() runs again. An
// index out of range is ignored.
void ndxSetKey(ndx* index, int i, intptr_t key) {
  if (i >= 0 && i < index->count) {
    index->items[i].key = key;
    index->sorted = 0;
  }
}

// Also 0 for an index out of range, which cannot be told from a stored key of 0.
intptr_t ndxKeyOf(const ndx* index, int i) {
  return i >= 0 && i < index->count ? index->items[i].key : 0;
}

namespace {
// Returns 0 for an exact match and 1 otherwise. A miss may still store a value, so callers must
// test the result rather than the value; an empty index leaves the value untouched.
int find_key(void** value, const ndx* index, intptr_t key, int start_least) {
  if (index->count == 0) return 1;
  if (index->sorted) {
    int lo = 0, hi = index->count - 1, mid = 0;
    while (lo <= hi) {
      mid = (lo + hi) / 2;
      int r = index->compare(key, index->items[mid].key);
      if (r == 0) {
        *value = index->items[mid].value;
        return 0;
      }
      if (r < 0)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    *value = index->items[mid].value;
    // After a miss the value is that of the last item probed, which may lie on either side: with
    // keys 10, 20, 30, searching 25 probes 20, then 30 and gives the value of 30, while 15 gives
    // that of 10.
    return 1;
  }
  int least = start_least;
  for (int i = 0; i < index->count; ++i) {
    int r = index->compare(key, index->items[i].key);
    if (r == 0) {
      *value = index->items[i].value;
      return 0;
    }
    // Stores a candidate and goes on, since an exact match later in the scan still replaces it.
    if (r < least) {
      least = r;
      *value = index->items[i].value;
    }
  }
  return 1;
}
}  // namespace

// The pointer's address is the key, so text is matched by address unless the index has a
// comparison that reads it.
int ndxFind(void** value, const ndx* index, const void* key) {
  return find_key(value, index, reinterpret_cast<intptr_t>(key), 9999999);
}

int ndxFindInt(void** value, const ndx* index, int key) {
  return find_key(value, index, key, 99999999);
}
