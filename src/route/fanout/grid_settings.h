// What the grid command keeps beside the grid service (wire_grid.h,
// via_grid.h), which holds every grid itself (the wire and via grids, the
// grids of single vias, the via keep-out and measure grids and the
// manufacturing grids of the layers): the view grid, whether the smart grids
// are on, and the major-grid factors.
#pragma once

#include <cstdint>
#include <vector>

// A grid in both axes with its offsets; a pitch of -1 means none.
struct axis_grid {
  int32_t x = -1, y = -1;
  int32_t x_offset = 0, y_offset = 0;
  bool operator==(const axis_grid&) const = default;
};

struct grid_settings {
  int32_t view_grid = -1;
  // While a smart grid is on, each switch of the pass executor puts its
  // seeding or converge grid on the design (route/global/smart_grids.h).
  bool smart_wire_on = false;
  bool smart_via_on = false;
  int32_t route_major_factor = -1;
  int32_t place_major_factor = -1;
};
extern grid_settings route_grids;

// The via pitches that leave room for two wires and for one wire between
// neighbouring vias (the via from the first to the last layer, each layer's
// width and clearances), never below the wire grid and rounded up to the
// via grid (to the wire grid when the via grid is 0).  Without a via both
// are the via grid ("routeNoVia").
struct between_via_grids {
  int32_t two_between = 0, one_between = 0;
};
between_via_grids compute_between_via_grids(int32_t wire_grid, int32_t via_grid);
