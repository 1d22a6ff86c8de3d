// The view and the routing layer: with one signal layer on view the view
// moves along when the routing layer changes; with more on view the new
// routing layer is only shown beside them; the pencil layer is the new
// routing layer; undo gives the pair back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "runtime/display_hooks.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

namespace {

std::vector<int> pencil_layers;  // each layer the GUI was told of, in order

struct LayerView : ::testing::Test {
  std::array<layer_typ, 3> layers{};
  std::array<layer_typ*, 4> saved_slots{};
  int saved_count = 0;
  display_hooks_table saved_hooks;
  void SetUp() override {
    saved_hooks = display_hooks;
    saved_count = design_layer_count;
    for (int z = 1; z <= 3; ++z) saved_slots[z] = design_layer_slots[z], design_layer_slots[z] = &layers[z - 1];
    design_layer_count = 3;
    // The view shows the layers whose flag is set, as the layer panel keeps it.
    display_hooks.layer_visible = [](const layer_typ* l) { return l && l->visible != 0; };
    display_hooks.set_layer_view_toggle = [](layer_typ* l, bool on) {
      if (l) l->visible = on ? 1 : 0;
    };
    pencil_layers.clear();
    display_hooks.set_pencil_layer_var = [](int z) { pencil_layers.push_back(z); };
    init_undo_record_types();
    clear_undo_history();
    reset_irt_state();
  }
  void TearDown() override {
    reset_irt_state();
    clear_undo_history();
    for (int z = 1; z <= 3; ++z) design_layer_slots[z] = saved_slots[z];
    design_layer_count = saved_count;
    display_hooks = saved_hooks;
  }
  void show(std::vector<int> on) {
    for (layer_typ& l : layers) l.visible = 0;
    for (int z : on) layers[z - 1].visible = 1;
  }
  std::vector<int> shown() const {
    std::vector<int> on;
    for (int z = 1; z <= 3; ++z)
      if (layers[z - 1].visible) on.push_back(z);
    return on;
  }
};

TEST_F(LayerView, TheOnlyLayerOnViewIsTheOneToSay) {
  struct view_case {
    std::vector<int> on;
    int want;
  } cases[] = {{{}, 0}, {{2}, 2}, {{1, 3}, 0}, {{1, 2, 3}, 0}};
  for (const view_case& c : cases) {
    show(c.on);
    EXPECT_EQ(irt_single_visible_layer(), c.want) << c.on.size() << " on view";
  }
}

TEST_F(LayerView, TheViewFollowsTheRoutingLayerOnlyWhenOneLayerIsOnView) {
  struct switch_case {
    std::vector<int> on;  // before; the pair is (1, 2)
    int z1, z2;
    std::vector<int> want;
  } cases[] = {
      {{1}, 3, 1, {3}},        // the one layer on view gives way to the new one
      {{1, 2}, 3, 1, {1, 2, 3}},  // with two on view the new one joins them
      {{3}, 3, 1, {3}},        // already the one on view
      {{2}, 1, 3, {1}},        // the one on view was not the routing layer either
      {{2}, 1, 2, {2, 1}},     // the same pair: the routing layer is shown
  };
  for (const switch_case& c : cases) {
    reset_irt_state();
    show(c.on);
    pencil_layers.clear();
    irt_set_current_layer(c.z1, c.z2, true);
    // The same pair tells the GUI nothing new.
    const bool same = c.z1 == 1 && c.z2 == 2;
    EXPECT_EQ(pencil_layers, same ? std::vector<int>{} : std::vector<int>{c.z1}) << "to " << c.z1;
    std::vector<int> want = c.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(shown(), want) << "to " << c.z1;
    EXPECT_EQ(irt_globals().z1, c.z1);
    EXPECT_EQ(irt_globals().z2, c.z2);
  }
}

TEST_F(LayerView, UndoGivesTheLayerPairBack) {
  show({1});
  begin_undoable_command("edit_active_layer");
  irt_set_current_layer(3, 1, true);
  finish_undoable_command();
  ASSERT_EQ(undo_last_command(), 0);
  EXPECT_EQ(irt_globals().z1, 1);
  EXPECT_EQ(irt_globals().z2, 2);
  // The pair went back through the same setter: the view and the pencil
  // layer followed it.
  EXPECT_EQ(shown(), std::vector<int>{1});
  EXPECT_EQ(pencil_layers, (std::vector<int>{3, 1}));
}

}  // namespace
