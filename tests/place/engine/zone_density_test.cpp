// The routing density of the zones: how demand against supply grades into a
// figure per direction, and how the density step carries each supply
// zone's supply and box into its zone of the grid.
#include <gtest/gtest.h>

#include <string>

#include "support/capture.h"
#include "place/engine/zone_density.h"
#include "place/engine/zone_grid.h"

namespace {

TEST(ZoneDensity, OverloadsAreGradedAndNoSupplyIsTheTop) {
  struct row {
    double demand, supply, density;
  };
  for (const row& r : {row{30, 10, 1.4}, row{30, 0, 2.0}, row{0, 0, 2.0}, row{40, 10, 2.0}, row{39, 10, 1.4},
                       row{20, 10, 1.2}, row{10, 10, 1.0}, row{19, 10, 1.0}, row{5, 10, 0.5}, row{0, 10, 0.0}})
    EXPECT_DOUBLE_EQ(plc_direction_density(r.demand, r.supply), r.density) << r.demand << " over " << r.supply;
}

// One zone row of two zones (rows and columns from 1), with a supply zone
// for each.
struct DensityStep : ::testing::Test {
  void SetUp() override {
    plc_zone_grid.zones[0].assign(2, std::vector<plc_zone>(3));
    plc_supply_zones().assign(2, plc_supply_zone{});
  }
  void TearDown() override {
    plc_zone_grid.zones[0].clear();
    plc_supply_zones().clear();
  }
  plc_zone& zone(int col) { return plc_zone_grid.zones[0][1][static_cast<size_t>(col)]; }
};

TEST_F(DensityStep, EachZoneTakesItsSupplyZonesSupplyAndBox) {
  plc_supply_zone& first = plc_supply_zones()[0];
  first.xlo = 0, first.ylo = 0, first.xhi = 50, first.yhi = 40;
  first.supply_h = 10, first.supply_v = -3;
  plc_supply_zone& second = plc_supply_zones()[1];
  second.xlo = 50, second.ylo = 0, second.xhi = 100, second.yhi = 40;
  second.supply_h = 0, second.supply_v = 10;
  zone(1).demand_h = 30, zone(1).demand_v = 0;
  zone(2).demand_h = 1, zone(2).demand_v = 2;
  ASSERT_EQ(density_compute(1, 2), 0);
  // A negative supply counts as none: the vertical direction is full.
  EXPECT_DOUBLE_EQ(zone(1).supply_v, 0.0);
  EXPECT_DOUBLE_EQ(zone(1).density_h, 1.4);
  EXPECT_DOUBLE_EQ(zone(1).density_v, 2.0);
  EXPECT_DOUBLE_EQ(zone(1).density, 1.7);
  EXPECT_DOUBLE_EQ(zone(2).density, 1.1);
  EXPECT_DOUBLE_EQ(plc_supply_zones()[1].density, 1.1);
  EXPECT_EQ(zone(2).box[0], 50);
  EXPECT_EQ(zone(2).box[2], 100);
  EXPECT_EQ(zone(2).box[3], 40);
}

TEST_F(DensityStep, TooFewSupplyZonesOrNoneAreTold) {
  plc_zone_grid.zones[0].assign(3, std::vector<plc_zone>(3));
  EXPECT_EQ(density_compute(2, 2), 1);
  plc_supply_zones().clear();
  output_capture capture;
  EXPECT_EQ(density_compute(2, 2), 0);
  EXPECT_EQ(capture.out(), "# No zone grid can be found.\n");
}

}  // namespace
