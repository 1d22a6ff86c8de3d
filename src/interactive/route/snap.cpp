#include "interactive/route/snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "database/interactive/irt_state.h"
#include "database/pair_measure.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "interactive/route/edit_widths.h"
#include "interactive/route/route_targets.h"
#include "runtime/command_hooks.h"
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

// The wire grid the route-mode cursor keeps to: the route's layer and
// width, the first routing layer's without a route.
void snap_to_grid_along(int32_t* x, int32_t* y, int direction) {
  const irt_global_state& g = irt_globals();
  const irt_edit_state* s = g.mouse_pick;
  const int layer = s && s->layer ? s->layer : g.z1;
  const int32_t width = s && s->edit_width > 0 ? s->edit_width : 0;
  irt_apply_snap(x, y, snap_x_to_wire_grid(*x, layer, width, snap_mode::kNearest),
                 snap_y_to_wire_grid(*y, layer, width, snap_mode::kNearest), direction);
}

// The direction a point keeps to while it is aligned, and back.
int direction_of_alignment(int kind) {
  switch (kind) {
    case kAlignX: return kSnapHorizontal;
    case kAlignY: return kSnapVertical;
    case kAlignRising: return kSnapRising;
    case kAlignFalling: return kSnapFalling;
    default: return kSnapAny;
  }
}
int alignment_of_direction(int direction) {
  switch (direction) {
    case kSnapHorizontal: return kAlignX;
    case kSnapVertical: return kAlignY;
    case kSnapRising: return kAlignRising;
    case kSnapFalling: return kAlignFalling;
    default: return kAlignNone;
  }
}

int32_t clamped(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// The nearest place the point may take, by its kind, level with a vertex:
// on the vertex's column or row, or where one of the vertex's diagonals
// crosses the point's own line.  A move along a diagonal counts both of
// its coordinates.
struct alignment_snap {
  int kind;
  int64_t cx, cy;  // the point as it came
  int64_t bx, by;  // the best place so far
  int64_t best;    // its distance, at first the tolerance
  int64_t dx = 0, dy = 0;  // the state's offset from the wire that follows the mouse
  void take(int64_t nx, int64_t ny, int64_t d) {
    if (d < best) best = d, bx = nx, by = ny;
  }
  void offer(int64_t px, int64_t py) {
    px += dx, py += dy;
    switch (kind) {
      case kAlignX:
        for (int64_t nx : {px, px + py - cy, px - py + cy}) take(nx, cy, std::abs(nx - cx));
        break;
      case kAlignY:
        for (int64_t ny : {py, px + py - cx, py - px + cx}) take(cx, ny, std::abs(ny - cy));
        break;
      case kAlignRising:
        for (int64_t t : {py - cy, px - cx, (px + py - cx - cy) >> 1}) take(cx + t, cy + t, 2 * std::abs(t));
        break;
      case kAlignFalling:
        for (int64_t t : {cy - py, px - cx, (px - py - cx + cy) >> 1}) take(cx + t, cy - t, 2 * std::abs(t));
        break;
      default:
        break;
    }
  }
};

}  // namespace

void align_point_to_routes(int32_t* x, int32_t* y, int kind) {
  const int32_t rx = *x, ry = *y;
  const int direction = direction_of_alignment(kind);
  snap_to_grid_along(x, y, direction);
  if (direction == kSnapAny) return;
  const irt_global_state& g = irt_globals();
  const irt_edit_state* control = g.mouse_pick;
  if (!control || !control->current_term) return;
  const int64_t three_pixels = std::llround(3 * runner::view_units_per_pixel());
  const int64_t moved = std::abs(static_cast<int64_t>(*x) - rx) + std::abs(static_cast<int64_t>(*y) - ry);
  alignment_snap a{kind, rx, ry, *x, *y, std::max(three_pixels, moved)};
  // A row or column snap of a large net looks only at what lies in a band
  // along the point's line, as wide as the route's half width and three
  // pixels each side: the ends of its wiring and its terminals, as the
  // alignment guides show them.
  const bool across = kind == kAlignX;
  const bool banded = (across || kind == kAlignY) && g.snap_angle == 1;
  const int64_t band = three_pixels + irt_edit_width(control->layer, rx, ry) / 2 + 1;
  for (const irt_edit_state* s = g.edit_state; s; s = s->next) {
    if (!s->current_term || s->wire_status != 1) continue;
    route_target_set* set = route_targets_of(s);
    if (!set) continue;
    a.dx = static_cast<int64_t>(control->cur_x) - s->cur_x, a.dy = static_cast<int64_t>(control->cur_y) - s->cur_y;
    auto offer_ends = [&](int i) {
      const target_segment& seg = set->shapes[static_cast<size_t>(i)];
      a.offer(seg.x1, seg.y1), a.offer(seg.x2, seg.y2);
    };
    if (banded && set->shape_index.built()) {
      const int64_t level = across ? ry - a.dy : rx - a.dx;
      set->shape_index.for_each_in_band(across, clamped(level), clamped(band), offer_ends);
      if (set->term_index.built())
        set->term_index.for_each_in_band(across, clamped(level), clamped(band), [&](int i) {
          const term_typ* t = set->terms[static_cast<size_t>(i)];
          a.offer(t->x, t->y);
        });
      continue;
    }
    for (const term_typ* t : set->terms) a.offer(t->x, t->y);
    for (size_t i = 0; i < set->shapes.size(); ++i) offer_ends(static_cast<int>(i));
  }
  *x = clamped(a.bx), *y = clamped(a.by);
  snap_to_grid_along(x, y, direction);
}

void bus_project_cursor(int32_t* x, int32_t* y, int orientation) {
  align_point_to_routes(x, y, alignment_of_direction(orientation));
}

namespace {

void project_snapped(int32_t x, int32_t y, int direction, void* arg) {
  auto* point = static_cast<int32_t*>(arg);
  point[0] = x, point[1] = y;
  bus_project_cursor(&point[0], &point[1], direction);
}

}  // namespace

void irt_snap_cursor(int32_t* x, int32_t* y, int32_t near) {
  irt_global_state& g = irt_globals();
  g.last_x = *x, g.last_y = *y;
  const irt_edit_state* s = g.mouse_pick;
  if (!s || !s->current_term) {
    snap_to_grid_along(x, y, kSnapAny);
    return;
  }
  int32_t point[2] = {*x, *y};
  irt_snap_point(s->cur_x, s->cur_y, x, y, g.snap_angle, project_snapped, point);
  *x = point[0], *y = point[1];
  if (std::abs(*x - s->cur_x) <= near && std::abs(*y - s->cur_y) <= near) *x = s->cur_x, *y = s->cur_y;
}

// The measure tool picks the wire at a click snapped as the route cursor
// snaps it.
void install_measure_pick_snap_hook() { set_measure_pick_snap_hook(irt_snap_cursor); }
