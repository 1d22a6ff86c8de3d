/*
 * Reads the pin_constraint and pin_assignment descriptors from the token stream and applies them
 * to pins, components or images. read_descriptor walks the parenthesised groups and hands each
 * keyword to a group parser, which consumes the values but leaves the group's ")" for the loop to
 * check. The readers therefore look one token ahead and push it back with unread_token when it
 * belongs to the caller. The two descriptor parsers fill a scratch record and touch the targets
 * only after the whole descriptor has parsed, so a syntax error changes none of them. Bits in
 * set_mask record which settings were given.
 */
#include "database/ic/pin_opt_language.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/keywords.h"
#include "database/ic/pin_opt_records.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

// True when a token was read, the reverse of the parsers below, which answer 0 for success. The
// token code is dropped, so callers judge a token by its text alone.
bool next(char* word) {
  int code = 0;
  return read_token(&code, word, TOKEN_STRIP_QUOTES) == 0;
}

// 1 top, 2 bottom, 3 right, 4 left; 0 for another word.
int side_of(const char* word) {
  if (word_is(word, "top")) return 1;
  if (word_prefix(word, "bottom", 3)) return 2;
  if (word_prefix(word, "right", 3)) return 3;
  if (word_prefix(word, "left", 3)) return 4;
  return 0;
}
// Top, bottom, right and left become 1, 2, 4 and 8. Side 0 must be turned away first, since it
// would shift by -1.
uint8_t side_bit(int side) { return static_cast<uint8_t>(1u << (side - 1)); }

// Side words up to the group's ")", which stays unread.
int read_side_list(uint8_t* mask, const char* context) {
  char word[kTokenBuffer];
  uint8_t m = 0;
  for (;;) {
    if (!next(word)) return 1;
    if (is_close(word)) break;
    const int side = side_of(word);
    if (side == 0) return report_unrecognized_token(word, context);
    m |= side_bit(side);
  }
  // The mask is stored only once ")" is reached, so an unknown word leaves the old one in place.
  // An empty list stores 0, and a new list replaces the earlier sides instead of adding to them.
  unread_token();
  *mask = m;
  return 0;
}

// One length for all sides, or "(" side length ")" groups.
int read_lengths(side_values* values, const char* keyword) {
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof(keyword);
  if (!is_open(word)) {
    unread_token();
    int32_t v = 0;
    if (read_dimension_or_report(&v, keyword) != 0) return 1;
    // The single length goes into all slots, slot 0 included. The group form below writes only the
    // sides it names, so "(top 5) (left 7)" sets slots 1 and 4 and the others keep what the caller
    // put there.
    values->fill(v);
    return 0;
  }
  while (is_open(word)) {
    if (!next(word)) return 1;
    const int side = side_of(word);
    if (side == 0) return report_unrecognized_token(word, "pin_width");
    int32_t v = 0;
    if (read_dimension_or_report(&v, keyword) != 0) return 1;
    (*values)[side] = v;
    if (!next(word) || !is_close(word)) return report_expected_parens(word, "pin_width");
    if (!next(word)) return 1;
  }
  // The loop ends on the first token that does not open a side group. It goes back because it is
  // normally the ")" that read_descriptor expects.
  unread_token();
  return 0;
}

// Keeps the order of first mention and drops repeats, so "m1 m2 m1" gives a row of two layers.
void add_layer(std::vector<layer_typ*>& row, layer_typ* layer) {
  for (layer_typ* l : row)
    if (l == layer) return;
  row.push_back(layer);
}

// Layer names up to ")" (left unread) into one row.
int read_layer_names(std::vector<layer_typ*>& row) {
  char word[kTokenBuffer];
  for (;;) {
    if (!next(word)) return report_unexpected_eof("pin_layer");
    if (is_close(word)) break;
    layer_typ* layer = find_layer(word);
    if (!layer) {
      emit_message("layerNotFound", word);
      return 1;
    }
    add_layer(row, layer);
  }
  unread_token();
  return 0;
}

