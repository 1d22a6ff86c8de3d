// Parser callback of the design and editing commands.
#pragma once

int cmd_parse_design_command(const char* word);
// The "order" command: order kind, then all_nets, selected or net names.
int cmd_order();
