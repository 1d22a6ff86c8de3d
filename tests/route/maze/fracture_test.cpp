// Fracturing probes around obstacles: the pieces and the probe left keep
// exactly the space of the probe before, and the pieces stay clear of the
// obstacle grown by the gap.  Checked against a raster of the same region.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <cstdlib>
#include <utility>
#include <vector>

#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "maze_fixture.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/slant_geometry.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "rules/via_grid.h"
#include "runtime/layout_mode.h"

namespace {
using namespace probe_flags;

bool inside(const probe_typ* p, int32_t x, int32_t y) {
  if (p->dead()) return false;
  int32_t xs[4], ys[4];
  const int n = probe_vertices(p, xs, ys);
  return point_in_outline(xs, ys, n, x, y);
}

class fracture_test : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    maze.child_head = maze.child_tail = nullptr;
  }
  std::vector<probe_typ*> pieces() const {
    std::vector<probe_typ*> v;
    for (probe_typ* q = maze.child_head; q; q = q->nextProbe()) v.push_back(q);
    return v;
  }
};

struct fracture_case {
  const char* name;
  int kind, dir;
  uint32_t bits;
  box_typ probe, obstacle;
  int32_t gap;
  int side;
  int pieces;
  // The pieces keep clear of the obstacle across the probe's direction
  // (x for N and S, y for E and W, both for side 0; the diagonal coordinate
  // for slant strips).
};

TEST_F(fracture_test, PiecesAndTheProbeLeftCoverTheProbeExactlyAndPiecesKeepClear) {
  const fracture_case cases[] = {
      {"rect north", RECT, DIR_N, 0, {0, 0, 100, 120}, {40, 50, 55, 70}, 5, 1, 2},
      {"rect east", RECT, DIR_E, 0, {0, 0, 120, 100}, {50, 10, 70, 30}, 3, 3, 2},
      {"rect both axes, box inside", RECT, DIR_N, 0, {0, 0, 100, 100}, {40, 40, 60, 60}, 0, 0, 4},
      {"rect, obstacle wider than the probe", RECT, DIR_N, 0, {20, 0, 60, 100}, {0, 50, 100, 60}, 2, 1, 0},
      {"rect, obstacle at the left edge", RECT, DIR_S, 0, {0, 0, 100, 100}, {-20, 40, 10, 60}, 0, 2, 1},
      {"trapezoid north, rising lead", TZOID, DIR_N, TPLeadP45, {0, 0, 60, 120}, {20, 90, 30, 100}, 0, 1, 2},
      {"trapezoid north, both slants", TZOID, DIR_N, TPLeadN45 | TPBaseP45, {0, 0, 50, 150}, {10, 60, 20, 70}, 0, 1, 2},
      {"trapezoid west", TZOID, DIR_W, TPLeadN45, {0, 0, 120, 50}, {10, 20, 20, 30}, 0, 4, 2},
      {"slant strip north, positive", SLNT, DIR_N, SPP45Dir, {0, 0, 120, 40}, {50, 10, 60, 20}, 0, 1, 2},
      {"slant strip east, negative", SLNT, DIR_E, SPN45Dir, {0, 0, 40, 120}, {10, 50, 20, 60}, 0, 3, 2},
  };
  for (const fracture_case& c : cases) {
    SCOPED_TRACE(c.name);
    maze.child_head = maze.child_tail = nullptr;
    probe_typ* p = make_probe(c.kind, c.dir, c.probe.xlo, c.probe.ylo, c.probe.xhi, c.probe.yhi, c.bits);
    probe_typ* before = make_probe(c.kind, c.dir, c.probe.xlo, c.probe.ylo, c.probe.xhi, c.probe.yhi, c.bits);
    before->next = nullptr;
    shape_typ obstacle;
    obstacle.set(c.obstacle.xlo, c.obstacle.ylo, c.obstacle.xhi, c.obstacle.yhi);
    obstacle.setShapeKind(RECTANGLE);
    const int n = rtrfr_fracture_probe(p, &obstacle, nullptr, c.gap, c.side, false);
    EXPECT_EQ(n, c.pieces);
    std::vector<probe_typ*> made = pieces();
    ASSERT_EQ(static_cast<int>(made.size()), n);
    const box_typ g{c.obstacle.xlo - c.gap, c.obstacle.ylo - c.gap, c.obstacle.xhi + c.gap, c.obstacle.yhi + c.gap};
    for (int32_t y = c.probe.ylo - 2; y <= c.probe.yhi + 2; ++y) {
      for (int32_t x = c.probe.xlo - 2; x <= c.probe.xhi + 2; ++x) {
        int covered = inside(p, x, y) ? 1 : 0;
        for (probe_typ* q : made) {
          if (!inside(q, x, y)) continue;
          ++covered;
          bool clash;
          if (c.kind == SLNT) {
            const bool pos = (c.bits & SPP45Dir) != 0;
            const long long v = pos ? y - x : x + y;
            const long long lo = pos ? g.ylo - g.xhi : g.xlo + g.ylo, hi = pos ? g.yhi - g.xlo : g.xhi + g.yhi;
            clash = v >= lo && v <= hi;
          } else if (c.side == 1 || c.side == 2) {
            clash = x >= g.xlo && x <= g.xhi;
          } else if (c.side == 3 || c.side == 4) {
            clash = y >= g.ylo && y <= g.yhi;
          } else {
            clash = x >= g.xlo && x <= g.xhi && y >= g.ylo && y <= g.yhi;
          }
          ASSERT_FALSE(clash) << "piece meets the obstacle at " << x << "," << y;
        }
        ASSERT_EQ(covered, inside(before, x, y) ? 1 : 0) << "at " << x << "," << y;
      }
    }
    for (probe_typ* q : made) EXPECT_EQ(q->kind() == RECT, (q->pflags & kSlantBits) == 0);
    rtrprb_free_probe(before);
  }
}

