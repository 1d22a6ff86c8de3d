/*
 * Readers for clauses that several commands share, each taking tokens from the current command
 * line and giving its result through a return code or out parameters. They consume tokens as they
 * go and put none back, so a caller cannot try another reading of the same clause after a failure.
 */
#include "shell/command_clauses.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "database/component.h"
#include "database/keywords.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

// Names are looked up one at a time, so those found before an unknown name stay in the list
// although the result is 1. For "( component U1 U2 U1 )" with both known, U1 and U2 are added once
// each; "( component )" adds nothing and gives 0.
int parse_component_option(const char* first_word, const char* command, std::vector<place_typ*>* list) {
  if (!is_open(first_word)) return report_expected_parens(first_word, command);
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(command);
  if (!word_prefix(word, "component", 4)) {
    emit_message("unknownOption", command, word);
    return 1;
  }
  for (;;) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(command);
    if (is_close(word)) return 0;
    place_typ* comp = find_component(word);
    if (!comp) {
      emit_message("unknownObjectType", "component", word);
      return 1;
    }
    if (std::find(list->begin(), list->end(), comp) == list->end()) list->push_back(comp);
  }
}

// The closing "#" is required: a line that ends without it gives 0, even after a good alignment.
// "#" alone gives 2, and "( right ) #" gives 3.
int parse_append_options() {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return 0;
  if (std::strcmp(word, "#") == 0) return 2;
  if (std::strcmp(word, "(") != 0) return 0;
  if (read_token(&code, word) != 0) return 0;
  int alignment = 0;
  if (std::strcmp(word, "left") == 0) alignment = 1;
  else if (std::strcmp(word, "right") == 0) alignment = 3;
  else if (std::strcmp(word, "center") == 0) alignment = 2;
  else return 0;
  if (read_token(&code, word) != 0 || std::strcmp(word, ")") != 0) return 0;
  if (read_token(&code, word) != 0 || std::strcmp(word, "#") != 0) return 0;
  return alignment;
}

int zor_com2_parse_route_diagonal(const char* option, int* mode, bool* no_diagonal) {
  // All three are cleared first so that at most one is on afterwards. They stay off when the
  // option is then refused, while mode and no_diagonal keep their old values.
  gui_set_variable("dialog_route_on", "off", nullptr, 2);
  gui_set_variable("dialog_route_off", "off", nullptr, 2);
  gui_set_variable("dialog_route_always", "off", nullptr, 2);
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return report_unexpected_eof(option);
  if (word_is(word, "off")) {
    *no_diagonal = true;
    *mode = 0;
    gui_set_variable("dialog_route_off", "on", nullptr, 2);
  } else if (word_is(word, "always")) {
    *no_diagonal = false;
    *mode = 4;
    gui_set_variable("dialog_route_always", "on", nullptr, 2);
  } else if (word_is(word, "on")) {
    // The line ending after "on" is valid and means mode 0. With a number, as in "on 3", the mode
    // becomes 3 and none of the three dialog variables is turned on.
    if (read_token(&code, word) != 0) {
      *no_diagonal = false;
      *mode = 0;
      gui_set_variable("dialog_route_on", "on", nullptr, 2);
    } else if (code == TOKEN_INT) {
      *no_diagonal = false;
      *mode = std::atoi(word);
    } else {
      return report_unrecognized_token(word, option);
    }
  } else {
    return report_unrecognized_token(word, option);
  }
  if (*mode < 0 || *mode > 4 || (*mode != 0 && *no_diagonal))
    out_printf("## *route_diagonal_val =%d control.no_diag=%d: zor_com2_parse_route_diagonal()\n", *mode,
               *no_diagonal ? 1 : 0);
  return 0;
}
