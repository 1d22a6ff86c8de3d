// The outlines of square-ended and slanted paths, and the distance and
// enclosure tests on them that the shape-pair tests and the checker share.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct box_typ;
struct point_typ;
struct shape_typ;

// The four corners of a PATH's outline with its end extensions, clockwise:
// left side from the first end to the second, then the right side back.
// On the grid, a corner an odd width leaves half a unit off it is taken
// outward.
void shape_outline_points(const shape_typ* path, int32_t xs[4], int32_t ys[4]);
// The same corners in half units (each coordinate doubled), exact for a path
// of odd width.
void shape_outline_halves(const shape_typ* path, int64_t xs[4], int64_t ys[4]);
// A box against a path and a path against a path, each as its outline with
// its end extensions: whether the outlines come closer than C.
bool box_path_outline_test(const box_typ& box, const shape_typ* path);
bool path_path_outline_test(const shape_typ* a, const shape_typ* b);
// Whether the path comes closer than c to the rectangle: a path with width as
// its outline, one without width as its centre segment.
bool rect_path_clearance(const shape_typ* rect, const shape_typ* path, int32_t c);
bool paths_within_distance(const shape_typ* a, const shape_typ* b, int32_t d);
bool rect_path_within_distance(const box_typ& box, const shape_typ* path, int32_t d);
// Whether every corner of the box lies inside or on the outline shrunk by e.
bool outline_encloses_box(const shape_typ* outline, const box_typ& box, int32_t e);
bool outline_encloses_shape(const shape_typ* outline, const shape_typ* s, int32_t e);
bool ring_encloses_box(const point_typ* ring, const box_typ& box, int32_t e);
// The bounding box of a chain of shapes.
void shapes_bbox(const shape_typ* chain, box_typ* out);
// The corner points of an outline chain: where each path or polygon piece
// starts and ends, a rectangle's four corners, a circle's centre.
std::vector<std::pair<int32_t, int32_t>> outline_points(const shape_typ* outline);
