/*
 * Keeps a table of constraint methods and runs their limit, match and relative checks through
 * callbacks stored in its records. register_methods() empties the table and has the methods define
 * themselves; the Length method's measures, further down, also serve as shared helpers. A check
 * callback tests the rule-feature word where one applies, then hands over to
 * check_object_constraint(), which finds the object's constraint, refreshes it, judges its sets
 * and marks the failing ones. From-to and net checks share one set of visited objects, which has
 * to be emptied with reset_constraint_checks() before a new pass.
 */
#include "rules/constraint_methods.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "database/rules.h"

uint32_t design_method_rule_features = 0;
// Both bits start set, so limit and match checks run until other code stores a different word
// here.
uint32_t method_rule_features_in_force = method_rule_features::kLimitRules | method_rule_features::kMatchRules;

namespace {

// Indexed directly by method number. Index 0 passes the range test although no method number uses
// it, so a valid index does not mean a defined method.
method_record methods[kMethodCount];
bool missing_factor = false;

const method_record* valid(int index) { return index >= 0 && index < kMethodCount ? &methods[index] : nullptr; }

// Rounds a scaled limit half up: 1001 with factor 1.5 gives 1502.0 after the added 0.5, hence
// 1502. An unset limit passes through unscaled, and a product too large for 32 bits becomes
// unbounded instead of overflowing the cast.
int32_t round_limit(int32_t v, double factor) {
  if (hs_value_unset(v)) return v;
  const double r = v * factor + 0.5;
  if (r >= 2147483647.0) return kHsUnbounded;
  return static_cast<int32_t>(std::trunc(r));
}

const rule_typ* layer_rule_of(int layer) {
  // Layers count from 1, so layer 0 and numbers past the design's last layer yield no rule rather
  // than a bad lookup.
  const layer_typ* l = layer >= 1 && layer <= design_layer_count ? layer_record(layer) : nullptr;
  return l ? l->layer_rule : nullptr;
}

// -- the Length method ---------------------------------------------------------------------

int32_t length_fromto_value(guide_typ* g) {
  return capped_sum(static_cast<int64_t>(std::trunc(guide_length(g) * least_length_factor() + 0.5)));
}

int32_t length_group_value(fromto_group_typ* g) { return group_fromto_sum(g, length_fromto_value); }

// Raw lengths are added first and rounded once, unlike the group value, which rounds per from-to.
// Two guides of length 1 at factor 1.3 give 3 here (2.6 rounded), but 2 as a group (1 + 1).
int32_t length_net_value(net_typ* n) {
  int64_t sum = 0;
  for (guide_typ* g = n->first_guides; g; g = g->next) sum += guide_length(g);
  return capped_sum(static_cast<int64_t>(std::trunc(sum * least_length_factor() + 0.5)));
}

bool length_limits(int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  // The maximum takes the least layer factor and the minimum the greatest. With factors 1.0 and
  // 1.2, a maximum of 1000 stays 1000 while a minimum of 800 becomes 960.
  scale_limits(max, min, least_length_factor(), greatest_length_factor(), out_max, out_min);
  return true;
}
bool length_fromto_limits(guide_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return length_limits(max, min, out_max, out_min);
}
bool length_group_limits(fromto_group_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return length_limits(max, min, out_max, out_min);
}
bool length_net_limits(net_typ*, int32_t max, int32_t min, int32_t* out_max, int32_t* out_min) {
  return length_limits(max, min, out_max, out_min);
}

int32_t positive_via_length(const rule_typ* r) {
  return r && r->effective_via_length > 0 ? r->effective_via_length : 0;
}

// Length that a via adds. The first positive via length wins, looked up from specific to general:
// the wire's own rule, its net's rule, then the net's classes in list order. The next wire on the
// via is tried only when all of these gave nothing; terms that are not vias count 0.
int32_t length_term_value(term_typ* t) {
  if (!t || t->node() != VIA) return 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (!w) continue;
    if (int32_t v = positive_via_length(w->own_rule)) return v;
    const net_typ* n = w->net_;
    if (int32_t v = positive_via_length(n ? n->own_rule : nullptr)) return v;
    for (const link_typ* c = n ? n->classes : nullptr; c; c = c->next)
      if (int32_t v = positive_via_length(static_cast<net_class_typ*>(c->item)->rule)) return v;
  }
  return 0;
}

