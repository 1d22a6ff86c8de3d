// The cursor over the canvas in the pick mode says whether a press there
// would pick: the pick cursor over a pin or a wire, for a box being drawn,
// and over empty space only when a route may start from a point without a
// net; the plain cursor otherwise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/interactive/irt_state.h"
#include "interactive/route/pick_object.h"
#include "runtime/display_hooks.h"
#include "support/design_text.h"

namespace {

int shown_cursor = -1;

struct PickCursor : ::testing::Test {
  std::filesystem::path folder;
  display_hooks_table saved_hooks;
  void SetUp() override {
    saved_hooks = display_hooks;
    // Net A's one connection, R1-1 at (460, 500) mil to U1-5.
    const std::string design = two_layer_board_head(board_head{}) + "  )\n" + small_board_parts("via30") +
                               "  (network (net A (pins R1-1 U1-5)))\n)\n";
    folder = load_design_text(design, "pick_cursor");
    display_hooks.set_canvas_cursor = [](int index) { shown_cursor = index; };
    reset_irt_state();
  }
  void TearDown() override {
    reset_irt_state();
    display_hooks = saved_hooks;
    std::filesystem::remove_all(folder);
  }
};

TEST_F(PickCursor, ShowsWhetherAPressWouldPick) {
  struct cursor_case {
    const char* what;
    int32_t x1, y1, x2, y2;  // database units (a tenth of a mil)
    bool floating;
    int want;
  } cases[] = {
      {"over R1-1", 4600, 5000, 4600, 5000, false, 7},
      {"over empty board", 10000, 12000, 10000, 12000, false, 0},
      {"over empty board, floating routes allowed", 10000, 12000, 10000, 12000, true, 7},
      {"a box being drawn over empty board", 10000, 12000, 10020, 12000, false, 7},
      {"a box of 7 units over empty board", 10000, 12000, 10007, 12007, false, 0},
  };
  for (const cursor_case& c : cases) {
    irt_globals().allow_floating_net = c.floating;
    shown_cursor = -1;
    irt_update_pick_cursor(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(shown_cursor, c.want) << c.what;
  }
}

}  // namespace
