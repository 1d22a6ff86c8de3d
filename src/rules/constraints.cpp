/*
 * Builds and keeps the model of limit, match and relative rules: constraints hang on from-tos,
 * groups, group sets, nets and classes, and own sets of the wires and terminals to be measured.
 * length_control drops the old model and runs the build functions, which look up the rules per
 * method, put a constraint on the global list and on its object's chain, and collect its sets.
 * Wires are then linked back to those sets before caps are propagated and the constraints
 * evaluated. rebuildAllConstraints keeps the constraints and refreshes their sets instead. Records
 * come from typed pools, and the side tables are keyed by object address.
 */
#include "rules/constraints.h"

#include "rules/constraint_internal.h"

#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "runtime/controls.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/properties.h"
#include "database/design.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_release.h"
#include "database/wire_runs.h"
#include "rules/routing_controls.h"
#include "rules/constraint_methods.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/pool.h"
#include "rules/program_settings.h"
#include "runtime/strings.h"

namespace {

// The pools of the model's records, one per record type.
template <typename T>
typed_pool& pool_of(const char* name) {
  // One static pool exists per record type T, so the name counts only on the first call for that
  // type. Records are constructed in place in the memory from alloc and handed back without a
  // destructor call.
  static typed_pool pool(name, sizeof(T), 512);
  return pool;
}
typed_pool& constraint_pool() { return pool_of<constraint_typ>("constraint_typ"); }
typed_pool& set_pool() { return pool_of<constraint_set_typ>("constraint_set_typ"); }
typed_pool& wire_rule_pool() { return pool_of<wire_set_rule_typ>("wire_set_rule_typ"); }
typed_pool& term_rule_pool() { return pool_of<term_set_rule_typ>("term_set_rule_typ"); }
typed_pool& link_pool() { return pool_of<constraint_link_typ>("constraint_link_typ"); }
typed_pool& set_link_pool() { return pool_of<constraint_set_link_typ>("constraint_set_link_typ"); }

// Head of the list of constraints, threaded through next. make_constraint pushes at this end, so
// the newest comes first until relink_constraints sets another order.
constraint_typ* constraint_list = nullptr;
// Head of the list that threads the set links of different wires together through chain. A link
// taken off its wire stays here until free_all_set_links returns it to the pool.
constraint_set_link_typ* set_link_chain = nullptr;

// The constraint chains of design objects, and the set links and marks of
// wires, kept beside the records they belong to.
std::unordered_map<const void*, constraint_link_typ*>& chains() {
  // The key is the bare address of the object, so an entry has to go when its object does, or a
  // later object at the same address would inherit the chain.
  static std::unordered_map<const void*, constraint_link_typ*> m;
  return m;
}
// The links run through next, newest first, while the same records also stand on the global chain.
// The marks are the bits of wire_constraint_marks that mark_constraint_wires sets.
struct wire_state {
  constraint_set_link_typ* links = nullptr;
  uint8_t marks = 0;
};
std::unordered_map<const wire_typ*, wire_state>& wire_states() {
  static std::unordered_map<const wire_typ*, wire_state> m;
  return m;
}

// A pair of addresses: the holder is a group or a group set, and the member is a from-to or a
// group in it. One table can therefore serve both levels.
struct relative_key {
  const void* holder;
  const void* member;
  bool operator==(const relative_key& o) const { return holder == o.holder && member == o.member; }
};
struct relative_hash {
  size_t operator()(const relative_key& k) const {
    // The holder's hash is multiplied before the two are joined, so swapping holder and member
    // normally gives another value.
    return std::hash<const void*>()(k.holder) * 31u ^ std::hash<const void*>()(k.member);
  }
};
std::unordered_map<relative_key, relative_entry, relative_hash>& relatives() {
  static std::unordered_map<relative_key, relative_entry, relative_hash> m;
  return m;
}

// The from-tos made between a driver and a load for arc rules, with the
// temporary groups that match them; they go with the constraints.
std::unordered_set<guide_typ*>& virtual_fromtos() {
  static std::unordered_set<guide_typ*> s;
  return s;
}

bool stale_mark = true;
bool model_changed = false;
length_limit_notice router_notice = nullptr;

// Does nothing until a notice has been set. Callers pass kHsUnset for the values that do not
// apply: a total rule sends max and min, a match rule sends only the tolerance.
void notify(void* object, int kind, int32_t max, int32_t min, int32_t tolerance) {
  if (router_notice) router_notice(object, kind, max, min, tolerance);
}

// Pushes at the front, so find_object_rule meets the newest constraint of an object first. For an
// object without a chain the map lookup creates an empty head, which then ends the new list.
void link_constraint(const void* object, constraint_typ* c) {
  auto* l = new (link_pool().alloc()) constraint_link_typ;
  constraint_link_typ*& head = chains()[object];
  l->constraint = c;
  l->next = head;
  head = l;
}

// Frees the link records and the map entry, but not the constraints they point to. Those have to
// be freed separately, as free_object_constraints does before it calls this.
void free_chain_of(const void* object) {
  auto it = chains().find(object);
  if (it == chains().end()) return;
  for (constraint_link_typ* l = it->second; l;) {
    constraint_link_typ* next = l->next;
    link_pool().free(l);
    l = next;
  }
  chains().erase(it);
}

// Unlinks the constraint from the global list and frees it with its sets.
void free_constraint_deep(constraint_typ* c) {
  // A pointer to the link, not to the node, is walked, so removing the head needs no special case.
  for (constraint_typ** pp = &constraint_list; *pp; pp = &(*pp)->next)
    if (*pp == c) {
      *pp = c->next;
      break;
    }
  // The wires forget their links to the sets that go.
  for (constraint_set_typ* s = c->sets; s; s = s->next)
    for (wire_set_rule_typ* w = s->wires; w; w = w->next) {
      auto it = wire_states().find(w->wire);
      if (it == wire_states().end()) continue;
      // The link is only unhooked from the wire. Its record still stands on the global chain, and
      // freeing it here would leave that chain running through dead memory.
      for (constraint_set_link_typ** pl = &it->second.links; *pl;)
        if ((*pl)->set == s) *pl = (*pl)->next;
        else pl = &(*pl)->next;
    }
  // The next pointer is read before the set goes back to the pool. The sets may go only now,
  // because the loop above still walked their wire lists.
  for (constraint_set_typ* s = c->sets; s;) {
    constraint_set_typ* next = s->next;
    free_constraint_set(s, true);
    s = next;
  }
  constraint_pool().free(c);
}

bool user_fromto(const guide_typ* g) { return (g->flags & guide_flags::kFromTo) != 0; }

// Multiplies in double, so a large product is caught before the cast to 32 bits could overflow,
// and becomes unbounded. A reference of 1001 with ratio 1.5 gives 1501.5, stored as 1501.
int32_t ratio_limit(int32_t reference, double ratio) {
  const double v = static_cast<double>(reference) * ratio;
  if (v >= 2147483647.0) return kHsUnbounded;
  return static_cast<int32_t>(v);  // truncated toward zero
}

// Fills unset limits from the ratios of the rule.
void apply_ratios(method_limits& l, int32_t reference) {
  // A limit given as a value wins over its ratio. With max unset, a max_ratio of 1.5 and a
  // reference of 2000, max becomes 3000, whereas a max of 2500 would have stayed.
  if (hs_value_unset(l.max) && ratio_given(l.max_ratio)) l.max = ratio_limit(reference, l.max_ratio);
  if (hs_value_unset(l.min) && ratio_given(l.min_ratio)) l.min = ratio_limit(reference, l.min_ratio);
}

// An unset value counts as absent, not as a number, so the result is unset only when both
// arguments are.
int32_t max_of(int32_t a, int32_t b) {
  if (hs_value_unset(a)) return b;
  if (hs_value_unset(b)) return a;
  return a > b ? a : b;
}

// -- collecting wires and terminals --------------------------------------------------------

struct collector {
  // Fills one set through tail pointers, which keeps wires and terminals in the order found. The
  // two hash sets drop repeats, and the first visit decides the inSet and paired flags, so callers
  // have to add an object's own wires before those of its partner.
  constraint_set_typ* set;
  std::unordered_set<const wire_typ*> wires;
  std::unordered_set<const term_typ*> terms;
  wire_set_rule_typ** wire_tail;
  term_set_rule_typ** term_tail;

