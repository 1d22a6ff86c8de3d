/*
 * Keeps high-speed properties such as gaps, amplitudes and allowed patterns as linked records on
 * rules, finds the value in force for a wire, from-to, net or group, and prints them as reports or
 * command clauses. A rule may point at a list owned by another rule, so the editing functions
 * first give it a copy of its own. Effective values come from a chain of levels: rules of one
 * level are combined, and a later level fills only what earlier ones left unset. Names, kinds and
 * units come from a table built on first use from the current mode, which must be reset when the
 * mode changes.
 */
#include "rules/high_speed_props.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"
#include "rules/layer_rules.h"
#include "rules/pin_electrical.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/assertions.h"
#include "runtime/pool.h"

namespace {

typed_pool& prop_pool() {
  static typed_pool pool("hs_prop_typ", sizeof(hs_prop_typ), 512);
  return pool;
}

// The functions that copy lists do not set next on the last record, so they count on a new record
// starting with a null one. Records go back through free_prop, to the pool they came from.
hs_prop_typ* new_prop() { return new (prop_pool().alloc()) hs_prop_typ; }
void free_prop(hs_prop_typ* p) { prop_pool().free(p); }

// Kind 0 marks a row that does not exist in the current mode, and the reports skip it. Unit -3
// marks an on/off switch, which is printed as a word instead of being converted.
struct prop_row {
  int unit = 0;
  char name[64] = {};
  uint8_t abbrev = 0;
  uint8_t kind = 0;
};

struct prop_table {
  bool built = false;
  prop_row rows[kHsPropCount];
};
prop_table& table_storage() {
  static prop_table t;
  return t;
}

// The mode is read only while the table is being built, so a change of ic_mode_flag has no effect
// on the rows until hs_prop_reset_table has been called.
const prop_row& row(int key) {
  prop_table& t = table_storage();
  if (!t.built) {
    struct def {
      const char* name;
      int kind, unit;
    };
    // The position in this list is the key, so the order must follow the HS_ constants. The pin
    // rows have to stay last, because everything from HS_INCLUDE_PINS_IN_LENGTH on is treated as
    // IC only.
    static const def defs[kHsPropCount] = {
        {"hs_Priority", 3, -1},
        {"hs_Effective_Via_Length", 3, -2},
        {"hs_time_length_factor", 3, -1},
        {"hs_length_factor", 3, -1},
        {"accordion_amplitude", 1, -2},
        {"accordion_gap", 3, -2},
        {"trombone_run_length", 3, -2},
        {"trombone_gap", 3, -2},
        {"sawtooth_amplitude", 1, -2},
        {"sawtooth_gap", 3, -2},
        {"patterns_allowed", 7, -2},
        {"hs_shield_gap", 3, -2},
        {"hs_shield_width", 3, -2},
        {"trombone", 3, -3},
        {"accordion", 3, -3},
        {"include_pins_in_length", 3, -3},
        {"include_pins_in_delay", 3, -3},
        {"include_pins_in_resistance", 3, -3},
        {"include_pins_in_restricted_layer_length", 3, -3},
    };
    for (int i = 0; i < kHsPropCount; ++i) {
      prop_row& r = t.rows[i];
      r = prop_row{};
      // The pin rows exist only in IC mode; in PCB mode they stay empty.
      if (i >= HS_INCLUDE_PINS_IN_LENGTH && !ic_mode_flag) continue;
      // The row has just been cleared and the last byte is left alone, so the name is terminated
      // whatever its length.
      std::strncpy(r.name, defs[i].name, sizeof r.name - 1);
      r.abbrev = static_cast<uint8_t>(std::strlen(r.name));
      r.kind = static_cast<uint8_t>(defs[i].kind);
      r.unit = defs[i].unit;
    }
    t.built = true;
  }
  static const prop_row none;
  // A key out of range gets an empty row (kind 0, empty name), so callers may ask without checking
  // the key first.
  return key >= 0 && key < kHsPropCount ? t.rows[key] : none;
}

// Returns a reference so that callers can relink the list in place. The rule must not be null;
// hs_prop_list is the reader that accepts null.
hs_prop_typ*& head_of(rule_typ* rule) { return reinterpret_cast<hs_prop_typ*&>(rule->hs_prop); }

// The first record with the key wins, which matters after hs_prop_copy_list, since that can leave
// two records for one key.
hs_prop_typ* find_record(const rule_typ* rule, int key) {
  for (hs_prop_typ* p = hs_prop_list(rule); p; p = p->next)
    if (p->key == key) return p;
  return nullptr;
}

// Gives null when the rule has no cell for the layer. Callers put that null straight into a level,
// where it is skipped.
const rule_typ* layer_cell_rule(const rule_typ* rule, int layer) {
  if (!rule) return nullptr;
  for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next)
    if (c->layer == layer) return c->rule;
  return nullptr;
}

