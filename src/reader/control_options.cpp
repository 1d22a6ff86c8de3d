/*
 * Walks the entries of a (control ...) list and puts each value straight into the setting it
 * governs. read_control_options handles the parentheses and hands every keyword to control_entry,
 * which picks the branch and reads the value. Values land in the shared routing controls, the
 * check settings, the design's default rule or a few global switches. The done flag settles which
 * of the two functions reads an entry's ")". Reading stops at the first error, and settings stored
 * before it stay in force.
 */
#include "reader/control_options.h"

#include "database/check_settings.h"
#include "checks/checks.h"
#include "database/electrical_units.h"
#include "database/design.h"
#include "database/design_rule_settings.h"
#include "database/properties.h"
#include "database/keywords.h"
#include "database/reader_state.h"
#include "database/rules.h"
#include "rules/routing_controls.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "reader/object_gaps.h"
#include "runtime/shell_state.h"

namespace {

// The value of an on/off entry and its ")".
int on_off(const char* keyword, bool* out) {
  // Parsed into a local int first, so a wrong word leaves *out at its earlier value.
  int v;
  if (parse_on_off(keyword, false, &v) != 0) return 1;
  *out = v != 0;
  return 0;
}

// The sub-entries of "via_at_smd on": (grid on|off), (fit on), (fit off
// [(via_center_enclosed on|off)]), up to the entry's ")".
int via_at_smd_sub_entries(uint8_t* byte) {
  namespace v = via_at_smd_bits;
  char token[kTokenBuffer];
  int code;
  auto set = [&](uint8_t bit, bool on) { *byte = static_cast<uint8_t>(on ? (*byte | bit) : (*byte & ~bit)); };
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    // This is the ")" of via_at_smd itself, which is why control_entry sets done before calling
    // here.
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_unrecognized_token(token, "control");
    char word[kTokenBuffer], value[kTokenBuffer];
    if (read_token(&code, word) != 0 || read_token(&code, value) != 0) return report_unexpected_eof("control");
    // The value is checked before the word is looked at, so a sub-entry with a value other than on
    // or off is reported by its value even when its word is unknown too.
    const bool on = word_is(value, "on");
    if (!on && !word_is(value, "off")) return report_unrecognized_token(value, "control");
    if (word_is(word, "grid")) {
      set(v::kGrid, on);
    } else if (word_is(word, "fit")) {
      set(v::kFit, on);
      // Only "fit off" decides about via_center_enclosed; "fit on" leaves that bit as it was.
      if (!on) {
        if (read_token(&code, token) != 0) return report_unexpected_eof("control");
        if (is_open(token)) {
          if (read_token(&code, word) != 0 || !word_is(word, "via_center_enclosed"))
            return report_unrecognized_token(word, "control");
          if (read_token(&code, value) != 0) return report_unexpected_eof("control");
          if (!word_is(value, "on") && !word_is(value, "off")) return report_unrecognized_token(value, "control");
          set(v::kCentreEnclosed, word_is(value, "on"));
          if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "control");
        } else {
          // The token was the ")" of the fit entry. It goes back because the check after the
          // branches reads it, and the centre bit takes its default, which is on except in IC
          // mode.
          unread_token();
          set(v::kCentreEnclosed, !is_ic_mode());
        }
      }
    } else {
      return report_unrecognized_token(word, "control");
    }
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "control");
  }
}

// A word from the list, by whole word; -1 for another.
int choice(const char* word, std::initializer_list<std::pair<const char*, int>> choices) {
  // The listed values must not be negative, since callers take a result below 0 as an unknown
  // word.
  for (const auto& c : choices)
    if (word_is(word, c.first)) return c.second;
  return -1;
}

