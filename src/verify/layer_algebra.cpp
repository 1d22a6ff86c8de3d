/*
 * Polygon Booleans are run on layers here, and merged figures are turned into boundary edges,
 * tiles and shape classes. Rings pass through add_figures into an engine operation and come back
 * through results, so both sides drop degenerate rings and wind the rest counter-clockwise.
 * boundary_edges relies on that winding: it places each edge on a line, then cancels and joins the
 * stretches that share the line. The tiling and the angle tests start from those edges, while the
 * hole operators go back through combine. The functions keep no state between calls; figure_index
 * alone holds data, fixed when it is built.
 */
#include "verify/layer_algebra.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <tuple>

namespace verify {

namespace {

// The engine cuts longer rings along vertical lines; a figure of a layer
// stays one ring up to this many vertices.
constexpr int kMaxVertices = SLA_MAX_VERTICES;

// A negative doubled area means clockwise, so the ring is reversed; a ring of zero area has no
// winding and stays as it is.
sla_ring counter_clockwise(sla_ring ring) {
  if (twice_area(ring) < 0) std::reverse(ring.begin(), ring.end());
  return ring;
}

// The count returned is of rings the engine really received, so a caller can tell an operand with
// nothing but degenerate rings from a usable one.
int add_figures(SlaPolygonOp& op, const std::vector<sla_ring>& figures, int index) {
  int added = 0;
  for (const sla_ring& f : figures)
    if (f.size() >= 3 && twice_area(f) != 0) op.addRing(counter_clockwise(f), index), ++added;
  return added;
}

layer results(const SlaPolygonOp& op) {
  layer out;
  for (const SlaPolygon* p : op.results()) {
    sla_ring r = p->ring();
    if (r.size() >= 3 && twice_area(r) != 0) out.figures.push_back(counter_clockwise(std::move(r)));
  }
  return out;
}

}  // namespace

// Shoelace sum. A product of two 32-bit coordinates can need 63 bits, so sums of them are kept in
// 128. The rectangle (0,0), (4,0), (4,3), (0,3) adds 0 + 12 + 12 + 0 = 24, twice its area of 12.
__int128 twice_area(const sla_ring& ring) {
  __int128 s = 0;
  for (size_t i = 0, n = ring.size(); i < n; ++i) {
    const sla_point& a = ring[i];
    const sla_point& b = ring[(i + 1) % n];
    s += static_cast<__int128>(a.x) * b.y - static_cast<__int128>(b.x) * a.y;
  }
  return s;
}

// An empty ring leaves the box inverted (x1 above x2), which std::min and std::max then treat as
// neutral when boxes are united.
box bounds(const sla_ring& ring) {
  box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const sla_point& p : ring) {
    b.x1 = std::min(b.x1, p.x), b.y1 = std::min(b.y1, p.y);
    b.x2 = std::max(b.x2, p.x), b.y2 = std::max(b.y2, p.y);
  }
  return b;
}

// All rings go in under one operand index, so they are united with each other. An empty layer
// comes back both when no ring is usable and when the engine does not perform.
layer merge(const std::vector<sla_ring>& polygons) {
  SlaMergeOp op(kMaxVertices);
  if (add_figures(op, polygons, 0) == 0 || !op.perform()) return {};
  return results(op);
}

// With an empty operand the engine is not run: the other layer is returned untouched, so it is
// merged only if it already was.
layer combine(const layer& a, const layer& b, combine_op op) {
  if (b.empty()) {
    if (op == combine_op::and_) return {};
    return a;
  }
  if (a.empty()) {
    if (op == combine_op::or_ || op == combine_op::xor_) return b;
    return {};
  }
  auto run = [&](SlaPolygonOp&& o) {
    int in_a = add_figures(o, a.figures, 0);
    int in_b = add_figures(o, b.figures, 1);
    // Operands that are not empty but gave the engine no ring are treated like empty ones: xor
    // returns the other operand, and_not returns a when b gave nothing, and and_ returns an empty
    // layer.
    if (in_a == 0 || in_b == 0) return in_a == 0 && op != combine_op::and_ && op != combine_op::and_not ? b : in_b == 0 && op != combine_op::and_ ? a : layer{};
    return o.perform() ? results(o) : layer{};
  };
  switch (op) {
    case combine_op::and_: return run(SlaAndOp(kMaxVertices));
    case combine_op::and_not: return run(SlaAndNotOp(kMaxVertices));
    case combine_op::xor_: return run(SlaXorOp(kMaxVertices));
    case combine_op::or_: break;
  }
  // A union needs no separate operand indices, so both sets of rings are pooled and merged as one.
  std::vector<sla_ring> all = a.figures;
  all.insert(all.end(), b.figures.begin(), b.figures.end());
  return merge(all);
}

