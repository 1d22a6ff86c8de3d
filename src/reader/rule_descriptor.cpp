/*
 * Reads the items of a rule, such as (width 5) or (clearance 8), into a rule record.
 * read_rule_descriptor walks the list and hands each keyword to rule_reader::item, which either
 * reads the item itself or passes it to a specialised reader. An item consumes everything through
 * its own ")", and all helpers share one token buffer. Some items change the design-wide settings
 * or the current layer instead of the rule. The scope class at the end lets another reader send
 * single items through the same dispatch, with its own target rule and layer.
 */
#include "reader/rule_descriptor.h"
#include "database/design_rule_settings.h"

#include <cctype>
#include <climits>
#include <set>
#include <string>

#include "database/check_settings.h"
#include "database/electrical_units.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/term.h"
#include "database/units.h"
#include "reader/circuit_descriptor.h"
#include "reader/coupled_length_items.h"
#include "reader/inter_layer_records.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "reader/rule_items.h"
#include "database/testpoint_rules.h"
#include "rules/routing_controls.h"
#include "rules/high_speed_props.h"
#include "reader/method_rule_reader.h"
#include "database/rules.h"
#include "checks/pair_rule_text.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "reader/object_gaps.h"
#include "undo/undo.h"

namespace {

// The layer that layer items such as dielectric_constant write to. While it is null those items
// fail. It is shared by all readers in this file and is not owned.
layer_typ* rule_layer = nullptr;
// When the current layer is this one, via rotation is refused for it.
layer_typ* technology_layer = nullptr;

// The reader of one descriptor.
struct rule_reader {
  // The record being filled; it belongs to the caller.
  rule_typ* rule;
  // Must point somewhere, since reorder_item writes through it unconditionally.
  bool* reorder_given;
  // Holds the latest token for every helper, so a word needed after the next read has to be kept
  // in another buffer.
  char token[kTokenBuffer];
  int code = 0;

  // The next token; false at the end of the input.
  bool next() { return read_token(&code, token) == 0; }

  // The item's ")" after a length: failedToGetToken.
  int close_after_length(const char* keyword) {
    if (!next() || !is_close(token)) return report_failed_to_get_token(")", keyword);
    return 0;
  }
  // The item's ")" after a number or a word: expectedParens.
  int close_parens(const char* keyword) {
    if (!next() || !is_close(token)) return report_expected_parens(token, keyword);
    return 0;
  }
  // The item's ")" where a missing one fails without a message.
  int close_silent() { return next() && is_close(token) ? 0 : 1; }

  // A number that cannot be read leaves the field alone. The value is stored before the ")" is
  // checked.
  int length_item(int32_t* field, const char* keyword) {
    int32_t v;
    if (read_nonneg_coord(&v) != 0) return 1;
    *field = v;
    return close_after_length(keyword);
  }
  int int_item(int* out, const char* keyword) {
    if (read_int_or_report(out, keyword) != 0) return 1;
    return close_parens(keyword);
  }
  int real_item(double* out, const char* keyword) {
    if (read_real_or_report(out, keyword) != 0) return 1;
    return close_parens(keyword);
  }
  // A word and the item's ")" (silent).
  bool word_item(char* word) {
    // Reads into the caller's buffer, because checking the ")" overwrites token.
    int code2;
    if (read_token(&code2, word) != 0) return false;
    return close_silent() == 0;
  }

