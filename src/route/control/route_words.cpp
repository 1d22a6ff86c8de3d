#include "route/control/route_words.h"

#include <algorithm>
#include <vector>

#include "checks/pin_access.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/term.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile.h"
#include "route/fanout/fanout_rule.h"
#include "route/global/layer_directions.h"

route_command_state route_words;

void reset_route_command_state() { route_words = route_command_state(); }

namespace {
bool follow_local_dir = false;
}

void set_follow_local_layer_dir() { follow_local_dir = true; }
bool follow_local_layer_dir_on() { return follow_local_dir; }

namespace {

// The part of the window beside the shape on one side (1 above, 2 below,
// 3 right, 4 left): the shape's extent across, from its edge to the
// window's.
box_typ side_region_box(const box_typ& window, const shape_typ* s, int side) {
  switch (side) {
    case 1: return box_typ(s->xlo, s->yhi, s->xhi, window.yhi);
    case 2: return box_typ(s->xlo, window.ylo, s->xhi, s->ylo);
    case 3: return box_typ(s->xhi, s->ylo, window.xhi, s->yhi);
    default: return box_typ(window.xlo, s->ylo, s->xlo, s->yhi);
  }
}

struct plane_lease {
  SpaceTilePlane* plane = take_tile_plane();
  ~plane_lease() { give_tile_plane(plane); }
};

// Whether a wire leaving the shape on the side would run the way the
// layer's local direction asks there, with free space to the window's edge.
bool side_region_has_local_dir_object(const box_typ& window, term_typ* pin, const shape_typ* s, int layer, int side) {
  const box_typ region = side_region_box(window, s, side);
  if (region.xlo > region.xhi || region.ylo > region.yhi) return false;
  const int wanted = side <= 2 ? 1 : 2;
  if (local_layer_direction(region.xlo, region.ylo, region.xhi, region.yhi, layer) != wanted) return false;
  plane_lease lease;
  if (!lease.plane) return false;
  pin_access_fill_plane(lease.plane, pin, window, layer);
  return region_free_tile_on_side(lease.plane, region, layer, window, side);
}

bool layer_has_local_dir_object(const box_typ& window, term_typ* pin, const shape_typ* s, int layer) {
  for (int side = 1; side <= 4; ++side)
    if (side_region_has_local_dir_object(window, pin, s, layer, side)) return true;
  return false;
}

}  // namespace

bool local_dir_fanout_check(term_typ* pin) {
  if (!pin) return false;
  if (!pin->net()) return true;
  const int n = design_layer_count;
  for (shape_typ* s = pin->shape; s; s = s->next) {
    box_typ window;
    if (!pin_access_window(&window, s)) continue;
    for (int z = std::max<int>(s->zlo, 1); z <= std::min<int>(s->zhi, n); ++z)
      if (layer_has_local_dir_object(window, pin, s, z)) return true;
  }
  shape_typ* first = pin->shape;
  box_typ window;
  if (!first || !pin_access_window(&window, first)) return false;
  // The escape's via goes to the nearest layers on either side where the
  // way off the pad runs with the local direction.
  std::vector<int> found;
  for (int z = std::min<int>(first->zlo - 1, n); z >= 1; --z)
    if (layer_has_local_dir_object(window, pin, first, z)) {
      found.push_back(z);
      break;
    }
  for (int z = std::max<int>(first->zhi + 1, 1); z <= n; ++z)
    if (layer_has_local_dir_object(window, pin, first, z)) {
      found.push_back(z);
      break;
    }
  if (!found.empty()) restrict_fanout_target_layers(found);
  return false;
}
