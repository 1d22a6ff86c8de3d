/*
 * Keeps linked lists of limits, keyed by method and slot, on the rules, and looks up, merges,
 * reports and writes them. Rules may share a list: the owner on the head entry tells whose it is,
 * and hs_rule_own_list makes a private copy before a change. Lookups for a net, group or from-to
 * start at the object's own rule and move to wider levels, taking the tightest limits among the
 * rules of one level. Reports and written clauses walk every method and slot key. Relative rules
 * also need their group or group set named beforehand through set_reported_relative_holders.
 */
#include "rules/method_rules.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/pin_electrical.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/assertions.h"
#include "runtime/pool.h"
#include "runtime/strings.h"

namespace {

typed_pool& rule_entry_pool() {
  static typed_pool pool("hs_rule_typ", sizeof(hs_rule_typ), 512);
  return pool;
}
hs_rule_typ* new_entry() { return new (rule_entry_pool().alloc()) hs_rule_typ; }
// A constraint that names the entry as its source forgets it first.
void free_entry(hs_rule_typ* e) {
  forget_constraint_source(e);
  rule_entry_pool().free(e);
}

// Both marks are raised when an entry is stored and lowered only by reset_method_rule_marks.
// Clearing or pruning a list does not lower them.
bool limit_rules_stored = false;
bool match_rules_stored = false;

// The holder whose relative members are listed. Where the members are walked, the group is tried
// first and the set only without a group.
const fromto_group_typ* reported_group = nullptr;
const group_set_typ* reported_set = nullptr;

method_limits limits_of(const hs_rule_typ* e) {
  method_limits l;
  l.max = e->max, l.min = e->min, l.max_ratio = e->max_ratio, l.min_ratio = e->min_ratio;
  return l;
}

// Looks the key up in each rule of a level and combines what they hold.
bool level(const std::vector<const rule_typ*>& rules, int method, int slot, method_limits* out) {
  // On a miss the output is left untouched, so a caller can try one level after another on the
  // same output.
  bool found = false;
  method_limits acc;
  for (const rule_typ* r : rules) {
    method_limits l;
    if (!hs_rule_find(r, method, slot, &l)) continue;
    // The first hit is taken as it stands, and later ones can only tighten it.
    if (!found) acc = l;
    else hs_rule_combine(&acc, l);
    found = true;
  }
  if (found) *out = acc;
  return found;
}

std::vector<const rule_typ*> class_rules(const net_typ* net) {
  std::vector<const rule_typ*> out;
  // Classes without a rule are skipped, so callers may use the pointers in the result unchecked.
  for (const link_typ* l = net ? net->classes : nullptr; l; l = l->next)
    if (auto* c = static_cast<const net_class_typ*>(l->item); c && c->rule) out.push_back(c->rule);
  return out;
}

std::vector<const rule_typ*> set_rules(const fromto_group_typ* g) {
  std::vector<const rule_typ*> out;
  for (const link_typ* l = g ? g->group_sets : nullptr; l; l = l->next)
    if (auto* s = static_cast<const group_set_typ*>(l->item); s && s->rule) out.push_back(s->rule);
  return out;
}

// An unset side gives way to the other, so unset never wins as a small number: unset and 300 give
// 300, 200 and 300 give 200. Two unset sides stay unset. The three helpers below work the same
// way.
int32_t lesser(int32_t a, int32_t b) {
  if (hs_value_unset(a)) return b;
  if (hs_value_unset(b)) return a;
  return a < b ? a : b;
}
int32_t greater(int32_t a, int32_t b) {
  if (hs_value_unset(a)) return b;
  if (hs_value_unset(b)) return a;
  return a > b ? a : b;
}
double lesser_ratio(double a, double b) {
  if (!ratio_given(a)) return b;
  if (!ratio_given(b)) return a;
  return a < b ? a : b;
}
double greater_ratio(double a, double b) {
  if (!ratio_given(a)) return b;
  if (!ratio_given(b)) return a;
  return a > b ? a : b;
}

void lower_name(int method, int slot, char* out) {
  method_slot_name(method, slot, out);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char* p = out; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

// The source is told by comparing values, not by tracing where the value came from. When net and
// class hold the same number, the label names the net rule.
const char* method_source_label(int32_t v, int32_t net_v, int32_t class_v) {
  if (v == net_v) return " (net rule)";
  if (v == class_v) return " (class rule)";
  return ic_mode_flag ? " (default rule)" : " (PCB rule)";
}
const char* ratio_source_label(double v, double net_v, double class_v) {
  if (v == net_v) return " (net rule)";
  if (v == class_v) return " (class rule)";
  return ic_mode_flag ? " (default rule)" : " (PCB rule)";
}

void relative_table(FILE* f, int method) {
  const int unit = method_unit(method);
  // Turns one member's entry into printable numbers. An absolute tolerance takes precedence over a
  // ratio, and a missing entry prints as zero delta and zero tolerance.
  auto line = [&](const relative_entry* e, double* delta, double* tol, const char** suffix) {
    const int32_t d = e ? e->delta : kHsUnset;
    const int32_t t = e ? e->tolerance : kHsUnset;
    double ratio = e ? e->ratio_tolerance : kRatioUnset;
    *delta = hs_value_unset(d) ? 0.0 : convert_value_units(d, unit);
    if (!hs_value_unset(t)) {
      *tol = convert_value_units(t, unit);
      *suffix = "";
      return;
    }
    // Without any tolerance, a member with a delta is shown with a ratio of 0.05 and one without a
    // delta with 0.
    if (!ratio_given(ratio)) ratio = hs_value_unset(d) ? 0.0 : 0.05;
    if (hs_value_unset(d) && !ratio_given(e ? e->ratio_tolerance : kRatioUnset)) *delta = 0.0;
    *tol = ratio;
    *suffix = ratio > 0 ? "(type ratio)" : "";
  };
  if (reported_group) {
    for (const link_typ* l = reported_group->members; l; l = l->next) {
      auto* m = static_cast<const group_member_typ*>(l->item);
      if (!m || !m->fromto) continue;
      double d, t;
      const char* sfx;
      line(relative_of_fromto(reported_group, m->fromto, false), &d, &t, &sfx);
      char* from = format_guide_label(m->fromto);
      std::fprintf(f, "%30s  %s:  Delta = %9.4f, Tolerance = %9.4f %s\n", from ? from : "", "", d, t, sfx);
      // The label was made for this line and is released here, once per member.
      free_string(from);
    }
  } else if (reported_set) {
    for (const link_typ* l = reported_set->groups; l; l = l->next) {
      auto* g = static_cast<const fromto_group_typ*>(l->item);
      double d, t;
      const char* sfx;
      line(relative_of_group(reported_set, g, false), &d, &t, &sfx);
      std::fprintf(f, "%30s:  Delta = %9.4f, Tolerance = %9.4f %s\n", g->name ? g->name : "", d, t, sfx);
    }
  }
}

}  // namespace

method_limits::method_limits() : max(kHsUnset), min(kHsUnset) {}
bool method_limits::any() const {
  return !hs_value_unset(max) || !hs_value_unset(min) || ratio_given(max_ratio) || ratio_given(min_ratio);
}

// Returns a reference to the rule's own field, so callers can replace the head or use its address
// as the first link when they append or remove.
hs_rule_typ*& hs_rule_list(rule_typ* rule) { return reinterpret_cast<hs_rule_typ*&>(rule->hs_rule); }
hs_rule_typ* hs_rule_list_of(const rule_typ* rule) {
  return rule ? static_cast<hs_rule_typ*>(rule->hs_rule) : nullptr;
}

hs_rule_typ* hs_rule_entry(hs_rule_typ* head, int method, int slot) {
  // The first match wins. This matters where a key occurs twice: the member copies made by
  // hs_rule_expand_members sit behind their general entry, and entries appended by
  // hs_rule_copy_list sit behind those already there.
  for (hs_rule_typ* e = head; e; e = e->next)
    if (e->method == method && e->slot == slot) return e;
  return nullptr;
}

namespace {
// Overwrites the entry of the key or puts a new one in front. The returned head may therefore
// differ from the one passed in, and the caller has to keep it.
hs_rule_typ* store(hs_rule_typ* head, int method, int slot, int32_t max, int32_t min, double max_ratio,
                   double min_ratio, int given, bool reset_work) {
  mark_constraints_changed();
  hs_rule_typ* e = hs_rule_entry(head, method, slot);
  if (!e) {
    e = new_entry();
    // With an empty list there is no owner to take over. hs_rule_store fills it in afterwards.
    e->owner = head ? head->owner : nullptr;
    e->method = static_cast<int8_t>(method);
    e->slot = static_cast<int8_t>(slot);
    e->next = head;
    head = e;
    e->work[0] = -1;
  }
  // All four limits are replaced together. A caller who wants to keep one bound must pass it in
  // again, as hs_rule_overlay does.
  e->max = max, e->min = min, e->max_ratio = max_ratio, e->min_ratio = min_ratio;
  // Bit 1 says the maximum part was given, bit 2 the minimum part, 3 both.
  e->given = static_cast<uint8_t>(given & 3);
  if (reset_work) e->work[0] = -1;
  // The arc slots count with their kinds: a design whose only length rules
  // are arc rules still gets its constraints built.
  if (slot == SLOT_LIMIT || slot == SLOT_TOTAL || slot == SLOT_NET || slot == SLOT_ARC) {
    limit_rules_stored = true;
    design_method_rule_features |= method_rule_features::kLimitRules;
  } else if (slot >= SLOT_MATCH_FROMTO && slot <= SLOT_RELATIVE_GROUP) {
    match_rules_stored = true;
    design_method_rule_features |= method_rule_features::kMatchRules;
  }
  return head;
}
}  // namespace

hs_rule_typ* hs_rule_set(hs_rule_typ* head, int method, int slot, int32_t max, int32_t min, double max_ratio,
                         double min_ratio, int given) {
  return store(head, method, slot, max, min, max_ratio, min_ratio, given, true);
}

hs_rule_typ* hs_rule_set_integer_ratios(hs_rule_typ* head, int method, int slot, int32_t max, int32_t min,
                                        int32_t max_ratio, int32_t min_ratio, int given) {
  // Whole-number ratios are widened to double. Unlike hs_rule_set, this leaves work[0] of an
  // existing entry as it is.
  return store(head, method, slot, max, min, max_ratio, min_ratio, given, false);
}

void hs_rule_own_list(rule_typ* rule) {
  hs_rule_typ* head = rule ? hs_rule_list(rule) : nullptr;
  // The owner of the head entry speaks for the whole list. A list the rule already owns is kept,
  // so repeated calls cost nothing.
  if (!head || head->owner == rule) return;
  hs_rule_list(rule) = nullptr;
  // Appending through the tail link keeps the order. Member copies must stay right behind their
  // general entry, and list comparison depends on the order too.
  hs_rule_typ** tail = &hs_rule_list(rule);
  for (const hs_rule_typ* e = head; e; e = e->next) {
    hs_rule_typ* c = new_entry();
    *c = *e;
    c->next = nullptr;
    c->owner = rule;
    *tail = c;
    tail = &c->next;
  }
}

void hs_rule_store(rule_typ* rule, int method, int slot, const method_limits& l, int given) {
  if (!rule) return;
  // Must come before the change, or the new limits would also show in every other rule that shares
  // the list.
  hs_rule_own_list(rule);
  hs_rule_list(rule) = hs_rule_set(hs_rule_list(rule), method, slot, l.max, l.min, l.max_ratio, l.min_ratio, given);
  // A first entry comes back without an owner. Left that way, the next change would copy the list
  // as if it were foreign, and hs_rule_clear would not free it.
  hs_rule_list(rule)->owner = rule;
}

int hs_rule_find(const rule_typ* rule, int method, int slot, method_limits* out) {
  *out = method_limits();
  return hs_rule_peek(rule, method, slot, out);
}

// Unlike hs_rule_find, a miss leaves the output as it was, so the caller can preset a fallback.
int hs_rule_peek(const rule_typ* rule, int method, int slot, method_limits* out) {
  const hs_rule_typ* e = hs_rule_entry(hs_rule_list_of(rule), method, slot);
  if (!e) return 0;
  *out = limits_of(e);
  return 1;
}

void hs_rule_copy_list(rule_typ* dst, const rule_typ* src) {
  if (!dst) return;
  // Appending to a shared list would lengthen the other rule's list as well.
  hs_rule_own_list(dst);
  hs_rule_typ** tail = &hs_rule_list(dst);
  while (*tail) tail = &(*tail)->next;
  for (const hs_rule_typ* e = hs_rule_list_of(src); e; e = e->next) {
    hs_rule_typ* c = new_entry();
    *c = *e;
    c->next = nullptr;
    // These work words start from zero in the copy, while work[0] is carried over.
    c->work[1] = c->work[2] = c->work[3] = c->work[4] = 0;
    c->owner = dst;
    *tail = c;
    tail = &c->next;
  }
}

// Lays the source's limits over the destination's, entry by entry. Keys that only the destination
// has are kept.
void hs_rule_overlay(rule_typ* dst, const rule_typ* src) {
  if (!dst || dst == src) return;
  for (const hs_rule_typ* e = hs_rule_list_of(src); e; e = e->next) {
    method_limits l = limits_of(e);
    const hs_rule_typ* have = hs_rule_entry(hs_rule_list(dst), e->method, e->slot);
    // With given 1 or 2 only one part replaces the old one; 0 and 3 replace the whole entry. Over
    // max 500 and min 100, a source with max 300 and given 1 leaves max 300 and min 100.
    if (have && e->given != 3 && e->given != 0) {
      method_limits keep = limits_of(have);
      if (e->given != 2) {
        l.min = keep.min, l.min_ratio = keep.min_ratio;  // the source gave the maximum part only
      } else {
        l.max = keep.max, l.max_ratio = keep.max_ratio;
      }
    }
    // Stored with given 0, so when this result is laid over another rule in turn, its entries
    // replace whole ones there.
    hs_rule_store(dst, e->method, e->slot, l, 0);
  }
}

void hs_rule_prune(rule_typ* rule) {
  if (!rule) return;
  hs_rule_own_list(rule);
  // Walks the links rather than the entries, so removing the head needs no special case. After a
  // removal the link already points to the next entry and must not be advanced.
  for (hs_rule_typ** pp = &hs_rule_list(rule); *pp;) {
    hs_rule_typ* e = *pp;
    e->given = 0;
    // An entry goes only when all four limits are unset. One that holds just a ratio stays.
    if (e->max == kHsUnset && e->min == kHsUnset && e->max_ratio == kRatioUnset && e->min_ratio == kRatioUnset) {
      *pp = e->next;
      free_entry(e);
    } else {
      pp = &e->next;
    }
  }
}

// Gives each net of the class its own copy of a general net from-to match entry, with the net as
// target, placed directly behind that entry.
void hs_rule_expand_members(net_class_typ* cls) {
  if (!cls || !cls->rule) return;
  hs_rule_own_list(cls->rule);
  for (hs_rule_typ* e = hs_rule_list(cls->rule); e; e = e->next) {
    if (e->slot != SLOT_MATCH_NET_FROMTOS || e->target) continue;
    // Copies from an earlier call are recognised by their target and only get the limits
    // refreshed, so a second call adds no duplicates.
    if (e->next && e->next->target) {
      for (hs_rule_typ* t = e->next; t && t->target; t = t->next) {
        t->max = e->max, t->min = e->min, t->max_ratio = e->max_ratio, t->min_ratio = e->min_ratio;
      }
      continue;
    }
    hs_rule_typ* after = e;
    for (const link_typ* l = cls->nets; l; l = l->next) {
      hs_rule_typ* c = new_entry();
      *c = *e;
      c->target = l->item;
      c->next = after->next;
      after->next = c;
      after = c;
    }
    // Continues behind the new copies. With no nets in the class this is still the entry itself.
    e = after;
  }
}

namespace {
// What a method entry holds, as words: the key, the four limits, which parts
// were given and the member it is for (the list link, the owner and the
// constraint builder's work are not content).
std::array<uint64_t, 6> method_entry_words(const hs_rule_typ* e) {
  std::array<uint64_t, 6> w{};
  // Method fills bits 0 to 7, slot bits 8 to 15 and given the bits from 16 up: 2, 3 and 1 make
  // 66306. Going through uint8_t keeps the sign of a negative key out of the neighbouring fields.
  w[0] = uint64_t(uint8_t(e->method)) | uint64_t(uint8_t(e->slot)) << 8 | uint64_t(e->given) << 16;
  w[1] = uint32_t(e->max), w[2] = uint32_t(e->min);
  // The ratios are taken bit for bit, so 0.0 and -0.0 count as different content.
  std::memcpy(&w[3], &e->max_ratio, sizeof w[3]);
  std::memcpy(&w[4], &e->min_ratio, sizeof w[4]);
  // The target enters as an address, so hashes built on these words mean something only within one
  // run.
  w[5] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(e->target));
  return w;
}
}  // namespace

