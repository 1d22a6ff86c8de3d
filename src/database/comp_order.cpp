/*
 * Joins the pins of a net in component order and carries out the commands that switch nets to
 * daisy or starburst order. comp_order makes a single connection as a guide with its wire;
 * chain_pins and comp_order_chain pick the nearest pins for it. Terminal flags mark the pins
 * already chained, and they count only while a term_flag_client is held. The order commands write
 * the kind into a rule first and then break the nets up again.
 */
#include "database/comp_order.h"

#include <cstdlib>
#include <vector>

#include "database/breakup.h"
#include "database/component.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Pins on two components are joined only below this distance, four times the bound that chain_pins
// uses within one component.
constexpr int64_t kFar = 8 * kBreakupPenalty;

const char* safe(const char* s) { return s ? s : ""; }

std::vector<term_typ*> net_pins_on(const net_typ* net, const place_typ* component) {
  std::vector<term_typ*> pins;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isPinOrSmd() && t->component() == component) pins.push_back(t);
  return pins;
}

// A wire that already makes the connection between a and b for the order.
bool joined_for_order(term_typ* a, term_typ* b) {
  for (wire_typ* w = a->net() ? a->net()->first_wire : nullptr; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED) continue;
    if (!((w->termFrom() == a && w->termTo() == b) || (w->termFrom() == b && w->termTo() == a))) continue;
    // comp_order sets the guide mark on its wires, so a repeated run finds its earlier join and
    // makes no second one between the two components.
    if (w->shape || w->fixed() || w->own_rule || (w->marks & wire_marks::kGuideWire)) return true;
  }
  return false;
}

void rebreak(net_typ* net, bool keep) {
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 1, keep);
}

rule_typ& own_rule_of(net_typ* net) {
  // The first change gives the net a copy of the default rule, since writing to the default itself
  // would reach other nets.
  if (!net->own_rule) net->own_rule = clone_owning_rule(&design_default_rule());
  return *net->own_rule;
}

bool any_selected_net() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Component order

wire_typ* add_guide_connection(guide_typ* guide, const term_typ* from) {
  if (!guide || !guide->owner || !guide->from || !guide->to) return nullptr;
  // The wire starts at the given terminal; null or a terminal that is not the guide's far end
  // keeps the guide's own direction.
  const bool reversed = from && from == guide->to;
  wire_typ* w = add_wire(reversed ? guide->to : guide->from, reversed ? guide->from : guide->to, 0, 0, guide->owner,
                         nullptr, nullptr, true);
  if (!w) return nullptr;
  // The old path goes only after the new wire exists, so a failed add_wire leaves the guide's path
  // in place.
  free_wire_list(guide->path);
  guide->path = new_link_cell(w);
  guide->flags |= guide_flags::kPathValid;
  w->guide = guide;
  w->marks |= wire_marks::kGuideWire;
  return w;
}

wire_typ* comp_order(term_typ* a, term_typ* b) {
  if (!a || !b || a == b || !a->net()) return nullptr;
  net_typ* net = a->net();
  if (trace_output_on)
    out_printf("## connect %s-%s to %s-%s in comp_order\n", safe(a->component() ? a->component()->name() : nullptr),
               safe(a->name()), safe(b->component() ? b->component()->name() : nullptr), safe(b->name()));
  guide_typ* g = find_guide(net, a, b);
  wire_typ* w = nullptr;
  // A guide that already carries the order flag is reused with its wire, so asking twice for a
  // pair adds nothing.
  if (g && (g->flags & guide_flags::kComponentOrder)) {
    w = guide_representative_wire(g);
    if (!w) return nullptr;
  } else {
    if (guides_join(net, a, b)) return nullptr;
    if (!g) g = add_guide(net, a, b);
    // A null guide is answered with a null wire, so the test of w also covers a failed add_guide.
    w = add_guide_connection(g, a);
    if (!w) return nullptr;
  }
  w->marks |= wire_marks::kGuideWire;
  g->flags &= ~guide_flags::kPending;
  g->flags |= guide_flags::kComponentOrder;
  net->flags |= breakup_flags::kComponentOrderMade;
  return w;
}

namespace {

// The chain of chain_component_pins under the caller's hold on the
// terminal generation.
void chain_pins(term_typ* t) {
  if (!t || !t->net()) return;
  for (term_typ* at = t; at;) {
    // Flagged before the search, so that no pin is entered twice and the loop ends.
    term_flag_set(at);
    term_typ* next = nullptr;
    int64_t best = 2 * kBreakupPenalty;
    for (term_typ* q : net_pins_on(at->net(), at->component())) {
      if (q == at || term_flag_test_and_set(q, false)) continue;
      // The choice is greedy: from x = 10 with other pins at 0 and 25 on the same row, the chain
      // goes to 0 (distance 10) and then to 25 (distance 25).
      const int64_t d = manhattan_distance(at, q);
      if (d < best) best = d, next = q;
    }
    if (next) comp_order(at, next);
    at = next;
  }
}

}  // namespace

