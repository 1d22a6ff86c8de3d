/*
 * Builds, searches, relinks, sorts and frees singly linked lists of untyped pointers. Cells come
 * from two sources, link_pool() for the link operations and operator new for the cell_ ones, and a
 * cell must go back to the source it came from. Both kinds share one layout, so functions that
 * only walk or relink, such as count_links() and cell_reverse(), serve either. Freeing a list
 * frees its cells and leaves the items alone. Several walks that become quadratic when repeated
 * count their steps while trace_output_on is set and print a warning on long lists.
 */
#include "runtime/links.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "runtime/fasthash.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"

namespace {
// The pool is made on the first call and never destroyed, so cells can still be returned while
// static objects are torn down.
typed_pool& link_pool() {
  static typed_pool* pool = new typed_pool("link_typ", sizeof(link_typ), 4096, true);
  return *pool;
}
// Changed only by new_link(): link_up() updates it, while push_link() and link_at_end() go through
// new_link_to() and leave it alone.
link_typ* last_made = nullptr;
// Kept across calls, so final_slink() warns at most five times in a run.
int final_slink_warnings = 0;
}  // namespace

bool quiet_list_warnings = false;

link_typ* new_link() {
  last_made = static_cast<link_typ*>(link_pool().alloc());
  return last_made;
}

link_typ* new_link_to(void* item) {
  auto* cell = static_cast<link_typ*>(link_pool().alloc());
  cell->item = item;
  return cell;
}

link_typ* last_link_made() { return last_made; }

void free_link(link_typ* cell) { link_pool().free(cell); }

// Cells chain through their first word, so the pool takes them back in one splice.
void free_links(link_typ* first) { link_pool().free_chain(first); }

// Returns false, with the list untouched, when the item is already present. The duplicate test
// walks the whole list for a new item, so callers that know the item is new pass skip_check.
bool link_up(link_typ** list, void* item, bool skip_check) {
  if (!skip_check) {
    int n = 0;
    for (link_typ* l = *list; l; l = l->next) {
      if (l->item == item) return false;
      // ++n sits behind the flags, so n stays 0 while tracing is off or warnings are quiet;
      // testing for exactly 100 gives one warning per call.
      if (trace_output_on && !quiet_list_warnings && ++n == 100)
        out_printf("### {,s,t}link_up() is O( N ** 2 ) with N>=100\n");
    }
    // Reached only when the item was not found: a full walk over 160 cells prints both the warning
    // and the total.
    if (trace_output_on && !quiet_list_warnings && n > 150) out_printf("##\tN=%d!\n", n);
  }
  link_typ* cell = new_link();
  cell->item = item;
  cell->next = *list;
  *list = cell;
  return true;
}

link_typ* push_link(link_typ** list, void* item) {
  link_typ* cell = new_link_to(item);
  cell->next = *list;
  *list = cell;
  return cell;
}

// n counts steps rather than cells, so the 100th step, and with it the warning, needs a list of at
// least 101 cells.
link_typ* final_slink(link_typ* list) {
  if (!list) return nullptr;
  int n = 0;
  while (list->next) {
    list = list->next;
    if (trace_output_on && ++n == 100 && final_slink_warnings < 5) {
      ++final_slink_warnings;
      out_printf("### final_slink() is O( N ** 2 ) with N > 100\n");
    }
  }
  return list;
}