// Built from the same words that hs_rule_lists_equal compares, so equal lists always hash alike.
// The order of entries counts, and an empty list or a null rule gives 0.
uint32_t hs_rule_list_hash(const rule_typ* rule) {
  uint64_t h = 0;
  for (const hs_rule_typ* e = hs_rule_list_of(rule); e; e = e->next)
    for (uint64_t v : method_entry_words(e)) h = h * 1000003u + v;
  // Folds the upper half into the lower, so the bits above 32 still affect the result.
  return static_cast<uint32_t>(h ^ (h >> 32));
}

bool hs_rule_lists_equal(const rule_typ* a, const rule_typ* b) {
  const hs_rule_typ* x = hs_rule_list_of(a);
  const hs_rule_typ* y = hs_rule_list_of(b);
  // Entries are compared position by position: the same limits stored in another order make the
  // lists unequal.
  for (; x && y; x = x->next, y = y->next)
    if (method_entry_words(x) != method_entry_words(y)) return false;
  // Equal only if both lists ended together; a longer one leaves its pointer set.
  return !x && !y;
}

void hs_rule_clear(rule_typ* rule) {
  if (!rule) {
    report_unexpected_condition("ckt_hs_rule", __LINE__, "prule == NULL");
    return;
  }
  // Entries are freed only by their owner. A rule that shares the list just lets go of it, since
  // the owner still uses the entries.
  if (hs_rule_list(rule) && hs_rule_list(rule)->owner == rule)
    for (hs_rule_typ* e = hs_rule_list(rule); e;) {
      // Read before the entry goes back to the pool.
      hs_rule_typ* next = e->next;
      free_entry(e);
      e = next;
    }
  hs_rule_list(rule) = nullptr;
}

