// Router state that the command step and the geometry kernel read.  Router
// control grows here.
#pragma once

struct net_typ;

// The smart-route abort state: 2 or 3 while an abort is pending.
extern int smart_route_abort_state;
// Set while a wire attempt of the router's one-net mode runs.
extern bool router_one_net_mode;
extern net_typ* router_current_net;
// Pauses the router's debug trace.
void rtr_debug_pause();
