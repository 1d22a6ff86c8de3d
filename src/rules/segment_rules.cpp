/*
 * Finds the parallel or tandem segment list that governs a wire or net on a layer, trying the rule
 * holders from the most specific to the design default and stopping at the first that has a list.
 * Each lookup can also record which holder supplied the list. A separate pass scans the holders
 * into segment_rules_summary, sets the noise bit on nets and sets two design flags that say which
 * kinds of list exist. The noise query reads that bit, so it answers as of the last summary pass.
 * Another pass detaches the lists from their rules, frees them and clears the two flags.
 */
#include "rules/segment_rules.h"

#include <algorithm>
#include <set>

#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"

segment_summary segment_rules_summary;

namespace {

// Any kind other than tandem is taken as parallel, so a caller that may be handed another code
// must test it first, as layer_noise_list does.
segment_rule_entry* rule_typ::*list_member(int kind) {
  return kind == kSegmentTandem ? &rule_typ::tandem_segments : &rule_typ::parallel_segments;
}

// Layers count from 1. The first cell for the layer decides, even if its rule is null; later cells
// for the same layer are not looked at.
const rule_typ* sub_rule(const layer_rule_cell* list, int layer) {
  if (layer < 1 || layer > design_layer_count) return nullptr;
  for (; list; list = list->next)
    if (list->layer == layer) return list->rule;
  return nullptr;
}

segment_rule_entry* list_of(const rule_typ* rule, int kind) { return rule ? rule->*list_member(kind) : nullptr; }

segment_rule_entry* sub_list(const rule_typ* rule, int layer, int kind) {
  return rule ? list_of(sub_rule(rule->layer_rules, layer), kind) : nullptr;
}

void note(segment_source* s, int code, const void* object, int layer) {
  if (!s) return;
  s->code = code;
  s->object = object;
  s->layer = layer;
}

// The class of the net whose working rule (or its sub-rule) holds the list.
net_class_typ* class_holding(const net_typ* net, const segment_rule_entry* list, int kind, bool sub, int layer) {
  // Lists are matched by the address of their first entry, not by content, so classes that share
  // one list all match and the first in the net's order is returned. The list must not be null, or
  // a class without one would match.
  for (link_typ* l = net ? net->classes : nullptr; l; l = l->next) {
    auto* c = static_cast<net_class_typ*>(l->item);
    const rule_typ* r = c->working_rule ? c->working_rule : c->rule;
    if ((sub ? sub_list(r, layer, kind) : list_of(r, kind)) == list) return c;
  }
  return nullptr;
}

}  // namespace

segment_rule_entry* layer_sub_rule_parallel(const layer_rule_cell* list, int layer) {
  return list_of(sub_rule(list, layer), kSegmentParallel);
}

segment_rule_entry* layer_sub_rule_tandem(const layer_rule_cell* list, int layer) {
  return list_of(sub_rule(list, layer), kSegmentTandem);
}

segment_rule_entry* net_segment_list(const net_typ* net, int layer, int kind, segment_source* source) {
  // Power nets get no list from here, not even the layer's or the design default. When null is
  // returned the source is left untouched, so test the result before reading it.
  if (!net || net->isPower()) return nullptr;
  // The holder outranks the layer: a sub-rule is preferred only within the same rule. If the net's
  // own rule has a general list and its class rule has one for layer 2, the net on layer 2 gets
  // its own general list with code 10, not the class's with code 13.
  if (segment_rule_entry* l = sub_list(net->own_rule, layer, kind)) return note(source, 9, net, layer), l;
  if (segment_rule_entry* l = list_of(net->own_rule, kind)) return note(source, 10, net, layer), l;
  if (segment_rule_entry* l = sub_list(net->class_rule, layer, kind))
    return note(source, 13, class_holding(net, l, kind, true, layer), layer), l;
  if (segment_rule_entry* l = list_of(net->class_rule, kind))
    return note(source, 14, class_holding(net, l, kind, false, layer), layer), l;
  if (segment_rule_entry* l = list_of(layer_own_rule(layer), kind))
    return note(source, 15, layer_record(layer), layer), l;
  if (segment_rule_entry* l = list_of(&design_default_rule(), kind)) return note(source, 16, nullptr, layer), l;
  return nullptr;
}

