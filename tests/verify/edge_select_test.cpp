#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "check_oracle.h"
#include "verify/edge_select.h"
#include "verify/layer_algebra.h"

namespace edge_select_test {

using check_oracle::rect;
using verify::edge;
using verify::edge_relation;
using verify::layer;

constexpr int kGrid = 24;

// Unit cells covered by rectangles on the grid.
struct cells {
  bool on[kGrid + 2][kGrid + 2] = {};
  bool covers(int x, int y) const { return x >= 0 && y >= 0 && x < kGrid && y < kGrid && on[x][y]; }
};

struct drawn {
  std::vector<sla_ring> rings;
  cells grid;
};

drawn random_rects(std::mt19937& rng, int count) {
  drawn d;
  std::uniform_int_distribution<int> at(0, kGrid - 1), side(1, 8);
  for (int i = 0; i < count; ++i) {
    const int x = at(rng), y = at(rng), x2 = std::min(kGrid, x + side(rng)), y2 = std::min(kGrid, y + side(rng));
    d.rings.push_back(rect(x, y, x2, y2));
    for (int cx = x; cx < x2; ++cx)
      for (int cy = y; cy < y2; ++cy) d.grid.on[cx][cy] = true;
  }
  return d;
}

// A unit step of an edge: where it starts and which way it runs.
using step = std::tuple<int, int, int, int>;

std::set<step> steps_of(const std::vector<edge>& edges) {
  std::set<step> out;
  for (const edge& e : edges) {
    const int dx = (e.q.x > e.p.x) - (e.q.x < e.p.x), dy = (e.q.y > e.p.y) - (e.q.y < e.p.y);
    EXPECT_TRUE(dx == 0 || dy == 0);
    for (int x = e.p.x, y = e.p.y; x != e.q.x || y != e.q.y; x += dx, y += dy) out.insert({x, y, dx, dy});
  }
  return out;
}

// The cell on a step's inner side (its left) and on its outer side.
void sides(const step& s, int& ix, int& iy, int& ox, int& oy) {
  const auto [x, y, dx, dy] = s;
  if (dx > 0) ix = x, iy = y, ox = x, oy = y - 1;
  else if (dx < 0) ix = x - 1, iy = y - 1, ox = x - 1, oy = y;
  else if (dy > 0) ix = x - 1, iy = y, ox = x, oy = y;
  else ix = x, iy = y - 1, ox = x - 1, oy = y - 1;
}

// How the grid reads a step against a layer: covered on both sides
// inside, on neither outside, on the inner side only coincident, on the
// outer only butting.
bool grid_accepts(edge_relation r, const step& s, const cells& l) {
  int ix, iy, ox, oy;
  sides(s, ix, iy, ox, oy);
  const bool in = l.covers(ix, iy), out = l.covers(ox, oy);
  switch (r) {
    case edge_relation::inside: return in && out;
    case edge_relation::outside: return !in && !out;
    case edge_relation::coincident: return in && !out;
    case edge_relation::butting: return !in && out;
    case edge_relation::over: return in;
    case edge_relation::not_over: return !in;
    case edge_relation::enclosing: return true;
  }
  return false;
}

TEST(EdgeSelection, StretchesAgainstALayerMatchTheUnitGrid) {
  const edge_relation kinds[] = {edge_relation::inside,     edge_relation::outside, edge_relation::over,
                                 edge_relation::not_over,   edge_relation::butting, edge_relation::coincident};
  std::mt19937 rng(105);
  for (int layout = 0; layout < 100; ++layout) {
    SCOPED_TRACE(layout);
    const drawn main_drawn = random_rects(rng, 6), other_drawn = random_rects(rng, 6), third_drawn = random_rects(rng, 4);
    const layer main = verify::merge(main_drawn.rings), other = verify::merge(other_drawn.rings),
                third = verify::merge(third_drawn.rings);
    const std::set<step> all = steps_of(verify::boundary_edges(main));
    for (edge_relation r : kinds) {
      SCOPED_TRACE(int(r));
      std::set<step> expected;
      for (const step& s : all)
        if (grid_accepts(r, s, other_drawn.grid)) expected.insert(s);
      EXPECT_EQ(steps_of(verify::edges_related(main, {{r, &other}})), expected);
    }
    // Two relations hold at once where each holds.
    std::set<step> both;
    for (const step& s : all)
      if (grid_accepts(edge_relation::over, s, other_drawn.grid) &&
          grid_accepts(edge_relation::not_over, s, third_drawn.grid))
        both.insert(s);
    EXPECT_EQ(steps_of(verify::edges_related(main, {{edge_relation::over, &other}, {edge_relation::not_over, &third}})),
              both);
  }
}

std::set<std::tuple<int, int, int, int>> ends_of(const std::vector<edge>& edges) {
  std::set<std::tuple<int, int, int, int>> out;
  for (const edge& e : edges) out.insert({e.p.x, e.p.y, e.q.x, e.q.y});
  return out;
}

TEST(EdgeSelection, CutsOnTheDiagonalsLandOnTheNearestUnit) {
  // A diamond over the square 0..15: its lower right edge leaves the
  // square at (15, 5), its upper left one enters it at (5, 15), its lower
  // left lies within; the upper right only touches the square's corner.
  const layer diamond({{{10, 0}, {20, 10}, {10, 20}, {0, 10}}});
  const layer square({rect(0, 0, 15, 15)});
  const std::set<std::tuple<int, int, int, int>> over = {{10, 0, 15, 5}, {5, 15, 0, 10}, {0, 10, 10, 0}};
  EXPECT_EQ(ends_of(verify::edges_related(diamond, {{edge_relation::over, &square}})), over);
  const std::set<std::tuple<int, int, int, int>> rest = {{15, 5, 20, 10}, {20, 10, 10, 20}, {10, 20, 5, 15}};
  EXPECT_EQ(ends_of(verify::edges_related(diamond, {{edge_relation::not_over, &square}})), rest);
  // Two diagonals cross half-way between units: the rising edge of the
  // triangle leaves the other (below x + y = 11) at 5.5, taken as 6; its
  // left side runs along the other's, the same way, and counts as over.
  const layer wedge({{{0, 0}, {10, 10}, {0, 10}}});
  const layer below({{{0, 0}, {11, 0}, {0, 11}}});
  const std::set<std::tuple<int, int, int, int>> cut = {{0, 0, 6, 6}, {1, 10, 0, 10}, {0, 10, 0, 0}};
  EXPECT_EQ(ends_of(verify::edges_related(wedge, {{edge_relation::over, &below}})), cut);
}

TEST(EdgeSelection, AnglesInEachMode) {
  struct row {
    sla_point p, q;
    double mode1, mode2, mode3, mode4;
  };
  const row rows[] = {
      {{0, 0}, {10, 0}, 0, 0, 90, 90},         {{0, 0}, {0, -10}, 90, 90, 0, 0},
      {{5, 5}, {0, 0}, 45, 45, 45, 45},        {{0, 0}, {10, -10}, 45, -45, -45, 45},
  };
  for (const row& r : rows) {
    const edge e{r.p, r.q, 0};
    EXPECT_EQ(verify::edge_angle(e, 1), r.mode1);
    EXPECT_EQ(verify::edge_angle(e, 2), r.mode2);
    EXPECT_EQ(verify::edge_angle(e, 3), r.mode3);
    EXPECT_EQ(verify::edge_angle(e, 4), r.mode4);
  }
  // Rising at 2 in 1: 63.43 against x, 26.57 against y.
  const edge steep{{0, 0}, {-1, -2}, 0};
  EXPECT_NEAR(verify::edge_angle(steep, 2), 63.4349, 1e-4);
  EXPECT_NEAR(verify::edge_angle(steep, 3), 26.5651, 1e-4);
}

TEST(EdgeSelection, AnEdgeLayerGrownIsABandPerEdge) {
  // The bar's two short sides, grown on their outer sides by 2.
  const layer bar({rect(0, 0, 10, 3)});
  verify::range shortest;
  shortest.has_upper = true, shortest.upper_inclusive = true, shortest.upper = 3;
  const layer ends = verify::edge_selection(bar, verify::edges_by_length(bar, shortest, false), false);
  ASSERT_TRUE(ends.edge_layer);
  ASSERT_EQ(ends.edges.size(), 2u);
  const layer grown = verify::size_edges(ends, 2);
  ASSERT_EQ(grown.figures.size(), 2u);
  std::set<std::tuple<int, int, int, int>> boxes;
  for (const sla_ring& f : grown.figures) {
    const verify::box b = verify::bounds(f);
    boxes.insert({b.x1, b.y1, b.x2, b.y2});
  }
  const std::set<std::tuple<int, int, int, int>> expected = {{-2, 0, 0, 3}, {10, 0, 12, 3}};
  EXPECT_EQ(boxes, expected);
}

}  // namespace edge_select_test
