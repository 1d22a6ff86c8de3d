// The geometry of editing one border of a polygon outline: where a click
// meets a border, the outlines a path drawn from one border to another
// leaves (re-shaping), a border pushed parallel to itself (moving), and
// the search for the farthest legal position of a dragged border.  Rings
// are closed implicitly: edge i runs from ring[i] to ring[i + 1], the last
// back to ring[0].
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/boolean/sla_bridge.h"

// The click moved onto the segment (a, b): the foot of the perpendicular
// when it lies within the segment's x range and y range (closed),
// otherwise the end nearer to the click by |dx| + |dy|, b on a tie.
sla_point click_on_border(int32_t x, int32_t y, sla_point a, sla_point b);

// The first edge of the ring that passes through the box (x - r, y - r,
// x + r, y + r), or -1.
int ring_edge_at(const sla_ring& ring, int32_t x, int32_t y, int32_t r);

// Whether the point lies on the closed segment (a, b).
bool point_on_segment(sla_point p, sla_point a, sla_point b);

// Whether p may be the next vertex of the path drawn so far (first vertex
// first): not the last vertex again, not on the last segment, and its
// segment from the last vertex meeting no earlier one, touching included;
// only the first segment may be met, by a p that closes the path on the
// first vertex.
bool legal_vertex(const std::vector<sla_point>& path, sla_point p);

// A guide from the cursor to a point aligned with it: kind 1 on the
// vertical line through the cursor, 2 the horizontal, 5 the rising and 6
// the falling diagonal.
struct alignment_guide {
  int kind;
  sla_point to;
};
// For each of the four lines through the cursor, the nearest (by |dx| +
// |dy|) border start point lying exactly on it, and separately the
// nearest path vertex on it; the first found on a tie, the cursor itself
// never.
std::vector<alignment_guide> alignment_guides(sla_point cursor, const sla_ring& border_starts,
                                              const std::vector<sla_point>& path);

// Consecutive equal vertices and vertices between edges running straight on
// dropped;
// empty when fewer than three vertices remain.
sla_ring normalised_ring(const sla_ring& ring);
// No two edges of the ring meet but neighbours at their shared vertex, and
// it encloses some area.
bool ring_is_simple(const sla_ring& ring);

// The outlines a path from F = path.front() on begin_edge to
// H = path.back() on end_edge leaves of the ring: the on-walk one (H, the
// ring walked forward from end_edge to begin_edge, F, the inner path
// vertices) and the no-walk one (the path back from H to F, the ring walked
// forward from begin_edge to end_edge).  An outline that would cross
// itself (the path) does not exist.
struct reshaped_outlines {
  bool has_on_walk = false, has_no_walk = false;
  sla_ring on_walk, no_walk;
};
reshaped_outlines reshape_outlines(const sla_ring& ring, const std::vector<sla_point>& path, int begin_edge,
                                   int end_edge);

// What a re-shape leaves: no candidate, one, or (a path inside the
// polygon, which leaves two areas) both, the on-walk one first.  With both
// outlines and a path outside the polygon the outline containing the
// other is the one candidate; identical_sets is set when the two hold the
// same vertices (the no-walk one is taken).
struct reshape_choice {
  std::vector<sla_ring> candidates;
  bool identical_sets = false;
};
reshape_choice choose_reshaped(const sla_ring& ring, const std::vector<sla_point>& path,
                               const reshaped_outlines& outlines);

// The push directions of a border move.
enum push_direction : int { kPushNone = 0, kPushN, kPushE, kPushS, kPushW, kPushNE, kPushSE, kPushSW, kPushNW };
// The push direction of the border (a, b) moved by (dx, dy): N or S
// borders push W when dx <= 0, else E; E or W borders S when dy <= 0, else
// N; NE or SW borders SE when dy - dx <= 0, else NW; SE or NW borders SW
// when dx + dy <= 0, else NE; any other border none.
int border_push_direction(sla_point a, sla_point b, int32_t dx, int32_t dy);
// The displacement constrained to what the border (a, b) can move by: the
// other axis for an upright border, the other diagonal for a 45-degree one
// (the diagonal share halved arithmetically); false for another border.
bool constrain_border_move(sla_point a, sla_point b, int32_t dx, int32_t dy, int32_t* cx, int32_t* cy);
// The constrained move (cx, cy) of edge `edge` adjusted so that the moved
// border runs through the nearest other vertex of the ring lying within
// `reach` of it across the border (the first on a tie), the border's own
// ends never; left as it is when none is that close or (a diagonal border)
// the vertex lies off the half-unit steps the border moves by.
void align_border_move(const sla_ring& ring, int edge, int32_t reach, int32_t* cx, int32_t* cy);
// The chain of points that takes the place of edge `edge` (a, b) pushed by
// the constrained move (cx, cy): a unless its neighbour lies along the
// move, the moved ends a + c and b + c, and b unless its neighbour lies
// along the move (a neighbour lying along it is extended or shortened to
// the moved border instead).  False when a neighbour along the move would
// turn back on itself.
bool border_push_points(const sla_ring& ring, int edge, int32_t cx, int32_t cy, std::vector<sla_point>* out);
// The ring with edge `edge` pushed by the constrained (dx, dy): the edge
// replaced by the chain from its start out to the moved edge and back to
// its end, normalised.  Moving edge 0 first makes the last edge the start.
// False (out untouched) for a border that cannot move, or a result that
// crosses itself or has no area.  A zero move answers the ring as it is.
bool move_ring_border(const sla_ring& ring, int edge, int32_t dx, int32_t dy, sla_ring* out);

// The farthest position from the last qualified one (lx, ly) towards the
// wanted one (cx, cy) that `fits`: the wanted one when it fits, else the
// midpoints ((a + 1) / 2 + b / 2, halving arithmetically), each passed
// through `constrain`, bisected while they lie strictly between the two in
// x or in y.
using point_filter = std::function<sla_point(sla_point)>;
sla_point qualify_position(sla_point last, sla_point wanted, const point_filter& constrain,
                           const std::function<bool(sla_point)>& fits);