// One lookup along a precedence chain.
struct chain_lookup {
  int key;
  // Both point at the caller's outputs and double as the state of the lookup, so they must be set
  // to kHsUnset before the first level.
  int32_t* value;
  int32_t* value2;

  // Both halves must be set. A key that uses only the first value therefore walks all levels, but
  // the later ones can no longer change that value.
  bool complete() const { return !hs_value_unset(*value) && !hs_value_unset(*value2); }
  // One level: every rule of it that holds the key contributes; outputs set
  // by an earlier level keep their values.  Whether the level held the key.
  bool level(std::initializer_list<const rule_typ*> rules) { return level(rules.begin(), rules.size()); }
  bool level(const std::vector<const rule_typ*>& rules) { return level(rules.data(), rules.size()); }
  // Suppose one level holds 300/unset and 200/unset for a key that is not a gap: it combines to
  // 200/unset. If the next level holds 50/100, the 200 stays and only the second half is filled,
  // giving 200/100.
  bool level(const rule_typ* const* rules, size_t count) {
    if (complete()) return false;
    int32_t v = kHsUnset, v2 = kHsUnset;
    bool found = false;
    for (size_t k = 0; k < count; ++k) {
      const rule_typ* r = rules[k];
      int32_t a, b;
      if (!r || !hs_prop_find(r, key, &a, &b)) continue;
      // The first holder is copied instead of combined, since hs_prop_combine would merge it with
      // the unset start values for nothing.
      if (!found) {
        v = a, v2 = b, found = true;
      } else {
        hs_prop_combine(key, &v, &v2, a, b);
      }
    }
    if (!found) return false;
    // An empty pattern set counts as unset, so a later level can still supply one. The level still
    // reports that it held the key, which stops the fallback in hs_prop_of_net and
    // hs_prop_of_group.
    if (key == HS_PATTERNS_ALLOWED && v == 0) v = kHsUnset;
    if (hs_value_unset(*value)) *value = v;
    if (hs_value_unset(*value2)) *value2 = v2;
    return true;
  }
  int result() const { return !hs_value_unset(*value) || !hs_value_unset(*value2) ? 1 : 0; }
};

// The membership order is kept. It makes no difference to numeric values, which combine to the
// smaller or larger one, but for patterns the last rule that sets them wins.
std::vector<const rule_typ*> group_rules_of(const guide_typ* fromto) {
  std::vector<const rule_typ*> out;
  for (const link_typ* l = fromto ? fromto->memberships : nullptr; l; l = l->next)
    if (auto* m = static_cast<const group_member_typ*>(l->item); m && m->group && m->group->rule)
      out.push_back(m->group->rule);
  return out;
}

// Appends instead of returning a list so that hs_prop_of_wire can fill its reused lists and tell
// from the old size which rules are new.
void append_group_set_rules(const fromto_group_typ* group, std::vector<const rule_typ*>& out) {
  for (const link_typ* l = group ? group->group_sets : nullptr; l; l = l->next)
    if (auto* s = static_cast<const group_set_typ*>(l->item); s && s->rule) out.push_back(s->rule);
}

std::vector<const rule_typ*> group_set_rules_of(const fromto_group_typ* group) {
  std::vector<const rule_typ*> out;
  append_group_set_rules(group, out);
  return out;
}

void append_class_rules(const net_typ* net, std::vector<const rule_typ*>& out) {
  for (const link_typ* l = net ? net->classes : nullptr; l; l = l->next)
    if (auto* c = static_cast<const net_class_typ*>(l->item); c && c->rule) out.push_back(c->rule);
}

