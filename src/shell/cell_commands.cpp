/*
 * Reads the options of three cell commands from the token stream and hands them to the routines
 * that do the work. For add_well, small clause readers fill one well_options record and return a
 * clause_result that steers the reading loop. The simplify and extract commands choose their job
 * from the first word; simplify ends with a repaint, and extract takes an optional component
 * clause.
 */
#include "shell/cell_commands.h"

#include <climits>
#include <cstring>
#include <strings.h>
#include <vector>

#include "ic/devplace/ic_wells.h"
#include "database/figures/keepout_simplify.h"
#include "gui/draw/repaint.h"
#include "place/dataprep/identical_relations.h"
#include "place/dataprep/poly_gates.h"
#include "runtime/preprocessor.h"
#include "shell/command_clauses.h"
#include "shell/identical_change.h"
#include "undo/undoable_scope.h"
#include "undo/undo_commands.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

// Compares at most the first n characters, case ignored, so n is the shortest accepted
// abbreviation and later letters don't count: with n = 3, "ins" and "INSERT" both agree with
// "insert".
bool agrees(const char* word, const char* name, size_t n) { return strncasecmp(word, name, n) == 0; }

// The options of "add_well" as read so far.
struct well_options {
  int directions = well_side::kAll;
  int32_t bounds[2] = {INT_MIN + 1, INT_MAX};
  int bounds_read = 0;
  bool allow_all_angles = false, insert = true, check_cell_in_area = true;
};

// STOP ends the reading but the wells are still processed with the options read so far, and the
// command returns 1. ABORT returns 1 before insert_wells is called.
enum clause_result { CLAUSE_OK, CLAUSE_STOP, CLAUSE_ABORT };

// A switch clause: its value word and the closing ")".
clause_result read_switch(bool* value, const char* word) {
  char v[kTokenBuffer];
  int code = 0;
  if (read_token(&code, v, TOKEN_STRIP_QUOTES) != 0) return CLAUSE_STOP;
  *value = strcasecmp(v, "on") == 0;
  if (read_token(&code, v, TOKEN_STRIP_QUOTES) != 0 || std::strcmp(v, ")") != 0) {
    report_expected_parens(v, word);
    return CLAUSE_ABORT;
  }
  return CLAUSE_OK;
}

// Collects into a local mask, so a clause with an unknown word, or one left open, keeps the
// earlier directions. Only the first letter counts, and | 0x20 makes it lower case. The letter o
// clears what came before it: "n o e" leaves east alone.
clause_result read_directions(well_options& o, const char* word) {
  char v[kTokenBuffer];
  int code = 0;
  int directions = 0;
  bool void_clause = false;
  for (;;) {
    if (read_token(&code, v, TOKEN_STRIP_QUOTES) != 0) {
      report_expected_parens("", word);
      return CLAUSE_STOP;
    }
    if (std::strcmp(v, ")") == 0) break;
    switch (v[0] | 0x20) {
      case 'n': directions |= well_side::kNorth; break;
      case 's': directions |= well_side::kSouth; break;
      case 'e': directions |= well_side::kEast; break;
      case 'w': directions |= well_side::kWest; break;
      case 'a': directions |= well_side::kAll; break;
      case 'o': directions = 0; break;
      default: void_clause = true; break;
    }
  }
  if (!void_clause) o.directions = directions;
  return CLAUSE_OK;
}

// Both length clauses fill the same pair through bounds_read, so the first two lengths of the
// whole command count and later ones are read but dropped. With one length given, the upper bound
// stays INT_MAX.
clause_result read_lengths(well_options& o, const char* word) {
  char v[kTokenBuffer];
  int code = 0;
  for (;;) {
    if (read_token(&code, v, TOKEN_STRIP_QUOTES) != 0) {
      report_expected_parens("", word);
      return CLAUSE_STOP;
    }
    if (std::strcmp(v, ")") == 0) return CLAUSE_OK;
    // The token read to look for ")" is put back so that read_dimension can take it as a length.
    unread_token();
    int value = 0;
    if (read_dimension(&value) == 0 && o.bounds_read < 2) o.bounds[o.bounds_read++] = value;
  }
}

}  // namespace