// Layer names for all sides, or "(" side names ")" groups.
int read_layers(PinLayerTable* table) {
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof("pin_layer");
  if (!is_open(word)) {
    unread_token();
    // Row 0 holds the names given without a side. They are then copied to the side rows that are
    // still empty, so a side filled by an earlier group keeps its own layers.
    if (read_layer_names(table->rows[0]) != 0) return 1;
    if (!table->rows[0].empty())
      for (int s = 1; s < kSideCount; ++s)
        if (table->rows[s].empty()) table->rows[s] = table->rows[0];
    return 0;
  }
  while (is_open(word)) {
    if (!next(word)) return report_unexpected_eof("pin_layer");
    const int side = side_of(word);
    if (side == 0) return report_unrecognized_token(word, "pin_layer");
    // Names are appended to the side's row, so naming the same side in a second group extends it.
    if (read_layer_names(table->rows[side]) != 0) return 1;
    if (!next(word) || !is_close(word)) return report_expected_parens(word, "pin_layer");
    if (!next(word)) return report_unexpected_eof("pin_layer");
  }
  unread_token();
  return 0;
}


// Up to two numbers (start, then end) before ")", which stays unread.
int read_range_values(SideRange* range, int kind) {
  char word[kTokenBuffer];
  double values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (!next(word)) return 1;
    if (is_close(word)) break;
    values[i] = std::atof(word);
    if (i == 1) {
      // After a second number one more token is read, so that the unread below has the token after
      // the values to give back in both cases. "10 40)" gives start 10 and end 40, "10)" gives 10
      // and 0, and a third number is pushed back and fails the caller's check for ")".
      if (!next(word)) return 1;
      break;
    }
  }
  unread_token();
  *range = SideRange{};
  range->kind = kind;
  range->start_value = values[0];
  range->end_value = values[1];
  range->explicit_range = true;
  return 0;
}

int read_side_range(PinConstraint* c, const char* keyword) {
  // Fourteen characters reach as far as "side_range_per", enough to tell the percent form from
  // plain "side_range". The kind stored with the range is 2 for percent and 1 otherwise.
  const bool percent = std::strlen(keyword) >= 14 && strncasecmp(keyword, "side_range_percent", 14) == 0;
  const char* context = percent ? "side_range_percent" : "side_range";
  const int kind = percent ? 2 : 1;
  char word[kTokenBuffer];
  if (!next(word)) return 1;
  if (!is_open(word)) {
    unread_token();
    SideRange all;
    if (read_range_values(&all, kind) != 0) return 1;
    // Without a side the same range is made for slot 0 and for the four sides, while the group
    // form leaves slot 0 and the unnamed sides alone.
    c->makeSideRange(0, &all);
    for (int s = 1; s < kSideCount; ++s) c->makeSideRange(s, &all);
    return 0;
  }
  while (is_open(word)) {
    if (!next(word)) return 1;
    const int side = side_of(word);
    if (side == 0) return report_unrecognized_token(word, context);
    SideRange range;
    if (read_range_values(&range, kind) != 0) return 1;
    c->makeSideRange(side, &range);
    if (!next(word) || !is_close(word)) return report_expected_parens(word, context);
    if (!next(word)) return 1;
  }
  unread_token();
  return 0;
}

// Gives the side a range and a cost if it lacks them. A range that is already there is reused, so
// a side_cost after a side_range adds to it and its limits survive.
SideRange& range_with_cost(PinConstraint* c, int side) {
  if (!c->side_ranges[side]) c->makeSideRange(side, nullptr);
  SideRange& r = *c->side_ranges[side];
  if (!r.cost) r.cost.emplace();
  return r;
}

