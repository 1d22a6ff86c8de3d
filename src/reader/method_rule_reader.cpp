// The clauses of a rule that set high-speed properties and limit the
// constraint methods, read from the design-file token source into the rule
// record's property list and method-rule list.  The method table supplies
// every name, unit and value kind, so one reader serves every method.
#include "reader/method_rule_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/electrical_units.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/token_reader.h"

namespace {

// Context for read_relative alone: the group, group set and from-to whose rule is being read. The
// pointers are borrowed and stay in force until set_method_rule_context replaces them, so a caller
// must renew them before the objects go away.
fromto_group_typ* current_group = nullptr;
group_set_typ* current_group_set = nullptr;
guide_typ* current_fromto = nullptr;
int current_object_type = method_object::kFromTo;

bool next_token(char* token) {
  int code;
  return read_token(&code, token) == 0;
}

// Compares a keyword with a name over n characters (0: the whole name), case ignored.
bool matches(const char* keyword, const char* name, int n) {
  // A slot without a name matches no keyword. With n = 5 and the name "ratio_tolerance",
  // "ratio_tol" matches, "rati" is too short, and "ratio_x" fails because all that was typed must
  // be a prefix of the name. A keyword longer than the name fails too, on the name's end.
  const size_t len = std::strlen(name);
  if (len == 0) return false;
  if (n <= 0 || static_cast<size_t>(n) >= len) return strcasecmp(keyword, name) == 0;
  return std::strlen(keyword) >= static_cast<size_t>(n) && strncasecmp(keyword, name, static_cast<size_t>(n)) == 0 &&
         strncasecmp(keyword, name, std::strlen(keyword)) == 0;
}

// Only codes 0 to 6 are electrical units with a resolution. The negative codes are markers for
// other kinds of value and must not reach electrical_resolution, so they scale by 1.
double unit_scale(int unit) { return unit >= 0 && unit <= 6 ? electrical_resolution(unit) : 1.0; }

// A number as typed and in the unit's stored integers.
struct typed_value {
  // Kept beside the stored integer because special inputs such as -2 can be told only before
  // scaling: under unit code -1 a typed -2 is stored as -2000.
  double typed = 0.0;
  int32_t stored = kHsUnset;
};

// The range is tested before rounding, since converting a double outside the int32_t range is
// undefined. Too large a value becomes unbounded, too small a one unset; halves round away from
// zero, so 2.5 gives 3.
int32_t to_int(double v) {
  if (v >= 2147483647.0) return kHsUnbounded;
  if (v <= -2147483648.0) return kHsUnset;
  return static_cast<int32_t>(std::lround(v));
}

// Reads one number in a unit code; false after the report.
bool read_in_unit_code(int unit, const char* context, typed_value* out) {
  // Code -2 is a board dimension, which the dimension reader converts itself, giving both the
  // integer and the real value.
  if (unit == -2) {
    int v;
    double real;
    if (read_real_dimension(&v, &real) != 0) {
      report_failed_to_get_token("number", context);
      return false;
    }
    out->typed = real;
    out->stored = v;
    return true;
  }
  double r;
  if (read_real_or_report(&r, context) != 0) return false;
  out->typed = r;
  // Code -1 is stored in thousandths, so 0.25 becomes 250. The other codes multiply by the unit's
  // resolution.
  out->stored = to_int(unit == -1 ? r * 1000.0 : r * unit_scale(unit));
  return true;
}

int close_or_report(const char* context) {
  char token[kTokenBuffer];
  if (!next_token(token)) return report_unexpected_eof(context);
  if (!is_close(token)) return report_expected_parens(token, context);
  return 0;
}

// Looks one token ahead and puts it back, so the caller still reads the ")" itself. At the end of
// the input the answer is false, and the caller's next read makes the report.
bool next_is_close() {
  char token[kTokenBuffer];
  if (!next_token(token)) return false;
  unread_token();
  return is_close(token);
}

// Gives 1, 0 or -1. Any word that begins with "-", such as "-1", counts as "default".
int read_switch(const char* context, int32_t* out) {
  char word[kTokenBuffer];
  if (!next_token(word)) return report_unexpected_eof(context);
  if (word_is(word, "on")) *out = 1;
  else if (word_is(word, "off")) *out = 0;
  else if (word_is(word, "default") || word[0] == '-') *out = -1;
  else return report_unrecognized_token(word, context);
  return 0;
}

// Reads one or two numbers up to the ")". A negative number and a missing second one are both
// stored as unset. The rule is changed only after the ")" has been read, so a broken clause leaves
// the property as it was.
int read_pair_property(rule_typ* rule, int key) {
  const char* name = hs_prop_name(key);
  typed_value a, b;
  if (!read_in_unit_code(hs_prop_unit(key), name, &a)) return 1;
  int32_t second = kHsUnset;
  if (!next_is_close()) {
    if (!read_in_unit_code(hs_prop_unit(key), name, &b)) return 1;
    second = b.stored < 0 ? kHsUnset : b.stored;
  }
  if (close_or_report(name) != 0) return 1;
  hs_prop_set(rule, key, a.stored < 0 ? kHsUnset : a.stored, second);
  return 0;
}

// Hands the value back instead of storing it; read_property_of does that once the whole clause has
// been read.
int read_single_property(rule_typ* rule, int key, int32_t* out_value) {
  const char* name = hs_prop_name(key);
  const int unit = hs_prop_unit(key);
  int32_t v = kHsUnset;
  if (unit == -3) {
    if (read_switch(name, &v) != 0) return 1;
  } else if (unit == -2) {
    int d;
    if (read_dimension(&d) != 0) return report_failed_to_get_token("number", name);
    v = d;
  } else {
    typed_value t;
    if (!read_in_unit_code(unit, name, &t)) return 1;
    v = t.stored;
  }
  if (close_or_report(name) != 0) return 1;
  // For a number, below zero means unset. A switch is exempt, because its -1 means "default" and
  // has to reach the rule.
  if (unit != -3 && v < 0) v = kHsUnset;
  *out_value = v;
  return 0;
}

// Collects the named patterns as bits: "meander trombone" gives kMeander | kTrombone, and an empty
// list stores 0. A word that is none of the four adds no bit and causes no report.
int read_patterns(rule_typ* rule) {
  int32_t bits = 0;
  char word[kTokenBuffer];
  for (;;) {
    if (!next_token(word)) return report_unexpected_eof("patterns_allowed");
    if (is_close(word)) break;
    if (word_is(word, "meander")) bits |= hs_pattern_bits::kMeander;
    else if (word_is(word, "trombone")) bits |= hs_pattern_bits::kTrombone;
    else if (word_is(word, "accordion")) bits |= hs_pattern_bits::kAccordion;
    else if (word_is(word, "sawtooth")) bits |= hs_pattern_bits::kSawtooth;
  }
  hs_prop_set(rule, HS_PATTERNS_ALLOWED, bits, 0);
  return 0;
}

// Returns -1, with no token read, for a value kind it has no reader for. read_hs_property relies
// on that to go on to the next key with the input untouched.
int read_property_of(rule_typ* rule, int key) {
  switch (hs_prop_value_kind(key)) {
    case kHsKindPair:
      return read_pair_property(rule, key);
    case kHsKindSingle: {
      int32_t v = kHsUnset;
      if (read_single_property(rule, key, &v) != 0) return 1;
      hs_prop_set(rule, key, v, 0);
      return 0;
    }
    case kHsKindPatterns:
      return read_patterns(rule);
    default:
      return -1;
  }
}

// -- method clauses --------------------------------------------------------------------------

// A rule limits one of length, delay, capacitance and resistance at a time.
void keep_one_method(rule_typ* rule, int method, int slot) {
  // Runs after the new limit is stored and clears the other methods in the same slot only; limits
  // in other slots stay. A positive control value turns this off, and a restricted layer length
  // neither clears other methods nor is cleared by them.
  if (get_ctrl_value("allow_multiple_length_constraints") > 0 || method == METHOD_RESTRICTED_LAYER_LENGTH) return;
  // Unset values (not a missing entry) so that a merge clears the other
  // methods' limits in the target too; pruning then drops them.
  for (int m = 0; m < kMethodCount; ++m) {
    if (m == method || m == METHOD_RESTRICTED_LAYER_LENGTH || m == METHOD_IRDROP || !*method_name(m)) continue;
    hs_rule_store(rule, m, slot, method_limits(), 3);
  }
}

// How the clause's numbers are taken: PLAIN is a maximum with an optional minimum after it, the
// other two hold exactly one number, for the side they name.
enum limit_form { PLAIN, MAX_ONLY, MIN_ONLY };

// Reads the numbers, then the bracketed options, then the ")", and only then turns the numbers
// into limits. The order matters: "type" and "total" come after the numbers but decide whether
// these are ratios and which slot they go to.
int read_limits(rule_typ* rule, int method, int slot, int value_kind, limit_form form, int object_type) {
  char name[80];
  method_slot_name(method, slot, name);
  const int unit = method_unit(method);
  typed_value first, second;
  bool have_second = false;
  if (!read_in_unit_code(unit, name, &first)) return 1;
  char token[kTokenBuffer];
  if (!next_token(token)) return report_unexpected_eof(name);
  // After the first number a plain clause may go on with a second number, an option or its end.
  // "500 200)" has a minimum of 200; "500 (type actual))" has none.
  if (form == PLAIN && !is_close(token) && !is_open(token)) {
    unread_token();
    if (!read_in_unit_code(unit, name, &second)) return 1;
    have_second = true;
    if (!next_token(token)) return report_unexpected_eof(name);
  }
  bool ratio = false;
  int target_slot = slot;
  while (is_open(token)) {
    char option[kTokenBuffer];
    if (!next_token(option)) return report_unexpected_eof(name);
    // Value kind 2 alone takes options; for kind 1 any "(" here is an error.
    if (value_kind != 2) return report_unrecognized_token(option, name);
    if (word_is(option, "type")) {
      char word[kTokenBuffer];
      if (!next_token(word)) return report_unexpected_eof(name);
      if (word_is(word, "ratio")) ratio = true;
      else if (word_is(word, "actual")) ratio = false;
      else return report_unrecognized_token(word, "type");
      if (close_or_report(name) != 0) return 1;
    } else if (word_is(option, "gap")) {
      int gap;
      if (read_int_or_report(&gap, name) != 0 || close_or_report(name) != 0) return 1;
      // Gap and amplitude go straight into the rule, not into the limits gathered here, so they
      // stay set even if the rest of the clause fails.
      rule->accordion_gap = gap;
    } else if (word_is(option, "amplitude")) {
      // read_pair_property consumes the option's ")" as well, so a close_or_report here would
      // swallow a token too many.
      if (read_pair_property(rule, HS_ACCORDION_AMPLITUDE) != 0) return 1;
    } else if (word_is(option, "total")) {
      // For a group or group set the limit moves to the total slot. For other objects the option
      // is accepted and changes nothing.
      if (object_type == method_object::kGroup || object_type == method_object::kGroupSet) target_slot = SLOT_TOTAL;
      if (close_or_report(name) != 0) return 1;
    } else if (ic_mode_flag ? word_is(option, "include_pins") : word_is(option, "include_package")) {
      if (close_or_report(name) != 0) return 1;
    } else {
      return report_unrecognized_token(option, name);
    }
    if (!next_token(token)) return report_unexpected_eof(name);
  }
  if (!is_close(token)) return report_expected_parens(token, name);

  // The first value is the maximum except in a "min_" clause.
  const typed_value* max_v = form == MIN_ONLY ? nullptr : &first;
  const typed_value* min_v = form == MIN_ONLY ? &first : (have_second ? &second : nullptr);
  method_limits l;
  if (ratio) {
    // A typed -2 means no limit. For a maximum it becomes the largest ratio, while a minimum keeps
    // -2.0 itself. Other negatives are unset, and so is a minimum of 0, whereas a maximum of 0
    // stays a real limit.
    if (max_v) {
      if (max_v->typed == -2.0) l.max_ratio = 2147483647.0;
      else l.max_ratio = max_v->typed < 0 ? kRatioUnset : max_v->typed;
    }
    if (min_v) {
      if (min_v->typed == -2.0) l.min_ratio = -2.0;
      else l.min_ratio = min_v->typed <= 0 ? kRatioUnset : min_v->typed;
    }
  } else {
    // Tests the typed number for -2 and the stored one for a negative. Under unit code -1, "0.5
    // -1" gives a maximum of 500 and an unset minimum, because -1 was stored as -1000; "0.5 -2"
    // gives an unbounded minimum.
    auto actual = [](const typed_value* v) {
      if (!v) return kHsUnset;
      if (v->typed == -2.0) return kHsUnbounded;
      return v->stored < 0 ? kHsUnset : v->stored;
    };
    l.max = actual(max_v);
    l.min = actual(min_v);
    // A minimum too large for the stored counts is still a minimum, one that
    // every value within them breaks: read as unbounded it would count as
    // none, and a net far below it would pass.
    if (min_v && min_v->typed != -2.0 && l.min == kHsUnbounded) l.min = kHsUnbounded - 1;
  }
  // A "max_" or "min_" clause replaces one side only and takes the other from the entry already in
  // the slot, so the two can come in either order. A plain clause replaces both: with one number,
  // its minimum is stored as unset.
  method_limits present;
  hs_rule_find(rule, method, target_slot, &present);
  // Bits for the sides the clause gives: 1 for the maximum, 2 for the minimum, 3 for both.
  int given = 3;
  if (form == MAX_ONLY) {
    l.min = present.min, l.min_ratio = present.min_ratio;
    given = 1;
  } else if (form == MIN_ONLY) {
    l.max = present.max, l.max_ratio = present.max_ratio;
    given = 2;
  }
  hs_rule_store(rule, method, target_slot, l, given);
  keep_one_method(rule, method, target_slot);
  return 0;
}

// One number and no options: the value is stored as a maximum, and only that side is marked as
// given.
int read_single_limit(rule_typ* rule, int method, int slot) {
  char name[80];
  method_slot_name(method, slot, name);
  typed_value v;
  if (!read_in_unit_code(method_unit(method), name, &v) || close_or_report(name) != 0) return 1;
  method_limits l;
  l.max = v.stored < 0 ? kHsUnset : v.stored;
  hs_rule_store(rule, method, slot, l, 1);
  keep_one_method(rule, method, slot);
  return 0;
}

// A negative tolerance is left unset. In a match that is "on" and has no ratio either, read_match
// then puts its default in place.
int read_tolerance(int method, const char* name, int32_t* tolerance) {
  if (method_unit(method) == -2) {
    int v;
    if (read_int_or_report(&v, name) != 0) return 1;
    *tolerance = v < 0 ? kHsUnset : v;
    return 0;
  }
  double r;
  if (read_real_or_report(&r, name) != 0) return 1;
  const int32_t v = to_int(r * unit_scale(method_unit(method)));
  *tolerance = v < 0 ? kHsUnset : v;
  return 0;
}

int read_ratio(const char* name, double* ratio) {
  double r;
  if (read_real_or_report(&r, name) != 0) return 1;
  *ratio = r < 0 ? kRatioUnset : r;
  return 0;
}

// "on" or "off" opening a match or relative clause.
int read_on_off(const char* name, bool* on) {
  char word[kTokenBuffer];
  if (!next_token(word)) return report_unexpected_eof(name);
  if (word_is(word, "on")) *on = true;
  else if (word_is(word, "off")) *on = false;
  else return report_unrecognized_token(word, name);
  return 0;
}

// Takes "on" or "off", then options in any order. "off" stores empty limits for both sides, which
// overrides an earlier "on" in the same slot; options read with it are checked but their values
// are dropped.
int read_match(rule_typ* rule, int method, int slot, int object_type) {
  char name[80];
  method_slot_name(method, slot, name);
  bool on = false;
  if (read_on_off(name, &on) != 0) return 1;
  int32_t tolerance = kHsUnset;
  double ratio = kRatioUnset;
  int target_slot = slot;
  char token[kTokenBuffer];
  for (;;) {
    if (!next_token(token)) return report_unexpected_eof(name);
    if (!is_open(token)) break;
    char option[kTokenBuffer];
    if (!next_token(option)) return report_unexpected_eof(name);
    if (word_is(option, "tolerance")) {
      if (read_tolerance(method, name, &tolerance) != 0) return 1;
      // An absolute and a ratio tolerance exclude each other, and the later one wins: "(tolerance
      // 5) (ratio_tolerance 10)" keeps only the ratio 10.
      ratio = kRatioUnset;
    } else if (word_prefix(option, "ratio_tolerance", 5)) {
      if (read_ratio(name, &ratio) != 0) return 1;
      tolerance = kHsUnset;
    } else if (word_prefix(option, "matching", 6) &&
               (object_type == method_object::kGroup || object_type == method_object::kNet ||
                object_type == method_object::kClass)) {
      char what[kTokenBuffer];
      if (!next_token(what)) return report_unexpected_eof(name);
      if (!word_is(what, "fromto")) return report_unrecognized_token(what, name);
      // Only a class has a separate slot for matching from-tos within its nets; for a group or a
      // net the words are accepted and the slot stays the same.
      if (object_type == method_object::kClass) target_slot = SLOT_MATCH_NET_FROMTOS;
    } else {
      return report_unrecognized_token(option, name);
    }
    if (close_or_report(name) != 0) return 1;
  }
  if (!is_close(token)) return report_expected_parens(token, name);
  method_limits l;
  if (on) {
    // An "on" with no usable tolerance still needs a limit, since an entry with everything unset
    // would look the same as "off". One pseudo_inch is used.
    if (hs_value_unset(tolerance) && !ratio_given(ratio)) tolerance = pseudo_inch;
    l.max = tolerance;
    l.max_ratio = ratio;
  }
  hs_rule_store(rule, method, target_slot, l, 3);
  keep_one_method(rule, method, target_slot);
  return 0;
}

// A from-to named by its two pin references in the current group.
guide_typ* named_fromto(const char* a, const char* b) {
  term_typ* ta = find_pin_reference(a, nullptr);
  term_typ* tb = find_pin_reference(b, nullptr);
  if (!ta || !tb || !ta->net()) return nullptr;
  // The search covers the first pin's net, in its main guide list and then in the second one.
  // Whether the from-to belongs to the current group is not tested here.
  net_typ* n = ta->net();
  if (guide_typ* g = find_guide(n, ta, tb)) return g;
  return find_guide_second_list(n, ta, tb);
}

// Settings are gathered in "collected" and written to a member when the next member is named or
// the clause ends. In "on (fromto a b) (delta 100) (fromto c d) (delta 200)" the second from-to
// hands 100 to the first, and the end hands 200 to the second.
int read_relative(rule_typ* rule, int method, int slot, int object_type) {
  char name[80];
  method_slot_name(method, slot, name);
  bool on = false;
  if (read_on_off(name, &on) != 0) return 1;
  const bool group_rule = object_type == method_object::kGroup;
  if (!on) {
    // "off" first resets the entry of each member of the current group or group set, so no delta
    // or tolerance from an earlier "on" survives in them.
    if (group_rule && current_group) {
      for (const link_typ* l = current_group->members; l; l = l->next)
        if (auto* m = static_cast<group_member_typ*>(l->item); m && m->fromto)
          *relative_of_fromto(current_group, m->fromto, true) = relative_entry();
    } else if (!group_rule && current_group_set) {
      for (const link_typ* l = current_group_set->groups; l; l = l->next)
        *relative_of_group(current_group_set, static_cast<fromto_group_typ*>(l->item), true) = relative_entry();
    }
  }
  relative_entry collected;
  collected.in_rule = on ? 1 : 0;
  relative_entry* member = nullptr;
  bool named = false;
  // Clears "collected" afterwards so that one member's settings don't leak into the next. That
  // also clears in_rule, which is why it is set again on each entry written.
  auto hand_over = [&] {
    if (member) {
      *member = collected;
      member->in_rule = on ? 1 : 0;
    }
    collected = relative_entry();
  };
  char token[kTokenBuffer];
  for (;;) {
    if (!next_token(token)) return report_unexpected_eof(name);
    if (!is_open(token)) break;
    char option[kTokenBuffer];
    if (!next_token(option)) return report_unexpected_eof(name);
    if (word_is(option, "fromto")) {
      char a[kTokenBuffer], b[kTokenBuffer];
      if (!next_token(a) || !next_token(b)) return report_unexpected_eof(name);
      guide_typ* g = named_fromto(a, b);
      // The previous member is written only after this lookup, so relative_of_fromto must not move
      // entries it has already given out. relative_of_group is under the same rule below.
      relative_entry* e = g && current_group ? relative_of_fromto(current_group, g, true) : nullptr;
      if (!e) return report_unrecognized_token(a, name);
      // Nothing is handed over at the first name: options placed before it stay in "collected" and
      // go to that first member.
      if (named) hand_over();
      member = e;
      named = true;
    } else if (word_is(option, "group")) {
      char gname[kTokenBuffer];
      if (!next_token(gname)) return report_unexpected_eof(name);
      fromto_group_typ* g = find_group(gname);
      relative_entry* e = g && current_group_set ? relative_of_group(current_group_set, g, true) : nullptr;
      if (e) {
        if (named) hand_over();
        member = e;
        named = true;
      }
      // This option reads its own ")" and so skips the shared one at the foot of the loop.
      if (close_or_report("relative group") != 0) return 1;
      continue;
    } else if (word_is(option, "delta")) {
      if (method_unit(method) == -2) {
        int d;
        if (read_dimension(&d) != 0) return report_failed_to_get_token("number", name);
        // Unlike a tolerance, a delta keeps its sign: a negative one is a real value, not an unset
        // one.
        collected.delta = d;
      } else {
        double r;
        if (read_real_or_report(&r, name) != 0) return 1;
        collected.delta = to_int(r * unit_scale(method_unit(method)));
      }
    } else if (word_is(option, "tolerance")) {
      if (read_tolerance(method, name, &collected.tolerance) != 0) return 1;
      collected.ratio_tolerance = kRatioUnset;
    } else if (word_prefix(option, "ratio_tolerance", 5)) {
      if (read_ratio(name, &collected.ratio_tolerance) != 0) return 1;
      collected.tolerance = kHsUnset;
    } else {
      return report_unrecognized_token(option, name);
    }
    if (close_or_report(name) != 0) return 1;
  }
  if (!is_close(token)) return report_expected_parens(token, name);
  if (on) {
    // With no member named, the settings belong to the object the rule is read for: the current
    // from-to in its group, or the current group in its set. If the context lacks these, hand_over
    // writes nothing.
    if (!member) {
      if (group_rule && current_group && current_fromto) member = relative_of_fromto(current_group, current_fromto, true);
      else if (!group_rule && current_group_set && current_group)
        member = relative_of_group(current_group_set, current_group, true);
    }
    hand_over();
  }
  // The values live in the members' entries; the record keeps only whether
  // the rule is on, so that pruning removes an "off" and keeps an "on".
  method_limits l;
  if (on) l.max = 1;
  // The record's slot depends on the object type alone; the slot passed in serves only for the
  // name in reports. keep_one_method is not called, so a relative rule leaves the other methods'
  // limits alone.
  hs_rule_store(rule, method, group_rule ? SLOT_RELATIVE : SLOT_RELATIVE_GROUP, l, 3);
  return 0;
}

// Picks the reader by value kind; "form" matters to the limit kinds 1 and 2 only. The -1 for other
// kinds comes back before any token is read, so read_method_rule can go on trying names.
int read_slot(rule_typ* rule, int method, int slot, int value_kind, limit_form form, int object_type) {
  switch (value_kind) {
    case 1:
    case 2: return read_limits(rule, method, slot, value_kind, form, object_type);
    case 3: return read_single_limit(rule, method, slot);
    case 4:
    case 5: return read_match(rule, method, slot, object_type);
    case 6: return read_relative(rule, method, slot, object_type);
    default: return -1;
  }
}

}  // namespace

