// A cluster whose block found no site on the board still keeps its members
// together: it is placed around its reference member, the one whose offset
// from the cluster origin is none, where that member stands.
#pragma once

struct pgroup;

// Places every member of the group's cluster record at its offset around
// the reference member, at that member's location, rotation and side, and
// marks them placed; nothing when the group has no cluster record or no
// member keeps a zero offset.  The number of members placed.
int plc_place_cluster_at_reference(const pgroup& group);
