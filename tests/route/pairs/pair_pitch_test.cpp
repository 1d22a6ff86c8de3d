// The fat width of a pair's members side by side, the half-grid offsets it
// asks of a layer, the snap switch of a connection and the wire grids set
// aside while member wiring is computed off the grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/pair_rule_table.h"
#include "checks/pair_rule_text.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/pair_rules.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "database/zones/zone.h"
#include "database/wire.h"
#include "route/pairs/pair_pitch.h"
#include "runtime/controls.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

constexpr int kTop = 1;

const std::string kBoard = two_layer_board_head({.name = "pitch.dsn", .directions = true, .parser = true}) + R"(  )
)" + small_board_parts("via30") + R"(
  (network
    (net SIG1 (pins R1-2 U1-2))
    (net SIG2 (pins R2-1 U1-3))
    (pair (nets SIG1 SIG2))
  )
)
)";

struct PairPitch : ::testing::Test {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder = load_design_text(kBoard, "kv_pair_pitch");
  wire_typ* members[2] = {find_net("SIG1")->first_wire, find_net("SIG2")->first_wire};
  ~PairPitch() override {
    dp_restore_layer_grids();
    dp_snap_to_grid_on = false;
    std::filesystem::remove_all(folder);
  }
  static void rules(const std::string& width, const std::string& gap) {
    output_capture quiet;
    pair_rule_table::instance().reset();
    dp_pair_rule_command(("rule pcb (diffpair_line_width " + width + ")").c_str());
    dp_pair_rule_command(("rule pcb (edge_primary_gap " + gap + ")").c_str());
  }
};

TEST_F(PairPitch, MembersSideBySide) {
  struct row {
    const char* what;
    const char* width;
    const char* gap;
    bool snap;
    int32_t x_grid;
    int32_t pitch, step, x_offset;
  } rows[] = {
      {"off the grid", "1", "0.8", false, 0, 28, 18, 0},
      {"centres 5 apart on a grid of 5: half a step", "0.2", "0.3", false, 5, 7, 5, 2},
      {"centres 10 apart on a grid of 5: on the grid", "0.2", "0.8", false, 5, 12, 10, 0},
      {"snapped up to the x grid: the y extent is smaller", "1", "0.8", true, 10, 28, 20, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    rules(r.width, r.gap);
    dp_snap_to_grid_on = r.snap;
    set_layer_wire_grid(r.x_grid, kTop, grid_axis::kX, 0);
    std::vector<dp_layer_offset> offsets(static_cast<size_t>(design_layer_count) + 1);
    std::vector<int32_t> steps(static_cast<size_t>(design_layer_count) + 1, 0);
    int32_t gap = -1;
    EXPECT_EQ(dp_pair_pitch(&gap, members, 2, kTop, &offsets, &steps), r.pitch);
    EXPECT_EQ(steps[kTop], r.step);
    EXPECT_EQ(offsets[kTop].x, r.x_offset);
    EXPECT_EQ(offsets[kTop].y, 0);
    set_layer_wire_grid(0, kTop, grid_axis::kX, 0);
  }
}

// While a fat wire is searched every layer is as wide as the pair there and
// its grid moves by half a step where the members' middle falls between
// grid lines; afterwards the layer has what it had, a grid it took from the
// design's included: it follows the design's grid again.
TEST_F(PairPitch, AFatSearchTakesTheLayerWidthsAndGridOffsetsAndGivesThemBack) {
  struct row {
    const char* what;
    bool own_grid;
  } rows[] = {{"the layer's own grid", true}, {"the design's grid", false}};
  rules("15", "8");  // fat width 380, centres 230 apart: half of it, 115, is off a grid of 50
  dp_snap_to_grid_on = false;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    set_layer_wire_grid(50, r.own_grid ? kTop : 0, grid_axis::kX, 1);
    const layer_route_fields before = layer_route(kTop);
    ASSERT_LT(before.wire_width, 380);
    const auto x_offset = [] {
      int32_t xs = 0, ys = 0, xo = 0, yo = 0;
      get_layer_wire_grid(kTop, &xs, &ys, &xo, &yo);
      EXPECT_EQ(xs, 50);
      return xo;
    };
    dp_restore_pair_layer_widths();
    EXPECT_EQ(x_offset(), 1) << "a restore without a set does nothing";
    EXPECT_EQ(dp_set_pair_layer_widths(members, 2), 190) << "half the fat width, above the gap of 80";
    EXPECT_EQ(layer_route(kTop).wire_width, 380);
    EXPECT_EQ(layer_route(kTop).half_width, 189);
    EXPECT_EQ(x_offset(), 26);
    {
      const dp_pair_offsets_off as_drawn;
      EXPECT_EQ(x_offset(), 1) << "members are judged on the grid they are drawn on";
    }
    EXPECT_EQ(x_offset(), 26);
    dp_restore_pair_layer_widths();
    EXPECT_EQ(layer_route(kTop).wire_width, before.wire_width);
    EXPECT_EQ(layer_route(kTop).pitch, before.pitch);
    EXPECT_EQ(x_offset(), 1);
    if (!r.own_grid) {
      set_layer_wire_grid(50, 0, grid_axis::kX, 4);
      EXPECT_EQ(x_offset(), 4) << "the layer follows the design's grid again";
    }
    {
      const dp_pair_offsets_off nothing_set;
      EXPECT_FALSE(dp_pair_offsets_applied());
    }
    EXPECT_FALSE(dp_pair_offsets_applied()) << "nothing to put back without a set";
    set_layer_wire_grid(-1, kTop, grid_axis::kX, 0);
    set_layer_wire_grid(0, 0, grid_axis::kX, 0);
  }
}

