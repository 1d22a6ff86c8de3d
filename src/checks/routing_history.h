// The routing history: one line per pass record of the run, with its
// conflicts, failures, vias, violations, conflict reduction and times; it
// ends the routing status and the end-of-run log.
#pragma once

#include <cstdio>

// Fills the conflict reduction of every routing pass (Route and Filter):
// the share, in whole percent, by which the pass's crossing and clearance
// conflicts fell against the routing pass before it; 0 for the first and
// for a pass that did not reduce them.  The last value computed.
int compute_pass_reductions();
// The table into the file, each line starting with the prefix; details
// adds the cost columns, violations the violation counts at the end.
void print_routing_history(FILE* file, const char* prefix, bool details, bool violations);
// The ten-character name of a pass kind in the table.
const char* pass_kind_name(int kind);
// The route and clean passes run since the last track-routing run, 0 when
// none ran; the track router, a floor above, sets it at start-up.
extern int (*troute_passes_after_hook)();