  // Moves the tails to the ends of the lists already in the set, so new records are appended. The
  // hash sets start empty and do not know those earlier records.
  explicit collector(constraint_set_typ* s) : set(s), wire_tail(&s->wires), term_tail(&s->terms) {
    while (*wire_tail) wire_tail = &(*wire_tail)->next;
    while (*term_tail) term_tail = &(*term_tail)->next;
  }
  void term(term_typ* t, bool in_set, bool paired) {
    // insert reports whether the terminal is new. Wires that meet at a terminal would otherwise
    // list it once per wire.
    if (!t || !terms.insert(t).second) return;
    auto* r = new (term_rule_pool().alloc()) term_set_rule_typ;
    r->term = t;
    r->inSet = in_set;
    r->paired = paired;
    *term_tail = r;
    term_tail = &r->next;
  }
  void wire(wire_typ* w, bool in_set, bool paired) {
    if (!w) return;
    // These tests come before the insert, so a rejected wire leaves neither a rule record nor
    // terminals. Fixed wires without routing, hidden or deleted wires and wires missing an end are
    // passed over.
    if (w->fixed() && w->isUnrouted()) return;
    if (w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED) return;
    if (!w->from || !w->to) return;
    if (!wires.insert(w).second) return;
    auto* r = new (wire_rule_pool().alloc()) wire_set_rule_typ;
    r->wire = w;
    r->inSet = in_set;
    r->paired = paired;
    r->adjustable = (w->attributes & wire_attr::kProtect) != 0;
    r->unrouted = w->isUnrouted();
    *wire_tail = r;
    wire_tail = &r->next;
    // The two ends take the flags of the wire that first brings them in.
    term(w->from, in_set, paired);
    term(w->to, in_set, paired);
  }
  // A null from-to gives an empty path, so nothing is added.
  void path(const guide_typ* g, bool in_set, bool paired) {
    for (const link_typ* l = g ? g->path : nullptr; l; l = l->next) wire(static_cast<wire_typ*>(l->item), in_set, paired);
  }
  // The wires between the two ends of a from-to made for arc rules.
  void virtual_fromto(const guide_typ* g) {
    // The list of links is made for this call and has to be freed here. The wires it names belong
    // to the design and stay.
    link_typ* between = wires_between_terms(g->from, g->to, false);
    for (const link_typ* l = between; l; l = l->next) wire(static_cast<wire_typ*>(l->item), true, false);
    free_links(between);
  }
  // The from-to's own path goes first with inSet true. The partner's path follows with inSet
  // false, so a wire found in both keeps counting for this from-to.
  void fromto(const guide_typ* g) {
    const guide_typ* partner = paired_guide(g);
    path(g, true, partner != nullptr);
    if (partner) path(partner, false, true);
  }
  void group(const fromto_group_typ* grp) {
    for (const link_typ* l = grp->members; l; l = l->next) {
      // Members without a from-to and excluded from-tos are passed over, so a group of only such
      // members ends with an empty set.
      auto* m = static_cast<const group_member_typ*>(l->item);
      if (!m || !m->fromto || guide_excluded(m->fromto)) continue;
      fromto(m->fromto);
    }
  }
  // Takes the paths of user from-tos first, then the partner net's wires, then what is left of the
  // net. Since the first visit fixes the flags, a wire on a paired from-to stays marked paired
  // even though the last pass offers it again as unpaired.
  void net(const net_typ* n) {
    const net_typ* partner_net = dp_differential_net_partner(n);
    for (const guide_typ* g = n->first_guides; g; g = g->next) {
      if (guide_excluded(g) || !user_fromto(g)) continue;
      // With a partner net the pairing of single from-tos is not looked up: its wires are added as
      // a whole below.
      const guide_typ* partner = partner_net ? nullptr : paired_guide(g);
      path(g, true, partner_net || partner);
      if (partner) path(partner, false, true);
    }
    if (partner_net)
      for (wire_typ* w = partner_net->first_wire; w; w = w->next_in_net) wire(w, false, true);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) wire(w, true, partner_net != nullptr);
  }
};

// Asks the method for the reference value of a member, with a function per kind of object. A
// missing record, object or function gives 0, which raises no cap in collect_member_set.
int32_t member_reference(int method, void* object, int kind) {
  const method_record* m = method_record_of(method);
  if (!m || !object) return 0;
  switch (kind) {
    case CK_FROMTO:
    case CK_VIRTUAL_FROMTO:
      return m->fromto_value ? m->fromto_value(static_cast<guide_typ*>(object)) : 0;
    case CK_GROUP:
      return m->group_value ? m->group_value(static_cast<fromto_group_typ*>(object)) : 0;
    case CK_NET:
      return m->net_value ? m->net_value(static_cast<net_typ*>(object)) : 0;
    default:
      return 0;
  }
}

