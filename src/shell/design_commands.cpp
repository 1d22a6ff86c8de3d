#include "shell/design_commands.h"

#include <cstring>
#include <strings.h>

#include "database/comp_order.h"
#include "database/net.h"
#include "database/units.h"
#include "gui/draw/repaint.h"
#include "reader/order_kind.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/do_files.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool exact(const char* word, const char* name) { return strings_equal(word, name, false); }

// Do files raise the echo level of the journal; vdo runs with it at 0.
int journal_do_level = 0;

int cmd_do(const char* word) {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) {
    report_unexpected_eof(word);
    return 1;
  }
  echo_command(word);
  journal_command(word);
  begin_nested_command();
  int saved_level = journal_do_level;
  if (exact(word, "vdo")) journal_do_level = 0;
  else ++journal_do_level;
  try {
    run_do_file(name);
  } catch (...) {
    journal_do_level = saved_level;
    end_nested_command();
    throw;
  }
  journal_do_level = saved_level;
  end_nested_command();
  return 0;
}

int cmd_unit() {
  char unit[kTokenBuffer];
  int code;
  if (read_token(&code, unit, TOKEN_STRIP_QUOTES) != 0) {
    report_unexpected_eof("unit");
    return 1;
  }
  if (!lookup_unit(unit)) {
    emit_message("unitUnknownSym", unit);
    return 1;
  }
  set_unit(unit);
  return 0;
}

// "undo" and "redo" draw what they change and always succeed; an empty
// history is only reported.
int cmd_undo() {
  undo_graphics_mode = 2;
  if (undo_last_command() != 0) emit_message("noMoreUndo");
  undo_graphics_mode = 0;
  return 0;
}

int cmd_redo() {
  undo_graphics_mode = 2;
  if (redo_last_command(false) != 0) emit_message("noMoreRedo");
  undo_graphics_mode = 0;
  return 0;
}

bool first_n(const char* word, const char* name, int n) { return strncasecmp(word, name, static_cast<size_t>(n)) == 0; }

}  // namespace

// "order" kind [all_nets | selected | net name ...]: sets the connection
// order and breaks the nets concerned up again.
int cmd_order() {
  int kind = 0, variant = 0;
  if (read_order_kind(&kind, &variant) != 0) return 1;
  char word[kTokenBuffer];
  int code = 0;
  int result = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || first_n(word, "all_nets", 3)) {
    reorder_nets(kind, variant, REORDER_ALL_NETS, nullptr);
  } else if (first_n(word, "selected", 3)) {
    reorder_nets(kind, variant, REORDER_SELECTED, nullptr);
  } else if (exact(word, "net")) {
    while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
      net_typ* net = find_net(word);
      if (!net) {
        emit_message("unknownObjectType", "net", word);
        result = 1;
        break;
      }
      reorder_nets(kind, variant, REORDER_ONE_NET, net);
    }
  } else {
    emit_message("unknownOption", "order", word);
    return 1;
  }
  repaint_view(2);
  return result;
}

int cmd_parse_design_command(const char* word) {
  ++command_counter;
  int result;
  if (exact(word, "vdo") || exact(word, "do") || exact(word, "qdo")) {
    result = cmd_do(word);
  } else if (exact(word, "pause")) {
    flush_pending_repaint();
    pause_mode = true;
    result = 0;
  } else if (exact(word, "testmessage") || exact(word, "show_message")) {
    result = testmessage_command();
  } else if (exact(word, "unit")) {
    result = cmd_unit();
  } else if (exact(word, "undo")) {
    result = cmd_undo();
  } else if (exact(word, "redo")) {
    result = cmd_redo();
  } else if (exact(word, "order")) {
    result = cmd_order();
  } else {
    return -2;
  }
  return result;
}
