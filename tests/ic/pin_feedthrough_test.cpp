// Which blocks a connection runs across: the corridor between its two ends
// and the sides of a block that the corridor crosses.
#include <gtest/gtest.h>

#include <vector>

#include "ic/pinopt/pin_opt_feedthrough.h"

namespace {

box_typ box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  box_typ b;
  b.set(xlo, ylo, xhi, yhi);
  return b;
}

// In the first row the x spans 0..10 and 100..110 do not meet, so the corridor takes both, 0..110;
// the y spans 0..10 and 5..20 share 5..10, and that overlap is its height. In the last row the box
// at 50 is nearer than the one at 500 and alone sets the result, 0..60 by 2..8.
TEST(PinFeedthroughCorridor, TheClosestBoxesOfTheTwoEndsGiveIt) {
  struct row {
    const char* what;
    std::vector<box_typ> a, b;
    box_typ corridor;
  } rows[] = {
      {"side by side, overlapping in y: the overlap across, both spans along", {box(0, 0, 10, 10)},
       {box(100, 5, 110, 20)}, box(0, 5, 110, 10)},
      {"diagonal: both spans in both axes", {box(0, 0, 10, 10)}, {box(100, 100, 110, 110)}, box(0, 0, 110, 110)},
      {"the nearer of two spots is taken", {box(0, 0, 10, 10)}, {box(500, 500, 510, 510), box(50, 2, 60, 8)},
       box(0, 2, 60, 8)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    box_typ c;
    ASSERT_TRUE(pinopt_corridor_between(r.a, r.b, c));
    EXPECT_EQ(c.xlo, r.corridor.xlo);
    EXPECT_EQ(c.ylo, r.corridor.ylo);
    EXPECT_EQ(c.xhi, r.corridor.xhi);
    EXPECT_EQ(c.yhi, r.corridor.yhi);
  }
  // An end without boxes has no closest pair, so the answer is false and there is no corridor to
  // check.
  box_typ c;
  EXPECT_FALSE(pinopt_corridor_between({}, {box(0, 0, 1, 1)}, c));
}

TEST(PinFeedthroughCorridor, TheBlockIsCrossedOnTwoAllowedSidesAtLeast) {
  // The four side bits add up to 15. The allowed masks kVertical and kHorizontal carry one more
  // bit each, which must not turn up in the answer: kVertical allowed gives 3, top and bottom.
  constexpr uint32_t kTop = 1, kBottom = 2, kRight = 4, kLeft = 8, kVertical = 1 | 2 | 0x10,
                     kHorizontal = 4 | 8 | 0x20;
  // A corridor crosses a side when it reaches past it: 0..300 in x passes both 100 and 200, while
  // 0..150 passes 100 and ends inside. Sides that are not allowed drop out before the count, so
  // around the corner with horizontal only, left remains alone and the mask is 0.
  const box_typ block = box(100, 100, 200, 200);
  struct row {
    const char* what;
    box_typ corridor;
    uint32_t allowed, mask;
  } rows[] = {
      {"left to right through the middle, all sides allowed", box(0, 140, 300, 160), 15, kLeft | kRight},
      {"left to right, only vertical crossings allowed", box(0, 140, 300, 160), kVertical, 0},
      {"left to right, horizontal allowed", box(0, 140, 300, 160), kHorizontal, kLeft | kRight},
      {"top to bottom, vertical allowed", box(140, 0, 160, 300), kVertical, kTop | kBottom},
      {"only into the left side: one crossing", box(0, 140, 150, 160), 15, 0},
      {"around a corner: left and top", box(0, 140, 150, 300), 15, kLeft | kTop},
      {"around a corner with horizontal only: left alone is not enough", box(0, 140, 150, 300), kHorizontal, 0},
      {"a corridor that misses the block", box(0, 300, 300, 320), 15, 0},
      {"left to right with only the left side allowed", box(0, 140, 300, 160), kLeft, 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(pinopt_corridor_crossing(r.corridor, block, r.allowed), r.mask) << r.what;
}

}  // namespace