// Reads the method's include-pins property from the object. A negative property number means the
// method has none, and an unset, zero or negative value counts as no.
bool member_includes_pins(int method, void* object, int kind) {
  const method_record* m = method_record_of(method);
  if (!m || m->include_pins_property < 0) return false;
  int32_t v = kHsUnset, v2;
  switch (kind) {
    case CK_FROMTO:
    case CK_VIRTUAL_FROMTO:
      hs_prop_of_fromto(static_cast<guide_typ*>(object), m->include_pins_property, &v, &v2);
      break;
    case CK_GROUP:
      hs_prop_of_group(static_cast<fromto_group_typ*>(object), m->include_pins_property, &v, &v2);
      break;
    case CK_NET:
      hs_prop_of_net(static_cast<net_typ*>(object), m->include_pins_property, &v, &v2);
      break;
    default:
      break;
  }
  return !hs_value_unset(v) && v > 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

constraint_typ* make_constraint(constraint_set_typ* sets, void* object, int kind, int method, int rule,
                                hs_rule_typ* source, int32_t max, int32_t min, int ok, int adjusting, int matching,
                                int averaging) {
  // The new constraint is put on the global list only. The caller still has to call
  // link_constraint, or find_object_rule will not see it and a later build makes a second one.
  auto* c = new (constraint_pool().alloc()) constraint_typ;
  c->sets = sets;
  c->object = object;
  c->objectKind = kind;
  c->method = static_cast<int8_t>(method);
  c->rule = static_cast<int8_t>(rule);
  c->source = source;
  c->max = max;
  c->min = min;
  c->ok = static_cast<uint8_t>(ok);
  c->adjusting = static_cast<uint8_t>(adjusting);
  c->matching = matching;
  c->averaging = static_cast<uint8_t>(averaging);
  c->next = constraint_list;
  constraint_list = c;
  return c;
}

// The set gets its back pointer to the constraint but is not hooked into the constraint's list.
// That is left to the caller, through append_set.
constraint_set_typ* make_constraint_set(constraint_typ* constraint, constraint_set_typ* next, void* object,
                                        int kind) {
  auto* s = new (set_pool().alloc()) constraint_set_typ;
  s->constraint = constraint;
  s->next = next;
  s->object = object;
  s->objectKind = kind;
  // The four limits start unset, so a value of 0 stored later can be told from no limit.
  s->upper = s->lower = s->relative_max = s->relative_min = kHsUnset;
  return s;
}

// Empties the set but keeps the record itself. Both heads are cleared at the end, so the set can
// be filled again or freed a second time without meeting dead records.
void free_set_contents(constraint_set_typ* set) {
  for (wire_set_rule_typ* w = set->wires; w;) {
    wire_set_rule_typ* next = w->next;
    wire_rule_pool().free(w);
    w = next;
  }
  for (term_set_rule_typ* t = set->terms; t;) {
    term_set_rule_typ* next = t->next;
    term_rule_pool().free(t);
    t = next;
  }
  set->wires = nullptr;
  set->terms = nullptr;
}

// With deep false the wire and terminal records are left alone, and the caller must have taken or
// freed them before.
void free_constraint_set(constraint_set_typ* set, bool deep) {
  if (!set) return;
  if (deep) free_set_contents(set);
  set_pool().free(set);
}

constraint_typ* first_constraint() { return constraint_list; }

constraint_link_typ* constraint_chain_of(const void* object) {
  auto it = chains().find(object);
  return it == chains().end() ? nullptr : it->second;
}

// The method and the kind of constraint (total, match or relative) together pick one constraint on
// a chain.
constraint_typ* find_object_rule(constraint_link_typ* chain, int method, int matching) {
  for (constraint_link_typ* l = chain; l; l = l->next) {
    constraint_typ* c = l->constraint;
    // The first hit ends the search. If it is marked skip the answer is null, even when another
    // constraint further down would match.
    if (c && c->method == method && c->matching == matching) return c->skip ? nullptr : c;
  }
  return nullptr;
}

constraint_set_link_typ* wire_set_links(const wire_typ* wire) {
  auto it = wire_states().find(wire);
  return it == wire_states().end() ? nullptr : it->second.links;
}

uint8_t wire_constraint_mark_bits(const wire_typ* wire) {
  auto it = wire_states().find(wire);
  return it == wire_states().end() ? 0 : it->second.marks;
}

namespace {
// A freed wire leaves the sets it stood in and its record goes: the pool
// hands its address to the next wire, which would otherwise count in those
// sets and take the old wire's links and marks.
void forget_freed_wire(const wire_typ* wire) {
  auto it = wire_states().find(wire);
  if (it == wire_states().end()) return;
  // Only the head and marks go here. The link records are still on the global chain and are freed
  // with it.
  wire_states().erase(it);
  // The wire's own links may name sets already rebuilt, so the live sets
  // are searched.
  for (constraint_typ* c = constraint_list; c; c = c->next)
    for (constraint_set_typ* set = c->sets; set; set = set->next)
      for (wire_set_rule_typ** pw = &set->wires; *pw;) {
        // The pointer to the link moves on only when nothing was removed, so neighbouring records
        // of the same wire are taken out as well.
        if ((*pw)->wire == wire) {
          wire_set_rule_typ* gone = *pw;
          *pw = gone->next;
          wire_rule_pool().free(gone);
        } else {
          pw = &(*pw)->next;
        }
      }
}
}  // namespace

void push_wire_set_link(wire_typ* wire, constraint_set_typ* set) {
  // A static initializer runs once, so the hook is registered on the first link and not again.
  // Until then no wire has links that would need forgetting.
  static const bool watching = (add_wire_release_hook(forget_freed_wire), true);
  (void)watching;
  auto* l = new (set_link_pool().alloc()) constraint_set_link_typ;
  wire_state& st = wire_states()[wire];
  l->set = set;
  // The record joins two lists: next leads through the links of this wire, chain through the links
  // of the whole model.
  l->next = st.links;
  st.links = l;
  l->chain = set_link_chain;
  set_link_chain = l;
}

// Drops the head only: the records are still reachable over the global chain, and the marks stay
// as they are.
void clear_wire_set_links(wire_typ* wire) {
  auto it = wire_states().find(wire);
  if (it != wire_states().end()) it->second.links = nullptr;
}

// Wires may still hold heads into these records. Callers have to clear the wire states beforehand,
// or do so before a head is next read.
void free_all_set_links() {
  for (constraint_set_link_typ* l = set_link_chain; l;) {
    constraint_set_link_typ* next = l->chain;
    set_link_pool().free(l);
    l = next;
  }
  set_link_chain = nullptr;
}

int wire_length_error_mark(const wire_typ* wire) { return (wire->attributes & kWireLengthErrorAttr) ? 1 : 0; }

namespace {
// Unlike clear_wire_set_links this resets the marks too, so mark_constraint_wires can start
// counting from zero.
void clear_wire_state(wire_typ* w) {
  auto it = wire_states().find(w);
  if (it == wire_states().end()) return;
  it->second.links = nullptr;
  it->second.marks = 0;
}
}  // namespace

void set_wire_length_error(wire_typ* wire, int mark) {
  if (mark) wire->attributes |= kWireLengthErrorAttr;
  else wire->attributes &= static_cast<uint16_t>(~kWireLengthErrorAttr);
}

// snprintf cuts long names at the buffer size. A null object and an unknown kind both give
// "<undefined>".
void constraint_object_name(const void* object, int kind, char* buffer, size_t size) {
  if (!object) {
    std::snprintf(buffer, size, "<undefined>");
    return;
  }
  switch (kind) {
    case CK_FROMTO:
    case CK_VIRTUAL_FROMTO: {
      // The description is an allocated string that has to be freed here. It is padded to 20
      // columns, and "/V" marks a from-to made for arc rules.
      char* text = format_connection_description(static_cast<const guide_typ*>(object), 20, "", "");
      std::snprintf(buffer, size, "%-20s%s", text ? text : "", kind == CK_VIRTUAL_FROMTO ? "/V" : "");
      free_string(text);
      return;
    }
    case CK_GROUP: {
      auto* g = static_cast<const fromto_group_typ*>(object);
      const char* name = g->name ? g->name : "";
      size_t n = std::strlen(name);
      // The ending is cut only from groups with a kind bit, so a user group with such a name shows
      // in full. "CLK.match_arcs" has 14 characters, the ending has 11, and 3 are left: "CLK".
      if ((g->flags & group_flag_bits::kKindMask) && n >= 11 && std::strcmp(name + n - 11, ".match_arcs") == 0) n -= 11;
      std::snprintf(buffer, size, "%.*s", static_cast<int>(n), name);
      return;
    }
    case CK_GROUP_SET:
      std::snprintf(buffer, size, "%s", static_cast<const group_set_typ*>(object)->name);
      return;
    case CK_NET:
      std::snprintf(buffer, size, "%s", net_name(static_cast<const net_typ*>(object)));
      return;
    case CK_CLASS:
      std::snprintf(buffer, size, "%s", static_cast<const net_class_typ*>(object)->name);
      return;
    default:
      std::snprintf(buffer, size, "<undefined>");
  }
}

const char* constraint_kind_name(int kind) {
  switch (kind) {
    case CK_FROMTO: return "FROMTO";
    case CK_GROUP: return "GROUP";
    case CK_GROUP_SET: return "GROUP SET";
    case CK_NET: return "NET";
    case CK_CLASS: return "CLASS";
    case CK_VIRTUAL_FROMTO: return "FROMTO/v";
    default: return "";
  }
}

void constraint_title(const constraint_typ* c, char* buffer, size_t size) {
  char name[256];
  constraint_object_name(c->object, c->objectKind, name, sizeof name);
  // A nonzero matching value reads "Match". From-to titles do not use this word and say "Total"
  // directly.
  const char* kind = c->matching ? "Match" : "Total";
  const char* method = method_name(c->method);
  switch (c->objectKind) {
    case CK_FROMTO:
    case CK_VIRTUAL_FROMTO: std::snprintf(buffer, size, "Guide (%s) Total %s", name, method); return;
    case CK_GROUP: std::snprintf(buffer, size, "Group (%s) %s %s", name, kind, method); return;
    case CK_GROUP_SET: std::snprintf(buffer, size, "Grpset (%s) %s %s", name, kind, method); return;
    case CK_NET: std::snprintf(buffer, size, "Net (%s) %s %s", name, kind, method); return;
    case CK_CLASS: std::snprintf(buffer, size, "Class (%s) %s %s", name, kind, method); return;
    default: std::snprintf(buffer, size, "<undefined>");
  }
}

relative_entry::relative_entry() : delta(kHsUnset), tolerance(kHsUnset) {}

// Finds the entry of a from-to in a group, or makes one when asked. The pointer leads into the
// table and holds until that entry is erased, since inserting others does not move the elements of
// an unordered_map.
relative_entry* relative_of_fromto(const fromto_group_typ* group, const guide_typ* fromto, bool make) {
  auto it = relatives().find({group, fromto});
  if (it != relatives().end()) return &it->second;
  // Membership is tested only before a new entry is made. An entry already stored is returned even
  // if the from-to has since left the group.
  if (!make || !fromto_in_group(fromto, group)) return nullptr;
  return &relatives()[{group, fromto}];
}

// The same lookup one level up, with the group set as holder and the group as member.
relative_entry* relative_of_group(const group_set_typ* set, const fromto_group_typ* group, bool make) {
  auto it = relatives().find({set, group});
  if (it != relatives().end()) return &it->second;
  if (!make || !group_in_set(set, group)) return nullptr;
  return &relatives()[{set, group}];
}

void forget_relative_entries() { relatives().clear(); }

// Returns copies, so they outlive forget_relative_entries and can be handed to
// put_back_relative_entries later. The order follows the hash table and means nothing.
relative_entries relative_entries_of(const void* holder) {
  relative_entries out;
  for (const auto& [key, entry] : relatives())
    if (key.holder == holder) out.emplace_back(key.member, entry);
  return out;
}

// The holder's present entries go first, so members that were added after the copy was taken do
// not survive. Entries of other holders are untouched.
void put_back_relative_entries(const void* holder, const relative_entries& saved) {
  for (auto it = relatives().begin(); it != relatives().end();) {
    if (it->first.holder == holder) it = relatives().erase(it);
    else ++it;
  }
  for (const auto& [member, entry] : saved) relatives()[{holder, member}] = entry;
  mark_constraints_changed();
}

// ---------------------------------------------------------------------------------------------
// Building

// A rule stored or changed: the model is built again before it is next
// asked, or a check after "rule net ... (length ...)" counts the old rules.
void mark_constraints_changed() {
  stale_mark = true;
  model_changed = true;
}

// Constraints keep a bare pointer to the rule entry they came from. This has to run when an entry
// goes away, or source would point to a freed rule.
void forget_constraint_source(const hs_rule_typ* entry) {
  for (constraint_typ* c = constraint_list; c; c = c->next)
    if (c->source == entry) c->source = nullptr;
}
bool constraint_model_changed() { return model_changed; }
void set_constraint_model_changed(bool on) { model_changed = on; }
void set_length_limit_notice(length_limit_notice notice) { router_notice = notice; }

namespace {

}  // namespace

// Makes and fills one set for a member. The set comes back unattached and the caller appends it,
// but the constraint's cap may already have been raised.
constraint_set_typ* collect_member_set(constraint_typ* c, void* member, int kind) {
  constraint_set_typ* s = make_constraint_set(c, nullptr, member, kind);
  collector col(s);
  switch (kind) {
    case CK_FROMTO: col.fromto(static_cast<guide_typ*>(member)); break;
    case CK_VIRTUAL_FROMTO: col.virtual_fromto(static_cast<guide_typ*>(member)); break;
    case CK_GROUP: col.group(static_cast<fromto_group_typ*>(member)); break;
    case CK_NET: col.net(static_cast<net_typ*>(member)); break;
    default: break;
  }
  s->reference = member_reference(c->method, member, kind);
  s->include_pins = member_includes_pins(c->method, member, kind);
  // The cap is one and a half times the longest reference seen so far. Members of 1000 and 800
  // give 1500 and 1200, so the cap ends at 1500, whatever their order.
  const int32_t cap = static_cast<int32_t>(1.5 * s->reference);
  if (cap > c->cap) c->cap = cap;
  return s;
}

length_limit_notice current_length_notice() { return router_notice; }
// Replaces the marks instead of adding to them, and makes a state for a wire that had none. The
// wire's links are kept.
void store_wire_marks(wire_typ* wire, uint8_t marks) { wire_states()[wire].marks = marks; }

namespace {

// Appends a set so that the sets keep the members' order.
void append_set(constraint_typ* c, constraint_set_typ* s) {
  // Walks to the end for each append, which leaves the list in the order the members were offered.
  constraint_set_typ** tail = &c->sets;
  while (*tail) tail = &(*tail)->next;
  *tail = s;
}

// Corners can be cut diagonally: the diagonal cost is below 2048 or the
// diagonal mode is on.
bool diagonals_possible() {
  // A negative diagonal cost does not count as cheap: the cost has to lie from 0 to 2047, unless
  // the mode allows diagonals by itself.
  return (route_controls.diagonal_cost >= 0 && route_controls.diagonal_cost < 2048) || settings.diagonal_mode > 0;
}

// Needs a set maximum below the reference. With a reference of 2000, a max of 1800 can qualify but
// 2000 or 3000 cannot. Paired objects are ruled out.
bool miter_applies(const constraint_typ* c, int32_t reference, bool paired) {
  return !hs_value_unset(c->max) && diagonals_possible() && !paired && get_ctrl_value("length_miter") > 0 &&
         c->max < reference;
}

hs_rule_typ* rule_list(const rule_typ* r) { return hs_rule_list_of(r); }

// For a match the tolerance is kept in max. The cap is raised to it when needed but not lowered,
// and an unset tolerance leaves the cap alone.
void store_tolerance(constraint_typ* c, int32_t tolerance) {
  c->max = tolerance;
  if (!hs_value_unset(tolerance) && tolerance > c->cap) c->cap = tolerance;
}

// Gives 0 for a constraint without sets, so a ratio then yields a tolerance of 0.
int32_t largest_reference(const constraint_typ* c) {
  int32_t best = 0;
  for (const constraint_set_typ* s = c->sets; s; s = s->next) best = std::max(best, s->reference);
  return best;
}

// The tolerance of a match rule: as given, or its ratio of the base.
int32_t match_tolerance(const method_limits& l, int32_t base) {
  return hs_value_unset(l.max) && ratio_given(l.max_ratio) ? ratio_limit(base, l.max_ratio) : l.max;
}
// Two thirds of the cap: the longest member with nothing routed.
int32_t cap_base(const constraint_typ* c) { return static_cast<int32_t>(c->cap * 2.0 / 3.0); }

// An existing match takes its rule again: the window restarts at
// [0, tolerance] once the object's sets are collected afresh.
void retune_match(constraint_typ* c, const method_limits& l, bool by_reference) {
  // The order matters: the sets are refreshed first, because a tolerance given as a ratio is taken
  // from the references or the cap that belong to them.
  c->min = c->max = 0;
  model_changed = true;
  refresh_object_constraints(c->object, c->objectKind, true);
  store_tolerance(c, match_tolerance(l, by_reference ? largest_reference(c) : cap_base(c)));
}

// A new match with its sets made: its tolerance, and the router told.
void finish_new_match(constraint_typ* c, const method_limits& l, bool by_reference) {
  // Has to come after the sets are appended. Before that both the largest reference and the cap
  // would leave out members, and a ratio would give too small a tolerance.
  store_tolerance(c, match_tolerance(l, by_reference ? largest_reference(c) : cap_base(c)));
  model_changed = true;
  notify(c->object, c->objectKind, kHsUnset, kHsUnset, c->max);
}

}  // namespace

bool is_virtual_fromto(const guide_typ* fromto) {
  // The cast only fits the key type of the set. The from-to is looked up by address and not
  // changed.
  return virtual_fromtos().count(const_cast<guide_typ*>(fromto)) != 0;
}

namespace {

// 1 for a driver, 2 for a load: the pin's "signal_direction" ("o..." or
// "i...") or, without one, its source and load roles.
int signal_role(term_typ* t) {
  if (t->node() != PIN && t->node() != SMD) return 0;
  property_value_text v;
  int kind = 0, object_kind = PROP_COMPONENT_PIN;
  if (find_object_property(t, &object_kind, "signal_direction", &v, &kind, false) == 0 && !v.text.empty()) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(v.text[0])));
    // A property that is present decides alone: "Output" gives 1 and "input" gives 2, while a text
    // starting with another letter gives 0 without a look at the pin's roles.
    return c == 'o' ? 1 : c == 'i' ? 2 : 0;
  }
  if (t->pin_type & term_pin_type::kSource) return 1;
  if (t->pin_type & term_pin_type::kLoad) return 2;
  return 0;
}

