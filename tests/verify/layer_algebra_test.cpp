#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "check_oracle.h"
#include "geometry/boolean/sla.h"
#include "verify/layer_algebra.h"

void install_polygon_sizing_hooks();

namespace {

using verify::box;
using verify::combine;
using verify::combine_op;
using verify::layer;

using check_oracle::rect;

__int128 area2(const layer& l) {
  __int128 s = 0;
  for (const sla_ring& f : l.figures) s += verify::twice_area(f);
  return s;
}

box bounds_of(const layer& l) {
  box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const sla_ring& f : l.figures) {
    box fb = verify::bounds(f);
    b = {std::min(b.x1, fb.x1), std::min(b.y1, fb.y1), std::max(b.x2, fb.x2), std::max(b.y2, fb.y2)};
  }
  return b;
}

TEST(LayerAlgebra, FiguresOfTheBasicOperations) {
  struct row {
    std::string what;
    layer result;
    size_t figures;
    long long area;
    box at;
  };
  layer square = verify::merge({rect(0, 0, 10, 10)});
  layer bar = verify::merge({rect(0, 0, 10, 4)});
  layer two = verify::merge({rect(0, 0, 10, 10), rect(5, 5, 15, 15)});
  layer apart = verify::merge({rect(0, 0, 10, 10), rect(20, 0, 30, 10)});
  const row rows[] = {
      {"10 x 10 grown by 2", verify::size(square, 2), 1, 14 * 14, {-2, -2, 12, 12}},
      {"10 x 10 shrunk by 2", verify::size(square, -2), 1, 6 * 6, {2, 2, 8, 8}},
      {"10 x 4 shrunk by half its smaller side", verify::size(bar, -2), 0, 0, {}},
      {"10 x 4 shrunk by more", verify::size(bar, -3), 0, 0, {}},
      {"10 x 4 shrunk by 1", verify::size(bar, -1), 1, 8 * 2, {1, 1, 9, 3}},
      {"overlapping squares", two, 1, 100 + 100 - 25, {0, 0, 15, 15}},
      {"a layer XOR itself", combine(two, two, combine_op::xor_), 0, 0, {}},
      {"a layer AND-NOT itself", combine(two, two, combine_op::and_not), 0, 0, {}},
      {"squares 10 apart grown by 5 touch", verify::size(apart, 5), 1, 40 * 20, {-5, -5, 35, 15}},
      {"squares 10 apart grown by 4 stay apart", verify::size(apart, 4), 2, 2 * 18 * 18, {-4, -4, 34, 14}},
      {"AND of the overlapping squares' parts", combine(square, verify::merge({rect(5, 5, 15, 15)}), combine_op::and_), 1, 25, {5, 5, 10, 10}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.result.figures.size(), r.figures);
    EXPECT_EQ(static_cast<long long>(area2(r.result)), 2 * r.area);
    if (r.figures > 0) {
      EXPECT_EQ(bounds_of(r.result), r.at);
    }
  }
}

// Every boundary edge of the figures is Manhattan or 45 degrees.
bool only_octilinear(const layer& l) {
  for (const verify::edge& e : verify::boundary_edges(l))
    if (verify::line_of(e.p, e.q).kind == verify::line_kind::other) return false;
  return true;
}

