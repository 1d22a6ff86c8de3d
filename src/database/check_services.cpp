/*
 * Passes the design's queries on to function pointers in one table; each wrapper reads its pointer
 * at the time of the call, so a hook set later serves the next query.
 */
#include "database/check_services.h"

#include "database/links.h"
#include "geometry/shape.h"

check_service_hooks& check_service_hook_table() {
  static check_service_hooks hooks;
  return hooks;
}

int find_conflicts(link_typ** out, shape_typ* shape, bool (*callback)(shape_typ*, shape_typ*, int), uint32_t filter,
                   bool visible_only, bool exact) {
  auto* fn = check_service_hook_table().find_conflicts;
  return fn ? fn(out, shape, callback, filter, visible_only, exact) : 0;
}

bool region_exempt(const void* owner) {
  auto* fn = check_service_hook_table().region_exempt;
  return fn ? fn(owner) : false;
}

void reset_pair_groups() {
  if (auto* fn = check_service_hook_table().reset_pair_groups) fn();
}

bool shapes_still_conflict(shape_typ* a, shape_typ* b) {
  if (!a || !b || !a->zoned() || !b->zoned()) return false;
  link_typ* found = nullptr;
  find_conflicts(&found, a, nullptr, 0, false, false);
  bool seen = false;
  for (link_typ* l = found; l; l = l->next)
    if (l->item == b) seen = true;
  // The found links belong to this function, so the walk has no early exit that could skip this
  // release.
  free_links(found);
  return seen;
}
