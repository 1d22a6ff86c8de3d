// The placement's analysis views in the design view: "density_analysis"
// fills every zone in the ramp colour of its routing density, with the
// ramp's legend, and "density_analysis off" takes the view away; "view
// histogram on" shows the display layer "Histogram", takes any colour
// analysis away and draws the crossing counts' frames beside the board
// with the cut bars and their peak marks, and "off" hides it.  The counts
// are computed once per placement: a component moved has them computed
// again.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "place/commands/place_command_words.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/zone_density.h"
#include "place/engine/zone_grid.h"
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

struct density_view : ::testing::Test {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(kept_out_quarter_board(), "kv_density_view");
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
  // Fills in the colour whose rectangle holds the world point.
  int fills_at(uint32_t rgb, int32_t x, int32_t y) const {
    int i, j;
    world_to_pixel(x, y, &i, &j);
    return fills_at_pixel(*canvas, rgb, i, j);
  }
  bool wrote(const std::string& text) const { return wrote_text(*canvas, text); }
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

// With no routing demand yet, a zone the layers still pass reads the least
// congestion and a zone under the keepouts of both layers the most.
TEST_F(density_view, TheViewColoursEachZoneByItsSupply) {
  struct step {
    const char* line;
    bool shown;
  } steps[] = {{"density_analysis", true}, {"density_analysis off", false}, {"density_analysis", true}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.line);
    canvas->forget_operations();
    // The command repaints the view itself.
    ASSERT_EQ(run_line(s.line), 0);
    EXPECT_EQ(fills_at(ramp_color(1.0), 100, 100), s.shown ? 1 : 0) << "the kept-out quarter";
    EXPECT_EQ(fills_at(ramp_color(0.0), 600, 800), s.shown ? 1 : 0) << "an open zone";
    EXPECT_EQ(fills_at(ramp_color(1.0), 600, 800), 0) << "an open zone";
    // The zones' outlines leave their colours in sight.
    EXPECT_EQ(fills_at(slot_rgb(colour_category::kHighlight), 600, 800), 0) << "an open zone";
    EXPECT_EQ(wrote("Lowest Congestion"), s.shown);
    EXPECT_EQ(wrote("Highest Congestion"), s.shown);
  }
}

// A placement run asks the zones for the routing of its connections, and
// the analysis shown after it weighs that demand against the supply: net F
// runs from Q1 to Q2 along y 700.
TEST_F(density_view, AfterAPlacementRunTheZonesCarryTheConnectionsDemand) {
  auto demand = [] {
    double h = 0.0, v = 0.0;
    for (const auto& zone_row : plc_zone_grid.zones[0])
      for (const plc_zone& z : zone_row) h += z.demand_h, v += z.demand_v;
    return std::make_pair(h, v);
  };
  ASSERT_EQ(run_line("interchange"), 0);
  ASSERT_EQ(run_line("density_analysis"), 0);
  const auto [h, v] = demand();
  EXPECT_GT(h, 0.0);
  EXPECT_EQ(v, 0.0) << "the pins share a grid row";
  double density = 0.0;
  for (const auto& zone_row : plc_zone_grid.zones[0])
    for (const plc_zone& z : zone_row) density = std::max(density, z.density_h > 1.0 ? 0.0 : z.density_h);
  EXPECT_GT(density, 0.0);
}

// The analysis display layer carries the view: the analysis shows it, and
// leaving the view, by "off" or for another analysis view, hides it until
// the view is asked for again.
TEST_F(density_view, TheAnalysisDisplayLayerShowsTheView) {
  struct step {
    const char* line;
    bool shown;
  } steps[] = {{"density_analysis", true},          {"view color_analysis_off", false},
               {"view density", true},              {"density_analysis off", false},
               {"density_analysis", true},          {"density_analysis", true}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.line);
    canvas->forget_operations();
    ASSERT_EQ(run_line(s.line), 0);
    const layer_typ* layer = find_builtin_layer("Density");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer_visible(layer), s.shown);
    EXPECT_EQ(fills_at(ramp_color(1.0), 100, 100), s.shown ? 1 : 0) << "the kept-out quarter";
  }
}


// The analysis fits the view to the placement: the board 0..1000 (no
// placement boundary of its own; Q1 and Q2 lie inside), widened by
// 1000 / 32 = 31 in x and 1000 / 16 = 62 in y, and the shown density lowers
// the bottom by a tenth of the board's height for its legend.  Without a
// canvas the view keeps the box as it is; "zoom all" comes back to it
// (a zoom in by 2 about the centre (500, 450) between).
TEST_F(density_view, TheAnalysisFitsTheViewToThePlacement) {
  attach_view_canvas(nullptr);
  struct step {
    const char* line;
    const char* window;
  } steps[] = {{"density_analysis", "-31 -162 1031 1062"},
               {"zoom in 2", "235 144 766 756"},
               {"zoom all", "-31 -162 1031 1062"}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.line);
    ASSERT_EQ(run_line(s.line), 0);
    EXPECT_EQ(view_fixture::shown(), s.window);
  }
}