TEST(LayerAlgebra, FortyFiveDegreeFiguresKeepTheirAnglesAndAcuteCornersAreClipped) {
  // An octagon: its diagonal sides move out by the amount too (mitred corners).
  sla_ring octagon = {{10, 0}, {30, 0}, {40, 10}, {40, 30}, {30, 40}, {10, 40}, {0, 30}, {0, 10}};
  layer grown = verify::size(verify::merge({octagon}), 10);
  ASSERT_EQ(grown.figures.size(), 1u);
  EXPECT_TRUE(only_octilinear(grown));
  EXPECT_EQ(bounds_of(grown), (box{-10, -10, 50, 50}));
  // The diagonal side from (30,0) to (40,10) lies on y = x - 30; moved out by
  // 10 it lies on y = x - 30 - 10 * sqrt(2), about 14 further: the grown
  // figure reaches no point beyond that line.
  for (const sla_point& p : grown.figures[0]) EXPECT_GE(p.y - p.x + 30, -15) << p.x << "," << p.y;
  layer shrunk = verify::size(verify::merge({octagon}), -5);
  EXPECT_TRUE(only_octilinear(shrunk));
  EXPECT_EQ(bounds_of(shrunk), (box{5, 5, 35, 35}));

  // A thin triangle's sharp tip reaches 1.414 times the amount past the
  // tip, not the mitre's far point.
  sla_ring sliver = {{0, 0}, {100, 0}, {0, 10}};
  layer tip = verify::size(verify::merge({sliver}), 4);
  ASSERT_EQ(tip.figures.size(), 1u);
  EXPECT_LE(bounds_of(tip).x2, 100 + 7);
  EXPECT_GE(bounds_of(tip).x2, 100 + 4);
}

// The test's own computation: sets of unit cells of a small grid.
constexpr int kGrid = 48;
using cells = std::vector<bool>;

cells cells_of(const layer& l) {
  cells c(kGrid * kGrid, false);
  for (const sla_ring& f : l.figures) {
    std::vector<sla_point> doubled;
    for (const sla_point& p : f) doubled.push_back({2 * p.x, 2 * p.y});
    for (int x = 0; x < kGrid; ++x)
      for (int y = 0; y < kGrid; ++y)
        if (pointInPolygon({2 * x + 1, 2 * y + 1}, int(doubled.size()), doubled.data()) == 1) c[x * kGrid + y] = true;
  }
  return c;
}

cells grid_size(const cells& in, int k) {
  cells out(in.size(), false);
  for (int x = 0; x < kGrid; ++x)
    for (int y = 0; y < kGrid; ++y) {
      bool any = false, all = true;
      for (int i = x - std::abs(k); i <= x + std::abs(k); ++i)
        for (int j = y - std::abs(k); j <= y + std::abs(k); ++j) {
          bool v = i >= 0 && j >= 0 && i < kGrid && j < kGrid && in[i * kGrid + j];
          any = any || v;
          all = all && v;
        }
      out[x * kGrid + y] = k >= 0 ? any : all;
    }
  return out;
}

cells grid_combine(const cells& a, const cells& b, combine_op op) {
  cells out(a.size());
  for (size_t i = 0; i < a.size(); ++i) switch (op) {
      case combine_op::and_: out[i] = a[i] && b[i]; break;
      case combine_op::and_not: out[i] = a[i] && !b[i]; break;
      case combine_op::or_: out[i] = a[i] || b[i]; break;
      case combine_op::xor_: out[i] = a[i] != b[i]; break;
    }
  return out;
}

TEST(LayerAlgebra, RandomManhattanSetsMatchTheUnitGrid) {
  // Figures keep 6 cells off the grid's border, so growing by up to 4
  // never reaches past it and shrinking sees the same outside as the grid.
  const combine_op ops[] = {combine_op::and_, combine_op::and_not, combine_op::or_, combine_op::xor_};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto some_rects = [&] {
      std::vector<sla_ring> rs;
      int n = 2 + int(rng() % 7);
      for (int i = 0; i < n; ++i) {
        int x = 6 + int(rng() % 30), y = 6 + int(rng() % 30);
        rs.push_back(rect(x, y, x + 1 + int(rng() % (kGrid - 6 - x)), y + 1 + int(rng() % (kGrid - 6 - y))));
      }
      return rs;
    };
    layer a = verify::merge(some_rects()), b = verify::merge(some_rects());
    cells ga = cells_of(a), gb = cells_of(b);
    int k = int(rng() % 9) - 4;
    combine_op op = ops[rng() % 4];
    SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(k) + " op " + std::to_string(int(op)));
    layer sized = verify::size(a, k);
    EXPECT_EQ(cells_of(sized), grid_size(ga, k));
    EXPECT_EQ(cells_of(combine(sized, b, op)), grid_combine(grid_size(ga, k), gb, op));
    // Growing then shrinking by as much closes the gaps narrower than twice the amount.
    int g = 1 + int(rng() % 3);
    EXPECT_EQ(cells_of(verify::size(verify::size(combine(a, b, op), g), -g)),
              grid_size(grid_size(grid_combine(ga, gb, op), g), -g));
  }
}

