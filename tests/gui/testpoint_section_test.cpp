// The test-point section of the rule forms without a display: the
// switches of each level follow its own rule's record, and the component
// and via lists mark exactly the rows the record names, the old marks
// cleared.  The same for the IC tie and strapping via lists, and the cells
// of the layer width tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "runtime/layout_mode.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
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

std::vector<int> marked(const char* list, const char* attribute = "testpt") {
  std::vector<int> rows;
  for (int i = 0; i < static_cast<int>(gui_list_items(list).size()); ++i)
    if (gui_listvar_has_attribute(list, attribute, i)) rows.push_back(i);
  return rows;
}

constexpr const char* kChip = R"((IC chip
  (resolution um 1000) (unit um)
  (structure
    (layer M1 (type signal)) (layer M2 (type signal))
    (boundary (rect pcb 0 0 100 100))
    (via VA VB VC)
    (rule (width 1) (clearance 1)))
  (placement (component CELL (place U1 20 20 front 0) (place U2 60 20 front 0)))
  (library
    (image CELL (spin A (shapes (rect M1 -1 -1 1 1))))
    (padstack VA (shape (rect M1 -1 -1 1 1)) (shape (rect M2 -1 -1 1 1)))
    (padstack VB (shape (rect M1 -2 -1 2 1)) (shape (rect M2 -2 -1 2 1)))
    (padstack VC (shape (rect M1 -3 -1 3 1)) (shape (rect M2 -3 -1 3 1))))
  (network (net N1 (pins U1-A U2-A)) (class C1 N1))))";

// The design loads in IC mode and the run goes back to PCB mode after.
struct ic_run {
  ic_run() { ic_mode_flag = true; }
  ~ic_run() { ic_mode_flag = false; }
};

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

TEST(TieStrappingSections, EachListMarksTheViasItsOwnPartOfTheRuleNames) {
  ic_run ic;
  const std::filesystem::path folder = load_design_text(kChip, "kv_tie_section_");
  struct step {
    const char* rule;
    std::vector<int> tie, strapping;
  };
  const step steps[] = {
      {"rule class C1 (tie (insert on) (use_via VC))", {2}, {}},
      {"rule class C1 (sd_strapping 40 cut (use_via VA VB))", {2}, {0, 1}},
      // New lists take the place of the old ones, marks and all.
      {"rule class C1 (tie (use_via VA))", {0}, {0, 1}},
      {"rule class C1 (sd_strapping 40 cut (use_via VC))", {0}, {2}},
  };
  for (const step& s : steps) {
    ASSERT_EQ(run_line(s.rule), 0) << s.rule;
    ASSERT_EQ(run_line("setup_form class_rules C1"), 0);
    EXPECT_EQ(gui_list_items("via_tp_tie_class"), (std::vector<std::string>{"VA", "VB", "VC"}));
    EXPECT_EQ(marked("via_tp_tie_class", "tie_strapping"), s.tie) << s.rule;
    EXPECT_EQ(marked("via_tp_strapping_class", "tie_strapping"), s.strapping) << s.rule;
  }
  // The PCB rule's lists are those of the IC level, apart from the class's.
  ASSERT_EQ(run_line("rule pcb (tie (use_via VB)) (sd_strapping 40 cut (use_via VC VB))"), 0);
  ASSERT_EQ(run_line("setup_form pcb_rules"), 0);
  EXPECT_EQ(marked("via_tp_tie_ic", "tie_strapping"), (std::vector<int>{1}));
  EXPECT_EQ(marked("via_tp_strapping_ic", "tie_strapping"), (std::vector<int>{1, 2}));
  EXPECT_EQ(marked("via_tp_tie_class", "tie_strapping"), (std::vector<int>{0}));
  std::filesystem::remove_all(folder);
}

