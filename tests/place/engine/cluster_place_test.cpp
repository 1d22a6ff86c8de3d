// Clusters as blocks on the small board: the sizing packs a group's unplaced
// members side by side above the board and records them as a cluster of
// the floor plan; a cluster whose members keep their offsets is placed on
// the board as one block; the conversions between the block and its
// members.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/component.h"
#include "engine_fixture.h"
#include "place/commands/cluster_reference.h"
#include "place/commands/place_ops.h"
#include "place/engine/cluster_place.h"
#include "place/engine/engine_entry.h"
#include "place/engine/engine_services.h"
#include "place/engine/pgroups.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/zone_grid.h"
#include "place/model/floor_plan_model.h"
#include "place/model/group_clusters.h"
#include "reader/name_matching.h"
#include "support/command_line.h"

namespace {

struct box {
  int32_t xlo, ylo, xhi, yhi;
};

box box_of(place_typ* c) {
  box b{};
  int32_t row = 0, col = 0;
  plc_origin_to_cell(c, &row, &col, static_cast<int>(std::lround(c->rotation / 100.0)) % 360, c->side, c->x, c->y,
                     &b.xlo, &b.ylo, &b.xhi, &b.yhi);
  return b;
}

bool meet(const box& a, const box& b) { return a.xlo < b.xhi && b.xlo < a.xhi && a.ylo < b.yhi && b.ylo < a.yhi; }

struct ClusterBlocks : ::testing::Test {
  engine_board_fixture board;
  void SetUp() override {
    run_command_line("unplace all");
    place_typ* none = nullptr;
    test_main(0, 0, 1, 200, &none);  // the engine's set-up, nothing placed
  }
  // U1, U2 and R2 share net B.
  static pgroup& group_of_net_b() {
    plc_number_net_groups({nets_named("B")[0]});
    return *plc_find_pgroup(1);
  }
  static std::vector<place_typ*> members(const pgroup& g) { return g.members; }
};

TEST_F(ClusterBlocks, SizingPacksTheUnplacedMembersAboveTheBoardAsAFloorPlanCluster) {
  pgroup& g = group_of_net_b();
  ASSERT_EQ(g.members.size(), 3u);
  plc_engine.cluster_type = 6;
  double area = 0.0;
  for (place_typ* c : g.members) {
    const plc_image_data& d = plc_image(plc_side_image(c, c->side));
    area += d.cells_wide * d.cells_high;
  }
  plc_size_clusters();
  EXPECT_EQ(g.sized, 1);
  EXPECT_EQ(g.member_count, 3);
  EXPECT_DOUBLE_EQ(g.area, area);
  const plc_extent_box& extent = plc_engine.plc_extent;
  std::vector<box> boxes;
  for (place_typ* c : g.members) {
    EXPECT_FALSE(plc_is_placed(c)) << c->name() << ": staged, not placed";
    const box b = box_of(c);
    EXPECT_GT(b.ylo, extent.yhi) << c->name() << " stands above the board";
    EXPECT_GE(b.xlo, extent.xlo) << c->name();
    for (const box& o : boxes) EXPECT_FALSE(meet(b, o)) << c->name() << " meets a member packed before it";
    boxes.push_back(b);
  }
  // The block is the floor plan's cluster "plan1", made by the system and
  // admitted to the general cluster pass.
  EXPECT_EQ(g.cluster, "plan1");
  const macro_typ* m = find_cluster("plan1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->type, cluster_type::kFloorPlan);
  EXPECT_EQ(m->pass_flag, plc_cluster_flag::kGeneralPass);
  EXPECT_TRUE(m->origin & 0x02);
  EXPECT_EQ(plc_cluster_members(*m).size(), 3u);
  const place_fp_typ& fp = component_fp(find_component("U1"));
  EXPECT_NE(std::find(fp.floor_plan_clusters.begin(), fp.floor_plan_clusters.end(), "plan1"),
            fp.floor_plan_clusters.end());
  // Sizing again leaves a sized cluster as it is.
  const int32_t x = find_component("U1")->x;
  plc_size_clusters();
  EXPECT_EQ(find_component("U1")->x, x);
}

TEST_F(ClusterBlocks, TheDesignsClustersAreStagedWhenAnInitialPlacementNumbersThem) {
  run_command_line("define (cluster F1 (components U1 R1))");
  plc_form_cluster_pgroups();
  const pgroup* g = plc_find_pgroup(1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->sized, 1);
  // The block is the design's own cluster: none is made for it.
  EXPECT_EQ(g->cluster, "F1");
  EXPECT_EQ(find_cluster("plan1"), nullptr);
  for (const char* name : {"U1", "R1"}) {
    place_typ* c = find_component(name);
    EXPECT_FALSE(plc_is_placed(c)) << name;
    EXPECT_GT(box_of(c).ylo, plc_engine.plc_extent.yhi) << name << " waits above the board";
  }
}

TEST_F(ClusterBlocks, AOneMemberClusterSizedByItsWidestMemberIsThatMembersSize) {
  plc_pgroup_add(find_component("U1"), 1);
  plc_find_pgroup(1)->order_index = 1;
  plc_engine.pack_mode = 1;
  plc_size_clusters();
  const pgroup& g = *plc_find_pgroup(1);
  const plc_image_data& d = plc_image(plc_side_image(find_component("U1"), 0));
  EXPECT_EQ(g.size_cols, static_cast<int32_t>(d.cells_wide));
  EXPECT_EQ(g.size_rows, static_cast<int32_t>(d.cells_high));
}

TEST_F(ClusterBlocks, ALockedClusterGoesOnTheBoardAsOneBlockKeepingItsOffsets) {
  pgroup& g = group_of_net_b();
  plc_engine.cluster_type = 3;
  plc_size_clusters();
  ASSERT_EQ(g.cluster, "system_super1");
  const macro_typ* m = find_cluster("system_super1");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->pass_flag, plc_cluster_flag::kLockedPass);
  place_typ* base = macro_base_component(*m);
  ASSERT_NE(base, nullptr);
  // The offsets are those of the packed block.
  for (place_typ* c : g.members) {
    const place_fp_typ& fp = component_fp(c);
    ASSERT_TRUE(fp.has_relative) << c->name();
    EXPECT_EQ(fp.super_cluster, "system_super1");
    EXPECT_EQ(fp.relative.x, c->x - base->x) << c->name();
    EXPECT_EQ(fp.relative.y, c->y - base->y) << c->name();
  }
  if (!plc_zone_grid.allocated) plc_zone_grid_setup();
  int not_placed = 1;
  plc_place_cluster(g, &not_placed);
  EXPECT_EQ(not_placed, 0);
  const plc_extent_box& extent = plc_engine.plc_extent;
  for (place_typ* c : g.members) {
    EXPECT_TRUE(plc_is_placed(c)) << c->name();
    const box b = box_of(c);
    EXPECT_TRUE(b.xlo >= extent.xlo && b.xhi <= extent.xhi && b.ylo >= extent.ylo && b.yhi <= extent.yhi)
        << c->name() << " lies on the board";
    const place_fp_typ& fp = component_fp(c);
    EXPECT_EQ(c->x - base->x, fp.relative.x) << c->name() << " keeps its offset";
    EXPECT_EQ(c->y - base->y, fp.relative.y) << c->name() << " keeps its offset";
  }
}

TEST_F(ClusterBlocks, ABlockCommittedOnTheFarSideTakesEveryMemberThere) {
  pgroup& g = group_of_net_b();
  plc_engine.cluster_type = 3;
  // One member stands on the far side already: it stays there with the
  // block.
  find_component("R2")->side = 1;
  plc_size_clusters();
  ASSERT_EQ(g.cluster, "system_super1");
  int found = 0;
  int32_t row = 0, col = 0;
  const plc_cluster_box b = plc_cluster_extent(*find_cluster("system_super1"));
  const int32_t w = std::max<int32_t>(1, (b.xhi - b.xlo) / plc_engine.grid.cell_pitch_x);
  const int32_t h = std::max<int32_t>(1, (b.yhi - b.ylo) / plc_engine.grid.cell_pitch_y);
  plc_cluster_free_site(g, 1.0, 1.0, 0, w, h, 1, &found, &row, &col);
  ASSERT_EQ(found, 1);
  int placed = 0;
  plc_commit_cluster_at(g, row, col, 1, 0, &placed);
  EXPECT_EQ(placed, 1);
  for (place_typ* c : g.members) EXPECT_EQ(c->side, 1) << c->name();
}

TEST_F(ClusterBlocks, ABlockWithoutASiteLeavesItsMembersMarkedWhereTheyStood) {
  pgroup& g = group_of_net_b();
  plc_engine.cluster_type = 3;
  plc_size_clusters();
  if (!plc_zone_grid.allocated) plc_zone_grid_setup();
  const plc_grid& grid = plc_engine.grid;
  for (int side = 0; side < 2; ++side) plc_grid_fill_empty(CELL_BLOCKED, 1, grid.grid_cols, 1, grid.grid_rows, side);
  std::vector<std::pair<int32_t, int32_t>> before;
  for (place_typ* c : g.members) before.emplace_back(c->x, c->y);
  int not_placed = 0;
  plc_place_cluster(g, &not_placed);
  EXPECT_EQ(not_placed, 1);
  for (size_t k = 0; k < g.members.size(); ++k) {
    place_typ* c = g.members[k];
    EXPECT_FALSE(plc_is_placed(c)) << c->name();
    EXPECT_EQ(plc_auto(c)->flags & 0xFFu, 2u) << c->name() << " carries the failed mark";
    EXPECT_EQ(std::make_pair(c->x, c->y), before[k]) << c->name() << " stays where it stood";
  }
}

// Where the block found no site, the cluster stands around its reference
// member (the one with no offset) wherever that member is: turned and on
// the side the reference stands, every member keeps its offset and its
// turn relative to the reference.
struct reference_pose {
  int rotation, side;
};
struct ClusterAtReference : ClusterBlocks, ::testing::WithParamInterface<reference_pose> {};

TEST_P(ClusterAtReference, ABlockWithoutASiteStandsAroundItsReferenceMember) {
  const reference_pose r = GetParam();
  pgroup& g = group_of_net_b();
  plc_engine.cluster_type = 3;
  plc_size_clusters();
  const macro_typ* m = find_cluster(g.cluster.c_str());
  ASSERT_NE(m, nullptr);
  place_typ* ref = macro_base_component(*m);
  ASSERT_NE(ref, nullptr);
  ASSERT_EQ(component_fp(ref).relative.x, 0);
  ASSERT_EQ(component_fp(ref).relative.y, 0);
  // The reference is moved off its staged place to the pose of the row.
  const int32_t rx = ref->x + 1000, ry = ref->y - 3000;
  plc_set_comp_location(ref, rx, ry, r.rotation, r.side);
  EXPECT_EQ(plc_place_cluster_at_reference(g), static_cast<int>(g.members.size()));
  EXPECT_EQ(ref->x, rx);
  EXPECT_EQ(ref->y, ry);
  EXPECT_EQ(std::lround(ref->rotation / 100.0) % 360, r.rotation);
  EXPECT_EQ(ref->side, r.side);
  for (place_typ* c : g.members) {
    EXPECT_TRUE(plc_is_placed(c)) << c->name();
    if (c == ref) continue;
    const relative_place& off = component_fp(c).relative;
    // The offset turned counter-clockwise by the reference's rotation,
    // then mirrored in x on the far side.
    int32_t dx = off.x, dy = off.y;
    for (int k = 0; k < r.rotation / 90; ++k) dx = -std::exchange(dy, dx);
    if (r.side) dx = -dx;
    EXPECT_EQ(c->x - rx, dx) << c->name();
    EXPECT_EQ(c->y - ry, dy) << c->name();
    EXPECT_EQ(c->side, r.side) << c->name();
    const long turn = std::lround(c->rotation / 100.0 - ref->rotation / 100.0);
    const long recorded = std::lround(off.rotation - component_fp(ref).relative.rotation);
    EXPECT_EQ((turn % 360 + 360) % 360, (recorded % 360 + 360) % 360) << c->name();
  }
}
INSTANTIATE_TEST_SUITE_P(Poses, ClusterAtReference,
                         ::testing::Values(reference_pose{0, 0}, reference_pose{90, 0}, reference_pose{180, 0},
                                           reference_pose{270, 0}, reference_pose{0, 1}, reference_pose{90, 1}),
                         [](const ::testing::TestParamInfo<reference_pose>& i) {
                           return "turned" + std::to_string(i.param.rotation) + "_side" +
                                  std::to_string(i.param.side);
                         });

// A group without a cluster record has no reference: nothing moves.
TEST_F(ClusterBlocks, AGroupWithoutAClusterRecordIsNotPlacedAroundAReference) {
  pgroup& g = group_of_net_b();
  g.cluster.clear();
  std::vector<std::pair<int32_t, int32_t>> before;
  for (place_typ* c : g.members) before.emplace_back(c->x, c->y);
  EXPECT_EQ(plc_place_cluster_at_reference(g), 0);
  for (size_t k = 0; k < g.members.size(); ++k) {
    EXPECT_FALSE(plc_is_placed(g.members[k])) << g.members[k]->name();
    EXPECT_EQ(std::make_pair(g.members[k]->x, g.members[k]->y), before[k]);
  }
}

// The small board's parts on a board four times as wide and high, so that a
// block is small against the grid.
struct WideBoard {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder;
  WideBoard() {
    std::string text = engine_board();
    const std::string small = "(rect pcb 0 0 2000 1500)";
    text.replace(text.find(small), small.size(), "(rect pcb 0 0 8000 6000)");
    folder = load_design_text(text, "kv_place_wide");
    plc_engine_reset();
  }
  ~WideBoard() {
    plc_engine_reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

// The zone search for a block near the lower left corner, where every cell
// is taken, with the columns of the board's far zones free: a room a
// member is itself included in holds the block to the zones near its
// target, so the search finds nothing there and the block goes to the
// room's free cells (a room that includes the cluster enters the members'
// own lists); without a room the search widens over the board.
struct block_room_case {
  const char* include;  // the room's include clause, "" for no room
  int found;            // the zone search's answer
};
struct BlockRooms : ::testing::TestWithParam<block_room_case> {
  WideBoard board;
  void SetUp() override {
    run_command_line("unplace all");
    place_typ* none = nullptr;
    test_main(0, 0, 1, 200, &none);
  }
};

TEST_P(BlockRooms, ARoomOfAMemberKeepsTheZoneSearchNearTheTarget) {
  plc_number_net_groups({nets_named("B")[0]});
  pgroup& g = *plc_find_pgroup(1);
  plc_engine.cluster_type = 3;
  plc_size_clusters();
  ASSERT_EQ(g.cluster, "system_super1");
  if (!plc_zone_grid.allocated) plc_zone_grid_setup();
  const plc_grid& grid = plc_engine.grid;
  const plc_cluster_box b = plc_cluster_extent(*find_cluster("system_super1"));
  const int32_t w = std::max<int32_t>(1, (b.xhi - b.xlo) / grid.cell_pitch_x);
  const int32_t h = std::max<int32_t>(1, (b.yhi - b.ylo) / grid.cell_pitch_y);
  // The first zone column beyond the search's first window round column 1.
  int32_t free_col = 0;
  for (int32_t k = 1; k <= plc_engine.zone_cols && !free_col; ++k) {
    const int32_t first = plc_engine.zone_col_cell[static_cast<size_t>(k)];
    if (first > 3 * w + 1 && first + w <= grid.grid_cols) free_col = first;
  }
  ASSERT_GT(free_col, 0) << "a zone column lies beyond the first window";
  ASSERT_LT(3 * h, grid.grid_rows) << "the first window is not the whole grid";
  for (int side = 0; side < 2; ++side) plc_grid_fill_empty(CELL_BLOCKED, 1, free_col - 1, 1, grid.grid_rows, side);
  const int32_t free_x = grid.col_x[static_cast<size_t>(free_col)];
  const std::string include = GetParam().include;
  if (!include.empty()) {
    const std::string room = "define (room FAR (rect signal " + std::to_string(free_x / 10 + 1) +
                             " 0 8000 6000) (include " + include + "))";
    ASSERT_EQ(run_line(room), 0);
  }
  const int zone_grid_on = plc_engine.zone_grid_on;
  double cost = 0.0;
  int32_t row = 0, col = 0;
  int found = -1;
  plc_zone_search_group_site(g, 0, 0, w, h, &cost, &row, &col, &found, 10, 1.0, 1.0);
  EXPECT_EQ(found, GetParam().found);
  EXPECT_EQ(plc_engine.zone_grid_on, zone_grid_on) << "the search leaves the zone switch as it found it";
  int not_placed = 1;
  plc_place_cluster(g, &not_placed);
  ASSERT_EQ(not_placed, 0);
  for (place_typ* c : g.members) EXPECT_GE(box_of(c).xlo, free_x) << c->name() << " stands in the free columns";
}

INSTANTIATE_TEST_SUITE_P(Rooms, BlockRooms,
                         ::testing::Values(block_room_case{"", 1}, block_room_case{"R2", 0},
                                           block_room_case{"system_super1", 0}));

TEST(ClusterGeometry, TheBlockOriginPutsTheTurnedBoxCornerOnTheGridPoint) {
  const plc_cluster_box b{-10, -20, 30, 40};
  struct row {
    int side, rotation;
    int32_t x, y;
  } rows[] = {
      {0, 0, 110, 220},   {0, 90, 140, 210},  {0, 180, 130, 240}, {0, 270, 120, 230},
      {1, 0, 130, 220},   {1, 90, 140, 230},  {1, 180, 110, 240}, {1, 270, 120, 210},
      {0, 45, 100, 200},
  };
  for (const row& r : rows) {
    int32_t x = 0, y = 0;
    plc_cluster_origin_at(100, 200, b, r.rotation, &x, &y, r.side);
    EXPECT_EQ(x, r.x) << "side " << r.side << " rotation " << r.rotation;
    EXPECT_EQ(y, r.y) << "side " << r.side << " rotation " << r.rotation;
  }
}

TEST(ClusterGeometry, MembersTurnWithTheBlock) {
  struct row {
    int member, member_side, side, cluster, reference, expected;
  } rows[] = {
      {90, 0, 0, 0, 0, 90},     // the block unturned keeps the member's turn
      {90, 0, 0, 90, 0, 180},   // turned with the block
      {270, 0, 0, 90, 0, 0},    // past a full turn
      {90, 0, 0, 0, 90, 0},     // relative to the reference member
      {90, 0, 1, 0, 0, 90},     // to the far side: the turn runs the other way
      {0, 0, 1, 90, 0, 270},
      {90, 1, 1, 90, 0, 180},   // a far-side member on a far-side block
  };
  for (const row& r : rows)
    EXPECT_EQ(plc_member_rotation(r.member, r.member_side, r.side, r.cluster, r.reference), r.expected)
        << r.member << " on side " << r.member_side << ", block " << r.cluster << " on side " << r.side;
  struct offset_row {
    int rotation, side;
    int32_t x, y;
  } offsets[] = {{0, 0, 1100, 2050}, {90, 0, 950, 2100}, {180, 0, 900, 1950}, {270, 0, 1050, 1900},
                 {0, 1, 900, 2050}};
  for (const offset_row& r : offsets) {
    int32_t x = 0, y = 0;
    plc_member_origin(1000, 2000, 100, 50, r.rotation, r.side, &x, &y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(r.x, r.y)) << "rotation " << r.rotation << " side " << r.side;
  }
}

}  // namespace
