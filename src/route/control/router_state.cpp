#include "route/control/router_state.h"

int smart_route_abort_state = 0;
bool router_one_net_mode = false;
net_typ* router_current_net = nullptr;

// The trace it pauses arrives with router control.
void rtr_debug_pause() {}
