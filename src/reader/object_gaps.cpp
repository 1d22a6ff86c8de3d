/*
 * Turns clearance words into cells of symmetric gap tables or single gap fields of a rule, and
 * reads the taper and via array scaling items into the rule's flag bits. parse_clearance_rule
 * tries the named gaps first and hands a word it does not know to the pair parser, which the layer
 * pair tables use too. A path that returns 0 after a store has called invalidate_rule_cache, so
 * compiled rules do not outlive the values they came from.
 */
#include "reader/object_gaps.h"

#include <cstring>
#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "database/rules.h"
#include "runtime/token_reader.h"

// 0 stands for an unknown word, which works because the known kinds start at 2; parse_object_pair
// relies on it.
int object_kind_code(const char* word) {
  if (word_is(word, "pin")) return RULE_PIN;
  if (word_is(word, "wire")) return RULE_WIRE;
  if (word_is(word, "via")) return RULE_VIA;
  if (word_is(word, "smd")) return RULE_SMD;
  if (word_is(word, "area")) return RULE_AREA;
  if (word_prefix(word, "testpoint", 4)) return RULE_TEST;
  return 0;
}

// Splits at the first "_": "pin_via" gives 2 and 4, while "smd_via_same_net" leaves "via_same_net"
// as the second half and fails. Without a "_" kinds is not written.
bool parse_object_pair(const char* word, int kinds[2]) {
  const char* sep = std::strchr(word, '_');
  if (!sep) return false;
  const std::string first(word, static_cast<size_t>(sep - word));
  kinds[0] = object_kind_code(first.c_str());
  kinds[1] = object_kind_code(sep + 1);
  return kinds[0] && kinds[1];
}

namespace {

// The gap of the pair both ways in an 8 x 8 table; the rules are compiled
// again before they are used.
int set_gap_in_table(int32_t (*table)[8], const char* word, int value, bool report) {
  int kinds[2];
  if (!parse_object_pair(word, kinds)) return report ? report_unrecognized_token(word, "type") : 1;
  // Both cells are written so that a lookup need not order its kinds: "pin_via" with 10 sets
  // [2][4] and [4][2].
  table[kinds[0]][kinds[1]] = value;
  table[kinds[1]][kinds[0]] = value;
  invalidate_rule_cache();
  return 0;
}

}  // namespace

int set_pair_gap(rule_typ* rule, const char* word, int value, bool report) {
  return set_gap_in_table(rule->clearance, word, value, report);
}

int set_layer_pair_gap(inter_layer_typ* table, const char* word, int value, bool report) {
  return set_gap_in_table(table->clearance, word, value, report);
}

// A token other than "(" is pushed back for the caller, and the end of the input counts as no
// clause. Once "(" is read the clause must be complete, or the result is 1.
int read_layer_depth(int* depth) {
  *depth = -1;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return 0;
  if (!is_open(token)) {
    unread_token();
    return 0;
  }
  if (read_token(&code, token) != 0 || !word_prefix(token, "layer_depth", 3)) return 1;
  if (read_int(depth) != 0) return 1;
  if (read_token(&code, token) != 0 || !is_close(token)) return 1;
  return 0;
}

