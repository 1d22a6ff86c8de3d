// The status variables: the published unit, the design's names, the routing
// status and the ratsnest mode.
#include <gtest/gtest.h>

#include <string>

#include "database/net.h"
#include "database/status_vars.h"
#include "database/term.h"
#include "database/units.h"
#include "gui/draw/view_draw.h"
#include "database/routing/router_state.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "database/session/switches.h"
#include "support/design_builder.h"

namespace {

std::string var(const char* name) {
  // Texts the code publishes land in the "@" entry of a name not declared
  // known; numbers in the plain entry.
  char* text = gui_get_variable_string(name, 1);
  if (!text) text = gui_get_variable_string(name, 0);
  std::string s = text ? text : "<none>";
  free_string(text);
  return s;
}

TEST(StatusVars, UnitIsPublishedOnlyWhenItChanges) {
  // Forgets the unit an earlier test may have published; otherwise "MIL" might not count as a
  // change.
  reset_status_vars();
  EXPECT_EQ(set_unit_var("MIL"), 2);
  EXPECT_EQ(var("units"), "mil");
  // A marker value: publishing a unit blanks the coordinates, so 12.5 surviving the next call
  // shows that the call published nothing.
  gui_set_variable("x_coord", "12.5", nullptr, 2);
  set_unit_var("mil");  // the same unit: nothing is published
  EXPECT_EQ(var("x_coord"), "12.5");
  EXPECT_EQ(set_unit_var("MM"), 4);
  EXPECT_EQ(var("units"), "mm");
  // Coordinates shown in the old unit would mislead after the change, so each becomes two spaces,
  // not empty text.
  EXPECT_EQ(var("x_coord"), "  ");
  EXPECT_EQ(var("y_coord"), "  ");
  EXPECT_EQ(var("xy_delta"), "  ");
}

TEST(StatusVars, SetUnitPublishesTheUnit) {
  push_unit("UM");
  EXPECT_EQ(var("units"), "um");
  pop_unit();
}

// Only the last extension is cut: "cpu.top.dsn" gives "cpu.top", and "board" without a dot stays
// whole. designFile keeps the full name.
TEST(StatusVars, DesignNamesFromTheFileName) {
  struct row {
    const char* dir;
    const char* file;
    const char* id;
    const char* stem;
  } rows[] = {
      {"C:/work", "board.dsn", "board", "board"},
      {".", "board", "board", "board"},  // a dot in the directory does not cut the name
      {"./v1.2", "cpu.top.dsn", "cpu.top", "cpu.top"},
  };
  // The settings are global, so they are copied here and put back after the loop for the tests
  // that follow.
  startup_settings saved = startup;
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    startup.design_dir = r.dir;
    startup.design_name = r.file;
    set_design_info_vars();
    EXPECT_EQ(var("designID"), r.id);
    EXPECT_EQ(var("design_file"), r.stem);
    EXPECT_EQ(var("design_file_basename"), r.stem);
    EXPECT_EQ(var("designFile"), r.file);
    EXPECT_EQ(var("designDirectory"), r.dir);
  }
  startup = saved;
  EXPECT_EQ(var("dd"), "/");
  EXPECT_EQ(var("technology_name"), "PCB");
  EXPECT_EQ(var("tool_panel"), "on");
}

// The mode counts only while the ratsnest is enabled. Mode 11 also needs allow_all, mode 12 does
// not, and the unlisted mode 7 falls back to off.
TEST(StatusVars, RatsnestMode) {
  struct row {
    bool enabled;
    int mode;
    bool allow_all;
    const char* name;
  } rows[] = {
      {false, 2, true, "show_rats_off"},  {true, 2, true, "show_rats_placed"}, {true, 11, true, "show_rats_all"},
      {true, 11, false, "show_rats_off"}, {true, 7, true, "show_rats_off"},    {true, 12, false, "show_rats_highlighted"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Starts the expected name at "off", so an "on" left by an earlier row cannot pass the check.
    gui_set_variable(r.name, "off", nullptr, 2);
    ratsnest_enabled = r.enabled;
    ratsnest_mode = r.mode;
    set_show_rats_vars(r.allow_all);
    EXPECT_EQ(var(r.name), "on");
  }
  ratsnest_enabled = false;
  ratsnest_mode = 0;
}

TEST(StatusVars, RouteStatusFromPassRecordAndDesign) {
  design_builder b(2);
  net_typ* n = b.net("SIG");
  term_typ* p = make_terminal(PIN);
  p->init(0, 0, 1, 2, 0.0);
  n->addTerm(p);
  term_typ* q = make_terminal(PIN);
  q->init(2540, 0, 1, 2, 0.0);
  n->addTerm(q);
  b.connection(n, p, q);
  route_pass_record pass;
  pass.pass_number = 3, pass.current_wires = 7;
  pass.crossovers = 1, pass.clearances = 2, pass.crosstalk = 3, pass.length_violations = 4;
  current_pass_record = &pass;
  set_route_status_vars();
  // The record is a local, so the global pointer must not outlive it. The checks below read
  // variables already published.
  current_pass_record = nullptr;
  EXPECT_EQ(var("route_pass"), "3");
  EXPECT_EQ(var("current_wire"), "7");
  // The sum of the four violation counts: 1 + 2 + 3 + 4.
  EXPECT_EQ(var("conflict_wire"), "10");
  EXPECT_EQ(var("conflict_xtalk"), "3");
  EXPECT_EQ(var("connections"), "1");
  EXPECT_EQ(var("unconnect_wire"), "1");
  // The single connection is still unrouted, so 0 of 1 is complete.
  EXPECT_EQ(var("complete_wire_str"), "0.0");
  EXPECT_EQ(var("signal_layers"), "2");
  EXPECT_EQ(var("gui_signal_layers"), "2");
  EXPECT_EQ(var("active_net"), "SIG");
  EXPECT_EQ(var("interactive_popupmenus_mode"), "Interactive Route Editing");
  // Without a pass record the pass number goes back to 0 instead of keeping the 3 published
  // before.
  set_route_status_vars();
  EXPECT_EQ(var("route_pass"), "0");
}

TEST(StatusVars, DeclaredNamesAreKnown) {
  declare_status_variables();
  for (const char* name : {"selectedcomp", "reduction_ratio", "total_vias", "zor_dir_path"})
    EXPECT_TRUE(gui_variable_is_known(gui_find_variable(name))) << name;
  EXPECT_EQ(var("irt_bus_direction"), "");
}

}  // namespace
