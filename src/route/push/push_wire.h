// The push of one wire: room made for a new object (the pusher) by moving
// the existing objects it would violate.  The push direction is set before
// the call; the changes are undoable edits and the push opens no checkpoint
// of its own, so callers wrap it in one and roll a failed push back.
#pragma once

#include "geometry/box.h"

#include <vector>

struct shape_typ;
struct term_typ;

// The direction of the next push (1 N, 2 S, 3 E, 4 W).
void set_push_direction(int direction);
int get_push_direction();

// Kinds: 1 and 7 a via moved to the pusher's place (existing is the via's
// shape, pusher its moved copy); 3 and 4 a single pusher shape; 5 a chain
// of pusher shapes; 2 a wire shape (existing) replaced by a new path (the
// pusher, a chain of path shapes on the wire's layer); 6 the same path
// pushing while the wire stays (a wire on a jumper layer: 2 moves it whole
// with its ends along the push, refused in an edit that checks rules
// while vias are not shoved, and 6 fails); 9 the shapes of a terminal (pusher, a
// chain of unzoned copies; existing, the terminal's shape); 8 a component
// moved.  Kinds 2, 6 and 9 build a push tree: every wire the new geometry
// hits goes round it on the push side, fitted round the terminals it then
// meets, and the wires that stretch hits go round it in turn; nothing
// moves unless the whole tree can, no two nodes move the same shape and
// every pushed wire ends clear of its pusher; a pusher that stays (6, 9)
// leaves the terminals it already meets as they are, a wire pushed by a
// pusher wire that stays goes round that wire's other shapes too, a
// stretch whose end lies inside the box of what it must go round takes in
// the wire's next shapes, and a pushed wire
// ending on its own pad inside the box it goes round keeps that end and
// leaves the pad on the push side.  A wire of one segment joining two vias
// or free points (or on a jumper layer) is moved whole with both its ends,
// by what the farthest of the three must move, the other wires at its ends
// following; such wires met together that share an end (a line of
// segments through free points or vias) move as one, by what the most
// asking of them needs; with vias shoved, one met through its via goes
// first, before the vias, the nearest of them at a time.
// 0 when the push succeeded,
// -1 when it failed.
int push_wire(shape_typ* pusher, shape_typ* existing, int kind, int flag);
// True when a shape of the chain that is not a fixed terminal shape is in
// conflict.
bool push_conflict_remains(shape_typ* shapes, int mode);
// True when the push of one wire set its aborted flag (its node budget ran
// out) since the outermost push began.
bool push_aborted();
// The T-junction at a free point re-formed: when two wires leave the point
// together over a stretch (same way, layer, width and rule), the point
// moves to where they part, or joins a terminal of the net standing
// there, and every wire at it starts from there.  A fixed point, or one
// with fewer than three wires, stays as it is.
void push_reform_tjunctions(term_typ* point);

// The distance the obstacle would have had to move in the direction (1-8)
// to clear the pusher: its clearance past the pusher's box across the
// push, or diagonally in x + y (x - y) from the pusher's second end point;
// never below 0, the largest for any other direction.
int32_t push_needed_distance(shape_typ* pusher, shape_typ* obstacle, int dir, int layer);
// The line class of a direction, as push_line_class gives it for a path.
int push_direction_line_class(int dir);
// Whether pushing the wire shape A pushes the wire shape B: a probe of A's
// width runs through the push box in the direction (diagonally along the
// box's diagonal from the corner the push comes from, and only where B
// covers A across the push) and A meets it first, strictly.
bool push_probe_before(const shape_typ* a, const shape_typ* b, int dir, const box_typ& push_box);
// A lies before B: B covers A across the push and A comes first.  The
// probe decides when either is diagonal or the direction is.
bool push_shape_before(const shape_typ* a, const shape_typ* b, int dir, const box_typ& push_box);
// Whether the wire shape R is left to the push of a range of several
// shapes in a diagonal direction: R's box cut to the push box is trimmed
// by every shape of the range that meets the box's diagonal no later than
// R does, across the push, until nothing of it is left.
bool push_diagonal_shadowed(const std::vector<const shape_typ*>& range, const shape_typ* r, int dir,
                            const box_typ& push_box);

// The behind tests of a push in direction d (1-8): whether the obstacle A
// lies wholly on the side the pusher B pushes from, so that the push
// leaves it where it is.  For a wire the reference is the position of the
// terminal owning B (B's box when B is no terminal's); a terminal shape
// must lie its clearance behind B's box.
bool push_wire_shape_behind(const shape_typ* a, const shape_typ* b, int d);
bool push_term_shape_behind(shape_typ* a, shape_typ* b, int d);
bool push_other_shape_behind(const shape_typ* a, const shape_typ* b, int d);
