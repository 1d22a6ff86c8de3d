#include "route/control/router_state.h"

int smart_route_abort_state = 0;
