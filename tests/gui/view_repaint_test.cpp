// Which parts of the canvas a view change paints: a pan scrolls and paints
// only the strips that came into view, a longer one paints everything, the
// repaints asked for inside a do file are made once at its end, and so are
// the undraws of a batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/display/colour_table.h"
#include "geometry/shape.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_draw.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "output/dummy_chip_file.h"
#include "platform/null_canvas.h"
#include "rules/program_settings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"
#include "view_fixture.h"

namespace {

using repaint_fixture = view_fixture;

TEST_F(repaint_fixture, APanScrollsAndPaintsOnlyWhatCameIntoView) {
  struct pan_case {
    const char* name;
    int32_t dx, dy;  // design units
    int scrolls, strips, full;
    std::vector<std::string> clips;  // and the unclipped fills among them
  } cases[] = {
      // Right and down: the column on the right cleared first, then the row
      // at the bottom painted beside it, then the column over the whole
      // height (the corner once).
      {"diagonal", 300, -200, 1, 2, 0, {"fill_rect 370 0 30 300", "clip 0 280 370 20", "clip 370 0 30 300"}},
      {"left and up", -500, 400, 1, 2, 0, {"fill_rect 0 0 50 300", "clip 50 0 350 40", "clip 0 0 50 300"}},
      {"left", -500, 0, 1, 1, 0, {"clip 0 0 50 300"}},
      {"up", 0, 400, 1, 1, 0, {"clip 0 0 400 40"}},
      {"past the canvas", 4100, 0, 0, 0, 1, {}},
  };
  for (const pan_case& k : cases) {
    SCOPED_TRACE(k.name);
    const view_window_rec before = current_view_window();
    canvas->forget_operations();
    view_zoom_box(view_box{before.xlo + k.dx, before.ylo + k.dy, before.xhi + k.dx, before.yhi + k.dy});
    EXPECT_EQ(canvas->count("scroll"), k.scrolls);
    EXPECT_EQ(canvas->count("clip"), k.strips);
    EXPECT_EQ(canvas->count("clear"), k.full);
    // The clipped repaints in order, and any fill made outside a clip (the
    // clearing of a strip) where it comes among them.
    std::vector<std::string> clips;
    bool clipped = false;
    for (const std::string& op : canvas->operations()) {
      if (op.rfind("clip ", 0) == 0) clips.push_back(op), clipped = true;
      if (op == "unclip") clipped = false;
      if (!clipped && op.rfind("fill_rect ", 0) == 0) clips.push_back(op);
    }
    EXPECT_EQ(clips, k.clips);
    // The view moved by the whole amount, and stays a pan of its own level.
    const view_window_rec after = current_view_window();
    EXPECT_EQ(after.xlo - before.xlo, k.dx);
    EXPECT_EQ(after.yhi - before.yhi, k.dy);
    EXPECT_EQ(current_view_index(), 1);
  }
}

TEST_F(repaint_fixture, RepaintsAskedForInADoFileWithPendingRepaintAreMadeOnceAtItsEnd) {
  db.net("N1");
  const temp_folder scratch("kv_view_repaint_");
  std::string lines;
  for (int i = 0; i < 10; ++i) lines += "highlight net N1\n";
  const auto file = scratch.write("ten.do", lines);
  struct pending_case {
    const char* setting;
    long long redraws;
  } cases[] = {{"on", 1}, {"off", 10}};
  for (const pending_case& k : cases) {
    SCOPED_TRACE(k.setting);
    ASSERT_EQ(run_line(std::string("set dofile_pending_repaint ") + k.setting), 0);
    const long long before = view_redraw_count();
    ASSERT_EQ(run_line("do " + file.string()), 0);
    EXPECT_EQ(view_redraw_count() - before, k.redraws);
  }
  run_line("set dofile_pending_repaint off");
}

}  // namespace

namespace {

// Taking a shape away repaints the pixels under it; inside a batch nothing
// is painted until the batch ends, and then the view once, however many
// were taken away.
TEST_F(repaint_fixture, UndrawsInABatchBecomeOneRepaintAtItsEnd) {
  shape_typ s;
  s.setShapeKind(RECTANGLE);
  s.zlo = s.zhi = 1;
  s.set(1000, 1000, 1100, 1050);
  gui_display::erase_shape(&s);
  EXPECT_EQ(canvas->count("clip"), 1);
  EXPECT_EQ(canvas->count("clear"), 0);

  canvas->forget_operations();
  gui_display::begin_batch_undraw();
  gui_display::begin_batch_undraw();
  for (int i = 0; i < 6; ++i) gui_display::erase_shape(&s);
  gui_display::end_batch_undraw();
  EXPECT_TRUE(canvas->operations().empty());
  gui_display::end_batch_undraw();
  EXPECT_EQ(canvas->count("clear"), 1);
  EXPECT_EQ(canvas->count("clip"), 0);
}

}  // namespace

