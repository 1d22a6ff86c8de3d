// Drawing a point to alignment: a point kept on a line (vertical,
// horizontal or one of the diagonals: through the last vertex of a polygon
// being drawn, or along the route cursor's snapped direction) slides along
// it to where it lines up with a candidate vertex (of the outline or the
// path drawn so far; of the route's targets), when that lies nearer than a
// tolerance.
#pragma once

#include <cstdint>

#include "geometry/boolean/sla_bridge.h"

class alignment_aid {
 public:
  // kind: the line through the snapped point (1 vertical, 2 horizontal, 5
  // rising diagonal, 6 falling diagonal); distances are measured from the
  // unsnapped point along the line, twice |dx| on a diagonal.
  alignment_aid(int kind, sla_point snapped, sla_point unsnapped, int64_t tolerance);
  // Offers the vertex: the places on the line level with it (its x with
  // same_x, its y with same_y) and, with diagonal, on a 45-degree line
  // through it.  The nearest place nearer than every one before (and than
  // the tolerance) becomes the point.
  void consider(int32_t x, int32_t y, bool same_x, bool same_y, bool diagonal);
  sla_point point() const { return current_; }

 private:
  void offer(int64_t x, int64_t y);
  int kind_;
  sla_point unsnapped_;
  int64_t offset_;  // y - x on a rising line, x + y on a falling one
  int64_t best_;
  sla_point current_;
};
