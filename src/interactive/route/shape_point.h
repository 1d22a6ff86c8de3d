// A point picked on a shape as a terminal to route from: on a wire's path
// the wire is split there, so that the route tees off at a new junction.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

// Where the point, projected onto the path's centre line, lies: 0 inside
// the path, 1 a degenerate path, 2 before its start, 3 at its start, 4 at
// its end, 5 beyond its end.  The projection goes to (*px, *py); for codes
// 2 and 3 it is the path's start, for 4 and 5 its end.  With a layer the
// projection is snapped onto that layer's wire grid for the path's width.
int irt_point_on_path(const shape_typ* s, int32_t x, int32_t y, int32_t* px, int32_t* py, int layer = 0);

// Splits the wire of the path shape at the point (on the layer's wire grid
// with a layer) when it lies inside the path, not at an end (undoably):
// the part beyond goes to a new wire from a new junction, which is
// returned; null for any other point.
wire_typ* irt_split_wire_at_point(shape_typ* s, int32_t x, int32_t y, int layer);

// The terminal to route from at the point on the shape: a terminal's own
// shape gives the terminal; on a wire's path the wire's end there, or the
// new junction where the wire is split (undoably), the piece beyond it going
// to *rest.  Null for a degenerate path or a split the database refuses.
term_typ* irt_term_at_shape_point(int32_t x, int32_t y, shape_typ* s, wire_typ** rest);
