// Stand-in until polygon probes become rectangles and diagonal slants get
// their lines and joints: polygon chains cannot be tracked and slant steps
// leave the chain as it is.
#include "route/maze/track_assignment.h"

#include "geometry/shape.h"
#include "route/maze/probe.h"

link_typ* track_nearby_shapes = nullptr;

int rtrtk_polygon_to_rect(probe_typ* head) {
  for (shape_typ* s = head; is_probe(s); s = static_cast<probe_typ*>(s)->psource)
    if (s->shapeKind() == POLY) return 1;
  return 0;
}
void rtrtk_term_trapezoid_joint(shape_typ*, probe_typ**) {}
