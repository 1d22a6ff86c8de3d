#include "route/control/route_words.h"

route_command_state route_words;

void reset_route_command_state() { route_words = route_command_state(); }