namespace {

struct piece {
  edge_line line;
  int figure;
};

// The halving is exact because c and the cut positions t come from grid points, which makes both
// doubled coordinates even.
sla_point on_line(line_kind kind, int64_t c, int64_t t) {
  int64_t x2, y2;
  doubled_point_on(kind, c, t, x2, y2);
  return {int32_t(x2 / 2), int32_t(y2 / 2)};
}

// The pieces of one line: what the two directions cover cancels, and what is
// left runs on in one edge while the figure and the direction stay.
void resolve_line(const std::vector<piece>& line, std::vector<edge>& out) {
  // The line is cut at each end of a piece, so between two neighbouring cuts a piece covers the
  // whole interval or none of it. Pieces +[0,10] and -[4,6] give cuts 0, 4, 6, 10 with nets 1, 0,
  // 1, and so two edges, 0 to 4 and 6 to 10.
  std::vector<int64_t> at;
  for (const piece& e : line) at.push_back(e.line.lo), at.push_back(e.line.hi);
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  line_kind kind = line.front().line.kind;
  int64_t c = line.front().line.c;
  int run_sign = 0, run_figure = -1;
  int64_t run_lo = 0, run_hi = 0;
  auto flush = [&] {
    if (run_sign == 0) return;
    sla_point a = on_line(kind, c, run_lo), b = on_line(kind, c, run_hi);
    // A negative run is written from high t to low t, which restores the direction of its pieces
    // and keeps the inside on the left.
    out.push_back(run_sign > 0 ? edge{a, b, run_figure} : edge{b, a, run_figure});
    run_sign = 0;
  };
  for (size_t i = 0; i + 1 < at.size(); ++i) {
    int64_t lo = at[i], hi = at[i + 1];
    int net = 0, figure = -1;
    for (const piece& e : line)
      if (e.line.lo <= lo && e.line.hi >= hi) net += e.line.sign;
    if (net != 0)
      for (const piece& e : line)
        if (e.line.lo <= lo && e.line.hi >= hi && e.line.sign == (net > 0 ? 1 : -1)) {
          // When several pieces run in the surviving direction, the first in the caller's order,
          // that of the lowest lo, names the figure.
          figure = e.figure;
          break;
        }
    int sign = net > 0 ? 1 : net < 0 ? -1 : 0;
    if (sign != 0 && sign == run_sign && figure == run_figure && run_hi == lo) {
      run_hi = hi;
      continue;
    }
    flush();
    if (sign != 0) run_sign = sign, run_figure = figure, run_lo = lo, run_hi = hi;
  }
  flush();
}

}  // namespace

// For equal points or another slope the kind stays other and c, lo and hi stay 0, so the kind must
// be tested first. (0,4) to (4,0) is anti-diagonal with c = 4, t from -4 to 4 and sign +1.
edge_line line_of(sla_point p, sla_point q) {
  int64_t dx = int64_t(q.x) - p.x, dy = int64_t(q.y) - p.y;
  edge_line l;
  int64_t t1 = 0, t2 = 0;
  if (dx == 0 && dy == 0) return l;
  if (dy == 0) l.kind = line_kind::horizontal, l.c = p.y, t1 = p.x, t2 = q.x;
  else if (dx == 0) l.kind = line_kind::vertical, l.c = p.x, t1 = p.y, t2 = q.y;
  else if (dx == dy) l.kind = line_kind::diagonal, l.c = int64_t(p.y) - p.x, t1 = int64_t(p.x) + p.y, t2 = int64_t(q.x) + q.y;
  else if (dx == -dy) l.kind = line_kind::anti_diagonal, l.c = int64_t(p.y) + p.x, t1 = int64_t(p.x) - p.y, t2 = int64_t(q.x) - q.y;
  else return l;
  l.lo = std::min(t1, t2), l.hi = std::max(t1, t2);
  l.sign = t2 > t1 ? 1 : -1;
  return l;
}

