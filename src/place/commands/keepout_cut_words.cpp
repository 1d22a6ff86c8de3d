// The words that ask for keepout cutting: the "cut_keepout" command of IC
// mode and the two set options that cut with a distance.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "database/keywords.h"
#include "database/layers.h"
#include "place/commands/keepout_cut.h"
#include "place/commands/place_command_words.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

enum cut_kind { kCutImage = 1, kCutChip = 2 };

// What one cut_keepout command has said so far. Parsing fills it and run_cut acts on it
// afterwards, so a syntax error cuts nothing.
struct cut_keepout_words {
  keepout_cut_request request;
  int type = kCutChip;
  bool to_edge = false;
  bool from_selected_pins = false;
};

// The closing parenthesis of a group; reported against the group's word.
int close_cut_group(const char* context) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (!is_close(token)) return report_expected_parens(token, context);
  return 0;
}

// The groups any form may end with: the cut type and the via keepouts.
// 0 when the word was one of them and read well, 1 on an error, -1 for
// another word.
int read_cut_common_group(const char* word, cut_keepout_words& w) {
  // The group readers keep a token buffer of their own because `word` points into the caller's,
  // and it is still needed for error messages after further reads.
  char token[kTokenBuffer];
  int code = 0;
  if (word_is(word, "cut_type")) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(word);
    if (word_is(token, "image")) w.type = kCutImage;
    else if (word_is(token, "chip")) w.type = kCutChip;
    else return report_unrecognized_token(token, word);
    return close_cut_group(word);
  }
  if (word_is(word, "include")) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(word);
    if (!word_is(token, "via_keepout")) return report_unrecognized_token(token, word);
    // This goes straight into the shared settings and not into w, so it outlives a later parse
    // error until reset_cut_options clears it.
    keepout_cut_settings().include_via_keepouts = true;
    return close_cut_group(word);
  }
  return -1;
}

// Reads the groups while the next token opens one; `one` reads the group
// after its word. 0, or 1 after an error.
template <typename Group>
int read_cut_groups(Group one) {
  char token[kTokenBuffer];
  int code = 0;
  for (;;) {
    // Running out of input before a group is a normal end; running out after an opening
    // parenthesis is an error.
    if (read_token(&code, token) != 0) return 0;
    if (!is_open(token)) {
      // The token is handed back for whoever reads next, such as read_cut_scope after the to_edge
      // groups.
      unread_token();
      return 0;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof("cut_keepout");
    if (one(token) != 0) return 1;
  }
}

int read_to_edge_group(const char* word) {
  keepout_cut_options& o = keepout_cut_settings();
  const bool up = word_is(word, "up_layer_number");
  if (!up && !word_is(word, "down_layer_number")) return report_unrecognized_token(word, "to_edge");
  int n = 0;
  if (read_int_or_report(&n, word) != 0) return 1;
  // Zero or a negative number is accepted but not stored, which leaves the value already there.
  // That is why plc_cut_keepout_word zeroes both numbers before parsing.
  if (n > 0) (up ? o.up_layer_number : o.down_layer_number) = n;
  return close_cut_group(word);
}

int read_direction_group(const char* word, cut_keepout_words& w) {
  char token[kTokenBuffer];
  int code = 0;
  keepout_cut_request& q = w.request;
  if (word_is(word, "cut_direction")) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(word);
    if (word_is(token, "north")) q.direction = cut_direction::north;
    else if (word_is(token, "south")) q.direction = cut_direction::south;
    else if (word_is(token, "east")) q.direction = cut_direction::east;
    else if (word_is(token, "west")) q.direction = cut_direction::west;
    else if (word_is(token, "up") || word_is(token, "down")) {
      const bool up = word_is(token, "up");
      q.direction = up ? cut_direction::up : cut_direction::down;
      // Without a count the cut reaches every layer that way.
      int n = design_layer_count;
      if (read_token(&code, token) != 0) return report_unexpected_eof(word);
      if (is_close(token)) {
        // The parenthesis goes back because the shared close_cut_group below expects to read it
        // itself.
        unread_token();
      } else if (code == TOKEN_INT) {
        n = std::max(std::atoi(token), 0);
      } else {
        return report_unrecognized_token(token, up ? "cut_direction up" : "cut_direction down");
      }
      // Layer 1 is the top of the count, so up is negative: "(cut_direction up 2)" gives -2, while
      // "(cut_direction down)" on a six-layer design gives 6. A negative count has already become
      // 0.
      q.layer_shift = up ? -n : n;
    } else {
      return report_unrecognized_token(token, word);
    }
    return close_cut_group(word);
  }
  if (word_is(word, "cut_length") || word_is(word, "cut_clearance")) {
    int d = 0;
    if (read_dimension_or_report(&d, word) != 0) return 1;
    (word_is(word, "cut_length") ? q.cut_length : q.cut_clearance) = std::max(d, 0);
    return close_cut_group(word);
  }
  const int common = read_cut_common_group(word, w);
  // Both 0 and 1 mean the shared reader took the word, with any error already reported; only -1
  // leaves the word unknown.
  if (common >= 0) return common;
  return report_unrecognized_token(word, "from_selected_pins");
}

