// Pair marking: a connection of a differential pair may end only on the
// path of its partner connection and on vias beside it, within a reach of
// the partner's pin.  The state lives from collect_partner_path to
// release_partner_path within one attempt.
#pragma once

#include <climits>
#include <cstdint>

struct guide_typ;
struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

struct pair_marking_state {
  // The partner connection's wires; none while pair marking is off.
  link_typ* partner_path = nullptr;
  // The guide whose to terminal lost its visit mark for the attempt.
  guide_typ* restore_guide = nullptr;
  // The reach: reference points and the length allowed from each
  // (INT_MAX or INT_MIN: no limit).
  int32_t ref1_x = 0, ref1_y = 0, reach1 = INT_MAX;
  int32_t ref2_x = 0, ref2_y = 0, reach2 = INT_MAX;
  bool via_wanted = false;

  bool active() const { return partner_path != nullptr; }
  bool reachLimited() const { return reach1 != INT_MAX && reach1 != INT_MIN; }
  bool secondReach() const { return reach2 != INT_MAX && reach2 != INT_MIN; }
  void liftReach() { reach1 = reach2 = INT_MAX; }
};
extern pair_marking_state pair_marks;

void set_pair_reach(term_typ* from, term_typ* to, wire_typ* connection, net_typ* net);
// Trims a marked orthogonal segment of the chain to the reach; the pieces
// out of reach lose their marks.
void trim_to_pair_reach(shape_typ* first_shape, shape_typ* shape);
// Whether the point lies within both reaches.
bool within_pair_reach(int32_t x, int32_t y);
bool wire_on_partner_path(const wire_typ* wire);
