/*
 * Defines the shared table that the inline placement calls go through.
 */
#include "database/placement_hook_table.h"

placement_hook_table placement_hooks;
