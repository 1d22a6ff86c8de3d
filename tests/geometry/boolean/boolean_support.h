// Helpers of the Boolean engine tests: running an operation on rings, and
// the raster oracle that decides insideness by winding numbers.
#pragma once

#include <vector>

#include "geometry/boolean/sla.h"

using ring = std::vector<sla_point>;
struct layered_ring {
  int layer;
  ring pts;
};

struct op_result {
  bool ok = false;
  std::vector<ring> rings;
};

// op: 113..116, or 0 for the one-layer merge.
op_result run_op(int op, const std::vector<layered_ring>& input, int maxVert = 2047);

// Twice the signed area.
long long twice_area(const ring& r);
// Winding number of the ring around a point given in half units (2x, 2y).
int winding_half(const ring& r, long long hx, long long hy);
// Whether the point (half units) lies within `d` units of any ring edge.
bool near_edges(const std::vector<layered_ring>& rings, long long hx, long long hy, double d);
// Whether two edges of the ring cross properly.  Rings may touch themselves
// (vertical slits, and parts that rounding to database units brought together).
bool ring_crosses_itself(const ring& r);
