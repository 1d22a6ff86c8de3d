// The user mode (the select mode of the callers): what a mouse press, drag
// and release in the design view does.  Codes 0 to 110; 5 is copying and 6
// edit.
#pragma once

constexpr int kUserModeCopying = 5;
constexpr int kUserModeEdit = 6;

int user_mode();
// Leaves the old mode, enters the new one and records the mode it replaced
// (without comparing).
void switch_select_mode(int mode);
// The name the GUI shows for a code ("UNKNOWN" above 110).
const char* user_mode_name(int mode);