int32_t length_wire_value_or_estimate(wire_typ* w) {
  // Routed wires are measured along their path unless lengths are being evaluated from placement.
  // Otherwise the estimate below applies, which needs both ends.
  if (!w->isUnrouted() && !placement_evaluated_lengths()) return length_wire_value(w);
  if (!w->from || !w->to) return 0;
  // Horizontal plus vertical distance between the ends: (0,0) to (300,400) gives 700 before the
  // factor. Widening to 64 bits before subtracting keeps far-apart coordinates from overflowing.
  const int64_t span = std::llabs(static_cast<int64_t>(w->from->x) - w->to->x) +
                       std::llabs(static_cast<int64_t>(w->from->y) - w->to->y);
  return capped_sum(static_cast<int64_t>(std::trunc(span * least_length_factor() + 0.5)));
}

double length_layer_factor(int layer) {
  const rule_typ* r = layer_rule_of(layer);
  return r && r->length_factor > 0 ? r->length_factor : 1.0;
}

// -- the checks, common to every method ------------------------------------------------------

std::unordered_set<const void*>& checked() {
  // Holds from-tos and nets by address alone, with no method in the key. An object visited under
  // one method is therefore skipped under the next unless the set is emptied in between.
  static std::unordered_set<const void*> s;
  return s;
}

bool limit_rules_in_force() { return (method_rule_features_in_force & method_rule_features::kLimitRules) != 0; }
bool match_rules_in_force() { return (method_rule_features_in_force & method_rule_features::kMatchRules) != 0; }
bool net_left_out(const net_typ* n) { return n->fixed() || n->isPower(); }

template <int M>
int check_fromto(guide_typ* f, FILE* report, int, int mark, bool on) {
  // The insertion must come before the partner call below: the partner's partner is normally this
  // from-to again, and finding it already present ends the recursion. The feature test comes first
  // so that a disabled check leaves no visit behind.
  if (!limit_rules_in_force() || !checked().insert(f).second) return 0;
  int count = check_object_constraint(f, CK_FROMTO, M, kTotalConstraint, report, mark, on, true);
  // A pair is counted together on the visit to its first half; the later call for the other half
  // then returns 0.
  if (guide_typ* partner = paired_guide(f)) count += check_fromto<M>(partner, report, 0, mark, on);
  return count;
}

template <int M>
int check_group(fromto_group_typ* g, FILE* report, int, int mark, bool on) {
  // Groups are not entered in the visited set, so repeated calls count the same group again.
  if (!limit_rules_in_force()) return 0;
  return check_object_constraint(g, CK_GROUP, M, kTotalConstraint, report, mark, on, true);
}

template <int M>
int check_net(net_typ* n, FILE* report, int, int mark, bool on) {
  // Fixed and power nets drop out before the insertion and are never recorded as visited here. As
  // with from-tos, the insertion stops the recursion between differential partners.
  if (!limit_rules_in_force() || net_left_out(n) || !checked().insert(n).second) return 0;
  int count = check_object_constraint(n, CK_NET, M, kTotalConstraint, report, mark, on, true);
  if (net_typ* partner = dp_differential_net_partner(n)) count += check_net<M>(partner, report, 0, mark, on);
  return count;
}

template <int M>
int check_group_match(fromto_group_typ* g, FILE* report, int, int mark, bool on) {
  if (!match_rules_in_force()) return 0;
  return check_object_constraint(g, CK_GROUP, M, kMatchConstraint, report, mark, on, false);
}

template <int M>
int check_group_relative(fromto_group_typ* g, FILE* report, int, int mark, bool on) {
  // Relative checks do not consult the feature word; they run even with limit and match rules
  // switched off.
  return check_object_constraint(g, CK_GROUP, M, kRelativeConstraint, report, mark, on, false);
}

template <int M>
int check_grpset_match(group_set_typ* s, FILE* report, int, int mark, bool on) {
  if (!match_rules_in_force()) return 0;
  return check_object_constraint(s, CK_GROUP_SET, M, kMatchConstraint, report, mark, on, false);
}

template <int M>
int check_grpset_relative(group_set_typ* s, FILE* report, int, int mark, bool on) {
  return check_object_constraint(s, CK_GROUP_SET, M, kRelativeConstraint, report, mark, on, false);
}

template <int M>
int check_net_match(net_typ* n, FILE* report, int, int mark, bool on) {
  if (!match_rules_in_force()) return 0;
  if (net_left_out(n)) {
    // Refreshed all the same, but nothing counts.
    if (find_object_rule(constraint_chain_of(n), M, kMatchConstraint)) refresh_net_constraints(n, nullptr, nullptr, on);
    return 0;
  }
  return check_object_constraint(n, CK_NET, M, kMatchConstraint, report, mark, on, false);
}

