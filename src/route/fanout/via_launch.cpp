#include "route/fanout/via_launch.h"

#include <algorithm>

#include "database/library.h"
#include "database/term.h"

// Stand-in until the per-pair via table and the current via of via
// placement: the first via definition that spans both layers.
term_typ* select_via_for_layers(int z1, int z2) {
  const int lo = std::min(z1, z2), hi = std::max(z1, z2);
  for (term_typ* v = first_via_definition(); v; v = v->nextInList())
    if (v->zlo <= lo && v->zhi >= hi) return v;
  return nullptr;
}

// Stand-in until via placement in the maze (via models, via sites and the
// via-grid probes) is built: no via probe is launched, so a search stays on
// the layers its seeds start on.
void rtr_into_via(probe_typ*, shape_typ*, int, int, void*) {}

// Stand-in until via placement in the maze is built: a via probe (none is
// made yet) expands onto no layer.
void expand_via_probe(probe_typ*, bool) {}
