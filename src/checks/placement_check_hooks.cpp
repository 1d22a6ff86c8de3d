#include "checks/placement_check_hooks.h"

placement_check_hooks placement_check_hook_table;
