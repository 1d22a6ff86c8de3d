/*
 * Gives two shared globals their single definition and their idle starting values.
 */
#include "database/routing/global_state.h"

bool global_partition_active = false;
int global_extra_gtiles_needed = 0;
