// The box modes entered by the mode command, driven as a user drives them:
// a press, a drag and a release over the design view (no display) run the
// mode's words as command lines with the press point and the corner, the
// rubber band follows the drag, and the released word acts on the design.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "checks/conflict_markers.h"
#include "database/interactive/ie_state.h"
#include "database/interactive/mouse.h"
#include "gui/draw/view_state.h"
#include "gui/shell/canvas_events.h"
#include "gui/shell/layer_panel.h"
#include "interactive/edit/object_edit.h"
#include "database/layers.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"
#include "shell/command_step.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_text.h"

namespace fs = std::filesystem;

namespace {

// SIG1 and SIG2 cross at (300, 1300) on TOP; SIG1 holds a wiring polygon
// on TOP, SIG2 two overlapping ones on BOTTOM, and K1 and K2 overlap.
std::string board() {
  std::string design = two_layer_board_head(board_head{});
  design +=
      "    (keepout K1 (rect TOP 1500 100 1700 300))\n"
      "    (keepout K2 (rect TOP 1600 200 1800 400))\n"
      "  )\n" +
      small_board_parts("via30");
  design.pop_back();  // the design's closing parenthesis
  design +=
      "  (network\n"
      "    (net SIG1 (pins R1-2 U1-2))\n"
      "    (net SIG2 (pins R2-1 U1-3))\n"
      "  )\n"
      "  (wiring\n"
      "    (wire (path TOP 10 100 1300 500 1300) (net SIG1))\n"
      "    (wire (path TOP 10 300 1200 300 1450) (net SIG2))\n"
      "    (wire (polygon TOP 0 700 1100 1100 1100 1100 1400 700 1400) (net SIG1) (type normal))\n"
      "    (wire (rect BOTTOM 100 100 400 300) (net SIG2) (type normal))\n"
      "    (wire (rect BOTTOM 300 200 600 400) (net SIG2) (type normal))\n"
      "  )\n)\n";
  return design;
}

std::vector<std::string> ran;
int note_and_run(const char* line) {
  ran.push_back(line);
  return execute_command_string(line);
}

struct BoxMouseModes : ::testing::Test {
  fs::path folder;
  void SetUp() override {
    unbuild_zone_indexes();
    folder = load_design_text(board(), "kvboxmodes");
    run_line("check");
    ran.clear();
    set_command_executor(note_and_run);
    reset_view_state();
    reset_mouse_behavior();
  }
  void TearDown() override {
    set_command_executor(nullptr);
    run_line("mode measure");
    reset_mouse_behavior();
    reset_view_state();
    fs::remove_all(folder);
  }
  // The events at design points (in mils), as the dispatcher gets them.
  static void event(int type, int32_t x_mil, int32_t y_mil, unsigned modifiers = 0) {
    canvas_event e;
    e.type = type, e.x = x_mil * 10, e.y = y_mil * 10, e.button = 1, e.modifiers = modifiers;
    gui_event_handler(e);
  }
  static std::string variable(const char* name) {
    char* text = gui_get_variable_string(name, 1);
    std::string s = text ? text : "";
    free_string(text);
    return s;
  }
  // A click and a box over SIG1's segment, each plain and with a modifier
  // held: shift journals the whole-wire word, control the plain one.
  // Each edit may be undone so that the next gesture meets the same wire.
  void expect_shift_takes_the_whole_wire(const std::string& plain, const std::string& whole, bool undo_each) {
    const struct {
      int32_t x1, y1, x2, y2;
      unsigned modifiers;
    } gestures[] = {{400, 1300, 400, 1300, 0}, {400, 1300, 400, 1300, 1}, {50, 1250, 550, 1350, 1},
                    {50, 1250, 550, 1350, 2}};
    for (const auto& g : gestures) {
      ran.clear();
      event(canvas_event::press, g.x1, g.y1, g.modifiers);
      event(canvas_event::motion, g.x2, g.y2, g.modifiers);
      event(canvas_event::release, g.x2, g.y2, g.modifiers);
      ASSERT_FALSE(ran.empty());
      const std::string box = " " + std::to_string(g.x1) + " " + std::to_string(g.y1) + " " + std::to_string(g.x2) +
                              " " + std::to_string(g.y2);
      EXPECT_EQ(ran.back(), ((g.modifiers & 1) ? whole : plain) + box);
      if (undo_each) run_command("undo");
    }
  }
  static std::string status_mode() {
    char* text = gui_get_variable_string("status_mode", 1);
    std::string s = text ? text : "";
    free_string(text);
    return s;
  }
};

struct box_mode_row {
  const char* mode;
  const char* drag_word;
  const char* release_word;
  bool irouting;  // the mode shows the interactive routing status
};

const box_mode_row kRows[] = {
    {"mode highlight", "ghost_rect_move", "hl_area", false},
    {"mode highlight component_nets", "ghost_rect_move", "hl_area", false},
    {"mode check_area", "ghost_rect_move", "check_area", false},
    {"mode fence", "ghost_rect_move", "fence", false},
    {"mode cut polygon", "ghost_cut_polygon", "cut_polygon", true},
    {"mode merge poly_wire", "ghost_rect_move", "merge_poly_wire", true},
    {"mode merge keepout", "ghost_rect_move", "merge_keepout", true},
};

}  // namespace