int read_side_cost(PinConstraint* c) {
  char word[kTokenBuffer];
  if (!next(word)) return 1;
  if (!is_open(word)) {
    unread_token();
    int32_t v[4] = {};
    for (int32_t& x : v)
      if (read_dimension_or_report(&x, "side_cost") != 0) return 1;
    // The four lengths act as a box in the order left, bottom, right, top. The base of a side is
    // the box edge on that side, and start and end span the other axis. For "0 10 200 90" the top
    // gets base 90 from 0 to 200, and the right gets base 200 from 10 to 90.
    const int32_t a = v[0], b = v[1], cc = v[2], d = v[3];
    // base, start, end of top, bottom, right and left
    const int32_t windows[4][3] = {{d, a, cc}, {b, a, cc}, {cc, b, d}, {a, b, d}};
    for (int s = 1; s < kSideCount; ++s) {
      SideCost& cost = *range_with_cost(c, s).cost;
      cost.base = windows[s - 1][0], cost.start = windows[s - 1][1], cost.end = windows[s - 1][2];
    }
    return 0;
  }
  while (is_open(word)) {
    if (!next(word)) return 1;
    const int side = side_of(word);
    if (side == 0) return report_unrecognized_token(word, "side_cost");
    // A side group needs exactly three lengths, in the order base, start, end: "(top 90 0 200)"
    // sets the top to base 90 from 0 to 200.
    int32_t v[3] = {};
    for (int32_t& x : v)
      if (read_dimension_or_report(&x, "side_cost") != 0) return 1;
    SideCost& cost = *range_with_cost(c, side).cost;
    cost.base = v[0], cost.start = v[1], cost.end = v[2];
    if (!next(word) || !is_close(word)) return report_expected_parens(word, "side_cost");
    if (!next(word)) return 1;
  }
  unread_token();
  return 0;
}

// One pin_constraint group after its keyword, without its ")".
int constraint_group(PinConstraint* c, const char* keyword) {
  char word[kTokenBuffer];
  if (word_prefix(keyword, "status", 4)) {
    if (!next(word)) return 1;
    if (word_prefix(word, "fixed", 3)) c->floating = false;
    else if (word_prefix(word, "floating", 5)) c->floating = true;
    else return report_unrecognized_token(word, "pin status");
    // As in the groups below that have a mask bit, the bit is set only after the value was read.
    // The three bus groups, bit_count, bus_spacing and bit_width, share 0x80.
    c->set_mask |= 0x1;
    return 0;
  }
  if (word_prefix(keyword, "type", 4)) {
    if (!next(word)) return 1;
    if (word_is(word, "signal")) c->pin_type = 1;
    else if (word_is(word, "bus")) c->pin_type = 2;
    else if (word_is(word, "supply")) c->pin_type = 0;
    else if (word_is(word, "io")) c->pin_type = 5;
    else if (word_prefix(word, "internal_jumper", 5)) c->pin_type = 3;
    else if (word_prefix(word, "external_jumper", 5)) c->pin_type = 4;
    else return report_unrecognized_token(word, "pin type");
    c->set_mask |= 0x2;
    return 0;
  }
  if (word_prefix(keyword, "bit_count", 5)) {
    int32_t count = 0;
    if (read_pin_option_count(&count, keyword) != 0) return 1;
    c->setBusFrom(count, nullptr, 0);
    c->set_mask |= 0x80;
    return 0;
  }
  if (word_prefix(keyword, "bus_spacing", 6)) {
    side_values v = {};
    if (read_lengths(&v, keyword) != 0) return 1;
    // The pointer skips slot 0, so the array passed on starts with the top. Sides that the group
    // form did not name go over as 0, because the values start out zeroed.
    c->setBusFrom(0, &v[1], 0);
    c->set_mask |= 0x80;
    return 0;
  }
  if (word_prefix(keyword, "bit_width", 5)) {
    // The widths are zeroed only when first made, so a later bit_width group that names single
    // sides keeps the widths read before.
    if (!c->bit_widths) c->bit_widths.emplace(side_values{});
    if (read_lengths(&*c->bit_widths, keyword) != 0) return 1;
    c->set_mask |= 0x80;
    return 0;
  }
  if (word_prefix(keyword, "allowed_side", 7)) {
    if (read_side_list(&c->allowed_sides, "pin_side_descriptor") != 0) return 1;
    c->set_mask |= 0x4;
    return 0;
  }
  if (word_prefix(keyword, "must_side", 4)) {
    if (read_side_list(&c->must_sides, "pin_side_descriptor") != 0) return 1;
    c->set_mask |= 0x8;
    return 0;
  }
  if (word_prefix(keyword, "side_range", 8)) return read_side_range(c, keyword);
  if (word_prefix(keyword, "side_cost", 9)) return read_side_cost(c);
  if (word_prefix(keyword, "pin_layer", 7)) {
    if (read_layers(&c->layers) != 0) return 1;
    c->set_mask |= 0x10;
    return 0;
  }
  if (word_prefix(keyword, "pin_width", 7)) {
    if (read_lengths(&c->pin_widths, keyword) != 0) return 1;
    c->set_mask |= 0x20;
    return 0;
  }
  if (word_prefix(keyword, "pin_thickness", 6)) {
    if (read_lengths(&c->pin_thickness, keyword) != 0) return 1;
    c->set_mask |= 0x40;
    return 0;
  }
  if (word_prefix(keyword, "num_pins", 5)) {
    if (read_pin_option_count(&c->min_pins, keyword) != 0) return 1;
    // One number sets both limits, and a second one replaces the maximum: "num_pins 3" means 3 to
    // 3, "num_pins 2 5" means 2 to 5. The ")" met in place of a second number goes back for the
    // caller.
    c->max_pins = c->min_pins;
    if (!next(word)) return 1;
    if (is_close(word)) unread_token();
    else c->max_pins = std::atoi(word);
    c->set_mask |= 0x100;
    return 0;
  }
  if (word_prefix(keyword, "pin_inside_block", 8)) {
    bool on = false;
    if (read_pin_option_on_off(&on, keyword) != 0) return 1;
    c->inside_block = on;
    c->set_mask |= 0x200;
    return 0;
  }
  return report_unrecognized_token(keyword, "pin_constraint_descriptor");
}

