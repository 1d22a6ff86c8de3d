// The lines the object information gives about a component: its part
// data, its floor-plan memberships and where it stands.
#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "database/placement/place_data.h"
#include "database/shapes/shape_report.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_reports.h"
#include "runtime/layout_mode.h"
#include "runtime/strings.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// Prints the information of one rectangle owned by component U1 and searches the text for the
// lines that describe the component. The tests change U1 or its floor-plan record, then call
// report(), which reaches the component through the owner set on the shape. Units and floor plan
// are global, so they are reset before and after each test, and ic_mode_flag goes back to false.
// The room test bypasses the shape and prints its lines directly.
struct ComponentInfo : ::testing::Test {
  design_builder db{2};
  place_typ* u1 = nullptr;
  shape_typ outline;
  void SetUp() override {
    reset_floor_plan();
    reset_units();
    // Ten database units make one mil, so U1's position (1000, 2500) is reported as (100.0000
    // 250.0000).
    set_master_unit("MIL", 10);
    set_unit("MIL");
    u1 = db.component("U1", db.image("SOIC8"), 1000, 2500);
    outline.setShapeKind(RECTANGLE);
    outline.set(900, 900, 1100, 1100);
    outline.setOwner(u1, OBJ_COMPONENT);
  }
  void TearDown() override {
    ic_mode_flag = false;
    reset_floor_plan();
    reset_units();
  }
  // Both streams are joined, so the tests do not depend on which one a line is printed to.
  std::string report() {
    output_capture cap;
    print_shape_info(&outline);
    return cap.out() + cap.err();
  }
};

// Each line appears only when the component has what it shows.
TEST_F(ComponentInfo, NumberValueHeightAndPowerFollowWhatIsSet) {
  // The first report is taken before anything is set, so a label found here would have been
  // printed for a missing value.
  std::string r = report();
  for (const char* absent : {"Part No", "Value", "Height", "Power Dissipation"})
    EXPECT_EQ(r.find(absent), std::string::npos) << absent << "\n" << r;
  u1->part_number = dup_string("74HC00");
  u1->electrical = new_place_elec();
  u1->electrical->value = dup_string("10k");
  u1->electrical->height = 500;  // 50 mil at 10 units a mil
  u1->electrical->power = 0.25;
  r = report();
  EXPECT_NE(r.find("    Part No           : 74HC00\n"), std::string::npos) << r;
  EXPECT_NE(r.find("    Value             : 10k\n"), std::string::npos) << r;
  EXPECT_NE(r.find("    Height            :  50.0000\n"), std::string::npos) << r;
  EXPECT_NE(r.find("    Power Dissipation :   0.2500\n"), std::string::npos) << r;
}

// A second cluster or room goes on a line of its own under the first.
TEST_F(ComponentInfo, MembershipsListEveryClusterAndRoom) {
  place_fp_typ& fp = component_fp(u1);
  fp.super_cluster = "SUPER1";
  fp.floor_plan_clusters = {"CA", "CB"};
  fp.piggy_back_clusters = {"PB"};
  fp.rooms_in = {"R1", "R2"};
  const std::string r = report();
  EXPECT_NE(r.find("    SuperCluster      : SUPER1\n"), std::string::npos) << r;
  // The search text spans the line break: CB must come directly under CA, on a line that starts
  // with # and repeats no label.
  EXPECT_NE(r.find("    Member Clusters   : CA\n#                         CB\n"), std::string::npos) << r;
  EXPECT_NE(r.find("    Located In Rooms  : R1\n#                         R2\n"), std::string::npos) << r;
  EXPECT_NE(r.find("    Piggyback Cluster : PB\n"), std::string::npos) << r;
}

TEST_F(ComponentInfo, LocationSideOrMirrorAndRotation) {
  // Rotation is stored in hundredths, so 9000 prints as 90 and 9050 as 90.50; decimals appear only
  // when there is a fraction.
  struct location_case {
    bool ic;
    int side, mirror;
    uint16_t rotation;  // hundredths of a degree
    const char* side_line;
    const char* rotation_line;
  };
  const location_case cases[] = {
      {false, 0, 0, 9000, "    Side              : Front\n", "    Rotate            : 90\n"},
      {false, 1, 0, 9050, "    Side              : Back\n", "    Rotate            : 90.50\n"},
      {true, 0, 3, 0, "    Mirror            : XY\n", "    Rotate            : 0\n"},
      {true, 0, 4, 27000, "    Mirror            : OFF\n", "    Rotate            : 270\n"},
  };
  for (const location_case& c : cases) {
    ic_mode_flag = c.ic;
    u1->side = static_cast<uint8_t>(c.side), u1->mirror = static_cast<uint8_t>(c.mirror), u1->rotation = c.rotation;
    const std::string r = report();
    EXPECT_NE(r.find("    Location          : (100.0000 250.0000)  DBU: (1000 2500)\n"), std::string::npos) << r;
    EXPECT_NE(r.find(c.side_line), std::string::npos) << r;
    EXPECT_NE(r.find(c.rotation_line), std::string::npos) << r;
    // Side and Mirror exclude each other: ic_mode_flag decides which one is printed, whatever the
    // other field holds.
    EXPECT_EQ(r.find(c.ic ? "Side" : "Mirror"), std::string::npos) << r;
  }
}

TEST_F(ComponentInfo, ARoomShowsItsName) {
  room_typ room;
  room.name = "POWER_ROOM";
  output_capture cap;
  // The comparison is exact, so a room must print its name line and nothing else.
  print_component_info_lines(3, &room);
  EXPECT_EQ(cap.out() + cap.err(), "# ROOM: POWER_ROOM\n");
}

}  // namespace
