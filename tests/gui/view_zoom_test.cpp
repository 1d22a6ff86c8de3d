// The view's zoom history and split count as the commands leave them, and
// stroke text drawn in the view.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "database/design.h"
#include "database/pair_measure.h"
#include "gui/draw/stroke_font.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "platform/null_canvas.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "view_fixture.h"

namespace {

using zoom_fixture = view_fixture;

TEST_F(zoom_fixture, TheSeventeenthZoomInARowReplacesLevelSixteen) {
  for (int i = 1; i <= 17; ++i) {
    view_zoom_level(i, i, 400 + i, 300 + i);
    EXPECT_EQ(current_view_index(), std::min(i, kZoomLevels)) << "zoom " << i;
    EXPECT_EQ(shown(), std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(400 + i) + " " +
                           std::to_string(300 + i));
  }
  run_line("zoom all");
  EXPECT_EQ(current_view_index(), 0);
  EXPECT_EQ(shown(), "0 0 4000 3000");

  // The same through the command: the seventeenth "zoom in" is shown, at
  // the top level.
  for (int i = 1; i <= 16; ++i) ASSERT_EQ(run_line("zoom in 1.2"), 0);
  EXPECT_EQ(current_view_index(), kZoomLevels);
  const std::string sixteenth = shown();
  ASSERT_EQ(run_line("zoom in 1.2"), 0);
  EXPECT_EQ(current_view_index(), kZoomLevels);
  EXPECT_NE(shown(), sixteenth);
}

TEST_F(zoom_fixture, ZoomPreviousChangesNothingAtStartAndReturnsToTheFirstOfTwoZooms) {
  reset_view_state();
  attach_view_canvas(canvas.get());
  const std::string start = shown();
  EXPECT_EQ(run_line("zoom previous"), 0);
  EXPECT_EQ(shown(), start);

  // The board units are those of the design as built: zoom to boxes by
  // their corners in database units through the view's own entry.
  view_zoom_box(view_box{0, 0, 2000, 1500});
  const std::string first = shown();
  view_zoom_box(view_box{1000, 750, 1400, 1050});
  const std::string second = shown();
  ASSERT_NE(second, first);
  // A zoom by a factor of 1 leaves the view where it is: nothing to go back to.
  EXPECT_EQ(run_line("zoom in 1"), 0);
  ASSERT_EQ(shown(), second);
  EXPECT_EQ(run_line("zoom previous"), 0);
  EXPECT_EQ(shown(), first);
  // Asked again it goes back to the view it left.
  EXPECT_EQ(run_line("zoom previous"), 0);
  EXPECT_EQ(shown(), second);
}

TEST_F(zoom_fixture, AGraphingCountOutsideOneToEightIsClampedWithOneWarning) {
  struct graphing_case {
    const char* line;
    int kept;
    bool warned;
  } cases[] = {{"set graphing 9", 8, true}, {"set graphing 3", 3, false}, {"set graphing 0", 1, true}};
  for (const graphing_case& k : cases) {
    SCOPED_TRACE(k.line);
    std::string out;
    EXPECT_EQ(run_line(k.line, &out), 0);
    const std::string warning = "Split View must be in range of 1 and 8; ";
    size_t first = out.find(warning);
    EXPECT_EQ(first != std::string::npos, k.warned) << out;
    if (first != std::string::npos) EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << out;
    EXPECT_EQ(get_ctrl_value("graphing"), k.kept);
  }
  set_ctrl_value("graphing", 1);
}

}  // namespace

namespace {

// Stroke text goes through the view's world pen: a capital I of the
// built-in sans font at the middle of the view is one upright line there.
TEST_F(zoom_fixture, StrokeTextDrawsThroughTheViewsWorldPen) {
  ASSERT_EQ(hloadbuiltin("futural"), 1);
  hreset_layout();
  htextsize(300, 300);
  hsetcentred(1);
  canvas->forget_operations();
  pen_move_to(2000, 1500);
  hcharstr("I");
  hreset_layout();
  int upright = 0;
  for (const std::string& op : canvas->operations()) {
    int x1, y1, x2, y2;
    if (std::sscanf(op.c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2) != 4) continue;
    EXPECT_NEAR(x1, 200, 3) << op;
    EXPECT_NEAR(x2, 200, 3) << op;
    upright += x1 == x2 && std::abs(y1 - y2) >= 10 && std::abs((y1 + y2) / 2 - 150) <= 3;
  }
  EXPECT_EQ(upright, 1);
}

}  // namespace

namespace {

// "zoom center" takes a pixel of the canvas (rows counting down from its
// top) and brings the design point shown there to the canvas's centre; a
// move mostly along one axis goes along it alone, and the centre itself
// moves nothing.  The base view stays as "zoom all" left it.
TEST_F(zoom_fixture, ZoomCenterBringsThePixelsPointToTheCentre) {
  struct centre_case {
    const char* line;
    int x, y;         // the pixel
    int cx, cy;       // the pixel whose point ends at the centre
    const char* window;
  } cases[] = {
      {"zoom center 300 150", 300, 150, 300, 150, "1000 0 5000 3000"},
      // Above the centre: the view goes up the board.
      {"zoom center 200 50", 200, 50, 200, 50, "1000 1000 5000 4000"},
      // Mostly down: the small sideways part is dropped.
      {"zoom center 210 250", 210, 250, 200, 250, "1000 0 5000 3000"},
      {"zoom center 200 150", 200, 150, 200, 150, "1000 0 5000 3000"},
  };
  for (const centre_case& k : cases) {
    SCOPED_TRACE(k.line);
    int32_t wx, wy;
    pixel_to_world(k.cx, k.cy, &wx, &wy);
    ASSERT_EQ(run_line(k.line), 0);
    EXPECT_EQ(shown(), k.window);
    int32_t mx, my;
    pixel_to_world(200, 150, &mx, &my);
    EXPECT_EQ(mx, wx);
    EXPECT_EQ(my, wy);
  }
  EXPECT_EQ(current_view_index(), 1);
  run_line("zoom all");
  EXPECT_EQ(shown(), "0 0 4000 3000");
}

// The measure tool's two points, at ten units a pixel: apart by six
// pixels or less either way they are a click, which shows the point's
// coordinates (the first) and measures nothing (no paired wire lies there to be
// shown); farther apart, the distance is measured.
TEST_F(zoom_fixture, AMeasureOfSixPixelsOrLessIsAClickAndFartherADistance) {
  struct measure_case {
    int32_t x1, y1, x2, y2;  // design units
    bool distance;
  } cases[] = {
      {100, 100, 150, 100, false},
      {100, 100, 160, 160, false},
      {100, 100, 170, 100, true},
      {100, 100, 100, 30, true},
  };
  for (const measure_case& k : cases) {
    std::string line = "measure";
    for (int32_t v : {k.x1, k.y1, k.x2, k.y2}) line += std::string(" ") + format_dbu(v);
    SCOPED_TRACE(line);
    view_state().coord_shown = false;
    std::string out;
    ASSERT_EQ(run_line(line, &out), 0);
    EXPECT_EQ(out.find("Delta") != std::string::npos, k.distance) << out;
    EXPECT_EQ(view_state().coord_shown, !k.distance);
    if (!k.distance) EXPECT_EQ(view_state().coord_x, k.x1);
  }
  EXPECT_EQ(measure_state::instance().showing, 0);
}

}  // namespace
