// Where the member vias of a pair stand at a fat via: in a row whose order
// is that of the member wires, and far enough apart for them.  The member
// vias are placed before they are drawn, so they are handled as points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct padstack_typ;
struct term_typ;

struct dp_member_spot {
  int32_t x = 0, y = 0;
};

// The members' indexes in the two-key order of their spots for a travel
// direction (1 N, 2 S, 3 E, 4 W): N x descending then y ascending, S x
// ascending then y descending, E y ascending then x ascending, W y
// descending then x descending; of a run that shares x (or y), the one
// nearest across to the member before comes next.  Any other direction
// keeps the given order.
std::vector<int> dp_member_order_along(const std::vector<dp_member_spot>& spots, int direction);
// False when two consecutive differences along the order have opposite
// signs; a zero difference between them starts the test again.
bool members_monotonic_in_x(const std::vector<dp_member_spot>& spots, const std::vector<int>& order);
bool members_monotonic_in_y(const std::vector<dp_member_spot>& spots, const std::vector<int>& order);

// The pitch of member vias of the via template side by side: each pad's
// size plus the via-to-via clearance of its layer, largest over the pads;
// with a minimum, round pads shrink to the diagonal's share and the pitch
// is raised to the minimum.  Rounded up to the via's grid.  False when the
// via has no pads.
bool super_via_pitch(const term_typ* via, int32_t* pitch_x, int32_t* pitch_y, int32_t minimum);

// What the spacing of member vias needs: the pitches of the member vias,
// the room one needs from a member wire beside it (wire-to-via clearance
// plus half the via), each member wire's half width, and the via whose grid
// moved vias snap to (none: no snap).
struct dp_via_spacing {
  int32_t pitch_x = 0, pitch_y = 0;
  int32_t room = 0;
  std::vector<int32_t> half_widths;
  const padstack_typ* grid = nullptr;
};
// Walks out from the middle member of the order both ways and moves each
// member via along the travel (y for N and S, x for E and W) to keep its
// pitch from the one before where the two stand in one column across the
// travel; members that stand in order across it stay.  True when a spot
// moved.
bool space_member_vias(std::vector<dp_member_spot>* spots, const std::vector<int>& order, int travel,
                       const dp_via_spacing& spacing);

// One of the two runs that meet at the member vias of a fat via: the
// members' order across it, the direction it travels in (the run before
// the vias toward them, the run after them away), the clearance a member
// wire keeps from a via beside it (the larger of the run's minimum and the
// layer's wire-to-via clearance), half the via's extent across the travel
// on the run's layer and each member wire's half width there (rounded up).
struct dp_via_run_side {
  std::vector<int> order;
  int direction = 0;
  int32_t clearance = 0;
  int32_t half_via = 0;
  std::vector<int32_t> half_widths;
};
// Vias that are not round need not stand a whole pitch apart across the
// runs: a member wire goes past the other member's via with its clearance,
// or, at a turn, past the other member's wire.  One run governs: the one
// that needs the room when both run on one axis; at a turn the one that
// needs less, unless only one run keeps its members in order along its
// travel (neither does: nothing moves).  Walking out from the middle
// member of its order, each member via is put across its travel exactly
// that room from the one before, on the side it stands on, snapped to the
// via grid (none: no snap) away from it.  True when a spot moved.
bool space_member_vias_between(std::vector<dp_member_spot>* spots, const dp_via_run_side& before,
                               const dp_via_run_side& after, size_t middle, const padstack_typ* grid);

// The junction vias of a tee, where a member's wiring is cut and its new
// branch starts, before any is drawn.  Spread: on the via grid, walking out
// from the middle of their order from left to right (and then from bottom
// to top), a via that stands closer than a pitch to the one before it goes
// half a pitch further out; vias a pitch apart stay on the grid lines
// nearest to their junctions.
void spread_junction_vias(std::vector<dp_member_spot>* spots, int32_t pitch_x, int32_t pitch_y,
                          const padstack_typ* grid);
// On a strict grid about the tee at (at_x, at_y), where the spread vias
// still meet something: the middle via of each order at the tee (half a
// pitch beyond it for an even count), the others a whole pitch apart out
// from it, every place on the via grid.
void grid_junction_vias(std::vector<dp_member_spot>* spots, int32_t at_x, int32_t at_y, int32_t pitch_x,
                        int32_t pitch_y, const padstack_typ* grid);

// The two offsets of a member via in pitch units turned to a fat via's
// joint: bit 0 of flags swaps them, then bit 1 negates the first and bit 2
// the second.
void dp_swap_negate(int flags, int32_t* first, int32_t* second);

// Where the member vias at a fat via stand, on a grid of the via pitch
// about it, so that each member keeps its side through the change of layer
// whichever way the two fat wires run.  entering is the direction the fat
// wire before the via travels in by, leaving the one the fat wire after it
// goes out by (1 N, 2 S, 3 E, 4 W).  The rows give the member at each
// position across the fat wire before and after the via, from the right
// hand of its travel.  The result
// is indexed by member; the middle of an even count moves half a pitch off
// the fat via toward the side its middle members take, snapped to the via
// grid (none: no snap).
std::vector<dp_member_spot> dp_fat_via_member_spots(int32_t at_x, int32_t at_y, int entering, int leaving,
                                                    const std::vector<int>& previous_row,
                                                    const std::vector<int>& current_row, int32_t pitch_x,
                                                    int32_t pitch_y, const padstack_typ* grid);

// One member at a fat pin whose pins escape one way: where its line ends
// coming in toward its pin, and the pin's centre.
struct dp_escape_member {
  int32_t end_x = 0, end_y = 0;
  int32_t pin_x = 0, pin_y = 0;
};
// Where the member vias beside the pins of such a fat pin stand, by member
// in the order given.  travel is the way the members' lines come in (1 N,
// 2 S, 3 E, 4 W); orientation the escape shape's (1 or 2, as
// dir_orientation gives an axis; 0 none).  Lines coming in along the
// escape (or with either unknown) put each via on its line level with its
// pin.  Lines coming in across it put each via in line with its pin, one
// via pitch on past the line's end for the members at odd places of the
// order and two for those at even ones, so that neighbours stand apart
// along the travel.  Each via is snapped to the grid (none: no snap), on
// past its place along the travel and to the nearest line across it.
// False (nothing written) when the travel is not orthogonal.
bool dp_escape_via_spots(const std::vector<dp_escape_member>& members, int travel, int orientation,
                         int32_t pitch_x, int32_t pitch_y, const padstack_typ* grid,
                         std::vector<dp_member_spot>* out);