TEST_F(BoxMouseModes, APressADragAndAReleaseRunTheModesWordsWithTheBox) {
  for (const box_mode_row& r : kRows) {
    SCOPED_TRACE(r.mode);
    gui_set_variable("status_mode", "none", nullptr, 2);
    ASSERT_EQ(run_line(r.mode), 0);
    EXPECT_EQ(status_mode(), r.irouting ? "irouting" : "none");
    ran.clear();
    output_capture quiet;
    event(canvas_event::press, 2000, 1200);
    event(canvas_event::motion, 2100, 1250);
    // The band runs from the press point to the dragged corner.
    EXPECT_EQ(view_state().rubber, RUBBER_RECT);
    EXPECT_EQ((std::vector<int32_t>{view_state().rubber_x0, view_state().rubber_y0, view_state().rubber_x,
                                    view_state().rubber_y}),
              (std::vector<int32_t>{20000, 12000, 21000, 12500}));
    event(canvas_event::release, 2200, 1300);
    // A click gives its point twice.
    event(canvas_event::press, 1900, 900);
    event(canvas_event::release, 1900, 900);
    const std::string drag = std::string(r.drag_word) + " 2000 1200 2100 1250";
    const std::string release = std::string(r.release_word) + " 2000 1200 2200 1300";
    const std::string click = std::string(r.release_word) + " 1900 900 1900 900";
    EXPECT_EQ(ran, (std::vector<std::string>{"ghost_rect_init 2000 1200", drag, release, "ghost_rect_init 1900 900",
                                             click}));
  }
}

// The mode command is a step of the undo list: undo and redo put the mode,
// its name and its mouse behaviour back.  A mode with no mouse behaviour of
// its own leaves the mouse idle.
TEST_F(BoxMouseModes, UndoAndRedoOfAModeSwitchPutBackTheModeAndItsMouse) {
  // The entries' kinds and words: the words are kept, not copied.
  auto words = [](const mouse_behavior& m) {
    std::vector<std::string> out;
    for (const callback_entry& e : m.entries)
      out.push_back(std::to_string(e.kind) + (e.data ? std::string(" ") + static_cast<const char*>(e.data) : ""));
    return out;
  };
  const std::vector<std::string> fence_box = words(rubber_box_behavior("ghost_rect_move", "fence"));
  ASSERT_EQ(run_line("mode fence"), 0);
  ASSERT_EQ(run_line("mode edit keepout"), 0);
  EXPECT_EQ(user_mode(), 48);
  EXPECT_EQ(gui_current_mouse_behavior(), mouse_behavior{}) << "the fence box goes on under the keepout mode";
  ASSERT_EQ(run_line("undo"), 0);
  EXPECT_EQ(user_mode(), 4);
  EXPECT_EQ(variable("tool_mode"), "fence");
  EXPECT_EQ(words(gui_current_mouse_behavior()), fence_box);
  ASSERT_EQ(run_line("redo"), 0);
  EXPECT_EQ(user_mode(), 48);
  EXPECT_EQ(variable("tool_mode"), "editKeepout");
  EXPECT_EQ(gui_current_mouse_behavior(), mouse_behavior{});
  ASSERT_EQ(run_line("undo"), 0);
  ran.clear();
  {
    output_capture quiet;
    event(canvas_event::press, 2000, 1200);
    event(canvas_event::release, 2200, 1300);
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"ghost_rect_init 2000 1200", "fence 2000 1200 2200 1300"}));
}

