/*
 * Takes a command word, tries it against a fixed sequence of names and runs the first one that
 * matches, returning that handler's result or -2 when none does. A few small commands are carried
 * out here; the others go to handlers elsewhere, which read their own arguments from the input.
 * The handlers share session state such as the pause flag and the language mode flag. The order of
 * the tests matters, because some compare only leading letters and the last takes whatever is left
 * under one initial.
 */
#include "shell/pin_antenna_command.h"
#include "shell/view_commands.h"
#include "shell/view_display_command.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "database/pair_measure.h"
#include "messaging/board_link.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "rules/routing_controls.h"
#include "route/control/router_trace.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/do_files.h"
#include "shell/file_commands.h"
#include "shell/highlight_command.h"
#include "shell/property_commands.h"
#include "shell/report_command.h"
#include "shell/mode_command.h"
#include "shell/view_tool_commands.h"
#include "shell/zoom_command.h"
#include "runtime/shell_state.h"

bool measure_snap_shown = false;
bool measure_snap_angle_on = false;

namespace {

bool exact(const char* word, const char* name) { return strings_equal(word, name, false); }
// Compares at most n letters, ignoring case, and does not look at what follows: with n = 4,
// "cont", "continue" and "continued" all match "continue".
bool first_n(const char* word, const char* name, size_t n) { return strncasecmp(word, name, n) == 0; }

int cmd_repaint() {
  // Without a view this does nothing.
  repaint_whole_view();
  return 0;
}

int cmd_drevo_mode() {
  // The mode flag may be set only once the link has started; on refusal the previous mode stays in
  // force.
  if (!drevo_link_started()) {
    token_error_context_off();
    emit_message("drevoLinkOff", "drevo_mode");
    return 1;
  }
  drevo_mode_flag = 1;
  return 0;
}

// drevo_cmd TEXT: the rest of the line is language text, evaluated in the
// program; an error in it is printed by the language and the run goes on.
int cmd_drevo_cmd() {
  // The line is taken before the link is checked, so a refused command does not leave its text
  // behind to be read as further commands. The buffer is owned here and deleted once copied.
  char* text = read_rest_of_line();
  std::string line = text ? text : "";
  delete[] text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (!drevo_link_started()) {
    token_error_context_off();
    emit_message("drevoLinkOff", "drevo_cmd");
    return 1;
  }
  // Text that fails the check is not evaluated, yet the command still returns 0.
  if (check_extension_expression(line.c_str())) drevo_evaluate(line.c_str());
  return 0;
}

int cmd_regression_test() {
  char word[kTokenBuffer];
  int code;
  // The word itself is not used: the command succeeds if a token could be read and fails
  // otherwise.
  return read_token(&code, word, 0) == 0 ? 0 : 1;
}

// Anything but "on", also nothing, switches the setting off.
int read_snap_switch(bool* setting) {
  char word[kTokenBuffer];
  int code = 0;
  *setting = read_token(&code, word) == 0 && std::strcmp(word, "on") == 0;
  // A missing or unknown word is not an error here, so the calling command cannot fail.
  return 0;
}

int draw_option(int option, const char* word) {
  int value = 0;
  // A word that is not accepted as a switch value ends the command before the option is touched.
  if (parse_on_off(word, false, &value) != 0) return 1;
  measure_set_option(option, value);
  return 0;
}

}  // namespace

