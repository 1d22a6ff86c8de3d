// The rubber-band ghosts on a recording canvas of ten units a pixel: the
// lists, their projection, showing and hiding by exclusive-or, the wire
// set flush that draws only the difference, and the view's painting over
// shown ghosts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/draw/ghosts.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "runtime/display_hooks.h"
#include "runtime/units.h"
#include "view_fixture.h"

namespace {

struct ghost_fixture : view_fixture {
  std::vector<uint32_t> bare;
  void SetUp() override {
    view_fixture::SetUp();
    ::ghost_clear(1);
    redraw_view();
    bare = canvas->pixels();
    canvas->forget_operations();
  }
  void TearDown() override {
    ::ghost_clear(1);
    view_fixture::TearDown();
  }
  // The drawing operations since the last forget, pens left out.
  std::vector<std::string> drawn() const {
    std::vector<std::string> ops;
    for (const std::string& op : canvas->operations())
      if (op.rfind("pen ", 0) != 0) ops.push_back(op);
    return ops;
  }
  int changed_pixels() const {
    const std::vector<uint32_t> now = canvas->pixels();
    int n = 0;
    for (size_t i = 0; i < now.size(); ++i) n += now[i] != bare[i];
    return n;
  }
};

TEST_F(ghost_fixture, ItemsAreProjectedOntoTheirPixelsAndCulledOutsideTheView) {
  struct projection_case {
    const char* name;
    ghost_kind kind;
    int32_t x0, y0, x1, y1;
    bool moves1;
    int32_t off_x, off_y;
    bool culled;
    int32_t px0, py0, px1, py1;
  } cases[] = {
      {"a line: y runs downwards", GHOST_LINE, 1000, 1000, 2000, 1500, false, 0, 0, false, 100, 200, 200, 150},
      {"the moving end follows the offset", GHOST_LINE, 1000, 1000, 0, 0, true, 2000, 500, false, 100, 200, 200, 250},
      {"a box given any corner first", GHOST_BOX, 2000, 1000, 1000, 1500, false, 0, 0, false, 100, 150, 200, 200},
      {"a box reaching out of the view is cut at its edge", GHOST_BOX, 3000, 2000, 5000, 9000, false, 0, 0, false,
       300, 0, 400, 100},
      {"a line beside the view", GHOST_LINE, 5000, 100, 6000, 200, false, 0, 0, true, 0, 0, 0, 0},
      {"a box beside the view", GHOST_BOX, -900, -900, -500, -500, false, 0, 0, true, 0, 0, 0, 0},
  };
  for (const projection_case& c : cases) {
    SCOPED_TRACE(c.name);
    ::ghost_clear(1);
    ghost_move_to(c.off_x, c.off_y);
    ghost_hide();
    const ghost_typ* g = c.kind == GHOST_LINE ? ghost_add_line(c.x0, c.y0, 1, c.x1, c.y1, c.moves1 ? 0 : 1, 62, 0)
                                              : ghost_add_box(c.x0, c.y0, 1, c.x1, c.y1, c.moves1 ? 0 : 1, 62);
    EXPECT_EQ((g->flags & kGhostCulled) != 0, c.culled);
    if (!c.culled) EXPECT_EQ((std::vector<int32_t>{g->px0, g->py0, g->px1, g->py1}),
                             (std::vector<int32_t>{c.px0, c.py0, c.px1, c.py1}));
  }
}

TEST_F(ghost_fixture, AnItemOutsideTheViewComesBackWhenTheViewMovesOverIt) {
  const ghost_typ* g = ghost_add_line(5000, 1000, 1, 6000, 1000, 1, 62, 0);
  ghost_show();
  EXPECT_TRUE(drawn().empty()) << "culled: neither drawn nor erased";
  ASSERT_TRUE(g->flags & kGhostCulled);
  view_zoom_box(view_box{4000, 0, 8000, 3000});
  canvas->forget_operations();
  redraw_view();
  EXPECT_FALSE(g->flags & kGhostCulled);
  // The repaint shows the ghosts again where the moved view has them.
  const std::vector<std::string> ops = drawn();
  EXPECT_EQ(ops.back(), "line 100 200 200 200");
}

// Shown and hidden as a whole: every kind and marker drawn in exclusive-or,
// so that hiding gives the picture back pixel for pixel.
TEST_F(ghost_fixture, ShowingDrawsEveryItemOnceAndHidingGivesThePictureBack) {
  ghost_add_line(500, 500, 1, 1500, 2500, 1, 62, 0);
  ghost_add_box(3000, 2500, 1, 2000, 1500, 1, 62);
  EXPECT_EQ(ghost_add_circle(1000, 1000, 300, 1, 62, 0), 0);
  ghost_add_wire(500, 2000, 3500, 2000, 100, 20, false, -1, -1, 1, 0, false);
  gui_display::ghost_flush();  // shows
  ghost_set_crosshair(2000, 1000, 0, 20);
  ghost_set_cross_marker(3000, 500, 20);
  ghost_set_length_gauge(1000, 2800, 1200, 1000, 1500, true, true, 8, 8);
  ASSERT_TRUE(ghosts_shown());
  EXPECT_GT(changed_pixels(), 400);
  ghost_hide();
  EXPECT_EQ(changed_pixels(), 0);
  ghost_show();
  EXPECT_GT(changed_pixels(), 400);
  ghost_toggle();
  EXPECT_FALSE(ghosts_shown());
  EXPECT_EQ(changed_pixels(), 0);
}

// The length gauge's words, as the recording canvas writes them (seven
// pixels a letter, thirteen a line): "Min" and "Max" centred under their
// ticks six pixels below the gauge line, and the signed difference of the
// length from the nearer limit, in millimetres to two significant digits
// cut off, centred over that limit's tick with its foot five pixels above
// the line.  The gauge line starts at the point, (100, 200) here, and is 32
// pixels long; limits closer than 25 pixels show only the nearer one.  A
// millimetre is 100000 units.
TEST_F(ghost_fixture, TheGaugeNamesItsLimitsAndTheNearerOnesDifference) {
  struct gauge_case {
    const char* what;
    int64_t current, minimum, maximum;
    bool has_minimum, has_maximum;
    std::vector<std::string> words;
  } cases[] = {
      {"within its limits, nearer the minimum", 223450, 100000, 400000, true, true,
       {"text 90 206 Min", "text 86 182 +1.2", "text 122 206 Max"}},
      {"past its maximum, the limits two pixels apart", 1434500, 100000, 200000, true, true,
       {"text 92 206 Max", "text 92 182 +12"}},
      {"short of its minimum", 98770, 100000, 120000, true, true,
       {"text 92 206 Min", "text 81 182 -0.012", "text 122 206 Max"}},
      {"a maximum only", 100000, 0, 130000, false, true, {"text 122 206 Max", "text 118 182 -0.3"}},
      {"no limits", 100000, 0, 0, false, false, {}},
  };
  // The resolution the program starts with, whatever design came before.
  const std::string master = master_unit_name();
  const int32_t resolution = master_resolution();
  reset_unit_table();
  push_unit("mm");
  for (const gauge_case& c : cases) {
    SCOPED_TRACE(c.what);
    ::ghost_clear(1);
    ghost_show();
    canvas->forget_operations();
    ghost_set_length_gauge(1000, 1000, c.current, c.minimum, c.maximum, c.has_minimum, c.has_maximum, 0, 0);
    std::vector<std::string> words;
    for (const std::string& op : drawn())
      if (op.rfind("text ", 0) == 0) words.push_back(op);
    EXPECT_EQ(words, c.words);
    // Drawn again by exclusive-or, the gauge is gone with its words.
    ghost_clear_length_gauge();
    EXPECT_EQ(changed_pixels(), 0);
  }
  pop_unit();
  adopt_master_unit(lookup_unit(master.c_str()), master.c_str(), resolution);
}

TEST_F(ghost_fixture, MovingTheOffsetRedrawsOnlyWhenItChanges) {
  ghost_move_to(1000, 1000);
  ghost_add_line(1000, 1000, 1, 0, 0, 0, 62, 0);
  ghost_show();
  canvas->forget_operations();
  ghost_move_to(1000, 1000);
  EXPECT_TRUE(drawn().empty());
  ghost_move_to(2000, 1500);
  EXPECT_EQ(drawn(), (std::vector<std::string>{"line 100 200 100 200", "line 100 200 200 150"}));
}

TEST_F(ghost_fixture, TheSameCircleTwiceLeavesNoCircle) {
  ghost_show();
  EXPECT_EQ(ghost_add_circle(1000, 1000, 300, 1, 62, 0), 0);
  EXPECT_GT(changed_pixels(), 0);
  EXPECT_EQ(ghost_add_circle(1000, 1000, 300, 1, 62, 0), 1);
  EXPECT_EQ(ghost_main_list(), nullptr);
  EXPECT_EQ(changed_pixels(), 0);
  EXPECT_EQ(ghost_add_circle(1000, 1000, 300, 1, 62, 0), 0);
  EXPECT_EQ(ghost_add_circle(1000, 1000, 400, 1, 62, 0), 0) << "another radius is another circle";
}

// A route that follows the pointer gives its whole wire set on every
// motion; what the screen shows already is not drawn again.
TEST_F(ghost_fixture, AFlushDrawsOnlyTheWiresThatDiffer) {
  struct wire {
    int32_t x0, y0, x1, y1, width;
    int colour;
  };
  auto give = [](const std::vector<wire>& set) {
    for (const wire& w : set) ::ghost_add_wire(w.x0, w.y0, w.x1, w.y1, w.width, 0, false, -1, -1, w.colour, 0, false);
    gui_display::ghost_flush();
  };
  const wire fixed{1000, 1000, 1000, 2000, 100, 1}, leg{1000, 2000, 2000, 2000, 100, 1},
      moved{1000, 2000, 2500, 2000, 100, 1}, reversed{2000, 2000, 1000, 2000, 100, 1},
      recoloured{1000, 2000, 2000, 2000, 100, 2};
  struct flush_case {
    const char* name;
    std::vector<wire> next;
    size_t drawings;
  } cases[] = {
      {"the same set again", {fixed, leg}, 0},
      {"one segment moved: the old erased, the new drawn", {fixed, moved}, 2},
      {"a segment given from its other end is the same", {fixed, reversed}, 0},
      {"another colour is another wire", {fixed, recoloured}, 2},
      {"an empty set erases all", {}, 2},
  };
  for (const flush_case& c : cases) {
    SCOPED_TRACE(c.name);
    ::ghost_clear(0);
    give({fixed, leg});
    ASSERT_TRUE(ghosts_shown());
    canvas->forget_operations();
    give(c.next);
    EXPECT_EQ(drawn().size(), c.drawings);
    // What stays on the screen is the new set alone.
    const std::vector<uint32_t> shown = canvas->pixels();
    ::ghost_clear(0);
    EXPECT_EQ(changed_pixels(), 0);
    give(c.next);
    EXPECT_EQ(canvas->pixels(), shown);
  }
}

TEST_F(ghost_fixture, ClearingErasesUnlessTheScreenIsKept) {
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    ghost_add_line(500, 500, 1, 1500, 2500, 1, 62, 0);
    ::ghost_add_wire(500, 2000, 3500, 2000, 100, 0, false, -1, -1, 1, 0, false);
    gui_display::ghost_flush();
    ghost_set_crosshair(2000, 1000, 0, 20);
    ASSERT_GT(changed_pixels(), 0);
    ::ghost_clear(keep);
    EXPECT_FALSE(ghosts_shown());
    EXPECT_EQ(ghost_main_list(), nullptr);
    EXPECT_EQ(ghost_wire_list(), nullptr);
    if (keep) EXPECT_GT(changed_pixels(), 0);
    else EXPECT_EQ(changed_pixels(), 0);
    redraw_view();
    EXPECT_EQ(changed_pixels(), 0);
  }
}

