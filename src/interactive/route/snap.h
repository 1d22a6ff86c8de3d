// Snapping of the points a user routes to: the snap angle that drawn
// wiring keeps to, applied to a point relative to the route's current
// point, and the cursor of route mode, which also keeps to the wire grid,
// lines up with the vertices of the net it comes level with and falls onto
// the current point when it comes within a few pixels.
#pragma once

#include <cstdint>

// Constraint kinds of a snapped point, the line it keeps to: 0 none, 1
// the vertical line, 2 the horizontal line, 5 the diagonal of slope +1, 6
// the diagonal of slope -1.
enum irt_snap_direction : int { kSnapAny = 0, kSnapVertical = 1, kSnapHorizontal = 2, kSnapRising = 5, kSnapFalling = 6 };

// The snap angle's two questions: whether it is anything but orthogonal
// (diagonals allowed), and whether it allows every angle.
bool irt_snap_not_ortho();
bool irt_snap_all_angle();

// What a snap by angle hands on: the snapped point, the line it keeps to
// and the caller's argument.
using irt_snap_callback = void (*)(int32_t x, int32_t y, int kind, void* arg);

// Snaps (x, y) relative to the anchor (ax, ay) by the mode (0 all angles,
// 1 orthogonal, 2 diagonal) and hands the point with its constraint kind
// to the callback, when one is given, with `arg`.  A point on the anchor
// is left alone and nothing is called.  Returns the kind.
int snap_by_angle(int32_t ax, int32_t ay, int32_t* x, int32_t* y, void* arg, irt_snap_callback callback, int mode);

// A snap of a point in place (to a grid): true when it moved the point
// onto one.
using snap_function = bool (*)(int32_t* x, int32_t* y);

// Snaps a copy of (x, y) with the snap function and takes of the result
// only what keeps the point on its constraint line: kind 0 both
// coordinates, 1 only y, 2 only x, 5 and 6 a move along their diagonal by
// the smaller of the two changes.  Returns the kind.
int snap_along_kind(int32_t* x, int32_t* y, int kind, snap_function snap);

// What the alignment snap may change of a point to line it up with a
// vertex of the net: 1 its x (a point moving along a row), 2 its y (along
// a column), 5 and 6 its place along the diagonal of slope +1 or -1; 0
// nothing.
enum irt_align_kind : int { kAlignNone = 0, kAlignX = 1, kAlignY = 2, kAlignRising = 5, kAlignFalling = 6 };

// The alignment snap: the point kept to the route layer's wire grid and,
// for kinds 1, 2, 5 and 6, moved the way the kind allows onto the column,
// row or diagonal of the nearest vertex of each route's target set
// (terminal places and segment ends, the other bus wires' offset from the
// wire that follows the mouse added) within three pixels or the grid's own
// move, whichever is more, then kept to the grid again.
void align_point_to_routes(int32_t* x, int32_t* y, int kind);

// A cursor point moved on along the direction a snap gave it (the codes
// of irt_snap_direction): kept to the wire grid and aligned with the
// routes along that direction only.
void bus_project_cursor(int32_t* x, int32_t* y, int orientation);

// The point the route-mode cursor stands for: the angle snap from the
// mouse-pick state's current point, projected along the snapped direction
// (bus_project_cursor); for one wire of the two-segment type only along
// the run that ends on the point, and of the automatic type along none.
// The current point itself within `near` units of it in both x and y.
// Also remembered as the last click of the routing state.  Without a
// route the point only keeps to the grid.
void irt_snap_cursor(int32_t* x, int32_t* y, int32_t near);
