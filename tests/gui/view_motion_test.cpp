// The sketch a moving view draws: its size bin and sampling permits, taken
// step by step, and what an animated zoom or pan of a board of many
// components draws at each step (on a recording canvas).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/display/colour_table.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "gui/draw/motion_state.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_motion.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/shell/app_state.h"
#include "platform/null_canvas.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "view_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kBins = 90, kBuckets = 257;

TEST(SketchSizeBin, TheBinIsWhereTheHistogramMeetsTheTarget) {
  struct bin_case {
    const char* name;
    std::vector<int> larger;  // the first bins; the rest repeat the last
    int statistics, target, bin;
  } cases[] = {
      {"the first bin within 20 of the target", {140}, 1000, 150, 0},
      {"every bin far above the target", {1000}, 1000, 150, 89},
      {"a falling histogram meets it", {1000, 980, 960, 940, 920, 900, 880, 860, 840, 820, 800, 780, 760, 740, 720,
                                        700, 680, 660, 640, 620, 600, 580, 560, 540, 520, 500, 480, 460, 440, 420, 400,
                                        380, 360, 340, 320, 300, 280, 260, 240, 220, 200, 180, 160, 140, 0},
       1000, 150, 42},
      {"the target lowered to the statistics count", {100, 90, 80, 70, 0}, 60, 150, 3},
      {"a bin that falls past the target gives the one before", {300, 100, 0}, 1000, 150, 0},
      {"falling past it later", {300, 250, 200, 100, 0}, 1000, 150, 2},
  };
  for (const bin_case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> larger(kBins, k.larger.back());
    std::copy(k.larger.begin(), k.larger.end(), larger.begin());
    set_sketch_histogram(larger.data(), k.statistics);
    choose_size_bin(k.target);
    EXPECT_EQ(motion_sketch_now().bin, k.bin);
  }
}

TEST(SketchPermits, PermitsGoOnePerBucketAndPassUpToTheTotal) {
  struct permit_case {
    const char* name;
    std::vector<int> counts;  // of the first buckets; the rest count none
    int total;
    std::vector<int> permits;  // of the same buckets
    int handed_out;
  } cases[] = {
      {"fewer counted than the total: all of them", {50, 40, 30}, 200, {50, 40, 30}, 120},
      {"spread one a pass", {5, 1, 0, 2}, 4, {2, 1, 0, 1}, 4},
      {"no bucket beyond its count", {7}, 200, {7}, 7},
      {"nothing counted", {}, 200, {}, 0},
  };
  for (const permit_case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> counts(kBuckets, 0);
    std::copy(k.counts.begin(), k.counts.end(), counts.begin());
    set_sketch_bucket_counts(counts.data());
    spread_permits(k.total);
    for (size_t b = 0; b < k.permits.size(); ++b) EXPECT_EQ(sketch_permit(static_cast<int>(b)), k.permits[b]) << b;
    EXPECT_EQ(motion_sketch_now().permits, k.handed_out);
  }
  // Spread over every bucket, a total smaller than the buckets leaves the
  // last ones without.
  std::vector<int> counts(kBuckets, 1);
  set_sketch_bucket_counts(counts.data());
  spread_permits(200);
  EXPECT_EQ(sketch_permit(199), 1);
  EXPECT_EQ(sketch_permit(200), 0);
}

TEST(SketchLevels, FewObjectsClearTheLevelsAndManyLargeOnesLeaveSparseModeOff) {
  struct level_case {
    const char* name;
    std::vector<int> larger;
    int statistics;
    int level_b;
    bool sparse;
  } cases[] = {
      {"twenty objects or fewer", {20}, 20, 0, false},
      // The first bin at or below 20 is 3, above the selected bin (0).
      {"the first bin holding at most 20", {300, 100, 50, 20, 0}, 300, 3, true},
      {"more than 40 above every bin", {300, 100, 50}, 300, 89, false},
  };
  set_view_motion_state(3);
  for (const level_case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> larger(kBins, k.larger.back());
    std::copy(k.larger.begin(), k.larger.end(), larger.begin());
    const std::vector<int> none(kBins, 0);
    set_sketch_histogram(none.data(), 0);
    choose_size_bin(0);  // the selected bin becomes 0
    set_sketch_histogram(larger.data(), k.statistics);
    update_sketch_levels();
    const motion_sketch_figures f = motion_sketch_now();
    EXPECT_EQ(f.level_b, k.level_b);
    EXPECT_EQ(f.level_a, k.level_b);
    EXPECT_EQ(f.sparse, k.sparse);
  }
  set_view_motion_state(0);
}