std::vector<std::pair<term_typ*, term_typ*>> driver_load_pairs(const net_typ* n) {
  // Pairs each driver with each load, driver by driver. Two drivers and three loads give six
  // pairs, and a net lacking either side gives none.
  std::vector<term_typ*> drivers, loads;
  for (term_typ* t = n->first_term; t; t = t->pterm) {
    const int role = signal_role(t);
    if (role == 1) drivers.push_back(t);
    else if (role == 2) loads.push_back(t);
  }
  std::vector<std::pair<term_typ*, term_typ*>> pairs;
  for (term_typ* d : drivers)
    for (term_typ* l : loads) pairs.emplace_back(d, l);
  return pairs;
}

// A from-to of the net's second list between a driver and a load, with a
// rule of its own holding the slot's limits (none for slot -1).
guide_typ* make_arc_fromto(net_typ* n, term_typ* driver, term_typ* load, int method, int slot, const method_limits& l) {
  guide_typ* g = add_direct_guide(n, driver, load);
  // Without this flag user_fromto is false, so the collector does not take it for a user from-to
  // when it gathers a net.
  g->flags &= ~guide_flags::kFromTo;
  // The from-to gets a rule of its own because the slot's limits are stored in it.
  // free_virtual_fromtos destroys that rule again.
  g->own_rule = clone_rule(nullptr);
  if (slot >= 0) {
    hs_rule_store(g->own_rule, method, slot, l, 3);
    hs_rule_prune(g->own_rule);
  }
  virtual_fromtos().insert(g);
  return g;
}

