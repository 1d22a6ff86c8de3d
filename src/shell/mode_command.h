// Interactive mode names and the "mode" command that enters a mode.
#pragma once

// Turns one to three mode words into a mode number.  0 on success, 1 on an
// error (reported with command); extra is 0, 1 for a data-preparation mode
// or 2 when the mode was refused with a message.  Missing words are "".
int parse_mode_name(const char* word1, const char* word2, const char* word3, const char* command, bool paused,
                    int* extra, int* mode, bool from_configuration);
int cmd_mode(bool paused);
// What leaving a mode takes down and entering it installs, for every tool
// family; the selection's mode switch calls them.
void leave_select_mode(int mode);
void enter_select_mode(int mode);
