/*
 * Stores the pair rules as they are given, works out which nets and connections they reach, and
 * answers queries for the value that holds for a wire. Defining a rule files it in the table and
 * marks the table dirty. The next query then rebuilds the resolved store, where class rules are
 * passed down to nets, and group set and group rules down to connections. A query looks at the
 * connection, the net, the layer and the board in that order, and -1 means "not given" throughout.
 * Widths and clearances from the routing rules serve as a base beneath these values.
 */
#include "checks/pair_rule_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "checks/report_output.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/rule_holders.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "rules/class_pair_rules.h"
#include "runtime/output.h"
#include "runtime/units.h"

// dp_is_pair_rule_text searches for these words anywhere in a text, while set_keyword compares
// whole words with its own list. A new keyword has to be added in both places.
const char* const kPairRuleKeywords[13] = {
    "edge_primary_gap",     "diffpair_line_width",    "neck_down_gap",        "neck_down_width",
    "edge_coupled_tolerance_plus", "edge_coupled_tolerance_minus", "min_line_spacing", "diffpair_group_level",
    "ignore_gather_length", "max_uncoupled_length",   "phase_control",        "phase_tolerance_length",
    "phase_tolerance_delay"};

// One keyword anywhere in the text is enough, but a text containing "qif" is refused whatever else
// it holds.
bool dp_is_pair_rule_text(const char* text) {
  if (!text || std::strstr(text, "qif")) return false;
  for (const char* k : kPairRuleKeywords)
    if (std::strstr(text, k)) return true;
  return false;
}

namespace {

// Converts user units to database units: at a resolution of 1000, "0.125" becomes 125. A missing
// or unreadable text gives 0, which counts as a given value, while a negative length becomes -1,
// the mark for not given.
int32_t length_value(const char* text) {
  if (!text) return 0;
  int v = 0;
  round_to_int(std::strtod(text, nullptr) * current_resolution(), &v);
  return v < 0 ? -1 : v;
}

// On is stored as 0 and off as 1. The comparison is exact, so any other spelling counts as not
// given.
int32_t switch_value(const char* text) {
  if (text && std::strcmp(text, "on") == 0) return 0;
  if (text && std::strcmp(text, "off") == 0) return 1;
  return -1;
}

}  // namespace

// -- descriptors ------------------------------------------------------------------------

pair_rule::pair_rule() {
  // Zero cannot mark a missing value, because it is a valid length and the "on" state of a switch.
  for (int32_t& v : values_) v = -1;
}

// Sets the value of one keyword and leaves the rest alone. The two phase tolerance keywords share
// one slot and also record their kind, so the one given last replaces the other.
void pair_rule::set_keyword(const char* keyword, const char* value) {
  namespace p = pair_param;
  const std::string k = keyword ? keyword : "";
  if (k == "diffpair_group_level") {
    set(p::kGroupLevel, value && !std::strcmp(value, "individual") ? 0 : value && !std::strcmp(value, "total") ? 1 : -1);
  } else if (k == "ignore_gather_length") {
    set(p::kIgnoreGather, switch_value(value));
  } else if (k == "phase_control") {
    set(p::kPhaseControl, switch_value(value));
  } else if (k == "phase_tolerance_length" || k == "phase_tolerance_delay") {
    set(p::kPhaseTolerance, length_value(value));
    set(p::kPhaseKind, k == "phase_tolerance_delay" ? 1 : 0);
  } else {
    // A keyword missing from this list changes no value and raises no error.
    static const std::pair<const char*, int> kLengths[] = {
        {"edge_primary_gap", p::kGap},
        {"diffpair_line_width", p::kLineWidth},
        {"neck_down_gap", p::kNeckGap},
        {"neck_down_width", p::kNeckWidth},
        {"edge_coupled_tolerance_plus", p::kTolerancePlus},
        {"edge_coupled_tolerance_minus", p::kToleranceMinus},
        {"min_line_spacing", p::kMinSpacing},
        {"max_uncoupled_length", p::kMaxUncoupled}};
    for (const auto& [word, index] : kLengths)
      if (k == word) set(index, length_value(value));
  }
  // Resolved entries hold copies of the values, so they are stale from here until the next
  // rebuild.
  pair_rule_table::instance().mark_dirty();
}