// The view's repaints take the ghosts off and put them back: a full
// repaint, a strip uncovered by a scroll, and a repainted rectangle all
// leave the design with the ghosts over it as before.
TEST_F(ghost_fixture, RepaintsKeepTheShownGhostsOverTheDesign) {
  ghost_add_line(500, 500, 1, 3500, 2500, 1, 62, 0);
  ghost_show();
  const std::vector<uint32_t> shown = canvas->pixels();
  redraw_view();
  EXPECT_EQ(canvas->pixels(), shown);
  repaint_pixels(50, 50, 200, 100);
  EXPECT_EQ(canvas->pixels(), shown);
  ghost_hide();
  EXPECT_EQ(changed_pixels(), 0);
}

// The floors below the view draw their outlines through the display hooks
// (polygon edits, undo's polygon outlines, the ruler of interactive
// routing): what they add is on the screen at once, and their clear takes
// it away.
TEST_F(ghost_fixture, TheHooksOfTheFloorsBelowDrawAndClear) {
  void* g = gui_display::ghost_add_line(500, 500, 3500, 2500);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(ghosts_shown());
  EXPECT_GT(changed_pixels(), 0);
  gui_display::ghost_clear(g);
  EXPECT_EQ(changed_pixels(), 0);
  gui_display::ghost_add_line(500, 500, 3500, 2500);
  gui_display::ghost_add_wire(500, 2000, 3500, 2000, 100, 1, false);
  gui_display::ghost_flush();
  gui_display::ghost_clear(nullptr);
  EXPECT_EQ(changed_pixels(), 0);
}

