// "edit_critic_wire" and "ghost_critic_wire": the words the wire
// criticism mode ends a box in and follows the pointer with, typed alike
// in a do file with the box.
#include "interactive/edit/critic_wires.h"
#include "interactive/edit/irt_commands.h"
#include "interactive/route/routing_ghosts.h"
#include "shell/command_table.h"

namespace {

int critic_in_box(int x1, int y1, int x2, int y2) { return critic_wires(x1, y1, x2, y2); }

int ghost_in_box(int x1, int y1, int x2, int y2) { return ghost_critic_wire(x1, y1, x2, y2); }

int edit_critic_wire_command(const char*) { return parse_box_args(critic_in_box); }
int ghost_critic_wire_command(const char*) { return parse_four_int_args(ghost_in_box); }

}  // namespace

void install_edit_critic_commands() {
  irt_set_handler("edit_critic_wire", edit_critic_wire_command);
  irt_set_handler("ghost_critic_wire", ghost_critic_wire_command);
}