constexpr const char* kThreeLayers = R"((pcb board.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer TOP (type signal)) (layer INNER_LONG (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (via VA)
    (rule (width 10) (clearance 8)))
  (placement (component PAD (place Q1 200 200 front 0) (place Q2 500 200 front 0)))
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack VA (shape (circle TOP 20)) (shape (circle INNER_LONG 20)) (shape (circle BOTTOM 20))))
  (network (net N1 (pins Q1-1 Q2-1)) (net N2 (pins Q1-1)) (class C1 N1))))";

TEST(LayerWidthTable, RowsOfCellsOnePerSignalLayerForEachTableOfTheLevelsRule) {
  const std::filesystem::path folder = load_design_text(kThreeLayers, "kv_layer_width_");
  struct step {
    const char* rule;  // none: the form alone
    const char* form;
    const char* table;
    std::vector<std::string> cells;
  };
  const std::vector<std::string> empty_row{"", "", ""};
  const step steps[] = {
      {nullptr, "setup_form class_rules C1", "class_layer_width_tbl", empty_row},
      // Tables keep the order of their first layer's width.
      {"rule class C1 (width_by_pin on (layer_width_table (TOP 12 INNER_LONG 8 BOTTOM 12.5)))",
       "setup_form class_rules C1", "class_layer_width_tbl", {"12", "8", "12.5"}},
      {"rule class C1 (width_by_pin add (layer_width_table (TOP 6 INNER_LONG 6 BOTTOM 6.5)))",
       "setup_form class_rules C1", "class_layer_width_tbl", {"6", "6", "6.5", "12", "8", "12.5"}},
      // The net form shows the net's own tables, not its class's.
      {nullptr, "setup_form net_rules N1", "net_layer_width_tbl", empty_row},
      {"rule net N1 (width_by_pin on (layer_width_table (TOP 7 INNER_LONG 7 BOTTOM 7)))", "setup_form net_rules N1",
       "net_layer_width_tbl", {"7", "7", "7"}},
      // Deleting the tables leaves the empty row to type into.
      {"rule class C1 (width_by_pin delete_all)", "setup_form class_rules C1", "class_layer_width_tbl", empty_row},
  };
  for (const step& s : steps) {
    if (s.rule) ASSERT_EQ(run_line(s.rule), 0) << s.rule;
    ASSERT_EQ(run_line(s.form), 0) << s.form;
    EXPECT_EQ(gui_list_items(s.table), s.cells) << (s.rule ? s.rule : s.form);
  }
  std::filesystem::remove_all(folder);
}

// The command lines the table rows send, each then run as typed.
std::vector<std::string> sent_lines;
int note_and_run(const char* line) {
  sent_lines.emplace_back(line);
  return execute_command_string(line);
}

