// The state bits of the GUI that commands set around their work.
#pragma once

// The quiet-command bit: set while a command runs through
// run_command_quiet, so that what it shows is kept out of sight.
void gui_quiet_command_on();
void gui_quiet_command_off();
bool gui_quiet_command();

// The warning-beep switch of the "bell" command.
extern bool warning_beep_on;
// Sounds the warning beep while the switch is on (counted only without a
// display).
void gui_beep();
int gui_beep_count();