int parse_clearance_rule(rule_typ* rule, const char* word, int value, bool report) {
  const bool ic = is_ic_mode();
  int32_t rule_typ::*gap = nullptr;
  // Outside ic mode "pin_via_same_net" matches nothing here and ends in the pair parser, which
  // rejects it.
  if (word_is(word, "smd_via_same_net") || (ic && word_is(word, "pin_via_same_net"))) gap = &rule_typ::smd_via_same_net;
  else if (word_is(word, "via_via_same_net")) gap = &rule_typ::via_via_same_net;
  else if (word_is(word, "antipad_gap")) gap = &rule_typ::antipad_gap;
  else if (word_is(word, "drill_gap")) gap = &rule_typ::drill_gap;
  else if (word_is(word, "pad_to_turn_gap")) gap = &rule_typ::pin_to_turn_gap;
  else if (word_is(word, "smd_to_turn_gap")) gap = &rule_typ::smd_to_turn_gap;
  if (gap) {
    rule->*gap = value;
  } else if (ic && word_is(word, "pin_to_turn_gap")) {
    rule->pin_to_turn_gap = rule->smd_to_turn_gap = value;
  } else if (word_is(word, "buried_via_gap") || word_is(word, "non_planar_via_gap")) {
    int depth;
    // Read before any store, so a malformed clause leaves both gaps as they were.
    if (read_layer_depth(&depth) != 0) return 1;
    rule->buried_via_gap = value;
    pcb_rule.buried_via_gap = value;
    // Without a clause a depth stored earlier stays; a negative one becomes the layer count, 6 on
    // a six layer design.
    if (depth >= 0) pcb_rule.gap_layer_depth = static_cast<int16_t>(depth);
    else if (pcb_rule.gap_layer_depth < 0) pcb_rule.gap_layer_depth = static_cast<int16_t>(design_layer_count);
  } else {
    return set_pair_gap(rule, word, value, report);
  }
  invalidate_rule_cache();
  return 0;
}

namespace {

// "up", "down", "up_down" or "off" into the up and down bits.  0, or 1
// after the report.
int read_up_down(char* token, const char* item, uint32_t up, uint32_t down, uint32_t* bits) {
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(item);
  if (word_is(token, "down")) *bits = down;
  else if (word_is(token, "up")) *bits = up;
  else if (word_is(token, "up_down")) *bits = up | down;
  else if (word_is(token, "off")) *bits = 0;
  else return report_unrecognized_token(token, item);
  return 0;
}

}  // namespace

int read_pin_width_taper(rule_typ* rule, int flag) {
  (void)flag;
  namespace b = rule_flag_bits;
  char token[kTokenBuffer];
  int code;
  uint32_t bits = 0;
  if (read_up_down(token, "pin_width_taper", b::kTaperUp, b::kTaperDown, &bits) != 0) return 1;
  // kTaperGiven is set for "off" as well, which tells an explicit "off" from an item not given.
  // Both direction bits are cleared first, so "up" after "down" leaves up alone.
  rule->rule_flags = (rule->rule_flags & ~(b::kTaperUp | b::kTaperDown)) | bits | b::kTaperGiven;
  // A command line ("set pin_width_taper up") ends the item as its ")" would.
  const bool line_ends_item = (current_syntax_options() & SINGLE_STATEMENT) != 0;
  if (read_token(&code, token) != 0) {
    if (!line_ends_item) return report_unexpected_eof("pin_width_taper");
    invalidate_rule_cache();
    return 0;
  }
  if (is_open(token)) {
    if (read_token(&code, token) != 0 || !word_prefix(token, "max_length", 3))
      return report_unrecognized_token(token, "pin_width_taper");
    int32_t length;
    if (read_coord_checked(&length, "max_length") != 0) return 1;
    rule->max_taper_length = length < 0 ? -1 : length;
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "max_length");
    // The clause has used up its own ")", so the item's ")" must be in token for the test below.
    if (read_token(&code, token) != 0) {
      if (!line_ends_item) return report_unexpected_eof("pin_width_taper");
      invalidate_rule_cache();
      return 0;
    }
  }
  if (!is_close(token)) return report_expected_parens(token, "pin_width_taper");
  invalidate_rule_cache();
  return 0;
}

int read_scale_via_array(rule_typ* rule, int flag) {
  namespace b = rule_flag_bits;
  char token[kTokenBuffer];
  int code;
  uint32_t bits = 0;
  if (read_up_down(token, "scale_via_array", b::kScaleUp, b::kScaleDown, &bits) != 0) return 1;
  // The parenthesis is checked before the flags are stored, so a failure here leaves the rule
  // unchanged.
  if (flag && (read_token(&code, token) != 0 || !is_close(token))) return report_expected_parens(token, "scale_via_array");
  rule->rule_flags = (rule->rule_flags & ~(b::kScaleUp | b::kScaleDown)) | bits | b::kScalingGiven;
  invalidate_rule_cache();
  return 0;
}
