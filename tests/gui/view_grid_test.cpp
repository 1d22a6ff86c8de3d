// The grids under the design as the "grid" command sets them: a board of
// 4000 x 3000 units drawn at "zoom all" on a recording canvas of 400 x 300
// pixels (ten units a pixel), the drawing's lines, points and pens read
// back from the recording.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "platform/null_canvas.h"
#include "route/fanout/grid_settings.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "view_fixture.h"

namespace fs = std::filesystem;

namespace {

const char* const kBoard = R"((pcb grids.dsn
  (resolution mil 1) (unit mil)
  (structure
    (layer TOP (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 4000 3000))
    (via v) (rule (width 4) (clearance 4)))
  (placement)
  (library (padstack v (shape (circle signal 2))))
  (network)
))";

// The lines and points of a drawing, counted by the colour they were drawn in.
struct drawn_marks {
  std::map<std::string, int> lines, points;
};
drawn_marks marks_of(const platform::null_canvas& c) {
  drawn_marks m;
  std::string colour;
  for (const std::string& op : c.operations()) {
    if (op.rfind("pen ", 0) == 0) colour = op.substr(4, 6);
    if (op.rfind("line ", 0) == 0) ++m.lines[colour];
    if (op.rfind("point ", 0) == 0) ++m.points[colour];
  }
  return m;
}

struct grid_board {
  design_builder db{0};
  const view_detach detach;
  fs::path folder;
  std::unique_ptr<platform::null_canvas> recorder = platform::make_null_canvas(400, 300);
  explicit grid_board(const std::vector<std::string>& commands) {
    // The view grid and the major factor are the run's, not the design's:
    // each case starts from none, as a run of its own would.
    route_grids = grid_settings{};
    folder = load_design_text(kBoard, "kv_view_grid_");
    reset_view_state();
    for (const std::string& c : commands) EXPECT_EQ(run_line(c), 0) << c;
    draw_view_at_zoom_all(recorder.get());
  }
  ~grid_board() {
    route_grids = grid_settings{};
    fs::remove_all(folder);
  }
};

// What a grid adds to the drawing of the board without it.
drawn_marks grid_marks(const std::vector<std::string>& commands) {
  drawn_marks without;
  {
    grid_board bare({});
    without = marks_of(*bare.recorder);
  }
  grid_board board(commands);
  drawn_marks m = marks_of(*board.recorder);
  const auto less = [](std::map<std::string, int>& with, const std::map<std::string, int>& bare) {
    for (const auto& [colour, n] : bare)
      if ((with[colour] -= n) == 0) with.erase(colour);
  };
  less(m.lines, without.lines);
  less(m.points, without.points);
  return m;
}

TEST(ViewGrids, WireGridsAreDrawnOnceWhenTheLayersShareThemAndEachInItsColourWhenNot) {
  std::string wiring, major, top, bottom;
  {
    grid_board board({});
    wiring = rgb_hex(slot_rgb(colour_category::kGridWiring));
    major = rgb_hex(slot_rgb(colour_category::kGridMajorRoute));
    top = rgb_hex(slot_rgb(layer_range_slot(1, 1)));
    bottom = rgb_hex(slot_rgb(layer_range_slot(2, 2)));
  }
  struct grid_case {
    const char* name;
    std::vector<std::string> commands;
    std::map<std::string, int> lines;  // by colour
  } cases[] = {
      // 41 vertical lines from 0 to 4000 and 31 horizontal from 0 to 3000.
      {"one grid for both layers", {"grid wire 100"}, {{wiring, 72}}},
      {"a grid of two pixels is too dense", {"grid wire 20"}, {}},
      // Every fifth line again in the major colour (the default map gives
      // it the wiring grid's): 9 and 7 more.
      {"with its major lines", {"grid wire 100", "grid route_major_factor 5"}, {{major, 72 + 9 + 7}}},
      {"each layer its own", {"grid wire 100 TOP", "grid wire 200 BOTTOM"}, {{top, 72}, {bottom, 21 + 16}}},
      // A view grid of two pixels or less leaves the layers' grid.
      {"a view grid too dense for the view", {"grid wire 100", "grid view 20"}, {{wiring, 72}}},
      // A view grid wider than two pixels is drawn alone.
      {"a view grid", {"grid wire 100", "grid view 500"}, {{wiring, 9 + 7}}},
  };
  for (const grid_case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(grid_marks(k.commands).lines, k.lines);
  }
}

TEST(ViewGrids, AViaGridIsAMarkOrADotAtItsPointsThinnedWhenDense) {
  std::string via;
  {
    grid_board board({});
    via = rgb_hex(slot_rgb(colour_category::kGridVia));
  }
  struct via_case {
    const char* name;
    const char* command;
    int lines, points;
  } cases[] = {
      // Six pixels: an X (two lines) at each of 67 x 51 points.
      {"six pixels", "grid via 60", 2 * 67 * 51, 0},
      // Three pixels: a dot two pixels across (four points) at each of
      // 134 x 101 points; the dots on the top edge lose their upper half
      // past the view.
      {"three pixels", "grid via 30", 0, 4 * 134 * 101 - 2 * 134},
      // One pixel: the steps doubled to two pixels, 201 x 151 dots; those on
      // the top and the right edge lose the half past the view.
      {"one pixel", "grid via 10", 0, 4 * 201 * 151 - 2 * 201 - 2 * 151 + 1},
  };
  for (const via_case& k : cases) {
    SCOPED_TRACE(k.name);
    drawn_marks m = grid_marks({k.command});
    EXPECT_EQ(m.lines[via], k.lines);
    EXPECT_EQ(m.points[via], k.points);
  }
}

}  // namespace
