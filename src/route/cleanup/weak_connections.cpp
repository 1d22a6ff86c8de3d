/*
 * Walks the nets flagged with weak joins, refreshes each one's links, cliques and reach counts,
 * then visits its terminals to find their weak groups. A group whose count exceeds one adds to the
 * total and is either printed or marked, as the caller chose. The installed hook hands this same
 * function to the checker, so both get one way of counting.
 */
#include "route/cleanup/weak_connections.h"

#include <unordered_set>

#include "checks/conflict_markers.h"
#include "database/cliques.h"
#include "database/net.h"
#include "database/placement/identical.h"
#include "database/routing/net_wiring.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace {

constexpr uint32_t kJoinEnds = term_kind::kWeakEnd | term_kind::kStrongEnd;

bool reaches_pin(const term_typ* t) { return (t->kind_word & term_kind::kReachesPin) != 0; }

void mark_member(term_typ* t) {
  // The shape stands on both sides of its own marker; a terminal without shapes gets none.
  for (shape_typ* s = t->shape; s; s = s->next) add_weak_connection_marker(s, s, s->zlo);
}

void print_group(const net_typ* net, link_typ* members, int count) {
  out_printf("## Net %s Weak connection = %d\n", net->name ? net->name : "", count);
  for (link_typ* l = members; l; l = l->next) {
    const auto* m = static_cast<const term_typ*>(l->item);
    out_printf("     %s at %d %d; connect %d\n", m->name() ? m->name() : "", m->x, m->y, reaches_pin(m) ? 1 : 0);
  }
}

}  // namespace

int report_weak_connection_groups(bool mark) {
  if (!is_ic_mode()) return 0;
  int total = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    if (!(net->flags2 & net_flags::kWeakJoins)) continue;
    net->rebuildTermLinks();
    net->collectCliques();
    count_weak_clique_reach(net, false);
    std::unordered_set<const term_typ*> visited;
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      if (!(t->kind_word & kJoinEnds) || visited.count(t)) continue;
      identical_typ* group = term_keyed_entry(t, kCliqueKeyWeak);
      if (!group) continue;
      // Entering all members at once makes a group count only at its first terminal in the net's
      // list.
      for (link_typ* l = group->members; l; l = l->next) visited.insert(static_cast<const term_typ*>(l->item));
      const int count = group->count;
      if (count <= 1) continue;
      // A count of 3 adds 2; the test above keeps a count of 0 from lowering the total.
      total += count - 1;
      if (!mark) {
        print_group(net, group->members, count);
        continue;
      }
      for (link_typ* l = group->members; l; l = l->next) {
        auto* m = static_cast<term_typ*>(l->item);
        if (reaches_pin(m)) mark_member(m);
      }
    }
  }
  if (total > 0) emit_message("weakViolation", format_int(total));
  return total;
}

void install_weak_connection_hook() { set_weak_connection_counter(report_weak_connection_groups); }
