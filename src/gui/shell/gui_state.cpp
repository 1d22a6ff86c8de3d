/*
 * Holds the quiet flag and the beep count; a beep is counted whenever the switch is on, even if
 * there is no main window to sound it.
 */
#include "gui/shell/gui_state.h"

#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/toolkit_start.h"

namespace {
bool quiet_command = false;
}  // namespace

void gui_display::gui_quiet_command_on() { quiet_command = true; }
void gui_display::gui_quiet_command_off() { quiet_command = false; }
bool gui_quiet_command() { return quiet_command; }

namespace {
int beeps = 0;
}  // namespace

bool warning_beep_on = true;

void gui_display::gui_beep() {
  if (!warning_beep_on) return;
  ++beeps;
  if (ZORWMainFrame* frame = get_main_frame()) frame->beep();
}
int gui_beep_count() { return beeps; }
