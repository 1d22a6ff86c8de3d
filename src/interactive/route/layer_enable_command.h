// The command "edit_enable_layer": which signal layers take part in
// interactive routing.
#pragma once

// "edit_enable_layer LAYER... on|off": every layer named is enabled ("on")
// or disabled ("off") as one undoable command.  A line without the final
// switch enables, as "sset" does.  0 success, 1 an unknown or non-signal
// layer (then nothing changes).
int edit_enable_layer_command(const char* word);

// Enters the command in the command table (a command family).
void install_layer_enable_command();
