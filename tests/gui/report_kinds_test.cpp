// The report form's list of reports: what this mode and run offer, each a
// name the report row can run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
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