// Copies the values only. Level, layer key and name stay as they are, and callers set them
// separately.
void pair_rule::copy_values(const pair_rule& other) {
  for (int i = 0; i < pair_param::kCount; ++i) set(i, other.get(i));
}

// Turns a layer name into a key that is one less than the layer's index, so index 3 gives key 2.
// An empty or unknown name yields the all-layers key.
int pair_rule_layer_key(const char* layer_name) {
  const layer_typ* l = layer_name && *layer_name ? find_design_layer(layer_name) : nullptr;
  return l && l->index >= 1 ? l->index - 1 : kPairKeyAllLayers;
}

void pair_rule_entry::define(const char* layer, const char* keyword, const char* value, const char*) {
  layer_key = pair_rule_layer_key(layer);
  set_keyword(keyword, value);
  set_level(1);
}

void named_pair_rule::define(const char* n, const char* keyword, const char* value, const char* layer) {
  name = n ? n : "";
  // A kind of rule that has no layers ignores the layer name and always gets the all-layers key.
  layer_key = layered() ? pair_rule_layer_key(layer) : kPairKeyAllLayers;
  set_keyword(keyword, value);
  set_level(kind_level());
  // Filing makes the table the owner, which later deletes the rule, so the rule must have been
  // allocated with new. Defining it again with another keyword does not file it twice.
  pair_rule_table::instance().file(this);
}

void fromto_pair_rule::define(const char* net, const char* keyword, const char* value, const char* from_name,
                              const char* to_name, const char* layer) {
  // The ends are stored in the order given; the lookups accept them in either order.
  from = from_name ? from_name : "";
  to = to_name ? to_name : "";
  named_pair_rule::define(net, keyword, value, layer);
}

// -- entry lists --------------------------------------------------------------------------

const pair_rule_entry* find_pair_rule_entry(const pair_rule_entries& list, int key) {
  // The all-layers entry, if there is one, stands last, so checking the tail is enough.
  // apply_pair_rule_to maintains this order.
  const pair_rule_entry* tail = list.empty() ? nullptr : &list.back();
  const pair_rule_entry* all = tail && tail->layer_key == kPairKeyAllLayers ? tail : nullptr;
  if (key == kPairKeyAllLayers) return all;
  for (const pair_rule_entry& e : list)
    if (e.layer_key == key) return &e;
  // A layer without an entry of its own is answered by the all-layers entry, or by null when there
  // is none.
  return all;
}

void apply_pair_rule_to(pair_rule_entries& list, const pair_rule& rule, int key) {
  if (auto* found = const_cast<pair_rule_entry*>(find_pair_rule_entry(list, key))) {
    // A higher level replaces the whole entry, including values that the new rule leaves at -1. An
    // equal or lower level changes nothing, so among equals the rule applied first stays.
    if (found->level() < rule.level()) {
      found->copy_values(rule);
      found->set_level(rule.level());
    }
    return;
  }
  pair_rule_entry e;
  e.layer_key = key;
  e.copy_values(rule);
  e.set_level(rule.level());
  // Keeps the all-layers entry at the tail, where find_pair_rule_entry expects it.
  if (key == kPairKeyAllLayers) list.push_back(e);
  else list.push_front(e);
}

// -- the table ----------------------------------------------------------------------------

namespace {

// Derived data: a rebuild empties both maps and fills them from the filed rules, so anything
// stored here by other means is lost.
struct resolved_store {
  std::unordered_map<const net_typ*, pair_rule_entries> nets;
  std::map<std::tuple<const net_typ*, std::string, std::string>, pair_rule_entries> connections;
};

resolved_store& store() {
  // Never deleted, so it remains usable while other static objects are being destroyed at exit.
  static auto* s = new resolved_store;
  return *s;
}

std::tuple<const net_typ*, std::string, std::string> connection_key(const net_typ* net, std::string a, std::string b) {
  // Sorting the two ends gives a connection the same key in both directions: "B", "A" and "A", "B"
  // both become "A", "B".
  if (b < a) std::swap(a, b);
  return {net, a, b};
}

// A terminal a from-to rule can name.
bool nameable(const term_typ* t) { return t && t->pname && *t->pname; }

// A from-to rule names the two pins of a connection, while a routed
// connection's wires end at its vias: every wire of the connection answers
// for the pins of the guide it realises.  A wire without a guide stands for
// its connection itself.
struct connection_pins {
  const term_typ* a = nullptr;
  const term_typ* b = nullptr;
  // True only if both ends have a name. Callers skip the connection otherwise, since no from-to
  // rule could name it.
  explicit operator bool() const { return nameable(a) && nameable(b); }
};
connection_pins pins_of_connection(const wire_typ* w) {
  // The guide is used only if both its ends are set; otherwise the wire's own ends are taken,
  // never one of each.
  if (const guide_typ* g = w->guide; g && g->from && g->to) return {g->from, g->to};
  return {w->from, w->to};
}

bool same_name(const char* a, const std::string& b) { return a && b == a; }

}  // namespace

