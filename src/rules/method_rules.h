// Method rules: the limits of a constraint method that a rule record holds,
// keyed by (method, slot): a maximum and minimum (or ratios of the
// reference value), or a match tolerance.  The list operations, the
// effective value for a net, group, group set, class and from-to under the
// rule precedence, and the report lines.
#pragma once

#include <cstdint>
#include <cstdio>

struct fromto_group_typ;
struct group_set_typ;
struct guide_typ;
struct net_class_typ;
struct net_typ;
struct rule_typ;

// A ratio of -1.0 is not given; -2.0 counts as not given as well.
constexpr double kRatioUnset = -1.0;
inline bool ratio_given(double r) { return r != -1.0 && r != -2.0; }

struct hs_rule_typ {
  hs_rule_typ* next = nullptr;
  int32_t max = 0;
  int32_t min = 0;
  double max_ratio = 0.0;
  double min_ratio = 0.0;
  int8_t slot = 0;
  int8_t method = 0;
  uint8_t given = 0;  // 1 the maximum part, 2 the minimum part, 3 both
  void* target = nullptr;
  int32_t work[5] = {};
  // The rule whose list holds the record (see hs_prop_typ::owner).
  const rule_typ* owner = nullptr;
};

// The four values of a rule.
struct method_limits {
  int32_t max;
  int32_t min;
  double max_ratio = kRatioUnset;
  double min_ratio = kRatioUnset;
  method_limits();
  bool any() const;
};

hs_rule_typ*& hs_rule_list(rule_typ* rule);
hs_rule_typ* hs_rule_list_of(const rule_typ* rule);

hs_rule_typ* hs_rule_set(hs_rule_typ* head, int method, int slot, int32_t max, int32_t min, double max_ratio,
                         double min_ratio, int given);
hs_rule_typ* hs_rule_set_integer_ratios(hs_rule_typ* head, int method, int slot, int32_t max, int32_t min,
                                        int32_t max_ratio, int32_t min_ratio, int given);
// The record of the key in a list, or none.
hs_rule_typ* hs_rule_entry(hs_rule_typ* head, int method, int slot);
// hs_rule_set on the rule's own list (a shared list is copied first).
void hs_rule_store(rule_typ* rule, int method, int slot, const method_limits& limits, int given);
void hs_rule_own_list(rule_typ* rule);
int hs_rule_find(const rule_typ* rule, int method, int slot, method_limits* out);
int hs_rule_peek(const rule_typ* rule, int method, int slot, method_limits* out);
void hs_rule_copy_list(rule_typ* dst, const rule_typ* src);
void hs_rule_overlay(rule_typ* dst, const rule_typ* src);
void hs_rule_prune(rule_typ* rule);
void hs_rule_expand_members(net_class_typ* cls);
void hs_rule_clear(rule_typ* rule);
// The list's content in list order (the owner and the constraint builder's
// work left out): two rules whose lists hold the same entries are the same rule.
uint32_t hs_rule_list_hash(const rule_typ* rule);
bool hs_rule_lists_equal(const rule_typ* a, const rule_typ* b);

// Most restrictive of two contributions of one level.
void hs_rule_combine(method_limits* into, const method_limits& add);

// Effective values; the source kind is 4 for the net rule, 6 for a class rule.
int hs_rule_of_net(const net_typ* net, int method, int slot, method_limits* out, int* source_kind = nullptr,
                   const hs_rule_typ** source = nullptr);
int hs_rule_of_group(const fromto_group_typ* group, int method, int slot, method_limits* out);
int hs_rule_of_fromto(const guide_typ* fromto, int method, int slot, method_limits* out);
int hs_rule_of_class(const net_class_typ* cls, int method, int slot, method_limits* out);
int hs_rule_of_group_set(const group_set_typ* set, int method, int slot, method_limits* out);

bool hs_rule_applies(int method, int slot, int object_type);

// Whether any limit rule (slots 0, 2, 4) or match rule (slots 8 to 11) was stored.
bool method_limit_rules_defined();
bool method_match_rules_defined();
void reset_method_rule_marks();

// The group or group set whose relative table the rules report prints.
void set_reported_relative_holders(const fromto_group_typ* group, const group_set_typ* set);

void report_method_rule_value(FILE* f, int method, int slot, const char* prefix, int32_t max, int32_t min,
                              bool subtract, const char* suffix);
void report_method_rule_ratio(FILE* f, int method, int slot, const char* prefix, double max_ratio,
                              double min_ratio, const char* suffix);
void report_method_rules(FILE* f, const rule_typ* effective, const rule_typ* net_rule, const rule_typ* class_rule,
                         const rule_typ* blank_rule);
// The limits of the rule that differ from the reference's (none: every
// limit), each line ending with " suffix" when the suffix is not empty.
void report_method_rules_of_rule(FILE* f, const rule_typ* rule, const rule_typ* reference, const char* suffix,
                                 bool* printed);
// The same limits as clauses of the rule command, one line each ending
// " \\", in the units its reader takes them in, so that a rules file run as
// a do file stores them again; a relative rule carries the members' table
// of the group or group set being reported.
void write_method_rule_clauses(FILE* f, const rule_typ* rule, const rule_typ* reference, bool* printed);
