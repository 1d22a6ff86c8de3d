/*
 * Defines the editing-mode switches, all off until other code sets them.
 */
#include "checks/edit_check_modes.h"

bool interactive_edit_mode = false;
bool irt_xtalk_checking_on = false;
bool iroute_check_region = false;
