// The frame of a component's image: a point of the design taken into it
// must be the image point that placing the component put there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "database/component.h"
#include "database/rotate.h"
#include "output/design_image_file.h"

namespace {

struct frame_case {
  int32_t x, y;
  uint16_t rotation;  // hundredths of a degree
  uint8_t side;       // 0 front, 1 back (mirrored)
  int32_t px, py;     // the point in the image
};

TEST(DesignImageFrame, DesignPointGoesBackToTheImagePointItWasPlacedFrom) {
  const frame_case cases[] = {
      {0, 0, 0, 0, 300, 100},          {1000, 500, 0, 0, 300, 100},   {1000, 500, 9000, 0, 300, 100},
      {1000, 500, 18000, 0, 300, -70}, {1000, 500, 27000, 0, 300, 100}, {1000, 500, 0, 1, 300, 100},
      {1000, 500, 9000, 1, 300, 100},  {-400, 250, 27000, 1, -50, 800}, {1000, 500, 4500, 0, 300, 100},
      {1000, 500, 13500, 1, 300, 100},
  };
  const bool saved = rotate_first_switch;
  rotate_first_switch = false;
  for (const frame_case& k : cases) {
    place_typ c;
    c.x = k.x, c.y = k.y, c.rotation = k.rotation, c.side = k.side;
    int32_t dx, dy;
    rotate_offset(c.x, c.y, k.px, k.py, &dx, &dy, k.rotation * 0.01, placed_mirror(c.mirror, c.side));
    int32_t ix, iy;
    to_component_frame(dx, dy, &c, &ix, &iy);
    // A turn of 45 degrees rounds each way by a unit at most.
    const int32_t slack = k.rotation % 9000 == 0 ? 0 : 2;
    EXPECT_LE(std::abs(ix - k.px), slack) << "turned " << k.rotation << " side " << int(k.side);
    EXPECT_LE(std::abs(iy - k.py), slack) << "turned " << k.rotation << " side " << int(k.side);
  }
  rotate_first_switch = saved;
}

}  // namespace