// One entry after its keyword, without the entry's ")" (which the caller
// reads) unless done says the entry read it.
int control_entry(const char* k, bool* done) {
  char token[kTokenBuffer];
  int code;
  routing_controls& rc = route_controls;
  check_settings& cs = design_check_settings;
  rule_typ& pcb = design_default_rule();
  // Both keywords write the same byte of the default rule. "off" clears the whole byte, sub-entry
  // bits included, and leaves its ")" to the caller.
  if (word_is(k, "via_at_smd") || word_is(k, "via_on_pin")) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    if (word_is(token, "off")) {
      pcb.via_at_smd = 0;
      return 0;
    }
    if (!word_is(token, "on")) return report_unrecognized_token(token, "control");
    // The byte restarts from kOn, so bits left by an earlier via_at_smd entry do not carry over
    // into this one.
    pcb.via_at_smd = via_at_smd_bits::kOn;
    via_at_smd_given = true;
    design_rules.features |= rule_feature_bits::kViaAtSmd;
    *done = true;
    return via_at_smd_sub_entries(&pcb.via_at_smd);
  }
  if (word_prefix(k, "new_polygon_decomposition", 16)) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    // The words are tried before the number. An integer is stored as it stands, so a value of 3
    // gives 3, while other tokens are reported under the entry's own keyword.
    if (word_is(token, "on")) new_polygon_decomposition = 1;
    else if (word_is(token, "off")) new_polygon_decomposition = 0;
    else if (code == TOKEN_INT) new_polygon_decomposition = std::atoi(token);
    else return report_unrecognized_token(token, k);
    return 0;
  }
  // on_off entries leave done clear, so read_control_options goes on to read their ")".
  if (word_is(k, "route_to_fanout_only") || word_is(k, "route_to_pin_escape_only")) return on_off(k, &rc.route_to_fanout_only);
  if (word_prefix(k, "trim_extensions", 8)) return on_off(k, &rc.trim_extensions);
  if (word_is(k, "off_grid") || word_is(k, "diagonal")) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    // "off" makes the move forbidden through its cost, and for diagonals also sets a separate
    // flag; the two diagonal fields have to change together.
    if (word_is(token, "off")) {
      if (word_is(k, "off_grid")) {
        rc.off_grid_cost = kForbidCost;
      } else {
        rc.diagonals_forbidden = true;
        rc.diagonal_cost = kForbidCost;
      }
    } else if (!word_is(token, "on")) {
      return report_unrecognized_token(token, k);
    }
    return 0;
  }
  if (word_is(k, "force_to_terminal_point")) return on_off(k, &force_to_terminal_point_default);
  if (word_is(k, "bbv_ctr2ctr")) return on_off(k, &cs.bbv_ctr2ctr);
  if (word_is(k, "microvia")) {
    if (on_off(k, &microvia) != 0) return 1;
    // Passes the new value on to the variable of the same name, so it must follow the successful
    // read.
    gui_set_variable("microvia", microvia ? "on" : "off", nullptr, 2);
    return 0;
  }
  if (word_is(k, "roundoff_rotation")) return on_off(k, &rc.roundoff_rotation);
  // These two options are bits of one option set, so they go through set_check_option_bits with a
  // local bool instead of a field address.
  if (word_is(k, "same_net_checking") || word_prefix(k, "check_reentrant_path", 10)) {
    bool on;
    if (on_off(k, &on) != 0) return 1;
    set_check_option_bits(word_is(k, "same_net_checking") ? check_bit::kSameNet
                                                          : check_bit::kReentrantPath,
                          on);
    return 0;
  }
  if (word_is(k, "pin_width_taper")) {
    *done = true;
    return read_pin_width_taper(&pcb, 0);
  }
  if (word_is(k, "checking_trim_by_pin")) return on_off(k, &cs.checking_trim_by_pin);
  if (word_is(k, "crosstalk_model")) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    // Several words share a model number: zor2, cap_ratio and BXT1 all select 2. The result of
    // set_crosstalk_model is returned, so a non-zero one ends the whole section.
    const int model = choice(token, {{"zor1", 0}, {"zor1a", 1}, {"zor2", 2}, {"cap_ratio", 2}, {"BXT1", 2},
                                     {"zor3", 3}, {"output_resistance_noise_table", 3}});
    if (model < 0) return report_unrecognized_token(token, "crosstalk_model");
    return set_crosstalk_model(model);
  }
  if (word_is(k, "cut_keepout")) return on_off(k, &rc.cut_keepout);
  if (word_prefix(k, "read_non_path_in_wires_file", 12)) return on_off(k, &read_non_path_in_wires_file);
  if (word_is(k, "diffpair_method")) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    if (!word_is(token, "1") && !word_is(token, "2")) return report_unrecognized_token(token, "diffpair_method");
    return 0;
  }
  // One branch serves both keywords. The keyword is tested again after the read to choose which
  // field receives 1 or 0.
  if (word_prefix(k, "include_pins_in_crosstalk", 20) || word_prefix(k, "parallel_crosstalk_shielding", 21)) {
    bool on;
    if (on_off(k, &on) != 0) return 1;
    (word_prefix(k, "include_pins_in_crosstalk", 20) ? cs.include_pins_in_crosstalk : cs.parallel_crosstalk_shielding) =
        on ? 1 : 0;
    return 0;
  }
  if (word_prefix(k, "noise_calculation", 10)) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    if (word_prefix(token, "linear_interpolation", 3)) cs.noise_calculation = 0;
    else if (word_prefix(token, "stairstep", 3)) cs.noise_calculation = 1;
    else return report_unrecognized_token(token, "noise_calculation");
    return 0;
  }
  if (word_prefix(k, "noise_accumulation", 9)) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    const int v = choice(token, {{"rss", 1}, {"linear", 0}});
    if (v < 0) return report_unrecognized_token(token, "noise_accumulation");
    cs.noise_accumulation = v;
    return 0;
  }
  if (word_is(k, "default_via_resistance")) {
    double v;
    if (read_real_or_report(&v, k) != 0) return 1;
    // A negative resistance becomes 0. Others are scaled to an integer and the fraction is cut
    // off: 0.25 at a resolution of 1000 is stored as 250.
    rc.default_via_resistance = v < 0 ? 0 : static_cast<int32_t>(v * electrical_resolution(3));
    return 0;
  }
  if (word_is(k, "average_pair_length")) return on_off(k, &rc.average_pair_length);
  if (word_is(k, "pattern_stacking")) {
    bool on;
    if (on_off(k, &on) != 0) return 1;
    set_pattern_stacking(on);
    gui_set_variable("pattern_stacking", on ? "on" : "off", nullptr, 2);
    return 0;
  }
  if (word_prefix(k, "reroute_order_viols", 7)) return on_off(k, &rc.reroute_order_viols);
  // An unknown keyword is an error that ends the section; it is not skipped.
  return report_unrecognized_token(k, "control");
}

}  // namespace

int read_control_options() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "control");
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    // Cleared for each entry, because most branches never touch it and a value left over would
    // skip the check for ")".
    bool done = false;
    if (control_entry(token, &done) != 0) return 1;
    if (done) continue;
    if (read_token(&code, token) != 0) return report_unexpected_eof("control");
    if (!is_close(token)) return report_expected_parens(token, "control");
  }
}