// Runs while instance() is still making its object, so reset must not call instance(); it uses
// only the members and store().
pair_rule_table::pair_rule_table() { reset(); }

pair_rule_table& pair_rule_table::instance() {
  static auto* t = new pair_rule_table;
  return *t;
}

// The table owns the filed rules, so pointers returned earlier by the finders are invalid after
// this.
void pair_rule_table::reset() {
  for (auto& list : lists_) {
    for (named_pair_rule* r : list) delete r;
    list.clear();
  }
  pcb_ = pair_rule();
  // The design's layers may not be read yet: the per-layer rules are made
  // at their first use.
  layers_.clear();
  store().nets.clear();
  store().connections.clear();
  // Rules and resolved entries are both empty now and therefore agree, so no rebuild is due.
  dirty_ = false;
}

namespace {
// A layer's rule as it is made, before anything is given to it.
pair_rule_entry fresh_layer_rule(int index) {
  // Unlike other new rules, a layer rule starts with group level and phase kind at 0 instead of
  // -1. layer_rules_given compares against exactly this state.
  pair_rule_entry e;
  e.layer_key = index;
  e.set(pair_param::kGroupLevel, 0);
  e.set(pair_param::kPhaseKind, 0);
  e.set_level(1);
  return e;
}
}  // namespace

void pair_rule_table::reset_layers() {
  layers_.clear();
  // The position in the list equals the layer key, which lets layer_rule use the key as an index.
  for (int i = 0; i < std::max(design_layer_count, 0); ++i) layers_.push_back(fresh_layer_rule(i));
}

pair_rule_table::saved_rules::~saved_rules() {
  for (auto& list : lists)
    for (named_pair_rule* r : list) delete r;
}

// Returns a deep copy that the caller owns. The rules are cloned, so later changes to the table do
// not reach it.
pair_rule_table::saved_rules* pair_rule_table::save() const {
  auto* saved = new saved_rules;
  saved->pcb = pcb_;
  saved->layers = layers_;
  for (const auto& list : lists_) {
    saved->lists.emplace_back();
    for (const named_pair_rule* r : list) saved->lists.back().push_back(r->clone());
  }
  return saved;
}

// Clones again instead of taking over the saved rules, so one saved set can be restored several
// times. Rule pointers obtained before the call become invalid.
void pair_rule_table::restore(const saved_rules& saved) {
  pcb_ = saved.pcb;
  layers_ = saved.layers;
  for (size_t i = 0; i < kPairRuleListCount; ++i) {
    for (named_pair_rule* r : lists_[i]) delete r;
    lists_[i].clear();
    if (i < saved.lists.size())
      for (const named_pair_rule* r : saved.lists[i]) lists_[i].push_back(r->clone());
  }
  // The store still holds results of the rules just deleted, so the next query has to rebuild it.
  dirty_ = true;
}

// Finds the net's rule or creates an empty one for the key. A new rule belongs to the table, has
// all values at -1 and takes the level of its kind.
named_pair_rule* dp_net_pair_rule_for(const char* net_name, int layer_key) {
  if (!net_name) return nullptr;
  const bool layered = layer_key != kPairKeyAllLayers;
  named_pair_rule* r = layered ? dp_find_pair_rule_by_key(net_name, layer_key) : dp_find_pair_rule(net_name);
  if (r) return r;
  r = layered ? static_cast<named_pair_rule*>(new net_layer_pair_rule) : new net_pair_rule;
  r->name = net_name;
  r->layer_key = layer_key;
  r->set_level(r->kind_level());
  pair_rule_table::instance().file(r);
  pair_rule_table::instance().mark_dirty();
  return r;
}