// A board of cols x rows components, one square pad each (half a side of
// `half` mils), every `pitch` mils from (pitch / 2, pitch / 2); the
// components of the first column are on the back.
std::string component_grid_design(int cols, int rows, int pitch, int half) {
  const int width = cols * pitch, height = rows * pitch;
  std::string text = "(pcb comps.dsn (resolution mil 10) (unit mil)\n"
                     "  (structure (layer TOP (type signal)) (layer BOTTOM (type signal))\n"
                     "    (boundary (rect pcb 0 0 " +
                     std::to_string(width) + " " + std::to_string(height) +
                     ")) (via v) (rule (width 4) (clearance 4)))\n  (placement (component PART\n";
  int n = 0;
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r)
      text += "    (place C" + std::to_string(++n) + " " + std::to_string(pitch / 2 + c * pitch) + " " +
              std::to_string(pitch / 2 + r * pitch) + (c == 0 ? " back 0)\n" : " front 0)\n");
  const std::string h = std::to_string(half);
  text += "  ))\n  (library (image PART (pin sq 1 0 0))\n    (padstack sq (shape (rect signal -" + h + " -" + h +
          " " + h + " " + h + ")))\n    (padstack v (shape (circle signal 10))))\n  (network)\n)\n";
  return text;
}

struct component_grid_board {
  design_builder db{0};
  const view_detach detach;
  fs::path folder;
  std::unique_ptr<platform::null_canvas> recorder = platform::make_null_canvas(400, 300);
  component_grid_board(int cols, int rows, int pitch, int half) {
    folder = load_design_text(component_grid_design(cols, rows, pitch, half), "kv_view_motion_");
    reset_view_state();
    draw_view_at_zoom_all(recorder.get());
    recorder->forget_operations();
  }
  ~component_grid_board() {
    attach_view_canvas(nullptr);
    reset_view_state();
    fs::remove_all(folder);
  }
};

// Per step of a motion, the outlines the sketch drew (unfilled boxes) in
// each colour: a step begins where the canvas is cleared or scrolled.
struct step_outlines {
  int all = 0;
  int filled = 0;  // filled boxes not in the background colour (pads)
  std::vector<std::pair<std::string, int>> by_colour;
};
std::vector<step_outlines> outlines_per_step(const platform::null_canvas& recorder) {
  std::vector<step_outlines> steps;
  std::string colour;
  for (const std::string& op : recorder.operations()) {
    if (op.rfind("clear ", 0) == 0 || op.rfind("scroll ", 0) == 0) steps.emplace_back();
    if (op.rfind("pen ", 0) == 0) colour = op.substr(4, 6);
    if (op.rfind("fill_rect ", 0) == 0 && !steps.empty() && colour != rgb_hex(slot_rgb(colour_category::kBackground)))
      ++steps.back().filled;
    if (op.rfind("rect ", 0) != 0 || steps.empty()) continue;
    step_outlines& s = steps.back();
    ++s.all;
    auto at = std::find_if(s.by_colour.begin(), s.by_colour.end(), [&](const auto& e) { return e.first == colour; });
    if (at == s.by_colour.end())
      s.by_colour.emplace_back(colour, 1);
    else
      ++at->second;
  }
  return steps;
}

// 1,200 components: a zoom in samples them by their buckets, at most 200
// a step beside the large ones, and never more than the budget; the zoom
// ends on the box asked for, drawn in full.
TEST(ViewMotion, AZoomOverManyComponentsSamplesThemWithinTheBudget) {
  component_grid_board board(40, 30, 100, 20);
  ASSERT_EQ(design_component_count(), 1200);
  ASSERT_EQ(run_line("zoom coord 0 0 2000 1500 (dynamic)"), 0);
  const std::vector<step_outlines> steps = outlines_per_step(*board.recorder);
  ASSERT_GE(steps.size(), 31u);
  // The start and each of the thirty steps draw a sketch; the last drawing
  // is the view in full, which has no outlines.
  EXPECT_GT(steps[0].all, 0);
  for (size_t i = 0; i + 1 < steps.size(); ++i) {
    EXPECT_LE(steps[i].all, kSketchBudget) << "step " << i;
    EXPECT_LE(steps[i].all, 200) << "step " << i;
  }
  EXPECT_EQ(steps.back().all, 0);
  const motion_sketch_figures f = motion_sketch_now();
  EXPECT_FALSE(f.few_components);
  const view_window_rec w = current_view_window();
  EXPECT_EQ(w.xlo, 0);
  EXPECT_EQ(w.ylo, 0);
  EXPECT_EQ(w.xhi, 20000);
  EXPECT_EQ(w.yhi, 15000);
  // The closing repaint's busy stretch is over.
  EXPECT_EQ(app_busy_count(), 0u);
}

// A busy stretch ended that was never begun is the caller's fault: it is
// reported and the count stays at zero, so that the next stretch still
// counts from there.
TEST(AppBusy, AnEndWithoutABeginIsReportedAndChangesNothing) {
  reset_app_state();
  testing::internal::CaptureStderr();
  app_end_busy();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "## Internal control error\n");
  EXPECT_EQ(app_busy_count(), 0u);
  app_begin_busy();
  app_begin_busy();
  app_end_busy();
  EXPECT_EQ(app_busy_count(), 1u);
  app_end_busy();
  EXPECT_EQ(app_busy_count(), 0u);
}