// add_well [(expand_direction n s e w a o ...)] [(smooth_length_range lo hi)]
//   [(min_notch_size lo hi)] [(allow_all_angle on|off)] [(insert on|off)]
//   [(check_cell_in_area on|off)]
int cmd_add_well(const char* word) {
  well_options o;
  char v[kTokenBuffer];
  int code = 0;
  clause_result outcome = CLAUSE_OK;
  while (outcome == CLAUSE_OK && read_token(&code, v, TOKEN_STRIP_QUOTES) == 0) {
    // Words outside a parenthesis are passed over without a message.
    if (std::strcmp(v, "(") != 0) continue;
    if (read_token(&code, v, TOKEN_STRIP_QUOTES) != 0) {
      outcome = CLAUSE_STOP;
    } else if (agrees(v, "allow_all_angle", 7)) {
      outcome = read_switch(&o.allow_all_angles, word);
    } else if (agrees(v, "insert", 3)) {
      outcome = read_switch(&o.insert, word);
    } else if (agrees(v, "check_cell_in_area", 10)) {
      outcome = read_switch(&o.check_cell_in_area, word);
    } else if (agrees(v, "expand_direction", 6)) {
      outcome = read_directions(o, word);
    } else if (agrees(v, "smooth_length_range", 6) || agrees(v, "min_notch_size", 10)) {
      outcome = read_lengths(o, word);
    } else {
      emit_message("unknownOption", word, v);
      outcome = CLAUSE_STOP;
    }
  }
  if (outcome == CLAUSE_ABORT) return 1;
  skip_rest_of_line();
  const bool inserted = insert_wells(o.directions, o.bounds[0], o.bounds[1], o.allow_all_angles, o.insert,
                                     o.check_cell_in_area);
  if (outcome == CLAUSE_STOP) return 1;
  // With insert off, having inserted nothing is no failure and gives 0.
  return o.insert && !inserted ? 1 : 0;
}

// simplify keepouts|pins|conductors ...: only in data preparation.
int cmd_simplify(const char* word) {
  if (!dataprep_flag) return -2;
  char what[kTokenBuffer];
  int code = 0;
  if (read_token(&code, what, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(word);
  int result = 0;
  if (agrees(what, "keepouts", 4)) {
    cancel_undo_neutral();
    begin_undoable_command("simplify keepouts");
    result = simplify_keepouts();
    finish_undoable_command();
  } else if (agrees(what, "pins", 3)) {
    result = simplify_pins_command();
  } else if (agrees(what, "conductors", 3)) {
    result = simplify_conductors_command();
  } else {
    // An unknown word returns here, before the repaint that the three known ones share.
    return report_unrecognized_token(what, word);
  }
  repaint_view(2);
  return result;
}

// identical_pin_model | poly_gate_keepout [(component name ...)]
int cmd_extract() {
  char what[kTokenBuffer];
  int code = 0;
  if (read_token(&code, what, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("extract");
  const bool poly_gates = agrees(what, "poly_gate_keepout", 6);
  if (!poly_gates && !agrees(what, "identical_pin_model", 6)) {
    emit_message("unknownOption", "extract", what);
    return 1;
  }
  std::vector<place_typ*> components;
  char word[kTokenBuffer];
  // The clause is optional: without a further word, components stays empty and is passed on that
  // way.
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0 &&
      parse_component_option(word, poly_gates ? "extract poly_gate_keepout" : "extract identical_pin_model",
                             &components) != 0)
    return 1;
  // Cutting pins makes and destroys terminals and padstacks that no undo
  // record holds: the command is not undoable and the history ends here.
  if (poly_gates) return extract_poly_gate_keepouts(components);
  return run_undoable("extract", [&] {
    // The comma expression drops what the extraction returns and hands 0 to identical_change.
    return identical_change([&] { return extract_identical_pin_model(components), 0; });
  });
}