group_typ* make_arc_group(const char* owner, uint32_t kind, int method, const method_limits& l) {
  // A null owner is treated as an empty name. The ending is the one constraint_object_name cuts
  // off for display.
  group_typ* g = make_group((std::string(owner ? owner : "") + ".match_arcs").c_str());
  // The old kind and the deleted mark are cleared before the new kind goes in. With the deleted
  // mark left on, the group pass of length_control would pass over this group.
  g->flags = (g->flags & ~(group_flag_bits::kKindMask | group_flag_bits::kDeleted)) | kind;
  if (!g->rule) g->rule = clone_rule(nullptr);
  hs_rule_store(g->rule, method, SLOT_MATCH_FROMTO, l, 3);
  hs_rule_prune(g->rule);
  return g;
}

void free_virtual_fromtos() {
  // Each from-to is taken out of its net's list and its groups before it is freed, so neither
  // keeps a pointer to it. The table is cleared after the loop, as erasing inside would break the
  // iteration.
  for (guide_typ* g : virtual_fromtos()) {
    remove_second_list_guide(g->owner, g);
    remove_fromto_from_groups(g);
    destroy_rule(g->own_rule);
    g->own_rule = nullptr;
    free_guide(g);
  }
  virtual_fromtos().clear();
}

}  // namespace

// Handles the total limit of one from-to for the methods that can measure from-tos. An existing
// constraint takes the new limits and is refreshed, so a second call does not add a duplicate.
void build_fromto_constraints(guide_typ* f) {
  if (!f) return;
  for (int m = 0; m < kMethodCount; ++m) {
    const method_record* rec = method_record_of(m);
    if (!rec || !rec->fromto_value) continue;
    method_limits l;
    hs_rule_of_fromto(f, m, SLOT_LIMIT, &l);
    if (!l.any()) continue;  // no rule, or one whose values were all cleared
    const int32_t reference = rec->fromto_value(f);
    // Ratios have to be resolved before the limits are copied into the constraint, which holds
    // plain values only.
    apply_ratios(l, reference);
    constraint_typ* c = find_object_rule(constraint_chain_of(f), m, kTotalConstraint);
    if (c) {
      c->max = l.max, c->min = l.min;
      refresh_fromto_constraints(f, nullptr, true);
    } else {
      // When the from-to has no rule list of its own, the first group membership with one supplies
      // the source.
      hs_rule_typ* source = rule_list(f->own_rule);
      if (!source)
        for (const link_typ* k = f->memberships; k && !source; k = k->next)
          if (auto* mem = static_cast<const group_member_typ*>(k->item); mem && mem->group)
            source = rule_list(mem->group->rule);
      const bool virt = is_virtual_fromto(f);
      const int kind = virt ? CK_VIRTUAL_FROMTO : CK_FROMTO;
      c = make_constraint(nullptr, f, kind, m, virt ? 1 : SLOT_LIMIT, source, l.max, l.min, 0, 0, kTotalConstraint, 1);
      // The constraint exists before its set is collected because collecting reads its method and
      // raises its cap.
      link_constraint(f, c);
      append_set(c, collect_member_set(c, f, kind));
      notify(f, kind, l.max, l.min, kHsUnset);
    }
    // Worked out for new and existing constraints alike, since the limits or the reference may
    // have changed.
    c->miter = miter_applies(c, reference, paired_guide(f) != nullptr);
  }
}

