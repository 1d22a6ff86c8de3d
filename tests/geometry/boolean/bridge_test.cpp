/*
 * Exercises the layer over the Boolean engine, first through operation objects that take rings by
 * layer, perform and then give up their result, and then through functions that work on rings
 * directly. Small rectangles make each outcome easy to work out by hand. Where a rule prints a
 * message, the captured output is checked along with the result.
 */
#include <gtest/gtest.h>

#include <string>

#include "geometry/boolean/sla_bridge.h"
#include "support/capture.h"

namespace {

sla_ring rect(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

TEST(PolygonBridge, OneInputPolygonRules) {
  // MERGE and AND-NOT hand a lone layer-0 polygon back unchanged, even a crossed one.
  sla_ring bow = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  SlaMergeOp merge(SLA_BRIDGE_MAX_VERT);
  merge.addRing(bow, 0);
  ASSERT_TRUE(merge.perform());
  ASSERT_EQ(merge.numberOfPolygonInResult(), 1);
  // Still four vertices: the crossing at (5, 5) has not been worked into the ring.
  EXPECT_EQ(merge.getResultPolygon()->count(), 4);
  SlaAndNotOp on1(SLA_BRIDGE_MAX_VERT);
  on1.addRing(rect(0, 0, 5, 5), 1);
  EXPECT_TRUE(on1.perform());
  // A lone polygon on layer 1 has nothing to be taken from, which is success with an empty result.
  EXPECT_EQ(on1.numberOfPolygonInResult(), 0);
  // AND and XOR need two polygons: an internal alarm and failure.
  output_capture cap;
  SlaAndOp and1(SLA_BRIDGE_MAX_VERT);
  and1.addRing(rect(0, 0, 5, 5), 0);
  EXPECT_FALSE(and1.perform());
  SlaXorOp xor1(SLA_BRIDGE_MAX_VERT);
  xor1.addRing(rect(0, 0, 5, 5), 0);
  EXPECT_FALSE(xor1.perform());
  EXPECT_NE(cap.err().find("_polygonIn.numberOfElements() < 2"), std::string::npos);
}

TEST(PolygonBridge, LimitsCutAndClampInput) {
  output_capture cap;
  sla_ring far = {{0, 0}, {300000000, 0}, {300000000, 10}, {0, 10}};
  SlaPolygon p(far, 0);
  // The excess x of 300000000 is pulled back to the limit and the vertex is kept, whereas surplus
  // vertices below are dropped.
  EXPECT_EQ(p.vertex(1).x, SLA_MAX_COORD);
  sla_ring many(40000, sla_point{1, 1});
  SlaPolygon q(many, 0);
  EXPECT_EQ(q.count(), SLA_MAX_VERTICES);
  std::string err = cap.err();
  EXPECT_NE(err.find("exceeds limit"), std::string::npos);
  EXPECT_NE(err.find("# of polygon vertices (40000) exceeds limit (32000)."), std::string::npos);
}

TEST(PolygonBridge, SubtractReturnsEveryPieceInTheSameOrder) {
  // A bar cut in the middle falls into two pieces; both come back.
  std::vector<sla_ring> out, again;
  ASSERT_TRUE(polygon_subtract_rings(rect(0, 0, 30, 10), rect(10, -5, 20, 15), out));
  ASSERT_EQ(out.size(), 2u);
  ASSERT_TRUE(polygon_subtract_rings(rect(0, 0, 30, 10), rect(10, -5, 20, 15), again));
  ASSERT_EQ(again.size(), 2u);
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].size(), again[i].size());
  // One piece lies in x 0 to 10 and the other in 20 to 30, so a swapped order shows in the first x
  // even when the sizes agree.
  EXPECT_EQ(out[0][0].x, again[0][0].x);
  // The list of pieces is optional: with null the call still answers.
  EXPECT_TRUE(polygon_cut_pieces(rect(0, 0, 30, 10), rect(10, -5, 20, 15), nullptr));
}

TEST(PolygonBridge, OverlapAndBoxTests) {
  EXPECT_TRUE(polygon_rings_overlap(rect(0, 0, 10, 10), rect(5, 5, 15, 15)));
  // Sharing the side x = 10 is no overlap for rings, but the box test below counts even the single
  // common corner (10, 10).
  EXPECT_FALSE(polygon_rings_overlap(rect(0, 0, 10, 10), rect(10, 0, 20, 10)));
  EXPECT_TRUE(polygon_boxes_overlap(rect(0, 0, 10, 10), rect(10, 10, 20, 20)));
  EXPECT_FALSE(polygon_rings_overlap_boxed(rect(0, 0, 10, 10), rect(11, 11, 20, 20)));
}

TEST(PolygonBridge, ClassifyCutout) {
  sla_ring poly = rect(0, 0, 100, 100);
  EXPECT_EQ(classify_polygon_cutout(poly, rect(200, 200, 210, 210)), 0);
  EXPECT_EQ(classify_polygon_cutout(poly, rect(90, 40, 110, 60)), 1);
  // This cutout lies within the polygon but its right side runs along x = 100, and touching the
  // border is enough for 1 instead of 2.
  EXPECT_EQ(classify_polygon_cutout(poly, rect(80, 40, 100, 60)), 1);
  EXPECT_EQ(classify_polygon_cutout(poly, rect(40, 40, 60, 60)), 2);
}

TEST(PolygonBridge, MergePathOutlines) {
  std::vector<sla_ring> out;
  merge_path_outlines({rect(0, 0, 10, 2), rect(20, 0, 30, 2)}, out);
  EXPECT_EQ(out.size(), 2u);
  // Emptied so that the size below counts the second call's outlines alone.
  out.clear();
  merge_path_outlines({rect(0, 0, 10, 2), rect(4, -5, 6, 5)}, out);
  EXPECT_EQ(out.size(), 1u);
}

}  // namespace
