#include "interactive/route/snap.h"

#include <algorithm>
#include <cstdlib>

#include "database/interactive/irt_state.h"
#include "database/pair_measure.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "undo/irt_state_undo.h"

namespace {

// tan 67.5 and tan 22.5 degrees: the borders between the axes and the
// diagonals.
constexpr double kSteep = 2.4142135622162813;
constexpr double kShallow = 0.4142135624;

}  // namespace

int irt_snap_point(int32_t x0, int32_t y0, int32_t* x, int32_t* y, int angle, irt_snap_callback callback,
                   void* arg) {
  const int32_t dx = *x - x0, dy = *y - y0;
  int direction = kSnapAny;
  if (dx != 0 || dy != 0) {
    const double ax = std::abs(static_cast<double>(dx)), ay = std::abs(static_cast<double>(dy));
    if (angle == 1) {
      if (ay >= ax) *x = x0, direction = kSnapVertical;
      else *y = y0, direction = kSnapHorizontal;
    } else if (angle == 2) {
      if (ay > ax * kSteep) {
        *x = x0, direction = kSnapVertical;
      } else if (ay > ax * kShallow) {
        if ((dx < 0) == (dy < 0)) {
          const int32_t g = ((dy + 1) >> 1) + (dx >> 1);
          *x = x0 + g, *y = y0 + g, direction = kSnapRising;
        } else {
          const int32_t h = (dx >> 1) + ((1 - dy) >> 1);
          *x = x0 + h, *y = y0 - h, direction = kSnapFalling;
        }
      } else {
        *y = y0, direction = kSnapHorizontal;
      }
    }
  }
  if (callback) callback(*x, *y, direction, arg);
  return direction;
}

void irt_apply_snap(int32_t* x, int32_t* y, int32_t cx, int32_t cy, int direction) {
  const int32_t mx = cx - *x, my = cy - *y;
  switch (direction) {
    case kSnapAny:
      *x = cx, *y = cy;
      break;
    case kSnapVertical:
      *y = cy;
      break;
    case kSnapHorizontal:
      *x = cx;
      break;
    case kSnapRising:
    case kSnapFalling: {
      // Along the diagonal: x and y move together (slope +1) or against
      // each other (slope -1), by the smaller of the two moves asked for.
      const int32_t step = std::min(std::abs(mx), std::abs(my));
      const int32_t sx = mx < 0 ? -1 : 1;
      *x += sx * step;
      *y += (direction == kSnapRising ? sx : -sx) * step;
      break;
    }
    default:
      break;
  }
}

namespace {

struct grid_snap {
  int layer;
  int32_t width;
  int32_t x, y;
};

// The wire grid of the route's layer keeps the snapped point on its
// direction: the grid point's coordinates are taken only as the direction
// lets them.
void keep_to_grid(int32_t x, int32_t y, int direction, void* arg) {
  auto* out = static_cast<grid_snap*>(arg);
  out->x = x, out->y = y;
  irt_apply_snap(&out->x, &out->y, snap_x_to_wire_grid(x, out->layer, out->width, snap_mode::kNearest),
                 snap_y_to_wire_grid(y, out->layer, out->width, snap_mode::kNearest), direction);
}

}  // namespace

void irt_snap_cursor(int32_t* x, int32_t* y, int32_t near) {
  irt_global_state& g = irt_globals();
  g.last_x = *x, g.last_y = *y;
  const irt_edit_state* s = g.mouse_pick;
  const int layer = s && s->layer ? s->layer : g.z1;
  grid_snap snapped{layer, s && s->edit_width > 0 ? s->edit_width : 0, *x, *y};
  if (!s || !s->current_term) {
    keep_to_grid(*x, *y, kSnapAny, &snapped);
    *x = snapped.x, *y = snapped.y;
    return;
  }
  irt_snap_point(s->cur_x, s->cur_y, x, y, g.snap_angle, keep_to_grid, &snapped);
  *x = snapped.x, *y = snapped.y;
  if (std::abs(*x - s->cur_x) <= near && std::abs(*y - s->cur_y) <= near) *x = s->cur_x, *y = s->cur_y;
}

// The measure tool picks the wire at a click snapped as the route cursor
// snaps it.
void install_measure_pick_snap_hook() { set_measure_pick_snap_hook(irt_snap_cursor); }
