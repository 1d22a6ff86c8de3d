// The dynamic menu of the drawing view: installed by name, removed with none.
#pragma once

// gui_set_menu, which the interactive tools below call too, is in the
// display hooks.
#include "runtime/display_hooks.h"

// The name of the installed dynamic menu, or none.
const char* gui_current_menu();

// The command a menu choice ran last, for "repeat_last_menu": a menu
// choice hands its expanded command here.  "repeat_last_menu" itself (any
// case, with or without words after it) is not remembered, so that
// repeating never runs itself.  none while no menu choice ran.
void remember_menu_command(const char* line);
const char* last_menu_command();

// The menu's own answer to the display hooks (install_display_hooks).
namespace gui_display {
void gui_set_menu(const char* name);
}  // namespace gui_display
