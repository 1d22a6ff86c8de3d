// The test-point section of the rule forms without a display: the
// switches of each level follow its own rule's record, and the component
// and via lists mark exactly the rows the record names, the old marks
// cleared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "support/command_line.h"
#include "support/design_text.h"
#include "support/variables.h"

namespace {

constexpr const char* kBoard = R"((pcb board.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer TOP (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (via VA VB VC)
    (rule (width 10) (clearance 8)))
  (placement (component PAD (place Q1 200 200 front 0) (place Q2 500 200 front 0) (place Q3 1900 1400 front 0)))
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack VA (shape (circle TOP 20)) (shape (circle BOTTOM 20)))
    (padstack VB (shape (circle TOP 24)) (shape (circle BOTTOM 24)))
    (padstack VC (shape (circle TOP 28)) (shape (circle BOTTOM 28))))
  (network (net N1 (pins Q1-1 Q2-1)) (net N3 (pins Q3-1)) (class C1 N1))))";

std::vector<int> marked(const char* list) {
  std::vector<int> rows;
  for (int i = 0; i < static_cast<int>(gui_list_items(list).size()); ++i)
    if (gui_listvar_has_attribute(list, "testpt", i)) rows.push_back(i);
  return rows;
}

TEST(TestpointSection, ListsMarkTheNamedRowsAndEachLevelShowsItsOwnRule) {
  const std::filesystem::path folder = load_design_text(kBoard, "kv_tp_section_");
  ASSERT_EQ(run_line("setup_form force_via"), 0);
  EXPECT_EQ(gui_list_items("comp_tp_pcb"), (std::vector<std::string>{"Q1", "Q2", "Q3"}));
  EXPECT_EQ(gui_list_items("via_tp_pr"), (std::vector<std::string>{"VA", "VB", "VC"}));
  EXPECT_TRUE(marked("comp_tp_pcb").empty());
  EXPECT_TRUE(marked("via_tp_pcb").empty());

  struct step {
    const char* rule;
    std::vector<int> comps, vias;
  };
  const step steps[] = {
      {"rule pcb (testpoint (use_via VC VA) (pin_allow on (component Q2)))", {1}, {0, 2}},
      // A new list replaces the old one: its rows lose their marks.
      {"rule pcb (testpoint (use_via VB) (pin_allow on (component Q3 Q1)))", {0, 2}, {1}},
  };
  for (const step& s : steps) {
    ASSERT_EQ(run_line(s.rule), 0) << s.rule;
    ASSERT_EQ(run_line("setup_form force_via"), 0);
    for (const char* level : {"pcb", "pr"}) {
      const std::string comps = std::string("comp_tp_") + level, vias = std::string("via_tp_") + level;
      EXPECT_EQ(marked(comps.c_str()), s.comps) << s.rule << " " << level;
      EXPECT_EQ(marked(vias.c_str()), s.vias) << s.rule << " " << level;
    }
    EXPECT_EQ(published_var("pcb_tp_use_via"), "on");
    EXPECT_EQ(published_var("pcb_tp_pin_allow_comp"), "on");
  }

  // The class and net forms show their own level's record; a net without
  // a rule of its own shows no test points.
  ASSERT_EQ(run_line("rule class C1 (testpoint (insert on) (side both) (use_via VB))"), 0);
  ASSERT_EQ(run_line("setup_form class_rules C1"), 0);
  EXPECT_EQ(published_var("class_tp_insert"), "on");
  EXPECT_EQ(published_var("class_tp_side_both"), "on");
  EXPECT_EQ(published_var("class_tp_side_back"), "off");
  EXPECT_EQ(marked("via_tp_class"), (std::vector<int>{1}));
  ASSERT_EQ(run_line("setup_form net_rules N3"), 0);
  EXPECT_EQ(published_var("net_tp_insert"), "off");
  EXPECT_EQ(published_var("net_tp_side_back"), "off");
  EXPECT_EQ(published_var("net_tp_cc_tf"), "-1");
  EXPECT_TRUE(marked("via_tp_net").empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
