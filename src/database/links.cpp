#include "database/links.h"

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