// A placement run fits the view to the placement as the analysis does, but
// without the density legend's room: the board widened by 31 in x and 62
// in y, whatever the zoom before.  The fit's zoom is the repaint the run
// ends with, not one more.
TEST_F(density_view, APlacementRunFitsTheViewToThePlacement) {
  ASSERT_EQ(run_line("zoom in 2"), 0);
  const long long before = view_redraw_count();
  run_line("initplace");
  EXPECT_EQ(view_redraw_count() - before, 1);
  attach_view_canvas(nullptr);
  const char* lines[] = {"initplace", "autoplace", "interchange"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    ASSERT_EQ(run_line("zoom in 2"), 0);
    ASSERT_NE(view_fixture::shown(), "-31 -62 1031 1062");
    run_line(line);
    EXPECT_EQ(view_fixture::shown(), "-31 -62 1031 1062");
  }
}

// What else changes the placement's extent fits the view to it the same
// way, whatever the zoom before: a part defined without a place is parked
// left of the board, and the fit takes it in; a compaction of variable
// size moves the boundary, and the fit follows the new one.
TEST_F(density_view, ParkingAndAVariableSizeFitTheViewToThePlacement) {
  attach_view_canvas(nullptr);
  struct step {
    const char* line;
    const char* window;
  } steps[] = {{"pre_route_compaction (design_size variable)", "-19 -39 647 677"},
               {"define (component PAD (place Q3))", "-80 -208 649 687"}};
  for (const step& s : steps) {
    SCOPED_TRACE(s.line);
    ASSERT_EQ(run_line("zoom in 2"), 0);
    ASSERT_NE(view_fixture::shown(), s.window);
    run_line(s.line);
    EXPECT_EQ(view_fixture::shown(), s.window);
  }
}

// The refresh after a move follows its kind: 0 and 2 repaint the view as it
// is, 1 fits it to the placement (its zoom the one repaint), 3 repaints
// only while the view shows more or less than the design boundary.
TEST_F(density_view, TheRefreshAfterAMoveFollowsItsKind) {
  struct step {
    const char* zoom;
    int kind;
    long long repaints;
    const char* window;
  } steps[] = {{"zoom in 2", 0, 1, "250 250 750 750"}, {"zoom in 2", 1, 1, "-62 -62 1062 1062"},
               {"zoom in 2", 2, 1, "250 250 750 750"}, {"zoom in 2", 3, 1, "250 250 750 750"},
               {"zoom all", 3, 0, "0 0 1000 1000"},    {"zoom all", 4, 0, "0 0 1000 1000"}};
  for (const step& s : steps) {
    SCOPED_TRACE(std::string(s.zoom) + ", kind " + std::to_string(s.kind));
    set_world_window(0, 0, 0, 0);
    ASSERT_EQ(run_line("zoom all"), 0);
    if (std::string(s.zoom) != "zoom all") ASSERT_EQ(run_line(s.zoom), 0);
    const long long before = view_redraw_count();
    plc_after_move(s.kind);
    EXPECT_EQ(view_redraw_count() - before, s.repaints);
    EXPECT_EQ(view_fixture::shown(), s.window);
  }
}

// With Q2 placed below Q1's right, the net's box crosses the column cuts
// between x 300 and 700 and the row cuts between y 100 and 700, and no
// others: the highest bar of each frame, and with it its peak mark, stands
// within that span (the bars of every fourth cut are four cuts wide), and
// reaches into its frame.
TEST_F(density_view, TheHistogramStandsBesideTheBoardWhileShown) {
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
TEST_F(density_view, TheViewMakesRoomForTheHistogram) {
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
TEST_F(density_view, TheCountsAreComputedOncePerPlacement) {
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

// A design read after another has its own placement evaluated for the
// histogram, not the last design's counts.
TEST_F(density_view, ADesignReadAnewIsEvaluatedForItsHistogram) {
  ASSERT_EQ(run_line("view histogram on"), 0);
  const std::filesystem::path second = load_design_text(kept_out_quarter_board(), "kv_histogram_again");
  const size_t runs = plc_engine.run_records.size();
  ASSERT_EQ(run_line("view histogram on"), 0);
  EXPECT_EQ(plc_engine.run_records.size() - runs, 1u);
  std::error_code ec;
  std::filesystem::remove_all(second, ec);
}

}  // namespace
