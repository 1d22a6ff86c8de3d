/*
 * Decides which layers a wire may use and which terminals may carry a via. The layer choices end
 * in the usable bits of the layer records: these are first cleared, or reset from the routable
 * flags, and then raised for the listed layers or the chosen set. The bits therefore describe the
 * last request only and have to be set again for another wire. A set is chosen by adding up
 * weighted wire lengths in a totals object. Via permission is worked out from the layer, class and
 * net rules and stored as a flag on each terminal, which later queries read without consulting the
 * rules.
 */
#include "rules/layer_set_rules.h"

#include <cstddef>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/design_rule_settings.h"
#include "rules/layer_rules.h"
#include "database/rule_holders.h"
#include "database/rule_answer_epoch.h"
#include "database/rule_record.h"
#include "database/rules.h"

bool route_on_one_layer_set = true;
int32_t fanout_length_threshold = 0;

namespace {

// Allocated on first use and never deleted, so no exit-time destructor can remove it while other
// static objects still use it.
std::vector<std::vector<uint8_t>>& pair_table() {
  static auto* t = new std::vector<std::vector<uint8_t>>;
  return *t;
}

bool use_layer_rules_in_use() { return rule_marks.use_layer; }
bool layer_set_rules_in_use() { return rule_marks.use_layer; }

// The starting state without a use_layer list: a layer is usable exactly when it is routable. Like
// the two helpers below, it raises rule_answer_epoch before it touches the bits.
void set_usable_from_layers() {
  ++rule_answer_epoch;
  for (int i = 1; i <= design_layer_count; ++i) {
    const layer_typ* l = layer_record(i);
    layer_rules_of(i).usable = l && l->routable;
  }
}

void clear_usable() {
  ++rule_answer_epoch;
  for (int i = 1; i <= design_layer_count; ++i) layer_rules_of(i).usable = false;
}

// Only raises bits, so calls for several sets add up to their union. The caller has to run
// clear_usable first, or layers from an earlier choice stay usable.
void usable_for_set(const layer_set_typ* set) {
  ++rule_answer_epoch;
  for (link_typ* l = set ? set->layers : nullptr; l; l = l->next) {
    const auto* layer = static_cast<const layer_typ*>(l->item);
    if (layer->index >= 1 && layer->index <= design_layer_count) layer_rules_of(layer->index).usable = true;
  }
}

// Whether a wire counts towards its layer set's total.
bool counts(wire_typ* w) {
  // Left out are wires on no real layer, wires with the low routing bit set and deleted wires.
  if (!w || w->layer < 1 || (w->routing_byte & 1u) || w->state() == WIRE_DELETED) return false;
  const term_typ* a = w->termFrom();
  const term_typ* b = w->termTo();
  // Holds in either direction, pad to via or via to pad. A wire with an end missing is no fanout
  // and counts at any length.
  const bool fanout = a && b && ((a->node() == SMD && b->isVia()) || (a->isVia() && b->node() == SMD));
  // The comparison is strict: with a threshold of 500, a fanout of 500 is ignored and one of 501
  // counts in full, not just by its excess.
  return !fanout || wire_weighted_length(w) > fanout_length_threshold;
}

struct totals {
  // One total per set, in the order of the sets list. The list must not change while this object
  // lives, because an index here is a position there.
  std::vector<int64_t> by_set;
  const link_typ* sets;
  explicit totals(const link_typ* s) : sets(s) { by_set.assign(static_cast<std::size_t>(count_links(s)), 0); }
  void add(wire_typ* w) {
    if (!counts(w)) return;
    const layer_typ* layer = layer_record(w->layer);
    int i = 0;
    // A wire is credited to the first set that holds its layer and to no other, so the order of
    // the list matters when sets overlap.
    for (const link_typ* l = sets; l; l = l->next, ++i)
      if (layer_in_set(static_cast<const layer_set_typ*>(l->item), layer)) {
        by_set[static_cast<std::size_t>(i)] += wire_weighted_length(w);
        return;
      }
  }
  bool choose(layer_set_typ** out) const {
    *out = nullptr;
    int best = -1, i = 0;
    // Strictly greater keeps the earlier set on a tie: totals 0, 50, 50 choose index 1.
    for (const link_typ* l = sets; l; l = l->next, ++i)
      if (best < 0 || by_set[static_cast<std::size_t>(i)] > by_set[static_cast<std::size_t>(best)]) best = i;
    // An empty list leaves best at -1, and a best total of 0 means no counted wiring. Both return
    // false with the output already null.
    if (best < 0 || by_set[static_cast<std::size_t>(best)] == 0) return false;
    const link_typ* l = sets;
    for (int k = 0; k < best; ++k) l = l->next;
    *out = static_cast<layer_set_typ*>(l->item);
    return true;
  }
};

void add_fromto_wires(totals& t, const guide_typ* fromto) {
  const net_typ* net = fromto ? guide_net(fromto) : nullptr;
  // From-tos keep no wire list that is used here, so the whole net is walked and filtered by
  // guide.
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net)
    if (w->guide == fromto) t.add(w);
}

