// The history of the command-line window: the journalled command lines a
// user can recall.  Without a display the history is kept all the same, so
// that a later window (or a test) sees what a session did.
#pragma once

#include <string>
#include <vector>

// Hands a journalled command line to the history.  Ignored for an empty
// line, a comment line, and a flagged line while the history takes no
// flagged lines.
void note_command_in_history(bool flag, const char* text);
// Whether flagged lines (the commands that are no rule commands) are taken;
// on until the command recorder records rules only.
void set_history_takes_flagged(bool on);
const std::vector<std::string>& command_history_lines();
void clear_command_history();
