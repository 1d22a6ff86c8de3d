// The exchange of two pins' nets, of which every swap is made: the pins
// trade places in their nets' terminal lists (so that an ordered net keeps
// its order), the wiring at each pin follows its net to the other pin, and
// the nets are broken into connections again so that their lengths are
// current.  Exchanging the same two pins again restores everything.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/breakup.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "place/commands/swap_undo.h"
#include "runtime/display_hooks.h"
#include "runtime/hash_table.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

bool recording_exchanges = false;

std::vector<wire_typ*> wires_at(term_typ* t) {
  std::vector<wire_typ*> found;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && std::find(found.begin(), found.end(), w) == found.end()) found.push_back(w);
  }
  return found;
}

std::vector<term_typ*> members(const net_typ* net) {
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  return terms;
}

void relink(net_typ* net, const std::vector<term_typ*>& terms) {
  net->first_term = nullptr;
  for (auto it = terms.rbegin(); it != terms.rend(); ++it) {
    (*it)->pterm = net->first_term;
    net->first_term = *it;
  }
}

term_typ* swapped(term_typ* t, term_typ* a, term_typ* b) { return t == a ? b : t == b ? a : t; }

// The wiring of each pin moves to the other, at once for both, so that a
// connection between the two pins keeps joining them.
void move_pin_wires(term_typ* a, term_typ* b, const std::vector<wire_typ*>& at_a, const std::vector<wire_typ*>& at_b) {
  std::vector<wire_typ*> all = at_a;
  for (wire_typ* w : at_b)
    if (std::find(all.begin(), all.end(), w) == all.end()) all.push_back(w);
  for (wire_typ* w : all) {
    w->setTermsRaw(swapped(w->from, a, b), swapped(w->to, a, b));
    if (guide_typ* g = w->guide) {
      g->from = swapped(g->from, a, b);
      g->to = swapped(g->to, a, b);
    }
  }
  // Stand-in until wires carry the pin-stub mark of fanouts: a routed
  // fanout is re-terminated with its pin but its via stays where it is.
  for (term_typ* t : {a, b}) {
    t->clearLinks(true);
    t->setLinksStale(true, true);
  }
}

void rebreak(net_typ* net) {
  if (!net) return;
  if (recording_exchanges && breakup_goes_on_record(net)) {
    break_up_net_recorded(net, [](net_typ* n) { plc_swap_rebreak_net(n); });
    return;
  }
  plc_swap_rebreak_net(net);
}

}  // namespace

void plc_swap_rebreak_net(net_typ* net) {
  if (!net) return;
  net->flags &= ~breakup_flags::kBrokenUp;
  net->clearVisitMark();
  breakup_net(net, 1, false);
  net->flags |= breakup_flags::kBrokenUp;
}

int plc_exchange_pin_nets(term_typ* a, term_typ* b, bool redraw) {
  if (!a || !b || a == b) return 0;
  if (!plc_swap_power_compatible(a, b)) return 0;
  net_typ* p = a->pnet;
  net_typ* q = b->pnet;
  if (!p && !q) return 1;
  // Stand-in until IC component wiring moves with identical pins: IC
  // designs exchange nothing.
  if (is_ic_mode()) return 0;
  if (recording_exchanges) record_swap_exchange(a, b);
  const std::vector<wire_typ*> at_a = wires_at(a), at_b = wires_at(b);
  if (!p || !q) {
    // The pin with a net hands its place in the list to the other.
    term_typ* from = p ? a : b;
    term_typ* to = p ? b : a;
    net_typ* net = from->pnet;
    std::vector<term_typ*> terms = members(net);
    std::replace(terms.begin(), terms.end(), from, to);
    from->pterm = nullptr;
    relink(net, terms);
    from->setNet(nullptr);
    to->setNet(net);
    move_pin_wires(a, b, at_a, at_b);
    rebreak(net);
  } else if (p == q) {
    std::vector<term_typ*> terms = members(p);
    // A net of the two pins alone keeps its order.
    if (terms.size() > 2) {
      auto ia = std::find(terms.begin(), terms.end(), a), ib = std::find(terms.begin(), terms.end(), b);
      if (ia != terms.end() && ib != terms.end()) std::iter_swap(ia, ib);
      relink(p, terms);
    }
    move_pin_wires(a, b, at_a, at_b);
    rebreak(p);
  } else {
    std::vector<term_typ*> tp = members(p), tq = members(q);
    std::replace(tp.begin(), tp.end(), a, b);
    std::replace(tq.begin(), tq.end(), b, a);
    relink(p, tp);
    relink(q, tq);
    a->setNet(q);
    b->setNet(p);
    move_pin_wires(a, b, at_a, at_b);
    rebreak(p);
    rebreak(q);
  }
  if (redraw) repaint_view(2);
  return 0;
}

void plc_swap_try_exchange(term_typ* a, term_typ* b) {
  if (a->pnet || b->pnet) plc_exchange_pin_nets(a, b, false);
}

void plc_swap_exchange_logical_refs(term_typ* a, term_typ* b) {
  const char* ra = plc_pin_name_before_swap(a);
  const char* rb = plc_pin_name_before_swap(b);
  const std::string sa = ra ? ra : "", sb = rb ? rb : "";
  plc_set_pin_name_before_swap(a, rb ? sb.c_str() : nullptr);
  plc_set_pin_name_before_swap(b, ra ? sa.c_str() : nullptr);
}

int plc_replay_was_is(const char* old_name, term_typ* pin) {
  plc_init_pin_logical_names();
  term_typ* holder = nullptr;
  for (net_typ* n = net_typ::firstNet(); n && !holder; n = n->next)
    for (term_typ* t = n->first_term; t && !holder; t = t->pterm) {
      const char* name = plc_pin_name_before_swap(t);
      if (name && t->component() && strings_equal(name, old_name, names_case_sensitive)) holder = t;
    }
  if (!holder) {
    // The base design changed its parts since the session was written: the
    // pin keeps the net the design gives it.
    out_printf("## Warning: no pin of a net was named %s before swapping; its swap is not repeated.\n", old_name);
    return 0;
  }
  if (holder == pin) return 0;
  // Stand-in until IC component wiring moves with identical pins: an IC
  // design exchanges no nets, so the names before swapping stay too.
  if (is_ic_mode()) return 0;
  if (!plc_swap_power_compatible(holder, pin)) {
    out_printf("## Warning: pins %s and %s are not swapped: one is on a power net and the other is not.\n", old_name,
               plc_pin_record_name(pin).c_str());
    return 0;
  }
  plc_exchange_pin_nets(holder, pin, false);
  plc_swap_exchange_logical_refs(holder, pin);
  return 0;
}

swap_recording_scope::swap_recording_scope() : was_(recording_exchanges) { recording_exchanges = true; }
swap_recording_scope::~swap_recording_scope() { recording_exchanges = was_; }
bool swap_exchanges_recorded() { return recording_exchanges; }