// Keeps the tightest limits: max 500 with min 100, combined with max 400 and no minimum, gives max
// 400 and min 100. Values and ratios are combined separately and never weighed against each other.
void hs_rule_combine(method_limits* into, const method_limits& add) {
  into->max = lesser(into->max, add.max);
  into->min = greater(into->min, add.min);
  into->max_ratio = lesser_ratio(into->max_ratio, add.max_ratio);
  into->min_ratio = greater_ratio(into->min_ratio, add.min_ratio);
}

int hs_rule_of_net(const net_typ* net, int method, int slot, method_limits* out, int* source_kind,
                   const hs_rule_typ** source) {
  *out = method_limits();
  if (source_kind) *source_kind = 0;
  if (source) *source = nullptr;
  if (!net) return 0;
  // An entry in the net's own rule ends the search, even when some of its limits are unset; the
  // classes do not fill them in.
  if (hs_rule_find(net->own_rule, method, slot, out)) {
    if (source_kind) *source_kind = 4;
    if (source) *source = hs_rule_entry(hs_rule_list_of(net->own_rule), method, slot);
    return 1;
  }
  const int lk = method_slot_level_kind(method, slot);
  // Only slots of level kind 1 or 8 are looked up in the net's classes.
  if (lk != 1 && lk != 8) return 0;
  if (!level(class_rules(net), method, slot, out)) return 0;
  if (source_kind) *source_kind = 6;
  // Names the first class that has the key. The limits returned may be combined from several
  // classes, so they can be tighter than those in this entry.
  if (source)
    for (const rule_typ* r : class_rules(net))
      if (const hs_rule_typ* e = hs_rule_entry(hs_rule_list_of(r), method, slot)) {
        *source = e;
        break;
      }
  return 1;
}

