// What every corner operation on routed wires shares: the direction tables,
// the small geometric tests on segments and corners, and the tidy-up that
// runs after a wire's segment chain has changed.  The path drawing of the
// maze search calls the tidy-up too.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// -- tables (direction codes 0 to 8, or 0 to 13 where noted) ---------------------

// Unit step of a direction, codes 0 to 8 (0 outside).
int corner_step_dx(int dir);
int corner_step_dy(int dir);
// Axis class of codes 0 to 13: 1 vertical, 2 horizontal, 5 the NE-SW
// diagonal, 6 the SE-NW diagonal; arcs and all-angle keep their own code.
int corner_axis_class(int dir);
// The corner of a segment followed by another (codes 0 to 8): 0 straight on,
// 3 a 45-degree turn, -1 a reversal or a sharper turn that is no right angle,
// else the direction of the 45-degree chamfer across the right angle.
int corner_table(int from, int to);
// The corner table with each right angle replaced by the quadrant code of
// the quarter arc that rounds it.
int corner_arc_table(int from, int to);
// Codes 0 to 12: 1 a mitre leg (a 45-degree meeting, or a straight run
// tangent into or out of an arc), 0 two orthogonals, two diagonals or a
// diagonal into an arc, -1 everything else.
int corner_turn_table(int from, int to);

// -- segment geometry ------------------------------------------------------------

// The x of the segment's line at height y (the first x for a horizontal or
// vertical segment); truncated toward zero.
int32_t seg_x_at_y(const shape_typ* seg, int32_t y);
// The y of the segment's line at abscissa x (the first y for a vertical or
// horizontal segment); truncated toward zero.
int32_t seg_y_at_x(const shape_typ* seg, int32_t x);
// Where to cut off the V of two segments meeting at the first one's second
// point: 0 with the point, 1 when the far ends lie on different sides of the
// V in both x and y.
int v_cut_point(const shape_typ* first, const shape_typ* second, int32_t* x, int32_t* y);
// 1 when the middle segment B-C of the corners A, B, C, D is a U-turn (or an
// outer point level with it) shorter than the limit (twice the layer's pitch
// for a limit of 0 or less), and for a middle that is neither vertical nor
// horizontal; 0 for a Z step and for a long U-turn.
int short_u_turn(int layer, int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t cx, int32_t cy, int32_t dx,
                 int32_t dy, int32_t limit);
// 1 when the shape's box grown by its clearance to the terminal's pad on the
// shape's layer overlaps that pad with positive area.
int shape_near_terminal_pad(term_typ* terminal, shape_typ* shape);
// 0 for a pin or SMD pad of one round or square shape, else 1.
int pad_blocks_diagonal(const term_typ* terminal);
// 1 when the new segment's centre line crosses that of one of the wire's
// segments other than the three skipped.
int crosses_own_wire(const shape_typ* added, const wire_typ* wire, const shape_typ* skip1, const shape_typ* skip2,
                     const shape_typ* skip3);
// For copying a corner onto a pair partner: 1 when the new chain starts or
// ends outside the old corner's spans and the neighbour there runs another way.
int mitre_turns_back(const shape_typ* new_first, const shape_typ* before, const shape_typ* after,
                     const shape_typ* old_first, const shape_typ* old_second);
// 3 east then west, 4 west then east, 1 north then south, 2 south then north,
// else 0.
int antiparallel_side(const shape_typ* a, const shape_typ* b);
int is_mitre_leg(const shape_typ* first, const shape_typ* second);
// While debugging: a square reaching twice the size to each side of the
// point, held inside the design bounds, kept and drawn by the design view
// on the layer.  No other effect.
void draw_debug_marker(int32_t x, int32_t y, int layer, int32_t size);

// The one-shot flag of a pin exit placed on a rectangular, non-square pad.
uint8_t get_pad_exit_flag();
void set_pad_exit_flag(uint8_t value);

// -- tidy-up of a changed wire ----------------------------------------------------------

// Removes the zero-length segments after the first; a zero-length first
// segment with a successor goes too.  A wire of one zero-length segment keeps it.
void remove_zero_length_segments(wire_typ* wire);
// Takes out the segments of one resolution step that rounding leaves: one
// that runs on with a neighbour is folded into it, and one that ends the
// wire on a pad is dropped.  A jog between two runs, or a step onto a via or
// tee, goes where a run beside it, moved over by the step, keeps clear of
// every other net's copper by the current rules (the far joint of the run
// sliding along its neighbour, or within the pin pad the wire ends on);
// else where the via or junction point the wire starts or ends on, moved
// over by the step with the run off it and the ends of its other wires,
// does; else a step from a via's centre to a point on that via's copper
// goes, the wire ending there.  What the wire connects stays joined.
void remove_rounding_steps(wire_typ* wire);
// The same over every routed wire that is not fixed, once a command's passes
// end: the passes route on the wiring as they drew it, and the wiring the
// command leaves, checks and writes has no such step.  A wire that is one
// step alone, from a pin's pad to a junction point, goes: the pin takes the
// junction's place (the junction moving onto the pad first when it lies off
// it, where what moves keeps clear of every other net).
void remove_rounding_steps_of_routed_wires();
// Recodes every segment from its points when any segment's code disagrees
// with its points or it does not lie on one existing layer; 1 when it recoded.
// With the named setting "inspect_direction_error" above 0 the connection
// of such a wire is shown first, through the display the router installs.
int check_wire_segment_directions(wire_typ* wire);
using direction_error_display = void (*)(term_typ* from, term_typ* to, const char* caption);
void set_direction_error_display(direction_error_display display);
// Trace only (log level 2 and up): reports sharp or broken corners.
void check_acute_angle(const wire_typ* wire);
// Recomputes each segment's end extensions and box; zoned: enters each in the
// zone index undoably.  Returns the last segment.
shape_typ* refresh_wire_extensions(wire_typ* wire, bool zoned);

enum class tidy_form { with_merge, without_merge, without_refresh };
// The standard tidy-up: unzone (when zoned), optionally merge collinear
// segments, drop zero-length ones, recode directions, report sharp corners,
// and refresh (re-zoning when zoned).
void tidy_changed_wire(wire_typ* wire, bool zoned, tidy_form form);
