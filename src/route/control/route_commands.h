// The router's command family, entered in the command table after the
// built-in commands.
#pragma once

void register_route_commands();

// "fence" with four coordinates, or "fence digitized" for the digitised
// outline.
int cmd_fence(const char* word);