std::vector<sla_ring> random_rects(std::mt19937& rng, int margin) {
  std::vector<sla_ring> rs;
  const int n = 2 + int(rng() % 7);
  for (int i = 0; i < n; ++i) {
    const int x = margin + int(rng() % (kGrid - 2 * margin - 2)), y = margin + int(rng() % (kGrid - 2 * margin - 2));
    rs.push_back(rect(x, y, x + 1 + int(rng() % (kGrid - margin - x - 1)), y + 1 + int(rng() % (kGrid - margin - y - 1))));
  }
  return rs;
}

TEST(LayerAlgebra, GrowthTowardASecondLayerMatchesTheUnitGrid) {
  // A cell is blocked when it is the first layer's, or lies within the
  // amount of both layers and is not the second's.
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    const layer a = verify::merge(random_rects(rng, 6)), b = verify::merge(random_rects(rng, 6));
    const int k = 1 + int(rng() % 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + " amount " + std::to_string(k));
    const cells ga = cells_of(a), gb = cells_of(b);
    const cells near_both = grid_combine(grid_size(ga, k), grid_size(gb, k), combine_op::and_);
    EXPECT_EQ(cells_of(verify::grown_toward(a, b, k)),
              grid_combine(ga, grid_combine(near_both, gb, combine_op::and_not), combine_op::or_));
  }
  const layer a = verify::merge({rect(0, 0, 4, 4)});
  EXPECT_EQ(cells_of(verify::grown_toward(a, layer{}, 3)), cells_of(a));
  EXPECT_EQ(cells_of(verify::grown_toward(a, a, 0)), cells_of(a));
}

bool cell_at(const cells& c, int x, int y) { return x >= 0 && y >= 0 && x < kGrid && y < kGrid && c[x * kGrid + y]; }

// The bands the boundary's unit pieces sweep: a cell lies in a grown band
// when, looking back along one of the four directions, a boundary between
// an inside and an outside cell lies less than k cells behind it; in a
// shrunk band when such a boundary lies less than k cells ahead of it
// within the inside.
cells grid_edge_bands(const cells& in, int k) {
  cells out(in.size(), false);
  const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (int x = 0; x < kGrid; ++x)
    for (int y = 0; y < kGrid; ++y)
      for (const auto& d : dirs)
        for (int i = 0; i < std::abs(k); ++i) {
          const int px = x - i * d[0], py = y - i * d[1];
          const bool band = k > 0 ? cell_at(in, px - d[0], py - d[1]) && !cell_at(in, px, py)
                                  : cell_at(in, x + i * d[0], y + i * d[1]) &&
                                        !cell_at(in, x + (i + 1) * d[0], y + (i + 1) * d[1]);
          if (band) out[x * kGrid + y] = true;
        }
  return out;
}

TEST(LayerAlgebra, EdgeSizingOfRandomManhattanSetsMatchesTheUnitGrid) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    const layer a = verify::merge(random_rects(rng, 6));
    const int k = rng() % 2 ? 1 + int(rng() % 4) : -1 - int(rng() % 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(k));
    EXPECT_EQ(cells_of(verify::size_edges(a, k)), grid_edge_bands(cells_of(a), k));
  }
  // A square's edges grown: four bars with the corners left out.
  const layer bars = verify::size_edges(verify::merge({rect(0, 0, 10, 10)}), 2);
  EXPECT_EQ(bars.figures.size(), 4u);
  EXPECT_EQ(static_cast<long long>(area2(bars)), 2 * 4 * 20);
}