// Has to be called before a relative clause is read, with null for whatever does not apply. A
// stale group or from-to would receive the settings of a rule that isn't its own.
void set_method_rule_context(fromto_group_typ* group, group_set_typ* set, guide_typ* fromto) {
  current_group = group;
  current_group_set = set;
  current_fromto = fromto;
}

// Lets a caller save the context before a nested rule and put it back with
// set_method_rule_context.
void get_method_rule_context(fromto_group_typ** group, group_set_typ** set, guide_typ** fromto) {
  *group = current_group;
  *set = current_group_set;
  *fromto = current_fromto;
}

// Returns the previous type so the caller can restore it. read_method_rule goes by its own
// argument and does not look at this value.
int set_method_rule_object_type(int object_type) {
  const int old = current_object_type;
  current_object_type = object_type;
  return old;
}
int method_rule_object_type() { return current_object_type; }

// Returns 0 when the property was read, 1 after a reported error and -1 when the keyword names no
// property. With -1 no token has been consumed, so the caller may offer the keyword to another
// reader.
int read_hs_property(const char* keyword, rule_typ* rule) {
  for (int key = 0; key < kHsPropCount; ++key) {
    if (!matches(keyword, hs_prop_name(key), hs_prop_abbrev(key))) continue;
    const int r = read_property_of(rule, key);
    if (r != -1) return r;
  }
  return -1;
}