TEST_F(fracture_test, ASlantStripIsCutAtATrapezoidsSlantedOutlineNotItsBox) {
  // A north strip rising at 45 degrees, y - x from -260 to 0, and a
  // trapezoid obstacle whose corners span y - x from -140 to -80 (its box
  // would reach -40).
  probe_typ* p = make_probe(SLNT, DIR_N, 0, 0, 300, 40, SPP45Dir);
  shape_typ t;
  t.setShapeKind(TRAPEZOID);
  t.setDir(DIR_N);
  encode_trapezoid(&t, {100, 0}, {100, 20}, {140, 0}, {140, 60}, true);
  ASSERT_EQ(rtrfr_fracture_probe(p, &t, nullptr, 0, DIR_N, false), 2);
  auto range = [](const probe_typ* q) {
    probe_point c[4];
    probe_corners(q, c);
    int32_t lo = c[0].y - c[0].x, hi = lo;
    for (const probe_point& k : c) lo = std::min(lo, k.y - k.x), hi = std::max(hi, k.y - k.x);
    return std::pair<int32_t, int32_t>{lo, hi};
  };
  EXPECT_EQ(range(p), (std::pair<int32_t, int32_t>{-140, -80}));
  std::vector<std::pair<int32_t, int32_t>> pieces_range;
  for (probe_typ* q : pieces()) pieces_range.push_back(range(q));
  std::sort(pieces_range.begin(), pieces_range.end());
  EXPECT_EQ(pieces_range, (std::vector<std::pair<int32_t, int32_t>>{{-260, -141}, {-79, 0}}));
}

