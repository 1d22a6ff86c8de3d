/*
 * Measures the wiring of a net and turns rule priorities into integer sort keys. The statistics
 * walk keeps its state in the clique visit bit of each terminal's kind word, so terminals joined
 * by STRONG or WEAK wires are counted as one group; the derived length figures run that walk and
 * drop the counts. The sort keys start from the design default rule, let the class, net and, for
 * connections, wire rules override it in turn, and add weights in steps of 256. The kind
 * predicates and the list unlinking stand on their own.
 */
#include "database/net_stats.h"

#include <bit>
#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_length.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/reader_state.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace {

bool visited(const term_typ* t) { return (t->kind_word & term_kind::kVisitClique) != 0; }
void set_visited(term_typ* t, bool on) {
  t->kind_word = on ? (t->kind_word | term_kind::kVisitClique) : (t->kind_word & ~term_kind::kVisitClique);
}

bool stats_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// The terminal's wire links; links that name guides instead are rebuilt first.
link_typ* fresh_links(term_typ* t) {
  // The storage kind is tested again after the rebuild because callers cast every item to a wire;
  // a null result simply gives them an empty loop.
  if (t->linkStorage() != 0 || t->linksStale()) t->rebuildLinks();
  return t->linkStorage() == 0 ? t->wireLinks() : nullptr;
}

int live_routed_wires_at(term_typ* t) {
  int count = 0;
  for (link_typ* l = fresh_links(t); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    // A live wire without a shape is not counted as routed.
    if (stats_live(w) && w->shape) ++count;
  }
  return count;
}

// Marks every terminal joined to the start by STRONG or WEAK wires.
void flood_join_group(term_typ* start) {
  std::vector<term_typ*> stack{start};
  // A terminal is marked when it is pushed, not when it is popped, so it enters the stack at most
  // once even if the joining wires form a cycle.
  set_visited(start, true);
  while (!stack.empty()) {
    term_typ* t = stack.back();
    stack.pop_back();
    for (link_typ* l = fresh_links(t); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!stats_live(w) || (w->joinType() != JOIN_STRONG && w->joinType() != JOIN_WEAK)) continue;
      term_typ* other = w->otherEnd(t);
      if (other && !visited(other)) {
        set_visited(other, true);
        stack.push_back(other);
      }
    }
  }
}

double user_length(int64_t length) {
  // The length saturates at INT32_MAX before the narrowing cast, which would otherwise wrap a long
  // sum.
  return to_user_units(static_cast<int32_t>(length > INT32_MAX ? INT32_MAX : length));
}

// A negative default severity means none is set and compares as 0, so a rule with severity 0 then
// overrides nothing.
int design_default_severity() {
  const int8_t s = design_default_rule().timing_severity;
  return s >= 0 ? s : 0;
}

// A severity that differs from the design default's gives 255 + severity.
bool severity_overrides(const rule_typ* r) {
  // With a default of 2, a rule severity of 2 or of -1 changes nothing, while 3 overrides and
  // yields 258.
  return r->timing_severity >= 0 && r->timing_severity != design_default_severity();
}

// The class rule's turn: its differing severity, else its priority.
void apply_class_rule(const rule_typ* r, int* p, bool* flag) {
  if (!r) return;
  // Severity wins outright here: a class with priority 40 and a differing severity of 3 gives 258,
  // and the 40 is not looked at.
  if (severity_overrides(r)) {
    *p = 255 + r->timing_severity;
    *flag = true;
  } else if (r->priority != 0) {
    *p = r->priority;
  }
}

// The net's and the wire's turn: the priority, then a differing severity.
void apply_own_rule(const rule_typ* r, int* p, bool* flag) {
  if (!r) return;
  // A priority at this level replaces a severity inherited from an earlier rule, so the flag goes
  // back to false: 258 from the class becomes 40 from the net. The severity test below can still
  // raise it again.
  if (r->priority != 0) {
    *p = r->priority;
    *flag = false;
  }
  if (severity_overrides(r)) {
    *p = 255 + r->timing_severity;
    *flag = true;
  }
}

constexpr uint32_t kGuideOrderBits = (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9) | (1u << 11) | (1u << 12);
constexpr uint32_t kNetClassMark = 1u << 22;                               // second flag word
constexpr uint32_t kNetOrderBits = (1u << 19) | (1u << 20) | (1u << 21);  // second flag word
constexpr uint32_t kNetLoopKeptBits = (1u << 23) | (1u << 24);             // first flag word

}  // namespace

void net_wiring_stats(net_typ* net, int* pins, int* vias, int* routed_wires, int* t_points, double* manhattan,
                      double* routed) {
  *pins = *vias = *routed_wires = *t_points = 0;
  *manhattan = *routed = 0.0;
  // The outputs are zeroed first, so a null net leaves defined values.
  if (!net) return;
  net->rebuildTermLinks();
  // Marks left by an earlier walk would make the loop below skip terminals, so all are cleared
  // first.
  for (term_typ* t = net->first_term; t; t = t->pterm) set_visited(t, false);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (visited(t)) continue;
    // The first unvisited terminal met in list order decides what its whole group counts as; the
    // flood then hides the other members from this loop.
    switch (t->node()) {
      case PIN:
      case SMD: ++*pins; break;
      case VIA: ++*vias; break;
      case XYZ:
        if (live_routed_wires_at(t) > 2) ++*t_points;
        break;
      default: break;
    }
    flood_join_group(t);
  }
  // The visit bit is cleared again so that none of this walk's marks stay behind.
  for (term_typ* t = net->first_term; t; t = t->pterm) set_visited(t, false);
  // Vias and T-points already counted stay reported here; the lengths and the routed wire count
  // remain 0.
  if (*pins == 0) return;
  *manhattan = to_user_units(net_manhattan_length(net, true));
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!stats_live(w) || !w->shape) continue;
    ++*routed_wires;
    *routed += user_length(wire_length(w));
  }
}

