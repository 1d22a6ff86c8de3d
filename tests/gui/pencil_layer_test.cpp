// The pencil layer as the GUI shows it: "pencil_layer" names the layer, and
// the layer's "<name>_active" takes a new number at each change, also when
// the pencil comes back to a layer it was on, so a field watching it sees
// the change.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "database/layers.h"
#include "gui/draw/pencil_layer.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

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

}  // namespace
