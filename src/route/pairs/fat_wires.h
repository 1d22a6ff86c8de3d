// Pair wiring that already runs side by side, seen as one fat wire of the
// placeholder net: while a pair's fat wire is searched, the members' wiring
// that leaves the pins at either fat end (a neighbouring connection of the
// pair, routed earlier) is covered by fat wiring of the placeholder net as
// wide as the members together, and the member shapes it covers are taken
// out of the search, so that the fat wire meets the pair's own wiring as
// its own and not as two other nets.  Everything goes again after the
// search, before the fat wire is split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// One member's shapes along its wiring in the order of travel from the
// fat end, with the shape it stands at; `reversed` tells that the shapes
// run against their own points (a wire walked from its to end).
struct dp_member_run {
  std::vector<shape_typ*> shapes;
  std::vector<bool> reversed;
  size_t at = 0;
  shape_typ* current() const { return at < shapes.size() ? shapes[at] : nullptr; }
  // The direction of travel of shape k.
  int dir(size_t k) const;
};

// The shape of the member run, from its current one on, that runs in the
// reference's direction and overlaps it along that direction (strictly);
// the run moves to it.  Gives up after four shapes that do not qualify, and
// when the reference is shorter (|dx| + |dy|) than L.  False when none.
bool dp_find_parallel_shape(const dp_member_run& ref, dp_member_run* run, int32_t length);
// Lines the members up beside one reference member's current shape (the
// given one, or with -1 the first that works); false when no reference
// finds a parallel shape in every other member (the runs then stay).
bool dp_align_member_shapes(std::vector<dp_member_run>* runs, int reference, int32_t length);
// The fat path over the members' current shapes: across the direction of
// travel the union of their boxes, along it their common stretch, on the
// centre line with the width across; none for a diagonal or other
// direction, a stretch shorter than L, or a width not below the stretch.
shape_typ* dp_fat_shape(void* owner, const std::vector<dp_member_run>& runs, int32_t length);
// Moves every member to its next shape; false (none moved) when one has none.
bool dp_advance_all_members(std::vector<dp_member_run>* runs);
// Moves the member whose box ends first in the direction (DIR_NONE: the
// first member's) to its next shape and gives its index; false when it has
// no next shape.
bool dp_advance_lagging_member(std::vector<dp_member_run>* runs, int direction, int* index);
// The chain of fat path shapes over member runs that start side by side,
// each stretch where they run parallel and overlap by at least L, owned
// by `owner`, each marked for the pair, and successive ones that meet
// joined at their corner.  The member shapes under them are added to
// `covered`.  None when no stretch gives one.
shape_typ* dp_fat_shapes_over(void* owner, std::vector<dp_member_run> runs, int32_t length,
                              std::vector<shape_typ*>* covered);

// The fat wiring of one attempt over the pair's neighbouring wiring, and
// the member shapes it covers.
struct dp_neighbour_fat_wiring {
  std::vector<wire_typ*> wires;
  std::vector<term_typ*> ends;
  std::vector<shape_typ*> covered;
};
// Covers the members' wiring leaving the pins of a fat end (`pins` in the
// members' order, `members` their nets) with fat wires of the placeholder
// net, and takes the covered member shapes out of the search.  The first
// fat wire of each string starts at `fat_pin` (the fat terminal over the
// pins) when one is given, else, as every other end, at a terminal of the
// placeholder net that the search does not see.  The number of fat wires
// made; -1 for missing pins or nets.
int dp_make_fat_wires(net_typ* placeholder, const std::vector<term_typ*>& pins, const std::vector<net_typ*>& members,
                      dp_neighbour_fat_wiring* made, term_typ* fat_pin = nullptr);
// Gives the covered member shapes back to the search.
void dp_unmark_covered_shapes(std::vector<shape_typ*>* covered);
// Removes the fat wires and their ends and gives the covered shapes back.
void dp_remove_fat_wires(dp_neighbour_fat_wiring* made);
// Removes every wire and end of the placeholder net but the kept ones, and
// gives the covered shapes of each made wiring back.  A search that teed
// into the fat wiring split its wires and put a junction on it, so what
// goes is taken from the net rather than from the lists that were made.
void dp_remove_placeholder_wiring(net_typ* placeholder, const std::vector<const void*>& kept,
                                  const std::vector<dp_neighbour_fat_wiring*>& made);
