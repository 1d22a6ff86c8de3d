// Router state that the geometry kernel reads.  Router control grows here.
#pragma once

struct net_typ;

// Set while a wire attempt of the router's one-net mode runs.
extern bool router_one_net_mode;
extern net_typ* router_current_net;
// Pauses the router's debug trace.
void rtr_debug_pause();