// Tries the keyword against each method and slot that applies to the object type; the first that
// can read it wins. Results are as for read_hs_property, and after an error the search stops,
// because tokens have already been consumed.
int read_method_rule(const char* keyword, rule_typ* rule, int object_type) {
  for (int m = 0; m < kMethodCount; ++m) {
    // Slots are tried from the highest down, so where an abbreviation fits two slots of one
    // method, the higher one takes it. Changing the direction would change which rule such a
    // keyword sets.
    for (int slot = kMethodSlotCount - 1; slot >= 0; --slot) {
      if (!hs_rule_applies(m, slot, object_type)) continue;
      char name[80];
      method_slot_name(m, slot, name);
      const int abbrev = method_slot_abbrev(m, slot);
      const int kind = method_slot_value_kind(m, slot);
      int r = -1;
      if (matches(keyword, name, abbrev)) r = read_slot(rule, m, slot, kind, PLAIN, object_type);
      // Reached when the plain name did not fit: tries "max_" or "min_" before the slot's name,
      // then "match_" with exactly three letters of the method's short name, 6 + 3 = 9 characters.
      // The two arc slots have no such forms.
      if (r == -1 && slot != SLOT_MATCH_ARC && slot != SLOT_MATCH_CLASS_ARC) {
        if ((kind == 1 || kind == 2) && strncasecmp(keyword, "max_", 4) == 0 && matches(keyword + 4, name, abbrev))
          r = read_limits(rule, m, slot, kind, MAX_ONLY, object_type);
        else if ((kind == 1 || kind == 2) && strncasecmp(keyword, "min_", 4) == 0 && matches(keyword + 4, name, abbrev))
          r = read_limits(rule, m, slot, kind, MIN_ONLY, object_type);
        else if ((kind == 4 || kind == 5) && strncasecmp(keyword, "match_", 6) == 0 &&
                 strncasecmp(keyword + 6, method_short_name(m), 3) == 0 && std::strlen(keyword) == 9)
          r = read_match(rule, m, slot, object_type);
      }
      if (r != -1) {
        // The feature bit is set only for a clause read without error, an "off" included, and is
        // not cleared here.
        if (r == 0) design_method_rule_features |= method_rule_features::kLimitRules;
        return r;
      }
    }
  }
  return -1;
}