TEST(LayerAlgebra, OneSizingRequestServesSeveralOperations) {
  // Two squares overlapping by 5 x 5, handed over unmerged.
  const std::vector<sla_ring> input = {rect(0, 0, 10, 10), rect(5, 5, 15, 15)};
  const layer merged = verify::merge(input);
  layer grown, shrunk, edges, each;
  verify::laGrow({{2, false, false, &grown}, {-1, false, false, &shrunk}, {1, true, false, &edges},
                  {2, false, true, &each}, {3, false, false, nullptr}},
                 input);
  EXPECT_TRUE(combine(grown, verify::size(merged, 2), combine_op::xor_).empty());
  EXPECT_TRUE(combine(shrunk, verify::size(merged, -1), combine_op::xor_).empty());
  EXPECT_TRUE(combine(edges, verify::size_edges(merged, 1), combine_op::xor_).empty());
  // Sized one by one, the squares stay two figures of 14 x 14 that overlap.
  ASSERT_EQ(each.figures.size(), 2u);
  EXPECT_EQ(static_cast<long long>(area2(each)), 2 * 2 * 14 * 14);
  EXPECT_TRUE(combine(verify::merge(each.figures), grown, combine_op::xor_).empty());
}

// The polygon core's sizing entry: polygons read through its callback,
// sized by the engine, handed back as the union's polygons.
struct polygon_feed {
  std::vector<sla_ring> in, out;
  size_t next = 0;
  int fail_at = -1;  // the read that refuses, or none
};
bool feed_read(void* c, int* layer, int* count, const sla_point** v) {
  auto* f = static_cast<polygon_feed*>(c);
  if (int(f->next) == f->fail_at) return false;
  *layer = 0;
  *count = f->next < f->in.size() ? int(f->in[f->next].size()) : 0;
  if (*count) *v = f->in[f->next++].data();
  return true;
}
bool feed_write(void* c, int count, const sla_point* v) {
  static_cast<polygon_feed*>(c)->out.emplace_back(v, v + count);
  return true;
}

