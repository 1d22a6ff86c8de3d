// The off-grid tests of wiring, pins and vias against their grids and the
// design's manufacturing grid.  While a visit collection runs they record
// why an object is off its grid (the visit hooks).
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;

// The design's manufacturing grid; 0 or less means none.
extern int32_t manufacturing_grid;
bool manufacturing_grid_defined();
// Whether a point of the shape lies off the manufacturing grid (path ends,
// a circle's centre, the corners of other shapes).
bool shape_off_manufacturing_grid(const shape_typ* shape);
// Whether the point is off the layer's wire grid for a segment of that
// width and direction (a segment running in y is tested in x, one running
// in x in y, any other in both).
bool point_off_wire_grid(int32_t x, int32_t y, int layer, int32_t width, int dir);
// Whether a pin or SMD pad lies off its pin grid.
bool pin_off_grid(const term_typ* pin);
// Whether a via lies off the via grid.
bool via_off_grid(const term_typ* via);
