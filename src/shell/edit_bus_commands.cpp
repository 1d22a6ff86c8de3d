// "edit_bus_pitch", "edit_gather_wires" and "edit_bus_via_search": the bus
// words of interactive routing that set how several wires are spaced and
// gathered; "edit_autopush", whether new wiring may push; "edit_pin_snap",
// whether a route snaps to a terminal's position; "edit_checking",
// whether edits are checked against the rules; "edit_length_chart" and
// "edit_length_diamond", whether a slid segment or a route under way shows
// its length against the rules; "edit_selectclosestvia",
// whether a via refused at a point jogs to the closest via site.
#include <strings.h>

#include "interactive/edit/bus_options.h"
#include "interactive/edit/edit_options.h"
#include "reader/command_words.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

int edit_bus_pitch_command(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  if (code != TOKEN_INT && code != TOKEN_REAL) return edit_bus_pitch_kind(token);
  unread_token();
  int gap = 0;
  if (read_dimension(&gap) != 0) return 1;
  return edit_bus_pitch_gap(gap);
}

int edit_gather_wires_command(const char*) {
  char token[kTokenBuffer];
  return edit_gather_wires(next_word(token) ? token : nullptr);
}

int edit_bus_via_search_command(const char*) {
  char token[kTokenBuffer];
  return edit_bus_via_search(next_word(token) ? token : nullptr);
}

int edit_autopush_command(const char*) {
  char token[kTokenBuffer];
  return edit_autopush(next_word(token) ? token : nullptr);
}

int edit_pin_snap_command(const char*) {
  char token[kTokenBuffer];
  return edit_pin_snap(next_word(token) ? token : nullptr);
}

int edit_length_chart_command(const char*) {
  char token[kTokenBuffer];
  return edit_length_chart(next_word(token) ? token : nullptr);
}

int edit_length_diamond_command(const char*) {
  char token[kTokenBuffer];
  return edit_length_diamond(next_word(token) ? token : nullptr);
}

int edit_checking_command(const char*) {
  char token[kTokenBuffer];
  return edit_checking(next_word(token) ? token : nullptr);
}

// Loose: only "on" chooses the closest via site, any other word turns it
// off (and a missing one is a syntax error).
int edit_selectclosestvia_command(const char*) {
  char token[kTokenBuffer];
  if (!next_word(token)) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  irt_set_select_closest_via(strcasecmp(token, "on") == 0);
  return 0;
}

void register_edit_bus_commands() {
  irt_set_handler("edit_checking", edit_checking_command);
  irt_set_handler("edit_length_chart", edit_length_chart_command);
  irt_set_handler("edit_length_diamond", edit_length_diamond_command);
  irt_set_handler("edit_selectclosestvia", edit_selectclosestvia_command);
  irt_set_handler("edit_autopush", edit_autopush_command);
  irt_set_handler("edit_pin_snap", edit_pin_snap_command);
  irt_set_handler("edit_bus_pitch", edit_bus_pitch_command);
  irt_set_handler("edit_gather_wires", edit_gather_wires_command);
  irt_set_handler("edit_bus_via_search", edit_bus_via_search_command);
}

}  // namespace

void install_edit_bus_commands() { register_edit_bus_commands(); }
