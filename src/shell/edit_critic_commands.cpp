// "edit_critic_wire": the word the wire criticism mode ends a box in,
// typed alike in a do file with the box.
#include "interactive/edit/critic_wires.h"
#include "interactive/edit/irt_commands.h"
#include "shell/command_table.h"

namespace {

int critic_in_box(int x1, int y1, int x2, int y2) { return critic_wires(x1, y1, x2, y2); }

int edit_critic_wire_command(const char*) { return parse_box_args(critic_in_box); }

}  // namespace

void install_edit_critic_commands() { irt_set_handler("edit_critic_wire", edit_critic_wire_command); }
