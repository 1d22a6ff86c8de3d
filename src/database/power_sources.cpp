/*
 * Keeps one heap record per net, keyed by the net's address. Regions are appended to it in call
 * order. Callers get the stored pointers, which stay valid as the table grows, until
 * free_power_records deletes them all.
 */
#include "database/power_sources.h"

#include <unordered_map>

#include "database/links.h"
#include "geometry/shape.h"

namespace {

// The table itself is never deleted, so it outlasts static destructors.
std::unordered_map<const net_typ*, power_record*>& records() {
  static auto* m = new std::unordered_map<const net_typ*, power_record*>;
  return *m;
}

}  // namespace

power_record* power_record_of(const net_typ* net, bool create) {
  if (!net) return nullptr;
  auto it = records().find(net);
  if (it != records().end()) return it->second;
  if (!create) return nullptr;
  auto* r = new power_record;
  records().emplace(net, r);
  return r;
}

power_region* pwr_source_list(const net_typ* net) {
  power_record* r = power_record_of(net, true);
  return r ? r->regions : nullptr;
}

// With a null net nothing is stored and the shapes stay with the caller.
power_region* add_power_region(const net_typ* net, shape_typ* shapes, int plane_position) {
  power_record* r = power_record_of(net, true);
  if (!r) return nullptr;
  auto* region = new power_region;
  region->shapes = shapes;
  region->plane_position = plane_position;
  power_region** tail = &r->regions;
  while (*tail) tail = &(*tail)->next;
  *tail = region;
  return region;
}

void free_power_records() {
  for (auto& [net, r] : records()) {
    for (power_region* region = r->regions; region;) {
      power_region* next = region->next;
      delete_shape_chain(region->shapes, false);
      delete region;
      region = next;
    }
    free_links(r->plane_terms);
    delete r;
  }
  // The map holds raw pointers; without this, later lookups would return freed records.
  records().clear();
}