namespace {
void stats_lengths(net_typ* net, double* manhattan, double* routed) {
  int pins, vias, wires, t_points;
  net_wiring_stats(net, &pins, &vias, &wires, &t_points, manhattan, routed);
}
}  // namespace

double routed_minus_manhattan(net_typ* net) {
  double manhattan, routed;
  stats_lengths(net, &manhattan, &routed);
  // A net without pins has both lengths 0 and ends up at 0.0. With 12 routed over 10 Manhattan the
  // difference is 2, the ratio 1.2 and the sum 22.
  return manhattan > 0 ? routed - manhattan : 0.0;
}

double routed_over_manhattan(net_typ* net) {
  double manhattan, routed;
  stats_lengths(net, &manhattan, &routed);
  return manhattan > 0 ? routed / manhattan : 0.0;
}

double routed_plus_manhattan(net_typ* net) {
  double manhattan, routed;
  stats_lengths(net, &manhattan, &routed);
  return manhattan + routed;
}

double net_manhattan_user(net_typ* net) { return net ? to_user_units(net_manhattan_length(net, true)) : 0.0; }

// Unlike net_wiring_stats this needs no pins and does not test for a shape: the length of every
// wire not deleted goes into the 64-bit sum.
void net_lengths_raw(net_typ* net, int32_t* manhattan, int64_t* routed) {
  *manhattan = 0;
  *routed = 0;
  if (!net) return;
  *manhattan = net_manhattan_length(net, true);
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (stats_live(w)) *routed += wire_length(w);
}

int connection_priority(const wire_typ* wire, bool* from_severity) {
  int p = design_default_rule().priority;
  bool flag = false;
  const net_typ* net = wire ? wire->net() : nullptr;
  if (net) {
    apply_class_rule(net->class_rule, &p, &flag);
    apply_own_rule(net->own_rule, &p, &flag);
  }
  // The wire's own rule comes last and so has the final say, even when the wire belongs to no net.
  if (wire) apply_own_rule(wire->own_rule, &p, &flag);
  if (from_severity) *from_severity = flag;
  return p;
}

int wire_order_key(const wire_typ* wire, bool include_guide_bits, bool* from_severity) {
  const int p = connection_priority(wire, from_severity);
  if (!special_rule_priorities || !wire) return p;
  int c = 0;
  // Six bits are in the mask, so this contributes 0 to 6, less than one of the steps of 10 below.
  if (include_guide_bits && wire->guide) c = std::popcount(wire->guide->flags & kGuideOrderBits);
  if ((wire->guide && wire->guide->pair) || router_special_state != 0) c += 10;
  if (shielding_in_progress || find_rule_region(wire, nullptr) != 0) c += 10;
  // Priority 40 with two guide bits and a paired guide gives c = 12 and a key of 40 + 256 * 12 =
  // 3112.
  return p + 256 * c;
}

int net_order_key(const net_typ* net) {
  int c = design_default_rule().priority;
  int b = 0;
  bool flag = false;
  if (net && net->class_rule) {
    b = (net->flags2 & kNetClassMark) ? 1 : 0;
    // A region lifts the class part from 0 or 1 to 10 or 11, so the class mark still counts within
    // it.
    if (net->class_rule->region) b = b ? 11 : 10;
    apply_class_rule(net->class_rule, &c, &flag);
  }
  if (net && net->own_rule) {
    b += std::popcount(net->flags2 & kNetOrderBits);
    if (net->own_rule->region) b += 10;
    apply_own_rule(net->own_rule, &c, &flag);
  }
  if (router_special_state != 0) b += 10;
  // A marked class with a region (11) and an own rule with two order bits (2) give b = 13; with c
  // = 50 the key is 50 + 3328 = 3378.
  return c + 256 * b;
}

bool is_power_net(const net_typ* net) { return net && (net->flags & net_flags::kPowerNet); }

bool is_loop_kept_kind(const net_typ* net) { return is_power_net(net) || (net && (net->flags & kNetLoopKeptBits)); }

bool keeps_redundant_wiring(const net_typ* net) {
  if (!net) return false;
  return is_loop_kept_kind(net) || (net_junction_type(net) != REORDER_DAISY && net_allows_redundant_wiring(net));
}

bool remove_list_cell(link_typ** head, link_typ** tail, link_typ** cell, list_item_free_fn free_item,
                      link_typ** current) {
  if (!head || !cell || !*cell) return false;
  // The search for the predecessor finishes before anything is written, which is what leaves the
  // list untouched when the cell is not in it.
  link_typ* target = *cell;
  link_typ* before = nullptr;
  link_typ* l = *head;
  while (l && l != target) before = l, l = l->next;
  if (!l) return false;
  if (before)
    before->next = target->next;
  else
    *head = target->next;
  // Removing the only cell leaves before null, so the tail becomes null together with the head.
  if (tail && *tail == target) *tail = before;
  if (current && *current == target) *current = nullptr;
  target->next = nullptr;
  // Without a free function the detached cell survives, and *cell still names it for the caller to
  // reuse or free.
  if (free_item) {
    free_item(target->item);
    free_link(target);
    *cell = nullptr;
  }
  return true;
}

void report_two_nets_total() {
  if (pins_in_two_nets > 0) emit_message("twoNetsTotal", format_int(pins_in_two_nets));
}
