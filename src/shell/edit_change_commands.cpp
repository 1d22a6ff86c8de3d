// "edit_change_wire_params (width w)" and "edit_change_wire": the width that
// the change-wire mode gives, and the word its box ends in.
#include <cstring>
#include <strings.h>

#include "interactive/edit/change_wire.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"

namespace {

bool next_is(const char* text) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return false;
  if (strcasecmp(token, text) == 0) return true;
  unread_token();
  return false;
}

int edit_change_wire_params_command(const char*) {
  int width = 0;
  if (!next_is("(") || !next_is("width") || read_nonneg_dimension(&width) != 0 || !next_is(")")) {
    emit_message("cmdSyntaxError", "edit_change_wire_params");
    return 1;
  }
  set_change_wire_width(width);
  return 0;
}

int change_in_box(int x1, int y1, int x2, int y2) { return edit_change_wire(x1, y1, x2, y2); }
int edit_change_wire_command(const char*) { return parse_box_args(change_in_box); }

void register_edit_change_commands() {
  if (!add_cmd("edit_change_wire_params", 0, edit_change_wire_params_command, 2)) return;
  add_cmd("edit_change_wire", 0, edit_change_wire_command, 2);
}

}  // namespace

void install_edit_change_commands() { add_command_family(register_edit_change_commands); }
