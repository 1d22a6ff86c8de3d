/*
 * Defines the hook table, empty at start, and the shared view switches.
 */
#include "runtime/display_hooks.h"

display_hooks_table display_hooks;

bool ratsnest_enabled = false;
bool router_view_hold = false;
int ratsnest_mode = 0;