std::vector<const rule_typ*> class_rules_of(const net_typ* net) {
  std::vector<const rule_typ*> out;
  append_class_rules(net, out);
  return out;
}

bool path_holds(const guide_typ* g, const wire_typ* w) {
  for (const link_typ* l = g->path; l; l = l->next)
    if (l->item == w) return true;
  return false;
}

// The from-tos whose rules reach the wire: the one it realises or, without
// one, those of its net whose path holds it.
void fromtos_of_wire(const wire_typ* wire, std::vector<const guide_typ*>& out) {
  if (wire->guide) {
    out.push_back(wire->guide);
  } else if (const net_typ* n = wire->net_) {
    // A wire can lie on the paths of several from-tos. All of them are collected, and their rules
    // then count as one level.
    for (const guide_typ* g = n->first_guides; g; g = g->next)
      if (path_holds(g, wire)) out.push_back(g);
  }
}

// The levels of a wire's chain, gathered into lists kept from one lookup
// to the next: the length router asks per connection and a load asks for
// every wire with a pattern, and lists made per lookup cost more than the
// lookup (eight allocations for a wire of one from-to).
struct wire_chain_levels {
  // The structured binding in hs_prop_of_wire names these members by position, so a change of
  // their order or number has to be made there too.
  std::vector<const guide_typ*> fromtos;
  std::vector<const rule_typ*> ft, ft_layer, grp, grp_layer, gset, gset_layer, cls, cls_layer;
  void clear() {
    fromtos.clear();
    // Clearing keeps the capacity, which is what saves the allocations. A list left out here would
    // carry the previous wire's rules into the next lookup.
    for (auto* v : {&ft, &ft_layer, &grp, &grp_layer, &gset, &gset_layer, &cls, &cls_layer}) v->clear();
  }
};

// The first value of a pair is its maximum; the reports build the "min_" name for the second value
// themselves.
const char* display_name(int key, bool pair, char* buffer, size_t size) {
  std::snprintf(buffer, size, "%s%s", pair ? "max_" : "", hs_prop_name(key));
  return buffer;
}

// The value is a set of bits, so several names can follow each other on one line; with no known
// bit set nothing is printed.
void print_patterns(FILE* f, int32_t v) {
  if (v & hs_pattern_bits::kMeander) std::fprintf(f, "%9s", " Meander ");
  if (v & hs_pattern_bits::kTrombone) std::fprintf(f, "%10s", " Trombone ");
  if (v & hs_pattern_bits::kAccordion) std::fprintf(f, "%11s", " Accordion ");
  if (v & hs_pattern_bits::kSawtooth) std::fprintf(f, "%9s", " Sawtooth");
}

// The source is inferred by comparing values, not by tracing the lookup: when the net and the
// class both hold 200, a value of 200 is labelled as the net's.
const char* source_label(int32_t v, int32_t net_v, int32_t class_v) {
  if (v == net_v) return " (net rule)";
  if (v == class_v) return " (class rule)";
  return ic_mode_flag ? " (default rule)" : " (PCB rule)";
}

}  // namespace

// -- lists -------------------------------------------------------------------------------------

hs_prop_typ* hs_prop_list(const rule_typ* rule) { return rule ? static_cast<hs_prop_typ*>(rule->hs_prop) : nullptr; }

// Only the first record's owner is looked at, so all records of a list must have the same owner.
// The borrowed list is neither changed nor freed, since it still belongs to the other rule.
void hs_prop_own_list(rule_typ* rule) {
  hs_prop_typ* head = rule ? head_of(rule) : nullptr;
  if (!head || head->owner == rule) return;
  head_of(rule) = nullptr;
  hs_prop_typ** tail = &head_of(rule);
  // The copy keeps the order of the records, on which both the hash and the comparison of lists
  // depend.
  for (const hs_prop_typ* p = head; p; p = p->next) {
    hs_prop_typ* c = new_prop();
    c->value = p->value, c->value2 = p->value2, c->key = p->key, c->owner = rule;
    *tail = c;
    tail = &c->next;
  }
}

