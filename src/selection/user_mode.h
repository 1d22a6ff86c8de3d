// The user mode (the select mode of the callers): what a mouse press, drag
// and release in the design view does.  Codes 0 to 110; 5 is copying and 6
// edit.  One code for the whole program: the mode command, the GUI's mode
// buttons, the brackets of the routing and copy commands and undo all
// switch it here.
#pragma once

constexpr int kUserModeMeasure = 0;
constexpr int kUserModeCopying = 5;
constexpr int kUserModeEdit = 6;

// Entering and leaving a mode install and take down the tools of the floors
// above (mouse behaviour, menus, digitising); they fill these in at start.
// Unset entries do nothing.
struct user_mode_hooks_table {
  void (*leave)(int mode) = nullptr;
  void (*enter)(int mode) = nullptr;
  // The GUI's display of the current mode's name.
  void (*show)() = nullptr;
};
extern user_mode_hooks_table user_mode_hooks;

int user_mode();
// Leaves the old mode (unless the new one is the same, or both belong to
// one family that shares its tool), enters the new one, records the mode it
// replaced for undo (without comparing) and shows the new mode.
void switch_select_mode(int mode);
// The entry point of every caller; the same as switch_select_mode.
void set_select_mode(int mode);
// Enters the current mode again, reinstalling its behaviour.
void reenter_select_mode();
// Sets the code alone: no leaving, entering or undo record (the zoom tools
// that hand the previous mode back, the set-up after reading a design).
void set_user_mode_directly(int mode);
// The set-up after a design is read: the code is set without leaving a
// mode before it or an undo record, and the mode is entered, so that the
// mouse acts in it from the start.
void start_select_mode(int mode);
// Whether the switch under way is undo or redo putting a mode back: the
// records of the command undone restore the tools' own state, which
// entering or leaving the mode must not reset again.
bool mode_switched_by_undo();
// The name the GUI shows for a code ("UNKNOWN" above 110).
const char* user_mode_name(int mode);
