/*
 * Checks the geometry behind editing a polygon's outline by hand: placing a click on a border,
 * reshaping the outline along a drawn path, sliding a border, and refusing path vertices that
 * would cross. Rings are vertex vectors without a repeated first point, and border i runs from
 * vertex i to the next, the last one closing the ring. Most cases sit in tables whose first field
 * names the case in a failure message. Expected outlines are compared as text, so the starting
 * vertex and the direction matter as well as the shape.
 */
#include "geometry/polygon_borders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Counter-clockwise with y pointing up, so border 0 is the bottom, 1 the right side, 2 the top and
// 3 the left side. The edge numbers in the tables rely on this.
sla_ring square() { return {{0, 0}, {100, 0}, {100, 100}, {0, 100}}; }

// The shoelace sum, left doubled so that it stays a whole number: the square gives 20000. Dropping
// the sign makes the result independent of the ring's direction.
int64_t twice_area(const sla_ring& r) {
  int64_t a = 0;
  for (size_t i = 0; i < r.size(); ++i)
    a += static_cast<int64_t>(r[i].x) * r[(i + 1) % r.size()].y - static_cast<int64_t>(r[(i + 1) % r.size()].x) * r[i].y;
  return std::llabs(a);
}

std::string text(const sla_ring& r) {
  std::string s;
  for (const sla_point& p : r) s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

struct click_case {
  const char* what;
  int32_t x, y;
  sla_point a, b, want;
};

// The 50 in the tie row is |dx| + |dy|: 40 + 10 to the first end and 30 + 20 to the second. In a
// straight line the ends are about 41.2 and 36.1 away.
TEST(PolygonBorders, AClickMovesOntoTheBorderOrItsNearerEnd) {
  const click_case cases[] = {
      {"foot inside an upright border", 103, 40, {100, 0}, {100, 100}, {100, 40}},
      {"foot inside a diagonal border", 10, 0, {0, 0}, {100, 100}, {5, 5}},
      {"beyond the far end", 104, 130, {100, 0}, {100, 100}, {100, 100}},
      {"before the first end", 97, -9, {100, 0}, {100, 100}, {100, 0}},
      // The foot (15, 15) lies beyond the segment; both ends are 50 away.
      {"a tie takes the second end", 40, -10, {0, 0}, {10, 10}, {10, 10}},
  };
  for (const click_case& c : cases) {
    const sla_point p = click_on_border(c.x, c.y, c.a, c.b);
    EXPECT_EQ(p.x, c.want.x) << c.what;
    EXPECT_EQ(p.y, c.want.y) << c.what;
  }
}

struct reshape_case {
  const char* what;
  std::vector<sla_point> path;
  int begin_edge, end_edge;
  std::vector<sla_ring> want;
};

// Each outline starts at the path's last point. In the last case the walk from (70, 100) to (0,
// 100) would cross the path at (30, 100), which rules out that side.
TEST(PolygonBorders, APathBetweenBordersLeavesTheOutlinesToKeep) {
  const reshape_case cases[] = {
      // Inside: both areas stay candidates, the one walking round first.
      {"notch drawn inside", {{30, 0}, {30, 50}, {70, 50}, {70, 0}}, 0, 0,
       {{{70, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {30, 0}, {30, 50}, {70, 50}},
        {{70, 0}, {70, 50}, {30, 50}, {30, 0}}}},
      {"straight cut across", {{0, 40}, {100, 40}}, 3, 1,
       {{{100, 40}, {100, 100}, {0, 100}, {0, 40}}, {{100, 40}, {0, 40}, {0, 0}, {100, 0}}}},
      // Outside: the outline holding the other, so the polygon grows.
      {"bump drawn outside", {{100, 30}, {150, 30}, {150, 70}, {100, 70}}, 1, 1,
       {{{100, 70}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 30}, {150, 30}, {150, 70}}}},
      // The walk round one side crosses the path: only the other stands.
      {"path leaving through the top", {{30, 0}, {30, 150}, {70, 100}}, 0, 2,
       {{{70, 100}, {30, 150}, {30, 0}, {100, 0}, {100, 100}}}},
  };
  for (const reshape_case& c : cases) {
    const reshape_choice got = choose_reshaped(square(), c.path, reshape_outlines(square(), c.path, c.begin_edge, c.end_edge));
    // Stops here on a wrong count, because the loop below indexes the candidates by the expected
    // size.
    ASSERT_EQ(got.candidates.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(text(got.candidates[i]), text(c.want[i])) << c.what;
  }
}

TEST(PolygonBorders, APathRoundTheOutsideTakesInWhatItGoesRound) {
  // Out through the bottom, round the right side and in through the top.
  const std::vector<sla_point> path{{50, 0}, {50, -20}, {120, -20}, {120, 120}, {50, 120}, {50, 100}};
  const reshape_choice got = choose_reshaped(square(), path, reshape_outlines(square(), path, 0, 2));
  ASSERT_EQ(got.candidates.size(), 1u);
  // The path spans 120 by 140, less a 50 by 20 corner above and below the square's left half:
  // 16800 - 2000 = 14800, doubled. Comparing the area leaves the starting vertex open.
  EXPECT_EQ(twice_area(got.candidates[0]), 2 * (120 * 140 - 2 * 50 * 20));
}

struct move_case {
  const char* what;
  sla_ring ring;
  int edge;
  int32_t dx, dy;
  bool ok;
  sla_ring want;
};

// Only the drag's share across the border counts, so (20, 7) moves an upright border by 20.
// Upright and level borders stretch or shorten their neighbours; the diagonal one keeps its old
// ends (100, 0) and (0, 100) as corners, and two short borders join them to the moved ones. A move
// that flattens or inverts the ring is refused.
TEST(PolygonBorders, ABorderMovesParallelToItself) {
  const sla_ring triangle{{0, 0}, {100, 0}, {0, 100}};
  const move_case cases[] = {
      {"upright border, the drag's other share dropped", square(), 1, 20, 7, true,
       {{0, 0}, {120, 0}, {120, 100}, {0, 100}}},
      {"the start border: the last border starts the outline", square(), 0, 5, -10, true,
       {{0, 100}, {0, -10}, {100, -10}, {100, 100}}},
      {"diagonal border along the other diagonal", triangle, 1, 10, 10, true,
       {{0, 0}, {100, 0}, {110, 10}, {10, 110}, {0, 100}}},
      {"pushed inwards: the neighbours shortened", square(), 1, -40, 3, true, {{0, 0}, {60, 0}, {60, 100}, {0, 100}}},
      {"pushed onto the opposite border", square(), 1, -100, 0, false, {}},
      {"no move", square(), 2, 0, 0, true, square()},
      {"pushed through the opposite border", square(), 1, -150, 0, false, {}},
      {"an all-angle border", sla_ring{{0, 0}, {100, 30}, {0, 100}}, 0, 0, 10, false, {}},
  };
  for (const move_case& c : cases) {
    sla_ring got;
    EXPECT_EQ(move_ring_border(c.ring, c.edge, c.dx, c.dy, &got), c.ok) << c.what;
    // A refused move says nothing about the output ring, so it is compared only on success.
    if (c.ok) EXPECT_EQ(text(got), text(c.want)) << c.what;
  }
}

// With a reach of 5, the border at x = 60 moved by 37 lands at 97 and is drawn on to the corner at
// 100, giving 40. Moved by 30 it is 10 short and stays. The diagonal border on x + y = 110 lands
// at 102 and is taken to the corners' line at 100, a move of -5 each way.
TEST(PolygonBorders, AMovedBorderLinesUpWithANearbyCorner) {
  // An L: the notch's corner (100, 50) and the outer corners at 0 and 100.
  const sla_ring ell{{0, 0}, {100, 0}, {100, 50}, {60, 50}, {60, 100}, {0, 100}};
  const sla_ring cut_triangle{{0, 0}, {100, 0}, {100, 10}, {10, 100}, {0, 100}};
  struct row {
    const char* what;
    sla_ring ring;
    int edge;
    int32_t cx, cy;
    int32_t want_x, want_y;
  };
  const row rows[] = {
      {"upright border 3 short of the outer side", ell, 3, 37, 0, 40, 0},
      {"upright border too far from any corner", ell, 3, 30, 0, 30, 0},
      {"its own ends do not hold it", ell, 3, 2, 0, 2, 0},
      {"level border 4 short of the notch", ell, 4, 0, -46, 0, -50},
      {"diagonal border a step off the corners' line", cut_triangle, 2, -4, -4, -5, -5},
      {"an all-angle border", sla_ring{{0, 0}, {100, 30}, {0, 100}}, 0, 0, 3, 0, 3},
  };
  for (const row& r : rows) {
    // The move is both input and output of the call, so it works on copies of the row's values.
    int32_t cx = r.cx, cy = r.cy;
    align_border_move(r.ring, r.edge, 5, &cx, &cy);
    EXPECT_EQ(cx, r.want_x) << r.what;
    EXPECT_EQ(cy, r.want_y) << r.what;
  }
}

// A drag exactly along the border has no share across it and falls to a fixed side: west for an
// upright border, south for a level one, south-east or south-west for the diagonals. Any other
// slope has no push direction.
TEST(PolygonBorders, PushDirectionFollowsTheBorderAndTheDrag) {
  struct row {
    sla_point a, b;
    int32_t dx, dy;
    int want;
  };
  const row rows[] = {
      {{0, 0}, {0, 10}, 0, 5, kPushW},    {{0, 0}, {0, 10}, 1, 0, kPushE},   {{0, 0}, {10, 0}, 3, 0, kPushS},
      {{0, 0}, {10, 0}, 0, 1, kPushN},    {{0, 0}, {10, 10}, 4, 4, kPushSE}, {{0, 0}, {10, 10}, -1, 1, kPushNW},
      {{10, 0}, {0, 10}, -1, 1, kPushSW}, {{10, 0}, {0, 10}, 2, 1, kPushNE}, {{0, 0}, {10, 3}, 1, 1, kPushNone},
  };
  for (const row& r : rows) EXPECT_EQ(border_push_direction(r.a, r.b, r.dx, r.dy), r.want);
}

// Arguments are the last position that fitted, the wanted one, the constraint and the fit test.
// The constraint shapes the result too, which is why y comes back as 0 from a drag to (100, 25).
// The stop is exact: 37 fits and 38 does not.
TEST(PolygonBorders, ADragStopsAtTheLastPositionThatFits) {
  const auto upright = [](sla_point p) { return sla_point{p.x, 0}; };
  const auto fits_to_37 = [](sla_point p) { return p.x <= 37; };
  sla_point got = qualify_position({0, 0}, {100, 25}, upright, fits_to_37);
  EXPECT_EQ(got.x, 37);
  EXPECT_EQ(got.y, 0);
  got = qualify_position({0, 0}, {30, 9}, upright, fits_to_37);
  EXPECT_EQ(got.x, 30);
  // Nothing fits: the last qualified position stays.
  got = qualify_position({0, 0}, {100, 0}, upright, [](sla_point p) { return p.x <= 0; });
  EXPECT_EQ(got.x, 0);
}

}  // namespace

namespace {

// The new segment runs from the path's last vertex to the candidate. From (100, 100) to (50, -50)
// it meets the first segment near x = 67 and is refused, while ending on the path's first vertex
// is allowed, so that an outline can be closed. Touching an inner segment is refused just like
// crossing it.
TEST(PolygonBorders, AVertexThatWouldCrossThePathIsRefused) {
  const std::vector<sla_point> hook = {{0, 0}, {100, 0}, {100, 100}};
  const std::vector<sla_point> square_path = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  struct vertex_case {
    const char* what;
    std::vector<sla_point> path;
    sla_point p;
    bool legal;
  } cases[] = {
      {"the first vertex takes anything but itself", {{0, 0}}, {50, 50}, true},
      {"the first vertex again", {{0, 0}}, {0, 0}, false},
      {"the last vertex again", hook, {100, 100}, false},
      {"back along the last segment", hook, {100, 50}, false},
      {"on along the last segment", hook, {100, 150}, true},
      {"across the first segment", hook, {50, -50}, false},
      {"touching the first segment at a vertex", hook, {0, 0}, true},
      {"touching an inner segment", square_path, {100, 50}, false},
      {"across an inner segment", square_path, {150, 50}, false},
      {"closing on the first vertex", square_path, {0, 0}, true},
      {"clear of the path", square_path, {-50, 50}, true},
  };
  for (const vertex_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(legal_vertex(c.path, c.p), c.legal);
  }
}

}  // namespace
