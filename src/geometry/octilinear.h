// Octilinear clearance geometry: the octagon (four axis edges and four
// 45-degree chamfers) that wiring must stay outside to keep a margin from
// a shape, and the small tests on octilinear lines that go with it.
#pragma once

#include <cstdint>

struct box_typ;
struct shape_typ;

// Corners clockwise from the lower end of the west edge: 0-1 west, 2-3
// north, 4-5 east, 6-7 south; the chamfers join 1-2, 3-4, 5-6 and 7-0.
struct octagon_corners {
  int32_t x[8] = {}, y[8] = {};
};

struct octo_point {
  int32_t x = 0, y = 0;
};

// The chamfer of a margin: the ceiling of margin * (sqrt(2) - 1), as the
// octagons of the router round it.
int32_t octagon_chamfer(int32_t margin);
void octagon_around_box(octagon_corners* out, const box_typ& box, int32_t margin);
// A box, a circle (its centre with the margin plus its radius) or a path
// (its outline, the chamfers fitted to the outline's corners).
void octagon_around_shape(octagon_corners* out, const shape_typ* shape, int32_t margin);
// Makes the shared edge coordinates equal and every chamfer 45 degrees
// again, moving its corner along the edge away from the edge's middle.
void square_octagon_chamfers(octagon_corners* o);

// Whether the octilinear segments a1-a2 and b1-b2 meet (touching ends
// count), and where.  Collinear overlapping segments meet at a1 when it
// lies on b1-b2, else at a2 when that does; otherwise not.
bool octilinear_crossing(octo_point* out, octo_point a1, octo_point a2, octo_point b1, octo_point b2);
// Whether the segment from (x1, y1) to (x2, y2) has a length and runs
// along an axis or a diagonal, as the router's wiring does.
bool octilinear_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Strictly left (right) of the directed line from a to b.
bool point_left_of_line(octo_point p, octo_point a, octo_point b);
bool point_right_of_line(octo_point p, octo_point a, octo_point b);
// 0 for boxes that overlap or touch; the gap in x (y) when they overlap in
// y (x); otherwise the distance of the two gaps, truncated.
int32_t box_separation(const box_typ& a, const box_typ& b);
