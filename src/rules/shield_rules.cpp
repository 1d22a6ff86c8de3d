/*
 * Works out how far other copper must stay from wires whose shields run, or will run, beside them.
 * The base distance comes from class-pair, net and PCB rule clearances; the separation functions
 * then add the shield gap and width looked up per wire, depending on whether one wire or both are
 * shielded. Room for shields also depends on shared state: the router's shield_routing record, the
 * design rule's deferred shielding flag and the interactive edit flag. The same two objects can
 * therefore get different answers before and during routing.
 */
#include "rules/shield_rules.h"

#include <algorithm>

#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "rules/rule_lookups.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/assertions.h"

bool tandem_shield_rules_present = false;
shield_routing_state shield_routing;
bool interactive_edit_in_progress = false;

bool shielding_rules_present() { return (rule_mask & rule_mask_bits::kShielding) != 0 || tandem_shield_rules_present; }

namespace {

const rule_typ* class_rule(const net_class_typ* cls) {
  if (!cls) return nullptr;
  return cls->working_rule ? cls->working_rule : cls->rule;
}

const rule_typ* sub_rule(const rule_typ* rule, int layer) {
  for (const layer_rule_cell* c = rule ? rule->layer_rules : nullptr; c; c = c->next)
    if (c->layer == layer) return c->rule;
  return nullptr;
}

// The value of the class rule (its sub-rule for the layer first), else the
// PCB rule's, where positive.
int32_t class_value(const net_class_typ* cls, int layer, int32_t rule_typ::*field) {
  const rule_typ* r = class_rule(cls);
  // Zero counts as unset here: a class gap of 0 falls through to the PCB rule's, whereas
  // net_clearance_for_kind takes 0 as a real clearance.
  for (const rule_typ* x : {sub_rule(r, layer), r, static_cast<const rule_typ*>(&design_default_rule())})
    if (x && x->*field > 0) return x->*field;
  return 0;
}

// Types 2 and 4 place shields beside the wire on its own layer; a tandem shield (3) lies on
// neighbouring layers and takes no room here.
bool counts_shielded(const wire_typ* w) {
  if (!w || w->shieldKind() != InnerWire) return false;
  const int t = wire_shield_type(w);
  return t == 2 || t == 4;
}

bool shielding_counts_active() { return shield_routing.active || deferred_shielding_on() || interactive_edit_in_progress; }

// The net-pair clearance of two nets for a kind.
int32_t net_pair_clearance(const net_typ* a, const net_typ* b, int kind, int layer) {
  // A class-pair rule wins outright, even when it is smaller than both nets' clearances: pair 4
  // against nets 6 and 8 gives 4, and without a pair rule 8.
  const int32_t pair = class_pair_rule_value(a, b, RULE_WIRE, kind, layer, layer, nullptr, nullptr);
  if (pair >= 0) return pair;
  return std::max(net_clearance_for_kind(a, layer, kind), net_clearance_for_kind(b, layer, kind));
}

}  // namespace

bool deferred_shielding_on() {
  return ((design_default_rule().rule_flags & rule_flag_bits::kDeferShieldMask) >> rule_flag_bits::kDeferShieldShift) == 2;
}

int32_t class_parallel_shield_clearance(const net_class_typ* cls, int layer) {
  const int32_t gap = class_value(cls, layer, &rule_typ::shield_gap);
  int32_t width = class_value(cls, layer, &rule_typ::shield_width);
  // Without a shield width the wire width stands in: gap 5, no shield width and wire width 8 give
  // 2 * 5 + 8 = 18.
  if (width <= 0) width = class_value(cls, layer, &rule_typ::width);
  return 2 * gap + width;
}

int32_t class_tandem_shield_clearance(const net_class_typ* cls, int layer) {
  return class_value(cls, layer, &rule_typ::shield_gap);
}

int wire_shield_type(const wire_typ* wire) {
  const net_typ* net = wire ? wire->net() : nullptr;
  if (!net || net->isPower()) return 1;
  if (wire->shieldKind() != NoShield && wire->shieldKind() != InnerWire) return 1;
  const rule_typ* r = net->own_rule;
  // Only an unset (0) shield falls through to the class rule, so an own rule with shield 1 turns
  // off a class shield of 2.
  if (!r || !r->shield) r = net->class_rule;
  if (!r || !r->shield) return 1;
  return r->shield > 1 ? r->shield : 1;
}

int32_t net_clearance_for_kind(const net_typ* net, int layer, int kind) {
  if (kind < 0 || kind > 7) return -1;
  const rule_typ& pcb = design_default_rule();
  int32_t v = scaled(pcb.clearance[RULE_WIRE][kind]);
  if (net) {
    // The own rule is read last so that it overrides the class rule; negative entries are unset.
    // PCB 6, class 8 and own 0 give 0.
    for (const rule_typ* r : {static_cast<const rule_typ*>(net->class_rule), static_cast<const rule_typ*>(net->own_rule)})
      if (r && r->clearance[RULE_WIRE][kind] >= 0) v = scaled(r->clearance[RULE_WIRE][kind]);
  }
  static_cast<void>(layer);
  return v;
}

int32_t wire_shield_clearance(const wire_typ* wire, int layer) {
  if (!wire) return 0;
  if (layer == 0) {
    int32_t best = 0;
    for (int i = 1; i <= design_layer_count; ++i) best = std::max(best, wire_shield_clearance(wire, i));
    return best;
  }
  const int32_t g = shield_gap_for_wire(wire, layer);
  return 2 * g + shield_width_for_wire(wire, layer);
}

