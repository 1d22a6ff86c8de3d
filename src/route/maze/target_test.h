// The target test: whether a probe that touches a goal (a terminal or wire
// of the net carrying the goal mark of its side, or a probe of the other
// side) can complete the connection there, at what cost, and whether that
// is the best completion so far; and the target boxes that cut the
// reaching probe down to the part through which a wire really enters.
#pragma once

#include <cstdint>

struct box_typ;
struct probe_typ;
struct shape_typ;
struct term_typ;

// 0 when the target was accepted (as best or not), 1 when rejected; cost
// receives the hit's cost, hit is 1 when the probe enters the target box.
int rtrta_target_hit(shape_typ* target, probe_typ* probe, int* cost, int* hit);
int rtrta_test_target(shape_typ* target, probe_typ* probe, int layer, int* cost, int* hit);
// The scratch copy the test cuts (the bridge probe), and the copy of the
// other side's probe in a meeting.
probe_typ* target_bridge_probe();
probe_typ* target_other_probe();

// The length of the trial path ending at (x, y), weighted by layer; a chain
// that is the seeded shape itself measures from that shape to (x, y).
int32_t trial_length(const shape_typ* chain, const shape_typ* target, int32_t x, int32_t y);
// The same walk measured for one length kind with the layers' factors of
// that kind (0 when no layer has one), diagonal legs along their diagonal.
int32_t trial_length_by_kind(const shape_typ* chain, const shape_typ* target, int32_t x, int32_t y, int kind);
// The length-rule penalties of the trial path.
int length_window_penalty(probe_typ* pbridge, const shape_typ* target, int32_t x, int32_t y);
// The cost of a trial length under a stretch length.
int stretch_cost(int32_t length, int32_t stretch);
// The sides a pad may be left by without the exit cost (all six bits for
// other terminals): those its exit rule opens.
int maze_exit_mask(const term_typ* t);
// The cost of reaching the pad of the terminal shape through the side the
// direction code names (1 north, 2 south, 3 east, 4 west; reversed on ask)
// or, with code 0, the side the probe comes from.
int pin_exit_cost(const shape_typ* terminal_shape, const probe_typ* probe, int side, bool reverse);
// The price of ending on a terminal under the attempt's trunk flags.
int trunk_costs(const term_typ* t);
// Whether a wire of the layer's width entering the pad in the direction
// would end beyond the routing boundary (only for a pad narrower than the
// wire across the direction).
bool narrow_pad_at_boundary(const shape_typ* pad, int dir, int layer);
// Marks the probe and its parents kept.
void keep_target_chain(probe_typ* probe);

// -- target boxes (0 success, 1 the goal cannot be entered) ------------------------

// Whether the pad covers its whole box.  A path pad at 45 degrees, or a
// rectangle of a turned polygon pad, does not: beside it in its box lie the
// neighbouring leads of a rotated part, so a wire ends on it at a point of
// its copper rather than at the terminal's point.
bool pad_fills_box(const shape_typ* pad);
// The span of one search's seeding or expansion, in which pad_fills_box
// keeps each terminal's copper sums instead of walking its shapes at every
// ask (nests).
class pad_copper_scope {
 public:
  pad_copper_scope();
  ~pad_copper_scope();
  pad_copper_scope(const pad_copper_scope&) = delete;
  pad_copper_scope& operator=(const pad_copper_scope&) = delete;
};
// Moves (x, y) onto such a pad for a last leg running vertically or not:
// onto a slanted path's centre line, keeping the cross coordinate where the
// line passes it; into a piece held h inside its edges.
void point_on_pad_copper(const shape_typ* pad, bool vertical_leg, int32_t h, int32_t* x, int32_t* y);

int rect_target_box(const shape_typ* pad, probe_typ* pbridge, int* hit);
int path_target_box(const shape_typ* pad, probe_typ* pbridge, int* hit);
// IC mode: a pad entered where a wire leaving it back along the probe fits.
int polygon_target_box(const shape_typ* pad, probe_typ* pbridge, int* hit);
int circle_target_box(const shape_typ* pad, probe_typ* pbridge, bool bare, int* hit);
int slanted_pad_target_box(const shape_typ* pad, probe_typ* pbridge, int* hit);
int rtrta_slant_target_box(probe_typ* pbridge, int32_t x, int32_t y, const box_typ& window);
int rtrta_probe_target_box(probe_typ* pbridge, int32_t x, int32_t y, const box_typ& window);
int tee_on_wire(const shape_typ* wire_shape, probe_typ* pbridge);
int rtrta_bridge(probe_typ* tprobe, probe_typ* other, probe_typ* pbridge, probe_typ* reaching);
// Whether a wire leaving the pad through the side (1 N, 2 S, 3 E, 4 W) is
// blocked: 0 free, else a cost.
int pad_side_blocked(const shape_typ* pad, int side, int dir, int32_t coordinate, int layer);
bool probe_short_of_target(const probe_typ* pbridge, const shape_typ* target);
void farthest_corner(probe_typ* probe);
// Cuts a WEDGE to its rectangular part (a RECT) and answers the WEDGE of the
// list that touches it on the side it faces, or none.
probe_typ* wedge_partner(probe_typ* wedge, probe_typ* list);
int32_t wrong_way_run(const probe_typ* probe, int layer_direction);
void trim_slant_meeting(const probe_typ* slant, probe_typ* probe);