// The marks of a route's targets, ten units a pixel (pixel y = 300 - y /
// 10): on the canvas the mark, turned by its orientation, with an
// arrowhead 24 pixels away on the side the route comes from; off the
// canvas an arrow at its edge, 12 pixels in, where the route leaves it.
// A route that comes along none of the eight directions has no arrowhead.
TEST_F(ghost_fixture, ATargetShowsItsMarkOrAnArrowAtTheCanvasEdge) {
  struct target_case {
    const char* name;
    int32_t x0, y0, x1, y1;
    int style;
    std::vector<std::string> first;  // the first lines drawn
    size_t lines;                    // with the arrowheads
  } cases[] = {
      {"vertical, from below", 2000, 500, 2000, 1500, 1,
       {"line 195 140 195 160", "line 200 130 200 170", "line 205 140 205 160", "line 196 181 196 182"}, 12},
      {"horizontal, from the left", 500, 1500, 2000, 1500, 2,
       {"line 190 145 210 145", "line 180 150 220 150", "line 190 155 210 155", "line 169 146 168 146"}, 12},
      {"diagonal of slope 1, from below left", 1000, 500, 2000, 1500, 5,
       {"line 189 153 203 139", "line 186 164 214 136", "line 197 161 211 147"}, 12},
      {"diagonal of slope -1, from above left", 1000, 2500, 2000, 1500, 6,
       {"line 189 147 203 161", "line 186 136 214 164", "line 197 139 211 153"}, 12},
      {"from a slant: the mark alone, no arrowhead", 500, 1000, 2000, 1500, 2,
       {"line 190 145 210 145", "line 180 150 220 150", "line 190 155 210 155"}, 3},
      {"off the top: an arrow pointing up at the top edge", 2000, 1500, 2000, 5000, 1,
       {"line 196 5 196 4"}, 18},
      {"off the right: an arrow pointing right", 2000, 1500, 6000, 1500, 2, {"line 395 146 396 146"}, 18},
  };
  for (const target_case& c : cases) {
    SCOPED_TRACE(c.name);
    ::ghost_clear(0);
    ghost_show();
    canvas->forget_operations();
    gui_display::ghost_set_target_params(240, 20);
    gui_display::ghost_add_target(c.x0, c.y0, c.x1, c.y1, 240, c.style, 20);
    EXPECT_TRUE(drawn().empty()) << "targets wait for the flush";
    gui_display::ghost_flush();
    const std::vector<std::string> ops = drawn();
    ASSERT_GE(ops.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(ops.begin(), ops.begin() + static_cast<long>(c.first.size())), c.first);
    EXPECT_EQ(ops.size(), c.lines);
    ASSERT_NE(ghost_target_list(), nullptr);
    EXPECT_GT(changed_pixels(), 0);
    ghost_hide();
    EXPECT_EQ(changed_pixels(), 0) << "hiding erases the marks";
    ghost_show();
    EXPECT_EQ(changed_pixels(), 0) << "and they come back with the next flush";
  }
}