  int item(const char* keyword);
  int clearance_item();
  int limit_item(const char* keyword);
  int via_at_smd_item();
  int stack_via_item();
  int reorder_item();
  int junction_item(const char* keyword, bool tjunction);
  int via_pattern_item(const char* keyword, via_pattern_typ** pattern);
  int layer_item(const char* keyword);
  int ground_return_item();
  int emissions_item();
  int via_oversize_item();
  int extend_via_array_item();
  int stagger_array_item();
  int sd_strapping_item();
};

// Accepts a bare value or a value with a type list. (clearance 8) hands 8 to set_blank_clearances,
// while (clearance 8 (type a b)) gives 8 to the types a and b one by one.
int rule_reader::clearance_item() {
  int32_t v;
  if (read_nonneg_coord(&v) != 0) return 1;
  if (!next()) return report_failed_to_get_token(")", "clearance");
  if (is_close(token)) {
    set_blank_clearances(rule, v);
    return 0;
  }
  if (!is_open(token) || !next() || !word_is(token, "type")) return report_failed_to_get_token(")", "clearance");
  int named = 0;
  for (;;) {
    if (!next()) return report_unexpected_eof("clearance");
    if (is_close(token)) break;
    ++named;
    if (parse_clearance_rule(rule, token, v, false) != 0 && !is_open(token)) {
      // Files that other editors export name clearance types this program
      // does not know: each is reported once, and the rest of the rule holds.
      static auto* warned = new std::set<std::string>;
      static unsigned serial = 0;
      std::string key = token;
      // Lower case makes spellings that differ only in case share one report. The cast to unsigned
      // char is needed because tolower is undefined for negative values other than EOF.
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (first_in_this_read(key, warned, &serial)) emit_message("unknownClearType", token);
    }
  }
  // An empty type list is an error. Names that were not recognised count as named, so a list of
  // nothing else still passes.
  if (named == 0) return 1;
  design_rules.typed_clearances_present = true;
  return close_after_length("clearance");
}

int rule_reader::limit_item(const char* keyword) {
  // These two limits are lengths and go through the coordinate reader; the others are plain
  // counts.
  if (word_is(keyword, "limit_way") || word_is(keyword, "limit_fence")) {
    int32_t v;
    if (read_nonneg_coord(&v) != 0) return 1;
    (word_is(keyword, "limit_way") ? rule->limit_way : rule->limit_fence) = v;
    return close_silent();
  }
  // A pointer to the chosen member lets the four counts share one read and one store.
  int16_t rule_typ::*field = nullptr;
  if (word_prefix(keyword, "limit_vias", 9)) field = &rule_typ::limit_vias;
  else if (word_prefix(keyword, "limit_crossings", 11)) field = &rule_typ::limit_crossings;
  else if (word_prefix(keyword, "limit_bends", 10)) field = &rule_typ::limit_bends;
  else if (word_is(keyword, "max_total_vias")) field = &rule_typ::max_total_vias;
  else return 1;
  int v;
  if (read_int_or_report(&v, keyword) != 0) return 1;
  rule->*field = static_cast<int16_t>(v);
  return close_silent();
}

int rule_reader::via_at_smd_item() {
  namespace v = via_at_smd_bits;
  if (!next()) return 1;
  if (word_is(token, "on")) {
    // Replaces the whole mask, so options from an earlier via_at_smd item do not carry over. The
    // lists that follow set their bits anew.
    rule->via_at_smd = v::kOn;
    design_rules.features |= rule_feature_bits::kViaAtSmd;
  } else if (word_is(token, "off")) {
    rule->via_at_smd = 0;
  } else {
    return 1;
  }
  for (;;) {
    if (!next()) return 1;
    if (is_close(token)) return 0;
    if (!is_open(token) || !next()) return 1;
    // The option's name in token is still compared below, so its on or off needs a separate
    // buffer.
    char value[kTokenBuffer];
    if (read_token(&code, value) != 0) return 1;
    const bool on = word_is(value, "on");
    if (!on && !word_is(value, "off")) return 1;
    auto set = [&](uint8_t bit, bool state) {
      rule->via_at_smd = static_cast<uint8_t>(state ? (rule->via_at_smd | bit) : (rule->via_at_smd & ~bit));
    };
    if (word_is(token, "grid")) {
      set(v::kGrid, on);
    } else if (word_is(token, "thru")) {
      set(v::kThru, on);
    } else if (word_is(token, "fit")) {
      set(v::kFit, on);
      // Switching fit off also decides the centre bit. With (via_at_smd on (fit off)) outside IC
      // mode, kFit ends clear and kCentreEnclosed set; in IC mode both end clear. An explicit
      // via_center_enclosed overrides that default.
      if (!on) {
        if (!next()) return 1;
        if (is_open(token)) {
          if (!next() || !word_is(token, "via_center_enclosed")) return 1;
          char state[kTokenBuffer];
          if (read_token(&code, state) != 0) return 1;
          if (!word_is(state, "on") && !word_is(state, "off")) return 1;
          set(v::kCentreEnclosed, word_is(state, "on"));
          if (close_silent() != 0) return 1;
        } else {
          // This token should be the option's ")", which the check at the end of the loop wants to
          // read.
          unread_token();
          set(v::kCentreEnclosed, !is_ic_mode());
        }
      }
    } else {
      return 1;
    }
    if (close_silent() != 0) return 1;
  }
}

// Packs the choice into a few bits of rule_flags: 1 for off, 2 for on or exact, 3 for any_overlap
// and 4 for any_overlap with (stack_cut). It never writes 0, so off differs from a field that was
// not set.
int rule_reader::stack_via_item() {
  namespace b = rule_flag_bits;
  if (!next()) return 1;
  uint32_t mode;
  if (word_is(token, "on") || word_is(token, "exact")) {
    mode = 2;
  } else if (word_is(token, "any_overlap")) {
    mode = 3;
    if (!next()) return 1;
    if (is_open(token)) {
      if (!next() || !word_is(token, "stack_cut") || close_silent() != 0) return 1;
      mode = 4;
    } else {
      unread_token();
    }
  } else if (word_is(token, "off")) {
    mode = 1;
  } else {
    return 1;
  }
  // The old mode is cleared first, since or-ing 1 onto an earlier 2 would read as 3.
  rule->rule_flags = (rule->rule_flags & ~b::kStackViaMask) | (mode << b::kStackViaShift);
  // Off does not mark the feature as used, but neither does it clear a mark made by another rule.
  if (mode >= 2) design_rules.features |= rule_feature_bits::kStackVias;
  return close_silent();
}

// Stores 1 for starburst and 2 for daisy. (reorder daisy (type balanced)) ends with reorder 2,
// tjunction 2 and daisy_type 1.
int rule_reader::reorder_item() {
  // Reset first, so that a type from an earlier reorder does not survive a new one that names
  // none.
  rule->daisy_type = 0;
  if (!next()) return 1;
  if (word_prefix(token, "starburst", 4)) {
    rule->reorder = 1;
  } else if (word_prefix(token, "daisy", 5)) {
    rule->reorder = 2;
    // A daisy chain turns T-junctions off, and junction_item respects this afterwards.
    rule->tjunction = 2;
    if (!next()) return report_expected_parens(token, "reorder");
    if (is_open(token)) {
      if (!next() || !word_is(token, "type") || !next()) return 1;
      if (word_prefix(token, "balanced", 3)) rule->daisy_type = 1;
      else if (word_prefix(token, "mid_driven", 3)) rule->daisy_type = 2;
      else return 1;
      if (close_silent() != 0) return 1;
    } else {
      unread_token();
    }
  } else {
    return 1;
  }
  // The caller learns of the reorder only once the item is complete.
  if (close_parens("reorder") != 0) return 1;
  *reorder_given = true;
  return 0;
}

int rule_reader::junction_item(const char* keyword, bool tjunction) {
  if (!next()) return 1;
  if (tjunction) {
    if (word_is(token, "on")) {
      // Daisy ordering wins in either order of the items: after reorder daisy this line is passed
      // over, and a later reorder daisy sets tjunction to 2 itself.
      if (rule->reorder != 2) rule->tjunction = 1;
    } else if (word_prefix(token, "term_only", 4)) {
      if (rule->reorder != 2) rule->tjunction = 1;
      // The junction type is recorded even when daisy ordering holds tjunction at off.
      rule->junction_type = 2;
    } else if (word_is(token, "off")) {
      rule->tjunction = 2;
    } else {
      return 1;
    }
    return close_parens("tjunction");
  }
  // The stored codes are 1 for all, 2 for term_only and 3 for supply_only; the tjunction form
  // above shares the 2.
  if (word_is(token, "term_only")) rule->junction_type = 2;
  else if (word_is(token, "all")) rule->junction_type = 1;
  else if (word_prefix(token, "supply_only", 4)) rule->junction_type = 3;
  else return 1;
  (void)keyword;
  return close_parens("junction_type");
}

int rule_reader::via_pattern_item(const char* keyword, via_pattern_typ** pattern) {
  int on;
  if (parse_on_off(keyword, false, &on) != 0) return 1;
  // The old record may be shared with a copy kept for undo: a pattern
  // that changes is a new record.
  *pattern = new_via_pattern(*pattern);
  design_rules.features |= rule_feature_bits::kViaPatterns;
  // Off clears the low flag bit and accepts no gap lists after it.
  if (!on) {
    (*pattern)->flags &= ~1u;
    return close_silent();
  }
  (*pattern)->flags |= 1u;
  // The gaps may come in either order or not at all; a repeated one replaces the earlier value.
  for (;;) {
    if (!next()) return 1;
    if (is_close(token)) return 0;
    if (!is_open(token) || !next()) return 1;
    int32_t v;
    const bool min = word_prefix(token, "min_gap", 3);
    if (!min && !word_prefix(token, "max_gap", 3)) return 1;
    if (read_nonneg_coord(&v) != 0) return 1;
    (min ? (*pattern)->min_gap : (*pattern)->max_gap) = v;
    if (close_silent() != 0) return 1;
  }
}

// Writes to rule_layer, not to the rule, so it depends on a caller having set the layer
// beforehand.
int rule_reader::layer_item(const char* keyword) {
  if (word_prefix(keyword, "via_rotation", 7) || word_is(keyword, "rotate_via")) {
    // Checked before the value is read; on failure the rest of the item is still in the input.
    if (!rule_layer || rule_layer == technology_layer) return 1;
    char word[kTokenBuffer];
    if (!word_item(word)) return 1;
    if (word_is(word, "off")) rule_layer->no_via_rotation = true;
    else if (word_is(word, "on")) rule_layer->no_via_rotation = false;
    return 0;
  }
  if (word_is(keyword, "dielectric_constant")) {
    double v;
    if (!rule_layer) return 1;
    if (real_item(&v, keyword) != 0) return 1;
    rule_layer->dielectric_constant = v;
    return 0;
  }
  // item sends just one other keyword here, layer_thickness. The thickness is stored only after
  // the closing ")" is found.
  int32_t v;
  if (!rule_layer) return 1;
  if (read_coord_checked(&v, keyword) != 0) return 1;
  if (close_parens(keyword) != 0) return 1;
  rule_layer->thickness = v;
  return 0;
}

// The result goes to the design-wide settings, whichever rule is being read.
int rule_reader::ground_return_item() {
  if (!next() || !is_open(token)) return report_expected_parens(token, "ground_return");
  if (!next()) return 1;
  const bool horizontal = word_prefix(token, "horizontal", 3);
  const bool vertical = word_prefix(token, "vertical", 4);
  if (horizontal || vertical) {
    int32_t v;
    if (read_coord(&v) != 0 || close_silent() != 0) return 1;
    (horizontal ? design_rules.ground_return_horizontal : design_rules.ground_return_vertical) = v;
  } else if (skip_sexpr() != 0) {
    return 1;
  }
  return close_parens("ground_return");
}

int rule_reader::emissions_item() {
  // The position in this table plus one is the stored class, so cispr_class_a becomes 3.
  // Reordering the names would change the stored numbers.
  static const char* const kClasses[] = {"fcc_class_a",   "fcc_class_b",  "cispr_class_a", "cispr_class_b",
                                         "user_defined", "vcci_class_1", "vcci_class_2"};
  if (!next()) return 1;
  for (int i = 0; i < 7; ++i)
    if (word_is(token, kClasses[i])) design_rules.emission_class = i + 1;
  // user_defined must be followed by (user_limit value); the design margin afterwards is optional
  // for every class.
  if (word_is(token, "user_defined")) {
    if (!next() || !is_open(token)) return report_expected_parens(token, "emissions_limit");
    if (!next() || !word_is(token, "user_limit")) return report_failed_to_get_token("user_limit", "emissions_limit");
    double v;
    if (read_real_or_report(&v, "user_limit") != 0) return 1;
    design_rules.emission_user_limit = v;
    if (close_parens("emissions_limit") != 0) return 1;
  }
  if (!next()) return report_expected_parens(token, "emissions_limit");
  if (is_open(token)) {
    if (!next() || !word_is(token, "design_margin")) return report_failed_to_get_token("design_margin", "emissions_limit");
    double v;
    if (read_real_or_report(&v, "design_margin") != 0) return 1;
    design_rules.emission_design_margin = v;
    if (close_parens("design_margin") != 0) return 1;
    // Fetches the token after the margin list, so the last check sees the item's end with or
    // without a margin.
    if (!next()) return report_expected_parens(token, "emissions_limit");
  }
  if (!is_close(token)) return report_expected_parens(token, "emissions_limit");
  return 0;
}

int rule_reader::via_oversize_item() {
  namespace b = rule_flag_bits;
  if (!next()) return 1;
  if (word_is(token, "on")) {
    // The on and off bits exclude each other, and with neither set the rule says nothing on the
    // matter.
    rule->rule_flags = (rule->rule_flags | b::kViaOversizeOn) & ~b::kViaOversizeOff;
    if (!next()) return report_expected_parens(token, "via_oversize");
    if (is_close(token)) {
      // On without an amount is kept as -1, which no explicit amount can produce because those
      // must be at least 1.
      rule->via_oversize = -1;
      return 0;
    }
    unread_token();
    int32_t v;
    if (read_coord(&v) != 0 || v < 1) return 1;
    rule->via_oversize = v;
    return close_parens("via_oversize");
  }
  if (word_is(token, "off")) {
    rule->rule_flags = (rule->rule_flags | b::kViaOversizeOff) & ~b::kViaOversizeOn;
    return close_parens("via_oversize");
  }
  return report_unrecognized_token(token, "via_oversize");
}

// Takes off, a bare on, or on with one option list. Negative input is turned into a stored limit
// here: (conditional_extension 5 -1 20) gives threshold 5, threshold2 INT32_MAX and max 20.
int rule_reader::extend_via_array_item() {
  if (!next()) return 1;
  if (word_is(token, "off")) {
    // Off is written as -1 in both fields, which differs from the INT32_MAX that a bare on leaves
    // as its maximum.
    rule->extend_via_array_max = -1;
    rule->extend_via_array_threshold = -1;
    return close_parens("extend_via_array");
  }
  if (!word_is(token, "on")) return report_unrecognized_token(token, "extend_via_array");
  rule->extend_via_array_max = INT32_MAX;
  if (!next()) return report_expected_parens(token, "extend_via_array");
  if (is_close(token)) return 0;
  if (!is_open(token) || !next()) return report_expected_parens(token, "extend_via_array");
  if (word_abbrev(token, "max_extension", 7)) {
    int32_t v;
    if (read_coord(&v) != 0) return 1;
    // A negative extension leaves the INT32_MAX set above, so it means no bound.
    if (v >= 0) rule->extend_via_array_max = v;
    rule->extend_via_array_threshold2 = -1;
    rule->extend_via_array_threshold = -1;
  } else if (word_abbrev(token, "threshold", 6)) {
    int32_t v;
    if (read_coord(&v) != 0) return 1;
    rule->extend_via_array_threshold = v;
    rule->extend_via_array_threshold2 = 0;
  } else if (word_abbrev(token, "conditional_extension", 15)) {
    int32_t a, b, c;
    if (read_coord(&a) != 0 || a < 0 || read_coord(&b) != 0 || read_coord(&c) != 0) return 1;
    rule->extend_via_array_threshold = a;
    rule->extend_via_array_threshold2 = b < 0 ? INT32_MAX : b;
    rule->extend_via_array_max = c < 0 ? INT32_MAX : c;
  } else {
    return report_unrecognized_token(token, "extend_via_array");
  }
  // The first ")" closes the option list and the second the item itself.
  if (close_parens("extend_via_array") != 0) return 1;
  return close_parens("extend_via_array");
}

int rule_reader::stagger_array_item() {
  if (!next()) return 1;
  // The codes are 2 for horizontal and 1 for vertical.
  if (word_prefix(token, "horizontal", 5)) rule->stagger_array = 2;
  else if (word_prefix(token, "vertical", 4)) rule->stagger_array = 1;
  else if (!word_is(token, "off")) return report_unrecognized_token(token, "stagger_array");
  return close_parens("stagger_array");
}

// The amount comes before the word that tells whether it counts cuts or is a percentage, so its
// range can be judged only after that word.
int rule_reader::sd_strapping_item() {
  int amount;
  if (read_int_or_report(&amount, "sd_strapping") != 0) return 1;
  rule->sd_strapping = amount;
  if (!next()) return 1;
  if (word_is(token, "cut")) {
    rule->rule_flags |= rule_flag_bits::kStrappingByCut;
  } else if (word_prefix(token, "percent", 4)) {
    rule->rule_flags &= ~rule_flag_bits::kStrappingByCut;
    // The upper bound applies to percentages alone: 150 is refused with percent and accepted with
    // cut.
    if (amount > 100) {
      emit_message("forbidPercent100Plus", format_int(amount));
      return 1;
    }
  } else {
    return report_unrecognized_token(token, "sd_strapping");
  }
  if (!next()) return report_expected_parens(token, "sd_strapping");
  // Without a use_via list the rule keeps the via list it already had.
  if (is_close(token)) return 0;
  if (!is_open(token) || !next() || !word_prefix(token, "use_via", 4))
    return report_expected_parens(token, "sd_strapping");
  // The old list may be shared with a copy kept for undo: it is left as it
  // is and a new one is built.
  rule->sd_strapping_vias = nullptr;
  for (;;) {
    if (!next()) return 1;
    if (is_close(token)) break;
    term_typ* via = find_via(token);
    if (!via) {
      emit_message("viaNotFound", token);
      return 1;
    }
    link_typ* l = new_link_to(via->p_pads);
    // Each via goes in at the front, so vias a, b, c are stored as c, b, a.
    l->next = rule->sd_strapping_vias;
    rule->sd_strapping_vias = l;
  }
  return close_parens("sd_strapping");
}

// Returns 0 when the item was read through its ")" and 1 when it failed. The keyword must not lie
// in token, since it is still used after further reads. The order of the tests matters: many
// compare only the leading letters, so a longer name has to be tried before a shorter one that
// shares its beginning.
int rule_reader::item(const char* kw) {
  namespace f = rule_feature_bits;
  const bool ic = is_ic_mode();
  if (word_is(kw, "width")) {
    int32_t v;
    if (read_nonneg_coord(&v) != 0) return 1;
    // A zero width is reported and the old width stays, but the item still counts as read.
    if (v == 0) emit_message("ignoringZero", "width");
    else rule->width = v;
    return close_after_length("width");
  }
  if (word_is(kw, "track_id") || word_is(kw, "impedance")) {
    int v;
    // Both fields are 16 bits wide.
    if (int_item(&v, kw) != 0) return 1;
    (word_is(kw, "track_id") ? rule->track_id : rule->impedance) = static_cast<int16_t>(v);
    return 0;
  }
  if (word_prefix(kw, "clearance", 5)) return clearance_item();
  if (word_is(kw, "max_noise")) {
    double v;
    if (real_item(&v, kw) != 0) return 1;
    // The noise mode decides which items apply: modes up to 1 take max_noise and
    // saturation_length, mode 2 takes the capacitance ratio. An item that does not fit is read in
    // full and dropped with a message, so the descriptor goes on.
    if (get_noise_mode() <= 1) {
      rule->max_noise = v;
      design_rules.features |= f::kNoise;
    } else {
      emit_message("ignoringMaxNoise");
    }
    return 0;
  }
  if (word_prefix(kw, "saturation_length", 15)) {
    int32_t v;
    if (read_nonneg_coord(&v) != 0 || close_after_length(kw) != 0) return 1;
    if (get_noise_mode() <= 1) {
      rule->saturation_length = v;
      design_rules.features |= f::kNoise;
    } else {
      emit_message("ignoringSaturationLength");
    }
    return 0;
  }
  if (word_prefix(kw, "max_coupling_capacitance_ratio", 8)) {
    int v;
    if (int_item(&v, kw) != 0) return 1;
    if (get_noise_mode() == 2) {
      rule->max_coupling_capacitance_ratio = static_cast<int16_t>(v);
      design_rules.features |= f::kNoise;
    } else {
      emit_message("ignoringCoupCapRatio");
    }
    return 0;
  }
  if (word_prefix(kw, "via_rotation", 7) || word_is(kw, "rotate_via")) return layer_item(kw);
  if (word_is(kw, "length_factor")) return real_item(&rule->length_factor, kw);
  if (word_is(kw, "parallel") || word_is(kw, "tandem")) {
    // One reader serves both directions; the coupling kind tells it whether the neighbour is on
    // the same layer or on another.
    if (read_coupled_length(rule, word_is(kw, "tandem") ? COUPLING_TANDEM : COUPLING_PARALLEL) != 0) return 1;
    design_rules.features |= f::kCoupledSegments;
    return 0;
  }
  // The bare words parallel and tandem were taken above by a whole-word test, so these tests deal
  // with the longer names.
  if (word_prefix(kw, "parallel_segment", 12) || word_prefix(kw, "tandem_segment", 10)) {
    if (read_segment_item(rule, word_prefix(kw, "tandem_segment", 10) ? COUPLING_TANDEM : COUPLING_PARALLEL) != 0)
      return 1;
    design_rules.features |= f::kCoupledSegments;
    return 0;
  }
  if (word_prefix(kw, "parallel_noise", 12) || word_prefix(kw, "tandem_noise", 10)) {
    if (read_noise_item(rule, word_prefix(kw, "tandem_noise", 10) ? COUPLING_TANDEM : COUPLING_PARALLEL) != 0) return 1;
    design_rules.features |= f::kNoise;
    return 0;
  }
  if (word_prefix(kw, "limit", 5) || word_is(kw, "max_total_vias")) return limit_item(kw);
  if (word_is(kw, "testpoint") || word_prefix(kw, "diode", 4) || word_is(kw, "tie")) {
    // Diodes and ties share the test-point record but say nothing of test
    // points to the rest of the design.
    const uint32_t features = design_rules.features;
    if (read_testpoint_rule(rule, false) != 0) return 1;
    // A successful read is taken to have left a record on the rule. The use bits are or-ed in, so
    // a test point, a diode and a tie can stand on one record.
    auto* t = static_cast<testpoint_rule_typ*>(rule->testpoint_rule);
    if (word_is(kw, "testpoint")) {
      t->use |= testpoint_use_bits::kTestpoint;
    } else {
      t->use |= word_is(kw, "tie") ? testpoint_use_bits::kTie : testpoint_use_bits::kDiode;
      // Puts back the whole feature word as it was before the read, which undoes marks the shared
      // reader made.
      design_rules.features = features;
    }
    return 0;
  }
  if (word_prefix(kw, "via_at_smd", 6) || word_prefix(kw, "via_on_pin", 6)) return via_at_smd_item();
  if (word_is(kw, "use_via")) return read_use_via(rule);
  // Tested before stack_via, whose shorter comparison would also accept this keyword.
  if (word_prefix(kw, "stack_via_depth", 10)) {
    int v;
    if (read_int_or_report(&v, kw) != 0) return 1;
    // Every negative depth is stored as -1, so later code has one value to test.
    rule->stack_via_depth = static_cast<int16_t>(v < 0 ? -1 : v);
    return close_silent();
  }
  if (word_prefix(kw, "stack_via", 6)) return stack_via_item();
  if (word_abbrev(kw, "single_via_on_pin", 10)) {
    char word[kTokenBuffer];
    if (!word_item(word)) return 1;
    if (word_is(word, "on")) rule->rule_flags |= rule_flag_bits::kSingleViaOnPin;
    else if (word_is(word, "off")) rule->rule_flags &= ~rule_flag_bits::kSingleViaOnPin;
    else return 1;
    return 0;
  }
  if (word_is(kw, "allow_redundant_wiring")) {
    char word[kTokenBuffer];
    if (!word_item(word)) return 1;
    // On is 2 and off is 1, so an explicit off can be told from 0.
    if (word_is(word, "on")) rule->redundant_wiring = 2;
    else if (word_is(word, "off")) rule->redundant_wiring = 1;
    else return 1;
    return 0;
  }
  // Both keywords fill the same field; the mode only chooses the name used in a message.
  if (word_prefix(kw, "max_stagger", 8) || word_abbrev(kw, "max_segment", 7))
    return length_item(&rule->max_stagger, ic ? "max_segment" : "max_stagger");
  if (word_abbrev(kw, "min_mask_edge_length", 17)) return length_item(&rule->min_mask_edge_length, kw);
  if (word_is(kw, "reorder")) return reorder_item();
  if (word_prefix(kw, "tjunction", 4)) return junction_item(kw, true);
  if (word_prefix(kw, "joint_type", 5) || word_prefix(kw, "junction_type", 5)) return junction_item(kw, false);
  if (word_is(kw, "max_stub")) return length_item(&rule->max_stub, kw);
  // An older or shorter spelling of another property: the value is read and stored as
  // accordion_amplitude.
  if (word_is(kw, "length_amplitude")) return read_hs_property("accordion_amplitude", rule);
  if (word_is(kw, "length_gap") || word_is(kw, "accordion_gap")) {
    if (length_item(&rule->accordion_gap, "accordion_gap") != 0) return 1;
    // The gap lives both in the rule's field and in the high-speed properties, and the two have to
    // be set together.
    hs_prop_set(rule, HS_ACCORDION_GAP, rule->accordion_gap, 0);
    return 0;
  }
  if (word_is(kw, "shield_gap")) return length_item(&rule->shield_gap, kw);
  if (word_is(kw, "shield_width")) return length_item(&rule->shield_width, kw);
  if (word_is(kw, "tandem_shield_overhang")) return length_item(&rule->tandem_shield_overhang, kw);
  if (word_is(kw, "shield_loop") || word_is(kw, "defer_shield")) {
    namespace b = rule_flag_bits;
    const bool loop = word_is(kw, "shield_loop");
    if (!next()) return report_expected_parens(token, kw);
    uint32_t v;
    // Two keywords share one coding: 1 for open or off, 2 for closed or on. A word that belongs to
    // the other keyword is refused.
    if (loop && word_is(token, "open")) v = 1;
    else if (loop && word_is(token, "closed")) v = 2;
    else if (!loop && word_is(token, "off")) v = 1;
    else if (!loop && word_is(token, "on")) v = 2;
    else return 1;
    // The end of the item is checked before the flags change, so a malformed item leaves the rule
    // and the form variable as they were.
    if (close_parens(kw) != 0) return 1;
    if (loop) {
      rule->rule_flags = (rule->rule_flags & ~b::kShieldLoopMask) | (v << b::kShieldLoopShift);
    } else {
      rule->rule_flags = (rule->rule_flags & ~b::kDeferShieldMask) | (v << b::kDeferShieldShift);
      // A rule command changes the form's mirror with the rule: undo takes both back.
      irtu_GuiSetVariable("pcb_defer_shield", v == 2 ? "on" : "off", nullptr, 2);
    }
    return 0;
  }
  if (word_is(kw, "shield_tie_down_interval")) return length_item(&rule->shield_tie_down_interval, kw);
  if (word_is(kw, "shield_min_length")) return length_item(&rule->shield_min_length, kw);
  if (word_is(kw, "shield_min_separation")) return length_item(&rule->shield_min_separation, kw);
  if (word_is(kw, "tandem_shield_depth")) {
    int v;
    if (read_int_or_report(&v, kw) != 0) return 1;
    rule->tandem_shield_depth = static_cast<int16_t>(v < 0 ? -1 : v);
    return close_silent();
  }
  if (word_is(kw, "device")) return read_device_rules();
  if (word_is(kw, "effective_via_length")) return length_item(&rule->effective_via_length, kw);
  if (word_is(kw, "time_length_factor") || word_is(kw, "time_to_length_ratio")) {
    double v;
    if (real_item(&v, kw) != 0) return 1;
    // Converts from the electrical unit per length unit to internal units. With a factor of 2, an
    // electrical resolution of 1000 and a length resolution of 10, the stored value is 200.
    // Negative input becomes -1.
    rule->time_length_factor = v < 0 ? -1.0 : v * electrical_resolution(0) / current_resolution();
    return 0;
  }
  if (word_is(kw, "restricted_layer_length_factor")) {
    double v;
    if (real_item(&v, kw) != 0) return 1;
    rule->restricted_layer_length_factor = v < 0 ? -1.0 : v;
    return 0;
  }
  if (word_prefix(kw, "width_based_clear", 8)) return read_width_based_clear(rule);
  if (word_prefix(kw, "inter_layer_clearance", 14)) return read_inter_layer_clearance(rule);
  if (word_prefix(kw, "inter_layer_enclosure", 14)) return read_enclosure_layer_pairs(rule);
  if (word_is(kw, "add_diag_clear")) return length_item(&rule->add_diag_clear, kw);
  // Outside IC mode these keywords are not taken here and run on through the tests below.
  if (ic) {
    if (word_prefix(kw, "via_oversize", 9)) return via_oversize_item();
    if (word_abbrev(kw, "extend_via_array", 13)) return extend_via_array_item();
    if (word_prefix(kw, "stagger_array", 7)) return stagger_array_item();
    if (word_prefix(kw, "sd_strapping", 7)) return sd_strapping_item();
  }
  if (word_prefix(kw, "pin_width_taper", 7)) return read_pin_width_taper(rule, 1);
  if (word_abbrev(kw, "scale_via_array", 9)) return read_scale_via_array(rule, 1);
  if (word_is(kw, "dielectric_constant") || word_is(kw, "layer_thickness")) return layer_item(kw);
  if (word_is(kw, "wave_type")) return read_wave_type(rule);
  if (word_is(kw, "clock_frequency")) return real_item(&rule->clock_frequency, kw);
  if (word_is(kw, "ground_return") || word_is(kw, "emissions_limit")) {
    // The message does not stop the item: its values are still read into the design-wide settings.
    if (rule != &design_default_rule()) emit_message("ruleLevelNotAvailable", kw, "pcb");
    return word_is(kw, "ground_return") ? ground_return_item() : emissions_item();
  }
  if (word_prefix(kw, "spiral_via", 6)) return via_pattern_item(kw, &rule->spiral_via);
  if (word_prefix(kw, "staggered_via", 7)) return via_pattern_item(kw, &rule->staggered_via);
  if (word_prefix(kw, "staired_via", 5)) return via_pattern_item(kw, &rule->staired_via);
  if (word_prefix(kw, "min_process_width", 5)) return read_min_process_width(rule);
  if (word_prefix(kw, "width_by_pin", 10)) return read_width_by_pin(rule);
  if (word_prefix(kw, "power_fanout", 9)) return read_power_fanout(rule);
  if (word_is(kw, "min_area")) {
    int32_t v;
    if (read_nonneg_coord(&v) != 0) return 1;
    // An area needs the length scale twice and the coordinate reader has applied it once. At
    // resolution 10 an input of 5 is read as 50 and stored as 500. Working in double keeps large
    // areas from overflowing.
    rule->min_area = static_cast<double>(v) * current_resolution();
    return close_after_length(kw);
  }
  if (word_is(kw, "source_seg_ratio")) {
    int v;
    if (int_item(&v, kw) != 0) return 1;
    // Zero gets its own message; other values must lie between 1 and 99. The accepted ratio is
    // design-wide and does not go into the rule.
    if (v == 0) {
      emit_message("tokenNotPositiveInt", "0", "source_seg_ratio");
      return 1;
    }
    if (v < 1 || v > 99) {
      emit_message("valueOutOfRange", format_int(v), "1", "99", "source_seg_ratio");
      return 1;
    }
    design_rules.source_segment_ratio = v;
    return 0;
  }
  // From these two readers -1 means that the keyword is not theirs. Any other result is final, so
  // a failure in the first is not offered to the second.
  if (int r = read_hs_property(kw, rule); r != -1) return r;
  if (int r = read_method_rule(kw, rule, method_rule_object_type()); r != -1) return r;
  return report_unrecognized_token(kw, "rule");
}

}  // namespace

