// Parser callback of the design and editing commands.
#pragma once

int cmd_parse_design_command(const char* word);