int cmd_parse_view_command(const char* word) {
  if (first_n(word, "continue", 4)) {
    pause_mode = false;
    return 0;
  }
  if (exact(word, "echo")) {
    skip_rest_of_line();
    return 0;
  }
  if (exact(word, "show_measure_snap")) return read_snap_switch(&measure_snap_shown);
  if (exact(word, "measure_snap_angle")) return read_snap_switch(&measure_snap_angle_on);
  // Matched by their registered abbreviations, so that each abbreviation
  // the command table takes also runs.
  static const struct {
    const char* name;
    // Letters that must match, chosen to reach past the common part: 10 gives "draw_tol_p" against
    // "draw_tol_m".
    size_t letters;
  } kDrawOptions[] = {
      {"draw_tol_plus", 10}, {"draw_tol_minus", 10}, {"draw_uncoupled_segs", 16}, {"draw_coupled_point", 14}};
  // The row index is also the option number handed to the measure tool, so reordering the table
  // would switch the wrong option. The full name is passed on, not the abbreviation typed.
  for (int i = 0; i < 4; ++i)
    if (first_n(word, kDrawOptions[i].name, kDrawOptions[i].letters)) return draw_option(i, kDrawOptions[i].name);
  if (exact(word, "hl_area")) return cmd_hl_area();
  if (first_n(word, "pin_antenna", 7)) return cmd_pin_antenna();
  if (first_n(word, "highlight", 5)) return cmd_highlight();
  if (first_n(word, "unhighlight", 7)) return cmd_unhighlight();
  if (first_n(word, "design_property", 8)) return cmd_design_property();
  if (first_n(word, "io_port_property", 8)) return cmd_io_port_property();
  if (first_n(word, "net_property", 8)) return cmd_net_property();
  if (first_n(word, "layer_property", 10)) return cmd_layer_property();
  if (first_n(word, "via_property", 8)) return cmd_via_property();
  if (exact(word, "quit")) {
    char arg[kTokenBuffer];
    int code;
    // Without a following word, or with one other than "-c", ask is false.
    bool ask = read_token(&code, arg, 0) == 0 && std::strcmp(arg, "-c") == 0;
    return cmd_quit(ask);
  }
  if (exact(word, "repaint")) return cmd_repaint();
  if (exact(word, "write")) return cmd_write();
  if (exact(word, "report")) return cmd_report();
  if (exact(word, "remove_report")) return cmd_remove_report();
  if (exact(word, "regression_test")) return cmd_regression_test();
  if (exact(word, "debug")) return debug_command(word);
  // The assignment doubles as the return value 0. This test must stay above the final "z" entry,
  // which would otherwise zoom on this word. Unlike the opposite switch, it needs no started link.
  if (exact(word, "zor_mode")) return drevo_mode_flag = 0;
  if (exact(word, "drevo_mode")) return cmd_drevo_mode();
  if (exact(word, "drevo_cmd")) return cmd_drevo_cmd();
  if (exact(word, "update_coord")) return cmd_update_coord();
  // One entry serves the whole family of names, so the word goes along to tell the handler which
  // was meant.
  if (first_n(word, "ghost_", 6)) return cmd_ghost(word);
  if (exact(word, "measure")) return cmd_measure();
  if (exact(word, "transcript_motion")) return cmd_transcript_motion();
  if (exact(word, "wildcard")) return cmd_wildcard();
  if (exact(word, "latitude_3d")) return cmd_latitude_3d();
  if (exact(word, "longitude_3d")) return cmd_longitude_3d();
  if (exact(word, "view_transform")) return cmd_view_transform();
  if (exact(word, "viewfit")) return cmd_viewfit();
  // The argument asks for a repaint after layers were toggled; "vset" runs the same code without
  // it.
  if (exact(word, "view") || exact(word, "v")) return cmd_view(true);
  if (exact(word, "vset")) return cmd_view(false);
  if (exact(word, "selectfit")) return cmd_selectfit();
  if (exact(word, "sset")) return cmd_sset();
  if (exact(word, "show")) return cmd_show();
  if (exact(word, "stop")) return cmd_stop();
  if (first_n(word, "startup", 4)) return cmd_startup();
  if (exact(word, "repeat_last_menu")) return cmd_repeat_last_menu();
  if (exact(word, "mode")) return cmd_mode(pause_mode);
  // The last entry: every remaining word beginning with "z" zooms.
  if (word[0] == 'z' || word[0] == 'Z') return cmd_zoom();
  // "set_focus" and "setup_form" are the GUI shell's, which enters them in
  // the command table with handlers of its own; they never come here.
  return -2;
}
