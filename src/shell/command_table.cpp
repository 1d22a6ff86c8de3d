/*
 * Fills the command table at startup and supplies argument readers for commands that take
 * coordinates. The built-in rows go in first, the other command families add theirs, and a final
 * sort rebuilds the table from everything registered. The argument readers take dimensions from
 * the command line and pass them to a callback, whose result becomes the command's result; when a
 * required value cannot be read they return 1 and the callback is not run.
 */
#include "shell/command_table.h"

#include <cstring>

#include "database/design.h"
#include "runtime/shell_commands.h"
#include "runtime/token_reader.h"
#include "shell/route_commands.h"
#include "reader/eco_input.h"
#include "shell/check_commands.h"
#include "shell/design_commands.h"
#include "database/session/named_tables.h"
#include "shell/view_commands.h"

// The built-in commands whose handlers exist, in the table's registration
// order; "offset" and "profile" belong to PCB mode only.
cmd_entry* register_builtin_commands() {
  // The fields stand in a different order from add_cmd's parameters: here mode comes before the
  // parser, while add_cmd takes the parser first and mode last.
  struct row {
    const char* name;
    int min_len;
    int mode;
    cmd_parser_fn parser;
  };
  // Two handlers serve all the rows. The command step passes a handler the word the user typed,
  // which is its only argument for telling one command from another, so a new row is of use only
  // if its handler knows the name.
  const cmd_parser_fn A = cmd_parse_view_command;
  const cmd_parser_fn B = cmd_parse_design_command;
  const row rows[] = {
      {"add_well", 0, 6, B},
      {"change", 0, 2, B},
      {"direction", 4, 2, B},
      {"fix", 0, 2, B},
      {"forget", 0, 2, B},
      {"highlight", 5, 1, A},
      {"design_property", 11, 2, A},
      {"io_port_property", 12, 2, A},
      {"net_property", 8, 2, A},
      {"layer_property", 10, 2, A},
      {"via_property", 8, 2, A},
      {"protect", 3, 2, B},
      {"synchronize", 0, 6, B},
      {"unfix", 0, 2, B},
      {"unhighlight", 8, 7, A},
      {"unprotect", 5, 2, B},
      {"hl_area", 0, 1, A},
      {"pin_antenna", 7, 2, A},
      {"summary", 0, 6, B},
      {"limit", 0, 2, B},
      {"assign_pin", 0, 2, B},
      {"assign_supply", 0, 2, B},
      {"assign_io_port", 9, 2, B},
      {"add_welltie", 9, 2, B},
      {"unassign_supply", 0, 2, B},
      {"bell", 0, 0, B},
      {"circuit", 0, 2, B},
      {"clearance", 5, 0, B},
      {"cost", 0, 2, B},
      {"edit", 0, 2, B},
      {"grid", 0, 2, B},
      {"tax", 0, 2, B},
      {"close_all_reports", 0, 7, B},
      {"define", 0, 2, B},
      {"delete", 3, 6, B},
      {"do", 0, 0, B},
      {"draw_tol_plus", 10, 1, A},
      {"draw_tol_minus", 10, 1, A},
      {"draw_coupled_point", 14, 1, A},
      {"draw_uncoupled_segs", 16, 1, A},
      {"order", 0, 2, B},
      {"qdo", 0, 0, B},
      {"vdo", 0, 0, B},
      {"quit", 0, 7, A},
      {"redo", 0, 6, B},
      {"repaint", 0, 1, A},
      {"rule", 0, 2, B},
      {"select", 3, 2, B},
      {"set", 0, 2, B},
      {"status_file", 0, 2, B},
      {"undo", 0, 6, B},
      {"unit", 0, 2, B},
      {"unselect", 5, 2, B},
      {"width", 0, 0, B},
      {"wildcard", 0, 3, A},
      {"write", 0, 7, A},
      {"simplify", 0, 1, B},
      {"extract", 0, 6, B},
      {"append", 0, 0, B},
      {"area", 0, 2, B},
      {"close", 0, 0, B},
      {"command", 0, 0, B},
      {"continue", 4, 1, A},
      {"create", 0, 0, B},
      {"debug", 0, 1, A},
      {"echo", 0, 1, A},
      {"show_measure_snap", 0, 1, A},
      {"measure_snap_angle", 0, 3, A},
      {"inspect", 0, 2, B},
      {"inspect_terms", 9, 2, B},
      {"pause", 0, 0, B},
      {"shadow_ratio", 0, 2, B},
      {"show_message", 0, 0, B},
      {"testmessage", 0, 0, B},
      {"testvm", 0, 0, B},
      {"offset", 0, 0, B},
      {"profile", 4, 0, B},
      {"read", 0, 6, B},
      {"report", 0, 7, A},
      {"remove_report", 0, 1, A},
      {"zor_mode", 0, 1, A},
      {"drevo_mode", 0, 1, A},
      {"drevo_cmd", 0, 1, A},
      {"zoom", 1, 1, A},
      {"update_coord", 0, 1, A},
      {"ghost_area_line", 0, 1, A},
      {"ghost_area_rect", 0, 1, A},
      {"ghost_rect_init", 0, 1, A},
      {"ghost_rect_move", 0, 1, A},
      {"ghost_line_init", 0, 1, A},
      {"ghost_line_move", 0, 1, A},
      {"ghost_line_move_ortho", 0, 1, A},
      {"ghost_measure", 0, 1, A},
      {"ghost_measure_down", 0, 1, A},
      {"measure", 0, 1, A},
      {"transcript_motion", 0, 1, A},
      {"latitude_3d", 0, 1, A},
      {"longitude_3d", 0, 1, A},
      {"view_transform", 0, 1, A},
      {"viewfit", 0, 1, A},
      {"view", 0, 7, A},
      {"v", 0, 7, A},
      {"vset", 0, 7, A},
      {"selectfit", 0, 6, A},
      {"sset", 0, 1, A},
      {"show", 0, 7, A},
      {"stop", 0, 1, A},
      {"startup", 4, 1, A},
      {"repeat_last_menu", 0, 1, A},
      {"mode", 0, 1, A},
      {"regression_test", 0, 1, A},
  };
  cmd_entry* last = nullptr;
  for (const row& r : rows) {
    // The mode is tested while the table is being filled, so it has to be settled before
    // registration; a later change of mode would neither add nor remove these two.
    if ((std::strcmp(r.name, "offset") == 0 || std::strcmp(r.name, "profile") == 0) && is_ic_mode()) continue;
    last = add_cmd(r.name, r.min_len, r.parser, r.mode);
    // The first failed registration ends the loop with null. Rows handled before it have already
    // been passed to add_cmd and are not taken back.
    if (!last) return nullptr;
  }
  // The entry returned is that of the last row registered, not the start of a list.
  return last;
}

