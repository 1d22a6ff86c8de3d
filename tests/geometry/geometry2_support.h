// Random polygons with 45-degree edges and holes for the tests of the edge
// sweep and the decomposition, and a raster of sample points that serves as
// their oracle.
#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

struct polygon_typ;
struct shape_typ;

using ring_points = std::vector<std::pair<int32_t, int32_t>>;

struct test_polygon {
  ring_points outer;               // counter-clockwise
  std::vector<ring_points> holes;  // inside the outer ring, apart from each other
};

// An x-monotone polygon over [x0, x0 + width] with horizontal, vertical and
// 45-degree edges; every coordinate even, so that every crossing and cut of
// the sweep falls on whole units.  Up to max_holes holes (rectangles and
// diamonds).
test_polygon random_polygon(std::mt19937& rng, int32_t x0, int32_t y0, int32_t width, int max_holes);

// Twice the signed area of a ring.
int64_t twice_area(const ring_points& ring);

// Whether the sample point (x + 1/2, y + 1/4) of unit cell (x, y) lies inside
// the ring (no sample lies on an edge of these polygons).
bool sample_in_ring(const ring_points& ring, int32_t x, int32_t y);
bool sample_in_polygon(const test_polygon& p, int32_t x, int32_t y);

// A polygon record of POLYGON border parts, with the holes as windows.
polygon_typ* make_polygon_record(const test_polygon& p, int layer);
// The border as PATH shapes marked as a polygon border (for shape_edges);
// reversed when asked, so that both senses can be given.
shape_typ* make_path_border(const ring_points& ring, bool reverse);
