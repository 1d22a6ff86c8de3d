/*
 * Stores the last integer set and returns it unchanged, initially 0.
 */
#include "selection/check_override.h"

namespace {
int override_state = 0;
}

void set_check_override(int on) { override_state = on; }
int check_override() { return override_state; }