segment_rule_entry* wire_segment_list(const wire_typ* wire, int kind, segment_source* source) {
  if (!wire) return nullptr;
  const int layer = wire->layer;
  // The wire's own and group rules are tried before the net is consulted, so they apply even on a
  // power net, whose exclusion is tested only in net_segment_list.
  if (segment_rule_entry* l = sub_list(wire->own_rule, layer, kind)) return note(source, 5, wire->guide, layer), l;
  if (segment_rule_entry* l = list_of(wire->own_rule, kind)) return note(source, 6, wire->guide, layer), l;
  const rule_typ* group = wire->groupRule();
  if (segment_rule_entry* l = sub_list(group, layer, kind))
    return note(source, 7, segment_source_group(wire, l, kind, true, layer), layer), l;
  if (segment_rule_entry* l = list_of(group, kind))
    return note(source, 8, segment_source_group(wire, l, kind, false, layer), layer), l;
  return net_segment_list(wire->net(), layer, kind, source);
}

net_class_typ* segment_source_class(const net_typ* net, const segment_rule_entry* list, int kind, bool from_sub_rule,
                                    int layer) {
  return class_holding(net, list, kind, from_sub_rule, layer);
}

fromto_group_typ* segment_source_group(const wire_typ* wire, const segment_rule_entry* list, int kind,
                                       bool from_sub_rule, int layer) {
  const guide_typ* g = wire ? wire->guide : nullptr;
  // Compares against the rule of each group the guide belongs to. Null means that none of them
  // holds this very list, so a source can carry code 7 or 8 with a null object.
  for (link_typ* l = g ? g->memberships : nullptr; l; l = l->next) {
    group_typ* group = static_cast<group_member_typ*>(l->item)->group;
    if ((from_sub_rule ? sub_list(group->rule, layer, kind) : list_of(group->rule, kind)) == list) return group;
  }
  return nullptr;
}

bool rule_has_segment_lists(const rule_typ* rule) {
  if (!rule) return false;
  if (rule->parallel_segments || rule->tandem_segments) return true;
  for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next)
    if (c->rule && (c->rule->parallel_segments || c->rule->tandem_segments)) return true;
  return false;
}

bool design_has_segment_rules() {
  bool found = false;
  // The lambda captures nothing, so the result travels through the data pointer. It is or-ed in,
  // so a later rule without lists cannot undo an earlier find.
  visit_holder_rules([](rule_typ* r, void* data) { *static_cast<bool*>(data) |= rule_has_segment_lists(r); }, &found);
  for (int i = 1; i <= class_count() && !found; ++i) found = rule_has_segment_lists(class_by_index(i)->working_rule);
  return found;
}

namespace {
void gaps_of(const rule_typ* rule, segment_summary& s) {
  auto one = [&s](const rule_typ* r) {
    if (!r) return;
    for (const segment_rule_entry* e = r->parallel_segments; e; e = e->next)
      s.largest_parallel_gap = std::max(s.largest_parallel_gap, e->gap);
    // The mere presence of a tandem list raises the maximum to at least 0. A lone tandem entry
    // with gap -1 therefore gives 0, while a lone parallel entry with gap -1 leaves -1, which
    // reads as no list.
    if (r->tandem_segments) {
      s.largest_tandem_gap = std::max(s.largest_tandem_gap, 0);
      for (const segment_rule_entry* e = r->tandem_segments; e; e = e->next)
        s.largest_tandem_gap = std::max(s.largest_tandem_gap, e->gap);
    }
  };
  if (!rule) return;
  one(rule);
  for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next) one(c->rule);
}
}  // namespace

void summarise_segment_rules() {
  segment_summary& s = segment_rules_summary;
  s.nets_with_noise = 0;
  s.largest_parallel_gap = s.largest_tandem_gap = -1;
  // The depth is worked out in a local and not written back, so a setting still at -1 follows the
  // mode at the next summary.
  const int tandem = s.tandem_layers < 0 ? (is_ic_mode() ? 2 : 1) : s.tandem_layers;
  gaps_of(&design_default_rule(), s);
  for (int i = 1; i <= design_layer_count; ++i) gaps_of(layer_own_rule(i), s);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    gaps_of(n->own_rule, s);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) gaps_of(w->own_rule, s);
  }
  for (int i = 1; i <= class_count(); ++i) gaps_of(class_by_index(i)->working_rule, s);
  for (group_typ* g = first_group(); g; g = g->next) gaps_of(g->rule, s);
  // Both orders of each pair are visited. Repeats do no harm, since only maxima are taken, and
  // gaps_of skips a null rule.
  for (int a = 1; a <= pair_rule_capacity(); ++a)
    for (int b = 1; b <= pair_rule_capacity(); ++b) gaps_of(compiled_pair_rule(a, b), s);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (net_max_noise(n) > 0) {
      n->flags2 |= net_flags::kNoise;
      ++s.nets_with_noise;
    } else {
      n->flags2 &= ~net_flags::kNoise;
    }
  }
  // The design bits say which kinds of list exist at all, whatever the
  // tandem depth; class-pair lookups are gated on them.
  parallel_segment_rules_exist = s.largest_parallel_gap >= 0;
  tandem_segment_rules_exist = s.largest_tandem_gap >= 0;
  // This must follow the two flags above. With no parallel lists, a tandem gap of 12 and a depth
  // of 0, tandem_segment_rules_exist is true, yet the gap drops to -1 and present is false.
  if (tandem == 0) s.largest_tandem_gap = -1;
  s.present = s.largest_parallel_gap >= 0 || s.largest_tandem_gap >= 0;
  if (!s.present) s.nets_with_noise = 0;
}

