// The outline of slanted probes: corner points from the compact form (box,
// direction, slant bits) and the check of a probe's geometry.
#pragma once

#include <cstdint>

struct probe_typ;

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
// Whether the point lies inside or on a convex outline of n vertices.
bool point_in_outline(const int32_t* xs, const int32_t* ys, int n, int32_t x, int32_t y);