// Inverts line_of: on a diagonal c = y - x and t = x + y, so t - c = 2x and t + c = 2y. On an
// anti-diagonal c = x + y and t = x - y, so t + c = 2x and c - t = 2y.
void doubled_point_on(line_kind kind, int64_t c, int64_t t, int64_t& x2, int64_t& y2) {
  switch (kind) {
    case line_kind::horizontal: x2 = 2 * t, y2 = 2 * c; return;
    case line_kind::vertical: x2 = 2 * c, y2 = 2 * t; return;
    case line_kind::diagonal: x2 = t - c, y2 = t + c; return;
    default: x2 = t + c, y2 = c - t; return;
  }
}

// The edges do not come out in ring order: those of other slopes come first, passed through
// without cancelling or joining, then the rest line by line. Callers must use the figure index,
// not the position.
std::vector<edge> boundary_edges(const layer& l) {
  std::vector<piece> pieces;
  std::vector<edge> out;
  for (size_t f = 0; f < l.figures.size(); ++f) {
    const sla_ring& r = l.figures[f];
    for (size_t i = 0, n = r.size(); i < n; ++i) {
      sla_point p = r[i], q = r[(i + 1) % n];
      if (p.x == q.x && p.y == q.y) continue;
      edge_line l = line_of(p, q);
      if (l.kind == line_kind::other) out.push_back({p, q, int(f)});
      else pieces.push_back({l, int(f)});
    }
  }
  // Sorting by kind and c brings the pieces of one line together, which the grouping loop below
  // depends on.
  std::sort(pieces.begin(), pieces.end(), [](const piece& a, const piece& b) {
    return std::tie(a.line.kind, a.line.c, a.line.lo) < std::tie(b.line.kind, b.line.c, b.line.lo);
  });
  for (size_t i = 0; i < pieces.size();) {
    size_t j = i;
    while (j < pieces.size() && pieces[j].line.kind == pieces[i].line.kind && pieces[j].line.c == pieces[i].line.c) ++j;
    resolve_line(std::vector<piece>(pieces.begin() + i, pieces.begin() + j), out);
    i = j;
  }
  return out;
}

std::vector<edge> edges_of(const layer& l) { return l.edge_layer ? l.edges : boundary_edges(l); }

namespace {

// y of the edge at x, rounded half away from zero.
int32_t y_at(const edge& e, int64_t x) {
  const int64_t dx = int64_t(e.q.x) - e.p.x, dy = int64_t(e.q.y) - e.p.y;
  const int64_t num = int64_t(e.p.y) * dx + (x - e.p.x) * dy;
  // num / dx, halves away from zero, for either sign of dx.
  const int64_t d = dx < 0 ? -dx : dx, n = dx < 0 ? -num : num;
  // Adding half the divisor before a truncating division rounds halves up, so negative values are
  // negated first to round away from zero too. On the edge (0,0) to (2,1) at x = 1, n = 1 and d =
  // 2 give (2 + 2) / 4 = 1.
  const int64_t q = n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
  return int32_t(q);
}

}  // namespace