// The pointer stays in force until it is set again, so a caller that sets a layer for one
// descriptor has to put it back or clear it afterwards.
void set_rule_reader_layer(layer_typ* layer) { rule_layer = layer; }
void set_technology_layer(layer_typ* layer) { technology_layer = layer; }

// Reads the rest of a rule list after its keyword. The loop always holds an opened "(" on entry:
// for (width 5) (clearance 8)) it reads width, lets item finish at its ")", finds the next "(",
// reads clearance, and stops at the last ")".
int read_rule_descriptor(rule_typ* rule, bool* reorder_given) {
  bool ignored = false;
  // Gives the reader a place to write when the caller has no interest in the reorder flag.
  if (!reorder_given) reorder_given = &ignored;
  *reorder_given = false;
  rule_reader r{rule, reorder_given, {}};
  if (!r.next()) return report_expected_parens("", "rule");
  if (!is_open(r.token)) {
    // An empty rule list is valid and changes nothing.
    if (is_close(r.token)) return 0;
    return report_expected_parens(r.token, "rule");
  }
  bool ended = false;
  for (;;) {
    // Kept apart from the reader's token, which the item overwrites while its keyword is still
    // needed.
    char keyword[kTokenBuffer];
    int code;
    if (read_token(&code, keyword) != 0) return report_unexpected_eof("rule");
    if (r.item(keyword) != 0) return 1;
    if (!r.next()) {
      ended = true;
      break;
    }
    // Anything but another "(" ends the items; whether it was a proper end is decided below.
    if (!is_open(r.token)) break;
  }
  // Cached rules may have been worked out from the old values, so they are dropped before anyone
  // asks again.
  invalidate_rule_cache();
  hs_prop_prune(rule);
  if (!ended && is_close(r.token)) return 0;
  // A command line ends the descriptor as its ")" would.
  if (current_syntax_options() & SINGLE_STATEMENT) {
    // The token belongs to whatever follows the descriptor, so it goes back. At the end of the
    // input there is none to return.
    if (!ended) unread_token();
    return 0;
  }
  return report_expected_parens(ended ? "" : r.token, "rule");
}

