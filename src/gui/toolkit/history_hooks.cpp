#include "gui/toolkit/command_history.h"
#include "runtime/command_hooks.h"

// The command runner offers each journalled command to the history window.
void install_command_history_hooks() { command_hooks.note_command_in_history = note_command_in_history; }