void hs_prop_set(rule_typ* rule, int key, int32_t value, int32_t value2) {
  if (!rule) {
    report_unexpected_condition("ckt_hs_prop", __LINE__, "prule == NULL");
    return;
  }
  // Must come before the search: otherwise the record found could belong to another rule, whose
  // value would then change too.
  hs_prop_own_list(rule);
  hs_prop_typ* p = find_record(rule, key);
  if (!p) {
    p = new_prop();
    p->owner = rule;
    p->key = static_cast<int8_t>(key);
    // New records go to the front, so setting key A and then B leaves B before A.
    p->next = head_of(rule);
    head_of(rule) = p;
  }
  p->value = value;
  p->value2 = value2;
}

// Both outputs are written even when nothing is found, so callers may read them without checking
// the result. A result of 1 says that a record exists, not that both of its halves are set.
int hs_prop_find(const rule_typ* rule, int key, int32_t* value, int32_t* value2) {
  *value = *value2 = kHsUnset;
  const hs_prop_typ* p = rule ? find_record(rule, key) : nullptr;
  if (!p) return 0;
  *value = p->value;
  *value2 = p->value2;
  return 1;
}

// A missing record gives -1.0 for both values; otherwise each half is converted by the unit of the
// key's table row.
int hs_prop_find_user(const rule_typ* rule, int key, double* x, double* x2) {
  int32_t v, v2;
  if (!hs_prop_find(rule, key, &v, &v2)) {
    *x = *x2 = -1.0;
    return 0;
  }
  const int unit = hs_prop_unit(key);
  *x = convert_value_units(v, unit);
  *x2 = convert_value_units(v2, unit);
  return 1;
}

// Appends without looking for keys that dst already has. As hs_prop_find stops at the first match,
// the older values of dst stay in force; hs_prop_overlay is the one that lets src win.
void hs_prop_copy_list(rule_typ* dst, const rule_typ* src) {
  if (!dst) return;
  hs_prop_own_list(dst);
  hs_prop_typ** tail = &head_of(dst);
  while (*tail) tail = &(*tail)->next;
  for (const hs_prop_typ* p = hs_prop_list(src); p; p = p->next) {
    hs_prop_typ* c = new_prop();
    c->value = p->value, c->value2 = p->value2, c->key = p->key, c->owner = dst;
    *tail = c;
    tail = &c->next;
  }
}

void hs_prop_overlay(rule_typ* dst, const rule_typ* src) {
  if (!dst || dst == src) return;
  // Both halves of a record are replaced together, so an unset half in src also overwrites a set
  // one in dst.
  for (const hs_prop_typ* p = hs_prop_list(src); p; p = p->next) hs_prop_set(dst, p->key, p->value, p->value2);
}

void hs_prop_prune(rule_typ* rule) {
  if (!rule) return;
  // Needed before anything is unlinked or freed, as the records might belong to another rule.
  hs_prop_own_list(rule);
  for (hs_prop_typ** pp = &head_of(rule); *pp;) {
    hs_prop_typ* p = *pp;
    // A record goes only when both halves are negative: -1/-1 is removed, while -5/100 stays as
    // unset/100. Zero is kept, because for a switch it means off.
    if (p->value < 0 && p->value2 < 0) {
      *pp = p->next;
      free_prop(p);
    } else {
      if (p->value < 0) p->value = kHsUnset;
      // The link pointer moves on only past a kept record; after a removal it already refers to
      // the successor.
      pp = &p->next;
    }
  }
}

// Covers the same fields in the same order as hs_prop_lists_equal, so equal lists hash alike. The
// owner is left out, so a copy hashes like its source, and the sum simply wraps at 32 bits.
uint32_t hs_prop_list_hash(const rule_typ* rule) {
  uint32_t h = 0;
  for (const hs_prop_typ* p = hs_prop_list(rule); p; p = p->next)
    for (uint32_t v : {uint32_t(uint8_t(p->key)), uint32_t(p->value), uint32_t(p->value2)}) h = h * 1000003u + v;
  return h;
}

// The order counts: two rules given the same values in a different order compare unequal, as
// hs_prop_set puts new keys in front.
bool hs_prop_lists_equal(const rule_typ* a, const rule_typ* b) {
  const hs_prop_typ* x = hs_prop_list(a);
  const hs_prop_typ* y = hs_prop_list(b);
  for (; x && y; x = x->next, y = y->next)
    if (x->key != y->key || x->value != y->value || x->value2 != y->value2) return false;
  return !x && !y;
}