bool net_noise_flag(const net_typ* net) { return net && (net->flags2 & net_flags::kNoise); }

// Works in two phases because several rules may point at the same list: first every collected rule
// gives up its heads while the cells go into the set, then the cells are deleted. Deleting during
// the walk could leave a later rule walking freed cells.
void forget_segment_rules() {
  std::set<segment_rule_entry*> cells;
  auto empty = [&cells](rule_typ* r) {
    auto forget_one = [&cells](rule_typ* x) {
      for (segment_rule_entry* rule_typ::*m : {&rule_typ::parallel_segments, &rule_typ::tandem_segments}) {
        for (segment_rule_entry* e = x->*m; e; e = e->next) cells.insert(e);
        x->*m = nullptr;
      }
      x->max_noise = -1.0;
      x->saturation_length = -1;
      x->max_coupling_capacitance_ratio = -1;
    };
    if (!r) return;
    forget_one(r);
    for (layer_rule_cell* c = r->layer_rules; c; c = c->next)
      if (c->rule) forget_one(c->rule);
  };
  // The same rule may be pushed more than once, and null ones may be pushed too. A second visit
  // finds the heads already null, and null rules are skipped.
  std::vector<rule_typ*> rules;
  visit_holder_rules([](rule_typ* r, void* data) { static_cast<std::vector<rule_typ*>*>(data)->push_back(r); }, &rules);
  for (int i = 1; i <= class_count(); ++i) rules.push_back(class_by_index(i)->working_rule);
  for (int a = 1; a <= pair_rule_capacity(); ++a)
    for (int b = 1; b <= pair_rule_capacity(); ++b) rules.push_back(compiled_pair_rule(a, b));
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    rules.push_back(n->class_rule);
    for (guide_typ* g = n->first_guides; g; g = g->next) {
      rules.push_back(g->group_rule);
      rules.push_back(g->group_set_rule);
    }
  }
  for (group_typ* g = first_group(); g; g = g->next) rules.push_back(g->set_rule);
  // Cells of the same list are collected once: a cell met twice enters the
  // set once and is freed once.
  for (rule_typ* r : rules) empty(r);
  for (segment_rule_entry* e : cells) delete e;
  parallel_segment_rules_exist = tandem_segment_rules_exist = false;
  invalidate_rule_cache();
}

void mark_segment_wires(wire_typ* chain) {
  constexpr uint32_t kCouplingMarks = (1u << 26) | (1u << 27);
  for (wire_typ* w = chain; w; w = w->list_link) {
    const rule_typ* cur = layer_current_rule_view(w->layer);
    const bool on = (cur && (cur->parallel_segments || cur->tandem_segments)) || (w->kind & kCouplingMarks);
    // The bit is cleared as well as set, so a repeated call brings stale marks up to date while
    // the other bits stay: 0x05 becomes 0x0D when on, and 0x0D goes back to 0x05 when off.
    w->routing_byte = static_cast<uint8_t>(on ? (w->routing_byte | 0x8u) : (w->routing_byte & ~0x8u));
  }
}

segment_rule_entry* layer_noise_list(int layer, int kind, int other_layer) {
  if (kind != kSegmentParallel && kind != kSegmentTandem) return nullptr;
  if (layer < 1 || layer > design_layer_count) return nullptr;
  // The current rule holds the routed wire's own lists over the PCB's and
  // the layer's while its rules apply.
  const rule_typ* rule = layer_current_rule_view(layer);
  // A sub-rule without a list of this kind, or an other layer beyond the design's count, falls
  // through to the rule's general list.
  if (other_layer > 0)
    if (segment_rule_entry* l = sub_list(rule, other_layer, kind)) return l;
  return list_of(rule, kind);
}
