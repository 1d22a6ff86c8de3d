#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/edges.h"
#include "geometry/shape.h"
#include "geometry2_support.h"
#include "support/capture.h"

namespace {

std::vector<edge_typ> rect_edges(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  shape_typ* r = new_shape(nullptr);
  set_shape_fields(r, RECTANGLE, nullptr, OBJ_TERM, DIR_N, 0, 0, 0, 0, 0, xlo, ylo, xhi, yhi, 1, 1);
  edge_list list;
  shape_typ* cursor = r;
  shape_edges(&list, &cursor, false);
  std::vector<edge_typ> v(list.items, list.items + list.count);
  edge_list_free(&list);
  delete_shape(r);
  return v;
}

struct trapezoid {
  edge_typ lower, upper;
};

std::vector<trapezoid> pairs_of(const edge_list& r) {
  std::vector<trapezoid> t;
  for (int i = 0; i + 1 < r.count; i += 2) t.push_back({r.items[i], r.items[i + 1]});
  return t;
}

double y_on(const edge_typ& e, double x) {
  if (e.x2 == e.x1) return e.y1;
  return e.y1 + (static_cast<double>(e.y2) - e.y1) * (x - e.x1) / (static_cast<double>(e.x2) - e.x1);
}

// Counts, per unit cell of the grid, the trapezoids that hold the cell's
// sample point (x + 1/2, y + 1/4).
struct raster {
  int32_t x0, y0, w, h;
  std::vector<int> count;
  raster(int32_t x0_, int32_t y0_, int32_t x1, int32_t y1) : x0(x0_), y0(y0_), w(x1 - x0_), h(y1 - y0_), count(static_cast<size_t>(w) * h) {}
  int& at(int32_t x, int32_t y) { return count[static_cast<size_t>(y - y0) * w + (x - x0)]; }
  void add(const trapezoid& t) {
    for (int32_t x = std::max(t.lower.x1, x0); x < std::min(t.lower.x2, x0 + w); ++x) {
      double sx = x + 0.5;
      double lo = y_on(t.lower, sx), hi = y_on(t.upper, sx);
      for (int32_t y = static_cast<int32_t>(std::floor(lo - 0.25)); y <= static_cast<int32_t>(std::ceil(hi)); ++y) {
        double sy = y + 0.25;
        if (sy > lo && sy < hi && y >= y0 && y < y0 + h) ++at(x, y);
      }
    }
  }
};

TEST(EdgeSweep, MakeEdgeAndOrder) {
  edge_typ e;
  make_edge(&e, 5, 5, 5, 5);
  EXPECT_EQ(e.winding, 0);
  make_edge(&e, 3, 1, 3, 9);  // vertical, given bottom first
  EXPECT_EQ(e.y1, 9);
  EXPECT_EQ(e.winding, 1);
  make_edge(&e, 3, 9, 3, 1);
  EXPECT_EQ(e.y1, 9);
  EXPECT_EQ(e.winding, -1);
  make_edge(&e, 7, 0, 1, 4);
  EXPECT_EQ(e.x1, 1);
  EXPECT_EQ(e.winding, 1);
  // Same start and end height: a rising edge orders the longer first.
  edge_typ a{0, 0, 10, 10, 1, 0}, b{0, 0, 5, 10, 1, 0};
  EXPECT_EQ(edge_compare(a, b), -1);
  edge_typ c{0, 10, 10, 0, 1, 0}, d{0, 10, 5, 0, 1, 0};
  EXPECT_EQ(edge_compare(c, d), 1);
  EXPECT_EQ(orientation_sign(0, 0, 1, 0, 1, 1), 1);
  EXPECT_EQ(orientation_sign(0, 0, 1, 0, 2, 0), 0);
}

TEST(EdgeSweep, RectangleUnions) {
  struct row {
    std::vector<std::vector<int32_t>> rects;
    size_t pairs;
    double area;
  } rows[] = {
      {{{0, 0, 10, 10}, {0, 0, 10, 10}}, 1, 100},       // identical
      {{{0, 0, 10, 10}, {10, 0, 20, 10}}, 1, 200},      // touching along a vertical side
      {{{0, 0, 10, 10}, {5, 5, 15, 15}}, 3, 175},       // overlapping
      {{{0, 0, 10, 10}, {20, 0, 30, 10}}, 2, 200},      // apart
      {{{0, 0, 30, 30}, {10, 10, 20, 20}}, 1, 900},     // one inside the other
  };
  for (auto& r : rows) {
    std::vector<edge_typ> edges;
    for (auto& q : r.rects) {
      auto e = rect_edges(q[0], q[1], q[2], q[3]);
      edges.insert(edges.end(), e.begin(), e.end());
    }
    edge_list out;
    int n = edge_union(static_cast<int>(edges.size()), edges.data(), &out);
    EXPECT_EQ(static_cast<size_t>(n), 2 * r.pairs);
    double area = 0;
    for (auto& t : pairs_of(out)) area += trapezoid_area(t.lower, t.upper);
    EXPECT_DOUBLE_EQ(area, r.area);
    edge_list_free(&out);
  }
}

TEST(EdgeSweep, CrossingEdgesAreCutWhereTheyCross) {
  // Two bars crossing as an X; their left sides cross at x = 10.
  std::vector<edge_typ> edges;
  auto add = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    edge_typ e;
    make_edge(&e, x1, y1, x2, y2);
    edges.push_back(e);
  };
  add(0, 0, 18, 20), add(18, 20, 20, 20), add(20, 20, 2, 0), add(2, 0, 0, 0);
  add(18, 0, 0, 20), add(0, 20, 2, 20), add(2, 20, 20, 0), add(20, 0, 18, 0);
  edge_list out;
  edge_union(static_cast<int>(edges.size()), edges.data(), &out);
  double area = 0;
  bool cut_at_crossing = false;
  for (auto& t : pairs_of(out)) {
    area += trapezoid_area(t.lower, t.upper);
    cut_at_crossing = cut_at_crossing || t.lower.x1 == 10 || t.lower.x2 == 10;
    EXPECT_LE(t.lower.y1, t.upper.y1);
    EXPECT_LE(t.lower.y2, t.upper.y2);
  }
  EXPECT_TRUE(cut_at_crossing);
  // Two bars of 40 each overlap in a rhombus of about 2; the cut points of
  // these steep sides are truncated to whole units, which adds a little.
  EXPECT_GT(area, 70);
  EXPECT_LT(area, 90);
  edge_list_free(&out);
}