TEST_F(fracture_test, AShortTrapezoidPieceBecomesARectangle) {
  // A north trapezoid with a rising lead, cut near its left end: the left
  // piece is 5 wide and 55 tall, still long enough; a piece that is wider
  // than it is long cannot keep its slant and comes out as a rectangle.
  probe_typ* p = make_probe(TZOID, DIR_N, 0, 0, 100, 40, TPLeadP45);
  shape_typ obstacle;
  obstacle.set(60, 0, 70, 10);
  rtrfr_fracture_probe(p, &obstacle, nullptr, 0, 1, false);
  std::vector<probe_typ*> made = pieces();
  ASSERT_EQ(made.size(), 2u);
  for (probe_typ* q : made) {
    const bool long_enough = q->yhi - q->ylo >= q->xhi - q->xlo;
    EXPECT_EQ(q->kind(), long_enough ? TZOID : RECT) << q->xlo << ".." << q->xhi;
  }
}

TEST_F(fracture_test, AViaProbeIsCutIntoPiecesAroundTheObstacleAndDies) {
  probe_typ* v = make_probe(RECT, DIR_NONE, 0, 0, 100, 100);
  v->zlo = 1, v->zhi = 2;
  shape_typ obstacle;
  obstacle.set(30, 40, 60, 70);
  obstacle.setShapeKind(RECTANGLE);
  const int n = rtrfr_fracture_via(v, &obstacle, 30, 40, 60, 70, nullptr);
  EXPECT_EQ(n, 4);
  EXPECT_TRUE(v->dead());
  std::vector<probe_typ*> made = pieces();
  for (int32_t y = 0; y <= 100; ++y)
    for (int32_t x = 0; x <= 100; ++x) {
      int covered = 0;
      for (probe_typ* q : made) covered += inside(q, x, y) ? 1 : 0;
      const bool under = x >= 30 && x <= 60 && y >= 40 && y <= 70;
      ASSERT_EQ(covered, under ? 0 : 1) << x << "," << y;
    }
  // A box that misses the probe leaves it alone.
  probe_typ* w = make_probe(RECT, DIR_NONE, 0, 0, 100, 100);
  obstacle.set(200, 200, 300, 300);
  EXPECT_EQ(rtrfr_fracture_via(w, &obstacle, 200, 200, 300, 300, nullptr), 0);
  EXPECT_FALSE(w->dead());
}

TEST_F(fracture_test, AViaProbeAlongADiagonalWireKeepsItsPiecesOffTheWire) {
  // A 45-degree wire from (0, 0) to (1000, 1000), 20 wide, its box grown by
  // a margin of 30; the via probe covers the whole square.
  shape_typ wire;
  wire.setShapeKind(PATH);
  wire.setDir(DIR_NE);
  wire.xpt = 0, wire.ypt = 0, wire.xsize = 1000, wire.ysize = 1000;
  wire.diameter = 20;
  wire.set(-40, -40, 1040, 1040);
  probe_typ* v = make_probe(RECT, DIR_NONE, 0, 0, 1000, 1000);
  v->zlo = 1, v->zhi = 2;
  const int n = rtrfr_frac_via_rect_by_45diag(v, &wire, {-30, -30, 1030, 1030}, nullptr);
  EXPECT_GT(n, 1);
  EXPECT_TRUE(v->dead());
  long long area = 0;
  for (probe_typ* q : pieces()) {
    // Every corner of a piece lies farther from the centre line than the
    // half width.
    const int32_t xs[4] = {q->xlo, q->xhi, q->xhi, q->xlo}, ys[4] = {q->ylo, q->ylo, q->yhi, q->yhi};
    for (int i = 0; i < 4; ++i) EXPECT_GT(std::abs(ys[i] - xs[i]) * 0.7071, 10.0) << q->xlo << "," << q->ylo;
    area += static_cast<long long>(q->xhi - q->xlo + 1) * (q->yhi - q->ylo + 1);
  }
  // The pieces leave room for vias beside the wire: a fair share of the square.
  EXPECT_GT(area, 1000LL * 1000 / 4);
}

