// Rooms and clusters as "define" and "forget" make and remove them: the
// lists on both sides kept in step, the floor plan written so that it reads
// back, and "undo" and "redo" of each change.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/term.h"
#include "place/commands/place_ops.h"
#include "place/commands/small_comp_pattern.h"
#include "database/placement/place_data.h"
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
    plc_set_small_comp_pattern({});
    plc_deleted_components().clear();
    image_typ* image = b.image("R");
    b.image_pin(image, "1", -40, 0, b.smd_pad("P", 10));
    b.image_pin(image, "2", 40, 0, b.smd_pad("Q", 10));
    // As the library section leaves it: definitions may name it.
    image->state |= image_state::kDefined;
    for (const char* name : {"U1", "U2", "U3", "U4"}) b.component(name, image, 0, 0);
  }
  void TearDown() override {
    plc_set_small_comp_pattern({});
    plc_deleted_components().clear();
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

namespace {

std::string pattern_text() {
  const small_comp_pattern_state& p = plc_small_comp_pattern();
  std::string out = p.large;
  for (const small_comp_member& m : p.members)
    out += " " + m.component + "@" + std::to_string(m.dx) + "," + std::to_string(m.dy) + "/" +
           std::to_string(m.rotation) + (m.side ? "b" : "f");
  return out;
}

void make_large(place_typ* c) {
  if (!c->electrical) c->electrical = new_place_elec();
  c->electrical->type |= elec_type::kLarge;
}

}  // namespace

// A component made by a definition is placed with its pins, and a redo
// makes it again under the undo ids it had: the later commands' records
// still find it and its pins.
TEST_F(DefinePlacement, ADefinedComponentComesBackUnderItsOwnIdsOnRedo) {
  std::string out;
  ASSERT_EQ(run_line("define (component R (place N1 10 20 front 90))", &out), 0) << out;
  place_typ* made = c("N1");
  ASSERT_NE(made, nullptr);
  const int32_t x = made->x, y = made->y;
  EXPECT_GT(y, x);
  EXPECT_EQ(made->rotation, 9000);
  EXPECT_NE(made->state_word & place_state::kAdded, 0u);
  // Turned by 90 degrees: pin 2 lies above the origin.
  ASSERT_NE(b.pin(made, "2"), nullptr);
  EXPECT_EQ(b.pin(made, "2")->x, x);
  EXPECT_EQ(b.pin(made, "2")->y, y + 40);
  ASSERT_EQ(run_line("select component N1"), 0);
  ASSERT_TRUE(made->isSelected());
  ASSERT_EQ(run_line("undo"), 0);
  ASSERT_EQ(run_line("undo"), 0);
  EXPECT_EQ(c("N1"), nullptr);
  ASSERT_EQ(run_line("redo"), 0);
  ASSERT_EQ(run_line("redo"), 0);
  made = c("N1");
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isSelected()) << "the selection's record found the component made again";
  EXPECT_EQ(made->x, x);
  EXPECT_EQ(b.pin(made, "2")->y, y + 40);
  ASSERT_EQ(run_line("undo"), 0);
  EXPECT_FALSE(made->isSelected());
}

// A definition that fails part way adds none of its components; one that
// names a component of the design adds nothing either.
TEST_F(DefinePlacement, AFailedComponentDefinitionAddsNothing) {
  for (const char* line : {"define (component R (place N1 0 0 front 0) (place N2 0 0 front 0 (bogus 1)))",
                           "define (component R (place N3 0 0 front 0) (place U1 0 0 front 0))",
                           "define (component R (place N4 0 0 sideways 0))"}) {
    std::string out;
    EXPECT_NE(run_line(line, &out), 0) << line;
    for (const char* name : {"N1", "N2", "N3", "N4"}) EXPECT_EQ(c(name), nullptr) << line << "\n" << out;
  }
}

// A component deleted earlier comes back as it was: without the added mark
// and without a deleted record; another image marks it substituted.
TEST_F(DefinePlacement, ADeletedComponentDefinedAgainLosesItsDeletedRecord) {
  b.image("S")->state |= image_state::kDefined;
  plc_deleted_components().push_back({"R", "D1"});
  plc_deleted_components().push_back({"R", "D2"});
  ASSERT_EQ(run_line("define (component R (place D1 0 0 front 0))"), 0);
  ASSERT_EQ(run_line("define (component S (place D2 0 0 front 0))"), 0);
  ASSERT_EQ(run_line("define (component R (place D3 0 0 front 0))"), 0);
  EXPECT_TRUE(plc_deleted_components().empty());
  EXPECT_EQ(c("D1")->state_word & (place_state::kAdded | place_state::kSubstituted), 0u);
  EXPECT_EQ(c("D2")->state_word & (place_state::kAdded | place_state::kSubstituted), place_state::kSubstituted);
  EXPECT_EQ(c("D3")->state_word & (place_state::kAdded | place_state::kSubstituted), place_state::kAdded);
  ASSERT_EQ(run_line("undo"), 0);
  ASSERT_EQ(run_line("undo"), 0);
  ASSERT_EQ(plc_deleted_components().size(), 1u);
  EXPECT_EQ(plc_deleted_components().front().component, "D2");
}

TEST_F(DefinePlacement, ThePatternKeepsEachSmallComponentsPlaceAroundTheLargeOne) {
  make_large(c("U3"));
  c("U1")->x = 100, c("U1")->y = -50, c("U1")->rotation = 27000, c("U1")->side = 1;
  c("U3")->x = 40, c("U3")->y = 10;
  // The large component leads, wherever the list names it.
  ASSERT_EQ(run_line("define (copy_associate (comp U1 U3 U2))"), 0);
  const std::string first = pattern_text();
  EXPECT_EQ(first, "U3 U1@60,-60/27000b U2@-40,-10/0f");
  struct refused {
    const char* line;
    int result;
    const char* said;
  };
  for (const refused& r : {refused{"define (copy_associate (comp U1 U2))", 0, "There is no large component"},
                           refused{"define (copy_associate (comp U3 U4 U4))", -1, ""},
                           refused{"define (copy_associate (comp U1 NOSUCH))", 1, "Component NOSUCH is never defined."},
                           refused{"define (copy_associate (place U1))", 1, ""},
                           refused{"define (copy_associate sel)", 0, "No component was selected or specified."},
                           refused{"define (copy_associate)", 1, ""}}) {
    if (r.result < 0) make_large(c("U4"));
    std::string out;
    const int result = run_line(r.line, &out);
    if (r.result < 0) {
      EXPECT_EQ(result, 0) << out;
      EXPECT_NE(out.find("There are more than two large components"), std::string::npos) << out;
    } else {
      EXPECT_EQ(result, r.result) << r.line << "\n" << out;
      EXPECT_NE(out.find(r.said), std::string::npos) << r.line << "\n" << out;
    }
    EXPECT_EQ(pattern_text(), first) << r.line;
  }
  ASSERT_EQ(run_line("select component U4"), 0);
  ASSERT_EQ(run_line("define (copy_associate selected)"), 0);
  EXPECT_EQ(pattern_text(), "U4");
  EXPECT_TRUE(plc_small_comp_pattern().from_selection);
  ASSERT_EQ(run_line("undo"), 0);
  ASSERT_EQ(run_line("undo"), 0);
  EXPECT_EQ(pattern_text(), first);
  // A small member that leaves the design takes the pattern with it.
  plc_remove_component(c("U2"));
  EXPECT_EQ(pattern_text(), "");
}