TEST(LayerAlgebra, ThePolygonCoreSizesThroughTheEngine) {
  polygon_feed none{{rect(0, 0, 10, 10)}};
  const sla_grow_fn before = sla_grow_hook;
  sla_grow_hook = nullptr;
  EXPECT_FALSE(slaGrowPolygons(feed_read, &none, feed_write, &none, 100, 2));
  EXPECT_TRUE(none.out.empty());
  install_polygon_sizing_hooks();
  struct row {
    std::string what;
    std::vector<sla_ring> in;
    int32_t amount;
    std::vector<box> out;  // the bounds of the polygons handed back, sorted
  };
  const row rows[] = {
      {"a 10 x 10 square grown by 2 is 14 x 14", {rect(0, 0, 10, 10)}, 2, {{-2, -2, 12, 12}}},
      {"shrunk by half its smaller side a bar vanishes", {rect(0, 0, 4, 10)}, -2, {}},
      {"two overlapping squares grow as their union", {rect(0, 0, 10, 10), rect(5, 5, 15, 15)}, 1, {{-1, -1, 16, 16}}},
      {"squares 3 apart grown by 1 stay two", {rect(0, 0, 10, 10), rect(13, 0, 23, 10)}, 1,
       {{-1, -1, 11, 11}, {12, -1, 24, 11}}},
      {"squares 3 apart grown by 2 join", {rect(0, 0, 10, 10), rect(13, 0, 23, 10)}, 2, {{-2, -2, 25, 12}}},
      {"a clockwise square grows all the same", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, 2, {{-2, -2, 12, 12}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    polygon_feed f{r.in};
    EXPECT_TRUE(slaGrowPolygons(feed_read, &f, feed_write, &f, 100, r.amount));
    std::vector<box> got;
    for (const sla_ring& p : f.out) got.push_back(verify::bounds(p));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, r.out);
    // What it hands back is the engine's own sizing of the layer.
    layer sized;
    verify::laGrow({{r.amount, false, false, &sized}}, r.in);
    EXPECT_TRUE(combine(verify::merge(f.out), sized, combine_op::xor_).empty());
  }
  // A refused read stops it before anything is handed out.
  polygon_feed refused{{rect(0, 0, 10, 10), rect(20, 0, 30, 10)}};
  refused.fail_at = 1;
  EXPECT_FALSE(slaGrowPolygons(feed_read, &refused, feed_write, &refused, 100, 1));
  EXPECT_TRUE(refused.out.empty());
  sla_grow_hook = before;
}

// What a pen makes of a union of rectangles, reckoned on its own: each
// rectangle grown by a convex pen is the hull of the pen at its corners,
// and growing a union is the union of the grown parts.
layer rects_grown_by_pen(const std::vector<sla_ring>& rects, const std::vector<sla_point>& pen) {
  std::vector<sla_ring> hulls;
  for (const sla_ring& r : rects) {
    std::vector<sla_point> pts;
    for (const sla_point& c : r)
      for (const sla_point& k : pen) pts.push_back({c.x + k.x, c.y + k.y});
    // Gift wrapping: from the lowest point, always the point with every other on its left.
    std::sort(pts.begin(), pts.end(), [](sla_point a, sla_point b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    sla_ring hull;
    sla_point at = pts.front();
    do {
      hull.push_back(at);
      sla_point next = pts[0].x == at.x && pts[0].y == at.y ? pts[1] : pts[0];
      for (const sla_point& c : pts) {
        const long long t = (long long)(next.x - at.x) * (c.y - at.y) - (long long)(next.y - at.y) * (c.x - at.x);
        const long long far = (long long)(c.x - at.x) * (c.x - at.x) + (long long)(c.y - at.y) * (c.y - at.y) -
                              (long long)(next.x - at.x) * (next.x - at.x) - (long long)(next.y - at.y) * (next.y - at.y);
        if (t < 0 || (t == 0 && far > 0)) next = c;
      }
      at = next;
    } while ((at.x != hull.front().x || at.y != hull.front().y) && hull.size() <= pts.size());
    hulls.push_back(hull);
  }
  return verify::merge(hulls);
}

TEST(LayerAlgebra, PenSizingMatchesTheHullsOfRandomRectangles) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    const std::vector<sla_ring> rects = random_rects(rng, 8);
    const layer a = verify::merge(rects);
    const int k = 1 + int(rng() % 6);
    const int choices[] = {4, 6, 8, 12};
    const int sides = choices[rng() % 4];
    SCOPED_TRACE("seed " + std::to_string(seed) + " size " + std::to_string(k) + " sides " + std::to_string(sides));
    const std::vector<sla_point> pen = verify::regular_pen(k, sides);
    ASSERT_EQ(pen.size(), size_t(sides));
    const layer grown = verify::sized_by_pen(a, pen, true);
    EXPECT_TRUE(combine(grown, rects_grown_by_pen(rects, pen), combine_op::xor_).empty());
    // A square pen grows as the Manhattan sizing does, and shrinks so too.
    const cells ga = cells_of(a);
    EXPECT_EQ(cells_of(verify::sized_by_pen(a, verify::regular_pen(k % 4 + 1, 4), true)), grid_size(ga, k % 4 + 1));
    EXPECT_EQ(cells_of(verify::sized_by_pen(a, verify::regular_pen(k % 4 + 1, 4), false)), grid_size(ga, -(k % 4 + 1)));
    // Within a tub: grown only where the tub lies; the layer itself stays.
    const layer tub = verify::merge(random_rects(rng, 4));
    const cells within = grid_combine(ga, grid_combine(grid_size(ga, k % 4 + 1), cells_of(tub), combine_op::and_),
                                      combine_op::or_);
    EXPECT_EQ(cells_of(verify::size_within(a, tub, k % 4 + 1, 4)), within);
  }
  // Eight sides cut a grown square's corners at 45 degrees.
  const layer octagon = verify::size_within(verify::merge({rect(0, 0, 100, 100)}), verify::merge({rect(-50, -50, 150, 150)}), 20, 8);
  ASSERT_EQ(octagon.figures.size(), 1u);
  EXPECT_EQ(verify::boundary_edges(octagon).size(), 8u);
  EXPECT_TRUE(only_octilinear(octagon));
  EXPECT_EQ(bounds_of(octagon), (box{-20, -20, 120, 120}));
}

// Each figure's cells run on or back along the longer side of its bounds.
cells grid_stretch(const layer& l, int k) {
  cells out(kGrid * kGrid, false);
  for (const sla_ring& f : l.figures) {
    const cells own = cells_of(layer{{f}});
    const box b = verify::bounds(f);
    const bool along_x = b.x2 - b.x1 >= b.y2 - b.y1;
    for (int x = 0; x < kGrid; ++x)
      for (int y = 0; y < kGrid; ++y) {
        bool any = false, all = true;
        for (int i = -std::abs(k); i <= std::abs(k); ++i) {
          const bool v = along_x ? cell_at(own, x + i, y) : cell_at(own, x, y + i);
          any = any || v, all = all && v;
        }
        if (k > 0 ? any : all) out[x * kGrid + y] = true;
      }
  }
  return out;
}

TEST(LayerAlgebra, StretchedFiguresOfRandomSetsMatchTheUnitGrid) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    const layer a = verify::merge(random_rects(rng, 6));
    const int k = rng() % 2 ? 1 + int(rng() % 4) : -1 - int(rng() % 4);
    SCOPED_TRACE("seed " + std::to_string(seed) + " stretch " + std::to_string(k));
    EXPECT_EQ(cells_of(verify::stretch(a, k)), grid_stretch(a, k));
  }
  // A 10 x 4 bar runs on by 3 at both ends and keeps its width.
  const layer bar = verify::stretch(verify::merge({rect(0, 0, 10, 4)}), 3);
  EXPECT_EQ(bounds_of(bar), (box{-3, 0, 13, 4}));
}

