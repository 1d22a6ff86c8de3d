/*
 * Converts an image's identical-pin groups between the linked records it owns and plain values
 * that callers can edit. Records come from one shared pool created at first use, and each holds a
 * list of links to its member pins. Storing a new set sorts it, frees the old records and links,
 * then builds fresh ones in sorted order, so record pointers taken earlier are dead afterwards.
 */
#include "database/placement/identical.h"

#include <algorithm>
#include <new>

#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"

#include "runtime/pool.h"

namespace {
typed_pool& identical_pool() {
  static typed_pool* pool = new typed_pool("identical_typ", sizeof(identical_typ), 1024, true);
  return *pool;
}
}  // namespace

identical_typ* new_identical() { return new (identical_pool().alloc()) identical_typ; }

void free_identical_ref(identical_typ** slot) {
  if (!slot || !*slot) return;
  identical_pool().free(*slot);
  *slot = nullptr;
}

long long live_identical_count() { return identical_pool().live_count(); }

void plc_free_identical_groups(identical_typ* groups) {
  while (groups) {
    // The successor is saved first, because freeing through the slot sets the loop variable itself
    // to null.
    identical_typ* next = groups->next;
    free_links(groups->members);
    free_identical_ref(&groups);
    groups = next;
  }
}

std::vector<identical_group> image_identical_groups(const image_typ* image) {
  std::vector<identical_group> groups;
  for (const identical_typ* g = image ? image->identical_groups : nullptr; g; g = g->next) {
    identical_group group;
    group.type = g->key;
    group.by_name = g->by_name;
    for (const link_typ* l = g->members; l; l = l->next) group.members.push_back(static_cast<term_typ*>(l->item));
    groups.push_back(group);
  }
  return groups;
}

void set_image_identical_groups(image_typ* image, std::vector<identical_group> groups) {
  const auto by_name = [](const term_typ* a, const term_typ* b) {
    return order_names_by_rule(a->name() ? a->name() : "", b->name() ? b->name() : "") < 0;
  };
  for (identical_group& g : groups) std::stable_sort(g.members.begin(), g.members.end(), by_name);
  // Empty groups must go before the groups are sorted, since that comparison reads the first
  // member of each.
  std::erase_if(groups, [](const identical_group& g) { return g.members.empty(); });
  std::stable_sort(groups.begin(), groups.end(),
                   [&](const identical_group& a, const identical_group& b) { return by_name(a.members[0], b.members[0]); });
  plc_free_identical_groups(image->identical_groups);
  image->identical_groups = nullptr;
  identical_typ** tail = &image->identical_groups;
  for (const identical_group& g : groups) {
    identical_typ* record = new_identical();
    record->key = g.type;
    record->by_name = g.by_name;
    // The count saturates at 255: a group of 300 pins stores 255 while its link list still holds
    // all 300.
    record->count = static_cast<uint8_t>(g.members.size() > 255 ? 255 : g.members.size());
    link_typ** link_tail = &record->members;
    for (term_typ* t : g.members) {
      link_typ* cell = new_link_to(t);
      *link_tail = cell;
      link_tail = &cell->next;
    }
    *tail = record;
    tail = &record->next;
  }
}
