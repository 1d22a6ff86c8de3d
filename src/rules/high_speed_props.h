// High-speed properties: the small fixed table of named numeric settings
// (priority, length and delay factors, elongation pattern geometry, shield
// geometry, allowed patterns and, in IC mode, whether pins count) that any
// rule record may carry beside its ordinary fields, the list operations on
// a rule's property list, the effective value for a wire, from-to, net or
// group under the rule precedence, and the report sections.
#pragma once

#include <cstdint>
#include <cstdio>

struct guide_typ;
struct fromto_group_typ;
struct net_typ;
struct rule_typ;
struct wire_typ;

// Unset and unbounded values of properties, method rules and constraints.
constexpr int32_t kHsUnset = -2147483647 - 1;
constexpr int32_t kHsUnbounded = 2147483647;
// Either special value counts as unset wherever values are combined.
inline bool hs_value_unset(int32_t v) { return v == kHsUnset || v == kHsUnbounded; }

// Property keys: the table's row indexes.
enum hs_prop_key : int8_t {
  HS_PRIORITY = 0,
  HS_EFFECTIVE_VIA_LENGTH = 1,
  HS_TIME_LENGTH_FACTOR = 2,
  HS_LENGTH_FACTOR = 3,
  HS_ACCORDION_AMPLITUDE = 4,
  HS_ACCORDION_GAP = 5,
  HS_TROMBONE_RUN_LENGTH = 6,
  HS_TROMBONE_GAP = 7,
  HS_SAWTOOTH_AMPLITUDE = 8,
  HS_SAWTOOTH_GAP = 9,
  HS_PATTERNS_ALLOWED = 10,
  HS_SHIELD_GAP = 11,
  HS_SHIELD_WIDTH = 12,
  HS_TROMBONE = 13,
  HS_ACCORDION = 14,
  HS_INCLUDE_PINS_IN_LENGTH = 15,
  HS_INCLUDE_PINS_IN_DELAY = 16,
  HS_INCLUDE_PINS_IN_RESISTANCE = 17,
  HS_INCLUDE_PINS_IN_RESTRICTED_LAYER_LENGTH = 18,
};
constexpr int kHsPropCount = 19;

// Value kinds of the table.
constexpr int kHsKindPair = 1, kHsKindSingle = 3, kHsKindPatterns = 7;
// Bits of a pattern set.
namespace hs_pattern_bits {
constexpr int32_t kMeander = 1, kTrombone = 2, kAccordion = 4, kSawtooth = 8;
}

struct hs_prop_typ {
  hs_prop_typ* next = nullptr;
  int32_t value = kHsUnset;
  int32_t value2 = 0;
  int8_t key = 0;
  // The rule whose list holds the record: a rule copied field by field
  // shares its source's list and takes a copy of its own before a change.
  const rule_typ* owner = nullptr;
};

// -- one rule's list -------------------------------------------------------------------------
void hs_prop_set(rule_typ* rule, int key, int32_t value, int32_t value2);
int hs_prop_find(const rule_typ* rule, int key, int32_t* value, int32_t* value2);
// As hs_prop_find, the values converted by the key's unit code; -1.0 when absent.
int hs_prop_find_user(const rule_typ* rule, int key, double* x, double* x2);
void hs_prop_copy_list(rule_typ* dst, const rule_typ* src);
void hs_prop_overlay(rule_typ* dst, const rule_typ* src);
// Drops the records whose two values are both negative.
void hs_prop_prune(rule_typ* rule);
// Frees the list when the rule owns it; a shared list is only let go.
void hs_prop_clear(rule_typ* rule);
// Gives the rule a copy of its own of a list it shares.
void hs_prop_own_list(rule_typ* rule);
hs_prop_typ* hs_prop_list(const rule_typ* rule);
// The list's content in list order: two rules whose lists hold the same
// records are the same rule.
uint32_t hs_prop_list_hash(const rule_typ* rule);
bool hs_prop_lists_equal(const rule_typ* a, const rule_typ* b);

// -- the table -------------------------------------------------------------------------------
int hs_prop_value_kind(int key);
int hs_prop_abbrev(int key);
const char* hs_prop_name(int key);
int hs_prop_unit(int key);
// Forgets the table so that the next use builds it for the mode then in force.
void hs_prop_reset_table();

// Two contributions of one precedence level combined by the property's rule.
void hs_prop_combine(int key, int32_t* value, int32_t* value2, int32_t add, int32_t add2);

// -- effective values ------------------------------------------------------------------------
int hs_prop_of_wire(const wire_typ* wire, int key, int32_t* value, int32_t* value2);
int hs_prop_of_fromto(const guide_typ* fromto, int key, int32_t* value, int32_t* value2);
int hs_prop_of_net(const net_typ* net, int key, int32_t* value, int32_t* value2);
int hs_prop_of_group(const fromto_group_typ* group, int key, int32_t* value, int32_t* value2);

// -- reports ---------------------------------------------------------------------------------
void report_hs_props(FILE* file, const rule_typ* effective, const rule_typ* net_rule, const rule_typ* class_rule,
                     const rule_typ* blank_rule);
void report_hs_props_of_rule(FILE* file, const rule_typ* rule, const rule_typ* reference, const char* suffix,
                             bool* printed);
// The same properties as clauses of the rule command (one line each, ending
// " \\"), in the units the design reader takes them in, for a rules file
// that sets them again when it runs.
void write_hs_prop_clauses(FILE* file, const rule_typ* rule, const rule_typ* reference, bool* printed);
