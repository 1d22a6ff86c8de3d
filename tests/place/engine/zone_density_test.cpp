// The routing density of the zones: how demand against supply grades into a
// figure per direction, how the density step carries each supply zone's
// supply and box into its zone of the grid, and how the supply of a layer
// in a zone is measured along cut lines past its obstacles.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/layers.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/zone_density.h"
#include "place/engine/zone_grid.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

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

// The wires across one cut line: each free gap between the blocked spans
// holds trunc((gap - clearance) / pitch) of them.
TEST(ZoneSupply, ACutHoldsTheWiresOfItsFreeGaps) {
  struct row {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> blocked;
    int32_t pitch, clearance, tracks;
  };
  const row rows[] = {
      {"nothing in the way", {}, 10, 2, 9},
      {"one obstacle across the middle", {{40, 60}}, 10, 2, 6},
      {"a gap too narrow for a wire", {{5, 95}}, 10, 2, 0},
      // Overlapping spans leave no gap where they overlap: 10 and 60 free.
      {"two overlapping obstacles", {{20, 40}, {10, 30}}, 10, 0, 7},
      {"one obstacle inside another", {{10, 50}, {20, 30}}, 10, 0, 6},
      {"obstacles past the zone's edges", {{-20, 10}, {90, 130}}, 10, 0, 8},
      {"closed from side to side", {{0, 60}, {50, 100}}, 1, 0, 0},
  };
  for (const row& r : rows) EXPECT_EQ(supply_cut_tracks(0, 100, r.blocked, r.pitch, r.clearance), r.tracks) << r.what;
}

// A layer's supply in a zone 100 by 100 with pitch 10 and clearance 2: the
// narrowest cut decides, and a tenth of it passes the other way.
TEST(ZoneSupply, TheNarrowestCutIsTheLayersSupply) {
  const box_typ zone(0, 0, 100, 100);
  const supply_obstacle part{box_typ(30, 40, 70, 60)};
  const supply_obstacle pad{box_typ(30, 40, 70, 60), false, true};
  const supply_obstacle wall{box_typ(30, 0, 70, 100)};
  const supply_obstacle side_keepout{box_typ(0, 0, 15, 50), true};
  const supply_obstacle side_part{box_typ(0, 0, 15, 50)};
  struct row {
    const char* what;
    std::vector<supply_obstacle> obstacles;
    int direction;
    bool vias;
    int32_t supply_h, supply_v, vias_h, vias_v;
  };
  const row rows[] = {
      // Beside the obstacle 9 wires pass; through it 3 above and 3 below.
      {"horizontal layer", {part}, LAYER_HORIZONTAL, false, 6, 0, 0, 0},
      {"orthogonal layer", {part}, LAYER_ORTHOGONAL, false, 6, 0, 0, 0},
      // Along y the obstacle leaves 30 on each side: 2 wires each.
      {"vertical layer", {part}, LAYER_VERTICAL, false, 0, 4, 0, 0},
      {"diagonal layer", {part}, LAYER_DIAGONAL, false, 0, 0, 0, 0},
      {"free zone", {}, LAYER_HORIZONTAL, false, 9, 0, 0, 0},
      // The narrowest cut crosses one connected pad.
      {"pad on a net", {pad}, LAYER_HORIZONTAL, true, 6, 0, 1, 0},
      {"pad, vias not counted", {pad}, LAYER_HORIZONTAL, false, 6, 0, 0, 0},
      // Closed from top to bottom: 100 of the 200 sample points are covered
      // and half of the 10 tracks remain.
      {"closed cut, sampled", {wall}, LAYER_HORIZONTAL, false, 5, 0, 0, 0},
      // A keepout that only reaches into the zone's side leaves its cuts
      // whole; a part there takes its room.
      {"keepout at the side", {side_keepout}, LAYER_HORIZONTAL, false, 9, 0, 0, 0},
      {"part at the side", {side_part}, LAYER_HORIZONTAL, false, 4, 0, 0, 0},
  };
  for (const row& r : rows) {
    const plc_layer_supply got = supply_of_layer(zone, r.obstacles, r.direction, 10, 2, r.vias, 10);
    EXPECT_EQ(got.supply_h, r.supply_h) << r.what;
    EXPECT_EQ(got.supply_v, r.supply_v) << r.what;
    EXPECT_EQ(got.vias_h, r.vias_h) << r.what;
    EXPECT_EQ(got.vias_v, r.vias_v) << r.what;
  }
}

