// The placement model fills the reader's hook table at start-up: without
// it placements would not be placed, floor plans, same-name pin lists and
// library changes would be passed over and a session would lack them.
#include <gtest/gtest.h>

#include "reader/placement_model_hooks.h"

namespace {

TEST(PlacementModelHooks, FilledAtStartUp) {
  const placement_model_hooks& h = placement_model();
  EXPECT_NE(h.read_floor_plan, nullptr);
  EXPECT_NE(h.define_same_pin_name_in_net, nullptr);
  EXPECT_NE(h.apply_library_changes, nullptr);
  EXPECT_NE(h.load_library_image, nullptr);
  EXPECT_NE(h.place, nullptr);
  EXPECT_NE(h.update_component_wires, nullptr);
  EXPECT_NE(h.park_component, nullptr);
  EXPECT_NE(h.remove_component, nullptr);
  EXPECT_NE(h.change_image, nullptr);
  EXPECT_NE(h.read_place_rule, nullptr);
  EXPECT_NE(h.read_gates, nullptr);
  EXPECT_NE(h.note_absent_component, nullptr);
  EXPECT_NE(h.give_deleted_image, nullptr);
  EXPECT_NE(h.instance_mode, nullptr);
  EXPECT_NE(h.eco_mode, nullptr);
  EXPECT_NE(h.mark_placement_read, nullptr);
  EXPECT_NE(h.same_name_nets_changed, nullptr);
  EXPECT_NE(h.write_session_parser, nullptr);
  EXPECT_NE(h.write_session_library, nullptr);
  EXPECT_NE(h.floor_plan_exists, nullptr);
  EXPECT_NE(h.write_floor_plan, nullptr);
  EXPECT_NE(h.read_image_outline, nullptr);
  EXPECT_NE(h.retype_all, nullptr);
}

}  // namespace
