// Rooms and clusters as "define" and "forget" make and remove them: the
// lists on both sides kept in step, the floor plan written so that it reads
// back, and "undo" and "redo" of each change.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/component.h"
#include "place/model/floor_plan.h"
#include "place/model/floor_plan_model.h"
#include "place/model/place_reports.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo_commands.h"

namespace {

struct DefinePlacement : ::testing::Test {
  design_builder b;
  void SetUp() override {
    clear_undo_history();
    reset_floor_plan();
    image_typ* image = b.image("R");
    for (const char* name : {"U1", "U2", "U3", "U4"}) b.component(name, image, 0, 0);
  }
  void TearDown() override {
    reset_floor_plan();
    clear_undo_history();
  }
  static place_typ* c(const char* name) { return find_component(name); }
  static std::string room_names() {
    std::string out;
    for (const room_typ& r : floor_plan().rooms) out += r.name + " ";
    return out;
  }
  static std::string written(int (*writer)(FILE*) = plc_write_floor_plan) {
    FILE* f = std::tmpfile();
    EXPECT_EQ(writer(f), 0);
    std::string text(static_cast<size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(text.data(), 1, text.size(), f), text.size());
    std::fclose(f);
    return text;
  }
};

// A subcluster and a cloned cluster are written before the clusters that
// name them, whatever their names, so that each is known when read back.
TEST_F(DefinePlacement, EachClusterIsWrittenBeforeTheClustersThatNameIt) {
  ASSERT_EQ(run_line("define (cluster Z1 (comp U1))"), 0);
  ASSERT_EQ(run_line("define (cluster A1 (subcluster Z1))"), 0);
  ASSERT_EQ(run_line("define (cluster Y2 (comp U2 U3))"), 0);
  ASSERT_EQ(run_line("define (cluster B2 (comp U3 U4) (cloning Y2))"), 0);
  const std::string text = written();
  EXPECT_LT(text.find("(cluster Z1"), text.find("(cluster A1")) << text;
  EXPECT_LT(text.find("(cluster Y2"), text.find("(cluster B2")) << text;
  EXPECT_NE(text.find("(cloning Y2)"), std::string::npos) << text;
}

// Forgetting one floor-plan cluster of a component leaves it in its others.
TEST_F(DefinePlacement, ForgettingAClusterKeepsTheMembersOtherClusters) {
  ASSERT_EQ(run_line("define (cluster F1 (comp U1 U2))"), 0);
  ASSERT_EQ(run_line("define (cluster F2 (comp U1))"), 0);
  ASSERT_EQ(component_fp(c("U1")).floor_plan_clusters, (std::vector<std::string>{"F1", "F2"}));
  ASSERT_EQ(run_line("forget clusters F1"), 0);
  EXPECT_EQ(component_fp(c("U1")).floor_plan_clusters, std::vector<std::string>{"F2"});
  EXPECT_EQ(component_fp_if_any(c("U2")), nullptr) << "a record left empty is given back";
}

TEST_F(DefinePlacement, ForgettingARoomKeepsTheOthersAndTheirMembers) {
  for (const char* line : {"define (room R1 (rect L1 0 0 10 10) (include U1))",
                           "define (room R2 (rect L1 0 0 10 10) (include U1 U2 (type hard)))",
                           "define (room R3 (rect L1 0 0 10 10) (exclude U2))"}) {
    std::string out;
    ASSERT_EQ(run_line(line, &out), 0) << line << out;
  }
  ASSERT_EQ(run_line("forget rooms R2"), 0);
  EXPECT_EQ(room_names(), "R1 R3 ");
  const place_fp_typ& u1 = component_fp(c("U1"));
  EXPECT_EQ(u1.rooms.lists[kIncludeSoft], std::vector<std::string>{"R1"});
  EXPECT_TRUE(u1.rooms.lists[kIncludeHard].empty());
  EXPECT_EQ(component_fp(c("U2")).rooms.lists[kExcludeSoft], std::vector<std::string>{"R3"});
}

// A component that leaves the design must not stay behind in a list.
TEST_F(DefinePlacement, AComponentLeavingTheDesignLeavesItsRoomsAndClusters) {
  ASSERT_EQ(run_line("define (room R1 (rect L1 0 0 10 10) (include U1 U2))"), 0);
  ASSERT_EQ(run_line("define (cluster S1 (comp U1 U3) (type super))"), 0);
  floor_plan_release_component(c("U1"));
  const room_typ& r = floor_plan().rooms.front();
  EXPECT_EQ(r.components.lists[kIncludeSoft], std::vector<place_typ*>{c("U2")});
  ASSERT_EQ(floor_plan().clusters.size(), 1u);
  ASSERT_EQ(floor_plan().clusters.front().elements.size(), 1u);
  EXPECT_EQ(floor_plan().clusters.front().elements.front().component, c("U3"));
  EXPECT_EQ(component_fp_if_any(c("U1")), nullptr);
}

TEST_F(DefinePlacement, UndoAndRedoTakeEachChangeBackAndMakeItAgain) {
  ASSERT_EQ(run_line("define (room R1 (rect L1 0 0 10 10) (include U1))"), 0);
  const std::string defined = written();
  ASSERT_EQ(run_line("define (room R1 (changed) (include U2 (type hard)))"), 0);
  const std::string changed = written();
  ASSERT_NE(changed, defined);
  ASSERT_EQ(run_line("undo"), 0);
  EXPECT_EQ(written(), defined);
  EXPECT_TRUE(component_fp(c("U2")).rooms.empty());
  ASSERT_EQ(run_line("undo"), 0);
  EXPECT_FALSE(floor_plan_exists());
  ASSERT_EQ(run_line("redo"), 0);
  ASSERT_EQ(run_line("redo"), 0);
  EXPECT_EQ(written(), changed);
}

// The reports list each room's and cluster's members by role, with the
// remaining components under the role they fill.
TEST_F(DefinePlacement, ReportsListMembersByRole) {
  ASSERT_EQ(run_line("define (room R1 (polygon L1 0 0 0 100 0 100 100 0 0) (include U1 (type hard))"
                     " (exclude remain) (height -1 50))"),
            0);
  ASSERT_EQ(run_line("define (cluster S1 (comp U1 U2) (type super))"), 0);
  ASSERT_EQ(run_line("define (cluster P1 (subcluster S1))"), 0);
  const std::string rooms = written([](FILE* f) { return report_rooms(f, true); });
  EXPECT_NE(rooms.find(" Total number of rooms defined : 1."), std::string::npos) << rooms;
  EXPECT_NE(rooms.find(" Room R1 ----"), std::string::npos) << rooms;
  EXPECT_NE(rooms.find("   Included Components:[HARD] U1\n"), std::string::npos) << rooms;
  EXPECT_NE(rooms.find("   Excluded Components:[SOFT] remain\n"), std::string::npos) << rooms;
  EXPECT_NE(rooms.find(" max -- don't care     min -- "), std::string::npos) << rooms;
  EXPECT_NE(rooms.find("   Outline:  0 0,  100 0,  100 100.\n"), std::string::npos) << rooms;
  const std::string clusters = written(report_clusters);
  EXPECT_NE(clusters.find(" Total number of clusters defined : 2."), std::string::npos) << clusters;
  EXPECT_NE(clusters.find("   Component members: U1 U2\n   Type:  super_component\n"), std::string::npos)
      << clusters;
  EXPECT_NE(clusters.find("   Sub cluster members: S1\n"), std::string::npos) << clusters;
}

}  // namespace
