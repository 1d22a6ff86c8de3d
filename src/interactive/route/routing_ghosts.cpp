#include "interactive/route/routing_ghosts.h"

#include "runtime/display_hooks.h"
#include "runtime/shell_state.h"
#include "undo/undo_commands.h"

int ghost_critic_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A motion is no step of the user's: undo goes past it.
  declare_undo_neutral();
  if (graphics_level > 0) {
    const int64_t cx = (static_cast<int64_t>(x1) + x2) / 2, cy = (static_cast<int64_t>(y1) + y2) / 2;
    show_pointer_point(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
  }
  return 0;
}
