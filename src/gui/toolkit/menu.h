// The dynamic menu of the drawing view: installed by name, removed with none.
#pragma once

// gui_set_menu, which the interactive tools below call too, is in the
// display hooks.
#include "runtime/display_hooks.h"

// The name of the installed dynamic menu, or none.
const char* gui_current_menu();

// The menu's own answer to the display hooks (install_display_hooks).
namespace gui_display {
void gui_set_menu(const char* name);
}  // namespace gui_display