int hs_rule_of_group(const fromto_group_typ* group, int method, int slot, method_limits* out) {
  *out = method_limits();
  if (!group) return 0;
  if (hs_rule_find(group->rule, method, slot, out)) return 1;
  const int lk = method_slot_level_kind(method, slot);
  // Only slots of level kind 1 or 2 pass from the sets to a group.
  if (lk != 1 && lk != 2) return 0;
  return level(set_rules(group), method, slot, out) ? 1 : 0;
}

// The order is own rule, groups, group sets, net rule, net classes. The first level with an entry
// answers alone, and wider levels do not tighten it.
int hs_rule_of_fromto(const guide_typ* fromto, int method, int slot, method_limits* out) {
  *out = method_limits();
  if (!fromto) return 0;
  if (hs_rule_find(fromto->own_rule, method, slot, out)) return 1;
  const int lk = method_slot_level_kind(method, slot);
  if (lk == 1 || lk == 2) {
    std::vector<const rule_typ*> groups, sets;
    for (const link_typ* l = fromto->memberships; l; l = l->next) {
      auto* m = static_cast<const group_member_typ*>(l->item);
      if (!m || !m->group) continue;
      if (m->group->rule) groups.push_back(m->group->rule);
      // A set reached through two groups is listed twice, which does no harm because combining
      // equal limits changes nothing.
      for (const rule_typ* s : set_rules(m->group)) sets.push_back(s);
    }
    // The sets are asked only when none of the groups has the key.
    if (level(groups, method, slot, out) || level(sets, method, slot, out)) return 1;
  }
  const net_typ* net = guide_net(fromto);
  // The net's own rule is asked for every level kind, its classes only for kinds 1 and 8.
  if (net && hs_rule_find(net->own_rule, method, slot, out)) return 1;
  if ((lk == 1 || lk == 8) && level(class_rules(net), method, slot, out)) return 1;
  // The PCB rule fills the values without counting as found.
  hs_rule_find(&design_default_rule(), method, slot, out);
  // Callers must look at the result and not only at the limits: 0 can come with values filled from
  // the default rule.
  return 0;
}

