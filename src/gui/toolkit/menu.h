// The dynamic menu of the drawing view: installed by name, removed with none.
#pragma once

void gui_set_menu(const char* name);
// The name of the installed dynamic menu, or none.
const char* gui_current_menu();