// The vias that the first and last layers' pads need cost the inner layers
// wires: the mean loss over the inner layers of each direction.
TEST(ZoneSupply, PadViasTakeWiresFromTheInnerLayers) {
  plc_supply_zone z;
  z.layers = {{1, LAYER_HORIZONTAL, 20, 2, 3, 0},
              {2, LAYER_VERTICAL, 2, 20, 0, 0},
              {3, LAYER_HORIZONTAL, 4, 0, 0, 0},
              {4, LAYER_VERTICAL, 2, 20, 0, 5}};
  z.supply_h = 28, z.supply_v = 42;
  plc_supply_zones().assign(1, z);
  // Two wires a via: horizontal loss min(4, 2 x (3 + 0) / 2) = 3; vertical
  // min(20, 2 x (5 + 0) / 2) = 5.
  supply_via_loss(2, 2);
  const plc_supply_zone& got = plc_supply_zones()[0];
  EXPECT_EQ(got.vias_first_h, 3);
  EXPECT_EQ(got.vias_last_v, 5);
  EXPECT_EQ(got.supply_h, 25);
  EXPECT_EQ(got.supply_v, 37);
  // Two layers have no inner layer to lose wires.
  plc_supply_zones()[0].layers.erase(plc_supply_zones()[0].layers.begin() + 1,
                                     plc_supply_zones()[0].layers.begin() + 3);
  supply_via_loss(2, 2);
  EXPECT_EQ(plc_supply_zones()[0].supply_h, 25);
  EXPECT_EQ(plc_supply_zones()[0].supply_v, 37);
  plc_supply_zones().clear();
}

// A zone from (0, 0) to (100, 100) that the outline's vertices fall in.
TEST(ZoneSupply, AZoneIsTrimmedToItsOutlineVertices) {
  using vertex = std::pair<int32_t, int32_t>;
  const supply_obstacle upper_left{box_typ(-10, 90, 10, 110), true, false};
  const supply_obstacle lower_right{box_typ(90, -10, 110, 10), true, false};
  const supply_obstacle lower_left{box_typ(-5, -5, 5, 5), true, false};
  const supply_obstacle upper_right{box_typ(95, 95, 105, 105), true, false};
  const supply_obstacle middle{box_typ(40, 40, 60, 60), true, false};
  const supply_obstacle pad_on_upper_left{box_typ(-10, 90, 10, 110), false, true};
  const std::vector<vertex> rising{{20, 10}, {60, 50}};
  const std::vector<vertex> falling{{30, 80}, {70, 20}};
  struct row {
    const char* what;
    std::vector<vertex> vertices;
    std::vector<supply_obstacle> obstacles;
    box_typ trimmed;
  };
  const row rows[] = {
      // Upper-left to (20, 10) leaves 80 x 10, to (60, 50) 40 x 50.
      {"rising, kept out upper left", rising, {upper_left}, box_typ(60, 0, 100, 50)},
      // Lower-right to (20, 10) leaves 20 x 90, to (60, 50) 60 x 50.
      {"rising, kept out lower right", rising, {lower_right}, box_typ(0, 50, 60, 100)},
      // Lower-left to (30, 80) leaves 70 x 20, to (70, 20) 30 x 80.
      {"falling, kept out lower left", falling, {lower_left}, box_typ(70, 20, 100, 100)},
      // Upper-right to (30, 80) leaves 30 x 80, to (70, 20) 70 x 20.
      {"falling, kept out upper right", falling, {upper_right}, box_typ(0, 0, 30, 80)},
      {"the first keepout on a corner decides", rising, {lower_right, upper_left}, box_typ(0, 50, 60, 100)},
      // 50 x 40 and 40 x 50.
      {"of equal boxes the later vertex's", {{50, 40}, {60, 50}}, {upper_left}, box_typ(60, 0, 100, 50)},
      {"no box of any size: the vertex before the last", {{40, 0}, {100, 60}}, {upper_left},
       box_typ(40, 0, 100, 0)},
      {"a level last step", {{20, 50}, {80, 50}}, {upper_left}, box_typ(0, 0, 100, 100)},
      {"one vertex", {{50, 50}}, {upper_left}, box_typ(0, 0, 100, 100)},
      {"no keepout on either corner", rising, {middle}, box_typ(0, 0, 100, 100)},
      {"a pad on the corner", rising, {pad_on_upper_left}, box_typ(0, 0, 100, 100)},
  };
  for (const row& r : rows) {
    const box_typ got = supply_trimmed_box(box_typ(0, 0, 100, 100), r.vertices, r.obstacles);
    EXPECT_EQ(got.xlo, r.trimmed.xlo) << r.what;
    EXPECT_EQ(got.ylo, r.trimmed.ylo) << r.what;
    EXPECT_EQ(got.xhi, r.trimmed.xhi) << r.what;
    EXPECT_EQ(got.yhi, r.trimmed.yhi) << r.what;
  }
}

