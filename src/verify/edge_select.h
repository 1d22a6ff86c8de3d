// Edge selection: the boundary edges of a layer (or the edges of an edge
// layer) chosen by a measure of their own or by how they lie against other
// layers.  The result is an edge layer, or with `fig` the figures of the
// input that hold at least one chosen edge.
#pragma once

#include <utility>
#include <vector>

#include "verify/edge_checks.h"
#include "verify/layer_algebra.h"

namespace verify {

// Edges whose length lies in the range (internal units).  With contiguous,
// edges of one figure joined end to end are measured together as one run,
// and a run is chosen or left whole: a closed boundary is one run, its
// perimeter.  Exact for edges at multiples of 45 degrees.
std::vector<edge> edges_by_length(const layer& in, const range& r, bool contiguous);

// The angle of an edge's line, in degrees, as each mode measures it:
//   1  against the x axis, folded into [0, 90] (0 level, 90 upright);
//   2  against the x axis, signed in (-90, 90] (rising to the right above 0);
//   3  against the y axis, signed in (-90, 90] (leaning right above 0);
//   4  against the y axis, folded into [0, 90].
// Exact for 0, 45 and 90 degrees.
double edge_angle(const edge& e, int mode);
std::vector<edge> edges_by_angle(const layer& in, const range& degrees, int mode);

// Edges at no multiple of 45 degrees (ninety false) or of 90 (true).
std::vector<edge> edges_off_angle(const layer& in, bool ninety);

// The edges of a that share an end point with an edge of b, other than
// the edges that b holds itself (geomGetAdjacentEdge).
std::vector<edge> edges_adjacent(const layer& a, const layer& b);

// How a stretch of an edge lies against a second layer's figures:
//   inside      within a figure, off its boundary;
//   outside     outside every figure, off their boundary;
//   coincident  along a boundary edge of the layer with the layer on the
//               edge's inner side;
//   butting     along one with the layer on the edge's outer side;
//   over        inside or coincident (the layer lies under the edge's side
//               of the figure);
//   not_over    outside or butting;
//   enclosing   the whole edge, when its figure encloses a figure of the
//               layer.
enum class edge_relation { inside, outside, over, not_over, butting, coincident, enclosing };

// The stretches of the main layer's edges that meet every relation (each
// edge cut where the other layers' boundaries cross or leave it; the cut
// points on the nearest unit, halves away from zero).  Without relations,
// every edge.
std::vector<edge> edges_related(const layer& main, const std::vector<std::pair<edge_relation, const layer*>>& rules);

// The output of a selection: an edge layer of the chosen edges, or with
// fig the input's figures that hold one (in the input's order).
layer edge_selection(const layer& in, std::vector<edge> chosen, bool fig);

}  // namespace verify
