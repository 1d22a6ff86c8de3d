// Repair of a gpath chain after a failed attempt: opening a gpath to more
// layers (splitting a long one so that only a short middle piece opens),
// folding away the spikes such splits leave, and the pass over the gpaths
// at which the search stopped.
#pragma once

#include <cstdint>

struct box_typ;
struct gpath_typ;
struct wire_typ;

// The layer step layers away from z, skipping cut layers; z itself when
// that leaves the layers or lands on layer 0.
int next_noncut_layer(int z, int step);
// Opens the gpath by step layers down and up; a gpath at least four times
// as long as wide opens only a middle piece around the centre (the
// connection's ends' midpoint with centre_mode 1, else the window's or the
// gpath's own centre).  True when it was opened.
bool widen_gpath_layers(wire_typ* connection, gpath_typ* g, const box_typ* window, int step, int centre_mode);
// Folds the gpaths around g into a neighbour running the same way when they
// lie within it; the count of folds.  The gpaths behind g are found from
// the head of the connection's chain (the previous links hold only in the
// chain being routed).
int unspike_gpath(gpath_typ* g, wire_typ* connection);
// Merges a with the following b running the same way into an extent;
// false when they do not line up.
bool merge_collinear_gpaths(const gpath_typ* a, const gpath_typ* b, gpath_typ* extent);
// Opens every gpath one side of the search reached while never reaching
// the next; the number opened.
int widen_stuck_gpaths(wire_typ* connection);
