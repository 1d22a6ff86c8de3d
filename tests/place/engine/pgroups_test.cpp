// Placement groups on the small board: how the design's clusters and the
// nets of "form_cluster" are numbered into groups, what freeing a group
// does to the numbers behind it, and the power groups placed one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "engine_fixture.h"
#include "place/engine/connectivity.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_entry.h"
#include "place/engine/pgroups.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/model/floor_plan_model.h"
#include "reader/name_matching.h"
#include "support/command_line.h"

namespace {

struct PlacementGroups : ::testing::Test {
  engine_board_fixture board;
  void SetUp() override {
    plc_number_components();
    plc_reset_auto_nets();
  }
  static int32_t group_of(const char* name) { return plc_pgroup_of(find_component(name)); }
  // By name: the nets give their pins in terminal order.
  static std::vector<std::string> members(int32_t id) {
    std::vector<std::string> out;
    if (const pgroup* g = plc_find_pgroup(id))
      for (const place_typ* c : g->members) out.push_back(c->name());
    std::sort(out.begin(), out.end());
    return out;
  }
  static void make_power(const char* name) {
    for (net_typ* n : nets_named(name)) n->flags |= net_flags::kPowerNet;
    plc_reset_auto_nets();
  }
};

TEST_F(PlacementGroups, ASuperClusterIsNumberedBeforeAFloorPlanClusterAndKeepsAMemberOfBoth) {
  run_command_line("define (cluster F1 (components U1 R1))");
  run_command_line("define (cluster S1 (type super (super_placement (place U1 0 0 front 0) (place U2 800 0 front 0))))");
  ASSERT_FALSE(component_fp(find_component("U1")).super_cluster.empty());
  plc_form_cluster_pgroups();
  EXPECT_EQ(plc_pgroups.pgroup_count, 2);
  EXPECT_EQ(members(1), (std::vector<std::string>{"U1", "U2"}));
  EXPECT_EQ(plc_find_pgroup(1)->cluster, "S1");
  // U1 stays in the super cluster's group; only R1 is left for F1's.
  EXPECT_EQ(members(2), (std::vector<std::string>{"R1"}));
  EXPECT_EQ(plc_find_pgroup(2)->cluster, "F1");
  EXPECT_EQ(plc_pgroups.room_pgroup_count, 2);
  EXPECT_EQ(plc_pgroups.grouped_run, 1);
  // The constructive choice sees the same numbers.
  EXPECT_EQ(plc_conn.comps[static_cast<size_t>(plc_comp_index(find_component("R1")))].cluster_index, 2);
  EXPECT_EQ(plc_auto(find_component("U2"))->place_group, 1);

  // A second initial placement numbers the clusters anew rather than after
  // the groups it made before.
  plc_form_cluster_pgroups();
  EXPECT_EQ(plc_pgroups.pgroup_count, 2);
  EXPECT_EQ(plc_pgroups.list.size(), 2u);
  EXPECT_EQ(group_of("R1"), 2);
}

TEST_F(PlacementGroups, ADesignWithoutClustersHasNoGroups) {
  plc_form_cluster_pgroups();
  EXPECT_EQ(plc_pgroups.pgroup_count, 0);
  EXPECT_EQ(plc_pgroups.grouped_run, 0);
  EXPECT_TRUE(plc_pgroups.list.empty());
}

TEST_F(PlacementGroups, PowerNetsTakeIdsOnlyWhileTheyHaveComponentsToGroup) {
  make_power("A");  // U1 R1 J1
  make_power("D");  // J1 J2 U1
  make_power("C");  // U2 J2 R2
  for (const char* name : {"U2", "J2", "R2"}) find_component(name)->flag_byte |= place_flags::kProtected;
  // U1 and J1 are in a cluster's group already.
  plc_pgroup_add(find_component("U1"), 1);
  plc_pgroup_add(find_component("J1"), 1);
  plc_number_power_groups({nets_named("A")[0], nets_named("D")[0], nets_named("C")[0]});
  // A takes id 2 and groups R1 alone.  D's free components are all in a
  // group: it still takes an id, with a power cluster and no members.  C's
  // are all fixed: no id.
  EXPECT_EQ(members(1), (std::vector<std::string>{"J1", "U1"}));
  EXPECT_EQ(members(2), (std::vector<std::string>{"R1"}));
  EXPECT_EQ(plc_find_pgroup(2)->cluster, "power2");
  ASSERT_NE(plc_find_pgroup(3), nullptr);
  EXPECT_TRUE(plc_find_pgroup(3)->members.empty());
  EXPECT_EQ(plc_find_pgroup(3)->cluster, "power3");
  EXPECT_TRUE(plc_find_pgroup(3)->flags & plc_pgroup_flags::kPowerGroup);
  EXPECT_EQ(plc_find_pgroup(4), nullptr);
  EXPECT_EQ(plc_pgroups.pgroup_count, 3);
  EXPECT_EQ(plc_pgroups.power_group_count, 3);
  EXPECT_EQ(plc_auto(find_component("R1"))->net_group, 2);
  EXPECT_EQ(plc_auto(find_component("U1"))->net_group, 0);

  // A power net numbered again: its components are in net groups now.
  plc_number_power_groups({nets_named("A")[0]});
  EXPECT_EQ(plc_pgroups.pgroup_count, 4) << "net groups are cleared first: R1 counts again";
}

TEST_F(PlacementGroups, ASignalNetsGroupTakesComponentsFromEarlierGroups) {
  plc_number_net_groups({nets_named("A")[0]});  // U1 R1 J1
  EXPECT_EQ(members(1), (std::vector<std::string>{"J1", "R1", "U1"}));
  // A later command's net: its components are in net group 1 already and
  // are passed over, U2 and R2 join the new group.
  plc_number_net_groups({nets_named("B")[0]});  // U1 U2 R2
  EXPECT_EQ(members(2), (std::vector<std::string>{"R2", "U2"}));
  EXPECT_EQ(group_of("U1"), 1);
  // A signal net given as power is not numbered.
  plc_number_power_groups({nets_named("C")[0]});
  EXPECT_EQ(plc_pgroups.pgroup_count, 2);
}

TEST_F(PlacementGroups, FreeingAGroupLowersTheNumbersBehindIt) {
  plc_pgroup_add(find_component("U1"), 1);
  plc_pgroup_add(find_component("U2"), 2);
  plc_pgroup_add(find_component("R1"), 3);
  plc_pgroup_add(find_component("R2"), 3);
  EXPECT_EQ(plc_pgroup_check(3), 1);
  EXPECT_EQ(plc_pgroup_check(4), 0);
  // R1 and R2 carry nets A, B and C between them.
  EXPECT_EQ(plc_find_pgroup(3)->nets.size(), 3u);
  plc_pgroup_free(2);
  EXPECT_EQ(group_of("U2"), 0);
  EXPECT_EQ(plc_auto(find_component("U2"))->place_group, 0);
  EXPECT_EQ(group_of("R1"), 2);
  EXPECT_EQ(plc_auto(find_component("R2"))->place_group, 2);
  EXPECT_EQ(plc_pgroups.pgroup_count, 2);
  // A component joins one group at a time.
  plc_pgroup_add(find_component("R1"), 1);
  EXPECT_EQ(members(1), (std::vector<std::string>{"R1", "U1"}));
  EXPECT_EQ(members(2), (std::vector<std::string>{"R2"}));
}

// The components of the board that the engine regards as placed.
std::vector<std::string> placed_components() {
  std::vector<std::string> out;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (plc_is_placed(c)) out.push_back(c->name());
  return out;
}

TEST_F(PlacementGroups, APowerGroupWhoseMembersShareNoSignalHasNoSeed) {
  make_power("B");  // U1 U2 R2
  run_command_line("unplace all");
  ASSERT_TRUE(placed_components().empty());
  run_command_line("form_cluster (type power) (net B)");
  ASSERT_EQ(members(1), (std::vector<std::string>{"R2", "U1", "U2"}));
  // The chips shared only B, a power net now, and the resistor is a
  // discrete: the group has no seed pair, and the run places nothing
  // outside the group either.
  run_command_line("initplace");
  EXPECT_TRUE(placed_components().empty());
  // The request is done: the next initplace places every component.
  run_command_line("initplace");
  EXPECT_EQ(placed_components().size(), 6u);
}

TEST_F(PlacementGroups, TheOneGroupPassPlacesOnlyTheGroupsMembers) {
  run_command_line("unplace all");
  place_typ* none = nullptr;
  test_main(0, 0, 1, 200, &none);  // the engine's set-up, nothing placed
  plc_number_net_groups({nets_named("B")[0]});  // U1 U2 R2
  ASSERT_EQ(members(1), (std::vector<std::string>{"R2", "U1", "U2"}));
  // The chips are the group's seed pair; the resistor, a discrete, is left
  // to the small components' passes.  No try left a component unplaced.
  EXPECT_EQ(plc_place_pgroup(nullptr, plc_find_pgroup(1)), 0);
  EXPECT_EQ(placed_components(), (std::vector<std::string>{"U1", "U2"}));
  EXPECT_EQ(plc_engine.group_mode, 0) << "the group mode ends with the pass";
}

// The cluster pass places the groups admitted to it (those "form_cluster"
// made), and with a cluster number only that cluster.
TEST_F(PlacementGroups, TheClusterPassPlacesOnlyTheClustersAdmittedToIt) {
  run_command_line("unplace all");
  place_typ* none = nullptr;
  test_main(0, 0, 1, 200, &none);
  plc_number_net_groups({nets_named("B")[0]});  // U1 U2 R2
  ASSERT_EQ(members(1), (std::vector<std::string>{"R2", "U1", "U2"}));
  EXPECT_EQ(plc_place_clusters(0), 0);
  EXPECT_TRUE(placed_components().empty()) << "a group no cluster run made is left to other passes";
  plc_find_pgroup(1)->flags |= plc_pgroup_flags::kGeneralPass;
  EXPECT_EQ(plc_place_clusters(2), 0);
  EXPECT_TRUE(placed_components().empty()) << "another cluster's number leaves this one out";
  EXPECT_EQ(plc_place_clusters(0), 2);
  EXPECT_EQ(placed_components(), (std::vector<std::string>{"U1", "U2"}));
  EXPECT_EQ(plc_engine.cluster_pass, 0);
  EXPECT_EQ(plc_engine.group_mode, 0);
}

}  // namespace

namespace {

// The groups are placed pair first: the two that share the most nets,
// then each time the one best tied to those ordered, not in the order the
// clusters were numbered.
TEST_F(PlacementGroups, TheGroupsSharingTheMostNetsArePlacedFirst) {
  // U2 shares net B with U1; U1 and J1 share nets A and D.
  run_command_line("define (cluster F1 (components U2))");
  run_command_line("define (cluster F2 (components U1))");
  run_command_line("define (cluster F3 (components J1))");
  plc_form_cluster_pgroups();
  ASSERT_EQ(plc_pgroups.list.size(), 3u);
  auto order_of = [](const char* name) { return plc_find_pgroup(plc_pgroup_of(find_component(name)))->order_index; };
  EXPECT_EQ(order_of("U1"), 1);
  EXPECT_EQ(order_of("J1"), 2);
  EXPECT_EQ(order_of("U2"), 3);
}

TEST_F(PlacementGroups, ALoneGroupIsFirstInTheOrder) {
  run_command_line("define (cluster F1 (components U2 R2))");
  plc_form_cluster_pgroups();
  ASSERT_EQ(plc_pgroups.list.size(), 1u);
  EXPECT_EQ(plc_pgroups.list.front().order_index, 1);
}

}  // namespace
