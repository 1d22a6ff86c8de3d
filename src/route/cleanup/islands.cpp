/*
 * Numbers the connected groups of a net's terminals by flooding from each terminal that has no
 * number yet. The links are rebuilt first, and old numbers are cleared so that a positive one
 * means "already reached".
 */
#include "route/cleanup/islands.h"

#include <vector>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "undo/power_islands.h"

int number_net_islands(net_typ* net) {
  if (!net) return 0;
  if (net->isPower()) return number_power_net_islands(net);
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = -1;
  int n = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet > 0) continue;
    t->subnet = ++n;
    flood_mark_island(t);
  }
  return n;
}

void flood_mark_island(term_typ* t) {
  if (!t) return;
  const int n = t->subnet;
  // A work list, not recursion: a net may chain thousands of terminals.
  std::vector<term_typ*> pending{t};
  while (!pending.empty()) {
    term_typ* at = pending.back();
    pending.pop_back();
    for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w || w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED) continue;
      term_typ* far = w->otherEnd(at);
      // Terminals that already have the number are not queued again, which ends the walk on looped
      // wiring.
      if (!far || far->subnet == n) continue;
      far->subnet = n;
      pending.push_back(far);
    }
  }
}