// Handles three rules per method: the total of the group, the match among its from-tos and the
// relative rule. The match and relative constraints get one set per from-to, the total gets one
// set for the whole group.
void build_group_constraints(fromto_group_typ* g) {
  if (!g) return;
  for (int m = 0; m < kMethodCount; ++m) {
    const method_record* rec = method_record_of(m);
    if (!rec || !rec->group_value) continue;
    // Counts the from-tos that can take part. Match and relative constraints are made only for two
    // or more, as a single one has nothing to be compared with.
    int members = 0;
    for (const link_typ* k = g->members; k; k = k->next)
      if (auto* mem = static_cast<const group_member_typ*>(k->item); mem && mem->fromto && !guide_excluded(mem->fromto))
        ++members;
    method_limits l;
    if (hs_rule_of_group(g, m, SLOT_TOTAL, &l) && l.any()) {
      const int32_t reference = rec->group_value(g);
      apply_ratios(l, reference);
      constraint_typ* c = find_object_rule(constraint_chain_of(g), m, kTotalConstraint);
      if (c) {
        c->max = l.max, c->min = l.min;
        refresh_group_constraints(g, nullptr, nullptr, true);
      } else {
        c = make_constraint(nullptr, g, CK_GROUP, m, SLOT_TOTAL, rule_list(g->rule), l.max, l.min, 0, 0,
                            kTotalConstraint, 1);
        link_constraint(g, c);
        append_set(c, collect_member_set(c, g, CK_GROUP));
        notify(g, CK_GROUP, l.max, l.min, kHsUnset);
      }
      c->miter = miter_applies(c, reference, false);
    }
    if (hs_rule_of_group(g, m, SLOT_MATCH_FROMTO, &l) && l.any()) {
      constraint_typ* c = find_object_rule(constraint_chain_of(g), m, kMatchConstraint);
      int32_t tolerance = l.max;
      if (c) {
        retune_match(c, l, true);
      } else if (members > 1) {
        // Created with a window of zero to zero. The real window needs the references of the
        // members and is set once their sets exist.
        c = make_constraint(nullptr, g, CK_GROUP, m, SLOT_MATCH_FROMTO, rule_list(g->rule), 0, 0, 0, 0,
                            kMatchConstraint, 1);
        link_constraint(g, c);
        int32_t largest_min = kHsUnset;
        for (const link_typ* k = g->members; k; k = k->next) {
          auto* mem = static_cast<const group_member_typ*>(k->item);
          if (!mem || !mem->fromto || guide_excluded(mem->fromto)) continue;
          constraint_set_typ* s =
              collect_member_set(c, mem->fromto, is_virtual_fromto(mem->fromto) ? CK_VIRTUAL_FROMTO : CK_FROMTO);
          append_set(c, s);
          method_limits own;
          // Looks only at the member's own rule, not at limits it gets from elsewhere. A ratio is
          // resolved against that member's reference before the minimums are compared.
          if (hs_rule_find(mem->fromto->own_rule, m, SLOT_LIMIT, &own)) {
            apply_ratios(own, s->reference);
            largest_min = max_of(largest_min, own.min);
          }
        }
        tolerance = match_tolerance(l, largest_reference(c));
        c->min = 0;
        store_tolerance(c, tolerance);
        // A minimum of some member lifts the window: with a largest minimum of 5000 and a
        // tolerance of 200 it becomes 4800 to 5000, and the cap is raised to at least 5000. A
        // minimum within the tolerance leaves the window at zero to the tolerance.
        if (!hs_value_unset(largest_min) && !hs_value_unset(tolerance) && largest_min > tolerance) {
          c->min = largest_min - tolerance;
          c->max = largest_min;
          if (c->cap < largest_min) c->cap = largest_min;
        }
        model_changed = true;
        notify(g, CK_GROUP, kHsUnset, kHsUnset, c->max);
      }
    }
    // An existing relative constraint is left as it is, for there are no limits to copy into it.
    // The deltas and tolerances of the members live in the relatives table.
    if (hs_rule_of_group(g, m, SLOT_RELATIVE, &l) && l.any() && members > 1 &&
        !find_object_rule(constraint_chain_of(g), m, kRelativeConstraint)) {
      constraint_typ* c = make_constraint(nullptr, g, CK_GROUP, m, SLOT_RELATIVE, rule_list(g->rule), 0, 0, 0, 0,
                                          kRelativeConstraint, 1);
      link_constraint(g, c);
      for (const link_typ* k = g->members; k; k = k->next) {
        auto* mem = static_cast<const group_member_typ*>(k->item);
        if (mem && mem->fromto && !guide_excluded(mem->fromto)) append_set(c, collect_member_set(c, mem->fromto, CK_FROMTO));
      }
      model_changed = true;
    }
  }
}

// Works like the group build one level up: the members are whole groups, with one set for each. It
// asks for group_value, since that is what measures a member.
void build_group_set_constraints(group_set_typ* s) {
  if (!s) return;
  for (int m = 0; m < kMethodCount; ++m) {
    const method_record* rec = method_record_of(m);
    if (!rec || !rec->group_value) continue;
    method_limits l;
    if (hs_rule_of_group_set(s, m, SLOT_MATCH_GROUP, &l) && l.any()) {
      constraint_typ* c = find_object_rule(constraint_chain_of(s), m, kMatchConstraint);
      if (c) {
        retune_match(c, l, false);
      } else {
        // The limit passed here is provisional. finish_new_match replaces it with the tolerance
        // once the groups' sets have been appended.
        c = make_constraint(nullptr, s, CK_GROUP_SET, m, SLOT_MATCH_GROUP, rule_list(s->rule), l.max, 0, 0, 0,
                            kMatchConstraint, 1);
        link_constraint(s, c);
        for (const link_typ* k = s->groups; k; k = k->next)
          append_set(c, collect_member_set(c, k->item, CK_GROUP));
        finish_new_match(c, l, true);
      }
    }
    if (hs_rule_of_group_set(s, m, SLOT_RELATIVE_GROUP, &l) && l.any() &&
        !find_object_rule(constraint_chain_of(s), m, kRelativeConstraint)) {
      constraint_typ* c = make_constraint(nullptr, s, CK_GROUP_SET, m, SLOT_RELATIVE_GROUP, rule_list(s->rule), 0, 0,
                                          0, 0, kRelativeConstraint, 1);
      link_constraint(s, c);
      for (const link_typ* k = s->groups; k; k = k->next) append_set(c, collect_member_set(c, k->item, CK_GROUP));
      model_changed = true;
      // Refreshed straight away, after the constraint is on the chain and has its sets.
      refresh_group_set_constraints(s, nullptr, nullptr, true);
    }
  }
}

