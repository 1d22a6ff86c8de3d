// Stand-in until the track assignment of a found path is built (its steps
// of probe merging, end fitting, track choice, via coordinates, via stacks,
// polygon probes and diagonal slants): the steps below leave the chain as it
// is, except that a straight probe is collapsed onto the middle of its
// cross range, so that a found path still becomes drawable coordinates.
#include "route/maze/track_assignment.h"

#include "geometry/shape.h"
#include "route/maze/probe.h"

link_typ* track_nearby_shapes = nullptr;

namespace {
bool in_chain(const shape_typ* s) { return is_probe(s); }
}  // namespace

void rtrtk_fix_via_layers(probe_typ*) {}
// A polygon probe cannot be tracked until polygons become rectangles.
int rtrtk_polygon_to_rect(probe_typ* head) {
  for (shape_typ* s = head; in_chain(s); s = static_cast<probe_typ*>(s)->psource)
    if (s->shapeKind() == POLY) return 1;
  return 0;
}
void rtrtk_merge_adj_slant(probe_typ*) {}
void rtrtk_save_chain(probe_typ*) {}
void rtrtk_draw_chain(probe_typ*) {}
void rtrtk_draw_saved_chain() {}
void rtrtk_drop_jump_slants(probe_typ*) {}
void rtrtk_merge_wedges(probe_typ*) {}
void rtrtk_merge_straight_probes(probe_typ*) {}
void rtrtk_set_via_pair_spacing(probe_typ*) {}
void rtrtk_join_diagonal_corners(probe_typ*) {}
void rtrtk_clip_wire_to_via(probe_typ*) {}
void rtrtk_fit_source_end(probe_typ*) {}
void rtrtk_fit_target_end(shape_typ*, probe_typ*) {}
int rtrtk_assign_jumpers() { return 0; }
void rtrtk_separate_adjacent_vias(probe_typ*) {}
void rtrtk_restraint_slant(probe_typ*) {}
void rtrtk_narrow_to_via_neighbours(probe_typ*) {}
void rtrtk_track_vertical(probe_typ* p, int32_t) {
  const int32_t x = p->xlo + (p->xhi - p->xlo) / 2;
  p->xlo = p->xhi = p->xpt = x;
}
void rtrtk_track_horizontal(probe_typ* p, int32_t) {
  const int32_t y = p->ylo + (p->yhi - p->ylo) / 2;
  p->ylo = p->yhi = p->ypt = y;
}
void constrain_via_exits() {}
int handle_diagonal_slants() { return 0; }
void rtrtk_term_trapezoid_joint(shape_typ*, probe_typ**) {}
void rtrtk_plow_jumped_wires() {}
int rtrtk_assign_via_stacks(probe_typ*) { return 0; }