// Gathers the sides as bits by the first letter of each word. "v" and "h" stand for a pair of
// sides and add a marker bit of their own, 0x10 or 0x20. "on" gives 15, the four sides without
// markers, and like "off" it ends the list at once and overrides the sides gathered so far.
int read_feedthrough(PinAssignment* a) {
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof("add_feedthrough");
  a->feedthrough_sides = 0;
  if (word_is(word, "on")) {
    a->feedthrough_sides = 15;
    return 0;
  }
  if (word_prefix(word, "of", 2)) return 0;
  while (!is_close(word)) {
    switch (std::tolower(static_cast<unsigned char>(word[0]))) {
      case 'v': a->feedthrough_sides |= 1 | 2 | 0x10; break;
      case 'h': a->feedthrough_sides |= 4 | 8 | 0x20; break;
      case 't': a->feedthrough_sides |= 1; break;
      case 'b': a->feedthrough_sides |= 2; break;
      case 'r': a->feedthrough_sides |= 4; break;
      case 'l': a->feedthrough_sides |= 8; break;
      default: return report_unrecognized_token(word, "add_feedthrough");
    }
    if (!next(word)) return report_unexpected_eof("add_feedthrough");
    if (word_is(word, "on")) {
      a->feedthrough_sides = 15;
      return 0;
    }
    if (word_prefix(word, "of", 2)) {
      a->feedthrough_sides = 0;
      return 0;
    }
  }
  unread_token();
  int sides = 0;
  // Only the four side bits count, not the markers. "top left" is 9 with two sides and is kept,
  // "v" alone also counts two, but "top" alone has one side, so it is reported and cleared to 0
  // without failing the parse.
  for (int s = 1; s < kSideCount; ++s)
    if (a->feedthrough_sides & side_bit(s)) ++sides;
  if (sides < 2) {
    emit_message("oneSideFeedthru", a->name ? a->name : "");
    a->feedthrough_sides = 0;
  }
  return 0;
}

