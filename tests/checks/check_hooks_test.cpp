#include <gtest/gtest.h>

#include "checks/antenna_hooks.h"
#include "checks/placement_check_hooks.h"
#include "checks/conflict_markers.h"
#include "database/term.h"
#include "database/wire.h"
#include "support/design_builder.h"

// The test programs install the floor hooks before any test, as the program
// does at start: the checker then asks the higher floors, not its unset
// defaults.
TEST(CheckHooks, PlacementAnswersTheChecker) {
  EXPECT_NE(placement_check_hook_table.pair_rule, nullptr);
  EXPECT_NE(placement_check_hook_table.pin_pair_rule, nullptr);
}

TEST(CheckHooks, TheIcToolsRunTheAntennaRules) {
  EXPECT_NE(antenna_check_hook_table.rule_check, nullptr);
  EXPECT_NE(antenna_check_hook_table.area_prepare, nullptr);
  EXPECT_NE(antenna_check_hook_table.area_check, nullptr);
}

// A wire freed after a check took its markers with it; the running chain was
// the design's list (adopted), and the next marker made was linked behind a
// freed one.
TEST(CheckHooks, AMarkerGoingWithItsShapeLeavesTheRunningChainNoneOfIt) {
  design_builder db{1};
  design_builder::zone_test_board();
  net_typ* n1 = db.net("N1");
  net_typ* n2 = db.net("N2");
  term_typ* a = design_builder::point(n1, XYZ, 1000, 1000);
  term_typ* b = design_builder::point(n1, XYZ, 3000, 1000);
  term_typ* c = design_builder::point(n2, XYZ, 2000, 500);
  term_typ* d = design_builder::point(n2, XYZ, 2000, 1500);
  wire_typ* across = db.wire(n1, a, b, 1, 10, {{1000, 1000}, {3000, 1000}});
  wire_typ* down = db.wire(n2, c, d, 1, 10, {{2000, 500}, {2000, 1500}});
  clear_conflict_marker_list();
  // As the checker marks a pair: both shapes counted, then the marker.
  count_shape_conflict(across->shape, true);
  count_shape_conflict(down->shape, true);
  ASSERT_TRUE(add_conflict_marker(across->shape, down->shape, 1, true, 0));
  adopt_running_markers();
  ASSERT_EQ(count_conflict_markers(), 1);

  release_owned_shape(down, false);
  EXPECT_EQ(count_conflict_markers(), 0);
  EXPECT_EQ(running_markers_head(), nullptr);
  EXPECT_EQ(running_markers_tail(), nullptr);

  // The next marker starts a chain of its own (under the heap checker the
  // old tail would have been written to).
  conflict_marker* m = new_conflict_marker(0, 10, 1, 1, 0, 0, 10, 10, across->shape, across->shape);
  EXPECT_EQ(running_markers_head(), m);
  adopt_running_markers();
  EXPECT_EQ(count_conflict_markers(), 1);
  remove_all_conflict_markers();
}