// Sweeps the slabs between neighbouring end positions from left to right, pairing lower and upper
// sides in each. An edge layer has no area to tile and yields nothing.
std::vector<sla_ring> extTileLayer(const layer& l) {
  std::vector<sla_ring> out;
  if (l.edge_layer || l.figures.empty()) return out;
  // Non-vertical edges: one running towards +x has the inside above it
  // (a lower side), one towards -x below it (an upper side).
  std::vector<edge> sides;
  std::vector<int64_t> xs;
  for (const edge& e : edges_of(l)) {
    // The ends of vertical edges count as scan positions as well, though such edges bound no tile
    // from below or above.
    xs.push_back(e.p.x), xs.push_back(e.q.x);
    if (e.p.x != e.q.x) sides.push_back(e);
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  struct open_tile {
    size_t lower, upper;
    int64_t from;
  };
  std::vector<open_tile> open;
  auto emit = [&](const open_tile& t, int64_t to) {
    const edge &lo = sides[t.lower], &up = sides[t.upper];
    if (to <= t.from) return;
    out.push_back({{int32_t(t.from), y_at(lo, t.from)}, {int32_t(to), y_at(lo, to)}, {int32_t(to), y_at(up, to)},
                   {int32_t(t.from), y_at(up, t.from)}});
  };
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    const int64_t x0 = xs[k], x1 = xs[k + 1];
    // The edges across the slab, bottom to top: the merged figures do not
    // cross, so their order at the slab's middle is their order in it.
    std::vector<size_t> across;
    // Since each edge end is a scan position, an edge spans a slab completely or not at all.
    for (size_t i = 0; i < sides.size(); ++i)
      if (std::min(sides[i].p.x, sides[i].q.x) <= x0 && std::max(sides[i].p.x, sides[i].q.x) >= x1) across.push_back(i);
    auto mid = [&](size_t i) {
      const edge& e = sides[i];
      return (long double)e.p.y + ((long double)(x0 + x1) / 2 - e.p.x) * (long double)(int64_t(e.q.y) - e.p.y) /
                                      (long double)(int64_t(e.q.x) - e.p.x);
    };
    std::sort(across.begin(), across.end(), [&](size_t a, size_t b) { return mid(a) < mid(b); });
    std::vector<std::pair<size_t, size_t>> pairs;
    // The running sum counts how deep the scan is inside: a tile opens where it rises above 0 and
    // closes where it falls back. Weights +1, -1, +1, -1 from bottom to top give two pairs, with
    // the gap between them left out.
    int sum = 0;
    size_t lower = 0;
    for (size_t i : across) {
      const int w = sides[i].q.x > sides[i].p.x ? 1 : -1;
      if (sum <= 0 && sum + w > 0) lower = i;
      if (sum > 0 && sum + w <= 0) pairs.push_back({lower, i});
      sum += w;
    }
    // A tile goes on while the same two edges bound it.
    std::vector<open_tile> next;
    for (const auto& [lo, up] : pairs) {
      // A pair that was already open keeps its earlier start, so a corner of some other figure at
      // this position does not split the tile.
      open_tile t{lo, up, x0};
      for (const open_tile& o : open)
        if (o.lower == lo && o.upper == up) t.from = o.from;
      next.push_back(t);
    }
    // Tiles whose pair of edges ends here are written out before the open list is replaced. In an
    // L with a step at x = 4, the tile under the high top ends at 4 and one under the low top
    // starts there.
    for (const open_tile& o : open) {
      bool goes_on = false;
      for (const open_tile& n : next) goes_on = goes_on || (n.lower == o.lower && n.upper == o.upper);
      if (!goes_on) emit(o, x0);
    }
    open = std::move(next);
  }
  // If no edges were found xs is empty, but then so is open, and xs.back() is not evaluated.
  for (const open_tile& o : open) emit(o, xs.back());
  return out;
}

// widest_ bounds the scan in near: a box that meets a query starting at x1 cannot itself start
// left of x1 - widest_. With a widest box of 50 and a query from 100, the scan begins at 50.
figure_index::figure_index(const std::vector<sla_ring>& figures) {
  boxes_.reserve(figures.size());
  for (const sla_ring& f : figures) {
    boxes_.push_back(bounds(f));
    widest_ = std::max(widest_, int64_t(boxes_.back().x2) - boxes_.back().x1);
  }
  order_.resize(boxes_.size());
  std::iota(order_.begin(), order_.end(), 0);
  std::sort(order_.begin(), order_.end(), [&](int a, int b) { return boxes_[size_t(a)].x1 < boxes_[size_t(b)].x1; });
}