template <int M>
int check_class_match(net_class_typ* cls, FILE* report, int, int mark, bool on) {
  if (!match_rules_in_force()) return 0;
  // check_object_constraint() passes over class nets found in the visited set, so marks left by
  // earlier net checks must go first or those nets would drop out of the match.
  for (const link_typ* l = cls->nets; l; l = l->next) checked().erase(l->item);
  const int count = check_object_constraint(cls, CK_CLASS, M, kMatchConstraint, report, mark, on, false);
  // Leaves the class's nets unvisited, so a later net limit check still takes them up.
  for (const link_typ* l = cls->nets; l; l = l->next) checked().erase(l->item);
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void reset_constraint_checks() { checked().clear(); }

void refresh_object_constraints(void* object, int kind, bool recount) {
  switch (kind) {
    case CK_FROMTO:
    case CK_VIRTUAL_FROMTO: refresh_fromto_constraints(static_cast<guide_typ*>(object), nullptr, recount); break;
    case CK_GROUP: refresh_group_constraints(static_cast<fromto_group_typ*>(object), nullptr, nullptr, recount); break;
    case CK_GROUP_SET: refresh_group_set_constraints(static_cast<group_set_typ*>(object), nullptr, nullptr, recount); break;
    case CK_NET: refresh_net_constraints(static_cast<net_typ*>(object), nullptr, nullptr, recount); break;
    case CK_CLASS: refresh_class_constraints(static_cast<net_class_typ*>(object), nullptr, nullptr, recount); break;
    default: break;
  }
}

// Common core of the checks; returns the number of failing sets, or 0 when the object has no such
// constraint. The kind must agree with the object's real type, since the refresh casts the untyped
// pointer by it.
int check_object_constraint(void* object, int kind, int method, int matching, FILE* report, int mark, bool on,
                            bool first_set_only) {
  constraint_typ* c = find_object_rule(constraint_chain_of(object), method, matching);
  if (!c) return 0;
  // Comes before the sets are read, so the loop judges refreshed values and not those of an
  // earlier state.
  refresh_object_constraints(object, kind, on);
  if (report && matching != kTotalConstraint) report_constraint_heading(report, c, on);
  int failing = 0;
  for (constraint_set_typ* s = c->sets; s; s = s->next) {
    // In a class constraint the sets stand for nets, which is what permits this cast.
    if (kind == CK_CLASS) {
      auto* n = static_cast<net_typ*>(s->object);
      if (net_left_out(n) || checked().count(n)) continue;
    }
    // The two calls answer in opposite senses: the report line returns nonzero for a failure, the
    // plain check returns true for a pass. Hence the negation on one side only.
    const bool fails = report ? report_constraint_set_line(report, s, on, matching != kTotalConstraint) != 0
                              : !check_constraint_set(s, on);
    if (fails) {
      mark_constraint_length_errors(s, mark, on);
      ++failing;
    }
    // Limit checks judge just the first set, so they return 0 or 1 per object; match and relative
    // checks go through the whole list.
    if (first_set_only) break;
  }
  return failing;
}

// -- the table ---------------------------------------------------------------------------------

void fill_method_slots(method_record* r, const char* name) {
  // Unit and names are saved because the whole record is reset below. Callbacks are not saved, so
  // they must be installed after this call.
  const int32_t unit = r->unit;
  char keep_name[32], keep_short[4];
  std::memcpy(keep_name, r->name, sizeof keep_name);
  std::memcpy(keep_short, r->short_name, sizeof keep_short);
  *r = method_record{};
  r->unit = unit;
  std::memcpy(r->name, keep_name, sizeof keep_name);
  std::memcpy(r->short_name, keep_short, sizeof keep_short);
  struct def {
    int slot;
    const char* prefix;
    int applicability, level, value;
    bool ic_only;
  };
  // Applicability uses the method_object codes: 1 from-to, 2 group, 4 group set, 8 net, 16 class.
  // For a method named "Length", slot 2 becomes "Total_Length" and slot 0 plain "Length". Slots
  // absent from the table keep applicability 0 and an empty name.
  static const def defs[] = {
      {0, "", 1, 1, 2, false},
      {2, "Total", 2, 2, 2, false},
      {4, "", 8, 8, 2, false},
      {5, "arc", 8, 1, 2, true},
      {8, "Match_Fromto", 2, 1, 5, false},
      {9, "Match_Fromto", 8, 1, 5, false},
      {10, "Match_Group", 4, 2, 5, false},
      {11, "Match_Net", 16, 8, 5, false},
      {12, "Match_Arc", 8, 1, 5, true},
      {13, "Match_Arc", 16, 1, 5, true},
      {14, "Relative", 2, 1, 6, false},
      {15, "Relative_Group", 4, 2, 6, false},
  };
  for (const def& d : defs) {
    // Outside IC mode the arc slots stay blank. The flag is read only here, so changing it later
    // has no effect until the slots are filled again.
    if (d.ic_only && !ic_mode_flag) continue;
    method_slot_def& s = r->slots[d.slot];
    s.applicability = d.applicability;
    s.level_kind = d.level;
    s.value_kind = d.value;
    if (*d.prefix) std::snprintf(s.name, sizeof s.name, "%s_%s", d.prefix, name);
    else std::snprintf(s.name, sizeof s.name, "%s", name);
    // Zero means no abbreviation of its own; method_slot_abbrev() then answers with the length of
    // the full name.
    s.abbrev = 0;
  }
  r->include_pins_property = -1;
}

// Wipes the record before naming it, so unit, property and callbacks have to be set afterwards. An
// index out of range is ignored, and the short name is cut to three characters.
void define_method(int index, const char* name, const char* short_name) {
  if (!valid(index)) return;
  method_record& r = methods[index];
  r = method_record{};
  std::snprintf(r.name, sizeof r.name, "%s", name);
  std::snprintf(r.short_name, sizeof r.short_name, "%.3s", short_name);
  fill_method_slots(&r, name);
}

void set_method_unit(int index, int32_t unit) {
  if (valid(index)) methods[index].unit = unit;
}
int32_t method_unit(int index) { return valid(index) ? methods[index].unit : 0; }
method_record* method_record_of(int index) { return valid(index) ? &methods[index] : nullptr; }
const char* method_name(int index) { return valid(index) ? methods[index].name : ""; }
const char* method_short_name(int index) { return valid(index) ? methods[index].short_name : ""; }

namespace {
// Gives null when either index is out of range, which the accessors below turn into 0 or an empty
// name.
const method_slot_def* slot_of(int index, int slot) {
  return valid(index) && slot >= 0 && slot < kMethodSlotCount ? &methods[index].slots[slot] : nullptr;
}
}  // namespace

int method_slot_applicability(int index, int slot) { return slot_of(index, slot) ? slot_of(index, slot)->applicability : 0; }
int method_slot_level_kind(int index, int slot) { return slot_of(index, slot) ? slot_of(index, slot)->level_kind : 0; }
int method_slot_value_kind(int index, int slot) { return slot_of(index, slot) ? slot_of(index, slot)->value_kind : 0; }
void method_slot_name(int index, int slot, char* buffer) {
  const method_slot_def* s = slot_of(index, slot);
  // Copies without a length, so the caller's buffer must have room for a full slot name, up to 64
  // bytes with the terminator.
  std::strcpy(buffer, s ? s->name : "");
}
int method_slot_abbrev(int index, int slot) {
  const method_slot_def* s = slot_of(index, slot);
  if (!s) return 0;
  return s->abbrev ? s->abbrev : static_cast<int>(std::strlen(s->name));
}
int method_slot_unit(int index, int) { return method_unit(index); }

void register_methods() {
  // Clearing comes first: any record or property defined before this point would be lost.
  for (method_record& r : methods) r = method_record{};
  hs_prop_reset_table();
  define_length_method();
  define_delay_method();
  define_method(METHOD_IRDROP, "Irdrop", "Ird");
  // Must follow define_method(), which resets the unit to 0. This method gets only names, slots
  // and a unit here; its callbacks stay null, so callers have to test them before use.
  set_method_unit(METHOD_IRDROP, 5);
  define_resistance_method();
  define_restricted_layer_method();
  define_capacitance_method();
}

bool method_missing_factor() { return missing_factor; }
// The flag stays raised through later measurements until it is cleared explicitly.
void method_missing_factor_set() { missing_factor = true; }
void method_missing_factor_clear() { missing_factor = false; }

// -- shared measures ---------------------------------------------------------------------------

double least_length_factor() { return min_layer_length_factor(); }

double greatest_length_factor() {
  // Starting from 0 lets factors below 1 count: layers at 0.7 and 0.8 give 0.8. A layer without a
  // factor contributes 1.0, and a design without layers falls back to 1.0.
  double best = 0.0;
  for (int i = 1; i <= design_layer_count; ++i) best = std::max(best, length_layer_factor(i));
  return best > 0.0 ? best : 1.0;
}

int32_t length_wire_value(wire_typ* w) {
  if (!w || w->isUnrouted()) return 0;
  return capped_sum(wire_weighted_length(w));
}

// Stand-in until path segments carry the mark of lying inside a pin: runs
// of such segments would count by their span; every wire counts by its
// length.
double length_wire_factor(wire_typ* w) {
  (void)w;
  return 1.0;
}

void scale_limits(int32_t max, int32_t min, double max_factor, double min_factor, int32_t* out_max,
                  int32_t* out_min) {
  *out_max = round_limit(max, max_factor);
  *out_min = round_limit(min, min_factor);
}

// The cap is one below the largest 32-bit value, so a saturated sum stays distinct from
// 2147483647.
int32_t capped_sum(int64_t sum) { return sum > 2147483646 ? 2147483646 : static_cast<int32_t>(sum); }

int32_t group_fromto_sum(fromto_group_typ* g, int32_t (*value)(guide_typ*)) {
  // Added up in 64 bits and capped once at the end, so large groups do not wrap midway. Members
  // without a from-to add nothing.
  int64_t sum = 0;
  for (const link_typ* l = g->members; l; l = l->next)
    if (auto* m = static_cast<group_member_typ*>(l->item); m && m->fromto) sum += value(m->fromto);
  return capped_sum(sum);
}

int32_t net_fromto_sum(net_typ* n, int32_t (*value)(guide_typ*)) {
  int64_t sum = 0;
  // Each value arrives already rounded by the callback, so the total can differ from rounding the
  // whole net once, as length_net_value() does.
  for (guide_typ* g = n->first_guides; g; g = g->next) sum += value(g);
  return capped_sum(sum);
}

void define_length_method() {
  // Has to be first, since it clears the record that the assignments below fill.
  define_method(METHOD_LENGTH, "Length", "Len");
  method_record& r = methods[METHOD_LENGTH];
  r.unit = -2;
  r.include_pins_property = HS_INCLUDE_PINS_IN_LENGTH;
  r.fromto_value = length_fromto_value;
  r.group_value = length_group_value;
  r.net_value = length_net_value;
  r.check_fromto = check_fromto<METHOD_LENGTH>;
  r.check_group = check_group<METHOD_LENGTH>;
  r.check_net = check_net<METHOD_LENGTH>;
  r.check_group_match = check_group_match<METHOD_LENGTH>;
  r.check_group_relative = check_group_relative<METHOD_LENGTH>;
  r.check_grpset_match = check_grpset_match<METHOD_LENGTH>;
  r.check_grpset_relative = check_grpset_relative<METHOD_LENGTH>;
  r.check_net_match = check_net_match<METHOD_LENGTH>;
  r.check_class_match = check_class_match<METHOD_LENGTH>;
  r.fromto_limits = length_fromto_limits;
  r.group_limits = length_group_limits;
  r.net_limits = length_net_limits;
  r.term_value = length_term_value;
  r.wire_value = length_wire_value;
  r.wire_value_or_estimate = length_wire_value_or_estimate;
  r.wire_factor = length_wire_factor;
  r.layer_factor = length_layer_factor;
}

// The checks of a method over the Length method's pattern.
void install_method_checks(method_record* r, int method, bool relative) {
  // The check templates take the method as a compile-time argument, so this switch turns the
  // runtime number into the matching instantiation. Without relative support the two relative
  // callbacks are set to null, replacing whatever was there.
  switch (method) {
#define KV_CHECKS(M)                                                     \
  case M:                                                                \
    r->check_fromto = check_fromto<M>;                                   \
    r->check_group = check_group<M>;                                     \
    r->check_net = check_net<M>;                                         \
    r->check_group_match = check_group_match<M>;                         \
    r->check_grpset_match = check_grpset_match<M>;                       \
    r->check_net_match = check_net_match<M>;                             \
    r->check_class_match = check_class_match<M>;                         \
    r->check_group_relative = relative ? check_group_relative<M> : nullptr; \
    r->check_grpset_relative = relative ? check_grpset_relative<M> : nullptr; \
    break;
    KV_CHECKS(METHOD_DELAY)
    KV_CHECKS(METHOD_CAPACITANCE)
    KV_CHECKS(METHOD_RESISTANCE)
    KV_CHECKS(METHOD_RESTRICTED_LAYER_LENGTH)
#undef KV_CHECKS
    default:
      // Other methods, Length among them, leave the record untouched; Length installs its checks
      // in define_length_method().
      break;
  }
}