// comp_order_chain calls chain_pins directly instead, because it holds one generation across all
// its chains.
void chain_component_pins(term_typ* t) {
  term_flag_client client;
  client.acquire(__FILE__, __LINE__);
  chain_pins(t);
  client.release();
}

void comp_order_chain(link_typ* components, net_typ* net) {
  if (!components || !net) return;
  term_flag_client client;
  client.acquire(__FILE__, __LINE__);
  const auto* a = static_cast<place_typ*>(components->item);
  term_typ* last = nullptr;
  for (link_typ* l = components->next; l; l = l->next) {
    const auto* b = static_cast<place_typ*>(l->item);
    const std::vector<term_typ*> pa = net_pins_on(net, a), pb = net_pins_on(net, b);
    if (pb.empty()) continue;  // A stays where it was
    if (pa.empty()) {
      a = b;
      continue;
    }
    int64_t best = kFar;
    term_typ* p = nullptr;
    term_typ* s = nullptr;
    bool made = false;
    for (term_typ* x : pa)
      for (term_typ* y : pb) {
        // The distance search goes on after a join is found, because s is still needed as the
        // start of the last chain.
        if (!made && joined_for_order(x, y)) made = true;
        const int64_t d = manhattan_distance(x, y);
        if (d < best) best = d, p = x, s = y;
      }
    if (!made && p) {
      comp_order(p, s);
      chain_pins(p);
    }
    last = s;
    a = b;
  }
  // The loop chains only the pins of the earlier component of each pair. For A, B, C it joins A-B
  // and chains A, joins B-C and chains B; C is chained here.
  if (last) chain_pins(last);
  client.release();
}

// ---------------------------------------------------------------------------
// Order commands

bool set_net_daisy(net_typ* net, bool set_rule, int daisy_type, bool keep) {
  if (!net) return false;
  if (net->isPower()) {
    emit_message("powerNetDaisy", safe(net->name));
    return false;
  }
  if (set_rule) {
    rule_typ& r = own_rule_of(net);
    r.reorder = REORDER_DAISY;
    r.daisy_type = static_cast<uint8_t>(daisy_type);
  }
  rebreak(net, keep);
  return true;
}

bool set_net_starburst(net_typ* net, bool set_rule, bool keep) {
  if (!net) return false;
  if (set_rule) {
    rule_typ& r = own_rule_of(net);
    r.reorder = REORDER_STARBURST;
    r.daisy_type = DAISY_SIMPLE;
  }
  rebreak(net, keep);
  return true;
}

int reorder_nets(int kind, int daisy_type, int scope, net_typ* net) {
  if (scope == REORDER_SELECTED && !any_selected_net()) {
    emit_message("netBeenReorder", format_int(0));
    return 0;
  }
  int count = 0;
  if (scope == REORDER_ONE_NET) {
    if (!net) return 0;
    const bool done = kind == REORDER_DAISY ? set_net_daisy(net, true, daisy_type, false)
                                            : set_net_starburst(net, true, false);
    return done ? 1 : 0;
  }
  const bool daisy = kind == REORDER_DAISY;
  // The default rule is written once here, and the loop below then breaks nets up again without
  // giving them rules of their own.
  if (scope == REORDER_ALL_NETS) {
    rule_typ& d = design_default_rule();
    d.reorder = static_cast<uint8_t>(daisy ? REORDER_DAISY : REORDER_STARBURST);
    d.daisy_type = static_cast<uint8_t>(daisy ? daisy_type : DAISY_SIMPLE);
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (scope == REORDER_SELECTED) {
      // Power nets are passed over here, before set_net_daisy would emit its message for each of
      // them.
      if (!(n->flags & net_flags::kSelected) || (daisy && n->isPower())) continue;
      if (daisy ? set_net_daisy(n, true, daisy_type, false) : set_net_starburst(n, true, false)) ++count;
      continue;
    }
    if (daisy ? n->isPower() : net_rule_names_order(n)) continue;
    rebreak(n, false);
    ++count;
  }
  emit_message("netBeenReorder", format_int(count));
  return count;
}

void order_rule_changed(rule_typ* class_rule, net_typ* net, int previous_kind, int previous_type) {
  if (class_rule) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      if (n->class_rule != class_rule) continue;
      n->flags &= ~breakup_flags::kBrokenUp;
      // A net whose own rule names an order is not broken up again here and only loses the flag.
      if (!(n->own_rule && n->own_rule->reorder)) breakup_net(n, 1, false);
    }
    return;
  }
  if (net && net->own_rule) {
    rebreak(net, false);
    return;
  }
  const rule_typ& d = design_default_rule();
  // The previous values matter only for the default rule: if neither differs, breaking up every
  // net is spared.
  if (d.reorder == previous_kind && d.daisy_type == previous_type) return;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) rebreak(n, false);
}