TEST(EdgeSweep, BloatAndOffsetGrowTheRegion) {
  auto e = rect_edges(0, 0, 1, 1);
  edge_list out;
  edge_union_bloat(static_cast<int>(e.size()), e.data(), &out, 2, 3);
  int32_t xlo = INT32_MAX, xhi = INT32_MIN, ylo = INT32_MAX, yhi = INT32_MIN;
  double area = 0;
  for (auto& t : pairs_of(out)) {
    xlo = std::min(xlo, t.lower.x1), xhi = std::max(xhi, t.lower.x2);
    ylo = std::min({ylo, t.lower.y1, t.lower.y2}), yhi = std::max({yhi, t.upper.y1, t.upper.y2});
    area += trapezoid_area(t.lower, t.upper);
  }
  EXPECT_EQ(xlo, -2);
  EXPECT_EQ(xhi, 3);
  EXPECT_EQ(ylo, -3);
  EXPECT_EQ(yhi, 4);
  EXPECT_DOUBLE_EQ(area, 5 * 7);
  edge_list_free(&out);

  struct row {
    int32_t distance;
    double area;
  } rows[] = {{2, 14 * 14}, {-2, 6 * 6}};
  for (auto& r : rows) {
    auto sq = rect_edges(0, 0, 10, 10);
    edge_list off;
    edge_union_offset(static_cast<int>(sq.size()), sq.data(), r.distance, &off);
    double a = 0;
    for (auto& t : pairs_of(off)) a += trapezoid_area(t.lower, t.upper);
    EXPECT_DOUBLE_EQ(a, r.area) << r.distance;
    edge_list_free(&off);
  }
  // An L grows by the distance on every side, its inner corner included.
  std::vector<edge_typ> l;
  auto add = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    edge_typ ed;
    make_edge(&ed, x1, y1, x2, y2);
    l.push_back(ed);
  };
  add(0, 0, 0, 20), add(0, 20, 10, 20), add(10, 20, 10, 10), add(10, 10, 20, 10), add(20, 10, 20, 0), add(20, 0, 0, 0);
  edge_list off;
  edge_union_offset(static_cast<int>(l.size()), l.data(), 1, &off);
  double a = 0;
  for (auto& t : pairs_of(off)) a += trapezoid_area(t.lower, t.upper);
  EXPECT_DOUBLE_EQ(a, 22 * 22 - 10 * 10);
  edge_list_free(&off);
}

