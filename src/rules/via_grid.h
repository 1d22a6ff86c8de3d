// The via grids: the global "via" grid and the grid of each via (kept with
// the via's padstack; an array via looks through its base padstack), the
// snapping of via centres to them, with the via's edges kept on the
// manufacturing grid, and the grid specs of the space-tile router.
#pragma once

#include <cstdint>

struct octagon_bounds;
struct padstack_typ;

// Defines the grid of one via (its padstack) or, without one, the global
// via grid; with check, it is tested against the manufacturing grid first.
int set_via_grid(int32_t step, padstack_typ* via, int axis, int32_t offset, bool check = false);
// Per axis the via's own grid, else the global via grid; -1 when none.
void get_via_grid(const padstack_typ* via, int32_t* x_step, int32_t* y_step, int32_t* x_offset, int32_t* y_offset);
// The padstack whose grid a via uses (the base of an array via).
const padstack_typ* via_grid_owner(const padstack_typ* via);

// The via centre snapped to the via's grid, its left (low) edge then moved
// onto the pitch of the first layer of the via that has one.
int32_t snap_x_to_via_grid(int32_t v, const padstack_typ* via, int mode, bool ignore_offset = false);
int32_t snap_y_to_via_grid(int32_t v, const padstack_typ* via, int mode, bool ignore_offset = false);
void snap_point_to_via_grid(int32_t* x, int32_t* y, const padstack_typ* via, int mode, bool ignore_offset = false);
// Range forms as for the wire grid: 1 (range left) when it comes out empty.
int snap_x_range_to_via_grid(int32_t* low, int32_t* high, const padstack_typ* via, int range_mode,
                             bool ignore_offset = false);
int snap_y_range_to_via_grid(int32_t* low, int32_t* high, const padstack_typ* via, int range_mode,
                             bool ignore_offset = false);
int snap_box_to_via_grid(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi, const padstack_typ* via,
                         int range_mode, bool ignore_offset = false);

// -- grid specs of the space-tile router ------------------------------------------------

struct spec_axis_grid {
  int32_t step = 1, offset = 0;
  // The range shrunk to the lines inside it, or grown to the lines around
  // it; false when the shrunk range is empty.
  bool shrink(int32_t* low, int32_t* high) const;
  void expand(int32_t* low, int32_t* high) const;
  int32_t floor_line(int32_t v) const;
  int32_t ceil_line(int32_t v) const;
};
struct grid_spec {
  spec_axis_grid x, y;
  bool shrink(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) const;
  void expand(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) const;
};
void via_grid_spec(const padstack_typ* via, grid_spec* spec);
void wire_grid_spec(int32_t alignment, int layer, grid_spec* spec);
// Clips the octagon (half units) to the grid lines inside it; true when it
// vanished.  The single-axis forms clip only x or only y.
bool grid_spec_shrink_octagon(const grid_spec& spec, octagon_bounds* oct);
bool grid_spec_shrink_octagon_x(const grid_spec& spec, octagon_bounds* oct);
bool grid_spec_shrink_octagon_y(const grid_spec& spec, octagon_bounds* oct);