namespace {

// The global-cell information switched on twice: the first time the view
// is repainted once and a watcher of its GUI variable sees it change
// (through the other word, whatever it held before); the second time
// nothing happens.  Asked not to repaint, the change is stored all the same.
TEST_F(repaint_fixture, ShowingTheGlobalCellInformationTellsAWatcherAndRepaintsOnce) {
  variable_watches_enabled = true;
  static std::vector<std::string> seen;
  seen.clear();
  auto watch = [](const char*, const char* value, const char*, void*) { seen.push_back(value ? value : ""); };
  gui_watch_variable("view_gcell_information", watch, nullptr, 0);
  struct switch_case {
    bool on, no_repaint;
    long long redraws;
    std::vector<std::string> seen;
  } cases[] = {
      {true, false, 1, {"off", "on"}},
      {true, false, 0, {}},
      // It held "on" already: the one change is to "off".
      {false, true, 0, {"off"}},
  };
  for (const switch_case& k : cases) {
    seen.clear();
    const long long before = view_redraw_count();
    set_view_gcell_information(k.on, k.no_repaint);
    EXPECT_EQ(view_redraw_count() - before, k.redraws);
    EXPECT_EQ(seen, k.seen);
    EXPECT_EQ(view_state().gcell_information, k.on);
  }
  gui_unwatch_variable("view_gcell_information", watch, nullptr, 0);
  variable_watches_enabled = false;
}

}  // namespace

namespace {

// With "no_repaint" 1 outside do files a pan moves the view and leaves
// the canvas as it was.
TEST_F(repaint_fixture, APanWithNoRepaintMovesTheViewAndLeavesTheCanvas) {
  ASSERT_EQ(run_line("set no_repaint 1"), 0);
  const view_window_rec before = current_view_window();
  canvas->forget_operations();
  view_zoom_box(view_box{before.xlo + 300, before.ylo, before.xhi + 300, before.yhi});
  EXPECT_TRUE(canvas->operations().empty());
  EXPECT_EQ(current_view_window().xlo - before.xlo, 300);
  ASSERT_EQ(run_line("set no_repaint 0"), 0);
  view_zoom_box(view_box{before.xlo + 600, before.ylo, before.xhi + 600, before.yhi});
  EXPECT_EQ(canvas->count("scroll"), 1);
}

}  // namespace

