// The state reports: the summary line of the selection report with its
// counts by kind, the cap on the text of the modified nets, and the refusal
// of the modified report outside the engineering mode; the selected-objects
// report's rotation column and its note when nothing is selected.
#include "checks/state_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "checks/selection_reports.h"
#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// The text is handed back with free_string once copied. A null result reads as an empty string, so
// callers cannot tell a missing variable from an empty one.
std::string variable(const char* name) {
  char* text = gui_get_variable_string(name, 0);
  std::string out = text ? text : "";
  free_string(text);
  return out;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Moving on by one character after a hit lets overlapping matches count.
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class StateReports : public ::testing::Test {
 protected:
  // The engineering mode is a global that some tests switch, so its value is kept here and put
  // back in TearDown.
  void SetUp() override { saved_engr_ = view_engr; }
  void TearDown() override { view_engr = saved_engr_; }
  design_builder board_{2};
  scratch_output_directory out_;
  bool saved_engr_ = false;
};

TEST_F(StateReports, SelectionSummaryCountsEachKindOnce) {
  padstack_typ* pad = board_.through_pad("P", 10);
  image_typ* image = board_.image("I");
  for (const char* pin : {"1", "2", "3", "4"}) board_.image_pin(image, pin, 0, 0, pad);
  place_typ* u1 = board_.component("U1", image, 0, 0);
  place_typ* u2 = board_.component("U2", image, 1000, 0);
  net_typ* a = board_.net("A");
  net_typ* b = board_.net("B");
  term_typ* pins[4];
  // Pins 0 and 1 join net A between U1 and U2 at pin "1", and pins 2 and 3 join net B at pin "2",
  // so each connection below runs between the two components.
  for (int i = 0; i < 4; ++i) pins[i] = board_.connect(i < 2 ? a : b, i % 2 ? u2 : u1, i < 2 ? "1" : "2");
  for (term_typ* p : pins) p->setSelectedFlag(true);
  wire_typ* g1 = board_.connection(a, pins[0], pins[1]);
  wire_typ* g2 = board_.connection(b, pins[2], pins[3]);
  g1->marks |= wire_marks::kSelected;
  g2->marks |= wire_marks::kSelected;
  // Just one net and one component are marked, although pins of both nets and both components are
  // selected. N 1 and C 1 therefore show that selecting a pin does not count its net or component.
  a->flags |= net_flags::kSelected;
  u2->flag_byte |= place_flags::kSelected;
  // A via that is not selected counts for nothing.
  board_.via(b, 500, 500, pad);

  const std::string path = out_.path() + "/state.rpt";
  output_capture quiet;
  ASSERT_EQ(write_selection_report(path.c_str()), 0);
  const std::string text = out_.file("state.rpt");
  const std::string summary = "N 1 W 0 G 2 P 4 S 0 V 0 X 0 M 0 A 0 C 1";
  // The newline after the summary proves that the line ends there, with no further counts.
  EXPECT_NE(text.find(summary + "\n"), std::string::npos) << text;
  EXPECT_EQ(variable("selection_summary"), summary);
  EXPECT_EQ(count_of(text, "Term  : "), 4u);
  EXPECT_EQ(count_of(text, "Guide : "), 2u);
  EXPECT_NE(text.find("Comp  : name=U2\n"), std::string::npos);
  EXPECT_EQ(text.find("name=U1"), std::string::npos);
}

TEST_F(StateReports, ModifiedNetsTextStopsAtItsLimit) {
  struct limit_case {
    int nets;
    int name_length;
    bool capped;
    int listed;  // nets printed in the file
  };
  const limit_case cases[] = {
      {3, 1, false, 3},
      // 195 names of 20 characters and their blanks fill 4095 characters;
      // the 196th reaches the limit: it is printed, but not in the text, and
      // the scan ends there.
      {300, 20, true, 196},
      {195, 20, false, 195},
  };
  view_engr = true;
  for (const limit_case& c : cases) {
    // The board is emptied between cases, or the changed nets of the case before would be listed
    // again.
    board_.clear();
    for (int i = 0; i < c.nets; ++i) {
      std::string name = std::to_string(i);
      // Names are padded in front to the wanted length, so net 7 at length 20 is nineteen N's and
      // a 7. Taking the smaller size keeps the unsigned subtraction from wrapping if a number is
      // longer than the length.
      name.insert(0, static_cast<size_t>(c.name_length) - std::min<size_t>(name.size(), c.name_length), 'N');
      board_.net(name.c_str())->flags |= net_flags::kChanged;
    }
    const std::string path = out_.path() + "/modified.rpt";
    output_capture quiet;
    ASSERT_EQ(write_modified_report(path.c_str()), 0);
    const std::string text = out_.file("modified.rpt");
    const std::string nets = variable("modified_nets");
    // Each listed net is printed after one tab, so the tabs count the nets in the file.
    EXPECT_EQ(count_of(text, "\t"), static_cast<size_t>(c.listed)) << c.nets;
    // The length test comes first because the subtraction would wrap on a text shorter than the
    // seven characters of " [more]".
    EXPECT_EQ(nets.size() >= 7 && nets.compare(nets.size() - 7, 7, " [more]") == 0, c.capped) << c.nets;
    EXPECT_LE(nets.size(), 4096u + 7u);
    EXPECT_NE(text.find("modified_nets = '" + nets + "'\n"), std::string::npos);
  }
}

TEST_F(StateReports, ModifiedReportNeedsTheEngineeringMode) {
  view_engr = false;
  // A changed net gives the report something to list, so the refusal can come from the mode alone.
  board_.net("A")->flags |= net_flags::kChanged;
  const std::string path = out_.path() + "/modified.rpt";
  EXPECT_EQ(write_modified_report(path.c_str()), 1);
  EXPECT_EQ(report_modified(), 1);
  EXPECT_EQ(out_.file("modified.rpt"), "");
}

TEST_F(StateReports, NoModifiedNetIsSaidSo) {
  view_engr = true;
  // The net exists but is not marked as changed, so the note speaks of modified nets, not of an
  // empty board.
  board_.net("A");
  const std::string path = out_.path() + "/modified.rpt";
  output_capture quiet;
  ASSERT_EQ(write_modified_report(path.c_str()), 0);
  EXPECT_EQ(out_.file("modified.rpt"), "Nets With Modified Routing:\n\t***no nets modified***\n");
  EXPECT_EQ(variable("modified_nets"), "");
}

TEST_F(StateReports, SelectedComponentRotationShowsAFractionOnlyWhenItHasOne) {
  set_unit("mil");
  image_typ* image = board_.image("I");
  struct rotation_case {
    double degrees;
    const char* shown;
  } const cases[] = {{90.0, "     90 "}, {45.5, " 45.500 "}, {0.0, "      0 "}};
  for (const rotation_case& c : cases) {
    place_typ* comp = board_.component("U1", image, 0, 0, c.degrees);
    const std::string row = stream_text([&](FILE* f) { print_component_line(f, comp); });
    EXPECT_NE(row.find(c.shown), std::string::npos) << c.degrees << ": " << row;
    // Clearing the board takes the image with it, so a new one is made for the next component.
    board_.clear();
    image = board_.image("I");
  }
}

TEST_F(StateReports, NothingSelectedLeavesOnlyTheNote) {
  board_.net("A");
  const std::string path = out_.path() + "/sel.rpt";
  output_capture capture;
  // An empty selection is no failure: the call returns 0, writes the note to the file and tells
  // the user on the error stream.
  ASSERT_EQ(report_select_object(path.c_str(), nullptr), 0);
  EXPECT_EQ(out_.file("sel.rpt"), "# No objects have been selected.\n");
  EXPECT_NE(capture.err().find("No object selected"), std::string::npos);
}

}  // namespace
