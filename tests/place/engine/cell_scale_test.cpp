// The main cell the engine measures a board by: the image whose instances
// take the most area, replaced by a smaller one that is more numerous, and
// cut down when the grid could not hold the components' share of it.  Each
// board is 2000 by 1500 mil on a grid of 100 mil cells, one side in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>
#include <filesystem>
#include <string>

#include "database/library.h"
#include "database/placement/place_data.h"
#include "engine_fixture.h"
#include "place/engine/area_estimate.h"
#include "place/engine/area_stats.h"
#include "place/engine/cell_scale.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"

namespace {

// A through-hole image of the given size in mil, its pins at the corners.
std::string cell_scale_image(const char* name, int w, int h) {
  const std::string W = std::to_string(w), H = std::to_string(h);
  return std::string("    (image ") + name + " (pin th 1 0 0) (pin th 2 " + W + " 0) (pin th 3 0 " + H +
         ") (pin th 4 " + W + " " + H + "))\n";
}

struct cell_scale_case {
  const char* what;
  int big_w, big_h;      // one instance of BIG
  int mid_w, mid_h;      // MID, with mid_count instances
  int mid_count;
  const char* main;      // the main image chosen
  int replaced;
  int cell_w, cell_h;    // main_cell_w_int, main_cell_h_int
};

class CellScale : public ::testing::TestWithParam<cell_scale_case> {};

TEST_P(CellScale, TheMainCellIsTheWidestSpreadImageOrASmallerMoreNumerousOne) {
  const cell_scale_case& t = GetParam();
  std::string text = two_layer_board_head({}) + "  )\n  (placement\n    (component BIG (place B1 100 100 front 0))\n";
  text += "    (component MID";
  for (int i = 0; i < t.mid_count; ++i) text += " (place M" + std::to_string(i + 1) + " 100 " + std::to_string(400 + 100 * i) + " front 0)";
  text += ")\n  )\n  (library\n" + cell_scale_image("BIG", t.big_w, t.big_h) + cell_scale_image("MID", t.mid_w, t.mid_h);
  text += "    (padstack th (shape (rect TOP -20 -20 20 20)) (shape (rect BOTTOM -20 -20 20 20)) (attach off))\n";
  text += "    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))\n  )\n";
  text += "  (network (net N1 (pins B1-1 M1-1)))\n)\n";
  design_builder fresh{0};
  const std::filesystem::path folder = load_design_text(text, "kv_cell_scale");
  plc_engine_reset();
  build_board_grid();
  plc_engine.placeable_count = 1 + t.mid_count;
  plc_utilization(0, 1.0, true, nullptr, false);
  int done = 0;
  plc_fit_cell_scale(&done, 0);
  EXPECT_EQ(done, 1);
  ASSERT_NE(plc_main_image(), nullptr);
  EXPECT_STREQ(plc_main_image()->name, t.main);
  EXPECT_EQ(plc_engine.main_replaced, t.replaced);
  EXPECT_EQ(plc_engine.main_cell_w_int, t.cell_w);
  EXPECT_EQ(plc_engine.main_cell_h_int, t.cell_h);
  // No image carries a class: the reference cell, and the halo step with
  // it, stay one cell.
  EXPECT_EQ(plc_engine.halo_step, 1.0);
  plc_engine_reset();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Footprints are the pin box widened by the pads (40 mil), in cells with
// the margin of the area model: a 760 by 560 mil pin box is 8.999 by 6.999.
INSTANTIATE_TEST_SUITE_P(
    Images, CellScale,
    ::testing::Values(
        cell_scale_case{"the larger area wins", 760, 560, 260, 160, 1, "BIG", 0, 8, 6},
        cell_scale_case{"three smaller ones take over", 760, 560, 260, 160, 3, "MID", 1, 3, 2},
        cell_scale_case{"too little area to take over", 760, 560, 60, 60, 3, "BIG", 0, 8, 6},
        cell_scale_case{"not less than half as high", 760, 560, 260, 360, 3, "BIG", 0, 8, 6},
        cell_scale_case{"a main cell too large for the grid is cut to 15", 1760, 1260, 260, 160, 1, "BIG", 0, 15, 13}),
    [](const ::testing::TestParamInfo<cell_scale_case>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The spreading pass on the six-component board (19 by 14 cells, two
// sides): the area scale inflates every cell until the utilization reaches
// the target, and the main cell (CHIP) so inflated must still find slots
// on its lattice; where the lattice is taken the target comes down.
struct SpreadingFit : engine_board_fixture, ::testing::Test {
  void SetUp() override {
    build_board_grid();
    plc_utilization(0, 1.0, true, nullptr, false);
  }
  // Both planes of the grid, cell by cell.
  static std::vector<int32_t> grid_cells() {
    std::vector<int32_t> cells;
    for (int p = 0; p < 2; ++p)
      for (int r = 1; r <= plc_engine.grid.grid_rows; ++r)
        for (int c = 1; c <= plc_engine.grid.grid_cols; ++c) cells.push_back(plc_grid_cell(c, r, p));
    return cells;
  }
  static void set_placed(bool placed) {
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_set_placed(c, placed);
  }
  // Runs the first fit and the spreading pass; the grid they leave.
  static std::vector<int32_t> fit() {
    int done = 0;
    plc_fit_cell_scale(&done, 0);
    EXPECT_EQ(done, 1);
    done = 0;
    plc_fit_cell_scale(&done, 2);
    EXPECT_EQ(done, 1);
    return grid_cells();
  }
  // The lattice follows the scaled main cell from the start cell.
  static void expect_lattice() {
    const plc_engine_state& e = plc_engine;
    const double root = std::sqrt(e.area_scale);
    EXPECT_EQ(e.grid_step_x, std::max(1, static_cast<int>(e.main_cell_w * root)));
    EXPECT_EQ(e.grid_step_y, std::max(1, static_cast<int>(e.main_cell_h * root)));
    ASSERT_FALSE(e.site_cols.empty());
    ASSERT_FALSE(e.site_rows.empty());
    EXPECT_EQ(e.site_cols.front(), e.start_col);
    EXPECT_EQ(e.site_rows.front(), e.start_row);
    for (size_t k = 1; k < e.site_cols.size(); ++k) EXPECT_EQ(e.site_cols[k] - e.site_cols[k - 1], e.grid_step_x);
    for (size_t k = 1; k < e.site_rows.size(); ++k) EXPECT_EQ(e.site_rows[k] - e.site_rows[k - 1], e.grid_step_y);
    EXPECT_LE(e.site_cols.back(), e.grid.grid_cols);
    EXPECT_NEAR(e.zone_area_scale, 100 / e.fit_util, 1e-9);
  }
};

TEST_F(SpreadingFit, AnEmptyBoardTakesTheWholeTargetAtTheFirstTrial) {
  set_placed(false);
  const std::vector<int32_t> before = grid_cells();
  const std::vector<int32_t> after = fit();
  const plc_engine_state& e = plc_engine;
  // CHIP (4.4 by 3.4 cells) leads; the six parts claim 48 whole cells of
  // which three main cells' worth are slots to find.
  EXPECT_STREQ(plc_main_image()->name, "CHIP");
  EXPECT_EQ(e.slots_needed, 3);
  EXPECT_EQ(e.target_util, 90.0);
  EXPECT_NEAR(e.fit_util, plc_utilization(0, 1.0, false, nullptr, false).pct, 1e-9);
  EXPECT_NEAR(e.area_scale, 90.0 / e.fit_util, 1e-9);
  EXPECT_GT(e.area_scale, 1.0);
  EXPECT_GE(e.slots_fitted, 3);
  expect_lattice();
  EXPECT_EQ(after, before) << "trial footprints are never entered";
}

TEST_F(SpreadingFit, ALatticeCutByAKeepoutLowersTheTargetStepByStep) {
  set_placed(false);
  // A keepout band down the middle of the front leaves one slot of the
  // inflated main cell on each lattice row.
  for (int r = 1; r <= plc_engine.grid.grid_rows; ++r)
    for (int c = 8; c <= 12; ++c) plc_grid_set(c, r, 0, -1);
  const std::vector<int32_t> placed = grid_cells();
  const std::vector<int32_t> after = fit();
  const plc_engine_state& e = plc_engine;
  EXPECT_LT(e.target_util, 90.0);
  const double steps = (90.0 - e.target_util) / 2.5;
  EXPECT_EQ(steps, std::trunc(steps)) << "the target falls by 2.5 a trial";
  EXPECT_NEAR(e.area_scale, std::max(1.0, e.target_util / e.fit_util), 1e-9);
  expect_lattice();
  EXPECT_GE(e.slots_fitted, e.slots_needed - 0.05 * e.slots_needed);
  EXPECT_EQ(after, placed) << "the grid holds nothing of the trials";
}

// The discretes the sizing leaves out of the statistics go to the second
// side: the slots of the main cell (CHIP) are counted for the rest.  Marked
// discretes here: both chips and both resistors, 36 cells of surface-mount
// area; the headers (through-hole) stay.
TEST_F(SpreadingFit, TheDiscretesGoToTheSecondSideAndTakeNoSlotsOfTheMainCell) {
  struct row {
    int sides;
    bool discretes;
    int needed, total;
  };
  for (const row& r : {row{1, false, 3, 5}, row{1, true, 2, 3}, row{2, false, 3, 3}, row{2, true, 1, 3}}) {
    set_placed(false);
    plc_engine.side_count = r.sides;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      if (std::string(c->pimage->name) == "HDR") continue;
      if (!c->electrical) c->electrical = new_place_elec();
      c->electrical->type = r.discretes ? elec_type::kDiscrete : 0;
    }
    int done = 0;
    plc_fit_cell_scale(&done, 0);
    const plc_engine_state& e = plc_engine;
    const char* what = r.discretes ? "discretes" : "no discretes";
    EXPECT_EQ(e.excluded_area, r.discretes ? 36.0 : 1.0) << r.sides << " sides, " << what;
    EXPECT_EQ(e.slots_needed, r.needed) << r.sides << " sides, " << what;
    EXPECT_EQ(e.slots_total, r.total) << r.sides << " sides, " << what;
    EXPECT_EQ(e.slots_through_hole, 0) << "the headers are less than two main cells";
  }
}

// The area the six parts claim in whole cells: CHIP 4 by 3 and RES 3 by 2
// (surface-mount), HDR 1 by 3 (through-hole, both sides).
TEST_F(SpreadingFit, TheAreaTotalsSplitByMountKindAndTheSmallestImageSetsTheGridSteps) {
  struct row {
    int sides;
    double smd, th;
  };
  for (const row& r : {row{2, 2 * 12 + 2 * 6, 2 * 2 * 3}, row{1, 2 * (2 * 12 + 2 * 6), 2 * 2 * 3}}) {
    plc_engine.side_count = r.sides;
    set_placed(false);
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (std::string(c->pimage->name) == "HDR") plc_set_placed(c, true);
    plc_area_statistics(0);
    const plc_engine_state& e = plc_engine;
    EXPECT_EQ(e.smd_area_total, r.smd) << r.sides << " sides";
    EXPECT_EQ(e.th_area_total, r.th) << r.sides << " sides";
    EXPECT_EQ(e.area_total, r.smd + r.th) << r.sides << " sides";
    EXPECT_EQ(e.placed_area, r.th) << "the headers alone are placed";
    EXPECT_EQ(e.placed_th_area, r.th);
    EXPECT_EQ(e.placed_smd_area, 0.0);
    EXPECT_EQ(e.placeable_count, 6);
    // The header is the smallest image: its whole cells are the steps.
    EXPECT_EQ(e.grid_step_x, 1);
    EXPECT_EQ(e.grid_step_y, 3);
    // (4 + 4 + 3 + 3 + 1 + 1) / 6 + 1 and (3 + 3 + 2 + 2 + 3 + 3) / 6 + 1.
    EXPECT_EQ(e.mean_comp_cols, 3);
    EXPECT_EQ(e.mean_comp_rows, 3);
  }
}

}  // namespace
