#include "database/links.h"

#include <cstdint>
#include <new>

#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"

namespace {
typed_pool& link_pool() {
  static typed_pool* pool = new typed_pool("link_typ", sizeof(link_typ), 4096, true);
  return *pool;
}
link_typ* last_made = nullptr;
int final_slink_warnings = 0;
}  // namespace

// Set by long-running operations that walk long lists on purpose.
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

bool link_up(link_typ** list, void* item, bool skip_check) {
  if (!skip_check) {
    int n = 0;
    for (link_typ* l = *list; l; l = l->next) {
      if (l->item == item) return false;
      if (trace_output_on && !quiet_list_warnings && ++n == 100)
        out_printf("### {,s,t}link_up() is O( N ** 2 ) with N>=100\n");
    }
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
  ptr_cell** tail = &head;
  for (; list; list = list->next) {
    *tail = cell_new(nullptr, list->item);
    tail = &(*tail)->next;
  }
  return head;
}

ptr_cell* cell_concat(ptr_cell* a, ptr_cell* b) {
  if (!a) return b;
  cell_last(a)->next = b;
  return a;
}

ptr_cell* cell_reverse(ptr_cell* list) {
  ptr_cell* reversed = nullptr;
  while (list) {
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
  return last;
}

ptr_cell* cell_add_unique(ptr_cell** list, void* data) {
  ptr_cell** link = list;
  for (; *link; link = &(*link)->next)
    if ((*link)->item == data) return *link;
  *link = cell_new(nullptr, data);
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