namespace {
// The source of a net's rule: its own list, the class entry expanded for
// it, or the class list.
hs_rule_typ* net_rule_source(const net_typ* n) {
  // A net in several classes takes the first class that has a rule list. Within it an entry aimed
  // at this net wins over the head of the list.
  if (hs_rule_typ* own = rule_list(n->own_rule)) return own;
  for (const link_typ* l = n->classes; l; l = l->next) {
    auto* cls = static_cast<const net_class_typ*>(l->item);
    for (hs_rule_typ* e = rule_list(cls ? cls->rule : nullptr); e; e = e->next)
      if (e->target == n) return e;
    if (cls && rule_list(cls->rule)) return rule_list(cls->rule);
  }
  return nullptr;
}
}  // namespace

// Power nets get no constraints. Besides the net's total and the match among its from-tos, this
// expands arc rules into from-tos between drivers and loads when ic_mode_flag is set.
void build_net_constraints(net_typ* n) {
  if (!n || n->isPower()) return;
  for (int m = 0; m < kMethodCount; ++m) {
    const method_record* rec = method_record_of(m);
    if (!rec || !rec->net_value) continue;
    method_limits l;
    int source_kind = 0;
    if (hs_rule_of_net(n, m, SLOT_NET, &l, &source_kind) && l.any()) {
      int32_t reference = rec->net_value(n);
      // Take a net of 1000 in a class whose longest net is 4000: a max_ratio of 1.5 gives 6000,
      // not 1500. Limits given as plain values skip this search over the class.
      if (source_kind == 6 && (ratio_given(l.max_ratio) || ratio_given(l.min_ratio))) {
        // A class rule's ratio is taken of the class's longest net.
        int32_t largest = kHsUnset;
        for (const link_typ* k = n->classes; k; k = k->next)
          for (const link_typ* q = static_cast<net_class_typ*>(k->item)->nets; q; q = q->next)
            if (auto* other = static_cast<net_typ*>(q->item); other && !other->isPower())
              largest = max_of(largest, rec->net_value(other));
        // The larger reference is also the one miter_applies compares with further down.
        if (!hs_value_unset(largest)) reference = largest;
      }
      apply_ratios(l, reference);
      constraint_typ* c = find_object_rule(constraint_chain_of(n), m, kTotalConstraint);
      if (c) {
        c->max = l.max, c->min = l.min;
        refresh_net_constraints(n, nullptr, nullptr, true);
      } else {
        c = make_constraint(nullptr, n, CK_NET, m, SLOT_NET, net_rule_source(n), l.max, l.min, 0, 0, kTotalConstraint,
                            1);
        link_constraint(n, c);
        append_set(c, collect_member_set(c, n, CK_NET));
        notify(n, CK_NET, l.max, l.min, kHsUnset);
      }
      c->miter = miter_applies(c, reference, dp_differential_net_partner(n) != nullptr);
    }
    // The members here are the net's guides that are not excluded, whether or not they are user
    // from-tos.
    if (hs_rule_of_net(n, m, SLOT_MATCH_NET_FROMTOS, &l) && l.any()) {
      constraint_typ* c = find_object_rule(constraint_chain_of(n), m, kMatchConstraint);
      if (c) {
        retune_match(c, l, false);
      } else {
        c = make_constraint(nullptr, n, CK_NET, m, SLOT_MATCH_NET_FROMTOS, net_rule_source(n), 0, 0, 0, 0,
                            kMatchConstraint, 1);
        link_constraint(n, c);
        for (guide_typ* g = n->first_guides; g; g = g->next)
          if (!guide_excluded(g)) append_set(c, collect_member_set(c, g, CK_FROMTO));
        finish_new_match(c, l, false);
      }
    }
    // The arc rules below apply only in this mode, but the loop has to go on, as other methods may
    // still have net rules.
    if (!ic_mode_flag) continue;
    if (hs_rule_of_net(n, m, SLOT_ARC, &l) && l.any())
      for (const auto& [driver, load] : driver_load_pairs(n)) build_fromto_constraints(make_arc_fromto(n, driver, load, m, SLOT_LIMIT, l));
    if (hs_rule_of_net(n, m, SLOT_MATCH_ARC, &l) && l.any()) {
      // The from-tos are made with slot -1 and carry no limits of their own. The match rule sits
      // on the temporary group, so the group build compares them, and it makes a constraint only
      // if there are at least two.
      group_typ* g = make_arc_group(net_name(n), kArcGroupOfNet, m, l);
      for (const auto& [driver, load] : driver_load_pairs(n))
        add_fromto_to_group(g, make_arc_fromto(n, driver, load, m, -1, l));
      build_group_constraints(g);
    }
  }
}

// Makes the match among the nets of a class, with one set per net and power nets left out, and
// then the match among the arcs of those nets.
void build_class_constraints(net_class_typ* cls) {
  if (!cls) return;
  for (int m = 0; m < kMethodCount; ++m) {
    const method_record* rec = method_record_of(m);
    if (!rec || !rec->net_value) continue;
    method_limits l;
    if (!hs_rule_of_class(cls, m, SLOT_MATCH_NET, &l) || !l.any()) continue;
    constraint_typ* c = find_object_rule(constraint_chain_of(cls), m, kMatchConstraint);
    if (c) {
      retune_match(c, l, false);
      continue;
    }
    c = make_constraint(nullptr, cls, CK_CLASS, m, SLOT_MATCH_NET, rule_list(cls->rule), 0, 0, 0, 0, kMatchConstraint,
                        1);
    // Starts the cap from zero, so after the loop it reflects only the nets collected here.
    // finish_new_match takes a ratio from that cap.
    c->cap = 0;
    link_constraint(cls, c);
    for (const link_typ* k = cls->nets; k; k = k->next)
      if (auto* n = static_cast<net_typ*>(k->item); n && !n->isPower()) append_set(c, collect_member_set(c, n, CK_NET));
    finish_new_match(c, l, false);
  }
  if (!ic_mode_flag) return;
  for (int m = 0; m < kMethodCount; ++m) {
    method_limits l;
    if (!method_record_of(m) || !method_record_of(m)->net_value || !hs_rule_of_class(cls, m, SLOT_MATCH_CLASS_ARC, &l) ||
        !l.any())
      continue;
    // A single group gathers the driver and load pairs from the nets of the class, so arcs are
    // matched across nets and not just within one.
    group_typ* g = make_arc_group(cls->name, kArcGroupOfClass, m, l);
    for (const link_typ* k = cls->nets; k; k = k->next)
      if (auto* n = static_cast<net_typ*>(k->item); n && !n->isPower())
        for (const auto& [driver, load] : driver_load_pairs(n)) add_fromto_to_group(g, make_arc_fromto(n, driver, load, m, -1, l));
    build_group_constraints(g);
  }
}

// Expects wire states that were cleared before. Marks left from an earlier run would make a wire's
// first set look like its second.
void mark_constraint_wires() {
  namespace wm = wire_constraint_marks;
  for (constraint_typ* c = constraint_list; c; c = c->next) {
    const bool has_min = !hs_value_unset(c->min);
    const bool has_max = !hs_value_unset(c->max);
    // A constraint without limits gives its wires neither links nor marks.
    if (!has_min && !has_max) continue;
    for (constraint_set_typ* s = c->sets; s; s = s->next)
      for (wire_set_rule_typ* w = s->wires; w; w = w->next) {
        push_wire_set_link(w->wire, s);
        wire_state& st = wire_states()[w->wire];
        // The first set with a minimum gives kInMin, and a further one adds kInTwoMin. A third
        // changes nothing. Sets are counted, so two sets of the same constraint count as two. The
        // maximum works the same way.
        if (has_min) st.marks |= (st.marks & wm::kInMin) ? wm::kInTwoMin : wm::kInMin;
        if (has_max) st.marks |= (st.marks & wm::kInMax) ? wm::kInTwoMax : wm::kInMax;
      }
  }
}