int hs_rule_of_class(const net_class_typ* cls, int method, int slot, method_limits* out) {
  *out = method_limits();
  return cls ? hs_rule_find(cls->rule, method, slot, out) : 0;
}

int hs_rule_of_group_set(const group_set_typ* set, int method, int slot, method_limits* out) {
  *out = method_limits();
  return set ? hs_rule_find(set->rule, method, slot, out) : 0;
}

bool hs_rule_applies(int method, int slot, int object_type) {
  // The codes are matched whole, not as bits, so a sum such as 10 applies to no object.
  switch (method_slot_applicability(method, slot)) {
    case 1: return true;
    case 2: return object_type == method_object::kGroup || object_type == method_object::kGroupSet;
    case 4: return object_type == method_object::kGroupSet;
    case 8: return object_type == method_object::kNet || object_type == method_object::kClass;
    case 16: return object_type == method_object::kClass;
    default: return false;
  }
}

bool method_limit_rules_defined() { return limit_rules_stored; }
bool method_match_rules_defined() { return match_rules_stored; }
// Entries stored earlier do not raise the marks again by themselves. They count once more only
// when something is stored.
void reset_method_rule_marks() {
  limit_rules_stored = match_rules_stored = false;
  design_method_rule_features = 0;
}

// Keeps bare pointers until the next call, so both objects must outlive the reports and clauses
// written in between.
void set_reported_relative_holders(const fromto_group_typ* group, const group_set_typ* set) {
  reported_group = group;
  reported_set = set;
}

