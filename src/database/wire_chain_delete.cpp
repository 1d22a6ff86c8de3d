/*
 * Removes either a whole chain of wires with the terminals it leaves bare, or just its longest
 * open connection. Both functions walk a link list, take wires out through irtu_delete_wire and
 * null the cell. real_wire passes over nulled cells, so one list can go through them repeatedly.
 */
#include "database/wire_chain_delete.h"

#include <cstdlib>
#include <vector>

#include "database/links.h"
#include "database/undo_hooks.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"

namespace {

bool real_wire(const wire_typ* w) { return w && !w->isNoLink() && w->state() != WIRE_DELETED; }

int64_t end_distance(const wire_typ* w) {
  if (!w->from || !w->to) return -1;
  return std::llabs(static_cast<int64_t>(w->from->x) - w->to->x) + std::llabs(static_cast<int64_t>(w->from->y) - w->to->y);
}

}  // namespace

void delete_wire_chain(link_typ* chain, void*, term_typ* start, term_typ* end, void*) {
  std::vector<term_typ*> inner;
  for (link_typ* l = chain; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!real_wire(w)) continue;
    for (term_typ* t : {w->from, w->to})
      if (t && t != start && t != end) inner.push_back(t);
    irtu_delete_wire(w, nullptr, true, true, 0);
    l->item = nullptr;
  }
  for (size_t i = 0; i < inner.size(); ++i) {
    term_typ* t = inner[i];
    bool seen = false;
    for (size_t j = 0; j < i && !seen; ++j) seen = inner[j] == t;
    // A terminal joining two wires of the chain stands in inner twice; its later entry must be
    // passed over, since the first may have deleted it.
    if (seen || term_is_pin_like(t) || t->fixed() || t->rebuildLinks()) continue;
    irtu_delete_terminal(t, 0);
  }
}

bool drop_longest_connection(link_typ* chain, void*) {
  link_typ* best = nullptr;
  int64_t best_distance = -1;
  for (link_typ* l = chain; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!real_wire(w) || !w->isUnrouted() || w->fixed() || w->isFixedConnection()) continue;
    const int64_t d = end_distance(w);
    // Strictly greater keeps the first of equals and shuts out the -1 of a wire lacking an end.
    if (d > best_distance) {
      best = l;
      best_distance = d;
    }
  }
  if (!best) return false;
  irtu_delete_wire(static_cast<wire_typ*>(best->item), nullptr, true, true, 0);
  best->item = nullptr;
  return true;
}
