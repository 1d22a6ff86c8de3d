// The free-space tiling sizes its planes by the design's layer count, lays
// its index rows along each layer's routing direction in cells of the zone
// size, and clamps searches to the design's bounds; the database keeps all of
// these a floor above and fills this in at start, and with them the
// punching of a window's blockages, which searches the design's zones.
#pragma once

#include <cstdint>

#include "geometry/box.h"

class SpaceTilePlane;

struct space_design_hook_table {
  int (*layer_count)() = nullptr;
  int (*row_orientation)(int record) = nullptr;
  int32_t (*row_pitch)() = nullptr;
  box_typ (*bounds)() = nullptr;
  void (*punch_window)(SpaceTilePlane* plane, int record) = nullptr;
};
extern space_design_hook_table space_design_hooks;

// The design's layer count (0 while nothing is installed).
inline int space_design_layer_count() {
  return space_design_hooks.layer_count ? space_design_hooks.layer_count() : 0;
}

// The row orientation and cell pitch a record row of the tile index gets: the
// layer's routing direction (1 for rows that are not layers), cells of the
// zone size (1 and 1024 while nothing is installed).
inline int space_row_orientation(int record) {
  return space_design_hooks.row_orientation ? space_design_hooks.row_orientation(record) : 1;
}
inline int32_t space_row_pitch() { return space_design_hooks.row_pitch ? space_design_hooks.row_pitch() : 1024; }

// The design's boundary box in database units (empty at the origin while
// nothing is installed).
inline box_typ space_design_bounds() { return space_design_hooks.bounds ? space_design_hooks.bounds() : box_typ(); }

// Punches the blockages of the design's shapes into the plane's present
// window on the record's layers (nothing while nothing is installed).
inline void space_punch_window(SpaceTilePlane* plane, int record) {
  if (space_design_hooks.punch_window) space_design_hooks.punch_window(plane, record);
}
