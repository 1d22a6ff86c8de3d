#include "shell/design_commands.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "checks/diagnostics.h"
#include "checks/script_file.h"
#include "checks/wiring_profile.h"
#include "database/comp_order.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/units.h"
#include "gui/draw/repaint.h"
#include "gui/shell/report_window.h"
#include "database/keywords.h"
#include "reader/order_kind.h"
#include "database/routing/router_state.h"
#include "route/optimize/gate_protection.h"
#include "database/rule_record.h"
#include "runtime/batch_answers.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/preprocessor.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/shell_commands.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "selection/selection.h"
#include "shell/cell_commands.h"
#include "shell/change_command.h"
#include "shell/circuit_command.h"
#include "shell/command_clauses.h"
#include "shell/cost_command.h"
#include "shell/define_command.h"
#include "shell/delete_command.h"
#include "shell/define_io_ports.h"
#include "shell/design_routines.h"
#include "shell/direction_limit_commands.h"
#include "shell/do_files.h"
#include "shell/file_commands.h"
#include "shell/fix_command.h"
#include "shell/forget_command.h"
#include "reader/object_gaps.h"
#include "shell/select_commands.h"
#include "shell/protect_command.h"
#include "shell/grid_command.h"
#include "shell/pin_assignment_command.h"
#include "shell/route_status.h"
#include "shell/undoable_command.h"
#include "database/status_vars.h"
#include "shell/rule_command.h"
#include "shell/set_command.h"
#include "runtime/shell_state.h"
#include "shell/start.h"
#include "shell/summary_synchronize_commands.h"
#include "shell/definitions_snapshot.h"
#include "shell/supply_command.h"
#include "shell/view_tool_commands.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

bool exact(const char* word, const char* name) { return strings_equal(word, name, false); }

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
  int saved_level = do_file_echo_level;
  if (exact(word, "vdo")) do_file_echo_level = 0;
  else ++do_file_echo_level;
  try {
    run_do_file(name);
  } catch (...) {
    do_file_echo_level = saved_level;
    end_nested_command();
    throw;
  }
  do_file_echo_level = saved_level;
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

// The result of a command, and whether the parser's closing status updates
// are skipped.
struct outcome {
  int result;
  bool at_once = false;
};

// append [(left|right|center)] # text: one line of the script file.
int cmd_append() {
  const unsigned saved_options = current_syntax_options();
  const char saved_quote = current_quote_char();
  set_command_syntax(0, saved_quote, '#', "# ();", nullptr);
  const int alignment = parse_append_options();
  // The text is taken from the line as typed: the token reader would drop
  // the quote that opens it.
  std::string text;
  if (alignment != 0) {
    const std::string line = current_line_text();
    const size_t mark = line.find('#');
    if (mark != std::string::npos) text = line.substr(mark + 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t first = text.find_first_not_of(" \t");
    text = first == std::string::npos ? std::string() : text.substr(first);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  }
  skip_rest_of_line();
  echo_command("append");
  journal_command("append");
  if (alignment != 0) {
    if (alignment != 2) text.insert(text.begin(), static_cast<char>(alignment));
    script_file_append(text.c_str());
  }
  set_command_syntax(saved_options, saved_quote, '#', "# ();", nullptr);
  declare_undo_neutral();
  return alignment == 0 ? 1 : 0;
}

// clearance value [type ...]: the PCB rule's clearances.
outcome cmd_clearance() {
  int value = 0;
  if (read_dimension_or_report(&value, "clearance") != 0) return {1, true};
  rule_typ& pcb = design_default_rule();
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) {
    set_blank_clearances(&pcb, value);
    invalidate_rule_cache();
    return {0};
  }
  do {
    if (parse_clearance_rule(&pcb, token, value, false) != 0) {
      emit_message("unknownOption", "clearance", token);
      return {1, true};
    }
  } while (read_token(&code, token) == 0);
  return {0};
}

int cmd_create() {
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) name[0] = 0;
  declare_undo_neutral();
  return script_file_create(name);
}

int cmd_command() {
  begin_nested_command();
  try {
    run_console_step();
  } catch (...) {
    end_nested_command();
    throw;
  }
  end_nested_command();
  return 0;
}

// An integer that may be left out: 0 read, -1 none follows, 1 a word that
// is no integer (reported).
int read_optional_int(int* out, const char* command) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return -1;
  unread_token();
  return read_int_or_report(out, command) == 0 ? 0 : 1;
}