// Each motion gives its whole target set; the screen changes only where
// the set does: a mark given again stays, a second route to the same
// target adds its mark and its arrowhead, and an empty set erases all.
TEST_F(ghost_fixture, AFlushDrawsOnlyTheTargetMarksThatChanged) {
  struct target {
    int32_t x0, y0, x1, y1;
    int style;
  };
  auto give = [](const std::vector<target>& set) {
    gui_display::ghost_reset_modes();
    gui_display::ghost_set_target_params(240, 20);
    for (const target& t : set) gui_display::ghost_add_target(t.x0, t.y0, t.x1, t.y1, 240, t.style, 20);
    gui_display::ghost_flush();
  };
  const target below{2000, 500, 2000, 1500, 1}, beside{500, 1500, 2000, 1500, 2}, elsewhere{1000, 500, 1000, 2500, 1};
  struct flush_case {
    const char* name;
    std::vector<target> next;
    size_t drawings;
  } cases[] = {
      {"the same target again", {below}, 0},
      {"a second route to it: its mark and one more arrowhead", {below, beside}, 2},
      {"the target moved: the old mark and arrow erased, the new drawn", {elsewhere}, 4},
      {"an empty set erases all", {}, 2},
  };
  for (const flush_case& c : cases) {
    SCOPED_TRACE(c.name);
    ::ghost_clear(0);
    ghost_show();
    give({below});
    canvas->forget_operations();
    const long long before = ghost_drawings();
    give(c.next);
    EXPECT_EQ(static_cast<size_t>(ghost_drawings() - before), c.drawings);
    // What stays on the screen is the new set alone.
    const std::vector<uint32_t> shown = canvas->pixels();
    ::ghost_clear(0);
    EXPECT_EQ(changed_pixels(), 0);
    ghost_show();
    give(c.next);
    EXPECT_EQ(canvas->pixels(), shown);
  }
  ::ghost_clear(0);
  EXPECT_EQ(ghost_target_list(), nullptr);
  EXPECT_EQ(changed_pixels(), 0);
}

