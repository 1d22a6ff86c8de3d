// Polygons in shape chains: the geometric tests of the polygon editors
// (point in ring, segment crossing).  The walking, picking and deleting of
// polygon runs grow here.
#pragma once

#include <cstdint>

struct box_typ;
struct point_typ;

// The owner kinds of keepout shapes: keepout, bend, via and wire keepouts,
// the horizontal and vertical keepouts, place keepouts and the second
// elongate kind.
bool is_keepout_owner_kind(int obj_kind);

// In doubles: h = (f - b)(c - a) - (e - a)(d - b); 1 when h > 0, -1 when
// h < 0; on the line -1 behind the start, 1 beyond the end, else 0.
int cross_sign(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);
// The two closed segments meet (touching counts).
bool segments_meet(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1, int32_t bx2,
                   int32_t by2);
bool segments_meet(const point_typ& a1, const point_typ& a2, const point_typ& b1, const point_typ& b2);
// The point lies inside the ring of count vertices (xs, ys) or on its border.
bool point_inside_ring(int32_t x, int32_t y, const int32_t* xs, const int32_t* ys, int count);
// The segment crosses one of the box's four edges (false for a point box or
// a point segment).
bool segment_crosses_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const box_typ& box);
// Some part of the segment lies in the box, its border included (a segment
// wholly inside counts, as a pick box over a connection's line).
bool segment_runs_through_box(double x1, double y1, double x2, double y2, const box_typ& box);