TEST(EdgeSweep, BestOrientationKeepsTheArea) {
  // An L: both orientations give two trapezoids of the same area.
  std::vector<edge_typ> l;
  auto add = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    edge_typ ed;
    make_edge(&ed, x1, y1, x2, y2);
    l.push_back(ed);
  };
  add(0, 0, 0, 30), add(0, 30, 10, 30), add(10, 30, 10, 10), add(10, 10, 40, 10), add(40, 10, 40, 0), add(40, 0, 0, 0);
  edge_list out;
  edge_union_best_orientation(static_cast<int>(l.size()), l.data(), &out);
  double a = 0;
  for (auto& t : pairs_of(out)) {
    // The pairs may come back turned (vertical parallel sides): measure the
    // quadrilateral itself.
    double xs[4] = {double(t.lower.x1), double(t.lower.x2), double(t.upper.x2), double(t.upper.x1)};
    double ys[4] = {double(t.lower.y1), double(t.lower.y2), double(t.upper.y2), double(t.upper.y1)};
    double s2 = 0;
    for (int i = 0; i < 4; ++i) s2 += xs[i] * ys[(i + 1) % 4] - xs[(i + 1) % 4] * ys[i];
    a += std::fabs(s2) / 2;
  }
  EXPECT_DOUBLE_EQ(a, 30 * 10 + 30 * 10);
  EXPECT_EQ(out.count, 4);
  edge_list_free(&out);
}

TEST(EdgeSweep, UnmatchedSegmentIsReportedNotDropped) {
  // A slab list with a lower boundary and no upper one: the matching stops
  // with the internal alarm and flags the loss, so that the decomposition
  // falls back instead of losing the area.
  slab_list left(1), right;
  left[0].e = {0, 0, 10, 0, 1, 0};
  edge_list out;
  slab_match_failed = false;
  output_capture cap;
  match_trapezoid_segments(left, right, &out);
  EXPECT_NE(cap.err().find("The (left) output segment does not have a match."), std::string::npos);
  EXPECT_TRUE(slab_match_failed);
  EXPECT_EQ(out.count, 0);
  slab_match_failed = false;
}

TEST(EdgeSweep, NullListIsRefused) {
  EXPECT_FALSE(edge_list_grow(nullptr, 4));
  edge_list out;
  EXPECT_EQ(edge_union(0, nullptr, &out), 0);
  EXPECT_EQ(out.count, 0);
}

// The union of random polygons, given in either sense, against a raster of
// sample points: every sample inside some polygon lies in exactly one
// trapezoid, every other sample in none.
TEST(EdgeSweep, UnionOfRandomPolygonsMatchesRaster) {
  std::mt19937 rng(20261213);
  for (int round = 0; round < 10; ++round) {
    std::vector<test_polygon> polys;
    int k = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < k; ++i)
      polys.push_back(random_polygon(rng, 2 * static_cast<int32_t>(rng() % 40), 2 * static_cast<int32_t>(rng() % 40),
                                     2 * (20 + static_cast<int32_t>(rng() % 50)), 0));
    edge_list list;
    std::vector<shape_typ*> borders;
    for (auto& p : polys) {
      shape_typ* border = make_path_border(p.outer, rng() % 2 == 0);
      borders.push_back(border);
      shape_typ* cursor = border;
      shape_edges(&list, &cursor, rng() % 2 == 0);
      EXPECT_EQ(cursor, nullptr);
    }
    // A rectangle and a path join the union.
    auto r = rect_edges(30, 20, 60, 44);
    for (auto& e : r) edge_list_append(&list, e);
    edge_list out;
    edge_union(list.count, list.items, &out);
    int32_t xlo = 30, ylo = 20, xhi = 60, yhi = 44;
    for (auto& p : polys)
      for (auto& v : p.outer)
        xlo = std::min(xlo, v.first), xhi = std::max(xhi, v.first), ylo = std::min(ylo, v.second), yhi = std::max(yhi, v.second);
    raster grid(xlo - 2, ylo - 2, xhi + 2, yhi + 2);
    for (auto& t : pairs_of(out)) grid.add(t);
    int mismatches = 0;
    for (int32_t x = grid.x0; x < grid.x0 + grid.w; ++x)
      for (int32_t y = grid.y0; y < grid.y0 + grid.h; ++y) {
        bool in = x >= 30 && x < 60 && y >= 20 && y < 44;
        for (size_t i = 0; i < polys.size() && !in; ++i) in = sample_in_ring(polys[i].outer, x, y);
        if (grid.at(x, y) != (in ? 1 : 0)) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0) << "round " << round;
    edge_list_free(&list);
    edge_list_free(&out);
    for (shape_typ* b : borders) delete_shape_chain(b, false);
  }
}

}  // namespace
