// The pencil layer as the GUI shows it: "pencil_layer" names the layer, and
// the layer's "<name>_active" takes a new number at each change, also when
// the pencil comes back to a layer it was on, so a field watching it sees
// the change.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/layers.h"
#include "gui/draw/pencil_layer.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "platform/canvas.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

std::string var(const char* name) {
  char* text = gui_get_variable_string(name, 1);
  if (!text) text = gui_get_variable_string(name, 0);
  std::string s = text ? text : "<none>";
  free_string(text);
  return s;
}

int number(const char* name) { return std::stoi(var(name)); }

struct PencilLayer : ::testing::Test {
  std::array<layer_typ, 2> layers{};
  std::array<layer_typ*, 3> saved_slots{};
  int saved_count = 0;
  void SetUp() override {
    saved_count = design_layer_count;
    layers[0].name = "PEN_A";
    layers[1].name = "PEN_B";
    for (int z = 1; z <= 2; ++z) saved_slots[z] = design_layer_slots[z], design_layer_slots[z] = &layers[z - 1];
    design_layer_count = 2;
  }
  void TearDown() override {
    for (int z = 1; z <= 2; ++z) design_layer_slots[z] = saved_slots[z];
    design_layer_count = saved_count;
  }
};

TEST_F(PencilLayer, EachChangeNamesTheLayerAndMarksItWithTheNextNumber) {
  gui_display::set_pencil_layer_var(1);
  EXPECT_EQ(var("pencil_layer"), "PEN_A");
  const int first = number("PEN_A_active");
  EXPECT_GE(first, 1);
  gui_display::set_pencil_layer_var(2);
  EXPECT_EQ(var("pencil_layer"), "PEN_B");
  EXPECT_EQ(number("PEN_B_active"), first + 1);
  // Back on the first layer: its mark changes although its name does not.
  gui_display::set_pencil_layer_var(1);
  EXPECT_EQ(var("pencil_layer"), "PEN_A");
  EXPECT_EQ(number("PEN_A_active"), first + 2);
  EXPECT_EQ(number("PEN_B_active"), first + 1);
}

TEST_F(PencilLayer, ANumberNamingNoLayerChangesNothing) {
  gui_display::set_pencil_layer_var(2);
  const int mark = number("PEN_B_active");
  for (int z : {0, 3, -1}) {
    gui_display::set_pencil_layer_var(z);
    EXPECT_EQ(var("pencil_layer"), "PEN_B") << z;
  }
  gui_display::set_pencil_layer_var(2);
  EXPECT_EQ(number("PEN_B_active"), mark + 1);
}

// A TOP wire and a BOTTOM wire cross.  Routing on TOP, the TOP wire lies on
// top where they cross; once the routing layer becomes BOTTOM its layer is
// drawn over the view, and every later redraw keeps it on top, until the
// routing layer goes back to TOP.  The change draws that layer alone, not
// the whole design again.
TEST(PencilLayerRedraw, TheLayerRoutedOnLiesOnTopOfTheView) {
  const std::string design =
      two_layer_board_head({.name = "crossing.dsn", .width = 3000, .height = 2000, .via = "via20", .wire_width = 20}) +
      R"(  )
  (placement (component P (place A1 500 1000 front 0) (place A2 2500 1000 front 0)
                          (place B1 1500 300 front 0) (place B2 1500 1700 front 0)))
  (library
    (image P (pin thru 1 0 0))
    (padstack thru (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network (net A (pins A1-1 A2-1)) (net B (pins B1-1 B2-1)))
  (wiring
    (wire (path TOP 20 500 1000 2500 1000) (net A))
    (wire (path BOTTOM 20 1500 300 1500 1700) (net B))
  )
))";
  design_builder db{0};
  unbuild_zone_indexes();
  const std::filesystem::path folder = load_design_text(design, "kv_pencil_redraw_");
  constexpr int kWidth = 300, kHeight = 200;
  std::unique_ptr<platform::canvas> picture = platform::make_image_canvas(kWidth, kHeight);
  const long long whole = draw_view_at_zoom_all(picture.get());
  ASSERT_GT(whole, 0);
  auto colour_at = [&](int32_t x, int32_t y) {
    int i = 0, j = 0;
    world_to_pixel(x, y, &i, &j);
    return picture->pixels()[static_cast<size_t>(j) * kWidth + i];
  };
  const uint32_t top = slot_rgb(layer_range_slot(1, 1)), bottom = slot_rgb(layer_range_slot(2, 2));
  ASSERT_NE(top, bottom);
  constexpr int32_t kCrossX = 15000, kCrossY = 10000, kTopAloneX = 10000;
  EXPECT_EQ(colour_at(kCrossX, kCrossY), top) << "routing on TOP";
  struct change_case {
    const char* line;
    uint32_t on_top;
  } cases[] = {{"edit_active_layer BOTTOM", bottom}, {"edit_active_layer TOP", top}};
  for (const change_case& k : cases) {
    SCOPED_TRACE(k.line);
    clear_world_shapes_drawn();
    ASSERT_EQ(run_line(k.line), 0);
    const long long drawn = world_shapes_drawn();
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, whole) << "one layer drawn, not the design";
    EXPECT_EQ(colour_at(kCrossX, kCrossY), k.on_top);
    EXPECT_EQ(colour_at(kTopAloneX, kCrossY), top) << "nothing cleared";
    ASSERT_GT(draw_view_at_zoom_all(picture.get()), 0);
    EXPECT_EQ(colour_at(kCrossX, kCrossY), k.on_top) << "after a whole redraw";
  }
  attach_view_canvas(nullptr);
  reset_view_state();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
