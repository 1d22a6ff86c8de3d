// GUI list variables: named lists that the GUI shows and refills from their
// sources when asked.
#pragma once

using gui_list_refill_fn = void (*)(const char* name);

// Sets the function that refills the named list (null removes it).
void gui_register_list(const char* name, gui_list_refill_fn refill);
// Refills the named list from its source; a name without a source is only
// counted.
void gui_update_listvar(const char* name);
// How many times the named list was refilled (for status and tests).
int gui_listvar_update_count(const char* name);
