#include "interactive/route/route_mouse.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "database/interactive/irt_state.h"
#include "interactive/route/click_route.h"
#include "interactive/route/routing_ghosts.h"
#include "interactive/route/snap.h"
#include "runtime/command_hooks.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "undo/irt_via_sites.h"

namespace {

std::string route_mouse_line(const char* word, int32_t x, int32_t y) {
  return std::string(word) + " " + format_dbu(x) + " " + format_dbu(y);
}

// The current point falls to a click within three pixels of it.
int32_t route_mouse_near() { return static_cast<int32_t>(std::lround(3 * runner::view_units_per_pixel())); }

}  // namespace

bool irt_any_state_active() {
  for (const irt_edit_state* s = irt_globals().edit_state; s; s = s->next)
    if (s->current_term && s->wire_status != 4) return true;
  return false;
}

int irt_pick_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  irt_globals().last_x = x1, irt_globals().last_y = y1;
  const int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  return do_command_box("edit_pick", lx, ly, hx, hy, nullptr);
}

int irt_pick_motion(int32_t x, int32_t y) { return run_command_quiet(route_mouse_line("edit_pick_preview", x, y).c_str()); }

int irt_route_click(int32_t, int32_t, int32_t x, int32_t y) {
  // While via sites are offered a click picks the one under it, and a
  // click on none of them lets them go.
  if (first_via_site()) {
    if (const via_site_typ* site = irt_nearest_via_site(x, y, route_mouse_near()))
      return run_command(route_mouse_line("edit_select_via_site", site->via_x, site->via_y).c_str());
    return run_command("edit_cancel_via_site");
  }
  irt_snap_cursor(&x, &y, route_mouse_near());
  return run_command(route_mouse_line("edit_irt_pt", x, y).c_str());
}

int irt_route_motion(int32_t x, int32_t y) {
  // The behaviour asks at each motion what the route is doing, so that an
  // undo that gives the state back leaves the mouse acting on it: while
  // via sites are offered the one under the pointer lights up, while a bus
  // is about to start its start line follows, otherwise the routing ghost.
  if (first_via_site()) return do_command_2("ghost_via_site", x, y, ghost_via_site);
  if (irt_globals().selecting_bus_target) return start_bus_motion(x, y);
  return routing_motion(x, y);
}
