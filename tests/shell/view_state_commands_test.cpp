/*
 * Drives the view state directly and through command lines, then reads back the box, zoom factor,
 * rubber band, layer switches, mode numbers and label settings. The fixture gives its tests a 1200
 * x 600 design seen whole, so the expected boxes can be worked out by hand. Much of the state is
 * global and outlives a test, which is why tests save, preset or clear it themselves. Commands
 * return 0 for success, and refused ones are checked both for their result and for leaving the
 * state as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/design.h"
#include "checks/report_output.h"
#include "database/layers.h"
#include "runtime/display_hooks.h"
#include "geometry/area_points.h"
#include "gui/draw/view_state.h"
#include "gui/toolkit/menu.h"
#include "place/commands/place_ops.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "runtime/command_registry.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "shell/mode_command.h"
#include "support/capture.h"

namespace {

// View angles are stored in radians while the commands take degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// A 1200 x 600 design with a fresh view showing all of it.
struct view_fixture : ::testing::Test {
  // Initialised when the fixture is constructed, before SetUp replaces the bounds, so TearDown has
  // the original to put back.
  design_box kept = design_bounds;
  void SetUp() override {
    // The command table lasts for the whole run, so it is filled only if no earlier test has done
    // so.
    if (!find_command("zoom")) register_all_commands();
    design_bounds = design_box{0, 0, 1200, 600};
    // Must follow the new bounds: the full view is taken from them.
    reset_view_state();
  }
  void TearDown() override {
    design_bounds = kept;
    // Repeated after the bounds are restored, so the next test does not inherit a view of the 1200
    // x 600 design.
    reset_view_state();
  }
  static void expect_box(const view_box& b, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    EXPECT_EQ(b.xlo, xlo);
    EXPECT_EQ(b.ylo, ylo);
    EXPECT_EQ(b.xhi, xhi);
    EXPECT_EQ(b.yhi, yhi);
  }
};

using ViewState = view_fixture;
using ViewCommands = view_fixture;

TEST_F(ViewState, ZoomsMoveTheBoxAndTheFactor) {
  expect_box(current_view_box(), 0, 0, 1200, 600);
  // Zooming keeps the centre (600, 300) and halves both sides: 600 wide runs 300..900, 300 high
  // runs 150..450.
  view_zoom_in(2.0);
  expect_box(current_view_box(), 300, 150, 900, 450);
  EXPECT_DOUBLE_EQ(view_zoom_factor(), 2.0);
  view_zoom_in(0.5);  // below 1 counts as 1
  expect_box(current_view_box(), 300, 150, 900, 450);
  // A step is a third of the visible size, not of the design: 600 / 3 = 200 to the right here, and
  // 300 / 3 = 100 downwards in the next pan.
  view_pan_thirds(1, 0);
  expect_box(current_view_box(), 500, 150, 1100, 450);
  view_pan_thirds(0, -1);
  expect_box(current_view_box(), 500, 50, 1100, 350);
  // Moves the centre to the given point and keeps the 600 x 300 size.
  view_zoom_center(0, 0);
  expect_box(current_view_box(), -300, -150, 300, 150);
  // The factor was 2 after the first zoom and the pans did not change it, so 2 / 4 = 0.5.
  view_zoom_out(4.0);
  EXPECT_DOUBLE_EQ(view_zoom_factor(), 0.5);
  // Back to the view before the last zoom, and asked again back to the
  // one it left.
  ASSERT_TRUE(view_zoom_previous());
  expect_box(current_view_box(), -300, -150, 300, 150);
  // The first return stored the view it left, so a second one goes back to the zoomed-out view;
  // the pair works as a toggle, not as a deeper history.
  ASSERT_TRUE(view_zoom_previous());
  EXPECT_DOUBLE_EQ(view_zoom_factor(), 0.5);
  view_zoom_all();
  EXPECT_DOUBLE_EQ(view_zoom_factor(), 1.0);
}

TEST_F(ViewState, ABoxWithoutAreaOrReversedCornersIsHandled) {
  // Both x values are 100, so the box has no width and the zoom is refused.
  view_zoom_box(view_box{100, 100, 100, 400});
  expect_box(current_view_box(), 0, 0, 1200, 600);
  EXPECT_FALSE(view_zoom_previous()) << "a refused zoom leaves nothing to return to";
  // Corners may come in any order; they are sorted into low and high before use.
  view_zoom_box(view_box{400, 300, 100, 100});
  expect_box(current_view_box(), 100, 100, 400, 300);
}

TEST_F(ViewState, FitWidensTheExtentByAMargin) {
  // An extent that nothing was added to must be recognised as empty, or the view would be fitted
  // to meaningless corners.
  view_box extent = empty_extent();
  zoom_to_extent(extent);
  expect_box(current_view_box(), 0, 0, 1200, 600);
  EXPECT_FALSE(view_zoom_previous()) << "an empty extent leaves the view alone";
  extend_box(0, 0, 400, 200, &extent);
  // The union is 0..1000 by -50..200. The margin is a twentieth of each side: 50 in x, and 250 /
  // 20 = 12.5 cut to 12 in y, hence -62 and 212.
  extend_box(600, -50, 1000, 150, &extent);
  zoom_to_extent(extent);
  expect_box(current_view_box(), -50, -62, 1050, 212);
}

// The shorter leg is dropped by magnitude, so negative directions keep their sign. On a tie the
// vertical leg is kept: (5, 5) becomes (0, 5). The length is that of the kept leg, not of the line
// to the pointer.
TEST_F(ViewState, OrthogonalRubberLineKeepsTheLongerLeg) {
  const struct {
    int32_t x2, y2, want_x, want_y;
  } cases[] = {{10, 3, 10, 0}, {3, 10, 0, 10}, {5, 5, 0, 5}, {-10, 3, -10, 0}, {-3, -10, 0, -10}};
  for (const auto& c : cases) {
    rubber_line_init(0, 0);
    rubber_line_move_ortho(0, 0, c.x2, c.y2);
    EXPECT_EQ(view_state().rubber_x, c.want_x) << c.x2 << "," << c.y2;
    EXPECT_EQ(view_state().rubber_y, c.want_y) << c.x2 << "," << c.y2;
    EXPECT_DOUBLE_EQ(view_state().rubber_length, std::hypot(c.want_x, c.want_y));
  }
  rubber_clear();
  EXPECT_EQ(view_state().rubber, RUBBER_NONE);
}

TEST_F(ViewState, MeasureRoundsTheDistanceAndKeepsTheSigns) {
  // The differences are second point minus first, 7 - 10 = -3 and 16 - 20 = -4, while the distance
  // is the unsigned 5. As m is a reference, its fields are checked before the next measurement is
  // made.
  const view_measure& m = view_measure_points(10, 20, 7, 16);
  EXPECT_EQ(m.dx, -3);
  EXPECT_EQ(m.dy, -4);
  EXPECT_EQ(m.distance, 5);
  EXPECT_EQ(view_measure_points(0, 0, 1, 1).distance, 1);
  EXPECT_EQ(view_measure_points(0, 0, 3, 3).distance, 4);  // 4.24
  // Far corners do not wrap.
  EXPECT_EQ(view_measure_points(-2000000000, 0, 2000000000, 0).distance, 4000000000LL);
}

TEST_F(ViewCommands, ZoomWordsActOnTheViewState) {
  output_capture cap;
  // The rows form one sequence, each starting from the box the row before left. So "zoom previous"
  // undoes "zoom left", and "zoom in" without a number doubles. "zoom out 3" turns 600 x 300 into
  // 1800 x 900 around (600, 300). Window -1 succeeds without moving the view, and v takes two
  // corners.
  const struct {
    const char* line;
    view_box want;
  } steps[] = {
      {"zoom in 2", {300, 150, 900, 450}},
      {"zoom right", {500, 150, 1100, 450}},
      {"zoom left", {300, 150, 900, 450}},
      {"zoom previous", {500, 150, 1100, 450}},
      {"zoom in 0.5", {500, 150, 1100, 450}},
      {"zoom all", {0, 0, 1200, 600}},
      {"zoom in", {300, 150, 900, 450}},
      {"zoom out 3", {-300, -150, 1500, 750}},
      {"zoom ( window -1 )", {-300, -150, 1500, 750}},
      {"zoom v 10 20 110 70", {10, 20, 110, 70}},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(execute_command_string(s.line), 0) << s.line;
    const view_box b = current_view_box();
    EXPECT_EQ(b.xlo, s.want.xlo) << s.line;
    EXPECT_EQ(b.ylo, s.want.ylo) << s.line;
    EXPECT_EQ(b.xhi, s.want.xhi) << s.line;
    EXPECT_EQ(b.yhi, s.want.yhi) << s.line;
  }
}

// While a graph holds the view ("set graphing" 2 to 8) a zoom is refused
// with a message and still succeeds; outside that range it zooms.
TEST_F(ViewCommands, ZoomWaitsWhileGraphing) {
  const struct {
    int graphing;
    bool zooms;
  } cases[] = {{0, true}, {1, true}, {2, false}, {5, false}, {8, false}, {9, true}};
  for (const auto& c : cases) {
    // A capture for each row, so the refusal of one value is not found again when the next is
    // checked.
    output_capture cap;
    reset_view_state();
    set_ctrl_value("graphing", c.graphing);
    EXPECT_EQ(execute_command_string("zoom in 2"), 0) << c.graphing;
    // 300 is the left edge after a zoom by 2 from the full view, 0 the edge of the untouched view.
    EXPECT_EQ(current_view_box().xlo, c.zooms ? 300 : 0) << c.graphing;
    EXPECT_EQ(cap.err().find("cannot be zoomed while graphing") != std::string::npos, !c.zooms) << c.graphing;
  }
  // The control is not part of the view state; left at a graphing value it would block zooms in
  // later tests.
  set_ctrl_value("graphing", 0);
}

TEST_F(ViewCommands, AnglesAreClampedOrWrapped) {
  output_capture cap;
  // Latitude is clamped to 10..90, so 5 becomes 10 and 120 becomes 90. Longitude wraps by whole
  // turns: 200 - 360 = -160, -190 + 360 = 170 and 540 - 360 = 180. The half turn is kept as 180,
  // not -180.
  const struct {
    const char* line;
    bool latitude;
    int degrees;
  } cases[] = {{"latitude_3d 5", true, 10},     {"latitude_3d 120", true, 90},   {"latitude_3d 45", true, 45},
               {"longitude_3d 200", false, -160}, {"longitude_3d -190", false, 170}, {"longitude_3d 180", false, 180},
               {"longitude_3d 540", false, 180}};
  for (const auto& c : cases) {
    EXPECT_EQ(execute_command_string(c.line), 0) << c.line;
    const double got = c.latitude ? view_state().latitude : view_state().longitude;
    EXPECT_NEAR(got, c.degrees * kDegree, 1e-12) << c.line;
  }
}

// The rubber bands of an outline being drawn start at its newest point and
// show where the pointer is; before the first point they draw nothing.
TEST_F(ViewCommands, AreaRubberBandsRunFromTheNewestPoint) {
  output_capture cap;
  ASSERT_EQ(execute_command_string("area clear"), 0);
  // Puts up a band first, so that RUBBER_NONE below shows the command removed it and did not
  // merely skip drawing.
  rubber_rect_init(5, 5);
  ASSERT_EQ(execute_command_string("ghost_area_line 30 40"), 0);
  EXPECT_EQ(view_state().rubber, RUBBER_NONE);
  ASSERT_TRUE(view_state().coord_shown);
  // The expected end of the band is the shown coordinate, not the raw 30 40 of the command. Both
  // area commands below are given the same pointer position.
  const int32_t x = view_state().coord_x, y = view_state().coord_y;
  ASSERT_EQ(execute_command_string("area add_pt 10 10"), 0);
  ASSERT_EQ(execute_command_string("area add_pt 30 10"), 0);
  // The head of the list is the point added last, which is where the bands must start.
  const point_typ* head = digitized_area_points();
  ASSERT_NE(head, nullptr);
  ASSERT_EQ(execute_command_string("ghost_area_line 30 40"), 0);
  EXPECT_EQ(view_state().rubber, RUBBER_LINE);
  EXPECT_EQ((std::vector<int32_t>{view_state().rubber_x0, view_state().rubber_y0, view_state().rubber_x,
                                  view_state().rubber_y}),
            (std::vector<int32_t>{head->x, head->y, x, y}));
  EXPECT_DOUBLE_EQ(view_state().rubber_length, std::hypot(x - head->x, y - head->y));
  ASSERT_EQ(execute_command_string("ghost_area_rect 30 40"), 0);
  EXPECT_EQ(view_state().rubber, RUBBER_RECT);
  EXPECT_EQ((std::vector<int32_t>{view_state().rubber_x0, view_state().rubber_y0}),
            (std::vector<int32_t>{head->x, head->y}));
  // A point needs both coordinates; a lone 30 is an error.
  EXPECT_NE(execute_command_string("ghost_area_rect 30"), 0);
  ASSERT_EQ(execute_command_string("area clear"), 0);
}

// The command words are taken in any case; the band drawn is the one the
// word names whatever its case (a capital L once drew a rectangle).
TEST_F(ViewCommands, RubberBandWordsInAnyCaseDrawTheBandTheyName) {
  output_capture cap;
  ASSERT_EQ(execute_command_string("area clear"), 0);
  // Without a digitized point the area words would draw no band and the rows could not tell line
  // from rectangle.
  ASSERT_EQ(execute_command_string("area add_pt 10 10"), 0);
  const struct {
    const char* line;
    rubber_kind kind;
  } cases[] = {{"Ghost_Area_Line 30 40", RUBBER_LINE}, {"GHOST_AREA_LINE 30 40", RUBBER_LINE},
               {"ghost_area_line 30 40", RUBBER_LINE}, {"Ghost_Area_Rect 30 40", RUBBER_RECT},
               {"GHOST_AREA_RECT 30 40", RUBBER_RECT}, {"Ghost_Rect_Init 5 5", RUBBER_RECT},
               {"GHOST_RECT_INIT 5 5", RUBBER_RECT},   {"Ghost_Measure_Down 5 5", RUBBER_LINE}};
  for (const auto& c : cases) {
    // Otherwise a row whose command drew nothing could pass on the band of the row before.
    rubber_clear();
    EXPECT_EQ(execute_command_string(c.line), 0) << c.line;
    EXPECT_EQ(view_state().rubber, c.kind) << c.line;
  }
  ASSERT_EQ(execute_command_string("area clear"), 0);
}

// The line band's words: the orthogonal one keeps the band's longer leg
// only, the plain one follows the pointer as it is.
TEST_F(ViewCommands, TheOrthogonalLineBandKeepsItsLongerLeg) {
  output_capture cap;
  const struct {
    const char* line;
    // Only whether the end moved is compared, so the rows do not depend on how pointer positions
    // turn into drawn ones. For 10 3 the x leg is longer and y stays at the start; for 3 -10 it is
    // the reverse.
    bool across, along;  // the moving end off the start in x, in y
  } cases[] = {{"ghost_line_move_ortho 0 0 10 3", true, false},
               {"ghost_line_move_ortho 0 0 3 -10", false, true},
               {"ghost_line_move 0 0 10 3", true, true}};
  for (const auto& c : cases) {
    // Starts a new band for each row, so an offset from the last row cannot remain.
    ASSERT_EQ(execute_command_string("ghost_line_init 0 0"), 0);
    EXPECT_EQ(execute_command_string(c.line), 0) << c.line;
    EXPECT_EQ(view_state().rubber_x != view_state().rubber_x0, c.across) << c.line;
    EXPECT_EQ(view_state().rubber_y != view_state().rubber_y0, c.along) << c.line;
  }
  rubber_clear();
}

TEST_F(ViewCommands, BrokenCommandsLeaveTheStateAlone) {
  output_capture cap;
  // Gives the band a known end at 5, which a partly applied move to 1 2 would change.
  rubber_rect_init(5, 5);
  EXPECT_NE(execute_command_string("ghost_rect_move 1 2 3"), 0);
  EXPECT_EQ(view_state().rubber_x, 5) << "a short point list draws nothing";
  EXPECT_NE(execute_command_string("zoom ( 3d )"), 0);
  EXPECT_NE(execute_command_string("latitude_3d"), 0);
  EXPECT_NE(execute_command_string("wildcard ab"), 0);
  expect_box(current_view_box(), 0, 0, 1200, 600);
}

TEST_F(ViewCommands, ViewWordsSwitchLayersAndGridStyles) {
  output_capture cap;
  if (!find_builtin_layer("Grid")) create_color_layers();
  layer_typ* grid = find_builtin_layer("Grid");
  layer_typ* unroute = find_builtin_layer("Unroute");
  ASSERT_TRUE(grid && unroute);
  // Both layers start visible, so the first row's "off" has something to switch.
  set_layer_view_toggle(grid, true);
  set_layer_view_toggle(unroute, true);
  const struct {
    const char* line;
    int result;
    bool grid_shown, unroute_shown;
    // 1 means lines and 2 means dots, with separate values for routing and placement. The rows run
    // in sequence, so an expected value is often one that an earlier row set. Naming a style also
    // shows the grid, as the second row does after the first hid it, while "Grid on" in the last
    // row leaves both styles alone.
    int route_style, place_style;
  } steps[] = {
      {"view system Grid unroutes off", 0, false, false, 1, 1},
      {"vset Grid dots route", 0, true, false, 2, 1},
      {"v Grid lines", 0, true, false, 1, 1},
      {"view Grid dots place", 0, true, false, 1, 2},
      // A name that is no layer fails before anything changes.
      {"view unroutes Nowhere", 1, true, false, 1, 2},
      {"view Grid dots sideways", 1, true, false, 1, 2},
      {"vset unroutes Grid on", 0, true, true, 1, 2},
  };
  for (const auto& s : steps) {
    // Only success or failure is compared; the exact nonzero code is left open.
    EXPECT_EQ(execute_command_string(s.line) != 0, s.result != 0) << s.line;
    EXPECT_EQ(layer_visible(grid), s.grid_shown) << s.line;
    EXPECT_EQ(layer_visible(unroute), s.unroute_shown) << s.line;
    EXPECT_EQ(view_state().route_grid_style, s.route_style) << s.line;
    EXPECT_EQ(view_state().place_grid_style, s.place_style) << s.line;
  }
}

TEST_F(ViewCommands, SsetSwitchesWhetherALayerCanBeSelected) {
  output_capture cap;
  if (!find_builtin_layer("Grid")) create_color_layers();
  layer_typ* grid = find_builtin_layer("Grid");
  layer_typ* pins = find_builtin_layer("Pin");
  ASSERT_TRUE(grid && pins);
  // The bit is set by hand on both layers, so the "off" below has a visible effect.
  grid->flags |= layer_flags::kFlag0;
  pins->flags |= layer_flags::kFlag0;
  // Grid is listed twice on purpose: the word sets a state rather than toggling it, so a repeated
  // name does no harm.
  EXPECT_EQ(execute_command_string("sset Grid Pin Grid off"), 0);
  EXPECT_FALSE(grid->flags & layer_flags::kFlag0);
  EXPECT_FALSE(pins->flags & layer_flags::kFlag0);
  // Pin comes before the unknown name, so the check after it shows that names are all looked up
  // before a flag is changed.
  EXPECT_NE(execute_command_string("sset Pin Nowhere"), 0);
  EXPECT_FALSE(pins->flags & layer_flags::kFlag0) << "an unknown name changes nothing";
  // With no on or off at the end, the layers are switched on.
  EXPECT_EQ(execute_command_string("sset Pin"), 0);
  EXPECT_TRUE(pins->flags & layer_flags::kFlag0);
}

TEST_F(ViewCommands, GlobalCellDisplaysStayOffWithoutCells) {
  output_capture cap;
  // Cells an earlier test routed with go first.
  reset_global_router();
  ASSERT_FALSE(gcells_exist());
  // Having no cells is not a command error: the lines return 0, print a message and leave the
  // displays off. An unknown word such as "maybe" does fail.
  for (const char* line : {"view congestion on", "view groute_layer_dir on", "view gcell_information on"})
    EXPECT_EQ(execute_command_string(line), 0) << line;
  EXPECT_STREQ(current_analysis_view(), "view_analysis_off");
  EXPECT_FALSE(view_state().groute_layer_dir);
  EXPECT_FALSE(view_state().gcell_information);
  EXPECT_NE((cap.out() + cap.err()).find("No gcell is defined yet"), std::string::npos);
  EXPECT_NE(execute_command_string("view congestion maybe"), 0);
}

TEST_F(ViewCommands, RemoveReportClosesOnlyTheWindowOfItsTitle) {
  output_capture cap;
  report_show_file("status.tmp", "header", "Route Status", 0);
  // A title that matches no open window is not an error, and the other report must stay.
  EXPECT_EQ(execute_command_string("remove_report Conflicts"), 0);
  EXPECT_STREQ(last_window_report_title(), "Route Status");
  // The title is required; leaving it out must not close whatever happens to be open.
  EXPECT_NE(execute_command_string("remove_report"), 0);
  EXPECT_STREQ(last_window_report_title(), "Route Status");
  // The quotes keep the two words together as one title.
  EXPECT_EQ(execute_command_string("remove_report \"Route Status\""), 0);
  EXPECT_STREQ(last_window_report_path(), "");
}

TEST_F(ViewCommands, OnlyOnTurnsTheMotionTranscriptOn) {
  output_capture cap;
  const bool kept_switch = transcript_motion;
  // "yes" follows a row that switched the flag on, so it is seen to switch it off and not just to
  // be ignored. The third row switches it on again for "off" to act on.
  const struct {
    const char* line;
    bool on;
  } cases[] = {{"transcript_motion on", true}, {"transcript_motion yes", false}, {"transcript_motion on", true},
               {"transcript_motion off", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(execute_command_string(c.line), 0) << c.line;
    EXPECT_EQ(transcript_motion, c.on) << c.line;
  }
  transcript_motion = kept_switch;
}

TEST_F(ViewCommands, RepeatLastMenuRunsTheRememberedChoiceButNeverItself) {
  output_capture cap;
  const bool kept_switch = transcript_motion;
  // Menu choices are run through the installed executor, here the same function the test calls
  // directly.
  set_command_executor(execute_command_string);
  remember_menu_command("transcript_motion on");
  // Neither form of the repeat word replaces the choice: repeating it
  // would run itself for ever.
  remember_menu_command("REPEAT_LAST_MENU");
  remember_menu_command("  repeat_last_menu now");
  // The repeat word was refused in capitals, and with leading blanks and a further word after it.
  ASSERT_STREQ(last_menu_command(), "transcript_motion on");
  // Cleared so that a true flag afterwards can only come from the repeated line.
  transcript_motion = false;
  EXPECT_EQ(execute_command_string("repeat_last_menu"), 0);
  EXPECT_TRUE(transcript_motion);
  // A word that merely begins like it is an ordinary choice.
  remember_menu_command("repeat_last_menus");
  EXPECT_STREQ(last_menu_command(), "repeat_last_menus");
  EXPECT_NE(execute_command_string("repeat_last_menu"), 0) << "the repeated line's failure is the result";
  // A choice that repeats after its first command runs that command once
  // and succeeds, instead of repeating itself until the nesting limit.
  remember_menu_command("transcript_motion on; repeat_last_menu");
  // Cleared again, since the earlier repeat left it on.
  transcript_motion = false;
  EXPECT_EQ(execute_command_string("repeat_last_menu"), 0);
  EXPECT_TRUE(transcript_motion);
  transcript_motion = kept_switch;
}

}  // namespace

namespace {

TEST(ModeNames, WordsGiveTheModeNumberOrAnError) {
  const struct {
    // Words may be shortened, but not below a minimum: "Wir" is accepted and "n" is not. Some
    // modes need a second word, so "delete" alone fails where "highlight" alone gives 1, and
    // "equivalent" also needs "pins". While paused, measure is allowed and moving a component is
    // not.
    const char *w1, *w2, *w3;
    bool paused;
    int result, mode;
  } cases[] = {
      {"select", "net", "", false, 0, 75},
      {"sel", "n", "", false, 1, -1},  // "n" is not "net"
      {"SELECT", "Wir", "", false, 0, 76},
      {"select", "equivalent", "pins", false, 0, 88},
      {"select", "equiv", "", false, 1, -1},
      {"delete", "", "", false, 1, -1},
      {"delete", "keepout", "", false, 0, 24},
      {"highlight", "", "", false, 0, 1},
      {"highl", "component_nets", "", false, 0, 61},
      {"measure", "", "", true, 0, 0},
      {"move", "component", "", true, 1, -1},
      {"move", "virtual_pin", "", false, 0, 106},
      {"pin_to_conductor", "", "", false, 1, -1},
      {"pin_attrib", "", "", false, 0, 100},
      {"push", "", "", false, 0, 8},
      {"pull", "", "", false, 0, 9},
      {"cut", "polygon", "", false, 0, 16},
      {"edit", "", "", false, 0, 6},
      {"edit", "global", "", false, 1, -1},  // an IC word
      {"place", "list", "", false, 0, 67},
      {"nonsense", "", "", false, 1, -1},
  };
  output_capture cap;
  for (const auto& c : cases) {
    // Set to -1 for each row, so a mode number from the row before cannot satisfy the check.
    int extra = -1, mode = -1;
    EXPECT_EQ(parse_mode_name(c.w1, c.w2, c.w3, "mode", c.paused, &extra, &mode, false), c.result)
        << c.w1 << " " << c.w2 << " " << c.w3;
    // The number is compared only on success; the -1 in failing rows is a filler.
    if (c.result == 0) {
      EXPECT_EQ(mode, c.mode) << c.w1 << " " << c.w2 << " " << c.w3;
    }
  }
}

// Layer directions are edited on the global-routing cells: before global
// routing has made them the mode is refused with a beep and a message,
// while a configuration may still name it.
TEST_F(ViewCommands, EditingGlobalLayerDirectionsNeedsTheGlobalCells) {
  output_capture cap;
  // Both globals are changed for this test and put back, because other tests read mode words and
  // cells under them.
  const bool was_ic = ic_mode_flag, was_changed = groute.placement_changed;
  ic_mode_flag = true;
  // Cells an earlier global route left are out of date once the placement
  // changed: refused too, with the other message.
  groute.placement_changed = true;
  // Which message is due depends on what earlier tests left: existing cells are out of date
  // because of the flag just set, and without cells there is nothing to edit.
  const char* why = gcells_exist() ? "Component/keepout has been modified" : "No gcell is defined yet.";
  // Enters a known mode, 80, so that a refused change can be told from an entered one.
  ASSERT_EQ(execute_command_string("mode select comp"), 0);
  // The refusal is a message, not a failure: the command still returns 0.
  EXPECT_EQ(execute_command_string("mode edit groute_layer_dir"), 0);
  EXPECT_EQ(user_mode(), 80) << "the mode is not entered";
  groute.placement_changed = was_changed;
  EXPECT_NE(cap.err().find(why), std::string::npos) << cap.err();
  int extra = -1, mode = -1;
  // The last argument is true here, and the name gives 46 without asking for cells; the rows of
  // ModeNames pass false.
  EXPECT_EQ(parse_mode_name("edit", "groute_layer_dir", "", "mode", false, &extra, &mode, true), 0);
  EXPECT_EQ(mode, 46);
  EXPECT_EQ(extra, 0);
  ic_mode_flag = was_ic;
}

TEST_F(ViewCommands, ModeCommandEntersOnlyModesItMay) {
  output_capture cap;
  ASSERT_EQ(execute_command_string("mode select comp"), 0);
  EXPECT_EQ(user_mode(), 80);
  // An unknown name and a missing one both fail, and the check at the end shows that neither moved
  // the mode from 80.
  EXPECT_NE(execute_command_string("mode mirror"), 0);
  EXPECT_NE(cap.err().find("Unrecognized command mode mirror"), std::string::npos) << cap.err();
  EXPECT_NE(execute_command_string("mode"), 0);
  EXPECT_EQ(user_mode(), 80);
}

}  // namespace

namespace {

// One command line with the kind of design it runs on and the guide state expected after it.
// reported defaults to false, so only rows that expect a complaint spell it out.
struct guides_row {
  const char* line;
  bool ic;
  int result;
  bool enabled;
  int mode;
  bool reported = false;
};

// Each row starts from hidden guides in mode 2 (placed), so that a row
// that keeps the mode shows it.
const guides_row kGuidesRows[] = {
    {"show unroutes last", false, 0, true, 1},
    {"show guides placed", false, 0, true, 2},
    {"show unro sel", false, 0, true, 10},
    {"show unroutes highl", false, 0, true, 12},
    {"show unroutes all", false, 0, true, 11},
    {"show unroutes top", false, 0, true, 3},
    {"show unroutes fron", false, 0, true, 3},
    {"show unroutes bot", false, 0, true, 4},
    {"show unroutes betw", false, 0, true, 5},
    {"show unroutes off", false, 0, false, 2},
    // A cell's word on a board is reported, and the guides shown as they were.
    {"show unroutes prout", false, 0, true, 2, true},
    {"show unroutes", false, 0, true, 2, true},
    {"show unroutes prout", true, 0, true, 6},
    // On a cell an unknown word ends the command with its report.
    {"show unroutes top", true, 1, false, 2, true},
    {"show unroutes off", true, 0, false, 2},
};

}  // namespace

TEST_F(ViewCommands, ShowGuidesWordsChooseTheGuidesDisplayed) {
  const bool was_ic = ic_mode_flag;
  for (const guides_row& r : kGuidesRows) {
    // A new capture for each row keeps one row's complaint from counting for the next.
    output_capture cap;
    ic_mode_flag = r.ic;
    // Hidden guides in mode 2 are set before each row, so "off" is seen to keep the mode and a
    // refused word on a cell is seen to leave the guides hidden.
    ratsnest_enabled = false;
    ratsnest_mode = 2;
    EXPECT_EQ(execute_command_string(r.line), r.result) << r.line;
    EXPECT_EQ(ratsnest_enabled, r.enabled) << r.line;
    EXPECT_EQ(ratsnest_mode, r.mode) << r.line;
    // The complaint is recognised by the command's name with an underscore, which the typed lines
    // do not contain, and may be on either stream.
    const bool reported = (cap.out() + cap.err()).find("show_unroutes") != std::string::npos;
    EXPECT_EQ(reported, r.reported) << r.line;
  }
  ic_mode_flag = was_ic;
  // Leaves the guides hidden in mode 0 for the tests that follow.
  ratsnest_enabled = false;
  ratsnest_mode = 0;
}

TEST_F(ViewCommands, ShowComponentLabelsStoresTheirKindAndSideOnlyFromAWholeLine) {
  // Side 1 is front, 2 is back and 0 is both. The groups may come in either order, and type is
  // required. A line without a side stores 0 instead of keeping the earlier one, as the first row
  // shows.
  const struct {
    const char* line;
    int result, kind, side;
  } rows[] = {
      {"show component_labels ( type ref_des )", 0, 1, 0},
      {"show component_labels ( side front ) ( type io_port_id )", 0, 9, 1},
      {"show component_labels ( type virtual_pin_id ) ( side back )", 0, 8, 2},
      {"show component_labels ( type physical ) ( side both )", 0, 4, 0},
      {"show component_labels ( type pin_id )", 0, 7, 0},
      {"show component_labels ( type comp_pin )", 0, 5, 0},
      // Each broken line leaves the labels as they were (3 on the back).
      {"show component_labels ( side front )", 1, 3, 2},
      {"show component_labels", 1, 3, 2},
      {"show component_labels ( type ref_des", 1, 3, 2},
      {"show component_labels ( type ref_des x", 1, 3, 2},
      {"show component_labels ( type nosuch )", 1, 3, 2},
      {"show component_labels ( side front ) ( type virtual_pin )", 1, 3, 2},
      {"show component_labels ( side up ) ( type ref_des )", 1, 3, 2},
      {"show component_labels type ref_des", 1, 3, 2},
  };
  for (const auto& r : rows) {
    output_capture cap;
    // Kind 3 is the result of no accepted row, so finding it afterwards means that nothing was
    // stored. A valid side ahead of a bad type must not be stored either.
    plc_settings.label_kind = 3;
    plc_settings.label_side = 2;
    EXPECT_EQ(execute_command_string(r.line), r.result) << r.line;
    EXPECT_EQ(plc_settings.label_kind, r.kind) << r.line;
    EXPECT_EQ(plc_settings.label_side, r.side) << r.line;
  }
  output_capture cap;
  EXPECT_NE(execute_command_string("show component_labels ( type ref_des x"), 0);
  // The message names the word found where the bracket should have closed.
  EXPECT_NE(cap.err().find("')' expected, found x"), std::string::npos) << cap.err();
  // The settings are global and the fixture does not reset them.
  plc_settings.label_kind = plc_settings.label_side = 0;
}

TEST_F(ViewCommands, ShowInterchangeSwitchesOnlyItsDisplayFlag) {
  output_capture cap;
  // Another display bit is set first, to show that switching interchange adds and removes its own
  // bit and leaves this one.
  plc_settings.display_flags = plc_display_flag::kShowShapes;
  EXPECT_EQ(execute_command_string("show interchange on"), 0);
  EXPECT_EQ(plc_settings.display_flags, plc_display_flag::kShowShapes | plc_display_flag::kShowInterchange);
  // A bad word must not count as off: the bit set above stays set.
  EXPECT_NE(execute_command_string("show inter maybe"), 0);
  EXPECT_EQ(plc_settings.display_flags, plc_display_flag::kShowShapes | plc_display_flag::kShowInterchange);
  // "inter" is accepted as a short form of interchange.
  EXPECT_EQ(execute_command_string("show inter off"), 0);
  EXPECT_EQ(plc_settings.display_flags, plc_display_flag::kShowShapes);
  plc_settings.display_flags = 0;
}