// A probe that is to hold a via is cut down to the via grid; one with no
// grid line inside dies, except in a hard attempt of an IC design, which
// takes it off the grid and pays for that once.
TEST_F(fracture_test, AViaProbeIsCutToTheViaGridOrDies) {
  struct grid_case {
    const char* what;
    box_typ probe;
    bool ic;
    int attempt_mode;
    int result;
    box_typ after;
    int cost;  // after two calls
  };
  const grid_case cases[] = {
      {"on the grid already", {100, 100, 300, 300}, false, 1, 0, {100, 100, 300, 300}, 0},
      {"cut in to the grid lines", {50, 50, 350, 250}, false, 1, 0, {100, 100, 300, 200}, 0},
      {"between grid lines", {110, 110, 190, 400}, false, 3, 1, {110, 110, 190, 400}, 0},
      {"between grid lines, IC design", {110, 110, 190, 400}, true, 1, 1, {110, 110, 190, 400}, 0},
      {"between grid lines, hard IC attempt", {110, 110, 190, 400}, true, 3, 0, {110, 110, 190, 400}, 7},
  };
  set_via_grid(100, nullptr, grid_axis::kBoth, 0);
  route_costs.off_grid = 7;
  for (const grid_case& c : cases) {
    SCOPED_TRACE(c.what);
    ic_mode_flag = c.ic;
    route_attempt.attempt_mode = c.attempt_mode;
    probe_typ* p = make_probe(RECT, DIR_N, c.probe.xlo, c.probe.ylo, c.probe.xhi, c.probe.yhi);
    int cost = 0;
    EXPECT_EQ(via_grid_probe(p, nullptr, &cost), c.result);
    EXPECT_EQ(p->dead(), c.result == 1);
    if (c.result == 0) EXPECT_EQ(via_grid_probe(p, nullptr, &cost), 0);
    EXPECT_EQ(cost, c.cost);
    EXPECT_EQ(std::make_tuple(p->xlo, p->ylo, p->xhi, p->yhi),
              std::make_tuple(c.after.xlo, c.after.ylo, c.after.xhi, c.after.yhi));
  }
  ic_mode_flag = false;
  route_attempt.attempt_mode = 1;
  reset_grids();
}

// A slanted probe cut to the via grid is cut again wherever its slanted
// sides moved a bound off the grid: what is left lies on the grid, inside
// the probe as it was, or the probe dies.
TEST_F(fracture_test, ASlantedViaProbeEndsWithItsBoxOnTheViaGrid) {
  struct slant_case {
    int kind, dir;
    uint32_t bits;
    box_typ box;
  };
  const slant_case cases[] = {
      {TZOID, DIR_N, TPLeadP45, {5, 0, 230, 505}},       {TZOID, DIR_N, TPLeadN45 | TPBaseN45, {5, 7, 160, 620}},
      {TZOID, DIR_E, TPBaseP45, {3, 12, 540, 215}},       {TZOID, DIR_W, TPLeadN45, {-95, -10, 333, 177}},
      {SLNT, DIR_N, SPP45Dir, {7, 3, 420, 390}},          {SLNT, DIR_E, SPN45Dir, {-40, 6, 380, 412}},
      {TZOID, DIR_S, TPLeadP45 | TPBaseP45, {11, 9, 260, 480}},
  };
  set_via_grid(50, nullptr, grid_axis::kBoth, 0);
  int kept = 0;
  for (const slant_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " dir " << c.dir << " bits " << c.bits);
    probe_typ* p = make_probe(c.kind, c.dir, c.box.xlo, c.box.ylo, c.box.xhi, c.box.yhi, c.bits);
    int cost = 0;
    if (via_grid_probe(p, nullptr, &cost) != 0) {
      EXPECT_TRUE(p->dead());
      continue;
    }
    for (const int32_t v : {p->xlo, p->ylo, p->xhi, p->yhi}) EXPECT_EQ(((v % 50) + 50) % 50, 0) << v;
    EXPECT_GE(p->xlo, c.box.xlo);
    EXPECT_GE(p->ylo, c.box.ylo);
    EXPECT_LE(p->xhi, c.box.xhi);
    EXPECT_LE(p->yhi, c.box.yhi);
    ++kept;
  }
  EXPECT_GE(kept, 5) << "probes long enough for a via keep it";
  reset_grids();
}

}  // namespace
