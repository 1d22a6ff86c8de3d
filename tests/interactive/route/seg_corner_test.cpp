// The corner of the two-segment route type: by the snap angle and the
// segment style, from a start to an end.
#include <gtest/gtest.h>

#include "database/interactive/irt_state.h"
#include "interactive/route/click_route.h"

namespace {

// Sets the snap angle and segment style in the shared irt globals, asks irt_seg_corner for each
// row's corner and compares it with cx, cy. The globals are reset before each row and after the
// last, so no setting carries over.
struct corner_case {
  const char* name;
  int snap_angle, seg_style;
  int32_t x1, y1, x2, y2;
  int32_t cx, cy;
};

TEST(TwoSegmentCorner, BendsBySnapAngleAndStyle) {
  // With snap angle 2 the run to (10, 4) has a diagonal part of 4: taken first it puts the corner
  // at (4, 4), taken last at (10 - 4, 0) = (6, 0).
  const corner_case cases[] = {
      {"orthogonal, orth_hori runs along x first", 1, 0, 0, 0, 10, 5, 10, 0},
      {"orthogonal, diag_vert runs along y first", 1, 1, 0, 0, 10, 5, 0, 5},
      {"diagonal, diag_vert starts on the diagonal", 2, 1, 0, 0, 10, 4, 4, 4},
      {"diagonal, orth_hori starts orthogonally", 2, 0, 0, 0, 10, 4, 6, 0},
      {"diagonal, steep, orth_hori", 2, 0, 0, 0, 4, 10, 0, 6},
      {"diagonal, steep, diag_vert", 2, 1, 0, 0, 4, 10, 4, 4},
      {"diagonal towards minus x and y", 2, 1, 0, 0, -10, -4, -4, -4},
      {"diagonal, a straight run needs no corner", 2, 0, 0, 0, 10, 0, 10, 0},
      {"diagonal, a 45-degree run needs no corner", 2, 1, 0, 0, 7, 7, 7, 7},
  };
  for (const corner_case& c : cases) {
    reset_irt_state();
    irt_globals().snap_angle = c.snap_angle;
    irt_globals().seg_style = c.seg_style;
    int32_t cx = 0, cy = 0;
    irt_seg_corner(c.x1, c.y1, c.x2, c.y2, &cx, &cy);
    EXPECT_EQ(cx, c.cx) << c.name;
    EXPECT_EQ(cy, c.cy) << c.name;
  }
  reset_irt_state();
}

}  // namespace
