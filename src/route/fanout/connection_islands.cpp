#include "route/fanout/connection_islands.h"

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"

int bridge_power_pins(wire_typ*, link_typ*) { return BRIDGE_ROUTE; }
bool number_power_islands(net_typ*, link_typ*, term_typ*, term_typ*, bool) { return false; }
void reset_islands(net_typ* net, link_typ*) {
  for (term_typ* t = net ? net->first_term : nullptr; t; t = t->pterm) t->subnet = kNoIsland;
}
void flood_island(term_typ*, bool) {}
bool term_in_attempt_box(const term_typ*) { return false; }
void merge_terminal_stacks(wire_typ*) {}