void hs_prop_clear(rule_typ* rule) {
  if (!rule) {
    report_unexpected_condition("ckt_hs_prop", __LINE__, "prule == NULL");
    return;
  }
  // A borrowed list is only let go. Freeing it would take the records away from the rule that owns
  // them.
  if (head_of(rule) && head_of(rule)->owner == rule)
    for (hs_prop_typ* p = head_of(rule); p;) {
      // The successor is read before the record returns to the pool, after which its contents must
      // not be used.
      hs_prop_typ* next = p->next;
      free_prop(p);
      p = next;
    }
  head_of(rule) = nullptr;
}

// -- table ---------------------------------------------------------------------------------------

int hs_prop_value_kind(int key) { return row(key).kind; }
int hs_prop_abbrev(int key) { return row(key).abbrev; }
const char* hs_prop_name(int key) { return row(key).name; }
int hs_prop_unit(int key) { return row(key).unit; }
// Only marks the table as stale; the next lookup of any row rebuilds it in place. Names handed out
// earlier point into that storage, so they should not be kept across a reset.
void hs_prop_reset_table() { table_storage().built = false; }

// Merges two rules of equal rank, taking the stricter side: gaps keep the larger first value,
// other keys the smaller, and the second value is always the larger. A pair holds maximum and
// minimum, so 300/100 with 250/150 gives 250/150, the overlap of the two ranges.
void hs_prop_combine(int key, int32_t* value, int32_t* value2, int32_t add, int32_t add2) {
  if (key == HS_PATTERNS_ALLOWED) {
    // Patterns are replaced, not merged bit by bit, so the last rule of the level that sets them
    // decides. The second value is not used.
    if (!hs_value_unset(add)) *value = add;
    if (*value == 0) *value = kHsUnset;
    return;
  }
  const bool gap = key == HS_ACCORDION_GAP || key == HS_TROMBONE_GAP || key == HS_SAWTOOTH_GAP;
  if (!hs_value_unset(add)) {
    if (hs_value_unset(*value)) *value = add;
    else if (gap ? add > *value : add < *value) *value = add;
  }
  if (!hs_value_unset(add2)) {
    if (hs_value_unset(*value2) || add2 > *value2) *value2 = add2;
  }
}

// -- effective values ------------------------------------------------------------------------

int hs_prop_of_wire(const wire_typ* wire, int key, int32_t* value, int32_t* value2) {
  *value = *value2 = kHsUnset;
  if (!wire) return 0;
  chain_lookup c{key, value, value2};
  const int layer = wire->layer;
  // All calls share these lists, so two lookups must not overlap, for example from different
  // threads.
  static wire_chain_levels levels;
  levels.clear();
  auto& [fromtos, ft, ft_layer, grp, grp_layer, gset, gset_layer, cls, cls_layer] = levels;
  fromtos_of_wire(wire, fromtos);
  for (const guide_typ* g : fromtos) {
    ft.push_back(g->own_rule);
    ft_layer.push_back(layer_cell_rule(g->own_rule, layer));
    for (const link_typ* l = g->memberships; l; l = l->next) {
      auto* m = static_cast<const group_member_typ*>(l->item);
      // A group without a rule still adds a null, which the level skips; its group sets are
      // collected all the same.
      if (!m || !m->group) continue;
      grp.push_back(m->group->rule);
      grp_layer.push_back(layer_cell_rule(m->group->rule, layer));
      // Marks where this group's sets begin, so that each set rule gets its layer cell once
      // although gset grows from group to group.
      const size_t from = gset.size();
      append_group_set_rules(m->group, gset);
      for (size_t k = from; k < gset.size(); ++k) gset_layer.push_back(layer_cell_rule(gset[k], layer));
    }
  }
  const net_typ* net = wire->net_;
  const rule_typ* net_rule = net ? net->own_rule : nullptr;
  append_class_rules(net, cls);
  for (const rule_typ* r : cls) cls_layer.push_back(layer_cell_rule(r, layer));
  // The order of these calls is the precedence, the most specific first. For each holder the cell
  // of the wire's layer comes before the general rule, so a layer limit on a from-to beats its
  // plain limit, and both beat anything from a group, net or class.
  c.level(ft_layer);
  c.level(ft);
  c.level(grp_layer);
  c.level(grp);
  c.level({layer_cell_rule(net_rule, layer)});
  c.level({net_rule});
  c.level(gset_layer);
  c.level(gset);
  c.level(cls_layer);
  c.level(cls);
  // The layer's own rule and the design default come last, so they only fill what no from-to,
  // group, net or class has set.
  c.level({layer_own_rule(layer)});
  c.level({&design_default_rule()});
  return c.result();
}

