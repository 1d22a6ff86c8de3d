// "edit_pick_move", "edit_extend_pick_move", "ghost_move" and "edit_move":
// the words that the slide mode ends a click, a shifted click, a mouse
// motion and a release in, typed alike in a do file with the points.
#include "interactive/edit/move_route.h"
#include "interactive/edit/irt_commands.h"
#include "shell/command_table.h"

namespace {

int pick_in_box(int x1, int y1, int x2, int y2) { return edit_pick_move(x1, y1, x2, y2); }
int extend_pick_in_box(int x1, int y1, int x2, int y2) { return edit_extend_pick_move(x1, y1, x2, y2); }
int ghost_to(int x, int y) { return ghost_move(x, y); }
int move_to(int x, int y) { return edit_move(x, y); }

int edit_pick_move_command(const char*) { return parse_box_args(pick_in_box); }
int edit_extend_pick_move_command(const char*) { return parse_box_args(extend_pick_in_box); }
int ghost_move_command(const char*) { return parse_point_args(ghost_to); }
int edit_move_command(const char*) { return parse_point_args(move_to); }

void register_edit_move_commands() {
  irt_set_handler("edit_pick_move", edit_pick_move_command);
  irt_set_handler("edit_extend_pick_move", edit_extend_pick_move_command);
  irt_set_handler("ghost_move", ghost_move_command);
  irt_set_handler("edit_move", edit_move_command);
}

}  // namespace

void install_edit_move_commands() { register_edit_move_commands(); }
