// Polygon probes of a found path become rectangles: the rectangle over the
// side the path arrives through, reaching to the nearest facing edge.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "geometry/shape.h"
#include "maze_fixture.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/slant_geometry.h"
#include "route/maze/track_assignment.h"

namespace {

class polygon_to_rect_test : public maze_test {
 protected:
  // An L-shaped polygon probe, counter-clockwise: wide at the bottom
  // (0..100 x 0..50), narrow on the left above (0..50 x 50..100).
  static probe_typ* l_polygon() {
    probe_typ* q = make_probe(POLY, DIR_N, 0, 0, 100, 100);
    const std::vector<std::pair<std::array<int32_t, 2>, int>> ring = {
        {{0, 0}, DIR_E}, {{100, 0}, DIR_N}, {{100, 50}, DIR_W}, {{50, 50}, DIR_N}, {{50, 100}, DIR_W}, {{0, 100}, DIR_S}};
    polypt_typ** tail = &q->polypts;
    for (const auto& [p, d] : ring) {
      polypt_typ* pt = rtrprb_alloc_polypt(nullptr);
      pt->x = p[0], pt->y = p[1], pt->dir = static_cast<uint8_t>(d), pt->next = nullptr;
      *tail = pt;
      tail = &pt->next;
    }
    return q;
  }
  static std::array<int32_t, 4> box(const probe_typ* p) { return {p->xlo, p->ylo, p->xhi, p->yhi}; }
};

TEST_F(polygon_to_rect_test, ThePolygonBecomesTheRectangleOverTheChildsSideUpToTheNearestFacingEdge) {
  struct cover_case {
    const char* name;
    int32_t xlo, xhi;
    std::array<int32_t, 4> expected;
  };
  // A child leaving the polygon to the south below x = xlo..xhi.
  const cover_case cases[] = {
      {"under the low part", 60, 90, {60, 0, 90, 50}},
      {"under the tall part", 10, 40, {10, 0, 40, 100}},
  };
  for (const cover_case& c : cases) {
    SCOPED_TRACE(c.name);
    probe_typ* root = make_probe(RECT, DIR_N, 0, -300, 100, -200);
    root->psource = nullptr;
    probe_typ* q = l_polygon();
    q->psource = root;
    probe_typ* child = make_probe(RECT, DIR_S, c.xlo, -100, c.xhi, -1);
    child->psource = q;
    maze.target_probe = nullptr;
    ASSERT_EQ(rtrtk_polygon_to_rect(child), 0);
    EXPECT_EQ(q->kind(), RECT);
    EXPECT_EQ(q->polypts, nullptr);
    EXPECT_EQ(box(q), c.expected);
  }
}

// A parallelogram leaning at 45 degrees, counter-clockwise: bottom edge from
// (0,0) to (100,100), top edge from (100,150) down to (0,50).  The path
// leaves it northward across its slanted top; the rectangle that covers the
// top may only reach as far west as the bottom edge lets it, x = 50, and a
// trapezoid child whose slanted base sat on the top edge is narrowed with it,
// its slanted sides moving in along with the west side.
TEST_F(polygon_to_rect_test, AChildAcrossASlantedEdgeGetsACoverInsideThePolygon) {
  struct slant_case {
    const char* name;
    int kind;
    uint32_t bits;
    std::array<int32_t, 4> child, child_after;
  };
  const slant_case cases[] = {
      {"rectangle above the top", RECT, 0, {0, 151, 100, 300}, {0, 151, 100, 300}},
      {"trapezoid with its base on the top", TZOID, probe_flags::TPBaseP45, {0, 51, 100, 300}, {50, 101, 100, 300}},
      {"trapezoid with slanted base and lead", TZOID, probe_flags::TPBaseP45 | probe_flags::TPLeadN45, {0, 51, 100, 300}, {50, 101, 100, 250}},
  };
  for (const slant_case& c : cases) {
    SCOPED_TRACE(c.name);
    probe_typ* root = make_probe(RECT, DIR_N, 0, -300, 100, -200);
    root->psource = nullptr;
    probe_typ* q = make_probe(POLY, DIR_N, 0, 0, 100, 150);
    const std::vector<std::pair<std::array<int32_t, 2>, int>> ring = {
        {{0, 0}, DIR_NE}, {{100, 100}, DIR_N}, {{100, 150}, DIR_SW}, {{0, 50}, DIR_S}};
    polypt_typ** tail = &q->polypts;
    for (const auto& [p, d] : ring) {
      polypt_typ* pt = rtrprb_alloc_polypt(nullptr);
      pt->x = p[0], pt->y = p[1], pt->dir = static_cast<uint8_t>(d), pt->next = nullptr;
      *tail = pt;
      tail = &pt->next;
    }
    q->psource = root;
    probe_typ* child = make_probe(c.kind, DIR_N, c.child[0], c.child[1], c.child[2], c.child[3], c.bits);
    child->psource = q;
    maze.target_probe = nullptr;
    ASSERT_EQ(rtrtk_polygon_to_rect(child), 0);
    EXPECT_EQ(q->kind(), RECT);
    EXPECT_EQ(box(q), (std::array<int32_t, 4>{50, 100, 100, 150}));
    EXPECT_EQ(box(child), c.child_after);
    EXPECT_GE(child->xpt, child->xlo);
  }
}

TEST_F(polygon_to_rect_test, APolygonHeadHoldingTheTargetPointShrinksToThatPoint) {
  probe_typ* q = l_polygon();
  q->psource = nullptr;
  maze.target_probe = q;
  maze.target_x = 20, maze.target_y = 80;
  ASSERT_EQ(rtrtk_polygon_to_rect(q), 0);
  EXPECT_EQ(box(q), (std::array<int32_t, 4>{20, 80, 20, 80}));
  // A target point outside the polygon fails the tracking.
  probe_typ* r = l_polygon();
  r->psource = nullptr;
  maze.target_probe = r;
  maze.target_x = 80, maze.target_y = 80;
  EXPECT_EQ(rtrtk_polygon_to_rect(r), 1);
}

TEST_F(polygon_to_rect_test, ALineIsMovedOntoTheNearestEdgeAndAMisdirectedLineFails) {
  probe_typ* q = l_polygon();
  // One unit below the bottom edge, outside, running east: moved onto it.
  int32_t x1 = 10, y1 = -1, x2 = 30, y2 = -1;
  int dir = DIR_E;
  EXPECT_EQ(rtrtk_line_on_poly_boundary(&x1, &y1, &x2, &y2, &dir, DIR_S, q), 1);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(y2, 0);
  // A line whose direction does not match its points.
  x1 = 10, y1 = 0, x2 = 30, y2 = 0, dir = DIR_W;
  EXPECT_EQ(rtrtk_line_on_poly_boundary(&x1, &y1, &x2, &y2, &dir, DIR_S, q), 0);
}

// A polygon probe of many points is judged by all of them: a square 0..1000
// whose bottom edge carries 70 points and whose top edge has a narrow notch
// reaching down into a rectangle held inside the square otherwise.  The
// notch's points come after the seventieth.
TEST_F(polygon_to_rect_test, EveryPointOfALongPolygonCountsInTheRelationOfTwoProbes) {
  probe_typ* q = make_probe(POLY, DIR_N, 0, 0, 1000, 1000);
  std::vector<std::array<int32_t, 2>> ring;
  for (int i = 0; i < 70; ++i) ring.push_back({i * 10, 0});
  for (const std::array<int32_t, 2>& p : std::vector<std::array<int32_t, 2>>{
           {1000, 0}, {1000, 1000}, {510, 1000}, {510, 500}, {490, 500}, {490, 1000}, {0, 1000}})
    ring.push_back(p);
  polypt_typ** tail = &q->polypts;
  for (const auto& p : ring) {
    polypt_typ* pt = rtrprb_alloc_polypt(nullptr);
    pt->x = p[0], pt->y = p[1], pt->dir = 0, pt->next = nullptr;
    *tail = pt;
    tail = &pt->next;
  }
  probe_typ* inner = make_probe(RECT, DIR_N, 400, 400, 600, 600);
  EXPECT_TRUE(rtrprb_point_outside(q, 500, 700)) << "inside the notch";
  EXPECT_FALSE(rtrprb_point_outside(q, 450, 700));
  EXPECT_EQ(probe_relation(q, inner), 2) << "the notch cuts into the rectangle: they overlap";
  probe_typ* clear = make_probe(RECT, DIR_N, 100, 100, 300, 300);
  EXPECT_EQ(probe_relation(q, clear), 4) << "a rectangle away from the notch lies inside";
}

}  // namespace
