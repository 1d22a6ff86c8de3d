#include <gtest/gtest.h>

#include "gui/draw/view_draw.h"
#include "gui/shell/layer_panel.h"
#include "runtime/display_hooks.h"

namespace {

// The test programs install the floors' hooks before any test, as the
// program does at start: a drawing request made below the gui reaches the
// view.
TEST(DisplayHooks, TheViewAnswersTheLowerFloors) {
  EXPECT_NE(display_hooks.repaint_view, nullptr);
  EXPECT_NE(display_hooks.gui_update_listvar, nullptr);
  EXPECT_NE(display_hooks.layer_visible, nullptr);
  const long long before = view_draw_count();
  draw_shape(nullptr);
  EXPECT_EQ(view_draw_count(), before + 1);
  EXPECT_FALSE(layer_visible(nullptr));
}

}  // namespace