// A repaint of the whole view paints over the marks: the next flush draws
// them once more, and hiding then leaves nothing of them behind.
TEST_F(ghost_fixture, AfterARepaintTheMarksAreDrawnAfreshAndHideCleanly) {
  auto give = [] {
    gui_display::ghost_reset_modes();
    gui_display::ghost_set_target_params(240, 20);
    gui_display::ghost_add_target(2000, 500, 2000, 1500, 240, 1, 20);
    gui_display::ghost_flush();
  };
  ghost_show();
  give();
  give();
  const std::vector<uint32_t> marked = canvas->pixels();
  ASSERT_GT(changed_pixels(), 0);
  redraw_view();
  give();
  EXPECT_EQ(canvas->pixels(), marked);
  ghost_hide();
  EXPECT_EQ(changed_pixels(), 0);
}

TEST_F(ghost_fixture, TheTargetParametersHoldUntilTheModesAreReset) {
  gui_display::ghost_reset_modes();
  EXPECT_FALSE(ghost_target_params_set());
  gui_display::ghost_set_target_params(240, 20);
  EXPECT_TRUE(ghost_target_params_set());
  gui_display::ghost_reset_modes();
  EXPECT_FALSE(ghost_target_params_set());
}

}  // namespace

namespace {

// The rubber band of a box drag ("ghost_rect_init", then "ghost_rect_move"
// on each motion) and of a measured line: the band is drawn from the press
// point to the pointer and follows it; clearing the band gives the picture
// back.
TEST_F(ghost_fixture, TheRubberBandsFollowThePointerFromThePress) {
  struct band_case {
    const char* name;
    bool box;
    std::vector<std::string> moved;
  } cases[] = {
      {"a box", true, {"rect 100 200 1 1", "rect 100 150 101 51"}},
      {"a line", false, {"line 100 200 100 200", "line 100 200 200 150"}},
  };
  for (const band_case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.box) rubber_rect_init(1000, 1000);
    else rubber_line_init(1000, 1000);
    canvas->forget_operations();
    if (c.box) rubber_rect_move(2000, 1500);
    else rubber_line_move(1000, 1000, 2000, 1500);
    EXPECT_EQ(drawn(), c.moved);
    EXPECT_GT(changed_pixels(), 0);
    rubber_clear();
    EXPECT_EQ(changed_pixels(), 0);
  }
}

}  // namespace

namespace {

// A picture drawn off the screen (the view written as a PNG file) holds no
// ghosts and leaves those on the screen as they were; a canvas that
// replaces the view's (a window laid out anew) gets the ghosts with their
// next flush, drawn whole.
TEST_F(ghost_fixture, OtherCanvasesGetTheGhostsOnlyWhenTheyBecomeTheViews) {
  ::ghost_add_wire(500, 2000, 3500, 2000, 100, 0, false, -1, -1, 1, 0, false);
  gui_display::ghost_flush();
  const std::vector<uint32_t> shown = canvas->pixels();
  auto picture = platform::make_null_canvas(400, 300);
  draw_view_at_zoom_all(picture.get());
  attach_view_canvas(nullptr);
  auto plain = platform::make_null_canvas(400, 300);
  draw_view_at_zoom_all(plain.get());
  EXPECT_EQ(picture->pixels(), plain->pixels()) << "no ghost in the picture";
  attach_view_canvas(canvas.get());
  view_zoom_all();
  EXPECT_EQ(canvas->pixels(), shown);
  ghost_hide();
  EXPECT_EQ(changed_pixels(), 0);
  ghost_show();

  auto laid_out = platform::make_null_canvas(400, 300);
  attach_view_canvas(laid_out.get());
  view_zoom_all();
  redraw_view();
  const std::vector<uint32_t> fresh = laid_out->pixels();
  ::ghost_add_wire(500, 2000, 3500, 2000, 100, 0, false, -1, -1, 1, 0, false);
  gui_display::ghost_flush();
  EXPECT_EQ(laid_out->pixels(), shown);
  ghost_hide();
  EXPECT_EQ(laid_out->pixels(), fresh);
  attach_view_canvas(canvas.get());
}

}  // namespace