TEST_F(PairPitch, GapFallsBackToTheMembersClearance) {
  pair_rule_table::instance().reset();
  EXPECT_EQ(dp_pair_gap(members, 2, kTop), 80);
  EXPECT_EQ(dp_pair_gap(nullptr, 0, kTop), -1);
}

TEST_F(PairPitch, SnapSwitchOfAConnection) {
  set_ctrl_value("dp_snap_to_grid", -1);
  // The design's pair planned its connections as one pair: part them.
  dp_destroy_guide_pair(members[0]->guide);
  dp_init_snap_to_grid(members[0]);
  EXPECT_TRUE(dp_snap_to_grid_on) << "an unpaired connection always snaps";
  guide_typ* guides[2] = {members[0]->guide, members[1]->guide};
  ASSERT_NE(guides[0], nullptr);
  ASSERT_NE(guides[1], nullptr);
  dp_make_pair(guides, 2);
  dp_init_snap_to_grid(members[0]);
  EXPECT_FALSE(dp_snap_to_grid_on) << "unset: off on a board";
  set_ctrl_value("dp_snap_to_grid", 1);
  dp_init_snap_to_grid(members[0]);
  EXPECT_TRUE(dp_snap_to_grid_on);
  set_ctrl_value("dp_snap_to_grid", 0);
  dp_init_snap_to_grid(members[0]);
  EXPECT_FALSE(dp_snap_to_grid_on);
  set_ctrl_value("dp_snap_to_grid", -1);
  dp_destroy_guide_pair(guides[0]);
}

TEST_F(PairPitch, GridsSetAsideAndBack) {
  set_layer_wire_grid(25, kTop, grid_axis::kX, 5);
  dp_save_layer_grids();
  int32_t xs = 0, ys = 0, xo = 0, yo = 0;
  get_layer_wire_grid(kTop, &xs, &ys, &xo, &yo);
  EXPECT_LE(xs, 0);
  // While they are aside a box still snaps to the grid it had.
  int32_t xlo = 31, ylo = 0, xhi = 49, yhi = 0;
  dp_snap_box_out(&xlo, &ylo, &xhi, &yhi, 0, kTop);
  EXPECT_EQ(xlo, 30);
  EXPECT_EQ(xhi, 55);
  get_layer_wire_grid(kTop, &xs, &ys, &xo, &yo);
  EXPECT_LE(xs, 0) << "and stays aside";
  dp_save_layer_grids();  // a second save keeps the first copy
  dp_restore_layer_grids();
  get_layer_wire_grid(kTop, &xs, &ys, &xo, &yo);
  EXPECT_EQ(xs, 25);
  EXPECT_EQ(xo, 5);
  EXPECT_FALSE(dp_layer_grids_saved());
  set_layer_wire_grid(-1, kTop, grid_axis::kX, 0);
  // A layer that takes the design's grid takes it from there again.
  set_layer_wire_grid(25, 0, grid_axis::kX, 5);
  dp_save_layer_grids();
  dp_restore_layer_grids();
  set_layer_wire_grid(40, 0, grid_axis::kX, 10);
  get_layer_wire_grid(kTop, &xs, &ys, &xo, &yo);
  EXPECT_EQ(xs, 40);
  EXPECT_EQ(xo, 10);
  set_layer_wire_grid(0, 0, grid_axis::kX, 0);
}

}  // namespace

// The shape queries ask the pair's distances through the router's pitch:
// a member's partner counts only where it lies within the pair's width.
TEST_F(PairPitch, PartnerShapeWithinThePairsWidth) {
  rules("1", "0.8");
  int32_t gap = -1;
  EXPECT_EQ(pair_distance_query(&gap, members[0], members[1], kTop), 28);
  EXPECT_EQ(gap, 8);
  EXPECT_EQ(pair_distance_query(&gap, members[0], nullptr, kTop), 0);
  EXPECT_EQ(gap, 0);
  struct row {
    const char* what;
    int32_t partner_x;
    bool found;
  } rows[] = {
      {"at the pair's gap on the right", 18, true},
      {"at the pair's gap on the left", -18, true},
      {"two widths beyond the pair", 40, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    shape_typ* s = create_path_shape(members[0], OBJ_WIRE, 0, 0, 0, 1000, 10, 0, kTop);
    shape_typ* p = create_path_shape(members[1], OBJ_WIRE, r.partner_x, 0, r.partner_x, 1000, 10, 0, kTop);
    zone_add_shape(s);
    zone_add_shape(p);
    shape_typ* found = nullptr;
    int32_t joint_gap = -1, joint_width = -1;
    shape_typ* joint = make_pair_joint_shape(s, members[0], members[1], &found, &joint_gap, &joint_width);
    EXPECT_EQ(found, r.found ? p : nullptr);
    EXPECT_EQ(joint != nullptr, r.found);
    if (joint) {
      EXPECT_EQ(joint_gap, 8);
      EXPECT_EQ(joint_width, 10);
      EXPECT_EQ(joint->xpt, r.partner_x / 2);
      delete_shape(joint);
    }
    for (shape_typ* x : {s, p}) {
      unzone_shape(x);
      delete_shape(x);
    }
  }
}