void add_group_wires(totals& t, const fromto_group_typ* group) {
  for (link_typ* l = group ? group->members : nullptr; l; l = l->next)
    add_fromto_wires(t, static_cast<group_member_typ*>(l->item)->fromto);
}

void add_net_wires(totals& t, const net_typ* net) {
  for (wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) t.add(w);
}

}  // namespace

void mark_use_layers(const link_typ* layers) {
  if (!use_layer_rules_in_use()) return;
  // Cleared before the list is read, so an empty list leaves every layer unusable.
  clear_usable();
  for (; layers; layers = layers->next) {
    const auto* l = static_cast<const layer_typ*>(layers->item);
    if (l && l->index >= 1 && l->index <= design_layer_count) layer_rules_of(l->index).usable = true;
  }
}

int mark_use_layers_for_wire(const wire_typ* wire) {
  // Done before the early returns, so a wire without a use_layer list gets the routable layers and
  // not the bits of the wire before it.
  set_usable_from_layers();
  if (!use_layer_rules_in_use() || !wire) return 0;
  const net_typ* net = wire->net();
  const link_typ* list = nullptr;
  // Runs from the weakest level to the strongest, and a later list replaces an earlier one whole.
  // If the class names layers 1 and 2 and the net names 3, only layer 3 becomes usable.
  for (const rule_typ* r : {net ? static_cast<const rule_typ*>(net->class_rule) : nullptr,
                            net ? static_cast<const rule_typ*>(net->own_rule) : nullptr,
                            static_cast<const rule_typ*>(wire->groupRule()), static_cast<const rule_typ*>(wire->own_rule)})
    if (r && r->use_layer) list = r->use_layer;
  if (!list) return 0;
  mark_use_layers(list);
  return 1;
}

namespace {

// Whether any of the wire's own levels has a rule the test holds for.
template <class Test>
bool any_own_wire_rule(const wire_typ* wire, Test test) {
  const net_typ* net = wire->net();
  for (const rule_typ* r : {static_cast<const rule_typ*>(wire->own_rule), static_cast<const rule_typ*>(wire->fromtoRule()),
                            net ? static_cast<const rule_typ*>(net->own_rule) : nullptr,
                            net ? static_cast<const rule_typ*>(net->class_rule) : nullptr})
    if (r && test(*r)) return true;
  return false;
}

}  // namespace

bool wire_rules_name_layers(const wire_typ* wire) {
  if (!wire || !use_layer_rules_in_use()) return false;
  return any_own_wire_rule(wire, [](const rule_typ& r) { return r.use_layer || r.use_layerset; });
}

bool wire_rules_name_vias(const wire_typ* wire) {
  if (!wire || !rule_marks.use_via) return false;
  return any_own_wire_rule(wire, [](const rule_typ& r) { return r.use_via != nullptr; });
}

void build_layer_set_pairs(const link_typ* layer_sets) {
  if (!layer_set_rules_in_use()) return;
  auto& t = pair_table();
  // Rows run from 0 to the layer count and columns are fixed at 256, which is why the two indexes
  // are checked against different limits below.
  t.assign(static_cast<std::size_t>(design_layer_count) + 1, std::vector<uint8_t>(256, 0));
  for (const link_typ* s = layer_sets; s; s = s->next)
    for (link_typ* a = static_cast<const layer_set_typ*>(s->item)->layers; a; a = a->next)
      for (link_typ* b = static_cast<const layer_set_typ*>(s->item)->layers; b; b = b->next) {
        const int x = static_cast<const layer_typ*>(a->item)->index, y = static_cast<const layer_typ*>(b->item)->index;
        if (x >= 0 && x < static_cast<int>(t.size()) && y >= 0 && y < 256) t[x][y] = 1;
      }
}

bool layers_share_set(int a, int b) {
  const auto& t = pair_table();
  // Before the first build the table has no rows, so the size test answers false for any pair.
  return a >= 0 && a < static_cast<int>(t.size()) && b >= 0 && b < 256 && t[a][b];
}

