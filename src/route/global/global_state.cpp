/*
 * Defines the shared partitioning flag, which starts off until other code sets it.
 */
#include "route/global/global_state.h"

bool global_partition_active = false;
