// The check commands: "check" runs the routing and placement checks that the
// check types select, "check_area" checks the routing inside a box,
// "check_type" and "check_setup" (also "setup_check") choose the check types.
#include "shell/check_commands.h"

#include <algorithm>
#include <cstring>

#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/keywords.h"
#include "gui/draw/view_draw.h"
#include "interactive/edit/irt_commands.h"
#include "place/model/place_checks.h"
#include "route/control/routing_params.h"
#include "runtime/token_reader.h"
#include "selection/selection.h"
#include "shell/command_table.h"
#include "shell/design_routines.h"
#include "undo/command_brackets.h"
#include "undo/undo_commands.h"

namespace {

// Stand-in until the placement operations keep the online placement
// checking: its switch does nothing.
int placement_setting(const char*) { return 0; }

// Limited to the selected components when any is selected.
void placement_check() {
  plc_check(any_component_selected());
}

int cmd_check(const char*) {
  int put_back = 0;
  bool ended = false;
  if (parse_check_options(&put_back, &ended) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  if (put_back) {
    // No other command's clause belongs after check: the check does not run
    // with options the user did not mean, and the command fails like any
    // other bad option.
    if (read_token(&code, token) == 0) report_unrecognized_token(token, "check");
    skip_rest_of_line();
    copy_check_options(check_types, configured_check_types);
    return 1;
  }
  int answer = 0;
  const bool has_word = !ended && read_token(&code, token) == 0;
  if (has_word && word_is(token, "-off")) {
    checking_off = true;
    answer = placement_setting("-off");
  } else if (has_word && word_is(token, "-on")) {
    answer = placement_setting("-on");
  } else {
    if (check_types.route) {
      checking_off = false;
      // Run as a routing command is, so that the user may stop it and its
      // figures join the routing history.
      run_pausable_command(kKindCheck);
    }
    if (check_types.place & check_bit::kPlace) {
      checking_off = false;
      // The placement check changes nothing the user could undo, so a check
      // of the placement alone keeps the undo and redo history.
      if (!check_types.route) declare_undo_neutral();
      placement_check();
    }
  }
  copy_check_options(check_types, configured_check_types);
  return answer;
}

// The area check takes away and lays markers by undoable edits: it is one
// undoable command, so the history before it stays.
int check_area_in_box(int x1, int y1, int x2, int y2) {
  ghost_clear(nullptr);
  begin_simple_command("check_area");
  run_area_check(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  finish_simple_command(nullptr);
  return 0;
}

int cmd_check_area(const char*) { return parse_four_int_args(check_area_in_box); }

int cmd_check_type(const char*) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) return 1;
  if (read_token(&code, token) != 0) return 1;
  if (word_prefix(token, "include", 4)) return read_check_type_list(configured_check_types, true);
  if (word_prefix(token, "exclude", 4)) return read_check_type_list(configured_check_types, false);
  return 1;
}

int cmd_check_setup(const char*) {
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token) == 0) {
    if (!is_open(token)) return 1;
    check_type_set parsed;
    bool any = false;
    for (;;) {
      if (read_token(&code, token) != 0) return 1;
      if (word_prefix(token, "place", 3)) {
        parsed.place |= check_bit::kPlace;
      } else if (word_prefix(token, "comp_outline", 6)) {
        parsed.place |= check_bit::kCompOutline;
      } else if (const uint32_t bit = check_type_keyword_bit(token)) {
        parsed.route |= bit;
      } else {
        break;
      }
      any = true;
    }
    bool on;
    if (word_is(token, "on")) on = true;
    else if (word_is(token, "off")) on = false;
    else return 1;
    if (!any || read_token(&code, token) != 0 || !is_close(token)) return 1;
    // The parser keeps the on/off value of "place" in its bit.
    if (!on) parsed.place &= ~check_bit::kPlace;
    merge_check_options(configured_check_types, parsed, on);
  }
  copy_check_options(check_types, configured_check_types);
  return 0;
}

}  // namespace

void register_check_commands() {
  add_cmd("check", 0, cmd_check, 6);
  add_cmd("check_type", 0, cmd_check_type, 2);
  add_cmd("check_setup", 0, cmd_check_setup, 2);
  add_cmd("setup_check", 0, cmd_check_setup, 2);
  irt_set_handler("check_area", cmd_check_area);
}