layer_typ* choose_layer_set_for_wire(const wire_typ* wire, const link_typ* layer_sets) {
  if (!layer_set_rules_in_use()) return nullptr;
  layer_set_typ* chosen = nullptr;
  bool picked = false;
  if (wire) {
    // The from-to's own wiring decides first. The whole net is asked only when the from-to has no
    // wiring that counts.
    if (wire->guide) picked = choose_layer_set_by_length(wire->guide, layer_sets, &chosen);
    if (!picked) picked = choose_layer_set_by_length(wire->net(), layer_sets, &chosen);
  }
  clear_usable();
  // Also reached without a wire. The null result tells the caller that no single set was chosen.
  if (!picked || !route_on_one_layer_set) {
    for (const link_typ* s = layer_sets; s; s = s->next) usable_for_set(static_cast<const layer_set_typ*>(s->item));
    return nullptr;
  }
  usable_for_set(chosen);
  link_typ* last = final_slink(chosen->layers);
  return last ? static_cast<layer_typ*>(last->item) : nullptr;
}

bool choose_layer_set_by_length(const guide_typ* fromto, const link_typ* sets, layer_set_typ** out) {
  totals t(sets);
  add_fromto_wires(t, fromto);
  return t.choose(out);
}

bool choose_layer_set_by_length(const fromto_group_typ* group, const link_typ* sets, layer_set_typ** out) {
  totals t(sets);
  add_group_wires(t, group);
  return t.choose(out);
}

bool choose_layer_set_by_length(const group_set_typ* set, const link_typ* sets, layer_set_typ** out) {
  totals t(sets);
  for (link_typ* l = set ? set->groups : nullptr; l; l = l->next) add_group_wires(t, static_cast<group_typ*>(l->item));
  return t.choose(out);
}

bool choose_layer_set_by_length(const net_typ* net, const link_typ* sets, layer_set_typ** out) {
  totals t(sets);
  add_net_wires(t, net);
  return t.choose(out);
}

bool choose_layer_set_by_length(const net_class_typ* cls, const link_typ* sets, layer_set_typ** out) {
  totals t(sets);
  for (link_typ* l = cls ? cls->nets : nullptr; l; l = l->next) add_net_wires(t, static_cast<net_typ*>(l->item));
  return t.choose(out);
}

// ---------------------------------------------------------------------------
// Via permissions

int net_via_at_smd(int layer, const net_typ* net) {
  if (!(design_rules.features & rule_feature_bits::kViaAtSmd)) return 0;
  constexpr uint8_t kUnset = via_at_smd_bits::kUnset;
  // A layer outside the design has no working rule to ask, so the default rule supplies the value.
  const rule_typ* working = layer >= 1 && layer <= design_layer_count ? layer_working_rule(layer) : nullptr;
  uint8_t v = working && !(working->via_at_smd & kUnset) ? working->via_at_smd : design_default_rule().via_at_smd;
  if (net) {
    // The class comes first and the net second, so the net's own rule wins when it has a value.
    // With default 1, class 2 and the net unset, the result is 2.
    for (const rule_typ* r : {static_cast<const rule_typ*>(net->class_rule), static_cast<const rule_typ*>(net->own_rule)})
      if (r && !(r->via_at_smd & kUnset)) v = r->via_at_smd;
  }
  return v & ~kUnset;
}

int layer_stack_via_mode(int layer) {
  // With the feature off the mode is 1, which fails the greater-than-1 test in
  // compiled_rule_kind_test.
  if (!(design_rules.features & rule_feature_bits::kStackVias)) return 1;
  const rule_typ* r = layer_working_rule(layer);
  return static_cast<int>((r->rule_flags & rule_flag_bits::kStackViaMask) >> rule_flag_bits::kStackViaShift);
}

int compiled_rule_kind_test(const term_typ* term) {
  if (!term) return 0;
  switch (term->node()) {
    case PIN:
      return 0;
    case VIA:
      if (term->zlo <= 1 && term->zhi >= design_layer_count) return 0;
      return layer_stack_via_mode(term->zlo) > 1 || layer_stack_via_mode(term->zhi) > 1 ? 1 : 0;
    case METAL:
    case XYZ:
      return 1;
    case SMD:
      if (term->p_pads && (term->p_pads->flags & padstack_flags::kNoAttach)) return 0;
      [[fallthrough]];
    default:
      return net_via_at_smd(term->zlo, term->net());
  }
}

void mark_via_on_terms(net_typ* net, bool rebuild_links) {
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) {
    if (rebuild_links) t->rebuildLinks();
    // A via terminal is permitted whatever the test says. A via through all layers tests 0 and
    // would otherwise lose the flag.
    const bool permitted = t->isVia() || compiled_rule_kind_test(t) >= 1;
    t->flags2 = permitted ? (t->flags2 | term_flags2::kViaPermitted) : (t->flags2 & ~term_flags2::kViaPermitted);
  }
}

void mark_via_on_terms_all_nets() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) mark_via_on_terms(n, false);
}

// Reads the stored flag only, so the terminals must be marked again after a via rule changes.
bool term_via_permitted(const term_typ* term) { return term && (term->flags2 & term_flags2::kViaPermitted); }