namespace {

// The scroll bars over the board of 4000 x 3000 units zoomed into its
// middle (1000..3000 by 750..2250, a fifth of a pixel a unit): each bar runs
// over the board, its thumb is the window, and the vertical bar counts from
// the board's top.  A thumb dragged to a position moves the view with it at
// once, scrolling the canvas and painting the strip that came in; the
// thumb then stands where it was dragged.
TEST_F(repaint_fixture, AScrollBarsThumbDraggedMovesTheViewWithIt) {
  view_zoom_box(view_box{1000, 750, 3000, 2250});
  const scroll_bar_span across = view_scroll_span(false), down = view_scroll_span(true);
  EXPECT_EQ(std::vector<int64_t>({across.lo, across.hi, across.thumb_lo, across.thumb_hi}),
            (std::vector<int64_t>{0, 4000, 1000, 3000}));
  EXPECT_EQ(std::vector<int64_t>({down.lo, down.hi, down.thumb_lo, down.thumb_hi}),
            (std::vector<int64_t>{0, 3000, 750, 2250}));
  struct track_case {
    const char* name;
    bool vertical;
    int32_t position;
    const char* window;  // after the drag
    const char* strip;   // the clip of the strip painted
  } cases[] = {
      {"right", false, 1500, "1500 750 3500 2250", "clip 300 0 100 300"},
      {"back left", false, 1000, "1000 750 3000 2250", "clip 0 0 100 300"},
      // Up the bar: the view goes up the board, and the row at the top comes in.
      {"up", true, 250, "1000 1250 3000 2750", "clip 0 0 400 100"},
      {"down", true, 1250, "1000 250 3000 1750", "clip 0 100 400 200"},
  };
  for (const track_case& k : cases) {
    SCOPED_TRACE(k.name);
    canvas->forget_operations();
    on_scroll_track(k.position, k.vertical);
    EXPECT_EQ(shown(), k.window);
    EXPECT_EQ(view_scroll_span(k.vertical).thumb_lo, k.position);
    EXPECT_EQ(canvas->count("scroll"), 1);
    EXPECT_EQ(canvas->count("clip"), 1);
    const std::vector<std::string>& ops = canvas->operations();
    EXPECT_NE(std::find(ops.begin(), ops.end(), k.strip), ops.end());
  }
}

// Dragging the base view's thumb leaves "zoom all"'s window as it was: the
// moved window becomes a level of its own.
TEST_F(repaint_fixture, AThumbDraggedFromTheBaseViewKeepsTheBaseView) {
  on_scroll_track(-400, false);
  EXPECT_EQ(shown(), "-400 0 3600 3000");
  EXPECT_EQ(current_view_index(), 1);
  view_zoom_all();
  EXPECT_EQ(shown(), "0 0 4000 3000");
}

std::vector<std::string> scroll_lines;
int run_and_note(const char* line) {
  scroll_lines.push_back(line);
  return run_line(line);
}

// A thumb let go, or a page stepped, runs the "zoom coord" line of the
// window it shows, which pans the view (no new zoom level).
TEST_F(repaint_fixture, AThumbLetGoRunsTheZoomLineOfItsWindow) {
  view_zoom_box(view_box{1000, 750, 3000, 2250});
  scroll_lines.clear();
  set_command_executor(run_and_note);
  canvas->forget_operations();
  on_scroll_position(1500, false);
  on_scroll_position(250, true);
  set_command_executor(nullptr);
  ASSERT_EQ(scroll_lines.size(), 2u);
  EXPECT_EQ(scroll_lines[0].rfind("zoom coord ", 0), 0u) << scroll_lines[0];
  EXPECT_EQ(shown(), "1500 1250 3500 2750");
  EXPECT_EQ(current_view_index(), 1);
  EXPECT_EQ(canvas->count("scroll"), 2);
}

// An area drawn for the dummy chip is painted where it lies when it is
// added and outlined by every redraw after, rectangle by rectangle as its
// outline was cut, in its kind's colour; forgotten, it is drawn no more.
TEST_F(repaint_fixture, AreasDrawnForTheDummyChipAreShownUntilForgotten) {
  clear_dummy_areas();
  // An L of two slabs as a block, and a square keepout on metal2.
  ASSERT_EQ(add_dummy_area({{1000, 1000}, {2000, 1000}, {2000, 1500}, {1500, 1500}, {1500, 2000}, {1000, 2000}},
                           kDummyBlock),
            0);
  const std::vector<std::string> painted = canvas->operations();
  EXPECT_NE(std::find(painted.begin(), painted.end(), "clip 99 99 103 103"), painted.end())
      << "the block's box is painted at once";
  ASSERT_EQ(add_dummy_area({{2500, 500}, {3000, 500}, {3000, 1000}, {2500, 1000}}, kDummyKeepoutMetal2), 0);
  struct outline_case {
    const char* name;
    uint32_t rgb;
    int32_t xlo, ylo, xhi, yhi;
  } cases[] = {
      {"the block's lower slab", slot_rgb(colour_category::kComponentFront), 1000, 1000, 2000, 1500},
      {"the block's upper slab", slot_rgb(colour_category::kComponentFront), 1000, 1500, 1500, 2000},
      {"the keepout", slot_rgb(colour_category::kKeepouts), 2500, 500, 3000, 1000},
  };
  // The outline of a box as the view draws it, after the pen that draws it.
  auto outlined = [&](const outline_case& k) {
    int x1, y1, x2, y2;
    world_to_pixel(k.xlo, k.yhi, &x1, &y1);
    world_to_pixel(k.xhi, k.ylo, &x2, &y2);
    const std::string rect =
        "rect " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2 - x1 + 1) + " " +
        std::to_string(y2 - y1 + 1);
    std::string pen;
    for (const std::string& op : canvas->operations()) {
      if (op.rfind("pen ", 0) == 0) pen = op;
      if (op == rect && pen.rfind("pen " + rgb_hex(k.rgb), 0) == 0) return true;
    }
    return false;
  };
  canvas->forget_operations();
  redraw_view();
  for (const outline_case& k : cases) EXPECT_TRUE(outlined(k)) << k.name;
  // Outlines only: the design under an area stays in sight.
  for (const std::string& op : canvas->operations()) EXPECT_NE(op.rfind("fill_rect 100 ", 0), 0u) << op;
  clear_dummy_areas();
  canvas->forget_operations();
  redraw_view();
  for (const outline_case& k : cases) EXPECT_FALSE(outlined(k)) << k.name;
}

}  // namespace