TEST(LayerAlgebra, TheBackgroundOfACell) {
  const box cell{0, 0, 100, 50};
  const layer grown = verify::background(cell, 5, false), halo = verify::background(cell, 5, true);
  EXPECT_EQ(bounds_of(grown), (box{-5, -5, 105, 55}));
  EXPECT_EQ(static_cast<long long>(area2(grown)), 2 * 110 * 60);
  EXPECT_EQ(static_cast<long long>(area2(halo)), 2 * (110 * 60 - 100 * 50));
  EXPECT_TRUE(verify::background(cell, 0, true).empty());
  EXPECT_TRUE(verify::background(box{}, 5, false).empty());
}

// The cells that no path of empty cells (side by side) joins to the
// grid's border.
cells grid_enclosed(const cells& in) {
  cells reached(in.size(), false);
  std::vector<int> todo;
  for (int i = 0; i < kGrid; ++i)
    for (int v : {i * kGrid, i * kGrid + kGrid - 1, i, (kGrid - 1) * kGrid + i})
      if (!in[size_t(v)] && !reached[size_t(v)]) reached[size_t(v)] = true, todo.push_back(v);
  while (!todo.empty()) {
    const int v = todo.back();
    todo.pop_back();
    const int x = v / kGrid, y = v % kGrid;
    const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= kGrid || n[1] >= kGrid) continue;
      const size_t w = size_t(n[0] * kGrid + n[1]);
      if (!in[w] && !reached[w]) reached[w] = true, todo.push_back(int(w));
    }
  }
  cells out(in.size());
  for (size_t i = 0; i < in.size(); ++i) out[i] = !in[i] && !reached[i];
  return out;
}

