// The outline of slanted probes: corner points from the compact form (box,
// direction, slant bits) and the check of a probe's geometry.
#pragma once

#include <cstdint>

struct box_typ;
struct probe_typ;
struct shape_typ;

struct probe_point {
  int32_t x, y;
};

// The four corners: lower-left, lower-right, upper-right, upper-left (a
// triangle repeats its third).
void probe_corners(const probe_typ* p, probe_point out[4]);
// The vertices into xs and ys; 3 for a triangle, else 4.
int probe_vertices(const probe_typ* p, int32_t xs[4], int32_t ys[4]);
// Non-zero when the probe's geometry is wrong (messages only with the
// debugging checks on).
int rtrslaErrProbGeom(const probe_typ* p);
// 0 when a slant lies inside the maze window, else the failing test's code.
int rtrsla_slant_outside_mazebox(const probe_typ* p);
// The 45-degree direction of a slant or trapezoid: 5 NE, 6 SW, 7 SE, 8 NW;
// 0 when it has no slant bit.
int slant_direction(const probe_typ* p);
// The ranges of y - x and of y + x over the probe.
struct diagonal_extent {
  int32_t dlo, dhi;  // y - x
  int32_t slo, shi;  // y + x
};
diagonal_extent probe_diagonal_extent(const probe_typ* p);
// Whether the shape grown by the halo, another probe or a box meet the probe
// (boxes and both diagonal extents overlap).
bool probe_touches_shape(const probe_typ* p, const shape_typ* shape, int32_t halo);
bool probes_touch(const probe_typ* a, const probe_typ* b);
bool probe_meets_box(const probe_typ* p, const box_typ& box);
// a lies within b.
bool probe_inside(const probe_typ* a, const probe_typ* b);
// 1 apart, 2 overlapping, 3 b contains a, 4 a contains b, 5 identical.
int probe_relation(const probe_typ* a, const probe_typ* b);
// The larger of the axis gaps, or of the diagonal gaps measured across.
int32_t probe_gap(const probe_typ* a, const probe_typ* b);
// Cuts the 45-degree corners off a trapezoid: the rectangle left.
void tzoid_to_rect(probe_typ* p);
// Turns the probe into a POLY probe with explicit points; the number of
// points (0 when nothing is left: the probe is then dead).
int morph_probe_into_polygon(probe_typ* p, const shape_typ* snap_shape);
// Whether the point lies inside or on a convex outline of n vertices.
bool point_in_outline(const int32_t* xs, const int32_t* ys, int n, int32_t x, int32_t y);