// A from-to is not bound to one layer, so neither layer cells nor layer rules take part. The group
// sets rank ahead of the net's rule here, while the chain of a wire asks the net first.
int hs_prop_of_fromto(const guide_typ* fromto, int key, int32_t* value, int32_t* value2) {
  *value = *value2 = kHsUnset;
  if (!fromto) return 0;
  chain_lookup c{key, value, value2};
  c.level({fromto->own_rule});
  c.level(group_rules_of(fromto));
  std::vector<const rule_typ*> sets;
  for (const link_typ* l = fromto->memberships; l; l = l->next)
    if (auto* m = static_cast<const group_member_typ*>(l->item); m && m->group)
      for (const rule_typ* s : group_set_rules_of(m->group)) sets.push_back(s);
  c.level(sets);
  const net_typ* net = guide_net(fromto);
  c.level({net ? net->own_rule : nullptr});
  c.level(class_rules_of(net));
  c.level({&design_default_rule()});
  return c.result();
}

int hs_prop_of_net(const net_typ* net, int key, int32_t* value, int32_t* value2) {
  *value = *value2 = kHsUnset;
  if (!net) return 0;
  chain_lookup c{key, value, value2};
  // The classes are asked only when the net's rule has no record for the key. A record of
  // 500/unset therefore keeps its unset half even if a class has a value for it, and the design
  // default is not consulted.
  if (!c.level({net->own_rule})) c.level(class_rules_of(net));
  return c.result();
}

int hs_prop_of_group(const fromto_group_typ* group, int key, int32_t* value, int32_t* value2) {
  *value = *value2 = kHsUnset;
  if (!group) return 0;
  chain_lookup c{key, value, value2};
  // Works like the net lookup: a record in the group's own rule, even one with only half of it
  // set, keeps the group sets from being asked.
  if (!c.level({group->rule})) c.level(group_set_rules_of(group));
  return c.result();
}

// -- reports ---------------------------------------------------------------------------------

void report_hs_props(FILE* f, const rule_typ* effective, const rule_typ* net_rule, const rule_typ* class_rule,
                     const rule_typ* blank_rule) {
  for (int key = 0; key < kHsPropCount; ++key) {
    const int kind = hs_prop_value_kind(key);
    // Passes over the rows that the current mode leaves empty, which are the pin switches outside
    // IC mode.
    if (kind == 0) continue;
    const int unit = hs_prop_unit(key);
    int32_t v, v2, nv, nv2, cv, cv2, bv, bv2;
    // Any of the four rules may be null; its values then read as unset.
    hs_prop_find(effective, key, &v, &v2);
    hs_prop_find(net_rule, key, &nv, &nv2);
    hs_prop_find(class_rule, key, &cv, &cv2);
    hs_prop_find(blank_rule, key, &bv, &bv2);
    char name[80];
    display_name(key, kind == kHsKindPair, name, sizeof name);
    // A value equal to the blank rule's is still printed when it is positive, but without a source
    // label, since nothing has overridden it.
    if (v != bv || v > 0) {
      bool line = false;
      if (kind != kHsKindPatterns) {
        std::fprintf(f, "  %25s = %9.4f", name, convert_value_units(v, unit));
        line = true;
      } else if (v != 0) {
        std::fprintf(f, "  %25s = ", name);
        print_patterns(f, v);
        line = true;
      }
      if (line) {
        if (v != bv) std::fputs(source_label(v, nv, cv), f);
        std::fputs("\n", f);
      }
    }
    // The minimum is left out only when it equals the blank rule's and is below 1: 0 against 0
    // prints nothing, 5 against 5 prints a line.
    if (kind == kHsKindPair && !(v2 == bv2 && v2 < 1)) {
      std::snprintf(name, sizeof name, "min_%s", hs_prop_name(key));
      std::fprintf(f, "  %25s = %9.4f%s\n", name, convert_value_units(v2, unit), source_label(v2, nv2, cv2));
    }
  }
}

