#include "runtime/display_hooks.h"

display_hooks_table display_hooks;

bool ratsnest_enabled = false;
int ratsnest_mode = 0;
