// The grid settings beside the wire and via grids: the view grid, the via
// keep-out and snap grids, the smart grids, the manufacturing grids of the
// layers and the major-grid factors.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct padstack_typ;

// A grid in both axes with its offsets; a pitch of -1 means none.
struct axis_grid {
  int32_t x = -1, y = -1;
  int32_t x_offset = 0, y_offset = 0;
  bool operator==(const axis_grid&) const = default;
};

struct grid_settings {
  int32_t view_grid = -1;
  axis_grid via_keepout;
  axis_grid snap;
  // The smart grids: while on, the wire and via grids the smart grid
  // replaced wait to be put back.
  bool smart_wire_on = false;
  bool smart_via_on = false;
  axis_grid smart_wire, smart_via;
  std::vector<axis_grid> saved_wire_grids;  // by layer number
  axis_grid saved_via_grid;
  // The manufacturing grid of the design (entry 0) and of each layer, and
  // whether a layer's grid was given for it alone.
  std::vector<int32_t> manufacturing;
  std::vector<bool> manufacturing_explicit;
  bool manufacturing_by_center = false;
  int32_t route_major_factor = -1;
  int32_t place_major_factor = -1;
  // The grids of single vias (templates), beside the design's via grid.
  std::map<const padstack_typ*, axis_grid> via_grids;
};
extern grid_settings route_grids;
