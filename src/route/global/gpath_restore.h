// Restoring the global paths that connections already carry when a global
// routing run starts (from an earlier run, a session or an editor): each is
// fitted back onto the cells and committed as the connection's route, so
// that the passes start from it and its usage is charged on the cells.
#pragma once

struct gnet_typ;
struct gpath_typ;
struct gwire_typ;
struct wire_typ;

// The figures of the last restoring stage.
struct gpath_restore_counts {
  int restored = 0;
  int failed = 0;
};

// The stage: every routable connection without wiring that has a gpath and
// no route of the run yet.  Nothing while the router runs for pin
// optimisation.  Needs the cells and the search fronts.
void restore_gpaths();
const gpath_restore_counts& last_gpath_restore();

// One chain turned into the connection's route (the gwire of the
// connection); false when the chain does not run through the cells from one
// of the gwire's ends to the other, one step at a time.
bool restore_connection_route(gnet_typ* net, gwire_typ* gwire, const gpath_typ* chain);