// inspect [level [a [b]]]: the trace level and the router's inspect values.
// A word that is no integer fails the command rather than end it quietly.
// The first integer is the level of what the view shows of the router's
// working (1 when none is given): above 1 only in the engineering mode, so
// that a user's view keeps to the design.
static void set_inspect_level(int level) {
  level = level > 1 && !view_engr ? 1 : level;
  if (level == inspect_level) return;
  inspect_level = level;
  repaint_view(2);
}

outcome cmd_inspect() {
  router_trace_level = 1;
  router_inspect_values[0] = router_inspect_values[1] = 0;
  int level = 1;
  const int first = read_optional_int(&level, "inspect");
  if (first > 0) return {1, true};
  set_inspect_level(first == 0 ? level : 1);
  if (first < 0) return {0, true};
  for (int* target : {&router_inspect_values[0], &router_inspect_values[1]}) {
    const int r = read_optional_int(target, "inspect");
    if (r != 0) return {r < 0 ? 0 : 1, true};
  }
  declare_undo_neutral();
  return {0};
}

int cmd_inspect_terms(const char* word) {
  char value[kTokenBuffer];
  int code = 0;
  if (read_token(&code, value) != 0) return report_unexpected_eof(word);
  const bool on = std::strcmp(value, "on") == 0;
  if (on != inspect_terms_display) {
    inspect_terms_display = on;
    repaint_view(2);
  }
  declare_undo_neutral();
  return 0;
}

// offset layer x y: the offsets of a routing layer.
outcome cmd_offset() {
  int index = 0;
  if (const int r = read_optional_int(&index, "offset"); r != 0) return {r < 0 ? 0 : 1, true};
  if (index < 1 || index > design_layer_count) return {1};
  layer_typ* layer = layer_record(index);
  if (!layer) return {1};
  int x = 0, y = 0;
  if (read_dimension_or_report(&x, "offset") != 0 || read_dimension_or_report(&y, "offset") != 0) return {1};
  layer->offset_x = x;
  layer->offset_y = y;
  return {0};
}

int cmd_shadow_ratio() {
  double ratio = 0.0;
  if (next_item_is_paren()) {
    if (evaluate_to_real(&ratio) != 0) return 1;
  } else if (read_real_or_report(&ratio, "shadow_ratio") != 0) {
    return 1;
  }
  set_shadow_ratio(ratio);
  if (shadow_display_on) set_shadow_mode(false, false);
  declare_undo_neutral();
  return 0;
}

int cmd_status_file(const char* word) {
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof(word);
  status_file_name = expand_file_name(name);
  return 0;
}

// "profile" [count]: the length profile of the connections, printed only;
// the selection stays as it is.
int cmd_profile() {
  char word[kTokenBuffer];
  int code = 0;
  int count = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    unread_token();
    if (read_int_or_report(&count, "profile") != 0) return 1;
  }
  wiring_completion_summary(count, -1);
  return 0;
}

int cmd_width() {
  int value = 0;
  if (read_dimension_or_report(&value, "width") != 0) return 1;
  design_default_rule().width = value;
  invalidate_rule_cache();
  return 0;
}

