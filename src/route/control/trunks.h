// Trunk re-ordering: a long, nearly straight connection whose ends continue
// in line through further unrouted connections of its net is routed from
// the far end of that line (the wire passes the pins in between, which
// then need only a short stub each), or toward wiring of the net that
// already runs alongside.
#pragma once

#include "geometry/box.h"

struct term_typ;
struct wire_typ;

// Direction 1: the end boxes lie apart mainly in y; 2: mainly in x; 4: as
// far in both.  The ratio is the smaller gap over the larger, and the box
// covers both ends.
struct connection_alignment {
  int direction = 4;
  double ratio = 1.0;
  box_typ box;
};

// The alignment of two ends, measured on the boxes of the first 20 shapes
// of each (the end's point when it has none).
connection_alignment ends_alignment(const term_typ* from, const term_typ* to);

// Connections at most this far off their direction count as straight.
constexpr double kTrunkAlignment = 0.1;

// The trunk found for the attempt in progress: the box of the net's routed
// wiring that the connection heads for (with trunk flag 4).
extern box_typ trunk_routed_box;

// Re-orders the ends of an unrouted connection for its attempt and sets the
// trunk flags of route_attempt: 1 when an end was carried on to the far end
// of connections in line with it (the connection is re-attached there), 4
// when routed wiring of the net already reaches across to the other end
// (its box becomes trunk_routed_box and the search starts from that side).
// Leaves a connection that is not straight alone.
void trunk_reorder(wire_typ* connection);
