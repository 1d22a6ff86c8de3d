// The wire grids of the layers, as the geometry kernel snaps to them.  Fanout
// and via placement grow here.
#pragma once

#include <cstdint>

// The layer's wire grid and offsets; -1 and 0 when none.
void get_layer_wire_grid(int layer, int32_t* x, int32_t* y, int32_t* x_offset, int32_t* y_offset);
void set_layer_wire_grid(int layer, int32_t x, int32_t y, int32_t x_offset, int32_t y_offset);
// The special net that holds the via-grid keepouts, or none.
struct net_typ* via_grid_keepout_net();
// The coordinate snapped to the layer's wire grid, up for direction 1 and
// down for -1; unchanged when the layer has no grid.
int32_t snap_x_to_wire_grid(int32_t x, int layer, int direction);
int32_t snap_y_to_wire_grid(int32_t y, int layer, int direction);
// Snaps the point in place to the nearest point of the layer's wire grid (a
// layer of -1: the current layer); false, leaving the point, when the layer
// has no grid.
bool snap_point_to_layer_pitch(int32_t* x, int32_t* y, int layer);

// The conflicts counted on a layer by the last check (0 before any).
int layer_conflict_count(int layer);
void set_layer_conflict_count(int layer, int count);
// The pins still without fanout, as the fanout pass counted them last.
extern int nofanout_pin_count;

struct shape_typ;
// The "viakeepout" grid: pitch -1 when it is undefined.
void viakeepout_grid(int32_t* x_pitch, int32_t* y_pitch, int32_t* x_offset, int32_t* y_offset);
void set_viakeepout_grid(int32_t x_pitch, int32_t y_pitch, int32_t x_offset, int32_t y_offset);
// A wire shape off its layer's wire grid, or a via shape off the via grid.
bool off_grid_wire(const shape_typ* s);
// The end-cap checks of the whole design and of an area.
void end_cap_check(bool announce);
void end_cap_check_area(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