int32_t inner_wire_separation(const wire_typ* a, const wire_typ* b, int layer) {
  if (!(a && b && layer && a->shieldKind() == InnerWire && b->shieldKind() == InnerWire)) {
    report_unexpected_condition(__FILE__, __LINE__,
                                "wpa && wpb && player && wpa->shieldInfo() == InnerWire && wpb->shieldInfo() == InnerWire");
    return -1;
  }
  if (!counts_shielded(a) || !counts_shielded(b)) return -1;
  net_typ* sa = wire_shield_net(a);
  net_typ* sb = wire_shield_net(b);
  if (!sa || !sb) return -1;
  return separation_by_shield_nets(-1, a, b, sa, sb, layer);
}

int32_t separation_by_shield_nets(int32_t fallback, const wire_typ* a, const wire_typ* b, const net_typ* shield_a,
                                  const net_typ* shield_b, int layer) {
  if (!a || !b || !shield_a || !shield_b) return fallback;
  const int32_t ga = shield_gap_for_wire(a, layer), gb = shield_gap_for_wire(b, layer);
  const int32_t wa = shield_width_for_wire(a, layer), wb = shield_width_for_wire(b, layer);
  // Wires with the same shield net can share one shield, so only the wider counts; otherwise each
  // has its own and the two shield nets must clear each other. Gaps 4 and 6 with widths 5 and 8
  // give 4 + 8 + 6 = 18 when shared; with a net clearance of 7 they give 7 + 5 + 4 + 8 + 6 = 30.
  if (shield_a == shield_b) return ga + std::max(wa, wb) + gb;
  return shield_net_clearance(shield_a, shield_b, layer) + wa + ga + wb + gb;
}

int32_t shield_net_clearance(const net_typ* a, const net_typ* b, int layer) {
  const int32_t pair = class_pair_rule_value(a, b, RULE_WIRE, RULE_WIRE, layer, layer, nullptr, nullptr);
  if (pair >= 0) return pair;
  return std::max(net_clearance_for_kind(a, layer, RULE_WIRE), net_clearance_for_kind(b, layer, RULE_WIRE));
}

int32_t deferred_shield_clearance(const wire_typ* inner, int kind, int layer, int32_t fallback) {
  if (!(inner && layer && inner->shieldKind() == InnerWire)) {
    report_unexpected_condition(__FILE__, __LINE__, "run_wire && player && run_wire->shieldInfo() == InnerWire");
    return -1;
  }
  if (!shield_routing.active || !deferred_shielding_on() ||
      (shield_routing.shield_type != 2 && shield_routing.shield_type != 4))
    return -1;
  // A negative fallback asks for the routed net's clearance, then the shield net's if that is
  // unset too.
  if (fallback < 0) {
    fallback = net_clearance_for_kind(shield_routing.net, layer, kind);
    if (fallback < 0) {
      const int32_t s = net_clearance_for_kind(shield_routing.shield_net, layer, kind);
      if (s >= fallback) fallback = s;
    }
  }
  return std::max(fallback, shield_gap_for_wire(inner, layer));
}

int32_t object_separation_with_shields(int32_t fallback, const void* a, const void* b, const void* element_a,
                                       const void* element_b, const net_typ* net_a, const net_typ* net_b, int kind_a,
                                       int kind_b, int layer) {
  if ((!a && !b) || !net_a || !net_b || net_a == net_b) return fallback;
  // The pointers are untyped, so the kind decides whether the cast to a wire is valid; terminals
  // must not reach it.
  const auto* wa = kind_a == RULE_WIRE ? static_cast<const wire_typ*>(a) : nullptr;
  const auto* wb = kind_b == RULE_WIRE ? static_cast<const wire_typ*>(b) : nullptr;
  const bool sa = counts_shielded(wa), sb = counts_shielded(wb);
  if (sa && sb) {
    if (!shielding_counts_active()) return fallback;
    return separation_by_shield_nets(fallback, wa, wb, wire_shield_net(wa), wire_shield_net(wb), layer);
  }
  if (!sa && !sb) return fallback;
  const wire_typ* inner = sa ? wa : wb;
  const net_typ* other_net = sa ? net_b : net_a;
  const int other_kind = sa ? kind_b : kind_a;
  const void* other_element = sa ? element_b : element_a;
  const net_typ* s1 = wire_shield_net(inner);
  const net_typ* s2 = wire_shield_net2(inner);
  const int32_t gap = shield_gap_for_wire(inner, layer);
  if (other_net == s1 || other_net == s2) {
    if (other_kind == RULE_WIRE) return gap;
    const int32_t v = net_pair_clearance(other_net, inner->net(), other_kind, layer);
    // A via with a shape keeps just the pair clearance, even below the gap; other non-wire objects
    // of the shield net keep the larger of the two.
    if (other_kind == RULE_VIA && other_element) return v;
    return std::max(gap, v);
  }
  int32_t v = net_pair_clearance(inner->net(), other_net, other_kind, layer);
  // The shield has to fit between the inner wire and the foreign object: clearance 6, width 8 and
  // gap 5 give 19 while shields count, else 6.
  if (shielding_counts_active()) v += shield_width_for_wire(inner, layer) + gap;
  return v;
}