// The measure mode measures from the press to the release.
TEST_F(BoxMouseModes, TheMeasureModeMeasuresADrag) {
  ASSERT_EQ(run_line("mode delete wire"), 0);
  ASSERT_EQ(run_line("mode measure"), 0);
  ran.clear();
  output_capture cap;
  event(canvas_event::press, 2000, 1200);
  event(canvas_event::motion, 2100, 1250);
  event(canvas_event::release, 2300, 1600);
  EXPECT_EQ(ran, (std::vector<std::string>{"ghost_measure_down 2000 1200", "ghost_measure 2000 1200 2100 1250",
                                           "measure 2000 1200 2300 1600"}));
  EXPECT_NE(cap.out().find("Delta: 500"), std::string::npos) << cap.out();
}

// The area check of the mouse checks only the box: a box away from the
// crossing lays no marker, one over it lays the crossing's.
TEST_F(BoxMouseModes, TheCheckAreaModeChecksTheDraggedBox) {
  ASSERT_EQ(run_line("mode check_area"), 0);
  ASSERT_EQ(count_conflict_markers(), 1);
  const struct {
    int32_t x1, y1, x2, y2;
    int markers;
  } boxes[] = {{1800, 1000, 1950, 1200, 0}, {350, 1350, 250, 1250, 1}};
  for (const auto& b : boxes) {
    remove_all_conflict_markers();
    output_capture quiet;
    event(canvas_event::press, b.x1, b.y1);
    event(canvas_event::motion, b.x2, b.y2);
    event(canvas_event::release, b.x2, b.y2);
    EXPECT_EQ(count_conflict_markers(), b.markers) << b.x1 << "," << b.y1;
  }
}

// While the cut box is dragged its corner is shown and its size reported;
// the drag leaves the history alone, so undo takes back the cut before it.
// A click cuts nothing.
TEST_F(BoxMouseModes, TheCutBoxShowsItsCornerAndSizeAndOnlyItsReleaseCuts) {
  ASSERT_EQ(run_line("mode cut polygon"), 0);
  {
    output_capture said;
    event(canvas_event::press, 850, 1050);
    event(canvas_event::release, 950, 1450);
    const std::string text = said.out() + said.err();
    EXPECT_EQ(text.find("Nothing picked."), std::string::npos) << text;
  }
  output_capture said;
  event(canvas_event::press, 800, 1200);
  event(canvas_event::motion, 650, 1275);
  EXPECT_TRUE(view_state().coord_shown);
  EXPECT_EQ(view_state().coord_x, 6500);
  EXPECT_EQ(view_state().coord_y, 12750);
  event(canvas_event::release, 800, 1200);
  run_command("undo");
  const std::string text = said.out() + said.err();
  EXPECT_NE(text.find("dx=150   dy=75"), std::string::npos) << text;
  EXPECT_NE(text.find("Cannot make zero width cut."), std::string::npos) << text;
  EXPECT_NE(text.find("Undoing command cut_polygon"), std::string::npos) << text;
}

// Typed corners further apart than any length: the size is shown as the
// largest length, not as a wrapped number.
TEST_F(BoxMouseModes, TheCutBoxSizeOfFarCornersIsTheLargestLength) {
  std::string said;
  ASSERT_EQ(run_line("ghost_cut_polygon -200000000 0 200000000 10", &said), 0);
  EXPECT_NE(said.find("dx=214748364.7   dy=10"), std::string::npos) << said;
}

// The convert mode of the IC layout: a click or a box journals the segment
// form, with shift held the whole-wire form, and the hint says which.  The
// PCB layout has no convert words: its mode command refuses the mode.
TEST_F(BoxMouseModes, TheConvertModeRunsTheSegmentFormAndWithShiftTheWholeWireForm) {
  std::string said;
  EXPECT_EQ(run_line("mode convert_wire_to_polygon", &said), 1);
  EXPECT_NE(said.find("mode convert_wire_to_polygon"), std::string::npos) << said;
  ic_mode_flag = true;
  said.clear();
  const int entered = run_line("mode convert_wire_to_polygon", &said);
  ic_mode_flag = false;
  ASSERT_EQ(entered, 0) << said;
  EXPECT_EQ(status_mode(), "irouting");
  EXPECT_STREQ(last_message_area_text(), "Shift-Click to convert wire to polygon");
  output_capture quiet;
  clear_message_area();
  event(canvas_event::motion, 300, 300);
  EXPECT_STREQ(last_message_area_text(), "Shift-Click to convert wire to polygon");
  expect_shift_takes_the_whole_wire("convert_segment_to_polygon", "convert_wire_to_polygon", false);
}

