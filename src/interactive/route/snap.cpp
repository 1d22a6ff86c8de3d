#include "interactive/route/snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "database/interactive/irt_state.h"
#include "database/pair_measure.h"
#include "database/routing/wire_grid.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "interactive/edit/polygon_snap.h"
#include "interactive/route/click_route.h"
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

bool irt_snap_not_ortho() { return irt_globals().snap_angle != 1; }
bool irt_snap_all_angle() { return irt_globals().snap_angle == 0; }

int snap_by_angle(int32_t ax, int32_t ay, int32_t* x, int32_t* y, void* arg, irt_snap_callback callback, int mode) {
  const int32_t dx = *x - ax, dy = *y - ay;
  if (dx == 0 && dy == 0) return kSnapAny;
  int kind = kSnapAny;
  const double adx = std::abs(static_cast<double>(dx)), ady = std::abs(static_cast<double>(dy));
  if (mode == 1) {
    if (ady >= adx) *x = ax, kind = kSnapVertical;
    else *y = ay, kind = kSnapHorizontal;
  } else if (mode == 2) {
    if (ady > adx * kSteep) {
      *x = ax, kind = kSnapVertical;
    } else if (ady > adx * kShallow) {
      // The mean of the two moves (of dx and -dy on the falling
      // diagonal), rounded: a half goes down where dx is odd, up where the
      // other one is.
      if ((dx < 0) == (dy < 0)) {
        const int32_t g = ((dy + 1) >> 1) + (dx >> 1);
        *x = ax + g, *y = ay + g, kind = kSnapRising;
      } else {
        const int32_t h = (dx >> 1) + ((1 - dy) >> 1);
        *x = ax + h, *y = ay - h, kind = kSnapFalling;
      }
    } else {
      *y = ay, kind = kSnapHorizontal;
    }
  }
  if (callback) callback(*x, *y, kind, arg);
  return kind;
}

int snap_along_kind(int32_t* x, int32_t* y, int kind, snap_function snap) {
  int32_t cx = *x, cy = *y;
  snap(&cx, &cy);
  const int32_t mx = cx - *x, my = cy - *y;
  switch (kind) {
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
      *y += (kind == kSnapRising ? sx : -sx) * step;
      break;
    }
    default:
      break;
  }
  return kind;
}

namespace {

// The wire grid the route-mode cursor keeps to: the route's layer and
// width, the first routing layer's without a route.
bool snap_to_route_grid(int32_t* x, int32_t* y) {
  const irt_global_state& g = irt_globals();
  const irt_edit_state* s = g.mouse_pick;
  const int layer = s && s->layer ? s->layer : g.z1;
  const int32_t width = s && s->edit_width > 0 ? s->edit_width : 0;
  *x = snap_x_to_wire_grid(*x, layer, width, snap_mode::kNearest);
  *y = snap_y_to_wire_grid(*y, layer, width, snap_mode::kNearest);
  return true;
}
void snap_to_grid_along(int32_t* x, int32_t* y, int direction) { snap_along_kind(x, y, direction, snap_to_route_grid); }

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
  // The polygon tools' alignment object, on the line the kind moves the
  // point along: a row (x changes) is its horizontal line, a column its
  // vertical one.
  const int line = kind == kAlignX ? 2 : kind == kAlignY ? 1 : kind;
  alignment_aid aid(line, sla_point{*x, *y}, sla_point{rx, ry}, std::max(three_pixels, moved));
  // Every bus wire lines up together: a state's candidates are moved by its
  // offset from the wire that follows the mouse.
  int64_t dx = 0, dy = 0;
  const auto offer = [&](int32_t px, int32_t py) {
    aid.consider(clamped(px + dx), clamped(py + dy), true, true, true);
  };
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
    dx = static_cast<int64_t>(control->cur_x) - s->cur_x, dy = static_cast<int64_t>(control->cur_y) - s->cur_y;
    auto offer_ends = [&](int i) {
      const target_segment& seg = set->shapes[static_cast<size_t>(i)];
      offer(seg.x1, seg.y1), offer(seg.x2, seg.y2);
    };
    if (banded && set->shape_index.built()) {
      const int64_t level = across ? ry - dy : rx - dx;
      set->shape_index.for_each_in_band(across, clamped(level), clamped(band), offer_ends);
      if (set->term_index.built())
        set->term_index.for_each_in_band(across, clamped(level), clamped(band), [&](int i) {
          const term_typ* t = set->terms[static_cast<size_t>(i)];
          offer(t->x, t->y);
        });
      continue;
    }
    for (const term_typ* t : set->terms) offer(t->x, t->y);
    for (size_t i = 0; i < set->shapes.size(); ++i) offer_ends(static_cast<int>(i));
  }
  *x = aid.point().x, *y = aid.point().y;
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
  const bool one_wire = !click_route_routes_bus();
  if (one_wire && g.route_type == 1 && !irt_snap_all_angle()) {
    // A click lays two runs through a corner: the point is free but for
    // the line of the run that ends on it, from the corner, or from the
    // current point when the corner is the point itself.
    int32_t cx = *x, cy = *y;
    irt_seg_corner(s->cur_x, s->cur_y, *x, *y, &cx, &cy);
    const bool on_corner = cx == *x && cy == *y;
    const int64_t dx = on_corner ? static_cast<int64_t>(cx) - s->cur_x : static_cast<int64_t>(*x) - cx;
    const int64_t dy = on_corner ? static_cast<int64_t>(cy) - s->cur_y : static_cast<int64_t>(*y) - cy;
    const int line = dx == 0 && dy == 0 ? kSnapAny : line_orientation(vector_direction(dx, dy), kSnapAny);
    bus_project_cursor(&point[0], &point[1], line);
  } else if (one_wire && g.route_type == 2) {
    // The maze search finds the way to the point: it keeps to no line.
    bus_project_cursor(&point[0], &point[1], kSnapAny);
  } else {
    snap_by_angle(s->cur_x, s->cur_y, x, y, point, project_snapped, g.snap_angle);
  }
  *x = point[0], *y = point[1];
  if (std::abs(*x - s->cur_x) <= near && std::abs(*y - s->cur_y) <= near) *x = s->cur_x, *y = s->cur_y;
}

// The measure tool picks the wire at a click snapped as the route cursor
// snaps it.
void install_measure_pick_snap_hook() { set_measure_pick_snap_hook(irt_snap_cursor); }