namespace {
// Every wire forgets its set links and marks (the links themselves go
// through the global chain); entries of wires deleted since go as well.
void clear_all_wire_states() { wire_states().clear(); }

// Every object forgets its constraint chain.
void free_all_constraint_chains() {
  // Frees the links but not the constraints, so it serves callers that have already freed those.
  // The map is emptied after the loop, when its heads are dead.
  for (auto& [object, head] : chains())
    for (constraint_link_typ* l = head; l;) {
      constraint_link_typ* next = l->next;
      link_pool().free(l);
      l = next;
    }
  chains().clear();
}
}  // namespace

// Constraints go first, because freeing one still reads the wires' link records to unhook them.
// The states and then the records follow, and the temporary groups and from-tos come last, when no
// constraint refers to them.
void clear_all_constraints() {
  while (constraint_list) free_constraint_deep(constraint_list);
  clear_all_wire_states();
  free_all_set_links();
  free_all_constraint_chains();
  // The temporary arc-match groups are left out of the sweeping group
  // operations; they go with the constraints.
  for (group_typ* g = first_group(); g; g = g->next)
    if (g->flags & group_flag_bits::kKindMask) clear_group(g);
  free_virtual_fromtos();
  clear_all_wire_states();
}

// Builds the whole model afresh and evaluates it. Without limit or match rules, or with the
// length_control setting at 0, it only clears what is there.
void length_control(bool count_unrouted) {
  if ((!method_limit_rules_defined() && !method_match_rules_defined()) || get_ctrl_value("length_control") == 0) {
    if (constraint_list) clear_all_constraints();
    return;
  }
  // The old model goes completely, with the temporary arc groups and from-tos, so the net and
  // class builds below do not pile up a second lot.
  clear_all_constraints();
  net_iter it;
  for (net_class_typ* cls = first_class(); cls; cls = cls->next)
    if (!(cls->flags & class_flag_bits::kForgotten)) build_class_constraints(cls);
  for (net_typ* n = it.first(false); n; n = it.next()) build_net_constraints(n);
  for (group_set_typ* s = first_group_set(); s; s = s->next)
    if (!(s->flags & group_set_flag_bits::kDeleted)) build_group_set_constraints(s);
  // This also reaches the temporary arc groups made by the class and net builds. Their match
  // constraint is found on the chain and retuned, not made twice.
  for (group_typ* g = first_group(); g; g = g->next)
    if (!(g->flags & group_flag_bits::kDeleted)) build_group_constraints(g);
  for (net_typ* n = it.first(false); n; n = it.next()) {
    for (guide_typ* g = n->first_guides; g; g = g->next)
      if (user_fromto(g)) build_fromto_constraints(g);
    // The second list holds the from-tos made for arc rules. They lack the user flag, so they are
    // built without that test.
    for (guide_typ* g = n->second_guides; g; g = g->next) build_fromto_constraints(g);
  }
  // Runs once the sets are complete, since a set added later would not be linked to its wires.
  mark_constraint_wires();
  for (net_typ* n = it.first(false); n; n = it.next()) propagate_caps_from_net(n, kHsUnset);
  for (group_typ* g = first_group(); g; g = g->next) propagate_caps_from_group(g, kHsUnset);
  // Evaluation comes after the caps have been handed on from nets and groups, and the check of
  // single sets comes after evaluation.
  evaluate_all_constraints(count_unrouted);
  for (constraint_typ* c = constraint_list; c; c = c->next)
    for (constraint_set_typ* s = c->sets; s; s = s->next) check_constraint_set(s, true);
  stale_mark = true;
}

// Refreshes the sets of the constraints that exist, without looking up rules to make new ones. The
// argument is ignored.
void rebuildAllConstraints(bool) {
  net_iter it;
  for (net_typ* n = it.first(false); n; n = it.next()) {
    build_super(n);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) clear_wire_state(w);
  }
  // The wires' heads were cleared in the loop above, so no wire of those nets is left holding a
  // freed link.
  free_all_set_links();
  for (net_typ* n = it.first(false); n; n = it.next()) {
    for (guide_typ* g = n->first_guides; g; g = g->next)
      if (constraint_chain_of(g)) refresh_fromto_constraints(g, nullptr, true);
  }
  for (net_typ* n = it.first(false); n; n = it.next())
    for (guide_typ* g = n->second_guides; g; g = g->next)
      if (constraint_chain_of(g)) refresh_fromto_constraints(g, nullptr, true);
  for (group_typ* g = first_group(); g; g = g->next) refresh_group_constraints(g, nullptr, nullptr, true);
  for (group_set_typ* s = first_group_set(); s; s = s->next) refresh_group_set_constraints(s, nullptr, nullptr, true);
  for (net_typ* n = it.first(false); n; n = it.next()) refresh_net_constraints(n, nullptr, nullptr, true);
  for (net_class_typ* cls = first_class(); cls; cls = cls->next) refresh_class_constraints(cls, nullptr, nullptr, true);
  // The refreshed sets have new contents, so links and marks are made again from the clean states.
  mark_constraint_wires();
}

void free_object_constraints(const void* object) {
  // The loop may read the next link after the constraint is gone, because freeing a constraint
  // does not touch the chain of its object. The links themselves are freed afterwards.
  for (constraint_link_typ* l = constraint_chain_of(object); l; l = l->next) free_constraint_deep(l->constraint);
  free_chain_of(object);
}

// Unlike clear_all_constraints this frees the model's own records without touching wires, groups
// or from-tos, so it can run when the design objects no longer exist. It also drops the relative
// entries, which an ordinary clearing keeps.
void reset_constraint_model() {
  while (constraint_list) {
    constraint_typ* c = constraint_list;
    // The head moves on before the record is freed. The wires' links are not unhooked one by one,
    // as the whole table is emptied below.
    constraint_list = c->next;
    for (constraint_set_typ* s = c->sets; s;) {
      constraint_set_typ* next = s->next;
      free_constraint_set(s, true);
      s = next;
    }
    constraint_pool().free(c);
  }
  free_all_set_links();
  free_all_constraint_chains();
  wire_states().clear();
  relatives().clear();
  // The design that held the arc from-tos is gone with them.
  virtual_fromtos().clear();
  model_changed = false;
  stale_mark = true;
}

// The array must name each constraint to be kept exactly once. One that is left out drops off the
// list without being freed, and one named twice would close the list into a loop.
void relink_constraints(void** order, int count) {
  constraint_list = nullptr;
  // Pushing at the head from the back keeps the array's order: for A, B, C it pushes C, then B,
  // then A, and the list reads A, B, C. A count of 0 leaves it empty.
  for (int i = count - 1; i >= 0; --i) {
    auto* c = static_cast<constraint_typ*>(order[i]);
    c->next = constraint_list;
    constraint_list = c;
  }
}
