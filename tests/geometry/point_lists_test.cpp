/*
 * Checks the polygon routines that work on linked chains of points, together with the segment,
 * distance and ring predicates on plain coordinates. Polygons are written as coordinate pairs,
 * turned into heap chains by ring() and, where a routine returns a chain, read back through
 * points_of() for comparison in exact order. A chain ends in null and does not repeat its first
 * point; the closing edge from last to first is implied. The tests own the chains they build and
 * the ones they receive, and release them once compared, so an output variable can serve several
 * calls in turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "geometry/area_points.h"
#include "geometry/box.h"
#include "geometry/point_lists.h"
#include "geometry/polygon_chains.h"
#include "geometry/shape.h"
#include "runtime/run_flags.h"
#include "support/capture.h"

namespace {

// Builds a chain in the order of the pairs and hands it to the caller, who frees it. An empty list
// gives null. The first point must not be repeated at the end.
point_typ* ring(const std::vector<std::pair<int32_t, int32_t>>& v) {
  point_typ* head = nullptr;
  point_typ* tail = nullptr;
  for (auto& p : v) {
    point_typ* n = new_point();
    n->x = p.first, n->y = p.second;
    // Passing the tail along keeps head and tail in step and avoids the long-chain warning that
    // AppendWithoutTailWarnsFromAHundredPoints provokes.
    chain_point_in_order(&head, &tail, n, true);
  }
  return head;
}

// Copies the coordinates without freeing the chain; a null chain gives an empty vector.
std::vector<std::pair<int32_t, int32_t>> points_of(const point_typ* list) {
  std::vector<std::pair<int32_t, int32_t>> v;
  for (; list; list = list->next) v.emplace_back(list->x, list->y);
  return v;
}

// The rows aim at the places where counting edge crossings goes wrong: points on an edge or a
// vertex, and points level with a vertex or a horizontal edge. At y = 12 the notch cuts the square
// back to x = 16, so 15 is inside and 17 outside.
TEST(PointLists, PointInPolygonCodes) {
  // A square with a 45-degree notch on its right side.
  point_typ* r = ring({{0, 0}, {20, 0}, {20, 8}, {16, 12}, {20, 16}, {20, 20}, {0, 20}});
  struct row {
    int32_t x, y;
    int code;
  } rows[] = {
      {5, 5, PIP_INSIDE},  {25, 5, PIP_OUTSIDE}, {-1, 10, PIP_OUTSIDE},
      {10, 0, PIP_BORDER},                       // on a horizontal edge
      {0, 10, PIP_BORDER},                       // on a vertical edge
      {20, 20, PIP_BORDER},                      // on a vertex
      {18, 10, PIP_BORDER},                      // on a 45-degree edge
      {17, 12, PIP_OUTSIDE}, {15, 12, PIP_INSIDE},  // level with the notch's vertex
      {-5, 20, PIP_OUTSIDE}, {-5, 0, PIP_OUTSIDE},  // level with horizontal edges
      {10, 8, PIP_INSIDE},                          // level with a vertex, counted once
  };
  for (auto& t : rows) EXPECT_EQ(point_in_polygon(t.x, t.y, r), t.code) << t.x << "," << t.y;
  // An edge of any other slope.
  point_typ* tri = ring({{0, 0}, {30, 10}, {0, 20}});
  // The lower edge rises 1 in 3, so at x = 15 it passes exactly through y = 5; one unit up or down
  // must already change the code.
  EXPECT_EQ(point_in_polygon(15, 5, tri), PIP_BORDER);
  EXPECT_EQ(point_in_polygon(15, 6, tri), PIP_INSIDE);
  EXPECT_EQ(point_in_polygon(15, 4, tri), PIP_OUTSIDE);
  point_typ* pts = ring({{5, 5}, {10, 0}, {25, 5}});
  // The relation sums up the whole list: (5, 5) is inside, (10, 0) on the border and (25, 5)
  // outside. One point outside decides the second half of the result, even with a border point
  // present.
  EXPECT_EQ(point_list_relation(r, pts), RELATION_INSIDE_OUTSIDE);
  point_typ* on = ring({{5, 5}, {10, 0}});
  EXPECT_EQ(point_list_relation(r, on), RELATION_INSIDE_BORDER);
  EXPECT_TRUE(all_inside_or_on(point_list_relation(r, on)));
  free_point_chain(r), free_point_chain(tri), free_point_chain(pts), free_point_chain(on);
}

// With y pointing up, the first ring goes up its left side and is clockwise. A positive distance
// grows the polygon and a negative one shrinks it whichever way the ring runs, and the result
// keeps the ring's circulation.
TEST(PointLists, CirculationAndOffset) {
  point_typ* cw = ring({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  point_typ* ccw = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  EXPECT_EQ(left_most(cw), CIRCULATION_CW);
  EXPECT_EQ(left_most(ccw), CIRCULATION_CCW);
  point_typ* out = nullptr;
  ASSERT_TRUE(offset_polygon(cw, 1, &out));
  // From the offset of the second vertex to that of the first.
  EXPECT_EQ(points_of(out), (std::vector<std::pair<int32_t, int32_t>>{{-1, 11}, {11, 11}, {11, -1}, {-1, -1}}));
  free_point_chain(out);
  ASSERT_TRUE(offset_polygon(cw, -1, &out));
  EXPECT_EQ(points_of(out), (std::vector<std::pair<int32_t, int32_t>>{{1, 9}, {9, 9}, {9, 1}, {1, 1}}));
  free_point_chain(out);
  ASSERT_TRUE(offset_polygon(ccw, 1, &out));
  EXPECT_EQ(points_of(out), (std::vector<std::pair<int32_t, int32_t>>{{11, -1}, {11, 11}, {-1, 11}, {-1, -1}}));
  free_point_chain(out);
  // A distance of 0 is refused rather than answered with a copy, so there is no chain to free
  // after this call.
  EXPECT_FALSE(offset_polygon(cw, 0, &out));
  // An L grows by one on every side; its concave corner moves diagonally.
  point_typ* l = ring({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
  ASSERT_TRUE(offset_polygon(l, 1, &out));
  EXPECT_EQ(points_of(out),
            (std::vector<std::pair<int32_t, int32_t>>{{21, -1}, {21, 11}, {11, 11}, {11, 21}, {-1, 21}, {-1, -1}}));
  free_point_chain(out);
  // A slanted corner: the outline's moved edges meet.
  point_typ* tri = ring({{0, 0}, {10, 0}, {0, 10}});
  ASSERT_TRUE(offset_polygon(tri, 2, &out));
  auto v = points_of(out);
  ASSERT_EQ(v.size(), 3u);
  // Index 2 belongs to the first vertex, as the output starts at the second. The other two corners
  // are not compared: they lie on the slanted edge moved to x + y = 10 + 2 * sqrt(2), about 12.83,
  // and so have no whole coordinates.
  EXPECT_EQ(v[2], (std::pair<int32_t, int32_t>{-2, -2}));
  free_point_chain(out);
  free_point_chain(cw), free_point_chain(ccw), free_point_chain(l), free_point_chain(tri);
}

// A point inside the hull is dropped, but points all on one line are kept and come back sorted
// from end to end. Four copies of one point have no hull and give -1.
TEST(PointLists, ConvexHull) {
  struct row {
    std::vector<std::pair<int32_t, int32_t>> in;
    int count;
    std::vector<std::pair<int32_t, int32_t>> hull;
  } rows[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}}, 4, {{10, 0}, {10, 10}, {0, 10}, {0, 0}}},
      {{{0, 0}, {3, 3}, {1, 1}, {2, 2}}, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {{{4, 4}, {4, 4}, {4, 4}, {4, 4}}, -1, {}},
  };
  for (auto& r : rows) {
    // The routine counts its points from 1, so the array has one extra element and index 0 stays
    // unused.
    std::vector<point_typ> a(r.in.size() + 1);
    for (size_t i = 0; i < r.in.size(); ++i) a[i + 1].x = r.in[i].first, a[i + 1].y = r.in[i].second;
    point_typ* hull = nullptr;
    int n = find_convex_hull(a.data(), &hull, static_cast<int>(r.in.size()));
    EXPECT_EQ(n, r.count);
    if (n > 0) {
      EXPECT_EQ(points_of(hull), r.hull);
    }
    free_point_chain(hull);
  }
}

TEST(PointLists, CollinearPointsAndCrossingEdges) {
  // Repeated points, points along an axis, along a diagonal and along any
  // other slope go; corners stay.
  point_typ* r = ring({{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {6, 12}, {2, 14}, {0, 14}, {0, 7}});
  point_typ* tail = nullptr;
  int removed = 0;
  // Of nine points four go: both copies of (5, 0), then (6, 12) on the slope from (10, 10) to (2,
  // 14), and (0, 7), which lies on the closing edge. The ring is therefore treated as closed.
  int n = remove_collinear_points(&r, &tail, 0, &removed);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(removed, 4);
  EXPECT_EQ(points_of(r), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {10, 0}, {10, 10}, {2, 14}, {0, 14}}));
  // The former last point (0, 7) is gone, so the tail has to come back as the new last one, (0,
  // 14).
  EXPECT_EQ(tail->y, 14);
  free_point_chain(r);
  // Two edges whose dx * dy agree but that are not collinear stay.
  point_typ* kink = ring({{0, 0}, {1, 2}, {3, 3}, {3, 10}});
  // The steps (1, 2) and (2, 1) have the same product 2 but different slopes. A null tail is
  // accepted.
  n = remove_collinear_points(&kink, nullptr, 0, &removed);
  EXPECT_EQ(n, 4);
  free_point_chain(kink);

  point_typ* touching = ring({{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}});
  EXPECT_EQ(check_polygon_crossing_edges(touching), 0);  // edges meet only at an end point
  point_typ* bowtie = ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  EXPECT_EQ(check_polygon_crossing_edges(bowtie), 1);
  free_point_chain(touching), free_point_chain(bowtie);
}

// Exactly 100 points in the chain stay silent and 101 give one warning, so the limit is on the
// points present before the append.
TEST(PointLists, AppendWithoutTailWarnsFromAHundredPoints) {
  for (int count : {100, 101}) {
    point_typ* head = nullptr;
    point_typ* tail = nullptr;
    for (int i = 0; i < count; ++i) {
      point_typ* p = new_point();
      chain_point_in_order(&head, &tail, p, true);
    }
    // Capturing starts only after the chain is built, so the count covers just the one append
    // without a tail.
    output_capture cap;
    chain_point_in_order(&head, nullptr, new_point(), true);
    std::string out = cap.out();
    size_t warnings = 0;
    for (size_t at = out.find("O( N ** 2 )"); at != std::string::npos; at = out.find("O( N ** 2 )", at + 1)) ++warnings;
    EXPECT_EQ(warnings, count > 100 ? 1u : 0u) << count;
    free_point_chain(head);
  }
}

// The distance tests are strict: a point exactly at the given distance is not within it. So (13,
// 3), about 4.24 from the end (10, 0), passes for 5, while (13, 4), at exactly 5, does not.
TEST(PointLists, SegmentsAndRectangleDistances) {
  point_typ touch;
  int code = 0;
  EXPECT_EQ(segments_cross(0, 0, 10, 10, 0, 10, 10, 0, &touch, &code), 4);
  EXPECT_EQ(segments_cross(0, 0, 10, 0, 5, 0, 5, 5, &touch, &code), 3);
  EXPECT_EQ(touch.x, 5);
  EXPECT_EQ(segments_cross(0, 0, 10, 0, 20, -5, 20, 5, &touch, &code), 0);
  EXPECT_EQ(segment_orientation(0, 0, 10, 0, 5, 5), 1);
  // On the segment's own line the result tells the place along it: 1 past the end, -1 before the
  // start and 0 between them.
  EXPECT_EQ(segment_orientation(0, 0, 10, 0, 15, 0), 1);
  EXPECT_EQ(segment_orientation(0, 0, 10, 0, -1, 0), -1);
  EXPECT_EQ(segment_orientation(0, 0, 10, 0, 4, 0), 0);
  EXPECT_TRUE(point_segment_within(5, 4, 0, 0, 10, 0, 5));
  EXPECT_FALSE(point_segment_within(5, 5, 0, 0, 10, 0, 5));
  EXPECT_TRUE(point_segment_within(13, 3, 0, 0, 10, 0, 5));   // near the end: 3-4-5 is not closer than 5
  EXPECT_FALSE(point_segment_within(13, 4, 0, 0, 10, 0, 5));
  EXPECT_FALSE(point_segment_within(3, 4, -10, -10, 0, 0, 5));  // exactly 5 from the end
  box_typ r(0, 0, 10, 10);
  struct row {
    int32_t x1, y1, x2, y2, d;
    bool near;
  } rows[] = {
      {-5, 5, 15, 5, 1, true},    // crosses the rectangle
      {2, 2, 8, 8, 1, true},      // inside it
      {0, 12, 10, 12, 3, true},   // parallel, closer than 3
      {0, 12, 10, 12, 2, false},  // exactly 2 away
      {13, 14, 20, 20, 5, false}, // beyond the corner: 3-4-5
      {13, 13, 20, 20, 5, true},
      {-4, 14, 14, -4, 3, true},  // cuts past the corner
      {-10, 12, 0, 22, 1, false},
  };
  for (auto& t : rows) EXPECT_EQ(rect_to_line(r, t.x1, t.y1, t.x2, t.y2, t.d), t.near) << t.x1 << "," << t.y1;
  EXPECT_EQ(point_pair_direction(0, 0, 3, 3), 5);
  EXPECT_EQ(point_pair_direction(0, 0, 3, -3), 7);
  EXPECT_EQ(point_pair_direction(0, 0, 3, 2), 13);
}

// Unlike point_in_polygon, this ring test has no border code: a point on an edge counts as inside.
// At y = 8 the V-shaped notch is open from x = 2 to 8, which leaves (5, 8) outside.
TEST(PointLists, RingTestsOfPolygonChains) {
  EXPECT_TRUE(segments_meet(0, 0, 10, 0, 10, 0, 10, 10));  // share an end point
  EXPECT_FALSE(segments_meet(0, 0, 10, 0, 11, 0, 20, 0));
  int32_t xs[] = {0, 10, 10, 5, 0}, ys[] = {0, 0, 10, 5, 10};
  EXPECT_TRUE(point_inside_ring(10, 5, xs, ys, 5));   // on an edge
  EXPECT_TRUE(point_inside_ring(2, 5, xs, ys, 5));
  EXPECT_FALSE(point_inside_ring(5, 8, xs, ys, 5));  // in the notch
  EXPECT_FALSE(point_inside_ring(-1, 5, xs, ys, 5)); // level with the notch vertex
  EXPECT_TRUE(point_inside_ring(3, 5, xs, ys, 5));
  EXPECT_TRUE(segment_crosses_box(-5, 5, 5, 5, box_typ(0, 0, 10, 10)));
  // Only meeting the box's border counts here, so a segment wholly inside gives false, whereas
  // rect_to_line reports the same segment as near.
  EXPECT_FALSE(segment_crosses_box(2, 2, 8, 8, box_typ(0, 0, 10, 10)));
}

// The U can be cut into three rectangles by level or by upright cuts. The test leaves the choice
// open and checks the count and the total area of 600 - 100 = 500.
TEST(PointLists, RectilinearDecomposition) {
  // A U: three rectangles.
  point_typ* u = ring({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
  point_list_typ* out = nullptr;
  EXPECT_EQ(decompose_rl_polygon(u, &out, true), 0);
  int pieces = 0;
  int64_t area = 0;
  for (point_list_typ* l = out; l; l = l->next) {
    ++pieces;
    shape_typ* s = nullptr;
    // This succeeds only if the piece's points form a rectangle; the shape is then used just for
    // its box and deleted.
    EXPECT_TRUE(create_shape_from_rectangle_vertices(l->points, OBJ_TERM, 1, 1, &s));
    area += static_cast<int64_t>(s->xhi - s->xlo) * (s->yhi - s->ylo);
    delete_shape(s);
  }
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(area, 30 * 20 - 10 * 10);
  free_point_lists(out);
  free_point_chain(u);
  point_typ* bowtie = ring({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  point_list_typ* none = nullptr;
  EXPECT_EQ(decompose_rl_polygon(bowtie, &none, true), -1);
  free_point_chain(bowtie);
}

}  // namespace
