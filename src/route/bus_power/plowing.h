// Plowing: another net's wire that the found path ran over (a probe that
// jumped it aside) is pushed off the path's track once the tracks are set,
// so that the wire drawn there does not lie on it.
#pragma once

struct probe_typ;

// Raised while the found path's jumped wires are being plowed.
extern bool plow_in_progress;

// The direction (1 +y, 2 -y, 3 +x, 4 -x) in which a probe going in
// `direction` with push mode `mode` (1 or 2) plows the wire it ran over;
// 0 for any other pair.
int plow_push_direction(int direction, int mode);

// Pushes the wire segment that `probe` (a straight RECT probe carrying a
// jump-aside kind and the segment it passed over) jumped aside out of the
// stretch of its track that reaches to `child`, by the clearance the new
// wire needs.  True when the stretch is clear: the push made the room, or
// nothing of another net was in the way.  A push that cannot be made moves
// nothing and gives false.
bool plow_jumped_wire(probe_typ* probe, probe_typ* child);