TEST(LayerAlgebra, HolesOfRandomFramesMatchTheUnitGrid) {
  for (unsigned seed = 1; seed <= 100; ++seed) {
    std::mt19937 rng(seed);
    // Frames (a rectangle less one inside it) and bars across them.
    std::vector<sla_ring> figures;
    const int frames = 1 + int(rng() % 4), bars = int(rng() % 4);
    for (int i = 0; i < frames; ++i) {
      const int x = 1 + int(rng() % 30), y = 1 + int(rng() % 30);
      const int w = 5 + int(rng() % (kGrid - 2 - x - 4)), h = 5 + int(rng() % (kGrid - 2 - y - 4));
      const int t = 1 + int(rng() % 2);
      const layer frame = combine(verify::merge({rect(x, y, x + w, y + h)}),
                                  verify::merge({rect(x + t, y + t, x + w - t, y + h - t)}), combine_op::and_not);
      figures.insert(figures.end(), frame.figures.begin(), frame.figures.end());
    }
    for (int i = 0; i < bars; ++i) {
      const int x = 1 + int(rng() % 40), y = 1 + int(rng() % 40);
      figures.push_back(rng() % 2 ? rect(x, y, x + 1 + int(rng() % (kGrid - 1 - x)), y + 1)
                                  : rect(x, y, x + 1, y + 1 + int(rng() % (kGrid - 1 - y))));
    }
    const layer l = verify::merge(figures);
    const cells grid = cells_of(l), enclosed = grid_enclosed(grid);
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(cells_of(verify::shapes(l, verify::shape_op::holes)), enclosed);
    EXPECT_EQ(cells_of(verify::shapes(l, verify::shape_op::no_holes)), grid_combine(grid, enclosed, combine_op::or_));
    cells outside = grid;
    outside.flip();
    EXPECT_EQ(cells_of(verify::complement(l, {0, 0, kGrid, kGrid})), outside);
    // The figures with holes are those that enclose a cell of the grid.
    const layer holed = verify::shapes(l, verify::shape_op::holed);
    for (const sla_ring& f : l.figures) {
      const bool has = std::any_of(holed.figures.begin(), holed.figures.end(), [&](const sla_ring& g) {
        return g.size() == f.size() &&
               std::equal(g.begin(), g.end(), f.begin(), [](const sla_point& p, const sla_point& q) {
                 return p.x == q.x && p.y == q.y;
               });
      });
      const cells own = cells_of(layer{{f}});
      const cells inside = grid_enclosed(own);
      EXPECT_EQ(has, std::find(inside.begin(), inside.end(), true) != inside.end());
    }
  }
}

TEST(LayerAlgebra, FiguresChosenByTheirShape) {
  // A rectangle, an L, a frame with an island in its hole, and a square
  // turned by 45 degrees.
  const layer frame = combine(verify::merge({rect(40, 0, 60, 20)}), verify::merge({rect(44, 4, 56, 16)}),
                              combine_op::and_not);
  std::vector<sla_ring> figures = frame.figures;
  figures.push_back(rect(0, 0, 10, 4));
  figures.push_back({{20, 0}, {30, 0}, {30, 3}, {23, 3}, {23, 10}, {20, 10}});
  figures.push_back(rect(48, 8, 52, 12));
  figures.push_back({{80, 0}, {85, 5}, {80, 10}, {75, 5}});
  const layer l = verify::merge(figures);
  ASSERT_EQ(l.figures.size(), 5u);
  struct row {
    verify::shape_op op;
    size_t figures;
    long long area;
  };
  const row rows[] = {
      {verify::shape_op::rectangles, 2, 40 + 16},
      {verify::shape_op::polygons, 3, (30 + 21) + (400 - 144) + 50},
      {verify::shape_op::holed, 1, 400 - 144},
      {verify::shape_op::holes, 1, 144 - 16},
      {verify::shape_op::no_holes, 4, 40 + 51 + 400 + 50},  // the island is under the filled frame
  };
  for (const row& r : rows) {
    SCOPED_TRACE(int(r.op));
    const layer chosen = verify::shapes(l, r.op);
    EXPECT_EQ(chosen.figures.size(), r.figures);
    EXPECT_EQ(static_cast<long long>(area2(chosen)), 2 * r.area);
  }
}