void report_method_rule_value(FILE* f, int method, int slot, const char* prefix, int32_t max, int32_t min,
                              bool subtract, const char* suffix) {
  // A name of up to 79 characters with its four-character prefix and the terminator takes 84
  // bytes, which fits in full.
  char name[80], full[96];
  lower_name(method, slot, name);
  const int unit = method_unit(method);
  switch (method_slot_value_kind(method, slot)) {
    case 1:
    case 2:
      if (!hs_value_unset(max)) {
        std::snprintf(full, sizeof full, "max_%s", name);
        std::fprintf(f, "%s%25s = %9.4f%s\n", prefix, full, convert_value_units(max, unit), suffix);
      }
      if (!hs_value_unset(min)) {
        std::snprintf(full, sizeof full, "min_%s", name);
        std::fprintf(f, "%s%25s = %9.4f%s\n", prefix, full, convert_value_units(min, unit), suffix);
      }
      break;
    case 4:
    case 5: {
      // Subtracted as doubles because the difference of two 32-bit values may not fit in 32 bits.
      // With subtract on, 120 and 100 print a tolerance of 20.
      const double v = subtract ? static_cast<double>(max) - static_cast<double>(min) : static_cast<double>(max);
      std::fprintf(f, "%s%25s = %s, tolerance = %9.4f%s\n", prefix, name, "ON", convert_value_units(v, unit), suffix);
      break;
    }
    case 6:
      // A relative rule is its members' table.
      report_method_rule_ratio(f, method, slot, prefix, kRatioUnset, kRatioUnset, suffix);
      break;
    default:
      if (!hs_value_unset(max))
        std::fprintf(f, "%s%25s = %9.4f%s\n", prefix, name, convert_value_units(max, unit), suffix);
  }
}

void report_method_rule_ratio(FILE* f, int method, int slot, const char* prefix, double max_ratio,
                              double min_ratio, const char* suffix) {
  char name[80], full[96];
  lower_name(method, slot, name);
  switch (method_slot_value_kind(method, slot)) {
    case 1:
    case 2:
      if (ratio_given(max_ratio)) {
        std::snprintf(full, sizeof full, "max_%s", name);
        std::fprintf(f, "%s%25s = %9.4f (type ratio)%s\n", prefix, full, max_ratio, suffix);
      }
      if (ratio_given(min_ratio)) {
        std::snprintf(full, sizeof full, "min_%s", name);
        std::fprintf(f, "%s%25s = %9.4f (type ratio)%s\n", prefix, full, min_ratio, suffix);
      }
      break;
    case 4:
    case 5:
      std::fprintf(f, "%s%25s = %s, tolerance = %9.4f (type ratio)%s\n", prefix, name, "ON", max_ratio, suffix);
      break;
    // The ratios passed in are not used for this kind. The heading and the table appear only if
    // the group or the set being reported has such a rule.
    case 6: {
      const bool group_has = reported_group && find_object_rule(constraint_chain_of(reported_group), method, 2);
      const bool set_has = reported_set && find_object_rule(constraint_chain_of(reported_set), method, 2);
      if (!group_has && !set_has) break;
      std::fprintf(f, "%s%25s\n", prefix, name);
      relative_table(f, method);
      break;
    }
    default:
      if (ratio_given(max_ratio)) std::fprintf(f, "%s%25s = %9.4f (type ratio)%s\n", prefix, name, max_ratio, suffix);
  }
}

void report_method_rules(FILE* f, const rule_typ* effective, const rule_typ* net_rule, const rule_typ* class_rule,
                         const rule_typ* blank_rule) {
  for (int m = 0; m < kMethodCount; ++m)
    for (int s = 0; s < kMethodSlotCount; ++s) {
      // Lookups that miss leave these unset, so the comparisons below need no test for a missing
      // rule.
      method_limits e, n, c, b;
      if (!hs_rule_find(effective, m, s, &e)) continue;
      hs_rule_find(net_rule, m, s, &n);
      hs_rule_find(class_rule, m, s, &c);
      hs_rule_find(blank_rule, m, s, &b);
      // A negative maximum equal to the blank rule's means that no maximum was set as a value, so
      // the ratio is tried in its place. The minimum below is handled alike.
      if (e.max == b.max && e.max < 0) {
        if (e.max_ratio != b.max_ratio || e.max_ratio >= 0)
          report_method_rule_ratio(f, m, s, "  ", e.max_ratio, kRatioUnset,
                                   ratio_source_label(e.max_ratio, n.max_ratio, c.max_ratio));
      } else {
        // The minimum is passed as unset, so each bound is printed on its own and carries the
        // label of its own source.
        report_method_rule_value(f, m, s, "  ", e.max, kHsUnset, false, method_source_label(e.max, n.max, c.max));
      }
      if (e.min == b.min && e.min < 0) {
        if (e.min_ratio != b.min_ratio || e.min_ratio >= 0)
          report_method_rule_ratio(f, m, s, "  ", kRatioUnset, e.min_ratio,
                                   ratio_source_label(e.min_ratio, n.min_ratio, c.min_ratio));
      } else {
        report_method_rule_value(f, m, s, "  ", kHsUnset, e.min, false, method_source_label(e.min, n.min, c.min));
      }
    }
}

