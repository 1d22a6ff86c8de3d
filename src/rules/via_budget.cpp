#include "rules/via_budget.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"

namespace {

bool disjoint_layers(const term_typ* a, const term_typ* b) {
  return a && b && (a->zhi < b->zlo || b->zhi < a->zlo);
}

// Notes the via terminals at the ends of the wires that realise the guide.
void note_guide_vias(const guide_typ* g, std::vector<const term_typ*>* seen) {
  auto note = [seen](const term_typ* t) {
    if (t && t->node() == VIA && std::find(seen->begin(), seen->end(), t) == seen->end()) seen->push_back(t);
  };
  for (const link_typ* l = g ? g->path : nullptr; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w) note(w->from), note(w->to);
  }
}

int own_via_count(const wire_typ* connection) {
  std::vector<const term_typ*> seen;
  if (connection->guide && connection->guide->path) {
    note_guide_vias(connection->guide, &seen);
  } else {
    for (const term_typ* t : {connection->from, connection->to})
      if (t && t->node() == VIA) seen.push_back(t);
  }
  return static_cast<int>(seen.size());
}

// The vias the members of the group use.
int group_via_count(const group_typ* group) {
  std::vector<const term_typ*> seen;
  for (const link_typ* l = group->members; l; l = l->next) {
    const auto* m = static_cast<const group_member_typ*>(l->item);
    if (m && m->fromto) note_guide_vias(m->fromto, &seen);
  }
  return static_cast<int>(seen.size());
}

}  // namespace

int via_budget(int32_t limit, const wire_typ* connection) {
  if (!via_budget_moves(limit)) return limit > 254 ? 255 : 0;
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
  // Each group of the connection with a total via limit bounds it by what
  // its members have not used yet.  A group whose limit is unset or out of
  // range is passed over: it limits nothing.
  long long bound = c;
  for (const link_typ* l = connection->guide->memberships; l; l = l->next) {
    const auto* m = static_cast<const group_member_typ*>(l->item);
    const group_typ* g = m ? m->group : nullptr;
    if (!g || !g->rule || g->rule->max_total_vias < 1 || g->rule->max_total_vias > 254) continue;
    bound = std::min<long long>(bound, g->rule->max_total_vias - group_via_count(g));
  }
  if (bound < 0) return 0;
  return static_cast<int>(std::min<long long>(c, bound));
}