// The optional scope word: all 3, selected 2, none 1.
int read_cut_scope() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return 1;
  if (word_is(token, "all")) return 3;
  if (word_prefix(token, "selected", 6)) return 2;
  // The word belongs to what follows, often the parenthesis of a closing group, so it is put back
  // and the default scope stands.
  unread_token();
  return 1;
}

// Reads the form word or a distance, then that form's own groups, the scope word and the common
// groups, in this order. "to_edge (up_layer_number 2) all (include via_keepout)" sets
// up_layer_number to 2, scope to 3 and include_via_keepouts to true. Groups directly after to_edge
// may only be the two layer numbers.
int parse_cut_keepout(const char* command, cut_keepout_words& w) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(command);
  keepout_cut_request& q = w.request;
  if (word_is(token, "to_edge")) {
    w.to_edge = true;
    if (read_cut_groups([](const char* g) { return read_to_edge_group(g); }) != 0) return 1;
  } else if (word_is(token, "clearance_rule")) {
    q.clearance_rule = true;
  } else if (word_prefix(token, "from_selected_pins", 17)) {
    w.from_selected_pins = true;
    if (read_cut_groups([&](const char* g) { return read_direction_group(g, w); }) != 0) return 1;
  } else {
    // No keyword matched, so the token must be the distance itself; it is put back for the
    // dimension reader, which also does the unit handling and the error report. Only this form
    // sets distance_given.
    unread_token();
    if (read_dimension_or_report(&q.distance, command) != 0) return 1;
    q.distance_given = true;
  }
  q.scope = read_cut_scope();
  return read_cut_groups([&](const char* g) {
    const int common = read_cut_common_group(g, w);
    return common >= 0 ? common : report_unrecognized_token(g, command);
  });
}

void run_cut(cut_keepout_words& w) {
  keepout_cut_request& q = w.request;
  // Read again for each command, before the cut starts; a negative control value counts as 0.
  keepout_cut_settings().cut_slant_keepouts = std::max(get_ctrl_value("cut_slant_keepouts"), 0);
  if (w.to_edge) {
    q.distance = 0;
    q.distance_given = false;
    // Overrides both the chip default and any cut_type group the command gave.
    w.type = kCutImage;
  }
  if (w.type == kCutImage) {
    // Set for the image cut alone; a chip cut runs with the flag left false.
    q.explicit_request = true;
    plc_cut_keepouts(q);
  } else {
    plc_cut_keepouts_chip(q);
  }
}

void reset_cut_options(bool to_edge) {
  keepout_cut_options& o = keepout_cut_settings();
  o.include_via_keepouts = false;
  if (to_edge) o.up_layer_number = o.down_layer_number = 0;
}

}  // namespace

// Returns 0 once the cut has run and 1 when parsing fails or a cut from selected pins names no
// direction. The reset comes after both outcomes, since parsing may have changed the shared
// settings before it failed.
int plc_cut_keepout_word(const char* word) {
  cut_keepout_words w;
  keepout_cut_settings().up_layer_number = keepout_cut_settings().down_layer_number = 0;
  int result = parse_cut_keepout(word, w);
  if (result == 0 && w.from_selected_pins && w.request.direction == cut_direction::none) {
    out_printf("## Error: need to specify the cutting direction for selected pins.\n");
    result = 1;
  }
  if (result == 0) run_cut(w);
  reset_cut_options(w.to_edge);
  return result;
}

// Runs one cut from a set option: image type for keepout_cut_clearance, chip type for
// cut_keepout_clearance. It leaves the shared cut settings alone, so cut_slant_keepouts keeps the
// value the last cut_keepout command read.
int plc_keepout_cut_setting(bool image_type) {
  char token[kTokenBuffer];
  int code = 0;
  keepout_cut_request q;
  const char* context = image_type ? "keepout_cut_clearance" : "cut_keepout_clearance";
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  // Only the image option knows to_edge; for the chip option the same word goes on to the
  // dimension reader.
  if (image_type && word_is(token, "to_edge")) {
    q.distance_given = false;
  } else {
    unread_token();
    if (read_dimension_or_report(&q.distance, context) != 0) return 1;
    q.distance_given = true;
  }
  q.scope = read_cut_scope();
  plc_pass_over_statement();
  if (image_type) {
    q.explicit_request = true;
    plc_cut_keepouts(q);
  } else {
    plc_cut_keepouts_chip(q);
  }
  return 0;
}
