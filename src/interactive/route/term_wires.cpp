/*
 * Chooses among the wires linked to a terminal by one pass in link order, passing over those that
 * are not live and holding the first second-best wire until a better one turns up.
 */
#include "interactive/route/term_wires.h"

#include "database/guide.h"
#include "database/net.h"
#include "database/net_stats.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/cleanup/wiring_predicates.h"
#include "runtime/links.h"

namespace {

using cleanup::live;

}  // namespace

bool irt_wire_kept(const wire_typ* w) { return w->fixed() || (w->attributes & wire_attr::kFix) != 0; }

void irt_nearer_wire_end(const wire_typ* w, int32_t x, int32_t y, term_typ** near_term, term_typ** far_term) {
  term_typ* a = w->termFrom();
  term_typ* b = w->termTo();
  auto d2 = [x, y](const term_typ* t) {
    if (!t) return -1.0;
    // Doubles, because the squares outgrow 32 bits: a difference of 100000 already gives
    // 10000000000.
    const double dx = static_cast<double>(t->x) - x, dy = static_cast<double>(t->y) - y;
    return dx * dx + dy * dy;
  };
  // A missing end is never the nearer one.
  const bool swap = b && (!a || d2(b) < d2(a));
  *near_term = swap ? b : a;
  *far_term = swap ? a : b;
}

wire_typ* irt_first_usable_wire(term_typ* t, bool prefer) {
  if (!t) return nullptr;
  wire_typ* first = nullptr;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live(w) || irt_wire_kept(w) || !w->isUnrouted()) continue;
    if (!prefer) return w;
    // Any guide flag wins at once. With no flagged guide the result is the same wire as without
    // prefer.
    if (w->guide && w->guide->flags) return w;
    if (!first) first = w;
  }
  return first;
}

wire_typ* irt_first_free_wire(term_typ* t) {
  if (!t) return nullptr;
  wire_typ* any = nullptr;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!live(w)) continue;
    if (!irt_wire_kept(w)) return w;
    // A kept wire is only the fallback: links in the order kept, kept, free return the third, and
    // two kept ones return the first.
    if (!any) any = w;
  }
  return any;
}

wire_typ* irt_power_net_template(const net_typ* net) {
  if (!is_power_net(net)) return nullptr;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live(w)) return w;
  return nullptr;
}
