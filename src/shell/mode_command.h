// Interactive mode names and the "mode" command that enters a mode.
#pragma once

#include <cstdint>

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
// Runs the line "select area KIND x1 y1 x2 y2", with "toggle" after it
// unless plain, the corners in user units.
int send_area_select_command(const char* kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool plain);