int read_feedthrough_percentages(PinAssignment* a) {
  char word[kTokenBuffer];
  for (;;) {
    if (!next(word)) return report_unexpected_eof("feedthrough_layer_percentage");
    if (is_close(word)) break;
    layer_typ* layer = find_layer(word);
    if (!layer) {
      emit_message("layerNotFound", word);
      return 1;
    }
    int percent = 0;
    if (read_int_or_report(&percent, "feedthrough_layer_percentage") != 0) return 1;
    if (percent < 0 || percent > 100) return 1;
    // The vector is indexed by layer index and grows on demand, with 100 for layers not named. A
    // first entry of 30 for the layer with index 3 makes four slots: 100, 100, 100 and 30.
    if (static_cast<size_t>(layer->index) >= a->feedthrough_percentage.size())
      a->feedthrough_percentage.resize(layer->index + 1u, 100);
    a->feedthrough_percentage[layer->index] = percent;
  }
  unread_token();
  return 0;
}

// One pin_assignment group after its keyword, without its ")".
int assignment_group(PinAssignment* a, const char* keyword) {
  char word[kTokenBuffer];
  if (word_prefix(keyword, "macro_type", 5)) {
    if (!next(word)) return 1;
    if (word_is(word, "soft")) a->macro_type = 0;
    else if (word_is(word, "hard")) a->macro_type = 1;
    else if (word_is(word, "io")) a->macro_type = 2;
    else return report_unrecognized_token(word, "macro_type");
    a->set_mask |= 0x1;
    return 0;
  }
  if (word_prefix(keyword, "legal_edge", 5)) {
    if (read_side_list(&a->legal_edges, "pin_side_descriptor") != 0) return 1;
    a->set_mask |= 0x4;
    return 0;
  }
  if (word_prefix(keyword, "pin_order", 7)) return report_unrecognized_token("pin_order", "pin_assignment_descriptor");
  const int shared = parse_pin_option_keyword(a, keyword, false);
  // -1 means that the shared parser does not know the keyword, which is different from its error
  // result 1. Only then is the keyword reported here, so a failure inside a known group is not
  // reported a second time as an unknown word.
  if (shared != -1) return shared;
  return report_unrecognized_token(keyword, "pin_assignment_descriptor");
}

// Steps common to both descriptors: "(" keyword group ")" ... ")".
template <typename Group>
int read_descriptor(const char* name, const char* group_context, Group group) {
  // The group callable gets the keyword and must stop before its ")", which is checked here. The
  // descriptor's own ")" is consumed too. An immediate ")" is a valid empty descriptor for which
  // the callable never runs.
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof(name);
  while (is_open(word)) {
    char keyword[kTokenBuffer];
    if (!next(keyword)) return report_unexpected_eof(name);
    if (group(keyword) != 0) return 1;
    if (!next(word)) return 1;
    if (!is_close(word)) return report_expected_parens(word, group_context);
    if (!next(word)) return 1;
  }
  if (!is_close(word)) return report_expected_parens(word, name);
  return 0;
}

int expect_close() {
  char word[kTokenBuffer];
  return next(word) && is_close(word) ? 0 : 1;
}

}  // namespace

int read_pin_option_on_off(bool* bit, const char* keyword) {
  char word[kTokenBuffer];
  if (!next(word)) return report_unexpected_eof(keyword);
  if (word_is(word, "on")) *bit = true;
  else if (word_is(word, "off")) *bit = false;
  else return report_unrecognized_token(word, keyword);
  return 0;
}

int read_pin_option_count(int32_t* count, const char* keyword) {
  char word[kTokenBuffer];
  int code = 0;
  // The token is read once for its text, which the message below quotes, then pushed back and read
  // again as a number. Zero is accepted, and the count is written only when the whole read
  // succeeds.
  if (read_token(&code, word) != 0) return 1;
  unread_token();
  int v = 0;
  if (read_int_or_report(&v, keyword) != 0) return 1;
  if (v < 0) {
    emit_message("tokenNotPositiveInt", word, keyword);
    return 1;
  }
  *count = v;
  return 0;
}