int count_links(const link_typ* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// Cells of the program's allocation.

ptr_cell* cell_new(ptr_cell* next, void* data) {
  // operator new leaves the memory unset, so both fields must be filled here.
  auto* cell = static_cast<ptr_cell*>(::operator new(sizeof(ptr_cell)));
  cell->next = next;
  cell->item = data;
  return cell;
}

ptr_cell* cell_last(ptr_cell* list) {
  if (!list) return nullptr;
  while (list->next) list = list->next;
  return list;
}

ptr_cell* cell_copy(const ptr_cell* list) {
  ptr_cell* head = nullptr;
  // tail addresses the slot the next new cell must fill: first head, then the next field of the
  // newest cell. This keeps the order and needs no special case for the first cell.
  ptr_cell** tail = &head;
  for (; list; list = list->next) {
    *tail = cell_new(nullptr, list->item);
    tail = &(*tail)->next;
  }
  return head;
}

// Relinks without copying, so b's cells become part of a and must not be freed separately. The two
// must be different lists: joining a list to itself would close a loop.
ptr_cell* cell_concat(ptr_cell* a, ptr_cell* b) {
  if (!a) return b;
  cell_last(a)->next = b;
  return a;
}

ptr_cell* cell_reverse(ptr_cell* list) {
  ptr_cell* reversed = nullptr;
  while (list) {
    // Read before the link is turned round, or the rest of the list would be lost.
    ptr_cell* next = list->next;
    list->next = reversed;
    reversed = list;
    list = next;
  }
  return reversed;
}

int cell_member(const ptr_cell* list, const void* data) {
  for (; list; list = list->next)
    if (list->item == data) return 1;
  return 0;
}

int cell_count(const ptr_cell* list) { return count_links(list); }

ptr_cell* cell_append(ptr_cell** list, void* data) {
  ptr_cell* cell = cell_new(nullptr, data);
  if (!*list) {
    *list = cell;
    return cell;
  }
  ptr_cell* last = cell_last(*list);
  last->next = cell;
  // For a list of two cells this is the second one, and the new cell is its next.
  return last;
}

ptr_cell* cell_add_unique(ptr_cell** list, void* data) {
  ptr_cell** link = list;
  for (; *link; link = &(*link)->next)
    if ((*link)->item == data) return *link;
  *link = cell_new(nullptr, data);
  // Allocated cells are aligned, which leaves bit 0 free to mean "newly added". Only the returned
  // pointer is marked, the list keeps the plain one, so callers must pass the result through
  // cell_untag() before using it as a cell.
  return reinterpret_cast<ptr_cell*>(reinterpret_cast<uintptr_t>(*link) | 1u);
}

void cell_remove(ptr_cell* first, const void* data) {
  if (!first) return;
  ptr_cell* previous = first;
  while (ptr_cell* cell = previous->next) {
    if (cell->item == data) {
      previous->next = cell->next;
      ::operator delete(cell);
    } else {
      // previous moves only past cells that stay, so neighbouring matches both go: removing 5 from
      // 1, 5, 5, 7 leaves 1, 7.
      previous = cell;
    }
  }
}

void cell_free_list(ptr_cell* list) {
  while (list) {
    ptr_cell* next = list->next;
    ::operator delete(list);
    list = next;
  }
}

// ---------------------------------------------------------------------------
// The rest of the untyped list operations

namespace {
int link_at_end_warnings = 0;
// Counts long walks in wire_in_list(): the first 99 may print, and from the 100th on both of its
// messages are silent.
int wire_in_list_warnings = 0;
}  // namespace

link_typ* new_link_cell(void* item) {
  link_typ* cell = new_link();
  cell->item = item;
  return cell;
}

bool link_at_end(link_typ** list, void* item, bool skip_check) {
  if (!skip_check) {
    int n = 0;
    for (link_typ* l = *list; l; l = l->next) {
      if (l->item == item) return false;
      if (trace_output_on && ++n == 100 && link_at_end_warnings < 5) {
        ++link_at_end_warnings;
        out_printf("### link_at_end() is O( N ** 2 ) with N >= 100\n");
      }
    }
    // The call that prints the fifth warning already skips this total, because the counter has
    // reached 5 by then.
    if (trace_output_on && n > 150 && link_at_end_warnings < 5) out_printf("#     N=%d!\n", n);
  }
  link_typ* cell = new_link_to(item);
  cell->next = nullptr;
  // A second walk to the end, made even with skip_check; it counts towards final_slink()'s own
  // warnings.
  if (link_typ* last = final_slink(*list)) last->next = cell;
  else *list = cell;
  return true;
}

link_typ* append_links(link_typ* a, link_typ* b) {
  if (!a) return b;
  link_typ* l = a;
  int n = 0;
  while (l->next) {
    l = l->next;
    if (trace_output_on && ++n == 100) out_printf("### append_links() is O( N ** 2 ) with N >= 100\n");
  }
  l->next = b;
  return a;
}

link_typ* copy_link_list(const link_typ* list) {
  link_typ* head = nullptr;
  link_typ** tail = &head;
  for (; list; list = list->next) {
    *tail = new_link_to(list->item);
    (*tail)->next = nullptr;
    tail = &(*tail)->next;
  }
  return head;
}

link_typ* links_from_chain(void* first) {
  link_typ* list = nullptr;
  // Reads the first word of each record as its next pointer, so the chain must end in null. The
  // records themselves are not changed.
  for (void* r = first; r; r = *static_cast<void**>(r)) push_link(&list, r);
  return list;
}

// No cell is made or freed, so pool cells may go through the shared reversal.
link_typ* reverse_links(link_typ* list) { return cell_reverse(list); }

bool shape_in_llist(const void* item, const link_typ* list) {
  int n = 0;
  for (; list; list = list->next) {
    if (list->item == item) return true;
    if (trace_output_on && ++n == 100) out_printf("### {shape,wire,term}_in_llist() is O( N ** 2 ) with N >= 100\n");
  }
  if (trace_output_on && n > 150) out_printf("#     N=%d!\n", n);
  return false;
}
bool wire_in_list(const link_typ* list, const void* item) {
  int n = 0;
  for (; list; list = list->next) {
    if (list->item == item) return true;
    if (trace_output_on && ++n == 100 && ++wire_in_list_warnings < 100)
      out_printf("### {wire,term,net}_in_list() is O( N ** 2 ), with N >= 100\n");
  }
  if (trace_output_on && n > 150 && wire_in_list_warnings < 100) out_printf("#      N=%d!\n", n);
  return false;
}
// Rebuilds the list from new pool cells, so the old cells must be from the pool and pointers to
// them are invalid afterwards. Items 3, 1, 2, 1 sort to 1, 1, 2, 3, shrink to 1, 2, 3 and end up
// as 3, 2, 1, since each is pushed at the front.
void sort_links(link_typ** list, link_order_fn order, link_order_fn equal) {
  if (!list || !*list) return;
  std::vector<void*> items;
  for (link_typ* l = *list; l; l = l->next) items.push_back(l->item);
  auto by_address = [](const void* a, const void* b) {
    auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : x > y ? 1 : 0;
  };
  link_order_fn cmp = order ? order : +by_address;
  // Stability keeps items that compare equal in list order, so the one kept below is the earliest
  // of them.
  std::stable_sort(items.begin(), items.end(), [cmp](void* a, void* b) { return cmp(a, b) < 0; });
  // Without a separate equality test, items that the order ranks equal count as duplicates.
  link_order_fn same = equal ? equal : cmp;
  std::vector<void*> kept;
  for (void* it : items)
    if (kept.empty() || same(kept.back(), it) != 0) kept.push_back(it);
  free_links(*list);
  link_typ* fresh = nullptr;
  for (void* it : kept) push_link(&fresh, it);
  *list = fresh;
}

namespace {
// The item's virtual value: the second word of the record.
intptr_t item_value(const void* item) { return static_cast<const intptr_t*>(item)[1]; }
// The address breaks ties between equal values, so copies of one pointer always end up adjacent,
// as equal_by_address() needs to drop them.
int order_by_value(const void* a, const void* b) {
  intptr_t x = item_value(a), y = item_value(b);
  if (x != y) return x < y ? -1 : 1;
  auto p = reinterpret_cast<uintptr_t>(a), q = reinterpret_cast<uintptr_t>(b);
  return p < q ? -1 : p > q ? 1 : 0;
}
int equal_by_address(const void* a, const void* b) { return a == b ? 0 : 1; }
// Compares the first 32 bits of the records. Only neighbours are tested, so equal integers that
// the value order has separated both stay.
int equal_by_int(const void* a, const void* b) {
  return *static_cast<const int32_t*>(a) == *static_cast<const int32_t*>(b) ? 0 : 1;
}
}  // namespace

void sort_links_by_value(link_typ** list) { sort_links(list, order_by_value, equal_by_address); }
void sort_links_by_value_int(link_typ** list) { sort_links(list, order_by_value, equal_by_int); }

void purge_empty_links(link_typ** list) {
  // l addresses the slot holding the current cell, so the head needs no special case; after a
  // removal the same slot is tested again, which handles consecutive empty cells.
  for (link_typ** l = list; *l;) {
    if ((*l)->item) {
      l = &(*l)->next;
      continue;
    }
    link_typ* cell = *l;
    *l = cell->next;
    free_link(cell);
  }
}

void print_links(const link_typ* list) {
  out_printf("##   List start\n");
  for (; list; list = list->next)
    out_printf("##     0x%08lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(list->item)));
  out_printf("##   List end\n");
}

int remove_duplicate_links(link_typ** list) {
  if (!list || !*list) return 0;
  // The table is borrowed and must be given back below; the early return for an empty list comes
  // before it is taken.
  FastHash* seen = take_fasthash_table();
  int removed = 0;
  link_typ* previous = nullptr;
  for (link_typ* l = *list; l;) {
    link_typ* next = l->next;
    // A true result means the item was seen before: A, B, A, C becomes A, B, C and 1 is returned.
    if (seen->insert(l->item)) {
      if (previous) previous->next = next;
      else *list = next;
      free_link(l);
      ++removed;
    } else {
      // Only a kept cell may become previous, since a removed one has gone back to the pool.
      previous = l;
    }
    l = next;
  }
  give_back_fasthash_table(seen);
  return removed;
}