bool pair_rule_table::layer_rules_given() const {
  // One fresh rule serves for all layers, because the layer key is not among the values compared.
  // Before the layer rules are made the loop is empty and the answer is false.
  const pair_rule_entry fresh = fresh_layer_rule(0);
  for (const pair_rule_entry& e : layers_)
    for (int k = 0; k < pair_param::kCount; ++k)
      if (e.get(k) != fresh.get(k)) return true;
  return false;
}

pair_rule_entry* pair_rule_table::layer_rule(int index) {
  // The layers are known once the design has them: the rules are made then.
  if (layers_.empty() && design_layer_count > 0) reset_layers();
  // A key outside the layers gives null. The pointer refers into the table's own list and does not
  // survive a reset or restore.
  return index >= 0 && index < static_cast<int>(layers_.size()) ? &layers_[static_cast<size_t>(index)] : nullptr;
}

void pair_rule_table::file(named_pair_rule* rule) {
  auto& list = lists_[rule->list()];
  // A rule may be defined one keyword at a time, each time passing through here. Filing it twice
  // would also make reset delete it twice.
  if (std::find(list.begin(), list.end(), rule) != list.end()) return;
  // The finders and the rebuild both start at the front. Of two layer rules with the same name and
  // key the newer one is met first, and of two plain rules the older one.
  if (rule->layered()) list.push_front(rule);
  else list.push_back(rule);
}

// Creates an empty list for a net that has none; net_entries only looks and returns null.
pair_rule_entries& pair_rule_table::net_entries_for(const net_typ* net) { return store().nets[net]; }

pair_rule_entries& pair_rule_table::connection_entries_for(const net_typ* net, const std::string& a,
                                                           const std::string& b) {
  return store().connections[connection_key(net, a, b)];
}

const pair_rule_entries* pair_rule_table::net_entries(const net_typ* net) const {
  auto it = store().nets.find(net);
  return it == store().nets.end() ? nullptr : &it->second;
}

const pair_rule_entries* pair_rule_table::connection_entries(const wire_typ* wire) const {
  // With no from-to or group rules resolved there is nothing to find, which spares building the
  // pin texts for each query.
  if (store().connections.empty() || !wire) return nullptr;
  const connection_pins pins = pins_of_connection(wire);
  if (!pins) return nullptr;
  // The key must be built from the same pin texts that fromto_pair_rule::apply used, or the
  // entries are not found.
  auto it = store().connections.find(
      connection_key(wire->net(), describe_object_text(pins.a), describe_object_text(pins.b)));
  return it == store().connections.end() ? nullptr : &it->second;
}

// Starts from empty maps so that values of removed or changed rules do not linger. As equal levels
// do not replace each other, the order of the lists and of the rules in them settles ties.
void pair_rule_table::rebuild() {
  store().nets.clear();
  store().connections.clear();
  for (auto& list : lists_)
    for (named_pair_rule* r : list) r->apply();
  dirty_ = false;
}

// -- applying descriptors ---------------------------------------------------------------

namespace {

// Makes a temporary rule of another kind for passing values down. It keeps the level it is given,
// so the value still competes at the level where it came from. It is never filed, so the table
// never deletes it.
template <typename Rule>
Rule copy_of(const pair_rule& source, const std::string& name, int level, int key) {
  Rule r;
  r.copy_values(source);
  r.name = name;
  r.set_level(level);
  r.layer_key = key;
  return r;
}

}  // namespace

// Writes to every net with the rule's name. A rule naming no existing net has no effect now but
// stays filed for later rebuilds.
void net_layer_pair_rule::apply() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (same_name(n->name, name)) apply_pair_rule_to(pair_rule_table::instance().net_entries_for(n), *this, layer_key);
}

// Level 5 is the net level, and the all-layers key makes this one entry answer for each layer.
void net_pair_rule::apply() { copy_of<net_layer_pair_rule>(*this, name, 5, kPairKeyAllLayers).apply(); }

