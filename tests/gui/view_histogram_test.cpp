// The placement's crossing-count histogram in the design view: "view
// histogram on" shows the display layer "Histogram", takes any colour
// analysis away and draws the frames beside the board with the cut bars
// and their peak marks; "off" hides it.  The counts are computed once per
// placement: a component moved has them computed again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "gui/draw/gcell_view_draw.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/zone_density.h"
#include "place/model/analysis_views.h"
#include "place/model/place_model.h"
#include "platform/null_canvas.h"
#include "route/global/congestion.h"
#include "runtime/display_hooks.h"
#include "runtime/units.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "view_fixture.h"

namespace {

struct histogram_view : ::testing::Test {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(kept_out_quarter_board(), "kv_histogram_view");
  std::unique_ptr<platform::null_canvas> canvas = platform::make_null_canvas(500, 500);
  void SetUp() override {
    install_gcell_view_hooks();
    reset_view_state();
    ASSERT_GT(draw_view_at_zoom_all(canvas.get()), 0);
  }
  void TearDown() override {
    run_line("view histogram off");
    run_line("density_analysis off");
    attach_view_canvas(nullptr);
    reset_view_state();
    forget_density_analysis();
    plc_eval_flag(1, false);
    plc_engine_reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The centres, in world units, of the filled boxes the last drawing of
  // the view filled in the colour.
  std::vector<std::pair<int32_t, int32_t>> fills_in(uint32_t rgb) const {
    const std::string pen = "pen " + rgb_hex(rgb) + " ";
    std::vector<std::pair<int32_t, int32_t>> centres;
    bool in_colour = false;
    for (const std::string& op : canvas->operations()) {
      if (op.rfind("clear ", 0) == 0) centres.clear();
      if (op.rfind("pen ", 0) == 0) in_colour = op.rfind(pen, 0) == 0;
      if (!in_colour || op.rfind("fill_rect ", 0) != 0) continue;
      std::istringstream in(op.substr(10));
      int x, y, w, h;
      in >> x >> y >> w >> h;
      int32_t wx, wy;
      pixel_to_world(x + w / 2, y + h / 2, &wx, &wy);
      centres.emplace_back(wx, wy);
    }
    return centres;
  }
};

// With Q2 placed below Q1's right, the net's box crosses the column cuts
// between x 300 and 700 and the row cuts between y 100 and 700, and no
// others: the highest bar of each frame, and with it its peak mark, stands
// within that span (the bars of every fourth cut are four cuts wide), and
// reaches into its frame.
TEST_F(histogram_view, TheHistogramStandsBesideTheBoardWhileShown) {
  struct step {
    const char* line;
    bool histogram, density;
  } steps[] = {{"place Q2 700 100 front 0", false, false},
               {"density_analysis", false, true},
               {"view histogram on", true, false},
               {"view histogram off", false, false},
               {"view histogram on", true, false}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.line);
    canvas->forget_operations();
    ASSERT_EQ(run_line(s.line), 0);
    const layer_typ* layer = find_builtin_layer("Histogram");
    EXPECT_EQ(layer && layer_visible(layer), s.histogram);
    EXPECT_EQ(std::string(current_analysis_view()) == "view_density", s.density);
    EXPECT_EQ(wrote_text(*canvas, "Normalized Crossing Counts"), s.histogram);
    const auto marks = fills_in(slot_rgb(colour_category::kHistogramPeak));
    if (!s.histogram) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    ASSERT_EQ(marks.size(), 2u);
    const design_box area = plc_placement_area();
    const int32_t u = pseudo_inch, h = u / 2, slack = (area.xhi - area.xlo) / 10;
    const auto [column_x, column_y] = marks[0];
    EXPECT_GT(column_x, 300 - slack);
    EXPECT_LT(column_x, 700 + slack);
    EXPECT_GT(column_y, area.ylo - h - u);
    EXPECT_LE(column_y, area.ylo - h);
    const auto [row_x, row_y] = marks[1];
    EXPECT_GT(row_y, 100 - slack);
    EXPECT_LT(row_y, 700 + slack);
    EXPECT_GE(row_x, area.xhi + h);
    EXPECT_LT(row_x, area.xhi + h + u);
  }
}

// The view makes room for the histogram right of and below the board (u
// the pseudo inch): at least u / 2 + u / 10 + u past its right edge and 2u
// below it, and half u left of it; hidden, the view fits the board alone.
TEST_F(histogram_view, TheViewMakesRoomForTheHistogram) {
  attach_view_canvas(nullptr);
  const design_box area = plc_placement_area();
  const int32_t u = pseudo_inch;
  ASSERT_EQ(run_line("view histogram on"), 0);
  view_window_rec w = current_view_window();
  EXPECT_GE(w.xhi, area.xhi + u / 2 + u / 10 + u);
  EXPECT_LE(w.ylo, area.ylo - 2 * u);
  EXPECT_LE(w.xlo, area.xlo - u / 2);
  ASSERT_EQ(run_line("view histogram off"), 0);
  w = current_view_window();
  EXPECT_LT(w.xhi, area.xhi + u / 2);
  EXPECT_GT(w.ylo, area.ylo - u);
}

// Shown again, or drawn again by a repaint, the histogram keeps the counts
// it has; a component placed elsewhere, or every component unplaced, makes
// the next drawing evaluate the placement again.  Each evaluation is one
// run of the engine.
TEST_F(histogram_view, TheCountsAreComputedOncePerPlacement) {
  struct step {
    const char* line;
    size_t runs;
  } steps[] = {{"view histogram on", 1}, {"view histogram on", 0}, {"zoom all", 0},
               {"place Q2 500 700 front 0", 1}, {"zoom all", 0}, {"unplace all", 1}, {"zoom all", 0}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.line);
    const size_t before = plc_engine.run_records.size();
    ASSERT_EQ(run_line(s.line), 0);
    EXPECT_EQ(plc_engine.run_records.size() - before, s.runs);
    EXPECT_TRUE(plc_eval_flag_on(1));
  }
}

}  // namespace
