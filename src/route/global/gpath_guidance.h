// How the current gpath chain steers a running maze search: the routing
// orientation and the clipping of each probe about to be expanded, the
// goal point each side of the search heads for, the layers a via may take,
// and which gpath holds a shape.
#pragma once

struct gpath_typ;
struct probe_typ;
struct shape_typ;

// The places the two goal points go back to: the ends' locations as the
// maze set-up left them.
void set_gpath_goal_homes();

// The orientation (1 vertical, 2 horizontal, 3 both) the probe is held to
// in the corridor, 0 when it lies outside it (it is not expanded).  Clips
// the probe to the gpath it lies in, counts the visit and moves the goal
// of the probe's side along the chain.
int gpath_direction_at_probe(probe_typ* probe);
// Whether a via may stand where the via probe is; the probe is clipped to
// the gpaths that admit it.
bool gpath_allows_via(probe_typ* via);

namespace gpath_shape_flags {
constexpr int kLargestOverlap = 1;
constexpr int kWidenLayers = 2;
}  // namespace gpath_shape_flags
// The gpath of the chain that holds the shape; failing that, by the flags,
// one that holds it in the plane with its layers widened to the shape's, or
// the one of largest overlap.  None otherwise.
gpath_typ* find_gpath_for_shape(gpath_typ* chain, const shape_typ* shape, int flags);
// The overlap area of the gpath box with the shape's box, and the area the
// gpath box would grow by to cover it.
void gpath_overlap_and_growth(const gpath_typ* g, const shape_typ* shape, double* overlap, double* growth);
