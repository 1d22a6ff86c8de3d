// The pivot mode's line, driven as a user drives it over the design view
// (no display): while a picked component turns after the cursor, one line
// runs from the point it is held by to the cursor, replaced as the cursor
// moves and taken away when the pick ends or begins afresh.  The ghosts
// of other tools are never touched.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "gui/draw/view_state.h"
#include "gui/shell/canvas_events.h"
#include "runtime/display_hooks.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "support/command_line.h"
#include "support/design_text.h"

namespace fs = std::filesystem;

namespace {

struct line {
  int32_t x1, y1, x2, y2;
  bool operator==(const line&) const = default;
};
// What the view shows: each ghost line until it is taken away.
std::list<line> shown;
// Set when a ghost clear took every ghost away (the other tools' too).
bool cleared_all = false;

std::vector<line> now_shown() { return {shown.begin(), shown.end()}; }

// R1 at (500, 500) mil, its pads 40 mil either side; 10 units a mil.
std::string board() {
  std::string design = two_layer_board_head(board_head{});
  design += "  )\n" + small_board_parts("via30");
  design.pop_back();
  design += "  (network (net SIG1 (pins R1-2 U1-2)))\n)\n";
  return design;
}

struct PivotLine : ::testing::Test {
  fs::path folder;
  display_hooks_table saved_hooks;
  void SetUp() override {
    unbuild_zone_indexes();
    folder = load_design_text(board(), "kvpivotline");
    run_line("check");
    reset_view_state();
    // The mouse's command lines run as typed ones do.
    set_command_executor(execute_command_string);
    saved_hooks = display_hooks;
    shown.clear();
    cleared_all = false;
    display_hooks.ghost_add_line = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) -> void* {
      shown.push_back(line{x1, y1, x2, y2});
      return &shown.back();
    };
    display_hooks.ghost_clear = [](void* ghost) {
      if (!ghost) {
        cleared_all = true;
        shown.clear();
        return;
      }
      for (auto it = shown.begin(); it != shown.end(); ++it)
        if (&*it == ghost) {
          shown.erase(it);
          return;
        }
      ADD_FAILURE() << "a ghost taken away that is not shown";
    };
  }
  void TearDown() override {
    run_line("mode measure");
    set_command_executor(nullptr);
    display_hooks = saved_hooks;
    reset_view_state();
    fs::remove_all(folder);
  }
  static void event(int type, int32_t x_mil, int32_t y_mil, unsigned modifiers = 0) {
    gui_canvas_event(type, x_mil * 10, y_mil * 10, 1, 0, modifiers, type == canvas_event::press ? 1 : 0);
  }
  static void click(int32_t x_mil, int32_t y_mil, unsigned modifiers = 0) {
    event(canvas_event::press, x_mil, y_mil, modifiers);
    event(canvas_event::release, x_mil, y_mil, modifiers);
  }
  static std::string variable(const char* name) {
    char* text = gui_get_variable_string(name, 1);
    std::string s = text ? text : "";
    free_string(text);
    return s;
  }
};

}  // namespace

TEST_F(PivotLine, OneLineRunsFromTheHeldPointToTheCursorUntilThePickEnds) {
  ASSERT_EQ(run_line("mode pivot 15"), 0);
  // Another tool's outline, shown before the pick began.
  void* other = ghost_add_line(0, 0, 100, 100);
  click(500, 500);
  ASSERT_EQ(variable("cursorcomp"), "Ref: R1");
  event(canvas_event::motion, 600, 578);
  EXPECT_EQ(now_shown(), (std::vector<line>{{0, 0, 100, 100}, {5000, 5000, 6000, 5780}}));
  event(canvas_event::motion, 400, 400);
  EXPECT_EQ(now_shown(), (std::vector<line>{{0, 0, 100, 100}, {5000, 5000, 4000, 4000}}));
  // The drop turns R1 and ends the pick: the line goes, the other stays.
  click(400, 400);
  EXPECT_EQ(now_shown(), (std::vector<line>{{0, 0, 100, 100}}));
  EXPECT_FALSE(cleared_all);
  ghost_clear(other);
}

TEST_F(PivotLine, AShiftPressBeginsAFreshPickWithoutTheLineOrTheTurn) {
  ASSERT_EQ(run_line("mode pivot 15"), 0);
  click(500, 500);
  event(canvas_event::motion, 600, 578);
  ASSERT_EQ(variable("delta_degree"), "DR: 45");
  ASSERT_EQ(shown.size(), 1u);
  event(canvas_event::press, 1200, 1300, 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(variable("delta_degree"), "");
  // The box of the fresh pick follows the drag; a motion turns nothing.
  event(canvas_event::motion, 1250, 1350, 1);
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(variable("delta_degree"), "");
  EXPECT_FALSE(cleared_all);
}
