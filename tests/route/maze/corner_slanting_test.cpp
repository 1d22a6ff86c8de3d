// Corner slanting of a drawn wire in 45-degree routing: corners are cut
// from the wire's start where the cut keeps clear, and never in lower
// diagonal modes or into an SMD end's last segment.
#include <gtest/gtest.h>

#include <vector>

#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "maze_fixture.h"
#include "route/maze/corner_slanting.h"
#include "database/route_control.h"
#include "support/design_builder.h"

namespace {

class corner_slanting_test : public maze_test {
 protected:
  void SetUp() override {
    maze_test::SetUp();
    builder = new design_builder(kMazeLayers);
  }
  void TearDown() override {
    for (shape_typ* s : zoned) {
      unzone_shape(s);
      delete_shape(s);
    }
    delete builder;
    maze_test::TearDown();
  }
  static int segments(const wire_typ* w) {
    int n = 0;
    for (const shape_typ* s = w->shape; s; s = s->next) ++n;
    return n;
  }
  design_builder* builder = nullptr;
  std::vector<shape_typ*> zoned;
};

TEST_F(corner_slanting_test, CornersAreCutOnlyInHighDiagonalModesWhereClearAndNotIntoAnSmdEnd) {
  struct slant_case {
    const char* name;
    int mode;
    bool obstacle;
    int end_kind;
    int segments_after;
  };
  const slant_case cases[] = {
      {"diagonal mode 3, clear", 3, false, XYZ, 1},
      {"diagonal mode 2", 2, false, XYZ, 2},
      {"a keepout across the cut", 3, true, XYZ, 2},
      {"the wire ends at an SMD pad", 3, false, SMD, 2},
  };
  for (const slant_case& c : cases) {
    SCOPED_TRACE(c.name);
    route_control.route_diagonal = c.mode;
    net_typ* net = builder->net(c.name);
    term_typ* a = design_builder::point(net, XYZ, 0, 0);
    term_typ* b = design_builder::point(net, c.end_kind, 1000, 1000);
    wire_typ* w = builder->wire(net, a, b, 1, 20, {{0, 0}, {1000, 0}, {1000, 1000}});
    ASSERT_NE(w, nullptr);
    if (c.obstacle) {
      shape_typ* k = create_rect_shape(nullptr, OBJ_KEEPOUT, 400, 400, 600, 600, 1, 1);
      zone_add_shape(k);
      zoned.push_back(k);
    }
    slant_wire_corners(w, false);
    EXPECT_EQ(segments(w), c.segments_after);
    // The wire keeps its ends.
    const shape_typ* last = w->shape;
    while (last->next) last = last->next;
    EXPECT_EQ(w->shape->xpt, 0);
    EXPECT_EQ(w->shape->ypt, 0);
    EXPECT_EQ(last->xsize, 1000);
    EXPECT_EQ(last->ysize, 1000);
    if (c.segments_after == 1) {
      EXPECT_EQ(w->shape->dir(), DIR_NE);
    }
    for (shape_typ* s : zoned) unzone_shape(s), delete_shape(s);
    zoned.clear();
  }
}

TEST_F(corner_slanting_test, ALineMeetsASegmentOnlyBeyondItsStart) {
  int32_t x = 0, y = 0;
  // North from (5, 0) meets a horizontal segment at y = 10.
  EXPECT_EQ(line_meets_segment(DIR_N, 5, 0, 5, 0, 0, 10, 20, 10, &x, &y), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 10);
  // Not when the segment lies behind.
  EXPECT_EQ(line_meets_segment(DIR_S, 5, 0, 5, 0, 0, 10, 20, 10, &x, &y), 0);
  // North-east from (0, 0) meets a vertical segment on x = 7 at y = 7.
  EXPECT_EQ(line_meets_segment(DIR_NE, 0, 0, 0, 0, 7, 0, 7, 20, &x, &y), 1);
  EXPECT_EQ(y, 7);
  // A diagonal line never meets a diagonal segment; no segment at another
  // angle is met.
  EXPECT_EQ(line_meets_segment(DIR_NE, 0, 0, 0, 0, 0, 10, 10, 0, &x, &y), 0);
  EXPECT_EQ(line_meets_segment(DIR_E, 0, 5, 0, 5, 10, 0, 30, 20 + 7, &x, &y), 0);
  // East meets a falling diagonal where it crosses y = 5.
  EXPECT_EQ(line_meets_segment(DIR_E, 0, 5, 0, 5, 10, 20, 30, 0, &x, &y), 1);
  EXPECT_EQ(x, 25);
}

}  // namespace
