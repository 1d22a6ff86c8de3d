// Tolerant comparison, the timing of placement passes, and where a super
// cluster's member stands for a pose of its cluster.
#include <gtest/gtest.h>

#include <string>

#include "runtime/units.h"
#include "database/net.h"
#include "database/wire.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_support.h"
#include "support/design_builder.h"

namespace {

TEST(place_support, NearValuesAreTheSameAngle) {
  EXPECT_TRUE(dbl_near(90.0000005, 90));
  EXPECT_TRUE(dbl_near(89.999999, 90));
  EXPECT_FALSE(dbl_near(90.00001, 90));
  EXPECT_FALSE(dbl_near(-90.0, 90));
}

TEST(place_support, PassCodesFallIntoTimeClasses) {
  const struct {
    int code, time_class;
  } cases[] = {{0, 2}, {2, 2}, {3, 0}, {4, 1}, {6, 1}, {7, 2}, {9, 2}, {10, 5},
               {11, 6}, {12, 0}, {50, 3}, {60, 4}, {1000, 7}, {1001, 8}, {999, 0}};
  for (const auto& c : cases) EXPECT_EQ(pass_time_class(c.code), c.time_class) << "code " << c.code;
}

// A member 100 to the right of its base and turned a quarter, and one laid
// on the other side and turned 30 degrees, for cluster poses at 50,50:
// turned, on the back (seen through the board, so x flips), mirrored.
TEST(place_support, AMemberFollowsItsSuperClusterThroughItsRelativePlacement) {
  const relative_place right{100, 0, 0, 90.0, 0}, under{0, 40, 1, 30.0, 0};
  const struct {
    const char* what;
    relative_place r;
    double rotation;
    int side, mirror;
    member_pose to;
  } cases[] = {
      {"as defined", right, 0.0, 0, 0, {150, 50, 90.0, 0, 0}},
      {"turned a quarter", right, 90.0, 0, 0, {50, 150, 180.0, 0, 0}},
      {"turned three quarters", right, 270.0, 0, 0, {50, -50, 0.0, 0, 0}},
      {"on the back", right, 0.0, 1, 0, {-50, 50, 90.0, 1, 0}},
      {"mirrored in x", right, 0.0, 0, 1, {-50, 50, 90.0, 0, 1}},
      {"mirrored in y", right, 90.0, 0, 2, {50, -50, 180.0, 0, 2}},
      {"other side, turned", under, 90.0, 0, 0, {10, 50, 300.0, 1, 0}},
      {"other side, cluster on the back", under, 0.0, 1, 0, {50, 90, 30.0, 0, 0}},
  };
  for (const auto& c : cases) {
    const member_pose to = plc_super_member_placement(c.r, 50, 50, c.rotation, c.side, c.mirror);
    EXPECT_EQ(to.x, c.to.x) << c.what;
    EXPECT_EQ(to.y, c.to.y) << c.what;
    EXPECT_NEAR(to.rotation, c.to.rotation, 1e-9) << c.what;
    EXPECT_EQ(to.side, c.to.side) << c.what;
    EXPECT_EQ(to.mirror, c.to.mirror) << c.what;
  }
}

class pass_times : public testing::Test {
 protected:
  // The free wiring is summed in the program's own unit, not in one an
  // earlier fixture's design set.
  void SetUp() override { reset_unit_table(); }
  void TearDown() override { free_pass_times(); }
  static std::string summary() {
    char text[256];
    pass_time_summary(text, sizeof text);
    return text;
  }
};

TEST_F(pass_times, NothingTimedShowsZeroTimes) {
  EXPECT_EQ(summary(),
            " 00:00:00 00:00:00 00:00:00 00:00:00 00:00:00"
            "   0/0    0.0000          0");
}

TEST_F(pass_times, SummaryAddsTheTimesOfEachClass) {
  record_pass_time(4, 0, 65, 5);        // class 1
  record_pass_time(9, 100, 3761, 50);   // class 3
  record_pass_time(11, 5000, 9000, 3);  // not timed: the count of the line stays 9
  EXPECT_EQ(summary(),
            "  1:02:06  0:01:05 00:00:00  1:01:01 00:00:00"
            "   9/0    0.0000          0");
}

TEST_F(pass_times, SummaryMeasuresTheFreeWiring) {
  design_builder b;
  auto* pad = b.through_pad("P", 1000);
  auto* image = b.image("R");
  b.image_pin(image, "1", 0, 0, pad);
  auto* u1 = b.component("U1", image, 0, 0);
  auto* u2 = b.component("U2", image, 254000, 127000);  // 0.15 inch apart
  auto* u3 = b.component("U3", image, 2540000, 0);
  auto* net = b.net("N");
  b.connect(net, u1, "1");
  b.connect(net, u2, "1");
  b.connect(net, u3, "1");
  b.connection(net, b.pin(u1, "1"), b.pin(u2, "1"));
  wire_typ* fixed = b.connection(net, b.pin(u2, "1"), b.pin(u3, "1"));
  fixed->marks |= wire_marks::kProtected;
  record_pass_time(2, 0, 1, 1);
  std::string text = summary();
  EXPECT_EQ(text.substr(45), "   2/3    0.1500          0");
}

}  // namespace