// Answers 0 when the keyword was handled, 1 on an error and -1 when it is unknown, so callers must
// test for -1 first. It writes straight into the given record, so after an error a group of
// several values may be partly stored; a caller that needs all or nothing passes a scratch record.
// options_mode selects reset_layer in place of pin_layer, and both mark 0x800.
int parse_pin_option_keyword(PinAssignment* a, const char* keyword, bool options_mode) {
  char word[kTokenBuffer];
  if (!options_mode && word_prefix(keyword, "pin_layer", 7)) {
    if (read_layers(&a->layers) != 0) return 1;
    a->set_mask |= 0x800;
    return 0;
  }
  if (options_mode && word_prefix(keyword, "reset_layer", 5)) {
    if (!next(word)) return report_unexpected_eof("pin_optimization");
    if (word_is(word, "off")) {
      // "off" marks the setting as given but leaves the layer table as it is.
      a->set_mask |= 0x800;
      return 0;
    }
    if (!word_is(word, "on") && !is_open(word)) return report_unrecognized_token(word, "reset_layer");
    // A "(" directly after the keyword already begins the side groups. It must go back, because
    // read_layers tells the two forms apart by that token.
    if (is_open(word)) unread_token();
    if (read_layers(&a->layers) != 0) return 1;
    a->set_mask |= 0x800;
    return 0;
  }
  if (word_prefix(keyword, "num_pins", 5)) {
    int32_t n = 0;
    if (read_pin_option_count(&n, keyword) != 0) return 1;
    // The number is clamped to 1 to 4 without a message: 0 becomes 1 and 9 becomes 4.
    a->num_pins = n <= 0 ? 1 : n > 4 ? 4 : n;
    a->set_mask |= 0x2;
    return 0;
  }
  if (word_prefix(keyword, "min_pin_grid", 7)) {
    if (!next(word)) return 1;
    if (word_prefix(word, "via_to_via", 6) || word_prefix(word, "via2via", 6)) a->min_pin_grid = 2;
    else if (word_prefix(word, "path_to_via", 7) || word_prefix(word, "path2via", 7)) a->min_pin_grid = 0;
    else if (word_prefix(word, "layer_grid", 5) || word_prefix(word, "layerGrid", 5)) a->min_pin_grid = 1;
    else if (word_is(word, "zero_corner")) a->min_pin_grid = 3;
    else return report_unrecognized_token(word, "min_pin_grid");
    a->set_mask |= 0x100;
    return 0;
  }
  struct on_off_keyword {
    const char* word;
    int n;
    bool PinAssignment::*bit;
    uint32_t mask;
  };
  // Each row ties a keyword to the member it sets and to its mask bit. A new on/off setting needs
  // a row here with a bit that no other setting of the record uses.
  static const on_off_keyword kOnOff[] = {
      {"snap_on_grid", 9, &PinAssignment::snap_on_grid, 0x4000},
      {"pin_on_boundary", 8, &PinAssignment::pin_on_boundary, 0x200},
      {"pin_inside_block", 8, &PinAssignment::pin_inside_block, 0x400},
      {"skip_supply", 8, &PinAssignment::skip_supply, 0x2000},
  };
  if (word_prefix(keyword, "add_feedthrough", 5)) {
    if (read_feedthrough(a) != 0) return 1;
    a->set_mask |= 0x20000;
    return 0;
  }
  if (word_prefix(keyword, "feedthrough_layer_percentage", 13)) {
    if (read_feedthrough_percentages(a) != 0) return 1;
    a->set_mask |= 0x20000;
    return 0;
  }
  if (word_prefix(keyword, "cut_keepout", 5)) {
    if (!next(word)) return report_unexpected_eof("cut_keepout");
    if (word_is(word, "off")) a->cut_keepout = 0;
    else if (word_prefix(word, "image", 3)) a->cut_keepout = 1;
    else if (word_is(word, "chip") || word_is(word, "on")) a->cut_keepout = 2;
    else return report_unrecognized_token(word, options_mode ? "pin_optimization" : "pin_assignment_descriptor");
    a->set_mask |= 0x8000;
    return 0;
  }
  for (const on_off_keyword& k : kOnOff)
    if (word_prefix(keyword, k.word, k.n)) {
      if (read_pin_option_on_off(&(a->*k.bit), keyword) != 0) return 1;
      a->set_mask |= k.mask;
      return 0;
    }
  struct lengths_keyword {
    const char* word;
    int n;
    side_values PinAssignment::*values;
    uint32_t mask;
  };
  static const lengths_keyword kLengths[] = {
      {"pin_spacing", 6, &PinAssignment::pin_spacing, 0x8},
      {"corner_spacing", 8, &PinAssignment::corner_spacing, 0x10},
      {"bus_spacing", 6, &PinAssignment::bus_spacing, 0x20},
      {"pin_thickness", 6, &PinAssignment::pin_thickness, 0x40},
      {"edge_offset", 6, &PinAssignment::edge_offset, 0x80},
  };
  for (const lengths_keyword& k : kLengths)
    if (word_prefix(keyword, k.word, k.n)) {
      if (read_lengths(&(a->*k.values), keyword) != 0) return 1;
      a->set_mask |= k.mask;
      return 0;
    }
  return -1;
}