// Spreads the rule over the nets of the class as net rules that keep the class rule's level, so a
// net's own rule of a higher level still prevails.
void class_layer_pair_rule::apply() {
  for (net_class_typ* c = first_class(); c; c = c->next) {
    if (!same_name(c->name, name)) continue;
    for (link_typ* l = c->nets; l; l = l->next)
      if (auto* n = static_cast<net_typ*>(l->item); n && n->name)
        copy_of<net_layer_pair_rule>(*this, n->name, level(), layer_key).apply();
  }
}

void class_pair_rule::apply() { copy_of<class_layer_pair_rule>(*this, name, level(), kPairKeyAllLayers).apply(); }

void fromto_pair_rule::apply() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!same_name(n->name, name)) continue;
    // Several wires may belong to one connection and reach the same entry. The repeats carry an
    // equal level and so change nothing.
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      const connection_pins pins = pins_of_connection(w);
      if (!pins) continue;
      const std::string a = describe_object_text(pins.a), b = describe_object_text(pins.b);
      if ((a == from && b == to) || (a == to && b == from))
        apply_pair_rule_to(pair_rule_table::instance().connection_entries_for(n, a, b), *this, layer_key);
    }
  }
}

// Becomes a from-to rule for each member of the group. The values therefore land in the connection
// entries, which resolved_value reads before those of nets and classes.
void group_layer_pair_rule::apply() {
  for (group_typ* g = first_fromto_group(); g; g = g->next) {
    if (!same_name(g->name, name) || (g->flags & group_flag_bits::kDeleted)) continue;
    for (link_typ* l = g->members; l; l = l->next) {
      const auto* m = static_cast<const group_member_typ*>(l->item);
      const guide_typ* ft = m ? m->fromto : nullptr;
      if (!ft || !ft->owner || !ft->owner->name) continue;
      fromto_layer_pair_rule r;
      r.copy_values(*this);
      r.name = ft->owner->name;
      r.from = describe_object_text(ft->from);
      r.to = describe_object_text(ft->to);
      // The group's level is kept, so a from-to rule with a higher level on the same connection
      // still wins.
      r.set_level(level());
      r.layer_key = layer_key;
      r.apply();
    }
  }
}

void group_pair_rule::apply() { copy_of<group_layer_pair_rule>(*this, name, level(), kPairKeyAllLayers).apply(); }

// Passes the rule on to each group of the set that has members, at the set's own level, and from
// there it reaches the connections.
void group_set_layer_pair_rule::apply() {
  for (group_set_typ* s = first_group_set(); s; s = s->next) {
    if (!same_name(s->name, name) || (s->flags & group_set_flag_bits::kDeleted)) continue;
    for (link_typ* l = s->groups; l; l = l->next) {
      const auto* g = static_cast<const group_typ*>(l->item);
      if (g && g->name && g->members) copy_of<group_layer_pair_rule>(*this, g->name, level(), layer_key).apply();
    }
  }
}

void group_set_pair_rule::apply() {
  copy_of<group_set_layer_pair_rule>(*this, name, level(), kPairKeyAllLayers).apply();
}

// -- finders ----------------------------------------------------------------------------

namespace {

// Returns the first match from the front of the list. The layer is compared only for by_layer; the
// plain finders pass 0 as a filler that is not looked at.
named_pair_rule* find_in(pair_rule_list which, const char* name, int layer, bool by_layer) {
  if (!name) return nullptr;
  for (named_pair_rule* r : pair_rule_table::instance().rules(which))
    if (r->name == name && (!by_layer || r->layer_key == layer)) return r;
  return nullptr;
}

fromto_pair_rule* find_fromto_in(pair_rule_list which, const char* from, const char* to, const char* net, int layer,
                                 bool by_layer) {
  if (!from || !to || !net) return nullptr;
  for (named_pair_rule* r : pair_rule_table::instance().rules(which)) {
    // The cast holds because both callers name a from-to list; any other list here would be read
    // as the wrong type.
    auto* f = static_cast<fromto_pair_rule*>(r);
    const bool pins = (f->from == from && f->to == to) || (f->from == to && f->to == from);
    if (pins && f->name == net && (!by_layer || f->layer_key == layer)) return f;
  }
  return nullptr;
}

}  // namespace