namespace {

// Whether the reference rule holds the same limits in the slot: those are
// the reference's to list or write, not repeated for each rule below it.
bool reference_holds(const rule_typ* reference, int method, int slot, const method_limits& l) {
  method_limits r;
  // All four limits must match. With 500 and 100 in the reference and 500 and 200 in the rule, the
  // entry is listed whole, including the unchanged maximum.
  return reference && hs_rule_find(reference, method, slot, &r) && r.max == l.max && r.min == l.min &&
         r.max_ratio == l.max_ratio && r.min_ratio == l.min_ratio;
}

}  // namespace

void report_method_rules_of_rule(FILE* f, const rule_typ* rule, const rule_typ* reference, const char* suffix,
                                 bool* printed) {
  // A limit the reference already holds is the reference's to list: a
  // layer's merged rule would otherwise repeat the PCB's limits per layer.
  const std::string end = suffix && *suffix ? std::string(" ") + suffix : std::string();
  for (int m = 0; m < kMethodCount; ++m)
    for (int s = 0; s < kMethodSlotCount; ++s) {
      method_limits l;
      if (!hs_rule_find(rule, m, s, &l)) continue;
      if (reference_holds(reference, m, s, l)) continue;
      if (!hs_value_unset(l.max) || !hs_value_unset(l.min)) {
        report_method_rule_value(f, m, s, "       ", l.max, l.min, false, end.c_str());
      } else if (ratio_given(l.max_ratio) || ratio_given(l.min_ratio)) {
        report_method_rule_ratio(f, m, s, "       ", l.max_ratio, l.min_ratio, end.c_str());
      } else {
        // An entry with no limits prints nothing and must not raise the printed mark.
        continue;
      }
      // Only ever raised here, so the caller sets it to false first and can gather several calls
      // in one flag.
      if (printed) *printed = true;
    }
}

namespace {

// A value as the method reader takes it back: a length in user units, an
// electrical value in its quantity's unit, "-2" for no bound.
std::string clause_value(int32_t v, int unit) {
  if (v == kHsUnbounded) return "-2";
  char text[64];
  // Unit -2 gets six fixed decimals, so 12.5 is written 12.500000. Other units get up to ten
  // significant digits, so it stays 12.5.
  if (unit == -2) std::snprintf(text, sizeof text, "%.6f", convert_value_units(v, unit));
  else std::snprintf(text, sizeof text, "%.10g", convert_value_units(v, unit));
  return text;
}

// A tolerance as the reader takes it: a length one in whole database units.
std::string clause_tolerance(int32_t v, int unit) {
  // The stored integer is written unconverted: 250 stays 250, where clause_value would turn it
  // into user units.
  if (unit == -2) return std::to_string(v);
  return clause_value(v, unit);
}

std::string clause_ratio(double r) {
  // The largest 32-bit integer can arrive here as a double through hs_rule_set_integer_ratios. It
  // is written as no bound, the same as -2.
  if (r >= 2147483647.0 || r == -2.0) return "-2";
  char text[64];
  std::snprintf(text, sizeof text, "%.10g", r);
  return text;
}

// A from-to end by the component-pin reference the reader looks it up by;
// empty for an end no reference names.
std::string pin_reference(const term_typ* t) {
  if (!t || !t->component() || !t->name()) return "";
  // Pin 7 of component U1 becomes U1-7.
  return std::string(t->component()->name()) + "-" + t->name();
}

// The options of one member's entry.
std::string member_options(const relative_entry* e, int unit) {
  std::string text;
  if (!e) return text;
  if (!hs_value_unset(e->delta)) text += " (delta " + clause_value(e->delta, unit) + ")";
  // At most one tolerance is written, and the absolute one wins, as in relative_table.
  if (!hs_value_unset(e->tolerance)) text += " (tolerance " + clause_tolerance(e->tolerance, unit) + ")";
  else if (ratio_given(e->ratio_tolerance)) text += " (ratio_tolerance " + clause_ratio(e->ratio_tolerance) + ")";
  return text;
}

// The relative clause of the group or group set being reported: every
// member the rule names, with its values; a member whose ends no pin
// reference names cannot be read back, so it goes as a note.
void write_relative_clause(FILE* f, const char* name, int method) {
  const int unit = method_unit(method);
  std::string clause = std::string("(") + name + " on";
  // Notes are collected and written after the closing parenthesis, so that none lands between the
  // members of the clause.
  std::vector<std::string> notes;
  if (reported_group) {
    for (const link_typ* l = reported_group->members; l; l = l->next) {
      auto* m = static_cast<const group_member_typ*>(l->item);
      if (!m || !m->fromto) continue;
      const relative_entry* e = relative_of_fromto(reported_group, m->fromto, false);
      // Members without an entry, or whose entry is not marked as in the rule, are left out
      // silently and get no note.
      if (!e || !e->in_rule) continue;
      const std::string a = pin_reference(m->fromto->from), b = pin_reference(m->fromto->to);
      if (a.empty() || b.empty()) {
        char* label = format_guide_label(m->fromto);
        notes.push_back(std::string("# relative member ") + (label ? label : "") + " is named by no pin reference");
        free_string(label);
        continue;
      }
      clause += " (fromto " + a + " " + b + ")" + member_options(e, unit);
    }
  } else if (reported_set) {
    for (const link_typ* l = reported_set->groups; l; l = l->next) {
      auto* g = static_cast<const fromto_group_typ*>(l->item);
      const relative_entry* e = g ? relative_of_group(reported_set, g, false) : nullptr;
      // A group without a name cannot be referred to in the clause, so it is passed over.
      if (!e || !e->in_rule || !g->name) continue;
      clause += std::string(" (group ") + g->name + ")" + member_options(e, unit);
    }
  } else {
    return;
  }
  // The closing parenthesis is followed by a backslash, which joins the next clause to the same
  // command line.
  std::fprintf(f, "%s) \\\n", clause.c_str());
  for (const std::string& n : notes) std::fprintf(f, "%s\n", n.c_str());
}

}  // namespace