// A row of a layer width table comes back through "setup_form
// layer_width_tbl" as one more table of the level; the cells are those the
// table holds (as typed), and a row short of a width sends nothing.
TEST(LayerWidthTable, EachFullRowReturnsAsOneTableOfItsLevel) {
  const std::filesystem::path folder = load_design_text(kThreeLayers, "kv_layer_width_rows_");
  set_command_executor(note_and_run);
  struct step {
    const char* before;              // run once the form is shown ("" for none)
    std::vector<std::string> typed;  // the table's cells as edited (none: as filled)
    const char* row;                 // the row's arguments (none: no row sent)
    const char* line;                // the line it sends ("" for none)
    std::vector<std::string> cells;  // the table when the form is shown again
  };
  const std::vector<std::string> both{"4", "5", "6", "12", "8", "12.5"};
  const step steps[] = {
      {"rule class C1 (width_by_pin on (layer_width_table (TOP 12 INNER_LONG 8 BOTTOM 12.5)))", {}, nullptr, "",
       {"12", "8", "12.5"}},
      // OK on the filled form: the tables are cleared and each row re-adds
      // its own, so the rule is what it was.
      {"rule class C1 (width_by_pin delete_all)", {}, "0 class C1",
       "rule class C1 (width_by_pin add (layer_width_table table0 TOP 12 INNER_LONG 8 BOTTOM 12.5 ))",
       {"12", "8", "12.5"}},
      // A typed second row joins the first, in the order of the first width.
      {"", {"12", "8", "12.5", "4", "5", "6"}, "1 class C1",
       "rule class C1 (width_by_pin add (layer_width_table table1 TOP 4 INNER_LONG 5 BOTTOM 6 ))", both},
      // A row without a width on the inner layer is not sent, nor a row
      // past the table's end or a row that is no number.
      {"", {"4", "5", "6", "12", "8", "12.5", "9", "", "9"}, "2 class C1", "", both},
      {"", {}, "7 class C1", "", both},
      {"", {}, "x class C1", "", both},
      // A name that would break the line goes in quotes.
      {"", {"3", "3", "3(1"}, "0 class C1",
       "rule class C1 (width_by_pin add (layer_width_table table0 TOP 3 INNER_LONG 3 BOTTOM \"3(1\" ))", both},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.row ? s.row : s.before);
    ASSERT_EQ(run_line("setup_form class_rules C1"), 0);
    if (*s.before) ASSERT_EQ(run_line(s.before), 0) << s.before;
    if (!s.typed.empty()) gui_list_set_items("class_layer_width_tbl", s.typed);
    sent_lines.clear();
    if (s.row) run_line(std::string("setup_form layer_width_tbl class_layer_width class_lwidth_tbl ") + s.row);
    EXPECT_EQ(sent_lines, *s.line ? std::vector<std::string>{s.line} : std::vector<std::string>{});
    ASSERT_EQ(run_line("setup_form class_rules C1"), 0);
    EXPECT_EQ(gui_list_items("class_layer_width_tbl"), s.cells);
  }
  // The PCB form names its level by the design's kind and no object.
  ASSERT_EQ(run_line("setup_form pcb_rules"), 0);
  gui_list_set_items("pcb_layer_width_tbl", {"7", "7", "7.5"});
  sent_lines.clear();
  ASSERT_EQ(run_line("setup_form layer_width_tbl pcb_layer_width pcb_lwidth_tbl 0 PCB"), 0);
  EXPECT_EQ(sent_lines, (std::vector<std::string>{
                            "rule PCB  (width_by_pin add (layer_width_table table0 TOP 7 INNER_LONG 7 BOTTOM 7.5 ))"}));
  ASSERT_EQ(run_line("setup_form pcb_rules"), 0);
  EXPECT_EQ(gui_list_items("pcb_layer_width_tbl"), (std::vector<std::string>{"7", "7", "7.5"}));
  EXPECT_EQ(published_var("pcb_use_layer_width"), "on");
  set_command_executor(nullptr);
  std::filesystem::remove_all(folder);
}

