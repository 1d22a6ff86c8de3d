// Snapping of the points a user routes to: the snap angle that drawn
// wiring keeps to, applied to a point relative to the route's current
// point, and the cursor of route mode, which also keeps to the wire grid
// and falls onto the current point when it comes within a few pixels.
#pragma once

#include <cstdint>

// Direction codes of a snap: 0 any, 1 vertical, 2 horizontal, 5 the
// diagonal of slope +1, 6 the diagonal of slope -1.
enum irt_snap_direction : int { kSnapAny = 0, kSnapVertical = 1, kSnapHorizontal = 2, kSnapRising = 5, kSnapFalling = 6 };

// What a snap hands on: the snapped point and the direction it keeps to.
using irt_snap_callback = void (*)(int32_t x, int32_t y, int direction, void* arg);

// Snaps (x, y) relative to (x0, y0) by the angle (0 all angles, 1
// orthogonal, 2 diagonal); a point on (x0, y0) stays.  The direction is
// returned and handed to the callback when one is given.
int irt_snap_point(int32_t x0, int32_t y0, int32_t* x, int32_t* y, int angle, irt_snap_callback callback = nullptr,
                   void* arg = nullptr);

// Moves (x, y) to the candidate (cx, cy) as far as the direction allows: 0
// both coordinates, 1 only y, 2 only x, 5 and 6 along their diagonal by the
// smaller of the two displacements.
void irt_apply_snap(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int direction);

// The point the route-mode cursor stands for: the angle snap from the
// mouse-pick state's current point, kept to the wire grid along the
// snapped direction, and the current point itself within `near` units of
// it in both x and y.  Also remembered as the last click of the routing
// state.  Without a route the point only keeps to the grid.
void irt_snap_cursor(int32_t* x, int32_t* y, int32_t near);