void write_method_rule_clauses(FILE* f, const rule_typ* rule, const rule_typ* reference, bool* printed) {
  for (int m = 0; m < kMethodCount; ++m)
    for (int s = 0; s < kMethodSlotCount; ++s) {
      method_limits l;
      if (!hs_rule_find(rule, m, s, &l)) continue;
      // Limits the reference already holds are not written again under this rule.
      if (reference_holds(reference, m, s, l)) continue;
      char name[80];
      lower_name(m, s, name);
      const int unit = method_unit(m);
      bool wrote = false;
      switch (method_slot_value_kind(m, s)) {
        case 1:
        case 2:
          // Each bound as its own clause: the reader keeps the other one.
          if (l.max != kHsUnset) {
            // A value takes precedence over a ratio, bound by bound, so a maximum may be written
            // as a value and the minimum as a ratio.
            std::fprintf(f, "(max_%s %s) \\\n", name, clause_value(l.max, unit).c_str());
            wrote = true;
          } else if (ratio_given(l.max_ratio)) {
            std::fprintf(f, "(max_%s %s (type ratio)) \\\n", name, clause_ratio(l.max_ratio).c_str());
            wrote = true;
          }
          // clause_value turns kHsUnbounded into -2, which reads as no bound and would drop the
          // minimum. One less is written as an ordinary number.
          if (l.min != kHsUnset) {
            // A minimum beyond every count is written as the count it is.
            std::fprintf(f, "(min_%s %s) \\\n", name,
                         clause_value(l.min == kHsUnbounded ? kHsUnbounded - 1 : l.min, unit).c_str());
            wrote = true;
          } else if (ratio_given(l.min_ratio)) {
            std::fprintf(f, "(min_%s %s (type ratio)) \\\n", name, clause_ratio(l.min_ratio).c_str());
            wrote = true;
          }
          break;
        case 3:
          if (!hs_value_unset(l.max)) {
            std::fprintf(f, "(%s %s) \\\n", name, clause_value(l.max, unit).c_str());
            wrote = true;
          }
          break;
        case 4:
        case 5:
          if (!hs_value_unset(l.max)) {
            std::fprintf(f, "(%s on (tolerance %s)) \\\n", name, clause_tolerance(l.max, unit).c_str());
            wrote = true;
          } else if (ratio_given(l.max_ratio)) {
            std::fprintf(f, "(%s on (ratio_tolerance %s)) \\\n", name, clause_ratio(l.max_ratio).c_str());
            wrote = true;
          }
          break;
        case 6:
          if (!hs_value_unset(l.max)) {
            write_relative_clause(f, name, m);
            // Without a group or set to report, write_relative_clause writes nothing, so printed
            // must not be raised.
            wrote = reported_group || reported_set;
          }
          break;
        default:
          break;
      }
      if (wrote && printed) *printed = true;
    }
}