fromto_pair_rule* dp_find_fromto_layer_rule(const char* from, const char* to, const char* net, int layer) {
  return find_fromto_in(kFromtoLayerRules, from, to, net, layer, true);
}
fromto_pair_rule* dp_find_fromto_rule(const char* from, const char* to, const char* net) {
  return find_fromto_in(kFromtoRules, from, to, net, 0, false);
}
named_pair_rule* dp_find_group_layer_rule(const char* name, int layer) {
  return find_in(kGroupLayerRules, name, layer, true);
}
named_pair_rule* dp_find_group_rule(const char* name) { return find_in(kGroupRules, name, 0, false); }
named_pair_rule* dp_find_pair_rule_by_key(const char* name, int layer) {
  return find_in(kNetLayerRules, name, layer, true);
}
named_pair_rule* dp_find_pair_rule(const char* name) { return find_in(kNetRules, name, 0, false); }
named_pair_rule* dp_find_group_set_layer_rule(const char* name, int layer) {
  return find_in(kGroupSetLayerRules, name, layer, true);
}
named_pair_rule* dp_find_group_set_rule(const char* name) { return find_in(kGroupSetRules, name, 0, false); }
named_pair_rule* dp_find_class_layer_rule(const char* name, int layer) {
  return find_in(kClassLayerRules, name, layer, true);
}
named_pair_rule* dp_find_class_rule(const char* name) { return find_in(kClassRules, name, 0, false); }

pair_rule_entry* dp_find_layer_pair_rule(const char* layer_name) {
  const int key = pair_rule_layer_key(layer_name);
  // A negative key stands for no single layer, so it finds no rule.
  return key < 0 ? nullptr : pair_rule_table::instance().layer_rule(key);
}

// -- the query --------------------------------------------------------------------------

namespace {

// Takes the entry's value for the key into value and level: a higher level
// wins, and at the same level the larger value.
void pick_pair_rule_value(const pair_rule_entries* list, int param, int32_t* value, int* level, int key) {
  if (!list) return;
  const pair_rule_entry* e = find_pair_rule_entry(*list, key);
  if (!e) return;
  // The fallback works per value: if the layer's entry sets only a gap, a query for its line width
  // is answered by the all-layers entry.
  if (key != kPairKeyAllLayers && e->get(param) == -1) {
    e = find_pair_rule_entry(*list, kPairKeyAllLayers);
    if (!e) return;
  }
  const int c = e->level();
  const int32_t v = e->get(param);
  // A higher level wins only with a value that is given, so a -1 never hides a lower level. For
  // example, 100 at level 5 is kept against 200 at level 2 and becomes 120 when another entry at
  // level 5 has 120.
  if (c > *level && v != -1) {
    *value = v;
    *level = c;
  } else if (c == *level) {
    *value = std::max(*value, v);
  }
}

const net_typ* group_partner(const net_typ* net) {
  const dp_group_typ* g = dp_net_group(net);
  if (!g || g->member_count <= 0) return nullptr;
  // Takes the first other member, so in a group of more than two only that one counts as partner.
  // If all members are the net itself, the net is its own partner.
  for (int i = 0; i < g->member_count; ++i)
    if (g->members[i] != net) return g->members[i];
  return net;
}

}  // namespace

const net_typ* pair_rule_query::partner_net() const { return wire_ ? group_partner(wire_->net()) : nullptr; }

const wire_typ* pair_rule_query::partner_wire() const {
  if (!wire_ || wire_->state() == WIRE_DELETED || !dp_conn_paired(wire_)) return nullptr;
  const net_typ* partner = partner_net();
  if (!partner) return nullptr;
  // The partner net may be the wire's own net, so the wire itself has to be skipped in the search.
  for (const wire_typ* w = partner->first_wire; w; w = w->next_in_net)
    if (w != wire_ && dp_same_pair_id(wire_, w)) return w;
  return nullptr;
}

