#include "gui/shell/placement_pick.h"

#include <cstdint>

#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "place/commands/pick_mode_lines.h"
#include "selection/user_mode.h"

namespace {

constexpr int kLockMode = 62, kMoveSuperMode = 65, kFirstSwapMode = 71, kLastSwapMode = 74;

enum class pick_state { idle, area };

// The box in pixels, and the mode it was begun in: a box begun in another
// mode is not finished in this one.
struct box_pick {
  pick_state state = pick_state::idle;
  int mode = -1;
  int32_t start_x = 0, start_y = 0, current_x = 0, current_y = 0;
} pick;

}  // namespace

void plc_pick_reset_box() {
  if (pick.state == pick_state::area) rubber_clear();
  pick = box_pick{};
}

void plc_pick_lock_swap_mode(const canvas_event& e, int kind) {
  if (pick.mode != user_mode()) plc_pick_reset_box();
  int32_t wx = 0, wy = 0;
  pixel_to_world(e.x, e.y, &wx, &wy);
  if (pick.state == pick_state::idle && e.type == canvas_event::press) {
    pick.state = pick_state::area;
    pick.mode = user_mode();
    pick.start_x = pick.current_x = e.x;
    pick.start_y = pick.current_y = e.y;
    rubber_rect_init(wx, wy);
  } else if (pick.state == pick_state::area && e.type == canvas_event::motion) {
    rubber_rect_move(wx, wy);
    pick.current_x = e.x, pick.current_y = e.y;
  } else if (pick.state == pick_state::area && e.type == canvas_event::release) {
    int32_t x1 = 0, y1 = 0;
    pixel_to_world(pick.start_x, pick.start_y, &x1, &y1);
    plc_pick_reset_box();
    if (kind == 0) plc_journal_lock_toggle(x1, y1, wx, wy);
    else plc_journal_area_swap(kind, x1, y1, wx, wy);
  }
  view_update_coord(wx, wy);
}

void plc_pick_dispatch(const canvas_event& e) {
  const int mode = user_mode();
  if (mode == kLockMode) {
    plc_pick_lock_swap_mode(e, 0);
    return;
  }
  if (mode >= kFirstSwapMode && mode <= kLastSwapMode) {
    plc_pick_lock_swap_mode(e, mode - kFirstSwapMode + 1);
    return;
  }
  if (mode == kMoveSuperMode) return;
  // Stand-in until the place, place-list, pivot, flip, mirror, trade and
  // align handlers exist: their modes (55, 60, 63, 66, 67, 69, 70) go to
  // the installed behaviour, as the modes whose tools install one (56 to
  // 59, 64, 68) do by right.
  gui_event_handler(e);
}