TEST(LayerAlgebra, BoundaryEdgesCancelSlitsAndJoinCollinearPieces) {
  // A frame: its hole comes back joined by a slit, which is no boundary.
  layer frame = combine(verify::merge({rect(0, 0, 30, 30)}), verify::merge({rect(10, 10, 20, 20)}), combine_op::and_not);
  ASSERT_EQ(frame.figures.size(), 1u);
  std::vector<verify::edge> edges = verify::boundary_edges(frame);
  EXPECT_EQ(edges.size(), 8u);
  long long perimeter = 0;
  for (const verify::edge& e : edges) perimeter += std::abs(e.q.x - e.p.x) + std::abs(e.q.y - e.p.y);
  EXPECT_EQ(perimeter, 4 * 30 + 4 * 10);
}

// Tiles of a layer: trapezoids with vertical sides at the scan positions
// that cover the layer exactly, each as wide as its two bounding edges
// allow.
TEST(LayerAlgebra, TilesCoverTheLayerExactly) {
  auto tile_boxes = [](const layer& l) {
    std::vector<box> out;
    for (const sla_ring& t : verify::extTileLayer(l)) out.push_back(verify::bounds(t));
    std::sort(out.begin(), out.end());
    return out;
  };
  struct row {
    std::string what;
    layer in;
    std::vector<box> tiles;
  };
  const row rows[] = {
      {"a square is one tile", verify::merge({rect(0, 0, 10, 10)}), {{0, 0, 10, 10}}},
      {"an L is two, split where its upper side steps", verify::merge({rect(0, 0, 30, 10), rect(0, 0, 10, 30)}),
       {{0, 0, 10, 30}, {10, 0, 30, 10}}},
      {"a frame is four: the band across its hole is two",
       combine(verify::merge({rect(0, 0, 30, 30)}), verify::merge({rect(10, 10, 20, 20)}), combine_op::and_not),
       {{0, 0, 10, 30}, {10, 0, 20, 10}, {10, 20, 20, 30}, {20, 0, 30, 30}}},
      {"a triangle's slanted side bounds one tile", verify::merge({{{0, 0}, {20, 0}, {0, 20}}}), {{0, 0, 20, 20}}},
      {"apart figures tile apart", verify::merge({rect(0, 0, 10, 10), rect(0, 20, 10, 30)}),
       {{0, 0, 10, 10}, {0, 20, 10, 30}}},
      {"an empty layer has none", layer{}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(tile_boxes(r.in), r.tiles);
  }
  // Seeded layouts of rectangles and 45-degree figures: the tiles, each
  // with vertical sides, add up to the layer's area and unite into it.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const check_oracle::layout cell = check_oracle::generate(seed, 150);
    for (const std::vector<sla_ring>* figures : {&cell.m1, &cell.poly}) {
      const layer l = verify::merge(*figures);
      const std::vector<sla_ring> tiles = verify::extTileLayer(l);
      __int128 sum = 0;
      for (const sla_ring& t : tiles) {
        ASSERT_EQ(t.size(), 4u);
        EXPECT_EQ(t[0].x, t[3].x);
        EXPECT_EQ(t[1].x, t[2].x);
        EXPECT_LT(t[0].x, t[1].x);
        EXPECT_GE(t[3].y, t[0].y);
        EXPECT_GE(t[2].y, t[1].y);
        sum += verify::twice_area(t);
      }
      EXPECT_TRUE(sum == area2(l));
      EXPECT_TRUE(combine(verify::merge(tiles), l, combine_op::xor_).empty());
    }
  }
}

}  // namespace