int32_t pair_rule_query::wire_value(int param, int key, int* level) const {
  pair_rule_table& t = pair_rule_table::instance();
  t.rebuild_if_dirty();
  int32_t value = -1;
  int lvl = -1;
  pick_pair_rule_value(t.connection_entries(wire_), param, &value, &lvl, key);
  // The partner's rules count as well, so a rule given for one side of the pair also serves the
  // other.
  if (const wire_typ* p = partner_wire()) pick_pair_rule_value(t.connection_entries(p), param, &value, &lvl, key);
  if (level) *level = lvl;
  return value;
}

// The net counterpart of wire_value, usable without a wire. A null net gives -1, and so does a net
// without rules whose partner has none either.
int32_t pair_net_value(const net_typ* net, int param, int key, int* level) {
  pair_rule_table& t = pair_rule_table::instance();
  t.rebuild_if_dirty();
  int32_t value = -1;
  int lvl = -1;
  if (net) {
    pick_pair_rule_value(t.net_entries(net), param, &value, &lvl, key);
    if (const net_typ* p = group_partner(net)) pick_pair_rule_value(t.net_entries(p), param, &value, &lvl, key);
  }
  if (level) *level = lvl;
  return value;
}

int32_t pair_rule_query::net_value(int param, int key, int* level) const {
  return pair_net_value(wire_ ? wire_->net() : nullptr, param, key, level);
}

int32_t pair_rule_query::layer_value(int param, int key) const {
  pair_rule_table& t = pair_rule_table::instance();
  t.rebuild_if_dirty();
  // Only a real layer key reaches a rule. Group level and phase kind start at 0 there, so for a
  // layer key resolved_value normally ends its search for them here.
  const pair_rule_entry* e = key >= 0 ? t.layer_rule(key) : nullptr;
  return e ? e->get(param) : -1;
}

int32_t pair_rule_query::pcb_value(int param, int key) const {
  pair_rule_table& t = pair_rule_table::instance();
  t.rebuild_if_dirty();
  const int32_t v = t.pcb_rule().get(param);
  // Only the gap has a substitute when the board rule lacks it: the wire's clearance. Other
  // values, and queries without a wire, return -1 as it is.
  if (v != -1 || param != pair_param::kGap || !wire_) return v;
  auto clearance = [key](const wire_typ* w) {
    if (!w) return -1;
    // Keys count from 0 and layers from 1, so key 2 asks for layer 3. The no-layer key takes the
    // wire's own layer, and other negative keys use 0.
    const int layer = key >= 0 ? key + 1 : key == kPairKeyNoLayer ? w->layer : 0;
    return dp_wire_clearance(w, layer);
  };
  // The larger clearance of the two sides is used; a missing partner gives -1 and never wins.
  return std::max(clearance(wire_), clearance(partner_wire()));
}

// The first source with a value decides, and levels are not compared between sources. A zero
// counts as given and ends the search.
int32_t pair_rule_query::resolved_value(int param, int key) const {
  int32_t v = wire_value(param, key, nullptr);
  if (v == -1) v = net_value(param, key, nullptr);
  if (v == -1) v = layer_value(param, key);
  if (v == -1) v = pcb_value(param, key);
  return v;
}

// -- widths and clearances of a wire's rules --------------------------------------------

namespace {

// The wire's routing rules merged in precedence order on the layer.
rule_typ working_rule_of(const wire_typ* wire, int layer) {
  // A local copy, so the merges below leave the design's default rule unchanged.
  rule_typ working = design_default_rule();
  if (layer < 0 || layer > design_layer_count) layer = 0;
  if (const layer_typ* l = layer_record(layer); l && l->layer_rule) merge_level_rule(working, l->layer_rule, layer);
  if (const net_typ* n = wire->net()) {
    merge_level_rule(working, n->class_rule, layer);
    if (wire->guide) merge_level_rule(working, wire->guide->group_rule, layer);
    merge_level_rule(working, n->own_rule, layer);
  }
  merge_level_rule(working, wire->fromtoRule(), layer);
  merge_level_rule(working, wire->own_rule, layer);
  return working;
}

int32_t scaled_clearance(int32_t v) {
  // A scale of 0.0 means that none is applied. The product is cut to whole units, so 125 at a
  // scale of 0.5 gives 62.
  if (rule_scale != 0.0) v = static_cast<int32_t>(v * rule_scale);
  return v > 0 ? v : -1;
}

}  // namespace

