// Which straight side of a shape faces a point: the side codes 1 top,
// 2 bottom, 3 right, 4 left of the shape's outline edges.  Pins placed by
// pin optimisation take their direction class from it.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct shape_typ;
struct term_typ;

// Among the outline edges of the shape that run parallel to the axis (2
// vertical edges, compared by x with the box's centre; 1 horizontal edges,
// by y), the side of the one nearest the centre of the owner's box; the
// first in outline order of equals, 0 when the shape has no such edge.
int nearest_straight_side(const shape_typ* shape, const box_typ& owner_box, int axis);
// The axis chosen from the box: 2 when it is wider than tall, else 1.
int straight_side_axis(const box_typ& owner_box);
// The side of the shape's outline edge nearest the point, every edge taken:
// a horizontal edge by y, any other by x (a slanting edge nearest gives 0).
// How a pin leaves towards its global path.
int nearest_straight_side_to_point(const shape_typ* shape, int32_t x, int32_t y);
// The terminal's first shape against the box of all its shapes, on the
// axis given or (0) chosen from that box.
int nearest_straight_side(const term_typ* owner, int axis = 0);
