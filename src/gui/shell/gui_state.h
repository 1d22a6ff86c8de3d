// The state bits of the GUI that commands set around their work.
#pragma once

// gui_quiet_command_on/off and gui_beep, which the lower floors call too,
// are in the display hooks.
#include "runtime/display_hooks.h"

// The quiet-command bit: set while a command runs through
// run_command_quiet, so that what it shows is kept out of sight.
bool gui_quiet_command();

// The warning-beep switch of the "bell" command.
extern bool warning_beep_on;
int gui_beep_count();

// The state's own answers to the display hooks (install_display_hooks).
namespace gui_display {
void gui_quiet_command_on();
void gui_quiet_command_off();
// Sounds the warning beep while the switch is on (counted only without a
// main window).
void gui_beep();
}  // namespace gui_display
