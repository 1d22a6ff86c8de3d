// The layer algebra of the verification engine: a layer is a set of figures
// in integer internal units; combining, growing and shrinking layers runs
// through the polygon Boolean engine, so that every result is merged (no two
// figures of a layer overlap or touch along an edge) and its figures wind
// counter-clockwise, holes joined to their figure by slits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/boolean/sla_bridge.h"

namespace verify {

struct box {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const box&, const box&) = default;
  friend auto operator<=>(const box&, const box&) = default;
};

// A boundary piece of a layer: the inside lies on its left.  Slits and the
// seams of cut figures cancel out, and collinear pieces of one figure are
// joined, so that each straight stretch of boundary is one edge.
struct edge {
  sla_point p, q;
  int figure = 0;  // index into the layer's figures
};

// A layer of figures, or an edge layer: single boundary edges chosen from
// a layer of figures, each keeping its inside on its left and the index of
// the figure it came from (an edge layer holds no figures of its own).
struct layer {
  layer() = default;
  layer(std::vector<sla_ring> f) : figures(std::move(f)) {}  // NOLINT: a layer of figures reads as its figures
  std::vector<sla_ring> figures;
  bool edge_layer = false;
  std::vector<edge> edges;
  bool empty() const { return figures.empty() && edges.empty(); }
};

enum class combine_op { and_, and_not, or_, xor_ };

// The convex hull of the points, counter-clockwise, no point on a side;
// fewer than three points when they are flat.
sla_ring convex_hull(std::vector<sla_point> pts);

// The figures united; crossed or clockwise input is taken by its winding.
layer merge(const std::vector<sla_ring>& polygons);
layer combine(const layer& a, const layer& b, combine_op op);
// Grows (amount > 0) or shrinks (amount < 0) every figure by the amount:
// each boundary edge moves by it along its normal, square at Manhattan
// corners, mitred at 45-degree ones, clipped at acute ones.
layer size(const layer& in, int32_t amount);
// Sizes every boundary edge on its own: the band that the edge sweeps as it
// moves by the amount, outwards when growing and inwards when shrinking,
// with nothing at the corners and without the layer itself.
layer size_edges(const layer& in, int32_t amount);
// One sizing of a list that shares the preparation of its input: the
// amount (internal units; above 0 grows), each edge on its own (edges), or
// each input figure on its own without merging the input (each_figure),
// and the layer that receives the result.
struct sizeOperation {
  int32_t amount = 0;
  bool edges = false, each_figure = false;
  layer* output = nullptr;
};
// Sizes the input figures once per operation; the input is merged once for
// every operation that sizes the layer as a whole.
void laGrow(const std::vector<sizeOperation>& request, const std::vector<sla_ring>& input);
// Grows the layer by a convex pen given by its corners about the origin
// (every point of the pen placed at every point of the layer), or shrinks
// it (what is left where the whole pen fits inside).
layer sized_by_pen(const layer& in, const std::vector<sla_point>& pen, bool grow);
// A pen of so many sides whose flat sides lie at the amount from its
// centre, the first facing along x: four make a square.
std::vector<sla_point> regular_pen(int32_t amount, int sides);
// Lengthens (amount > 0) or shortens every figure at its two ends along
// the longer side of its bounds (geomStretch).
layer stretch(const layer& in, int32_t amount);
// Grows the layer by a pen of so many sides, but only where the tub layer
// lies: the layer outside the tub stays as it is (geomSizeInTub).
layer size_within(const layer& in, const layer& tub, int32_t amount, int sides);
// The layer grown by the amount, but only into the space within the amount
// of the second layer and not over it: where a route could pass neither
// keeping its distance from the one nor from the other (obsSpace).  An
// amount of 0 or less leaves the layer.
layer grown_toward(const layer& in, const layer& toward, int32_t amount);
// The cell's box grown by the amount; with the halo, only the band of that
// width round the box (geomBkgnd).
layer background(const box& cell, int32_t amount, bool halo);

// The shape operators: the regions the figures enclose that the layer does
// not cover (holes), the layer with those regions filled (no_holes), the
// figures that have holes, are rectangles, or are not (polygons), and those
// with a boundary edge at no multiple of 45 degrees (non45) or of 90
// (non90).  A figure's holes are those of its own boundary.
enum class shape_op { holes, no_holes, holed, rectangles, polygons, non45, non90 };
layer shapes(const layer& in, shape_op op);
// What of the box the layer does not cover (geomNot).
layer complement(const layer& in, const box& within);

// Twice the signed area (counter-clockwise positive), exact.
__int128 twice_area(const sla_ring& ring);
box bounds(const sla_ring& ring);

// The figures of a layer by their boxes, sorted by left side, so that the
// figures near a box are found by a short scan instead of a pass over all.
class figure_index {
 public:
  explicit figure_index(const std::vector<sla_ring>& figures);
  const box& box_of(int figure) const { return boxes_[size_t(figure)]; }
  // Visits every figure whose box shares area with the box (share_area),
  // or whose closed box meets it (touching included), in no set order.
  template <class F>
  void near(const box& b, bool share_area, F&& visit) const {
    auto it = std::lower_bound(order_.begin(), order_.end(), int64_t(b.x1) - widest_,
                               [&](int i, int64_t x) { return boxes_[size_t(i)].x1 < x; });
    for (; it != order_.end() && (share_area ? boxes_[size_t(*it)].x1 < b.x2 : boxes_[size_t(*it)].x1 <= b.x2); ++it) {
      const box& c = boxes_[size_t(*it)];
      const bool meets = share_area ? c.x1 < b.x2 && b.x1 < c.x2 && c.y1 < b.y2 && b.y1 < c.y2
                                    : c.x1 <= b.x2 && b.x1 <= c.x2 && c.y1 <= b.y2 && b.y1 <= c.y2;
      if (meets) visit(*it);
    }
  }

 private:
  std::vector<box> boxes_;
  std::vector<int> order_;
  int64_t widest_ = 0;
};

std::vector<edge> boundary_edges(const layer& l);
// The edges a check or a sizing measures: an edge layer's own, else the
// boundary edges of the figures.
std::vector<edge> edges_of(const layer& l);

// The layer cut into tiles, the form of an abstract's blockages: each a
// trapezoid between two scan positions, its lower and upper sides on one
// boundary edge each and its vertical sides at the positions, as wide as
// the same two edges bound it.  Corners are rounded half away from zero;
// each tile winds counter-clockwise.
std::vector<sla_ring> extTileLayer(const layer& l);

// The line an edge lies on: `c` names the line among its parallels (y, x,
// y - x, y + x) and `t` runs along it so that parallel lines of one kind
// project onto each other with equal t (x, y, x + y, x - y).
enum class line_kind : int { horizontal, vertical, diagonal, anti_diagonal, other };
struct edge_line {
  line_kind kind = line_kind::other;
  int64_t c = 0, lo = 0, hi = 0;  // the edge covers t in [lo, hi]
  int sign = 1;                   // +1 when it runs towards growing t
};
edge_line line_of(sla_point p, sla_point q);
// Twice the coordinates of the point at t on line c of a kind: whole for
// every t, c; halved exactly when t and c come from points of the grid.
void doubled_point_on(line_kind kind, int64_t c, int64_t t, int64_t& x2, int64_t& y2);

}  // namespace verify