// Prints what the rule sets differently from the reference rule. The flag behind printed is only
// ever raised, so the caller has to clear it beforehand and can share it between several reports.
void report_hs_props_of_rule(FILE* f, const rule_typ* rule, const rule_typ* reference, const char* suffix,
                             bool* printed) {
  const bool has_suffix = suffix && *suffix;
  auto end_line = [&] {
    if (has_suffix) std::fprintf(f, " %s\n", suffix);
    else std::fputs("\n", f);
    if (printed) *printed = true;
  };
  auto print_value = [&](const char* name, int key, int kind, int32_t v) {
    const int unit = hs_prop_unit(key);
    if (unit == -3) {
      std::fprintf(f, "       %25s = %s", name, v > 0 ? "on" : v == 0 ? "off" : "default");
    } else if (kind == kHsKindPatterns) {
      // Returns before the line is ended, so an empty pattern set neither prints nor raises the
      // flag.
      if (v == 0) return;
      std::fprintf(f, "       %25s = ", name);
      print_patterns(f, v);
    } else {
      std::fprintf(f, "       %25s = %9.4f", name, convert_value_units(v, unit));
    }
    end_line();
  };
  for (int key = 0; key < kHsPropCount; ++key) {
    const int kind = hs_prop_value_kind(key);
    if (kind == 0) continue;
    int32_t v, v2, rv, rv2;
    hs_prop_find(rule, key, &v, &v2);
    hs_prop_find(reference, key, &rv, &rv2);
    // A first value that is unset or equal to the reference skips the whole key, including the
    // minimum of a pair.
    if (v == kHsUnset || v == rv) continue;
    char name[80];
    print_value(display_name(key, kind == kHsKindPair, name, sizeof name), key, kind, v);
    if (kind == kHsKindPair && v2 != kHsUnset && v2 != rv2) {
      std::snprintf(name, sizeof name, "min_%s", hs_prop_name(key));
      print_value(name, key, kind, v2);
    }
  }
}

void write_hs_prop_clauses(FILE* f, const rule_typ* rule, const rule_typ* reference, bool* printed) {
  auto value = [](int32_t v, int unit) {
    char text[64];
    // Lengths get six fixed decimals, so 0.5 becomes 0.500000. Other values are written with up to
    // ten significant digits and no trailing zeros.
    if (unit == -2) std::snprintf(text, sizeof text, "%.6f", convert_value_units(v, unit));
    else std::snprintf(text, sizeof text, "%.10g", convert_value_units(v, unit));
    return std::string(text);
  };
  for (int key = 0; key < kHsPropCount; ++key) {
    const int kind = hs_prop_value_kind(key);
    if (kind == 0) continue;
    int32_t v, v2, rv, rv2;
    hs_prop_find(rule, key, &v, &v2);
    hs_prop_find(reference, key, &rv, &rv2);
    // A clause carries both halves of a pair, so a change in either one writes the whole pair:
    // 500/100 against a reference of 500/50 gives both 500 and 100.
    if (v == kHsUnset || (v == rv && (kind != kHsKindPair || v2 == rv2))) continue;
    const int unit = hs_prop_unit(key);
    std::string clause = std::string("(") + hs_prop_name(key);
    if (unit == -3) {
      clause += v > 0 ? " on" : v == 0 ? " off" : " default";
    } else if (kind == kHsKindPatterns) {
      if (v & hs_pattern_bits::kMeander) clause += " meander";
      if (v & hs_pattern_bits::kTrombone) clause += " trombone";
      if (v & hs_pattern_bits::kAccordion) clause += " accordion";
      if (v & hs_pattern_bits::kSawtooth) clause += " sawtooth";
    } else {
      clause += " " + value(v, unit);
      // An unset minimum is left out, so the clause then carries the maximum alone.
      if (kind == kHsKindPair && v2 != kHsUnset) clause += " " + value(v2, unit);
    }
    // The backslash continues the command on the next line, so whatever is written after the last
    // clause still belongs to the same command.
    std::fprintf(f, "%s) \\\n", clause.c_str());
    if (printed) *printed = true;
  }
}
