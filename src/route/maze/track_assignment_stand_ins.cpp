// Stand-in until trapezoid terminals get their 45-degree joint to the
// head of the path: the head meets such a terminal as it was tracked.
#include "route/maze/track_assignment.h"

#include "geometry/shape.h"
#include "route/maze/probe.h"

link_typ* track_nearby_shapes = nullptr;

void rtrtk_term_trapezoid_joint(shape_typ*, probe_typ**) {}