outcome dispatch(const char* word) {
  // A failed insertion is a failure, so that a do file stops at it.
  // "add_welltie" before "add_well", whose five letters it shares.
  if (first_n(word, "add_welltie", 9)) {
    undoable_command command("add_welltie");
    return {command.finish(add_welltie_command())};
  }
  if (first_n(word, "add_well", 5)) return {cmd_add_well("add_well")};
  if (exact(word, "append")) return {cmd_append()};
  if (exact(word, "area")) {
    // The outline is no part of the design: nothing to take back, nothing
    // to count again.
    const int result = cmd_area();
    declare_undo_neutral();
    return {result, true};
  }
  if (exact(word, "change")) return {cmd_change()};
  if (exact(word, "assign_pin")) return {cmd_assign_pin()};
  if (exact(word, "assign_supply")) return {cmd_assign_supply(1)};
  if (exact(word, "unassign_supply")) return {cmd_assign_supply(0)};
  if (exact(word, "bell")) {
    cmd_bell();
    return {0};
  }
  if (first_n(word, "circuit", 4)) return {cmd_circuit()};
  if (first_n(word, "clearance", 5)) return cmd_clearance();
  if (exact(word, "close")) {
    script_file_close();
    declare_undo_neutral();
    return {0};
  }
  // Without graphics there are no report windows to close.
  if (exact(word, "close_all_reports")) return close_all_report_windows(), outcome{0};
  if (exact(word, "command")) return {cmd_command()};
  if (exact(word, "cost")) return {cmd_cost(false)};
  if (exact(word, "create")) return {cmd_create()};
  if (exact(word, "define")) return {cmd_define()};
  if (first_n(word, "delete", 3)) return {cmd_delete(word)};
  if (first_n(word, "direction", 4)) return {cmd_direction()};
  if (exact(word, "vdo") || exact(word, "do") || exact(word, "qdo")) return {cmd_do(word)};
  if (exact(word, "fix")) return {cmd_fix(0)};
  if (exact(word, "forget")) return {cmd_forget()};
  if (exact(word, "edit")) return {cmd_edit()};
  if (exact(word, "gcost")) return {cmd_cost(false)};
  if (exact(word, "grid")) return {cmd_grid()};
  if (exact(word, "inspect")) return cmd_inspect();
  if (first_n(word, "inspect_terms", 9)) return {cmd_inspect_terms(word)};
  if (exact(word, "limit")) return {cmd_limit()};
  if (exact(word, "offset")) return cmd_offset();
  if (exact(word, "order")) return {cmd_order()};
  if (exact(word, "pause")) {
    flush_pending_repaint();
    // A batch run has no one to type "continue": it goes on as if continued,
    // as every other question of a batch run takes its default answer.
    if (someone_to_answer()) pause_mode = true;
    else take_default_answer("pause", "continue");
    return {0};
  }
  if (first_n(word, "profile", 4)) return {cmd_profile()};
  if (first_n(word, "protect", 3)) return {cmd_protect(0)};
  if (exact(word, "read")) return {cmd_read()};
  if (exact(word, "redo")) {
    const int result = cmd_redo();
    if (result == 0) refresh_selected_net_lists();
    return {result};
  }
  if (exact(word, "remove_text")) {
    emit_message("commandSuperceded", "remove_text", "remove_report");
    return {0};
  }
  if (exact(word, "rule")) return {cmd_rule()};
  if (exact(word, "testvm")) {
    if (confirm_message("okToTestVM") == 0) test_virtual_memory();
    return {0};
  }
  if (first_n(word, "select", 3)) {
    const int result = cmd_select("select");
    note_partial_selection();
    return {result};
  }
  if (exact(word, "set")) return {cmd_set()};
  if (exact(word, "shadow_ratio")) return {cmd_shadow_ratio()};
  if (exact(word, "extract") && dataprep_flag) return {cmd_extract()};
  if (first_n(word, "simplify", 4) && dataprep_flag) {
    const int result = cmd_simplify(word);
    return {result, result != 0};
  }
  if (exact(word, "status_file")) return {cmd_status_file(word)};
  if (exact(word, "summary")) return {cmd_summary()};
  if (exact(word, "synchronize")) return {cmd_synchronize()};
  if (exact(word, "tax")) return {cmd_cost(true)};
  if (exact(word, "testdynamiclibrary")) {
    out_printf("## Dynamic libraries not (yet?) supported on this platform\n");
    return {0};
  }
  if (exact(word, "testmessage") || exact(word, "show_message")) return {testmessage_command()};
  if (exact(word, "undo")) {
    const int result = cmd_undo();
    if (result == 0) refresh_selected_net_lists();
    return {result};
  }
  if (exact(word, "unfix")) return {cmd_fix(1)};
  if (exact(word, "unit")) return {cmd_unit()};
  if (first_n(word, "unprotect", 5)) return {cmd_protect(1)};
  if (first_n(word, "unselect", 5)) {
    const int result = cmd_select("unselect");
    note_partial_selection();
    return {result};
  }
  if (exact(word, "width")) return {cmd_width()};
  if (first_n(word, "assign_io_port", 9)) return {cmd_assign_io_port()};
  // Stand-in until their handlers exist: analyze (the routing density
  // analysis) and summary_place (the placement summary file) are no words
  // of this parser.  defkey is served by the key-binding commands and
  // toporoute by the routing commands.
  return {-2, true};
}

}  // namespace

// "order" kind [all_nets | selected | net name ...]: sets the connection
// order and breaks the nets concerned up again.
namespace {
int order_nets();
}  // namespace

// A failure part way through puts back the orders already set.
int cmd_order() {
  definitions_edit edit("order");
  return edit.finish(order_nets());
}

namespace {

int order_nets() {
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

}  // namespace

int cmd_parse_design_command(const char* word) {
  ++command_counter;
  const outcome o = dispatch(word);
  // A command stopped by a bad clause has changed nothing: the history
  // stays for "undo".
  if (o.result > 0) declare_undo_neutral();
  if (o.at_once) return o.result;
  if (o.result == 0) invalidate_pass_count();
  // While rule edits wait to be compiled, the counts would be counted
  // against stale rules.
  if (rule_compilation_state != 2) update_status_counts();
  return o.result;
}