namespace {

// The innermost live scope, or null. read_item is a plain callback without an object and finds its
// target through this pointer.
pair_entry_rule_scope* entry_scope = nullptr;

// The holder's rule on a layer, made when it has none yet.
rule_typ* rule_on_layer(rule_typ* holder, int layer) {
  // A linear search of the cells; a layer has at most one, because a cell is added only when the
  // search fails.
  layer_rule_cell* cell = holder->layer_rules;
  while (cell && cell->layer != layer) cell = cell->next;
  if (!cell) {
    cell = new layer_rule_cell;
    cell->layer = layer;
    cell->rule = clone_rule(nullptr);
    cell->next = holder->layer_rules;
    holder->layer_rules = cell;
  }
  return cell->rule;
}

}  // namespace

pair_entry_rule_scope::pair_entry_rule_scope(std::function<rule_typ*()> rule, layer_typ* layer)
    : rule_(std::move(rule)), layer_(layer), outer_(entry_scope) {
  // Scopes nest: each remembers the one before it, and the newest receives the items.
  entry_scope = this;
  // The former reader is kept so that the destructor can reinstate it.
  reader_before_ = set_pair_entry_item_reader(&pair_entry_rule_scope::read_item);
}

pair_entry_rule_scope::~pair_entry_rule_scope() {
  // Restores what the constructor saved, which is right only if scopes end in the reverse order of
  // their making.
  entry_scope = outer_;
  set_pair_entry_item_reader(reader_before_);
}

