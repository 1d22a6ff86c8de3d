/*
 * Defines the shared attempt state, which starts with an empty box.
 */
#include "route/control/attempt_items.h"

attempt_item_state attempt_items;