TEST(SegmentTables, EachTableShowsItsOwnKindOfEntriesOfItsList) {
  const std::filesystem::path folder = load_design_text(kThreeLayers, "kv_segment_tables_");
  struct step {
    const char* rule;
    const char* table;
    std::vector<std::string> cells;
  };
  const step steps[] = {
      // Without entries every table shows one empty row of its columns.
      {nullptr, "class_parallel_noise_tbl", {"", "", ""}},
      {nullptr, "class_tandem_xtalk_tbl", {"", ""}},
      {"rule class C1 (parallel_noise (gap 5) (threshold 20) (weight 0.5))", "class_parallel_noise_tbl",
       {"5", "20", "0.5000"}},
      // A noise entry is no crosstalk entry, and a parallel one no tandem one.
      {nullptr, "class_parallel_xtalk_tbl", {"", ""}},
      {nullptr, "class_tandem_noise_tbl", {"", "", ""}},
      {"rule class C1 (parallel_noise (gap 2.5) (weight 1.25))", "class_parallel_noise_tbl",
       {"5", "20", "0.5000", "2.5", "2.5", "1.2500"}},
      // A crosstalk entry of the same list shows in the crosstalk table
      // alone.
      {"rule class C1 (parallel_segment (gap 8) (limit 300))", "class_parallel_xtalk_tbl", {"8", "300"}},
      {nullptr, "class_parallel_noise_tbl", {"5", "20", "0.5000", "2.5", "2.5", "1.2500"}},
  };
  for (const step& s : steps) {
    if (s.rule) ASSERT_EQ(run_line(s.rule), 0) << s.rule;
    ASSERT_EQ(run_line("setup_form class_rules C1"), 0);
    EXPECT_EQ(gui_list_items(s.table), s.cells) << (s.rule ? s.rule : s.table);
  }
  // The net form's tables follow the net's own rule.
  ASSERT_EQ(run_line("rule net N2 (tandem_noise (gap 4) (threshold 9) (weight 2))"), 0);
  ASSERT_EQ(run_line("setup_form net_rules N2"), 0);
  EXPECT_EQ(gui_list_items("net_tandem_noise_tbl"), (std::vector<std::string>{"4", "9", "2.0000"}));
  EXPECT_EQ(gui_list_items("net_parallel_noise_tbl"), (std::vector<std::string>{"", "", ""}));
  // The layer form's tables follow the rule of the layer it shows, and a
  // layer without a rule shows empty rows.
  ASSERT_EQ(run_line("rule layer INNER_LONG (parallel_segment (gap 3) (limit 0))"), 0);
  ASSERT_EQ(run_line("setup_form layer_rules INNER_LONG"), 0);
  EXPECT_EQ(gui_list_items("layer_parallel_xtalk_tbl"), (std::vector<std::string>{"3", "0"}));
  EXPECT_EQ(gui_list_items("layer_parallel_noise_tbl"), (std::vector<std::string>{"", "", ""}));
  ASSERT_EQ(run_line("setup_form layer_rules BOTTOM"), 0);
  EXPECT_EQ(gui_list_items("layer_parallel_xtalk_tbl"), (std::vector<std::string>{"", ""}));
  // The group and group set forms' tables follow their own rules.
  ASSERT_EQ(run_line("define (group G1 (fromto Q1-1 Q2-1))"), 0);
  ASSERT_EQ(run_line("rule group G1 (tandem_segment (gap 6) (limit 120))"), 0);
  ASSERT_EQ(run_line("setup_form group_rules G1"), 0);
  EXPECT_EQ(gui_list_items("group_tandem_xtalk_tbl"), (std::vector<std::string>{"6", "120"}));
  EXPECT_EQ(gui_list_items("group_tandem_noise_tbl"), (std::vector<std::string>{"", "", ""}));
  ASSERT_EQ(run_line("define (group_set S1 G1)"), 0);
  ASSERT_EQ(run_line("rule group_set S1 (parallel_noise (gap 2) (weight 0.25))"), 0);
  ASSERT_EQ(run_line("setup_form groupset_rules S1"), 0);
  EXPECT_EQ(gui_list_items("grpset_parallel_noise_tbl"), (std::vector<std::string>{"2", "2", "0.2500"}));
  // The class pair form's tables show the rule between the active and the
  // secondary class.
  ASSERT_EQ(run_line("define (class C2 N2)"), 0);
  ASSERT_EQ(run_line("rule class_class C1 C2 (parallel_segment (gap 4) (limit 50))"), 0);
  ASSERT_EQ(run_line("setup_form class_rules C1"), 0);
  ASSERT_EQ(run_line("setup_form secondary_class C2"), 0);
  EXPECT_EQ(gui_list_items("clscls_parallel_xtalk_tbl"), (std::vector<std::string>{"4", "50"}));
  ASSERT_EQ(run_line("setup_form secondary_class C1"), 0);
  EXPECT_EQ(gui_list_items("clscls_parallel_xtalk_tbl"), (std::vector<std::string>{"", ""}));
  std::filesystem::remove_all(folder);
}

}  // namespace