// The modes that pick keepouts or wiring polygons make their display layer
// selectable when it is not, saying so the first time only, and the
// panel's select toggle follows.
TEST_F(BoxMouseModes, EnteringAPolygonPickingModeMakesItsLayerSelectableOnce) {
  const struct {
    const char* mode;
    layer_typ* layer;
    const char* said;
  } rows[] = {
      {"mode delete keepout", color_layers.keepout, "Turning on keepout selectability in layer panel."},
      {"mode merge keepout", color_layers.keepout, "Turning on keepout selectability in layer panel."},
      {"mode merge poly_wire", color_layers.poly_wire, "Turning on Wiring Polygon selectability in layer panel."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    ASSERT_NE(r.layer, nullptr);
    ASSERT_EQ(run_line((std::string("sset ") + r.layer->name + " off").c_str()), 0);
    run_line("mode measure");
    std::string first, second;
    ASSERT_EQ(run_line(r.mode, &first), 0);
    EXPECT_NE(first.find(r.said), std::string::npos) << first;
    EXPECT_NE(r.layer->flags & layer_flags::kFlag0, 0u);
    EXPECT_EQ(variable((layer_gui_id(layer_gui_name(r.layer)) + "_select").c_str()), "on");
    run_line("mode measure");
    ASSERT_EQ(run_line(r.mode, &second), 0);
    EXPECT_EQ(second.find("selectability"), std::string::npos) << second;
  }
}

// The change-layer box moves the segments it picks; with shift held the
// whole wires they belong to, as the journalled word says.
TEST_F(BoxMouseModes, TheChangeLayerBoxRunsTheSegmentFormAndWithShiftTheWholeWireForm) {
  ASSERT_EQ(run_line("edit_change_layer_params (layer BOTTOM)"), 0);
  ASSERT_EQ(run_line("mode change_layer"), 0);
  EXPECT_EQ(status_mode(), "irouting");
  output_capture quiet;
  expect_shift_takes_the_whole_wire("edit_change_layer", "edit_change_layer_extend", true);
}

// While a picked group is dropping, space turns it and shift-space mirrors
// it; with a component in the group on a board, shift-space turns it too.
TEST_F(BoxMouseModes, SpaceTurnsTheDroppingGroupAndShiftSpaceMirrorsItUnlessItHoldsABoardPart) {
  const struct {
    const char* what;
    int32_t x, y;  // the click that picks the group and sets its reference point
    bool ic;
    unsigned modifiers;
    const char* line;
  } rows[] = {
      {"polygon, space", 900, 1250, false, 0, "edit_rotate_increment_by default"},
      {"polygon, shift-space", 900, 1250, false, 1, "edit_mirror_increment_by default"},
      {"polygon, control-space", 900, 1250, false, 2, "edit_rotate_increment_by default"},
      {"component, shift-space", 1300, 750, false, 1, "edit_rotate_increment_by default"},
      {"component in the cell layout, shift-space", 1300, 750, true, 1, "edit_mirror_increment_by default"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(run_line("mode slide"), 0);
    ASSERT_EQ(run_line("edit_enable_slide off"), 0);
    event(canvas_event::press, r.x, r.y);
    event(canvas_event::release, r.x, r.y);
    ASSERT_EQ(object_edit_mode(), 2);
    ASSERT_EQ(object_edit().components.empty(), r.x == 900);
    ic_mode_flag = r.ic;
    ran.clear();
    canvas_event space;
    space.type = canvas_event::key_press, space.modifiers = r.modifiers;
    gui_space_action(space);
    ic_mode_flag = false;
    EXPECT_EQ(ran, (std::vector<std::string>{r.line}));
    run_line("edit_enable_slide on");
  }
}
