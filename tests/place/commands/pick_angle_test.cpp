// The pivot mode's angle steps: the cursor's direction is rounded to the
// nearest multiple of the increment, halfway going up.
#include <gtest/gtest.h>

#include "place/commands/pick_mode_lines.h"

namespace {

struct angle_case {
  int angle, increment, snapped;
};

TEST(PickAngle, SnapsToTheNearestStep) {
  const angle_case cases[] = {
      {52, 15, 45},  {53, 15, 60},  {0, 15, 0},   {52, 1, 52},  {52, 0, 52},
      {353, 15, 360}, {7, 15, 0},   {8, 15, 15},  {270, 90, 270}, {314, 90, 270},
  };
  for (const angle_case& c : cases)
    EXPECT_EQ(plc_snap_angle_to_increment(c.angle, c.increment), c.snapped) << c.angle << " by " << c.increment;
}

}  // namespace