int parse_pin_constraint(const std::vector<term_typ*>& pins, std::unique_ptr<PinOptPin>* out, bool io_port_mode) {
  std::unique_ptr<PinOptPin> record;
  const int result = read_descriptor("pin_constraint", "pin_constraint_descriptor", [&](const char* keyword) {
    // The record is made at the first group, so a null record after a successful parse means an
    // empty descriptor, and the function then returns without touching any pin.
    if (!record) record = std::make_unique<PinOptPin>(nullptr, nullptr, nullptr, false);
    return constraint_group(record->constraint, keyword);
  });
  if (result != 0 || !record) return result;
  // The groups mark their bits in the constraint, so the pin record takes the mask over only after
  // the last group was read.
  record->set_mask = record->constraint->set_mask;
  if (io_port_mode) {
    // In this mode the pins are ignored and the caller takes ownership of the record.
    if (out) *out = std::move(record);
    return 0;
  }
  // The record is destroyed on return, so term_pin_opt_set must not hold on to this pointer.
  for (term_typ* t : pins) term_pin_opt_set(t, record.get());
  return 0;
}

int parse_pin_assignment(const std::vector<void*>& targets, bool for_components) {
  std::unique_ptr<PinAssignment> record;
  const int result = read_descriptor("pin_assignment", "pin_assignment_descriptor", [&](const char* keyword) {
    if (!record) record = std::make_unique<PinAssignment>(nullptr, nullptr);
    return assignment_group(record.get(), keyword);
  });
  if (result != 0 || !record) return result;
  for (void* target : targets) {
    // The targets are untyped, so the flag must match what the list really holds: place_typ for
    // components, image_typ otherwise. The casts cannot check it.
    auto* component = for_components ? static_cast<place_typ*>(target) : nullptr;
    auto* image = for_components ? nullptr : static_cast<image_typ*>(target);
    PinAssignment* own = component ? component_pin_assignment(component) : image_pin_assignment(image);
    if (own) {
      own->merge(*record, false);
      // The record now carries settings given to this target directly, so it no longer counts as a
      // copy of the image's.
      own->copied_from_image = false;
    } else if (component) {
      // Each target without a record gets its own copy, so later changes to one do not show in
      // another.
      set_component_pin_assignment(component, std::make_unique<PinAssignment>(*record));
    } else {
      set_image_pin_assignment(image, std::make_unique<PinAssignment>(*record));
    }
  }
  return 0;
}

int forget_pin_assignment(const std::vector<void*>& targets, bool for_components) {
  for (void* target : targets) {
    if (for_components) set_component_pin_assignment(static_cast<place_typ*>(target), nullptr);
    else set_image_pin_assignment(static_cast<image_typ*>(target), nullptr);
  }
  // The targets are cleared before the ")" is checked, so a result of 1 does not mean that they
  // were left alone. forget_pin_constraint works in the same order.
  return expect_close();
}

int forget_pin_constraint(const std::vector<term_typ*>& pins) {
  for (term_typ* t : pins) term_pin_opt_free(t);
  return expect_close();
}
