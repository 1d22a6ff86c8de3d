// The engine's area model on the six-component board: images sized in
// cells with the rounding margin, the area each mount kind claims with one
// side or two, and how full a room is.
#include <gtest/gtest.h>

#include "database/component.h"
#include "database/library.h"
#include "engine_fixture.h"
#include "place/engine/area_estimate.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/model/floor_plan_model.h"
#include "runtime/units.h"

namespace {

// The grid is built before each test because the areas are measured in its cells, and the floor
// plan is shared state that one test replaces, so it is cleared afterwards.
struct AreaModel : engine_board_fixture, ::testing::Test {
  void SetUp() override { build_board_grid(); }
  void TearDown() override { reset_floor_plan(); }
};

TEST_F(AreaModel, ImagesAreSizedInCellsWithTheMarginAndAtLeastOneCellEachWay) {
  ASSERT_EQ(plc_engine.total_cells, 532.0);
  // Run for its side effect: the result is dropped, and the per-image records read below are taken
  // after it.
  plc_utilization(0, 1.0, true, nullptr, false);
  struct row {
    const char* image;
    double w, h;
  };
  // CHIP 340 x 240 mil, HDR 40 x 240 (raised to one cell), RES 240 x 140.
  for (const row& r : {row{"CHIP", 4.399, 3.399}, row{"HDR", 1.999, 3.399}, row{"RES", 3.399, 2.399}}) {
    const image_typ* image = nullptr;
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
      if (std::string(i->name) == r.image) image = i;
    ASSERT_NE(image, nullptr) << r.image;
    // Each size is the length in 100 mil cells plus 0.999, so 340 mil gives 3.4 + 0.999 = 4.399,
    // while the 40 mil header is first raised to 1 and gives 1.999.
    const plc_image_area& a = plc_image_area_of(image);
    EXPECT_NEAR(a.cell_w, r.w, 1e-9) << r.image;
    EXPECT_NEAR(a.cell_h, r.h, 1e-9) << r.image;
    EXPECT_EQ(a.instances, 2) << r.image;
  }
}

TEST_F(AreaModel, OneSideDoublesEveryAreaAndLeavesOutTheTwoPinPartsTwoSidesDoubleOnlyThroughHole) {
  const double chip = 4.399 * 3.399, hdr = 1.999 * 3.399, res = 3.399 * 2.399;
  struct row {
    int sides;
    double area;
    double int_cells;
  };
  // The first factor 2 counts the instances, a second one the doubling. Whole cells drop the
  // fractions, so one side claims 24 + 24 + 12 = 60 and two sides 24 + 12 + 12 = 48.
  for (const row& r : {row{1, 2 * 2 * chip + 2 * 2 * hdr, 2 * 2 * 4 * 3 + 2 * 2 * 1 * 3},
                       row{2, 2 * chip + 2 * 2 * hdr + 2 * res, 2 * 4 * 3 + 2 * 2 * 1 * 3 + 2 * 3 * 2}}) {
    // Changed after the grid is built, so the percentages still divide by 532, the cells of both
    // sides.
    plc_engine.side_count = r.sides;
    const plc_utilization_result u = plc_utilization(0, 1.0, true, nullptr, false);
    EXPECT_NEAR(u.area, r.area, 1e-9) << r.sides << " sides";
    EXPECT_NEAR(u.pct, r.area * 100 / 532, 1e-9) << r.sides << " sides";
    EXPECT_NEAR(u.int_pct, r.int_cells * 100 / 532, 1e-9) << r.sides << " sides";
  }
}

TEST_F(AreaModel, ARoomHoldsWhatItConfinesFirstAndARoomOfNoAreaTakesTheUtilization) {
  plc_utilization(0, 1.0, true, nullptr, false);
  floor_plan_state plan;
  room_typ west;
  west.name = "WEST";
  west.xhi = 10000, west.yhi = 15000;
  room_typ line;
  line.name = "LINE";
  // Equal x limits give the room no width, hence no area to divide by.
  line.xlo = line.xhi = 5000, line.yhi = 15000;
  plan.rooms = {west, line};
  set_floor_plan(plan);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (std::string(c->pname) == "U1") component_fp(c).rooms.add(kIncludeHard, "WEST");
    else if (std::string(c->pname) == "R1") component_fp(c).rooms.add(kIncludeSoft, "LINE");
  const std::vector<plc_room_fill_entry> fill = plc_room_fill(42.0);
  ASSERT_EQ(fill.size(), 2u);
  // Columns 1 to 10 and rows 1 to 14 of one side.
  EXPECT_EQ(fill[0].cell_area, 9.0 * 13.0);
  // The fill is a fraction, not a percentage: U1 alone, counted once, takes 14.95 of 117 cells,
  // about 0.128.
  EXPECT_NEAR(fill[0].fill, 4.399 * 3.399 / 117.0, 1e-9);
  EXPECT_EQ(fill[1].cell_area, 0.0);
  // The 42.0 passed in comes back unchanged, although R1 is included in this room.
  EXPECT_EQ(fill[1].fill, 42.0);
}

}  // namespace
