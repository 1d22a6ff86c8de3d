// What the mouse does while routing by hand: in pick mode a box or a
// click picks where to start; in route mode each click is a route point,
// snapped as the cursor is, and the rubber band follows the pointer from
// the route's current point.  Every click becomes a journalled command
// line, so a journal replays the route click by click.
#pragma once

#include <cstdint>

// Release of the pick box: "edit_pick" with the box, or its centre when
// the box is a click.
int irt_pick_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Motion in pick mode: "edit_pick_preview" at the pointer.
int irt_pick_motion(int32_t x, int32_t y);
// Release in route mode: "edit_irt_pt" at the snapped point; while via
// sites are offered, "edit_select_via_site" with the site within three
// pixels, else "edit_cancel_via_site".
int irt_route_click(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Motion in route mode: the routing ghost from the current point (the
// via-site highlight while sites are offered).
int irt_route_motion(int32_t x, int32_t y);
// Whether a route is under way (an edit state with a current point).
bool irt_any_state_active();
