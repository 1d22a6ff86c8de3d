// The main cell the engine measures a board by: the image whose instances
// take the most area, replaced by a smaller one that is more numerous, and
// cut down when the grid could not hold the components' share of it.  Each
// board is 2000 by 1500 mil on a grid of 100 mil cells, one side in use.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "database/library.h"
#include "engine_fixture.h"
#include "place/engine/area_estimate.h"
#include "place/engine/cell_scale.h"
#include "place/engine/place_engine_state.h"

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

}  // namespace
