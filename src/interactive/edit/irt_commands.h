// The interactive command words: every edit made with the mouse in the
// design view ends as one of these words with its coordinates, run as a
// command line so that it is journalled and a journal replays the work
// without a mouse.  The whole family enters the command table under one
// parser, which frames every word alike (same-net checking off, the
// undoable primitives drawing at once) and hands it to the routine that
// reads its own arguments.
#pragma once

#include <cstdint>

// A word's routine: reads its arguments from the command line; 0 success,
// a positive value failure, -1 cancelled.
using irt_word_handler = int (*)(const char* word);

// Gives a word of the family its routine (before the command table is
// filled).  A word of the family that has no routine is left out of the
// table; a word outside the family is refused (false).
bool irt_set_handler(const char* word, irt_word_handler handler);

// The parser of every word of the family: -2 for a word it does not handle.
int irt_cmd_parser(const char* word);

// Enters the family's words (those with a routine) in the command table,
// whole, without abbreviations; stops at the first that fails.
void irt_register_commands();
// Adds irt_register_commands to the command families run at start.
void install_irt_commands();

// Installs the mouse behaviour of a mode that belongs to this family (the
// routing edit mode, cut, the delete modes, repair net, the change modes,
// the polygon cut and the two merges) and sets "status_mode"; false for a
// mode of another family.
bool irt_install_mode(int mode);

// What leaving a mode takes down: the dynamic menu and the ghosts of the
// change, cut, merge, connection and layer modes.
void irt_leave_mode(int mode);

// The mouse behaviour of the routing edit mode for the state: route mode
// while a route is under way, else pick mode when forced (otherwise the
// behaviour stays as it is).
void irt_set_mouse_mode(bool force);
