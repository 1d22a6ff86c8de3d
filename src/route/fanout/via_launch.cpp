#include "route/fanout/via_launch.h"

// Stand-in until via placement in the maze (via models, via sites and the
// via-grid probes) is built: no via probe is launched, so a search stays on
// the layers its seeds start on.
void rtr_into_via(probe_typ*, shape_typ*, int, int, void*) {}

// Stand-in until via placement in the maze is built: a via probe (none is
// made yet) expands onto no layer.
void expand_via_probe(probe_typ*, bool) {}