int pair_entry_rule_scope::read_item(const char* keyword, const char* layer_name) {
  pair_entry_rule_scope* s = entry_scope;
  // The rule is asked for when an item arrives, not when the scope is made. Past the null check
  // below, s is known to be valid.
  rule_typ* target = s && s->rule_ ? s->rule_() : nullptr;
  if (!target) return report_unrecognized_token(keyword, "rule");
  // A missing or empty layer name means that the item applies to the target rule itself.
  if (layer_name && *layer_name) {
    // The checks of a layer_rule entry read by the descriptor reader.
    layer_typ* layer = find_design_layer(layer_name);
    if (!layer) {
      emit_message("layerNotFound", layer_name);
      return 1;
    }
    // Layers that carry no signals cannot have rules: the item is reported and skipped, and the
    // read goes on. An unknown layer name above is a failure instead.
    if (layer->index <= 0 || !(layer->kind_flags & (layer_kind_bits::kSignal | layer_kind_bits::kMixed))) {
      emit_message("noLayerRules", layer_name);
      return skip_sexpr() == 0 ? 0 : 1;
    }
    target = rule_on_layer(target, layer->index);
  }
  layer_typ* const outer_layer = rule_layer;
  // The item works on the scope's layer in place of the current one. With no layer in the scope,
  // layer items fail.
  rule_layer = s->layer_;
  bool reorder_given = false;
  rule_reader r{target, &reorder_given, {}};
  const int result = r.item(keyword);
  // Put back before anything else, so an enclosing descriptor continues with its own layer whether
  // or not the item succeeded.
  rule_layer = outer_layer;
  hs_prop_prune(target);
  invalidate_rule_cache();
  // Records that an item was handed to the reader, even if its result is a failure.
  s->read_ = true;
  return result;
}
