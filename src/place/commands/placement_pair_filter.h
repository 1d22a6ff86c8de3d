// Which pairs of placement objects a placement check sets against each
// other: the component behind a shape, and the filter a pair of shapes met
// in the index passes before its clearance is measured.  Components of one
// super cluster, a component and the keepouts it carries, and a pin facing
// a keepout it does not reach are no conflict.
#pragma once

struct place_typ;
struct shape_typ;
struct term_typ;

// The switches of the running placement check: the filter as a whole, no
// conflicts of terminals, and surface-mount pads let through.
struct plc_pair_switches {
  bool filter_on = true;
  bool no_terminal_conflicts = false;
  bool smd_exempt = false;
};
plc_pair_switches& plc_pair_filter_switches();

// The component a shape stands for: a body its component, a pin its
// component, a keepout (or a copper keepout terminal) the component that
// carries it; none for a via, a free terminal or anything else.
place_typ* shape_owner_component(const shape_typ* shape, bool follow_vias);
// The component that carries a keepout terminal, or none (a board keepout).
place_typ* keepout_owner_component(const term_typ* keepout);
// Whether the keepout is the component's own, or one of a component of its
// super cluster (when the component carries anything that keeps out).
bool plc_own_keepout(const term_typ* keepout, const place_typ* component);
// The layer rule of the side (0 front, 1 back) in force for the component:
// non-zero when the rules let other objects stand on that side's layer
// under it.
int plc_side_permits_layer(const place_typ* component, int side);
// 0 the pair is no conflict, 1 a conflict in this order, 2 a conflict
// whichever way it is asked.
int plc_placement_pair_conflict(const shape_typ* a, const shape_typ* b);
// 0 when the objects of the two shapes (pins, keepouts) belong together,
// 1 otherwise.
int plc_related_objects(const shape_typ* a, const shape_typ* b);
