// "edit_change_wire_params (width w)", "edit_change_wire",
// "edit_change_via_params (via_type name)" and "edit_change_via": what the
// change-wire and change-via modes give, and the words their boxes end in.
#include <cstring>
#include <strings.h>

#include "database/library.h"
#include "interactive/edit/change_via.h"
#include "interactive/edit/change_wire.h"
#include "reader/command_words.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"

namespace {

int edit_change_wire_params_command(const char*) {
  int width = 0;
  if (!next_word_is("(") || !next_word_is("width") || read_nonneg_dimension(&width) != 0 || !next_word_is(")")) {
    emit_message("cmdSyntaxError", "edit_change_wire_params");
    return 1;
  }
  set_change_wire_width(width);
  return 0;
}

int change_in_box(int x1, int y1, int x2, int y2) { return edit_change_wire(x1, y1, x2, y2); }
int edit_change_wire_command(const char*) { return parse_box_args(change_in_box); }

// The via type, as "(via_type name)" or a bare name.  Stand-in until the
// fanout, testpoint and probe attributes take part in the change: their
// items are refused, and nothing is set.
int edit_change_via_params_command(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  const bool grouped = next_word_is("(");
  if (read_token(&code, token) != 0) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  if (grouped) {
    if (strcasecmp(token, "via_type") != 0) {
      emit_message("unknownOption", "edit_change_via_params", token);
      return 1;
    }
    if (read_token(&code, token) != 0) {
      emit_message("cmdSyntaxError");
      return 1;
    }
  }
  padstack_typ* padstack = find_padstack(token);
  if (!padstack || (grouped && !next_word_is(")"))) {
    emit_message("unrecognizedToken", token, "edit_change_via_params");
    return 1;
  }
  set_change_via_padstack(padstack);
  return 0;
}

int change_vias_in_box(int x1, int y1, int x2, int y2) { return edit_change_via(x1, y1, x2, y2); }
int edit_change_via_command(const char*) { return parse_box_args(change_vias_in_box); }
int rotate_vias_in_box(int x1, int y1, int x2, int y2) { return edit_rotate_via(x1, y1, x2, y2); }
int edit_rotate_via_command(const char*) { return parse_box_args(rotate_vias_in_box); }

void register_edit_change_commands() {
  irt_set_handler("edit_change_wire_params", edit_change_wire_params_command);
  irt_set_handler("edit_change_wire", edit_change_wire_command);
  irt_set_handler("edit_change_via_params", edit_change_via_params_command);
  irt_set_handler("edit_change_via", edit_change_via_command);
  irt_set_handler("edit_rotate_via", edit_rotate_via_command);
}

}  // namespace

void install_edit_change_commands() { register_edit_change_commands(); }
