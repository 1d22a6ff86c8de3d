// Setters of the polygon edit tool that record the value they replace for
// undo: a shape's kind, its polygon flags, its layers (re-entering a zoned
// shape in the zone index) and its direction.
#pragma once

#include <cstdint>

struct shape_typ;

// Nothing when the kind is unchanged; no shape is an internal alarm.
void set_shape_kind_undoable(shape_typ* shape, int kind);
// Mask bit 1 polygonShape, bit 2 polygonStart: each flag takes its bit,
// recorded only when it changes.
void set_polygon_flags_undoable(shape_typ* shape, int mask);
void set_shape_layers_rezone(shape_typ* shape, int zlo, int zhi);
// Records the direction, then derives it from the shape's points.
void update_shape_direction(shape_typ* shape);
// Moves a TRIANGLE or TRAPEZOID by the offset, re-entering it in the zone
// index when it was zoned.
void move_trapezoid_shape(shape_typ* shape, int32_t dx, int32_t dy);
