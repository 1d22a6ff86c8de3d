// Parser callback of the view and session-control commands.
#pragma once

int cmd_parse_view_command(const char* word);
