/*
 * Holds the command words' state and a one-way flag that a reset leaves set.
 */
#include "route/control/route_words.h"

route_command_state route_words;

void reset_route_command_state() { route_words = route_command_state(); }

namespace {
bool follow_local_dir = false;
}

void set_follow_local_layer_dir() { follow_local_dir = true; }
bool follow_local_layer_dir_on() { return follow_local_dir; }