// The sort has to stay last because it works on the entries registered so far. A new command
// family belongs above it.
void register_all_commands() {
  register_builtin_commands();
  register_check_commands();
  register_route_commands();
  register_eco_command();
  run_command_families();
  register_shell_commands();
  // Alphabetical registration list, and the table rebuilt from it.
  sort_command_entries();
}

// Both values are required: with only x on the line the result is 1 and the action is not called.
int parse_point_args(int (*action)(int, int)) {
  int x, y;
  if (read_dimension(&x) != 0 || read_dimension(&y) != 0) return 1;
  return action(x, y);
}

// Only the first corner is required. "10 20" gives the action 10, 20, 10, 20, a box of no size,
// and "10 20 30" gives 10, 20, 30, 20, a horizontal line. The corners are passed as typed, not
// sorted, so an action that needs the lower left corner first must order them itself.
int parse_box_args(int (*action)(int, int, int, int)) {
  int x1, y1, x2, y2;
  if (read_dimension(&x1) != 0 || read_dimension(&y1) != 0) return 1;
  // Any failure to read x2 counts as a missing second corner, and y2 is then not looked for.
  if (read_dimension(&x2) != 0) {
    x2 = x1;
    y2 = y1;
  } else if (read_dimension(&y2) != 0) {
    y2 = y1;
  }
  return action(x1, y1, x2, y2);
}

// Unlike parse_box_args, all four values are required; reading stops at the first that fails. The
// order is kept here too: "check_area 30 40 10 20" reaches check_area_in_box as 30, 40, 10, 20,
// and that function turns it into the box from 10, 20 to 30, 40.
int parse_four_int_args(int (*action)(int, int, int, int)) {
  int a, b, c, d;
  if (read_dimension(&a) != 0 || read_dimension(&b) != 0 || read_dimension(&c) != 0 || read_dimension(&d) != 0)
    return 1;
  return action(a, b, c, d);
}