// Thirty components or fewer: each step draws every one in view, without a
// sample, a back one in the colour of the last layer and a front one in
// the colour of the first; with fewer than five in view the design is
// drawn in full beside them.
TEST(ViewMotion, AZoomOverFewComponentsDrawsThemAllInTheirSidesColours) {
  component_grid_board board(2, 3, 1000, 100);
  ASSERT_EQ(run_line("zoom coord 0 0 1000 750 (dynamic)"), 0);
  const std::vector<step_outlines> steps = outlines_per_step(*board.recorder);
  ASSERT_GE(steps.size(), 31u);
  EXPECT_TRUE(motion_sketch_now().few_components);
  const std::string front = rgb_hex(slot_rgb(layer_range_slot(1, 1)));
  const std::string back = rgb_hex(slot_rgb(layer_range_slot(design_layer_count, design_layer_count)));
  ASSERT_NE(front, back);
  // At the start all six are in view: three on each side.
  EXPECT_EQ(steps[0].by_colour, (std::vector<std::pair<std::string, int>>{{back, 3}, {front, 3}}));
  for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_GT(steps[i].all, 0) << "step " << i;
}

// A pan of the view over more than 150 components samples 50 a step and
// draws no pad; over at most 100 it draws the view and each step's strip
// in full.
TEST(ViewMotion, APanTakesItsPhaseFromTheComponentsInView) {
  struct pan_case {
    const char* name;
    int cols, rows;
    int phase;
    bool filled;  // the strips show the pads, drawn in full
  } cases[] = {
      {"many components", 40, 30, 1, false},
      {"few components", 10, 9, 2, true},
  };
  for (const pan_case& k : cases) {
    SCOPED_TRACE(k.name);
    component_grid_board board(k.cols, k.rows, 100, 20);
    // The middle of the board, so that the strips a pan uncovers lie on it.
    const int32_t width = k.cols * 1000, height = k.rows * 1000;
    view_zoom_box(view_box{width / 4, height / 4, width * 3 / 4, height * 3 / 4});
    board.recorder->forget_operations();
    const view_window_rec w = current_view_window();
    const int32_t dx = (w.xhi - w.xlo) / 4;
    view_zoom_dynamic(view_box{w.xlo + dx, w.ylo, w.xhi + dx, w.yhi});
    EXPECT_EQ(motion_sketch_now().phase, k.phase);
    const std::vector<step_outlines> steps = outlines_per_step(*board.recorder);
    ASSERT_GE(steps.size(), 30u);
    for (size_t i = 1; i + 1 < steps.size(); ++i) EXPECT_LE(steps[i].all, 50) << "step " << i;
    int filled = 0;
    for (size_t i = 1; i + 1 < steps.size(); ++i) filled += steps[i].filled;
    EXPECT_EQ(filled > 0, k.filled) << filled;
  }
}

// A special net's area polygon of one piece: a large box and small ones
// beside it.  A piece of ten shapes is sketched whole; of eleven, the
// shapes under a fifth of its larger extent are left out.
using piece_fixture = view_fixture;

TEST_F(piece_fixture, APieceOfManyShapesLeavesOutItsSmallOnes) {
  struct piece_case {
    int shapes;
    int drawn;  // per sketch
  } cases[] = {{10, 10}, {11, 1}};
  for (const piece_case& k : cases) {
    SCOPED_TRACE(k.shapes);
    net_typ* net = new_special_net(("AREA" + std::to_string(k.shapes)).c_str(), true, false, false);
    term_typ* area = design_builder::point(net, AREA, 600, 350);
    shape_typ** link = &area->shape;
    for (int i = 0; i < k.shapes; ++i) {
      shape_typ* box = new_shape();
      box->setShapeKind(RECTANGLE);
      box->setLayer(1);
      if (i == 0)
        box->set(100, 100, 1100, 600);  // 1000 across: a fifth is 200
      else
        box->set(1110 + 40 * i, 100, 1140 + 40 * i, 130);
      box->setOwner(area, OBJ_TERM);
      *link = box;
      link = &box->next;
    }
    area->shape->setKeepoutStart(true);
    canvas->forget_operations();
    view_zoom_dynamic(view_box{0, 0, 1600, 1200});
    const std::vector<step_outlines> steps = outlines_per_step(*canvas);
    ASSERT_GE(steps.size(), 31u);
    EXPECT_TRUE(motion_sketch_now().few_components);
    for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_EQ(steps[i].all, k.drawn) << "step " << i;
    // The net's second flag bit keeps it out of the next case's sketch.
    net->flags |= 1u << 1;
    view_zoom_all();
  }
}

}  // namespace
