// Where a component coordinate lands on the placement grid: the image's own
// step, else the grid of its mounting kind, with the grid's offset, in the
// direction the mode asks.
#include <gtest/gtest.h>

#include "database/library.h"
#include "place/model/placement_grid.h"
#include "support/design_builder.h"

namespace {

// Each test gets a fresh design with one surface-mount and one through-pin component, but the grid
// settings live outside the fixture, so they are reset both before and after a test.
class placement_grid : public testing::Test {
 protected:
  void SetUp() override {
    plc_reset_place_grid();
    // Each entry is a step and an offset, indexed by axis (0 for x, 1 for y): {20, 5} puts lines
    // at -15, 5, 25 and 45.
    plc_place_grid().smd[0] = {25, 0};
    plc_place_grid().smd[1] = {20, 5};
    plc_place_grid().pin[0] = {50, 10};
    plc_place_grid().pin[1] = {100, 0};
    smd = b.image("R");
    b.image_pin(smd, "1", -40, 0, b.smd_pad("s", 10));
    through = b.image("J");
    b.image_pin(through, "1", 0, 0, b.through_pad("t", 30));
    r1 = b.component("R1", smd, 0, 0);
    j1 = b.component("J1", through, 0, 0);
  }
  void TearDown() override { plc_reset_place_grid(); }
  design_builder b;
  image_typ* smd = nullptr;
  image_typ* through = nullptr;
  place_typ* r1 = nullptr;
  place_typ* j1 = nullptr;
};

struct snap_case {
  const char* what;
  bool through_pin;  // the component's image; neither: no component
  bool no_component;
  int32_t own_step_x;
  // Mode 0 takes the nearest line, 1 rounds up, -1 rounds down, and 2 moves on to the next line
  // even from a value already on one.
  int axis, mode;
  int32_t value, expected;
};

TEST_F(placement_grid, CoordinatesLandOnTheirKindsGrid) {
  // Ties go away from the offset: with lines at -15, 5 and 25, 15 gives 25 and -5 gives -15. An
  // own step of 40 takes 59 to 40; adding the kind's offset of 10 would give 50.
  const snap_case cases[] = {
      {"surface-mount x, nearest below", false, false, 0, 0, 0, 37, 25},
      {"surface-mount x, nearest above", false, false, 0, 0, 0, 38, 50},
      {"half-way above the offset goes up", false, false, 0, 1, 0, 15, 25},
      {"half-way below the offset goes down", false, false, 0, 1, 0, -5, -15},
      {"surface-mount y keeps its offset", false, false, 0, 1, 0, 14, 5},
      {"up", false, false, 0, 0, 1, 26, 50},
      {"down", false, false, 0, 0, -1, 49, 25},
      {"strictly up from a line", false, false, 0, 0, 2, 50, 75},
      {"through-pin x with its offset", true, false, 0, 0, 0, 34, 10},
      {"through-pin y", true, false, 0, 1, 0, 160, 200},
      {"no component takes the surface-mount grid", false, true, 0, 0, 0, 37, 25},
      {"the image's own step, without the grid's offset", true, false, 40, 0, 0, 59, 40},
      {"an own step in x leaves y on the kind's grid", true, false, 40, 1, 0, 160, 200},
  };
  for (const snap_case& c : cases) {
    SCOPED_TRACE(c.what);
    image_typ* image = c.through_pin ? through : smd;
    // Written for every case, zero included, because the cases share the two images.
    image->site_step_x = c.own_step_x;
    place_typ* component = c.no_component ? nullptr : c.through_pin ? j1 : r1;
    EXPECT_EQ(plc_snap_coord(component, c.value, c.axis, c.mode), c.expected);
    image->site_step_x = 0;
  }
}

TEST_F(placement_grid, NoGridOrSnappingOffLeavesTheCoordinate) {
  place_typ* r = r1;
  // The x step of 25 is still set here, so the unchanged 37 comes from the switch alone.
  plc_place_grid().snapping_off = true;
  EXPECT_EQ(plc_snap_nearest(r, 37, 0), 37);
  plc_place_grid().snapping_off = false;
  plc_place_grid().smd[0] = {};
  EXPECT_EQ(plc_snap_nearest(r, 37, 0), 37);
  // The y lines near 37 are 25 and 45, and 45 is closer.
  EXPECT_EQ(plc_snap_nearest(r, 37, 1), 45) << "the other axis keeps its grid";
}

TEST_F(placement_grid, TheMountingKindFollowsThePads) {
  EXPECT_FALSE(plc_image_through_pin(smd));
  EXPECT_TRUE(plc_image_through_pin(through));
  // A null image counts as having no through pin.
  EXPECT_FALSE(plc_image_through_pin(nullptr));
}

}  // namespace