namespace {

// A figure's holes: the parts of the plane around it, within a frame one
// unit outside its bounds, that do not reach the frame.  A figure without
// a repeated vertex has no slit and so no hole.
std::vector<sla_ring> figure_holes(const sla_ring& figure) {
  // Sorting a copy puts equal vertices side by side, so figures without a slit are dismissed
  // without a Boolean operation.
  std::vector<sla_point> points(figure.begin(), figure.end());
  std::sort(points.begin(), points.end(), [](const sla_point& a, const sla_point& b) {
    return std::tie(a.x, a.y) < std::tie(b.x, b.y);
  });
  bool repeated = false;
  for (size_t i = 1; i < points.size() && !repeated; ++i)
    repeated = points[i].x == points[i - 1].x && points[i].y == points[i - 1].y;
  if (!repeated) return {};
  box b = bounds(figure);
  b.x1 -= 1, b.y1 -= 1, b.x2 += 1, b.y2 += 1;
  const layer frame{{{{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}}}};
  std::vector<sla_ring> out;
  for (sla_ring& r : combine(frame, layer{{figure}}, combine_op::and_not).figures) {
    const box rb = bounds(r);
    // What lies outside the figure touches a side of the frame; a remainder that touches none of
    // the four is enclosed.
    if (rb.x1 != b.x1 && rb.y1 != b.y1 && rb.x2 != b.x2 && rb.y2 != b.y2) out.push_back(std::move(r));
  }
  return out;
}

// Filling its own bounds makes a figure a rectangle, however many vertices lie along its sides;
// one turned off the axes does not pass.
bool is_rectangle(const sla_ring& figure) {
  const box b = bounds(figure);
  return twice_area(figure) == 2 * static_cast<__int128>(int64_t(b.x2) - b.x1) * (int64_t(b.y2) - b.y1);
}

}  // namespace

// A box without area gives an empty layer, and parts of the input beyond the box have no effect.
layer complement(const layer& in, const box& within) {
  if (within.x1 >= within.x2 || within.y1 >= within.y2) return {};
  const layer all{{{{within.x1, within.y1}, {within.x2, within.y1}, {within.x2, within.y2}, {within.x1, within.y2}}}};
  return combine(all, in, combine_op::and_not);
}

layer shapes(const layer& in, shape_op op) {
  layer out;
  if (op == shape_op::holes || op == shape_op::no_holes) {
    layer enclosed;
    for (const sla_ring& f : in.figures)
      for (sla_ring& h : figure_holes(f)) enclosed.figures.push_back(std::move(h));
    if (enclosed.empty()) return op == shape_op::holes ? layer{} : in;
    // Holes of different figures can overlap, as with one ring nested inside another, so they are
    // united first.
    enclosed = merge(enclosed.figures);
    // A hole is found from one figure's boundary and may contain other figures of the layer;
    // subtracting the input takes those islands out of holes, while no_holes absorbs them.
    return combine(enclosed, in, op == shape_op::holes ? combine_op::and_not : combine_op::or_);
  }
  if (op == shape_op::non45 || op == shape_op::non90) {
    // Flags per figure let one with several slanted edges come out once, in input order. An edge
    // of 4 by 4 counts for non90 only; one of 4 by 2 counts for both.
    std::vector<bool> off(in.figures.size(), false);
    for (const edge& e : boundary_edges(in)) {
      const int64_t dx = std::abs(int64_t(e.q.x) - e.p.x), dy = std::abs(int64_t(e.q.y) - e.p.y);
      if (dx != 0 && dy != 0 && (op == shape_op::non90 || dx != dy)) off[size_t(e.figure)] = true;
    }
    for (size_t i = 0; i < in.figures.size(); ++i)
      if (off[i]) out.figures.push_back(in.figures[i]);
    return out;
  }
  for (const sla_ring& f : in.figures) {
    const bool keep = op == shape_op::holed        ? !figure_holes(f).empty()
                      : op == shape_op::rectangles ? is_rectangle(f)
                                                   : !is_rectangle(f);
    if (keep) out.figures.push_back(f);
  }
  return out;
}

}  // namespace verify
