// Alignment groups of compaction as "define (align_component ...)" and
// "forget align_component" make and break them, and "undo" taking each
// change back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "route/compaction/alignment.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo_commands.h"

namespace {

// Types alignment commands as a user would and compares the whole group list, printed by groups(),
// after each step. The list and the undo history are global state that outlives a test, so both
// are emptied before and after one. An accepted line returns 0; a refused one returns 1 with its
// message in the output and leaves the list as it was. The undo test walks the printed lists
// backwards and then forwards, so the order of groups and members counts as well.
struct DefineAlignment : ::testing::Test {
  design_builder b;
  void SetUp() override {
    clear_undo_history();
    set_component_alignments({});
    image_typ* image = b.image("R");
    for (const char* name : {"U1", "U2", "U3", "U4"}) b.component(name, image, 0, 0);
  }
  void TearDown() override {
    set_component_alignments({});
    clear_undo_history();
  }
  // "v:U1 U2 h:U3 U4" for the group of each component's first appearance.
  static std::string groups() {
    std::string out;
    for (const align_typ& g : component_alignments()) {
      // A mask other than exactly kAlignVertical prints as h:.
      out += g.mask == kAlignVertical ? "v:" : "h:";
      for (const std::string& m : g.members) out += m + " ";
    }
    return out;
  }
};

TEST_F(DefineAlignment, GroupsOfOneDirectionMergeThroughSharedMembers) {
  ASSERT_EQ(run_line("define (align_component U1 U2 (direction vertical))"), 0);
  ASSERT_EQ(run_line("define (align_component U3 U4 (direction horiz))"), 0);
  EXPECT_EQ(groups(), "h:U3 U4 v:U1 U2 ");
  // U3 is in the horizontal group already and stays there: a component can be in a vertical and a
  // horizontal group at once. The changed vertical group also moves to the front of the list.
  ASSERT_EQ(run_line("define (align_component U2 U3 (direction vert))"), 0);
  EXPECT_EQ(groups(), "v:U1 U2 U3 h:U3 U4 ") << "the earlier partner first, then the members named";
  ASSERT_EQ(run_line("forget align_component U2 (direction vertical)"), 0);
  EXPECT_EQ(groups(), "v:U1 U3 h:U3 U4 ");
  // Taking U3 out of both directions strands U1 in one group and U4 in the other.
  ASSERT_EQ(run_line("forget align_component U3 (direction all)"), 0);
  EXPECT_EQ(groups(), "") << "groups left with one member go";
}

TEST_F(DefineAlignment, WithoutNamesTheSelectedComponentsAreAligned) {
  // The bit is set with |= so that the other flags in the byte survive.
  for (const char* name : {"U2", "U4"}) find_component(name)->flag_byte |= place_flags::kSelected;
  ASSERT_EQ(run_line("define (align_component (direction vertical))"), 0);
  EXPECT_EQ(groups(), "v:U2 U4 ");
}

TEST_F(DefineAlignment, BadFormsAreReportedAndChangeNothing) {
  // This group is what a half-applied bad line would alter: joining U3 to U1 before the refusal
  // would show as v:U1 U2 U3.
  ASSERT_EQ(run_line("define (align_component U1 U2 (direction vertical))"), 0);
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"define (align_component U1 U9 (direction vertical))", "Component U9 is never defined."},
      {"define (align_component U1 U3 (direction diagonal))", "Unrecognized define align_component option diagonal"},
      {"define (align_component U1 U3 (size 2))", "Unrecognized define align_component option size"},
      {"define (align_component U1 U3 (direction all))", "Unrecognized define align_component option all"},
      {"define (align_component U1 U3)",
       "Descriptor define align_component has one or more option(s) [<comp_id>|direction] missing"},
      {"define (align_component U3 (direction vertical))", "[<comp_id>|direction] missing"},
      {"define (align_component U3 U3 (direction vertical))", "[<comp_id>|direction] missing"},
      {"define (align_component U1 U3 (direction vertical x))",
       "Expected ( or ), saw x while parsing define align_component"},
      {"forget align_component U1", "Descriptor forget align_component has one or more option(s)"},
      {"forget align_component U1 (direction sideways)", "Unrecognized forget align_component option sideways"},
      {"forget align_component U7 (direction all)", "Component U7 is never defined."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    EXPECT_EQ(run_line(c.line, &out), 1);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(groups(), "v:U1 U2 ");
  }
}

TEST_F(DefineAlignment, UndoBringsBackEachStateAndRedoMakesItAgain) {
  std::vector<std::string> states{groups()};
  for (const char* line : {"define (align_component U1 U2 (direction vertical))",
                           "define (align_component U2 U3 U4 (direction vertical))",
                           "forget align_component U1 U4 (direction all)"}) {
    ASSERT_EQ(run_line(line), 0) << line;
    states.push_back(groups());
  }
  // Three lines give four states, so i runs 3, 2, 1 and the list is compared with states 2, 1, 0.
  // Stopping above 0 keeps i - 1 from wrapping, as size_t is unsigned.
  for (size_t i = states.size() - 1; i > 0; --i) {
    run_line("undo");
    EXPECT_EQ(groups(), states[i - 1]) << "undo to state " << i - 1;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    run_line("redo");
    EXPECT_EQ(groups(), states[i]) << "redo to state " << i;
  }
}

}  // namespace