struct BoardSupply : ::testing::Test {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(kept_out_quarter_board(), "kv_zone_supply");
  void TearDown() override {
    forget_density_analysis();
    plc_engine_reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  const plc_supply_zone* zone_at(int32_t x, int32_t y) const {
    for (const plc_supply_zone& z : plc_supply_zones())
      if (z.xlo < x && x < z.xhi && z.ylo < y && y < z.yhi) return &z;
    return nullptr;
  }
};

// The board's zones are 71 wide (77 the last column) and 500 high.  With no
// routing demand yet a zone with supply reads 0 and one without reads 2.
TEST_F(BoardSupply, EachZoneHoldsTheWiresItsLayersLetPass) {
  ASSERT_EQ(run_line("density_analysis"), 0);
  ASSERT_EQ(plc_supply_zones().size(), 28u);
  struct row {
    const char* what;
    int32_t x, y;
    int32_t supply_h, supply_v;
    double density;
  };
  const row rows[] = {
      // (500 - 5) / 10 = 49 horizontal wires on TOP and a tenth of them the
      // other way; (71 - 5) / 10 = 6 vertical wires on BOTTOM.
      {"open zone", 600, 800, 49, 4 + 6, 0.0},
      {"open zone of the last column", 950, 800, 49, 4 + 7, 0.0},
      // Under the keepouts of both layers: no wire at all.
      {"kept out", 100, 100, 0, 0, 2.0},
      {"kept out to the quarter's edge", 460, 100, 0, 0, 2.0},
      // Beside the quarter: the keepout closes TOP's cut at x 497, so 10 of
      // TOP's 200 sample points are covered: 50 x 190 / 200 = 47; BOTTOM's
      // cuts pass 68 beside the keepout: 6.
      {"beside the keepout", 530, 100, 47, 6, 0.0},
      // The pad at (300, 700) leaves TOP's cut at x 280 gaps of 185 and 285:
      // 18 + 28 wires.
      {"at a pad", 250, 800, 46, 4 + 6, 0.0},
  };
  for (const row& r : rows) {
    const plc_supply_zone* z = zone_at(r.x, r.y);
    ASSERT_NE(z, nullptr) << r.what;
    EXPECT_EQ(z->supply_h, r.supply_h) << r.what;
    EXPECT_EQ(z->supply_v, r.supply_v) << r.what;
    EXPECT_DOUBLE_EQ(z->density, r.density) << r.what;
  }
}

// The same board with its upper right corner cut off by a slanted edge from
// (700, 1000) to (1000, 700): the zones it passes through in the upper zone
// row are estimated from 20 x 10 sample points, none of which a pad covers:
// TOP's 500 / 10 = 50 horizontal wires and BOTTOM's 71 / 10 = 7 vertical
// ones, nothing the other way.
TEST_F(BoardSupply, ZonesTheSlantedEdgeCutAreSampled) {
  unbuild_zone_indexes();
  std::string text = kept_out_quarter_board();
  const std::string rect = "(boundary (rect pcb 0 0 1000 1000))";
  text.replace(text.find(rect), rect.size(), "(boundary (path pcb 0 0 0 0 1000 700 1000 1000 700 1000 0 0 0))");
  const std::filesystem::path chamfered = load_design_text(text, "kv_zone_chamfer");
  ASSERT_EQ(run_line("density_analysis"), 0);
  struct row {
    const char* what;
    int32_t x, y;
    int32_t supply_h, supply_v;
  };
  const row rows[] = {
      {"where the edge starts, over a pad", 660, 800, 50, 7},
      {"where the edge passes", 880, 800, 50, 7},
      {"where the edge ends", 960, 800, 50, 7},
      {"left of the edge", 600, 800, 49, 4 + 6},
      {"below the edge's zone row", 880, 300, 49, 4 + 6},
  };
  for (const row& r : rows) {
    const plc_supply_zone* z = zone_at(r.x, r.y);
    ASSERT_NE(z, nullptr) << r.what;
    EXPECT_EQ(z->supply_h, r.supply_h) << r.what;
    EXPECT_EQ(z->supply_v, r.supply_v) << r.what;
  }
  std::error_code ec;
  std::filesystem::remove_all(chamfered, ec);
}


// The same board inside an outline of slanted edges only, two of whose
// vertices, (550, 600) and (530, 950), fall in the upper zone from x 497 to
// 568.  The outline falls there, and a keepout on both layers holds the
// zone's lower-left corner: that corner moves to (550, 600), which leaves
// 18 x 400 against 38 x 50.  TOP then passes (400 - 5) / 10 = 39 wires and
// BOTTOM (18 - 5) / 10 = 1, a tenth of each the other way.  Untrimmed, the
// keepout only nibbles at the zone's side: 49 and 6 as in the open zones.
TEST_F(BoardSupply, ZonesOfAWhollySlantedOutlineAreTrimmedToItsVertices) {
  unbuild_zone_indexes();
  std::string text = kept_out_quarter_board();
  const std::string rect = "(boundary (rect pcb 0 0 1000 1000))";
  text.replace(text.find(rect), rect.size(),
               "(boundary (path pcb 0 500 0 1000 500 550 600 530 950 400 1000 0 500 500 0))\n"
               "    (keepout (rect TOP 480 480 510 520))\n"
               "    (keepout (rect BOTTOM 480 480 510 520))");
  const std::filesystem::path slanted = load_design_text(text, "kv_zone_slanted");
  ASSERT_EQ(run_line("density_analysis"), 0);
  const plc_supply_zone* z = zone_at(560, 800);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->xlo, 550);
  EXPECT_EQ(z->ylo, 600);
  EXPECT_EQ(z->xhi, 568);
  EXPECT_EQ(z->yhi, 1000);
  EXPECT_EQ(z->supply_h, 39 + 0);
  EXPECT_EQ(z->supply_v, 3 + 1);
  // The zone grid's own zone shows the trimmed box.
  const plc_zone& grid = plc_zone_grid.zones[0][2][8];
  EXPECT_EQ(grid.box[0], 550);
  EXPECT_EQ(grid.box[1], 600);
  std::error_code ec;
  std::filesystem::remove_all(slanted, ec);
}

}  // namespace
