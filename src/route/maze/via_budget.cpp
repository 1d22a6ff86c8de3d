#include "route/maze/via_budget.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"

namespace {

bool disjoint_layers(const term_typ* a, const term_typ* b) {
  return a && b && (a->zhi < b->zlo || b->zhi < a->zlo);
}

// The via terminals at the ends of the wires that realise the connection.
int own_via_count(const wire_typ* connection) {
  std::vector<const term_typ*> seen;
  auto note = [&](const term_typ* t) {
    if (t && t->node() == VIA && std::find(seen.begin(), seen.end(), t) == seen.end()) seen.push_back(t);
  };
  const guide_typ* g = connection->guide;
  if (g && g->path) {
    for (const link_typ* l = g->path; l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (w) note(w->from), note(w->to);
    }
  } else {
    note(connection->from), note(connection->to);
  }
  return static_cast<int>(seen.size());
}

}  // namespace

int via_budget(int32_t limit, const wire_typ* connection) {
  if (limit > 254) return 255;
  if (limit <= 0) return 0;
  const net_typ* net = connection ? connection->net() : nullptr;
  if (!net || net->isPower() || !connection->guide) return limit;
  int vias = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->node() == VIA) ++vias;
  vias -= own_via_count(connection);
  // Vias the other open connections of the net will need: one for ends on
  // different layers, one more for ends far apart.
  int reserved = 0;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w == connection || w->state() == WIRE_DELETED || !w->isOpenConnection() || !w->from || !w->to) continue;
    if (disjoint_layers(w->from, w->to)) ++reserved;
    const long long d = std::llabs(static_cast<long long>(w->from->x) - w->to->x) + std::llabs(static_cast<long long>(w->from->y) - w->to->y);
    if (d > pseudo_inch) ++reserved;
  }
  int c = std::max(0, limit - vias - reserved);
  if (disjoint_layers(connection->from, connection->to)) c = std::max(c, 1);
  // Stand-in until groups keep the vias their members use: no group rule
  // bounds the budget beyond the connection's own limit.
  return c;
}
