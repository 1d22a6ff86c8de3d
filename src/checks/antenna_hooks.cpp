/*
 * Defines the one shared hook table, its pointers null until set.
 */
#include "checks/antenna_hooks.h"

antenna_check_hooks antenna_check_hook_table;