int32_t dp_wire_clearance(const wire_typ* wire, int layer) {
  if (!wire) return -1;
  if (layer == -1) layer = wire->layer;
  // Uses the routing rules alone. pcb_value falls back on this function for the gap, so asking for
  // the pair gap here could lead back into itself.
  return scaled_clearance(working_rule_of(wire, layer).clearance[RULE_WIRE][RULE_WIRE]);
}

// Starts from the routing width and lets a positive pair line width replace it. The return value
// is only a status, 0 or -1 for a null wire; the width goes out through the pointer.
int dp_member_width(const wire_typ* wire, int32_t* width, int layer) {
  if (!wire) {
    if (width) *width = -1;
    return -1;
  }
  if (layer == -1) layer = wire->layer;
  const int32_t w = working_rule_of(wire, layer).width;
  int32_t v = w > 0 ? w : -1;
  const int32_t pair_width = dp_wire_query(wire, layer, pair_param::kLineWidth, -1);
  if (pair_width > 0) v = pair_width;
  if (width) *width = v;
  return 0;
}

int dp_member_width_gap(const wire_typ* wire, int32_t* width, int32_t* clearance, int32_t* gap, int layer) {
  if (!wire) {
    for (int32_t* out : {width, clearance, gap})
      if (out) *out = -1;
    return -1;
  }
  if (layer == -1) layer = wire->layer;
  // Done before anything else uses the layer, so the routing rules, the class-pair rules and the
  // pair queries all see the same value.
  if (layer < 0 || layer > design_layer_count) layer = 0;
  const rule_typ working = working_rule_of(wire, layer);
  int32_t w = working.width > 0 ? working.width : -1;
  int32_t c = scaled_clearance(working.clearance[RULE_WIRE][RULE_WIRE]);
  // The class-pair clearance towards the other members of the group.
  if (const dp_group_typ* g = dp_net_group(wire->net()); g && class_pair_rules_exist) {
    // The largest value towards any other member is taken. If positive it replaces the routing
    // clearance, even when it is smaller.
    int32_t pair_c = -1;
    for (int i = 0; i < g->member_count; ++i)
      if (g->members[i] && g->members[i] != wire->net())
        pair_c = std::max(pair_c, class_pair_rule_value(wire->net(), g->members[i], RULE_WIRE, RULE_WIRE, layer,
                                                        layer, nullptr, nullptr));
    if (pair_c > 0) c = pair_c;
  }
  // The gap starts as the final clearance, so this must follow the class-pair step. If that gives
  // 150 and the pair query answers 80, the clearance stays 150 and the gap is 80.
  int32_t g = c;
  const int32_t pair_gap = dp_wire_query(wire, layer, pair_param::kGap, -1);
  if (pair_gap > 0) g = pair_gap;
  const int32_t pair_width = dp_wire_query(wire, layer, pair_param::kLineWidth, -1);
  if (pair_width > 0) w = pair_width;
  if (width) *width = w;
  if (clearance) *clearance = c;
  if (gap) *gap = g;
  return 0;
}

// -- the database's query ---------------------------------------------------------------

namespace {

int32_t answer_pair_rule(const wire_typ* wire, const net_typ* net, int param, int source, int key, int* level) {
  // Only the net and wire sources report a level, so for the others the caller finds -1.
  if (level) *level = -1;
  // Without a wire only the net and board sources can answer. The board query then has no
  // clearance to fall back on and returns the stored value.
  if (!wire) {
    if (source == 5) return pair_net_value(net, param, key, level);
    if (source == 0) return pair_rule_query(nullptr).pcb_value(param, key);
    return -1;
  }
  pair_rule_query q(wire);
  // The source codes are rule levels, apart from 0 for the board and -1 for the full search
  // through all sources.
  switch (source) {
    case -1: return q.resolved_value(param, key);
    case 0: return q.pcb_value(param, key);
    case 1: return q.layer_value(param, key);
    case 5: return q.net_value(param, key, level);
    case 10: return q.wire_value(param, key, level);
    default: return -1;
  }
}

}  // namespace

// Must have run before the database side can get answers from this table through the hook.
void install_pair_rule_hooks() { set_pair_rule_hook(answer_pair_rule); }
