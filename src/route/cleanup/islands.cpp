#include "route/cleanup/islands.h"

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
  while (t) {
    term_typ* pending = nullptr;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w || w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED) continue;
      term_typ* far = w->otherEnd(t);
      if (!far || far->subnet == n) continue;
      if (pending && pending->subnet != n) {
        pending->subnet = n;
        flood_mark_island(pending);
      }
      pending = far;
    }
    if (pending && pending->subnet != n) {
      pending->subnet = n;
      t = pending;
    } else {
      t = nullptr;
    }
  }
}

int wire_likeness_differs(const wire_typ* a, const wire_typ* b, int mode) {
  if (!a || !b) return 1;
  if (a->termFrom() == a->termTo() || b->termFrom() == b->termTo()) return 1;
  if (a->isUnrouted() || b->isUnrouted()) return 1;
  if (a->shieldKind() != b->shieldKind()) return 1;
  if ((a->kind & wire_flags::kTurretMask) != (b->kind & wire_flags::kTurretMask)) return 1;
  if (a->fixed() != b->fixed() || a->isSelected() != b->isSelected()) return 1;
  if (mode == 0 && (a->layer != b->layer || a->width != b->width || a->own_rule != b->own_rule ||
                    a->attributes != b->attributes))
    return 1;
  return 0;
}
