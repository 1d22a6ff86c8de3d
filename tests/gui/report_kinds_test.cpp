// The report form's list of reports: what this mode and run offer, each a
// name the report row can run; and the selection steps of the list forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "support/command_line.h"
#include "runtime/run_flags.h"
#include "runtime/layout_mode.h"
#include "runtime/variables.h"

namespace {

bool listed(const std::vector<std::string>& items, const char* name) {
  return std::find(items.begin(), items.end(), name) != items.end();
}

TEST(ReportList, TheReportFormListsWhatThisModeAndRunOffer) {
  register_report_list();
  const bool ic_before = ic_mode_flag, trace_before = trace_output_on;
  struct run {
    bool ic;
    const char* microvia;
    const char* meta_mode;
    bool trace;
    std::vector<const char*> in, out;
  };
  const run runs[] = {
      {false, "off", "", false, {"Associations", "Corners", "Vias"}, {"Stack Via Depth", "Emissions", "Pin Models", "Ties"}},
      {false, "on", "", false, {"Stack Via Depth"}, {"Emissions"}},
      {false, "", "", false, {"Padstacks"}, {"Stack Via Depth"}},
      {true, "on", "", false, {"Antenna Rules", "Stack Via Depth"}, {"Diodes", "Ties", "Folding Thresholds", "Pin Models"}},
      {true, "", "routing", true, {"Diodes", "Ties", "Folding Thresholds"}, {"Emissions"}},
  };
  for (const run& r : runs) {
    ic_mode_flag = r.ic;
    trace_output_on = r.trace;
    gui_set_variable("microvia", r.microvia, nullptr, 2);
    gui_set_variable("meta_mode", r.meta_mode, nullptr, 2);
    gui_display::gui_update_listvar("rep_specify");
    const std::vector<std::string> items = gui_list_items("rep_specify");
    const std::string mode = std::string(r.ic ? "ic " : "pcb ") + r.microvia + " " + r.meta_mode;
    for (const char* name : r.in) EXPECT_TRUE(listed(items, name)) << mode << ": " << name;
    for (const char* name : r.out) EXPECT_FALSE(listed(items, name)) << mode << ": " << name;
    // The report row runs every report the list offers.
    for (const std::string& item : items) EXPECT_NE(report_keyword_for(item.c_str()), nullptr) << mode << ": " << item;
  }
  ic_mode_flag = ic_before;
  trace_output_on = trace_before;
}

}  // namespace

namespace {

// The list forms' steps: the last item becomes the one selected, and the
// stored selection of one widget of a list is marked to go; an empty list
// or a line without its option changes nothing.
TEST(ListFormSteps, SelectTheLastItemOrDropAWidgetsStoredSelection) {
  gui_list_clear_items("step_list");
  gui_list_clear_items("step_empty");
  for (const char* item : {"a", "b", "c"}) gui_list_insert_item("step_list", item, -1);
  gui_display::gui_listvar_set_attribute("step_list", "select", 0, true);
  EXPECT_EQ(run_line("setup_form list step_list step_widget"), 0);
  EXPECT_TRUE(gui_listvar_has_attribute("step_list", "select", 0));
  EXPECT_EQ(run_line("setup_form list step_list step_widget SELECT_LAST_ITEM"), 0);
  EXPECT_FALSE(gui_listvar_has_attribute("step_list", "select", 0));
  EXPECT_TRUE(gui_listvar_has_attribute("step_list", "select", 2));
  EXPECT_EQ(gui_listvar_attribute_count("step_list", "select"), 1);
  EXPECT_EQ(run_line("setup_form list step_empty step_widget select_last_item"), 0);
  EXPECT_EQ(gui_listvar_attribute_count("step_empty", "select"), 0);
  EXPECT_FALSE(gui_list_stored_selection_dropped("step_list", "step_widget"));
  EXPECT_EQ(run_line("setup_form list step_list step_widget remove_stored_selection"), 0);
  EXPECT_TRUE(gui_list_stored_selection_dropped("step_list", "step_widget"));
  EXPECT_FALSE(gui_list_stored_selection_dropped("step_list", "other_widget"));
  gui_list_clear_items("step_list");
}

}  // namespace
